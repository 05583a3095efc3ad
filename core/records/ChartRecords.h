#pragma once
// Records derived from a thermogram for the chart windows, the fire analysis
// and the report: the histogram of an area's temperatures and the profile
// along a line. They are built on demand and never stored: they read from
// no element and write none.
#include <cstdint>
#include <vector>

#include "core/records/Area.h"
#include "core/records/Record.h"
#include "platform/base/Types.h"

class VQuirnRecord;

struct VHistogramSettings {
    float ColorRangeLow = 0.0f;  // temperature of palette entry 0
    float ColorRangeHigh = 100.0f;
    float RangeLow = 0.0f;  // counted temperature range
    float RangeHigh = 100.0f;
    std::int32_t Ranges = 16;  // bars
    std::int32_t PaletteId = 1;
    byte Grid = 1;
    byte TempUnit = 0;  // 0 degC, 1 K, 2 degF
};

struct VLineGraphSettings {
    float ColorRangeLow = 0.0f;
    float ColorRangeHigh = 0.0f;
    float ChartLow = 0.0f;  // temperature axis
    float ChartHigh = 100.0f;
    std::int32_t FirstIndex = 0;  // profile entries shown; the producer sets them
    std::int32_t LastIndex = -1;
    byte DrawCurve = 1;
    byte DrawMarks = 1;
    byte Grid = 1;
    byte TempUnit = 0;
};

// One pixel of a profile.
struct VProfilePoint {
    float Temp = 0.0f;
    TPoint Pos;
};

class VHistogramRecord : public VRecord {
public:
    VArea Area;
    VHistogramSettings Settings;
    std::vector<float> Values;  // degrees Celsius
    std::int32_t Count = 0;

    // Room for count values (none for count <= 0), filled by the caller.
    explicit VHistogramRecord(int count = 0);
    // The temperatures of the thermogram's current frame under the area (the
    // whole frame window for none or a full-frame area), leaving out pixels
    // without value; ranges from the calibration, palette from the view, the
    // unit from the settings. Empty for a null thermogram or one without a
    // current frame; never fails otherwise but for short memory (bad_alloc).
    VHistogramRecord(const VQuirnRecord* thermogram, const VArea* area);

    void Clear() override;
    bool ReadTag(const byte*) override { return false; }
    int GetSize() const override;
    int GetTagSize() const override { return 0; }
    int MakeTag(byte*, int) const override { return 0; }
};

class VLineGraphRecord : public VRecord {
public:
    VArea Area;
    VLineGraphSettings Settings;
    std::vector<VProfilePoint> Points;
    std::int32_t Count = 0;

    explicit VLineGraphRecord(int count = 0);
    // The temperatures along a line area in the line's order, leaving out
    // pixels without value. Empty unless both are given and the area is a
    // line, or when the thermogram has no current frame.
    VLineGraphRecord(const VQuirnRecord* thermogram, const VArea* area);

    void Clear() override;
    bool ReadTag(const byte*) override { return false; }
    int GetSize() const override;
    int GetTagSize() const override { return 0; }
    int MakeTag(byte*, int) const override { return 0; }
};
