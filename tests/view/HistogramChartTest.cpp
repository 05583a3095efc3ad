// Counting in ranges, boundary decimals and the bars of the histogram charts
// (drawn here through the heat-flux chart, which shares them).
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "tests/view/ChartTestSupport.h"
#include "view/draw/CanvasHelpers.h"
#include "view/draw/FireCharts.h"
#include "view/draw/HistogramChart.h"

// Checks how values are sorted into equal ranges and then how the counts appear as bars. The first
// tests call the counting and rounding functions directly with tables of edge cases. The chart
// tests draw into a ChartPicture and read single pixels or colour counts back. They find their
// positions by calling MakeChartLayout with the same canvas and rectangle, so a change to the
// chart's layout must keep both sides in step.
TEST(HistogramRange, BoundariesOfTheRanges)
{
    struct Case {
        float v, low, high;
        int ranges, range;
    };
    // Sixteen ranges over 0..100 are 6.25 wide, so 99.999 falls at 15.99 and belongs to range 15.
    // The value -0.01 would fall at -0.0016, which plain truncation turns into range 0, so it
    // needs a check against the low end first. In the row from -40 to 0, -20 lies 20 above the low
    // end with ranges 10 wide, which gives range 2.
    const Case cases[] = {
        {0.0f, 0, 100, 16, 0},   // the low end belongs to the first range
        {6.25f, 0, 100, 16, 1},  // a boundary opens the next range
        {6.2499f, 0, 100, 16, 0},
        {99.999f, 0, 100, 16, 15},
        {100.0f, 0, 100, 16, -1},  // the high end is left out
        {-0.01f, 0, 100, 16, -1},  // less than one range below the low end: still outside
        {-50.0f, 0, 100, 16, -1},
        {FLT_MAX, 0, 100, 16, -1},
        {NAN, 0, 100, 16, -1},
        {-20.0f, -40, 0, 4, 2},
        {5.0f, 5, 5, 16, -1},  // a range of no width counts nothing
        {5.0f, 10, 0, 16, -1},
        {5.0f, 0, 10, 0, -1},
        {5.0f, -FLT_MAX, FLT_MAX, 16, 8},  // the float range's width is fine in double
    };
    for (const Case& c : cases)
        EXPECT_EQ(HistogramRangeOf(c.v, c.low, c.high, c.ranges), c.range) << c.v << " in " << c.low << ".." << c.high;
}

TEST(HistogramRange, CountsAndRefusedSettings)
{
    const float values[] = {0.0f, 10.0f, 100.0f, 49.9f, 50.0f, FLT_MAX, -1.0f, 99.0f};
    // The ranges are 0..50 and 50..100. The first takes 0, 10 and 49.9, the second 50 and 99; 100,
    // FLT_MAX and -1 are counted nowhere.
    EXPECT_EQ(CountHistogram(values, 8, 0, 100, 2), (std::vector<int>{3, 2}));
    // Having no values is not an error: the result still has one zero for each range. Settings
    // that cannot be counted give an empty vector instead, so a caller can tell the two apart.
    EXPECT_EQ(CountHistogram(values, 0, 0, 100, 3), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(CountHistogram(nullptr, 8, 0, 100, 3), (std::vector<int>{0, 0, 0}));
    EXPECT_TRUE(CountHistogram(values, 8, 0, 100, 0).empty());
    EXPECT_TRUE(CountHistogram(values, 8, 0, 100, MaxHistogramRanges + 1).empty());
    EXPECT_TRUE(CountHistogram(values, 8, 50, 50, 16).empty());
}

TEST(HistogramRange, BoundaryDecimalsFollowTheRangeWidth)
{
    struct Case {
        double width;
        int decimals;
    };
    // The switch points repeat with each power of ten: 1.96 needs no decimal and 1.95 needs one,
    // just as 0.196 needs one and 0.195 two. Widths close to 1, from 0.96 to 1.04, again go
    // without decimals.
    const Case cases[] = {
        {6.25, 0},    // 16 ranges over 0..100
        {0.625, 1},   // over 0..10
        {0.0625, 2},  // over 0..1
        {2.0, 0},    {1.96, 0},  {1.95, 1},  {1.04, 0},  {0.96, 0},  {0.95, 1},
        {0.196, 1},  {0.195, 2}, {0.104, 1}, {0.096, 1}, {0.095, 2}, {0.01, 2},
    };
    for (const Case& c : cases) EXPECT_EQ(HistogramBoundaryDecimals(c.width), c.decimals) << c.width;
}

TEST(HeatFluxChart, BarColoursRunThroughThePalette)
{
    struct Case {
        int ranges;
        std::vector<int> entries;
    };
    const Case cases[] = {
        {16, {0, 17, 34, 51, 68, 85, 102, 119, 136, 153, 170, 187, 204, 221, 238, 255}},
        {2, {0, 255}},
        {3, {0, 127, 255}},
        {1, {127}},  // a single range takes the middle of the palette
    };
    for (const Case& c : cases) {
        std::vector<int> entries;
        // The expected entries equal k * 255 / (ranges - 1) in whole numbers, so the first bar
        // gets entry 0 and the last 255; the middle one of three gets 127. A single range would
        // divide by zero and has its own case.
        for (int k = 0; k < c.ranges; ++k) entries.push_back(FluxPaletteIndex(k, c.ranges));
        EXPECT_EQ(entries, c.entries) << c.ranges;
    }
}

TEST(HeatFluxChart, BarsTakeTheirRangesColourAndCount)
{
    TestPaletteScope palette;
    ChartPicture pic(700, 300);
    const FluxRange range{0, 1600, 16, 0};
    // Range k holds k + 1 values in its middle, and nothing is above the high end.
    std::vector<float> values;
    // Each value sits in the middle of its range, 50 away from either boundary, so rounding cannot
    // move it. Range 15 holds 16 values and is the fullest.
    for (int k = 0; k < 16; ++k)
        for (int n = 0; n <= k; ++n) values.push_back(k * 100.0f + 50.0f);
    // The high end and FLT_MAX must not be counted. Added to the last bar, they would raise the
    // top of the count axis and shift the tops of all the bars.
    values.push_back(1600.0f);
    values.push_back(FLT_MAX);
    VViewParams view;
    view.PaletteId = TestPaletteScope::Id;
    ASSERT_TRUE(DrawHeatFluxChart(pic.Canvas, &pic.Rect, values.data(), int(values.size()), &view, &range));

    const ChartLayout L = MakeChartLayout(pic.Canvas, pic.Rect, "0000000");
    const int fh = L.fh;
    for (int k = 0; k < 16; ++k) {
        // Each bar has a sixteenth of the plot width, less a gap of a third of the font height on
        // both sides.
        const int x0 = k * L.pw() / 16 + L.P.left + fh / 3, x1 = (k + 1) * L.pw() / 16 + L.P.left - fh / 3;
        // The fullest range reaches the top of the plot, so bar k is (k + 1) / 16 of its height;
        // bar 7, with 8 values, ends halfway up.
        const int top = L.P.bottom - (k + 1) * L.ph() / 16;
        const int mid = (x0 + x1) / 2;
        // Read one pixel above the base line, where even the lowest bar shows its fill.
        EXPECT_EQ(pic.At(mid, L.P.bottom - 1), TestPaletteColour(FluxPaletteIndex(k, 16))) << k;
        EXPECT_EQ(pic.At(mid, top), clBlack) << "outline at the top of bar " << k;
        EXPECT_EQ(pic.At(x1 + 1, (top + L.P.bottom) / 2), clSilver) << "side face of bar " << k;
    }
}

TEST(HeatFluxChart, ValuesOutsideTheRangeDrawEmptyBars)
{
    TestPaletteScope palette;
    ChartPicture pic(600, 300);
    const FluxRange range{0, 1000, 10, 1};
    // One value below the range, one exactly on the excluded high end and two above it, so all ten
    // ranges stay empty.
    const float values[] = {-5.0f, 1000.0f, 2000.0f, FLT_MAX};
    ASSERT_TRUE(DrawHeatFluxChart(pic.Canvas, &pic.Rect, values, 4, nullptr, &range));
    const ChartLayout L = MakeChartLayout(pic.Canvas, pic.Rect, "0000000");
    // No bar rises: above the flat bars and their "0" labels the plot holds
    // only grid lines.
    const TRect inside(L.P.left + 1, L.P.top, L.P.right, L.P.bottom - 2 * L.fh);
    EXPECT_EQ(CountColour(pic.Bitmap, clBlack, inside), 0);
    EXPECT_EQ(CountColour(pic.Bitmap, clSilver, inside), 0);
    // The count axis runs 0..1: a grid line at the top only (at 1).
    EXPECT_EQ(RowsOf(pic.Bitmap, 0xE0E0E0, (L.P.left + L.P.right) / 2, L.P.top, L.P.bottom),
              (std::vector<int>{L.P.top}));
}

TEST(HeatFluxChart, RangesOfNoWidthDrawTheAxesOnly)
{
    ChartPicture pic(600, 300);
    const float values[] = {5.0f, 5.0f};
    const ChartLayout L = MakeChartLayout(pic.Canvas, pic.Rect, "0000000");
    // No width, a reversed range, then zero, negative and far too many ranges. Each is still drawn
    // and returns true, only without bars.
    for (const FluxRange range : {FluxRange{5, 5, 16, 1}, FluxRange{10, 0, 16, 1}, FluxRange{0, 10, 0, 1},
                                  FluxRange{0, 10, -3, 1}, FluxRange{0, 10, 1 << 30, 1}}) {
        // The picture is used again for each case, so ink left by one would be counted in the
        // next.
        ClearBitmap(&pic.Bitmap, clWhite);
        ASSERT_TRUE(DrawHeatFluxChart(pic.Canvas, &pic.Rect, values, 2, nullptr, &range));
        EXPECT_EQ(pic.At(L.P.left, L.P.bottom - 1), clBlack) << "axis";
        const TRect inside(L.P.left + 1, L.P.top, L.P.right, L.P.bottom);
        EXPECT_EQ(CountColour(pic.Bitmap, clBlack, inside), 0) << "no bars";
    }
}

TEST(HeatFluxChart, RefusesWhatItCannotDrawAndRestoresPenAndBrush)
{
    ChartPicture pic(400, 200);
    const float values[] = {1.0f};
    // The defaults can be drawn, as the successful call at the end of the test shows, so each
    // refusal comes from the one argument changed.
    const FluxRange range;
    EXPECT_FALSE(DrawHeatFluxChart(nullptr, &pic.Rect, values, 1, nullptr, &range));
    EXPECT_FALSE(DrawHeatFluxChart(pic.Canvas, nullptr, values, 1, nullptr, &range));
    EXPECT_FALSE(DrawHeatFluxChart(pic.Canvas, &pic.Rect, nullptr, 1, nullptr, &range));
    EXPECT_FALSE(DrawHeatFluxChart(pic.Canvas, &pic.Rect, values, -1, nullptr, &range));
    EXPECT_FALSE(DrawHeatFluxChart(pic.Canvas, &pic.Rect, values, 1, nullptr, nullptr));
    const TRect tiny(0, 0, 60, 200);
    EXPECT_FALSE(DrawHeatFluxChart(pic.Canvas, &tiny, values, 1, nullptr, &range));
    // Checked after all the refused calls together: each must give up before its first stroke.
    EXPECT_EQ(InkBox(pic.Bitmap, clWhite), TRect()) << "nothing drawn";

    // Unusual settings, so that a pen or brush the chart left changed would show up in the
    // comparisons below.
    pic.Canvas->Pen.Color = clPurple;
    pic.Canvas->Pen.Mode = pmXor;
    pic.Canvas->Brush.SetColor(clTeal);
    EXPECT_TRUE(DrawHeatFluxChart(pic.Canvas, &pic.Rect, values, 1, nullptr, &range));
    EXPECT_EQ(pic.Canvas->Pen.Color, clPurple);
    EXPECT_EQ(pic.Canvas->Pen.Mode, pmXor);
    EXPECT_EQ(pic.Canvas->Brush.Color(), clTeal);
    EXPECT_EQ(pic.Canvas->Brush.Style, bsSolid);
}
