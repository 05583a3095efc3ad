#pragma once
// The simulated radiator: a first-order approach to the set-point with a
// time constant, read with seeded Gaussian noise. Time is given by the
// caller in seconds, so a test can drive it.
#include <random>

class TThermalModel {
public:
    struct TParams {
        double Start = 23.0;         // °C at time 0
        double TimeConstant = 30.0;  // s
        double Noise = 0.01;         // standard deviation of a reading, °C
        unsigned Seed = 1;
    };

    explicit TThermalModel(const TParams& params);

    // The surface temperature without noise at time now (not before the last
    // call; an earlier time counts as that one).
    double Surface(double now);
    // A reading: the surface temperature plus noise.
    double Measure(double now);

    double Setpoint() const { return setpoint_; }
    void SetSetpoint(double setpoint, double now);

private:
    void AdvanceTo(double now);

    TParams params_;
    double temperature_;
    double setpoint_;
    double time_ = 0;
    std::mt19937 random_;
    std::normal_distribution<double> noise_;
};
