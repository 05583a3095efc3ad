// The simulated black body's temperature on a clock the test drives.
#include <gtest/gtest.h>

#include <cmath>

#include "tools/bbsim/ThermalModel.h"

TEST(ThermalModel, SettlesWithinToleranceInTheExpectedTime)
{
    TThermalModel::TParams params;
    params.Start = 23;
    params.TimeConstant = 30;
    params.Noise = 0.01;
    params.Seed = 3;
    TThermalModel model(params);
    model.SetSetpoint(100, 0);
    // 77 °C to go: within 0.1 °C after 30 s · ln(770) = 199.2 s, not before.
    const double settle = 30 * std::log(770.0);
    EXPECT_GT(std::fabs(model.Surface(settle - 5) - 100), 0.1);
    EXPECT_LT(std::fabs(model.Surface(settle + 1) - 100), 0.1);
    // Halfway after one time constant's ln 2, from wherever it stands.
    model.SetSetpoint(50, 300);
    const double from = model.Surface(300);
    EXPECT_NEAR(model.Surface(300 + 30 * std::log(2.0)), (from + 50) / 2, 1e-9);
    // Time does not run backwards; the set-point holds.
    const double now = model.Surface(400);
    EXPECT_EQ(model.Surface(350), now);
    EXPECT_EQ(model.Setpoint(), 50);
}

TEST(ThermalModel, NoiseIsSeededAndSmall)
{
    TThermalModel::TParams params;
    params.Start = 40;
    params.Noise = 0.02;
    params.Seed = 11;
    TThermalModel a(params), b(params);
    double sum = 0, squares = 0;
    const int n = 2000;
    for (int i = 0; i < n; ++i) {
        const double reading = a.Measure(i);
        EXPECT_EQ(reading, b.Measure(i));
        sum += reading - 40;
        squares += (reading - 40) * (reading - 40);
    }
    EXPECT_NEAR(sum / n, 0, 0.003);
    EXPECT_NEAR(std::sqrt(squares / n), 0.02, 0.003);
    params.Seed = 12;
    TThermalModel c(params);
    EXPECT_NE(c.Measure(0), TThermalModel(TThermalModel::TParams{40, 30, 0.02, 11}).Measure(0));
}
