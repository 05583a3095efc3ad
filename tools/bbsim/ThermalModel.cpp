/*
 * Moves the temperature towards the set-point by the exact exponential for the elapsed time, so
 * the result does not depend on how often it is asked, rounding aside.
 */
#include "tools/bbsim/ThermalModel.h"

#include <cmath>

TThermalModel::TThermalModel(const TParams& params)
    : params_(params),
      temperature_(params.Start),
      setpoint_(params.Start),
      random_(params.Seed),
      noise_(0.0, params.Noise > 0 ? params.Noise : 0.0)
{
}

void TThermalModel::AdvanceTo(double now)
{
    if (!(now > time_)) return;
    const double tau = params_.TimeConstant > 0 ? params_.TimeConstant : 1e-9;
    // From 23 towards 50 with a time constant of 30 s, 30 s leave 27 * 0.368 = 9.9 degrees to go,
    // so about 40.1.
    temperature_ = setpoint_ + (temperature_ - setpoint_) * std::exp(-(now - time_) / tau);
    time_ = now;
}

double TThermalModel::Surface(double now)
{
    AdvanceTo(now);
    return temperature_;
}

double TThermalModel::Measure(double now)
{
    const double surface = Surface(now);
    return params_.Noise > 0 ? surface + noise_(random_) : surface;
}

void TThermalModel::SetSetpoint(double setpoint, double now)
{
    // The time up to now must still count towards the old set-point.
    AdvanceTo(now);
    setpoint_ = setpoint;
}
