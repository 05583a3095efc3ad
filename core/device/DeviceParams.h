#pragma once
// A camera's factory description: type, serial numbers, versions,
// manufacture date, geometry figures and its tables of lenses, measuring
// ranges and image resolutions.
#include <cstdint>

#include "core/tags/TagObject.h"
#include "core/tags/TextField.h"
#include "platform/base/DateTime.h"

// The DEVICEPARAMS element holds DEVICEINFO (156 bytes, every figure
// written), LENSESLIST with a LENSINFO per lens, RANGESLIST with a RANGEINFO
// per leading valid range entry and IMGRESLIST with an IMGRESINFO per
// resolution: 188 + 284 x lenses + 56 x ranges + 44 x resolutions bytes.
class VDeviceParams : public VTagObject {
public:
    static constexpr std::int32_t NoValue = 0x7fffffff;
    // Entries of each table; counts and indices beyond are cut here.
    static constexpr int MaxEntries = 16;

    struct RangeInfo {
        std::int32_t RangeIdx = -1;  // -1: no entry
        std::int32_t LensIdx = -1;
        float TMin = 0, TMax = 0;  // degrees Celsius, tenths in the element
    };
    struct ImageResolution {
        std::int32_t Width = 0, Height = 0;
    };

    std::int8_t DeviceType;
    std::int32_t DeviceSerial, FpaSerial;
    std::int32_t SoftVer, DeviceVer;
    TDateTime ManufactDate;
    std::int32_t CamX0, CamY0;
    std::int32_t ShutterTime;
    // Entries in use of the tables below; values outside 0..MaxEntries
    // count as the nearest end.
    std::int32_t LensesCount, RangesCount, ImgResCount;
    TextField<256> LensNames[MaxEntries];
    RangeInfo Ranges[MaxEntries];
    ImageResolution ImgRes[MaxEntries];

    VDeviceParams() { Clear(); }

    // Figures without value, counts 0, empty names and range entries, zero
    // resolutions.
    void Clear() override;
    // Needs DEVICEINFO, LENSESLIST and RANGESLIST; IMGRESLIST is optional.
    // Entries whose indices fall outside the counts are skipped; valid
    // ranges fill the table from the front in element order.
    bool ReadTag(const byte* element) override;
    int GetSize() const override { return int(sizeof(VDeviceParams)); }
    int GetTagSize() const override;
    int MakeTag(byte* dest, int room) const override;

    // Entry 0..MaxEntries - 1, null outside.
    RangeInfo* GetRangeInfo(int index);
    const RangeInfo* GetRangeInfo(int index) const;
    // Null outside 0..resolutions in use - 1.
    ImageResolution* GetImageResolution(int index);
    const ImageResolution* GetImageResolution(int index) const;
    // Leading range entries whose range and lens indices are both >= 0.
    int GetRangesCount() const;

    int GetLensesInUse() const { return Bounded(LensesCount); }
    int GetRangesInUse() const { return Bounded(RangesCount); }
    int GetImgResInUse() const { return Bounded(ImgResCount); }

private:
    static int Bounded(std::int32_t count) { return count < 0 ? 0 : count > MaxEntries ? MaxEntries : int(count); }
};
