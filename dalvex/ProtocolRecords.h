#pragma once
// The camera module's message bodies as plain records, with a reader that
// fills a record from a received container and a writer that builds a new
// container from a record.
//
// Readers take the element and the number of bytes available at it; they
// return 0 when the record or element is missing, the element does not fit
// those bytes or its tag is not the expected one, else 1. Each child is looked
// up by tag among the direct children and copied when present; a missing
// child leaves its field as it was unless a default is noted. Bulk data is
// copied up to the record's capacity; the rest is dropped.
//
// Writers return a new element of exactly the documented size (released with
// TagFree), or null when the record is missing, its sizes are outside the
// record's capacities or memory runs out.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/tags/TagElement.h"

namespace dalvex {

// The largest detector the protocol carries: 640 x 480 pixels.
constexpr std::size_t kMaxPixels = 640 * 480;

struct DeviceInfoRecord {
    std::uint32_t deviceType = 0, deviceSerial = 0, fpaSerial = 0, deviceVersion = 0, fpgaVersion = 0, softVersion = 0,
                  manufacturer = 0;
    std::uint8_t macAddress[8] = {};
};
constexpr int kDeviceInfoSize = 108;
int ReadDeviceInfo(DeviceInfoRecord* record, const byte* element, std::size_t size);
byte* MakeDeviceInfo(const DeviceInfoRecord* record);

// Temperatures and counters of the module, then the minimum and maximum of
// each temperature.
struct DeviceStateRecord {
    std::uint32_t tFpa = 0, tShutter = 0, tFpaPcb = 0, tDetectorPcb = 0, tCpuPcb = 0, vSkimCurrent = 0;
    std::uint32_t shutterCycles = 0, workTime = 0, powerCounter = 0;
    std::uint32_t tFpaMin = 0, tFpaMax = 0, tShutterMin = 0, tShutterMax = 0, tFpaPcbMin = 0, tFpaPcbMax = 0,
                  tDetectorPcbMin = 0, tDetectorPcbMax = 0, tCpuPcbMin = 0, tCpuPcbMax = 0;
};
constexpr int kDeviceStateSize = 236;
int ReadDeviceState(DeviceStateRecord* record, const byte* element, std::size_t size);
byte* MakeDeviceState(const DeviceStateRecord* record);

struct InterfacesRecord {
    std::uint32_t video = 0, syncMode = 0;
    bool usbEnabled = false, ethernetEnabled = false, dhcpOn = false;
    std::uint8_t ipAddress[4] = {}, ipMask[4] = {}, ipGateway[4] = {};
    std::uint32_t ipPort = 0, baudRate = 0, frameRate = 0;
};
constexpr int kInterfacesSize = 140;
int ReadInterfaces(InterfacesRecord* record, const byte* element, std::size_t size);
byte* MakeInterfaces(const InterfacesRecord* record);

struct FpaParamsRecord {
    std::uint32_t vFid = 0, vSkim = 0, aSkim = 0, mode = 0;
};
constexpr int kFpaParamsSize = 56;
int ReadFpaParams(FpaParamsRecord* record, const byte* element, std::size_t size);
byte* MakeFpaParams(const FpaParamsRecord* record);

// POWERSTATE carries no container bit; its PS_MODE is its first child.
struct PowerStateRecord {
    std::uint32_t mode = 0;
};
constexpr int kPowerStateSize = 28;
int ReadPowerState(PowerStateRecord* record, const byte* element, std::size_t size);
byte* MakePowerState(const PowerStateRecord* record);

struct ImageParamsRecord {
    std::uint32_t flip = 0, zoom = 0, palette = 0, reverse = 0;
};
constexpr int kImageParamsSize = 56;
int ReadImageParams(ImageParamsRecord* record, const byte* element, std::size_t size);
byte* MakeImageParams(const ImageParamsRecord* record);

struct ViewParamsRecord {
    std::uint32_t gain = 0, offset = 0, autoMode = 0;
    bool showRegion = false, contrastLimits = false;
    std::uint32_t bins = 0, clMin = 0, clMax = 0, timeFilter = 0, gamma = 0, limit = 0;
    // Received only, never sent.
    static constexpr std::size_t kRegionMaskCapacity = 131072;
    std::vector<std::uint8_t> regionMask;
};
constexpr int kViewParamsSize = 140;
int ReadViewParams(ViewParamsRecord* record, const byte* element, std::size_t size);
byte* MakeViewParams(const ViewParamsRecord* record);

struct DisplayModeRecord {
    std::uint32_t type = 0, index = 0;
};
constexpr int kDisplayModeSize = 32;
int ReadDisplayMode(DisplayModeRecord* record, const byte* element, std::size_t size);
byte* MakeDisplayMode(const DisplayModeRecord* record);

struct FocusParamsRecord {
    std::uint32_t fov = 0, nuc = 0, type = 0, position = 0;
};
constexpr int kFocusParamsSize = 56;
int ReadFocusParams(FocusParamsRecord* record, const byte* element, std::size_t size);
byte* MakeFocusParams(const FocusParamsRecord* record);

struct NucParamsRecord {
    std::uint32_t period = 0, method = 0;
};
constexpr int kNucParamsSize = 32;
int ReadNucParams(NucParamsRecord* record, const byte* element, std::size_t size);
byte* MakeNucParams(const NucParamsRecord* record);

struct BadPixel {
    std::uint32_t x = 0, y = 0;
    friend bool operator==(const BadPixel&, const BadPixel&) = default;
};
// At most one entry per pixel of the largest detector.
struct BadPixelsRecord {
    static constexpr std::size_t kCapacity = kMaxPixels;
    std::vector<BadPixel> pixels;
};
// count x 8 + 16 bytes.
int ReadBadPixels(BadPixelsRecord* record, const byte* element, std::size_t size);
byte* MakeBadPixels(const BadPixelsRecord* record);

struct NucTableRecord {
    static constexpr std::size_t kCapacity = kMaxPixels;
    std::vector<std::int16_t> values;  // written as exactly kCapacity values, missing ones as 0
};
constexpr int kNucTableSize = 614416;
int ReadNucTable(NucTableRecord* record, const byte* element, std::size_t size);
byte* MakeNucTable(const NucTableRecord* record);

struct TextObjectRecord {
    std::uint32_t index = 0, x = 0, y = 0, font = 0, color = 0;
    bool visible = false;
    char text[256] = {};  // zero-terminated
};
constexpr int kTextObjectSize = 344;
int ReadTextObject(TextObjectRecord* record, const byte* element, std::size_t size);
byte* MakeTextObject(const TextObjectRecord* record);

struct GraphicObjectRecord {
    std::uint32_t index = 0, x = 0, y = 0, color = 0;
    bool visible = false;
};
constexpr int kGraphicObjectSize = 68;
int ReadGraphicObject(GraphicObjectRecord* record, const byte* element, std::size_t size);
byte* MakeGraphicObject(const GraphicObjectRecord* record);

// A one-bit-per-pixel overlay picture: width x height / 8 bytes.
struct GraphicsRecord {
    static constexpr std::size_t kCapacity = kMaxPixels / 8;
    std::uint32_t index = 0, width = 0, height = 0, anchorX = 0, anchorY = 0;
    std::vector<std::uint8_t> data;
};
// The data rounded up to a multiple of 4, + 76 bytes; the writer needs
// width x height / 8 data bytes.
int ReadGraphics(GraphicsRecord* record, const byte* element, std::size_t size);
byte* MakeGraphics(const GraphicsRecord* record);

// A start-up screen of width x height 16-bit values, sent in the record's
// own byte order.
struct ScreenRecord {
    static constexpr std::size_t kCapacity = kMaxPixels;
    std::uint32_t index = 0, width = 0, height = 0;
    bool startup = false;
    std::vector<std::uint16_t> data;
};
// width x height x 2 + 64 bytes; the writer needs width x height values.
int ReadScreen(ScreenRecord* record, const byte* element, std::size_t size);
byte* MakeScreen(const ScreenRecord* record);

struct PaletteRecord {
    std::uint32_t index = 0;
    std::uint8_t colors[768] = {};  // 256 x RGB
};
constexpr int kPaletteSize = 796;
int ReadPalette(PaletteRecord* record, const byte* element, std::size_t size);
byte* MakePalette(const PaletteRecord* record);

struct WriteSettingsRecord {
    std::uint32_t select = 0;
};
constexpr int kWriteSettingsSize = 20;
int ReadWriteSettings(WriteSettingsRecord* record, const byte* element, std::size_t size);
byte* MakeWriteSettings(const WriteSettingsRecord* record);

// RAWIMAGE (and NC2IMAGE, received only): a window of 16-bit samples.
struct RawImageRecord {
    static constexpr std::size_t kCapacity = kMaxPixels;
    std::uint32_t left = 0, top = 0, width = 640, height = 480;
    std::uint32_t attribute = 0;  // received only
    std::vector<std::uint16_t> data;
};
// width x height x 2 + 64 bytes; the writer needs width x height values.
int ReadRawImage(RawImageRecord* record, const byte* element, std::size_t size);
int ReadNc2Image(RawImageRecord* record, const byte* element, std::size_t size);
byte* MakeRawImage(const RawImageRecord* record);

// IMAGE, received only: an image of the module's own format.
struct ImageRecord {
    static constexpr std::size_t kCapacity = kMaxPixels * 2;
    std::uint32_t type = 0, attribute = 0;
    std::uint32_t left = 0, top = 0, width = 640, height = 480;
    std::vector<std::uint8_t> data;
};
int ReadImage(ImageRecord* record, const byte* element, std::size_t size);

// IMAGESLIST, received only: the date-times of up to 8 stored images, 0 for
// a free place.
struct ImagesListRecord {
    std::uint32_t dateTime[8] = {};
};
int ReadImagesList(ImagesListRecord* record, const byte* element, std::size_t size);

// STOREDIMAGE, received only.
struct StoredImageRecord {
    std::uint32_t index = 0, dateTime = 0;
    ImageRecord image;
};
int ReadStoredImage(StoredImageRecord* record, const byte* element, std::size_t size);

// FIRMWARE, sent only: the bytes padded to a multiple of 4, + 16 bytes.
byte* MakeFirmware(const void* data, std::size_t length);

// The module's own recording to its card. The writer sends period / 10
// (integer division); the reader stores the value as received.
struct SdSaveParamsRecord {
    std::uint32_t count = 0, period = 0;
};
constexpr int kSdSaveParamsSize = 32;
int ReadSdSaveParams(SdSaveParamsRecord* record, const byte* element, std::size_t size);
byte* MakeSdSaveParams(const SdSaveParamsRecord* record);

}  // namespace dalvex
