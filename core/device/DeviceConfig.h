#pragma once
// A camera's factory configuration: its device parameters and the list of
// its configured measuring ranges, each with the range's measure
// configuration, calibration and correction data.
#include <memory>
#include <vector>

#include "core/device/DeviceParams.h"
#include "core/device/MeasureConfig.h"
#include "core/device/NucData.h"
#include "core/tags/TagObject.h"
#include "core/thermal/Calib.h"

// The RANGECONFIG element holds MEASURECONFIG, CALIB and NUC in this order.
class VRangeConfig : public VTagObject {
public:
    VMeasureConfig MeasureConfig;
    VCalib Calib;
    VNucData NucData;

    VRangeConfig() = default;
    VRangeConfig(const VRangeConfig&) = default;
    VRangeConfig& operator=(const VRangeConfig&) = default;

    void Clear() override;
    // Needs MEASURECONFIG; a missing calibration or correction stays cleared.
    bool ReadTag(const byte* element) override;
    int GetSize() const override;
    int GetTagSize() const override;
    int MakeTag(byte* dest, int room) const override;
};

// The DEVICECONFIG element holds DEVICEPARAMS, then a RANGECONFIG per range
// in list order.
class VDeviceConfig : public VTagObject {
public:
    // One range per range and lens of the device parameters' tables at most.
    static constexpr int MaxRanges = VDeviceParams::MaxEntries * VDeviceParams::MaxEntries;

    VDeviceParams DeviceParams;

    VDeviceConfig() = default;
    VDeviceConfig(const VDeviceConfig& other) { *this = other; }
    VDeviceConfig& operator=(const VDeviceConfig& other);

    void Clear() override;
    // Needs DEVICEPARAMS (a later one overwrites an earlier one). A range
    // that cannot be read is dropped, as are ranges beyond MaxRanges or
    // beyond what one element can hold.
    bool ReadTag(const byte* element) override;
    int GetSize() const override { return 0; }
    int GetTagSize() const override;
    int MakeTag(byte* dest, int room) const override;

    // Appends a copy; false, appending nothing, for null, a full list or
    // when the element would grow beyond what MakeTag can write.
    bool AddRange(const VRangeConfig* range);
    // Null outside 0..count - 1.
    VRangeConfig* GetRange(int index);
    const VRangeConfig* GetRange(int index) const;
    int GetRangeCount() const { return int(ranges_.size()); }

private:
    std::vector<std::unique_ptr<VRangeConfig>> ranges_;
};
