#pragma once
// The user settings of a camera: how it measures, what its screen shows, how
// it records, its illuminator, alarms, network, sounds and clock.
//
// Each sub-settings element is a container of 12-byte leaves, always all
// written in a fixed order. Flags are written as 0 or 1 and read as set when
// the word, taken as signed, is above 0; a missing leaf keeps its default.
#include <cstdint>

#include "core/device/Alarms.h"
#include "core/device/MeasureConfig.h"
#include "core/device/RTCSettings.h"
#include "core/records/AreasList.h"
#include "core/records/ViewParams.h"
#include "core/tags/TagObject.h"
#include "core/thermal/MeasureParams.h"

class VMeasureSettings : public VTagObject {
public:
    std::uint32_t Averaging;
    std::uint32_t NucPeriod;
    bool DigitalIO;
    bool Remote;

    static constexpr int TagSize = 56;

    VMeasureSettings() { Clear(); }

    void Clear() override;
    bool ReadTag(const byte* element) override;
    int GetSize() const override { return int(sizeof(VMeasureSettings)); }
    int GetTagSize() const override { return TagSize; }
    int MakeTag(byte* dest, int room) const override;
};

// What the camera's screen overlays on the image; every flag is set by default.
class VOSDSettings : public VTagObject {
public:
    bool MainCursor;
    bool Cursors;
    bool MinMax;
    bool Palette;
    bool Icons;
    bool DateTime;
    bool Logo;
    bool Extra;  // leaf 0x05200800, an eighth flag that the camera defines

    static constexpr int TagSize = 104;

    VOSDSettings() { Clear(); }

    void Clear() override;
    bool ReadTag(const byte* element) override;
    int GetSize() const override { return int(sizeof(VOSDSettings)); }
    int GetTagSize() const override { return TagSize; }
    int MakeTag(byte* dest, int room) const override;
};

class VDisplaySettings : public VTagObject {
public:
    std::uint32_t Language;
    std::uint32_t Brightness;
    bool TVOutput;
    bool Transparency;

    static constexpr int TagSize = 56;

    VDisplaySettings() { Clear(); }

    void Clear() override;
    bool ReadTag(const byte* element) override;
    int GetSize() const override { return int(sizeof(VDisplaySettings)); }
    int GetTagSize() const override { return TagSize; }
    int MakeTag(byte* dest, int room) const override;
};

// How the camera records. Frames per second travel as whole numbers, the
// interval and the delay as milliseconds.
class VRecordSettings : public VTagObject {
public:
    std::uint32_t Mode;
    float Fps;
    bool Photo;
    bool Voice;
    std::uint32_t FileIndex;
    std::uint32_t Images;
    float Interval;  // seconds
    float Delay;     // seconds
    bool MakeNuc;
    bool Active;
    bool Extra;  // leaf 0x05402500, a further flag that the camera defines
    std::uint32_t Counter;

    static constexpr int TagSize = 152;

    VRecordSettings() { Clear(); }

    void Clear() override;
    bool ReadTag(const byte* element) override;
    int GetSize() const override { return int(sizeof(VRecordSettings)); }
    int GetTagSize() const override { return TagSize; }
    int MakeTag(byte* dest, int room) const override;
};

class VIlluminatorSettings : public VTagObject {
public:
    bool Light;
    bool Assist;
    std::uint32_t Level;

    static constexpr int TagSize = 44;

    VIlluminatorSettings() { Clear(); }

    void Clear() override;
    bool ReadTag(const byte* element) override;
    int GetSize() const override { return int(sizeof(VIlluminatorSettings)); }
    int GetTagSize() const override { return TagSize; }
    int MakeTag(byte* dest, int room) const override;
};

// Addresses are the four bytes a.b.c.d in this order, as their leaves carry them.
class VNetworkSettings : public VTagObject {
public:
    bool Enabled;
    std::uint32_t Socket;  // TCP port
    std::uint8_t Address[4];
    std::uint8_t Mask[4];
    std::uint8_t Gateway[4];

    static constexpr int TagSize = 68;
    // The camera's TCP port out of the box.
    static constexpr std::uint32_t DefaultSocket = 4003;

    VNetworkSettings() { Clear(); }

    void Clear() override;
    // An address leaf with fewer than four payload bytes is ignored.
    bool ReadTag(const byte* element) override;
    int GetSize() const override { return int(sizeof(VNetworkSettings)); }
    int GetTagSize() const override { return TagSize; }
    int MakeTag(byte* dest, int room) const override;
};

class VSoundsSettings : public VTagObject {
public:
    std::uint32_t Volume;
    std::uint32_t Microphone;

    static constexpr int TagSize = 32;

    VSoundsSettings() { Clear(); }

    void Clear() override;
    bool ReadTag(const byte* element) override;
    int GetSize() const override { return int(sizeof(VSoundsSettings)); }
    int GetTagSize() const override { return TagSize; }
    int MakeTag(byte* dest, int room) const override;
};

// The DEVICESETTINGS element holds the members' elements in member order; a
// member that writes nothing (an empty area list) is left out.
class VDeviceSettings : public VTagObject {
public:
    VMeasureConfig MeasureConfig;
    VMeasureSettings MeasureSettings;
    VMeasureParams MeasureParams;
    VViewParams ViewParams;
    VOSDSettings OSDSettings;
    VAreasList AreasList;
    VDisplaySettings DisplaySettings;
    VRecordSettings RecordSettings;
    VIlluminatorSettings IlluminatorSettings;
    VAlarmsConfig AlarmsConfig;
    VNetworkSettings NetworkSettings;
    VSoundsSettings SoundsSettings;
    VRTCSettings RTCSettings;

    VDeviceSettings() = default;

    void Clear() override;
    // A missing member element leaves the member at its defaults, and a
    // member that refuses its element is left as its own read left it.
    bool ReadTag(const byte* element) override;
    int GetSize() const override;
    int GetTagSize() const override;
    int MakeTag(byte* dest, int room) const override;
};
