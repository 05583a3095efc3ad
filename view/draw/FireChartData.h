#pragma once
// What the fire charts draw, without the drawing: the heat-flux histogram's
// ranges and the power samples of the fire analysis.
#include <cstdint>

#include "platform/base/DateTime.h"
#include "platform/base/Types.h"

// Ranges of the heat-flux histogram, W/m^2.
struct FluxRange {
    float Low = 0;
    float High = 10000.0f;
    std::int32_t Ranges = 16;
    byte Grid = 1;  // non-zero: grid lines of the count scale
};
// The name the fire analysis window knows the block by.
using FluxHistogramSettings = FluxRange;

// Fire power of one averaged image.
struct FirePowerSample {
    float Power = 0;  // kW
    TDateTime Time = 0;
};
