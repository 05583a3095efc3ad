#pragma once
// Settings of a trend graph: value and time ranges, drawing switches and the
// series colours. The trend window and the print preview each hold one.
#include <cstdint>

#include "platform/base/DateTime.h"
#include "platform/base/Types.h"

struct VTrendSettings {
    static constexpr int SeriesCount = 14;

    // Value axis in degC; the owner sets them before use (zero until then,
    // so nothing ever reads an indeterminate value).
    float FullLowerLimit = 0;
    float FullUpperLimit = 0;
    float LowerLimit = 0;
    float UpperLimit = 0;
    TDateTime FullStart = 0;
    TDateTime FullEnd = 0;
    TDateTime Start = 0;
    TDateTime End = 0;
    // Shown entry indices; the owner sets them before use.
    std::int32_t First = 0;
    std::int32_t Last = 0;
    byte TimeScale = 0;  // x axis in seconds instead of entry index
    byte ShowLine = 1;
    byte ShowPoints = 1;
    byte ShowGrid = 1;
    // Minimum, maximum, average, ext A, ext B, lamp 1, lamp 2, TFpa, TLen,
    // TOpt, TSht, TCas, TPcb, TRmt.
    byte SeriesVisible[SeriesCount] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    TColor SeriesColours[SeriesCount] = {0xFF0000, 0x0000FF, 0x008000, 0x800000, 0x800080, 0xE0FFE0, 0xE0E0FF,
                                         0xC08080, 0x80C080, 0x8080C0, 0xC0C080, 0xC080C0, 0x80C0C0, 0xC0C0C0};
    std::int32_t Unit = 0;  // temperature unit code
};
