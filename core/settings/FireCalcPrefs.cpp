/*
 * Works out burning time, average power and total energy from the five inputs in double precision
 * and narrows them to the float fields only when all three fit, so a calculation leaves either
 * three fresh results or three FLT_MAX marks.
 */
#include "core/settings/FireCalcPrefs.h"

#include <cmath>

namespace {

// Converting a double beyond the float range is undefined behaviour, hence this test before the
// casts.
bool FitsFloat(double v) { return std::isfinite(v) && std::fabs(v) <= double(FLT_MAX); }

}  // namespace

void FireCalcPrefs::ClearResults()
{
    BurningTime = FLT_MAX;
    AveragePower = FLT_MAX;
    TotalEnergy = FLT_MAX;
}

bool FireCalcPrefs::Calculate()
{
    const double mass = Mass, density = Density, heat = HeatOfCombustion;
    const double speed = BurningSpeed, area = HearthArea;
    // Checked up front instead of relying on floating-point traps: every
    // operand finite and every divisor non-zero.
    bool ok = std::isfinite(mass) && std::isfinite(density) && std::isfinite(heat) && std::isfinite(speed) &&
              std::isfinite(area) && density != 0.0 && area != 0.0 && speed != 0.0;
    double time = 0, power = 0, energy = 0;
    if (ok) {
        // With the defaults, 1 / 679.5 / 1 / 0.002 is about 0.736 s; at about 65.4 MW that gives
        // 48.1 MJ, which is mass times heat.
        time = mass / density / area / speed;
        power = speed * area * density * heat;
        energy = time * power;
        ok = FitsFloat(time) && FitsFloat(power) && FitsFloat(energy);
    }
    if (!ok) {
        ClearResults();
        return false;
    }
    BurningTime = float(time);
    AveragePower = float(power);
    TotalEnergy = float(energy);
    return true;
}
