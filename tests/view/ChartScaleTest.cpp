// The step choice behind every chart scale and the shared scales.
#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "tests/view/ChartTestSupport.h"
#include "view/draw/ChartScale.h"

namespace {

ChartLayout Plot(int width, int height, int fh)
{
    ChartLayout L;
    L.fh = fh;
    L.P = TRect(50, 20, 50 + width, 20 + height);
    L.R = TRect(0, 0, width + 100, height + 60);
    return L;
}

std::vector<std::string> Labels(const std::vector<ScaleTick>& ticks)
{
    std::vector<std::string> out;
    for (const ScaleTick& t : ticks) out.push_back(t.Label);
    return out;
}

}  // namespace

TEST(ChooseStep, FollowsTheStoredOrderOfEveryTable)
{
    struct Case {
        const char* table;
        std::span<const double> steps;
        double minimum;
        double step;
    };
    const Case cases[] = {
        {"counts", CountSteps, 15, 25},  // 20 stands before 25: 10..19 give 25
        {"counts", CountSteps, 10, 25},
        {"counts", CountSteps, 20, 50},  // and 20..49 give 50
        {"counts", CountSteps, 49, 50},
        {"counts", CountSteps, 9, 10},
        {"counts", CountSteps, 1, 2},
        {"counts", CountSteps, 0, 1},  // the closing 0 is never chosen
        {"counts", CountSteps, -7, 1},
        {"counts", CountSteps, 1e12, 100000},
        {"counts", CountSteps, NAN, 100000},
        {"frames", IndexSteps, 3, 5},
        {"frames", IndexSteps, 12, 25},
        {"frames", IndexSteps, 20, 50},
        {"frames", IndexSteps, 999, 1000},
        {"tenths", TenthSteps, 12, 25},
        {"tenths", TenthSteps, 2000000, 1000000},
        {"time tenths", TimeTenthSteps, 300, 500},
        {"seconds", SecondSteps, 0.05, 0.1},
        {"seconds", SecondSteps, 0.15, 0.2},
        {"seconds", SecondSteps, 4, 5},
        {"seconds", SecondSteps, 100000, 86400},
        {"kilowatts", KilowattSteps, 12, 25},
        {"kilowatts", KilowattSteps, 5, 10},  // no closing 0: the last entry
        {"kilowatts", KilowattSteps, 0, 10},
        {"kilowatts", KilowattSteps, 300, 500},
        {"empty", {}, 5, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(ChooseStep(c.steps, c.minimum), c.step) << c.table << " " << c.minimum;
}

TEST(IndexScale, HundredFramesOnFourHundredPixels)
{
    // m = (99 * 15) div 400 = 3, step 5.
    const ChartLayout L = Plot(400, 200, 11);
    const std::vector<ScaleTick> ticks = IndexScaleTicks(L, 0, 99, 15);
    ASSERT_EQ(ticks.size(), 20u);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(ticks[i].Label, std::to_string(5 * i));
        EXPECT_EQ(ticks[i].Pos, 5 * i * 400 / 99 + 50);
    }
}

TEST(IndexScale, StartsOnAStepAndKeepsInsideThePlot)
{
    const ChartLayout L = Plot(400, 200, 11);
    // Frames 7..130: m = 123 * 30 div 400 = 9, step 10; tick 0 lies left of the plot.
    EXPECT_EQ(
        Labels(IndexScaleTicks(L, 7, 130, 30)),
        (std::vector<std::string>{"10", "20", "30", "40", "50", "60", "70", "80", "90", "100", "110", "120", "130"}));
    // Nothing to place along a span of zero or a reversed one.
    EXPECT_TRUE(IndexScaleTicks(L, 5, 5, 15).empty());
    EXPECT_TRUE(IndexScaleTicks(L, 9, 2, 15).empty());
    // An absurd span on a small plot is left out rather than drawn tick by tick.
    EXPECT_TRUE(IndexScaleTicks(Plot(2, 200, 11), INT32_MIN, INT32_MAX, 15).empty());
}

TEST(TenthsScale, StepDecimalsAndPositions)
{
    struct Case {
        float low, high;
        int ph, fh;
        std::vector<std::string> labels;
        std::vector<int> rows;  // from P.top
    };
    const Case cases[] = {
        // a 0, b 100, m = 100 * 12 div 100 = 12: step 25 shows one decimal.
        {0, 10, 100, 12, {"0.0", "2.5", "5.0", "7.5", "10.0"}, {100, 75, 50, 25, 0}},
        // m = 100 * 30 div 100 = 30: step 50, no decimals.
        {0, 10, 100, 30, {"0", "5", "10"}, {100, 50, 0}},
        // m = 33 div 40 = 0: step 1 (a tenth); 21.3 rounds to 213.
        {21.0f, 21.3f, 40, 11, {"21.0", "21.1", "21.2", "21.3"}, {40, 27, 14, 0}},
        // m = 1: step 2, the next stored entry above the minimum.
        {21.0f, 21.3f, 30, 11, {"21.0", "21.2"}, {30, 10}},
        // Below zero the first tick is the step at or above the low end:
        // a -44, m = 94 * 11 div 94 = 11, step 25.
        {-4.4f, 5.0f, 94, 11, {"-2.5", "0.0", "2.5", "5.0"}, {75, 50, 25, 0}},
        // Spans of zero or reversed draw no scale.
        {20.04f, 20.04f, 100, 11, {}, {}},
        {20.0f, 20.04f, 100, 11, {}, {}},
        {30, 20, 100, 11, {}, {}},
    };
    for (const Case& c : cases) {
        const ChartLayout L = Plot(300, c.ph, c.fh);
        const std::vector<ScaleTick> ticks = TenthsScaleTicks(L, c.low, c.high, TenthSteps);
        EXPECT_EQ(Labels(ticks), c.labels) << c.low << ".." << c.high;
        std::vector<int> rows;
        for (const ScaleTick& t : ticks) rows.push_back(t.Pos - L.P.top);
        EXPECT_EQ(rows, c.rows) << c.low << ".." << c.high;
    }
}

TEST(ChartLayout, PlotLeavesRoomForLabelsAndCaptions)
{
    ChartPicture pic(500, 300);
    const int fh = std::abs(pic.Canvas->Font.Height) * 5 / 4;
    const int side = fh / 2 + pic.Canvas->TextWidth("0000.0");
    const ChartLayout L = MakeChartLayout(pic.Canvas, TRect(10, 20, 490, 280), "0000.0");
    EXPECT_EQ(L.fh, fh);
    EXPECT_EQ(L.P, TRect(10 + side, 20 + 2 * fh, 490 - side, 280 - 3 * fh));
    EXPECT_TRUE(L.Usable());
    EXPECT_FALSE(MakeChartLayout(pic.Canvas, TRect(0, 0, 2 * side + 1, 300), "0000.0").Usable());
    EXPECT_FALSE(MakeChartLayout(pic.Canvas, TRect(0, 0, 500, 5 * fh + 1), "0000.0").Usable());
}
