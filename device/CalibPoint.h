#pragma once
// One calibration point: a black-body temperature, the raw signal measured
// for it and the camera's own temperatures at that moment.
#include <cfloat>
#include <cstdint>

// The largest float and int stand for "no value" in calibration data.
inline constexpr float NoCalibFloat = FLT_MAX;
inline constexpr std::int32_t NoCalibInt = 0x7fffffff;

struct CalibPoint {
    float Temp = 0;         // reference temperature, degrees Celsius
    std::int32_t ADC = 0;   // raw signal code
    float TSht = NoCalibFloat, TOpt = NoCalibFloat, TCas = NoCalibFloat;  // shutter, optics, case
};

// The points table of the calibration editor holds at most this many.
inline constexpr int MaxCalibPoints = 256;
