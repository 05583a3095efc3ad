/*
 * Checks the unit conversions, their text forms and the radiative heat flux against fixed expected
 * values. The first three tests walk tables of cases, and a failed EXPECT doesn't stop the loop,
 * so one run reports every bad row. No state passes between the tests, so they can run in any
 * order.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "core/text/Units.h"

TEST(Units, TemperatureConversionsRoundEachStepToSingle)
{
    struct Case {
        float v;
        byte from, to;
        float expected;
    } cases[] = {
        {100.0f, tuCelsius, tuFahrenheit, 212.0f},
        {212.0f, tuFahrenheit, tuKelvin, 373.15f},
        {0.0f, tuCelsius, tuKelvin, 273.15f},
        {0.0f, tuKelvin, tuCelsius, -273.15f},
        {-40.0f, tuFahrenheit, tuCelsius, -40.0f},
        {36.6f, tuCelsius, tuCelsius, 36.6f},
        {20.0f, 7, tuKelvin, 293.15f},  // an unknown source counts as Celsius
        {20.0f, tuCelsius, 9, 20.0f},   // and an unknown target too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.v << " " << int(c.from) << "->" << int(c.to));
        // Exact equality, not a tolerance: a change in where the result is rounded to float can
        // fail a row even if the formula stays right.
        EXPECT_EQ(ConvertTemperature(c.v, c.from, c.to), c.expected);
    }
}

TEST(Units, LengthConversions)
{
    struct Case {
        float v;
        byte from, to;
        // Pixels and unknown codes count as millimetres here, so 7 m gives 7000 px and 3 of unit
        // 42 gives 3 mm.
        float expected;
    } cases[] = {
        {1.0f, luInch, luMillimetre, 25.4f},
        {1.0f, luFoot, luMillimetre, 304.8f},
        {25.4f, luMillimetre, luInch, 1.0f},
        {2.5f, luMetre, luCentimetre, 250.0f},
        {12.0f, luInch, luFoot, 1.0f},
        {1234.5f, luCentimetre, luMetre, 12.345f},
        {7.0f, luPixel, luMillimetre, 7.0f},
        {7.0f, luMetre, luPixel, 7000.0f},
        {7.0f, luPixel, luInch, float(7.0L / 25.4L)},
        {3.0f, 42, luMillimetre, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.v << " " << int(c.from) << "->" << int(c.to));
        EXPECT_FLOAT_EQ(ConvertLength(c.v, c.from, c.to), c.expected);
    }
}

TEST(Units, TemperatureAndLengthTexts)
{
    // The literal is split because a hex escape takes in every hex digit after it, and C would be
    // read as part of \xB0.
    EXPECT_STREQ(TemperatureUnitNames[tuCelsius],
                 "\xC2\xB0"
                 "C");
    // Inputs are in Celsius or millimetres and the unit is the one to show: 254 with luInch gives
    // 10.00 in. Digits of -1 let the size pick the decimals, so 5 mm gets three and 640 px one.
    // Temperatures go by magnitude, but a length of -5 gets five decimals, like the smallest
    // lengths. FLT_MAX gives an empty text, without even the unit.
    struct Case {
        AnsiString text, expected;
    } cases[] = {
        {TemperatureToText(36.6f, tuCelsius, -1, true),
         "36.60 \xC2\xB0"
         "C"},
        {TemperatureToText(FLT_MAX, tuCelsius, -1, true), ""},
        {TemperatureToText(-99.99f, tuCelsius, -1, false), "-99.99"},
        {TemperatureToText(100.0f, tuCelsius, -1, true),
         "100.0 \xC2\xB0"
         "C"},
        {TemperatureToText(100.0f, tuFahrenheit, -1, true),
         "212.0 \xC2\xB0"
         "F"},
        {TemperatureToText(1000.0f, tuCelsius, -1, false), "1000"},
        {TemperatureToText(-1500.0f, tuCelsius, -1, false), "-1500"},
        {TemperatureToText(0.0f, tuKelvin, 1, true), "273.1 K"},  // 273.15 in single precision is 273.149994
        // Codes are written as they are, with no unit.
        {TemperatureToText(25.0f, tuCodes, 0, true), "25"},
        {LengthToText(-5.0f, luMillimetre, -1, false), "-5.00000"},
        {LengthToText(0.05f, luMillimetre, -1, false), "0.05000"},
        {LengthToText(0.5f, luMillimetre, -1, false), "0.5000"},
        {LengthToText(5.0f, luMillimetre, -1, true), "5.000 mm"},
        {LengthToText(50.0f, luCentimetre, -1, true), "5.000 cm"},
        {LengthToText(254.0f, luInch, -1, true), "10.00 in."},
        {LengthToText(3048.0f, luFoot, 1, true), "10.0 ft"},
        {LengthToText(5000.0f, luMillimetre, -1, true), "5000 mm"},
        {LengthToText(640.0f, luPixel, -1, true), "640.0 px"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text, c.expected);
}

TEST(Units, RadiativeHeatFlux)
{
    EXPECT_EQ(RadiativeHeatFlux(20.0f, 20.0f), 0.0L);
    long double a = 373.15L, b = 293.15L;
    EXPECT_NEAR(double(RadiativeHeatFlux(100.0f, 20.0f)), double(5.6704e-8L * (a * a * a * a - b * b * b * b)), 1e-9);
    // A plain figure as well, since the line above would share a mistake in the constant or the
    // formula.
    EXPECT_NEAR(double(RadiativeHeatFlux(100.0f, 20.0f)), 680.6, 0.1);
    // The sign carries the direction: a first temperature below the second gives a negative flux.
    EXPECT_LT(RadiativeHeatFlux(0.0f, 50.0f), 0.0L);
}
