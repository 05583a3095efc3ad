#pragma once
// Inputs and results of the fire calculator: how long a hearth of a given
// substance burns, its average power and the energy it releases.
#include <cfloat>

struct FireCalcPrefs {
    static constexpr int SubstanceSize = 256;

    char Substance[SubstanceSize] = {};    // zero-terminated, UTF-8
    float Mass = 1.0f;                     // kg
    float Density = 679.5f;                // kg/m3
    float HeatOfCombustion = 48100000.0f;  // J/kg
    float BurningSpeed = 0.002f;           // m/s
    float HearthArea = 1.0f;               // m2
    // Results; FLT_MAX means not computed.
    float BurningTime = FLT_MAX;   // s
    float AveragePower = FLT_MAX;  // W
    float TotalEnergy = FLT_MAX;   // J

    // Computes the three results in double precision. Inputs that are not
    // finite, a zero divisor or a result beyond the float range clear the
    // results and give false.
    bool Calculate();
    void ClearResults();
};
