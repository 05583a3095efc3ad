#pragma once
// Re-scaling the signals of a points table to the camera's present state
// from two fresh black-body measurements, the black body's emissivity and
// the ambient temperature it reflects.
#include <string>

#include "device/CalibPoint.h"

// The six values of the recalculation; all "no value" until entered.
struct RecalcValues {
    float T1 = NoCalibFloat;
    std::int32_t ADC1 = NoCalibInt;
    float T2 = NoCalibFloat;
    std::int32_t ADC2 = NoCalibInt;
    float TAmb = NoCalibFloat;
    float Emis = NoCalibFloat;

    bool Complete() const
    {
        return T1 != NoCalibFloat && ADC1 != NoCalibInt && T2 != NoCalibFloat && ADC2 != NoCalibInt &&
               TAmb != NoCalibFloat && Emis != NoCalibFloat;
    }
};

// Replaces the signals of points[0..count-1] and returns an empty text, or
// returns the message that refuses the values with every point unchanged.
std::string RecalcCalibPoints(CalibPoint* points, int count, const RecalcValues& values);
