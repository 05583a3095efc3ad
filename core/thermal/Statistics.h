#pragma once
// Statistics of a thermogram's whole image or of one area, as the project
// window keeps them for its selected area and the overlays read them.
#include <cstdint>

#include "platform/base/Types.h"

struct VStatistics {
    bool Valid = false;
    std::int32_t Points = 0;       // points examined
    std::int32_t ValidPoints = 0;  // points with a value
    float Average = 0;
    TPoint AveragePos;  // always (0, 0)
    float Min = 0;
    TPoint MinPos;  // image pixels
    float Max = 0;
    TPoint MaxPos;
};
