// The recalculation of a points table from two fresh black-body points.
#include <gtest/gtest.h>

#include <vector>

#include "device/CalibRecalc.h"

namespace {

// Both tests start from this straight table, 500 counts per degree, and pass it with Values() to
// RecalcCalibPoints, which either rewrites the signals in place or returns a message and leaves
// them alone. Each call builds a new vector, so changes from one run do not reach the next.
std::vector<CalibPoint> ThreePoints()
{
    return {{20.0f, 10000, 25, 26, 27}, {40.0f, 20000}, {60.0f, 30000}};
}

// Inputs that pass the checks, so a refusal case only has to spoil what it names. T1 and T2 lie
// between table points and have to be interpolated: 25 gives 12500 and 55 gives 27500.
RecalcValues Values()
{
    RecalcValues v;
    v.T1 = 25;
    v.ADC1 = 12000;
    v.T2 = 55;
    v.ADC2 = 28000;
    v.TAmb = 22;
    v.Emis = 1;
    return v;
}

TEST(CalibRecalc, SignalsMoveOntoTheFreshPoints)
{
    std::vector<CalibPoint> points = ThreePoints();
    EXPECT_EQ(RecalcCalibPoints(points.data(), 3, Values()), "");
    // The signals are stretched by (28000 - 12000) / (27500 - 12500) = 1.0667 about the first
    // fresh point: 12000 + (10000 - 12500) * 1.0667 = 9333.3. The last one comes to 30666.7 and is
    // expected as 30666, so the fraction is cut off, not rounded.
    EXPECT_EQ(points[0].ADC, 9333);
    EXPECT_EQ(points[1].ADC, 20000);
    EXPECT_EQ(points[2].ADC, 30666);
    // Only the signals change.
    EXPECT_EQ(points[0].Temp, 20.0f);
    EXPECT_EQ(points[0].TCas, 27.0f);

    // A grey black body: the reflected ambient is taken out again.
    points = ThreePoints();
    RecalcValues grey = Values();
    grey.Emis = 0.9f;
    EXPECT_EQ(RecalcCalibPoints(points.data(), 3, grey), "");
    // Ambient at 22 degrees lies at 10400 on the line through the fresh points. The first signal
    // becomes (12000 - 0.1 * 10400) / 0.9 = 12177.8, the stretch 1.1852, and the point 12177.8 -
    // 2500 * 1.1852 = 9214.8.
    EXPECT_NEAR(points[0].ADC, 9214, 1);
    EXPECT_NEAR(points[1].ADC, 21066, 1);
    EXPECT_NEAR(points[2].ADC, 32917, 1);
}

TEST(CalibRecalc, RefusalsLeaveThePoints)
{
    const char* const tempGap = "Za mała różnica temperatur pomiędzy punktami kalibracyjnymi !";
    const char* const emissivity = "Emisyjność wzorca powinna być wyższa niż 0.8 !";
    struct Case {
        const char* what;
        void (*change)(RecalcValues&, std::vector<CalibPoint>&);
        const char* message;
    };
    const Case cases[] = {
        {"flat source", [](RecalcValues&, std::vector<CalibPoint>& p) { p[1] = {20.05f, 10040}; },
         "Tablia źródłowa nie jest monotoniczna !"},
        {"T1 above T2", [](RecalcValues& v, std::vector<CalibPoint>&) { v.T1 = 56; },
         "Temperatura pierwszego punktu kalibracyjnego musi być niższa niż drugiego !"},
        {"temperature gap", [](RecalcValues& v, std::vector<CalibPoint>&) { v.T1 = 30, v.T2 = 35; }, tempGap},
        {"S1 above S2", [](RecalcValues& v, std::vector<CalibPoint>&) { v.ADC1 = 29000; },
         "Sygnał dla pierwszego punktu kalibracyjnego musi być niższy niż drugiego !"},
        {"signal gap", [](RecalcValues& v, std::vector<CalibPoint>&) { v.ADC1 = 27950; },
         "Za mała różnica sygnału pomiędzy punktami kalibracyjnymi !"},
        {"emissivity", [](RecalcValues& v, std::vector<CalibPoint>&) { v.Emis = 0.5f; }, emissivity},
        {"emissivity replaces", [](RecalcValues& v, std::vector<CalibPoint>&) { v.T1 = 30, v.T2 = 35, v.Emis = 0.5f; },
         emissivity},
        {"TAmb below the table", [](RecalcValues& v, std::vector<CalibPoint>&) { v.TAmb = 19; },
         "TAmb musi się zawierać pomiędzy pierwszym a ostatnim punktem w tablicy źródłowej !"},
        {"T1 below the table", [](RecalcValues& v, std::vector<CalibPoint>&) { v.T1 = 15, v.TAmb = 20; },
         "Temperatura pierwszego punktu kalibracyjnego musi zawieraćpomiędzy pierwszym a ostatnim punktem w "
         "tablicy źródłowej !"},
        {"T2 above the table", [](RecalcValues& v, std::vector<CalibPoint>&) { v.T2 = 65; },
         "Temperatura drugiego punktu kalibracyjnego musi się zawierać pomiędzy pierwszym a ostatnim punktem w "
         "tablicy źródłowej !"},
        // Two points of one temperature with signals far apart pass the
        // monotony check but leave no slope to interpolate.
        {"equal temperatures",
         [](RecalcValues& v, std::vector<CalibPoint>& p) {
             // TAmb is moved to 20 as well, so that its lookup lands on the pair with no
             // temperature between its points.
             p[1] = {20.0f, 20000};
             v.TAmb = 20;
         },
         "Tablica źródłowa zawiera sąsiednie punkty o równej temperaturze !"},
        {"equal table signals",
         [](RecalcValues&, std::vector<CalibPoint>& p) {
             // A rise of 60 and an equal fall put both calibration temperatures on one signal: 25
             // gives 20000 + 60 / 4 = 20015 and 55 gives the same on the way down. The stretch
             // would then divide by zero.
             p[0].ADC = 20000;
             p[1].ADC = 20060;
             p[2].ADC = 20000;
         },
         "Sygnały tablicy dla obu punktów kalibracyjnych są równe !"},
    };
    for (const Case& c : cases) {
        std::vector<CalibPoint> points = ThreePoints();
        RecalcValues v = Values();
        c.change(v, points);
        // Copied after the change, because some cases edit the table themselves and that edited
        // table is what must survive.
        const std::vector<CalibPoint> before = points;
        EXPECT_EQ(RecalcCalibPoints(points.data(), 3, v), c.message) << c.what;
        for (std::size_t i = 0; i < points.size(); ++i) EXPECT_EQ(points[i].ADC, before[i].ADC) << c.what;
    }
}

}  // namespace
