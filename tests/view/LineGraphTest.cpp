// Temperature histogram and line profile drawn from their records.
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "core/text/Units.h"
#include "tests/view/ChartTestSupport.h"
#include "view/draw/HistogramChart.h"
#include "view/draw/LineGraph.h"

namespace {

constexpr TColor CurveColour = 0x008000;

VLineGraphRecord Profile(const std::vector<float>& temps, int first, int last)
{
    VLineGraphRecord r(int(temps.size()));
    r.Points.resize(temps.size());
    for (std::size_t i = 0; i < temps.size(); ++i) r.Points[i] = {temps[i], TPoint(int(i), 0)};
    r.Count = int(temps.size());
    r.Settings.FirstIndex = first;
    r.Settings.LastIndex = last;
    r.Settings.Grid = 0;
    return r;
}

}  // namespace

TEST(HistogramChart, ColourOfARangeByItsCentre)
{
    struct Case {
        double centre, low, high;
        int index;
    };
    const Case cases[] = {
        {12.5, 0, 100, 31}, {87.5, 0, 100, 223}, {-5, 0, 100, 0}, {150, 0, 100, 255},
        {50, 50, 50, 255},  {49.9, 50, 50, 0},   {50, 100, 0, 0}, {0, -1e300, 1e300, 127},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HistogramColourIndex(c.centre, c.low, c.high), c.index)
            << c.centre << " in " << c.low << ".." << c.high;
}

TEST(HistogramChart, BarsAndBoundaryLabelsOfATemperatureHistogram)
{
    TestPaletteScope palette;
    ChartPicture pic(640, 300);
    VHistogramRecord h;
    h.Settings.RangeLow = 0;
    h.Settings.RangeHigh = 10;  // 16 ranges of 0.625: one decimal
    h.Settings.ColorRangeLow = 0;
    h.Settings.ColorRangeHigh = 10;
    h.Settings.PaletteId = TestPaletteScope::Id;
    h.Settings.TempUnit = tuFahrenheit;
    for (int k = 0; k < 16; ++k) h.Values.push_back(k * 0.625f + 0.3f);
    h.Values.push_back(10.0f);  // the high end is not counted
    h.Values.push_back(0.0f);   // the low end is
    h.Count = int(h.Values.size());
    ASSERT_TRUE(DrawHistogram(pic.Canvas, &pic.Rect, &h));

    const ChartLayout L = MakeChartLayout(pic.Canvas, pic.Rect, "0000000");
    for (int k = 0; k < 16; ++k) {
        const int x0 = k * L.pw() / 16 + L.P.left + L.fh / 3, x1 = (k + 1) * L.pw() / 16 + L.P.left - L.fh / 3;
        const int index = HistogramColourIndex((k + 0.5) * 0.625, 0, 10);
        EXPECT_EQ(pic.At((x0 + x1) / 2, L.P.bottom - 2), TestPaletteColour(index)) << k;
        // Range 0 holds two values and sets the scale; the others reach half way.
        const int top = L.P.bottom - (k == 0 ? 2 : 1) * L.ph() / 2;
        EXPECT_EQ(pic.At((x0 + x1) / 2, top), clBlack) << k;
    }
    for (int i : {0, 1, 15, 16}) {
        const int x = i * L.pw() / 16 + L.P.left;
        const int y = L.P.bottom + L.fh / 3 + (i % 2 == 0 ? L.fh : 0);
        EXPECT_TRUE(
            ShowsText(pic.Bitmap, pic.Canvas->Font, TemperatureToText(i * 0.625f, tuFahrenheit, 1, false), x, y, 5, 1))
            << "boundary " << i;
    }
    EXPECT_EQ(TemperatureToText(0.625f, tuFahrenheit, 1, false), "33.1");
}

TEST(HistogramChart, EmptyAndRefused)
{
    ChartPicture pic(500, 260);
    VHistogramRecord empty;
    ASSERT_TRUE(DrawHistogram(pic.Canvas, &pic.Rect, &empty));
    const ChartLayout L = MakeChartLayout(pic.Canvas, pic.Rect, "0000000");
    EXPECT_EQ(pic.At(L.P.left, L.P.top), clBlack) << "count axis";
    EXPECT_EQ(CountColour(pic.Bitmap, clBlack, TRect(L.P.left + 1, L.P.top, L.P.right, L.P.bottom - 2 * L.fh)), 0);

    // A count beyond the array reads only the array.
    VHistogramRecord shortArray;
    shortArray.Values = {10, 20};
    shortArray.Count = 1000;
    EXPECT_TRUE(DrawHistogram(pic.Canvas, &pic.Rect, &shortArray));

    ClearBitmap(&pic.Bitmap, clWhite);
    VHistogramRecord missing;
    missing.Count = 3;
    EXPECT_FALSE(DrawHistogram(pic.Canvas, &pic.Rect, &missing));
    VHistogramRecord negative;
    negative.Count = -1;
    EXPECT_FALSE(DrawHistogram(pic.Canvas, &pic.Rect, &negative));
    EXPECT_FALSE(DrawHistogram(pic.Canvas, &pic.Rect, nullptr));
    EXPECT_FALSE(DrawHistogram(nullptr, &pic.Rect, &empty));
    EXPECT_EQ(InkBox(pic.Bitmap, clWhite), TRect());
}

TEST(LineGraph, NoValueSamplesAreBridged)
{
    ChartPicture pic(500, 260);
    VLineGraphRecord r = Profile({50, 50, FLT_MAX, 50, 50}, 0, 4);
    ASSERT_TRUE(DrawLineGraph(pic.Canvas, &pic.Rect, &r));
    const ChartLayout L = MakeChartLayout(pic.Canvas, pic.Rect, "0000.0");
    auto X = [&](int i) { return i * L.pw() / 4 + L.P.left; };
    const int y = int(L.P.bottom - 50.0 * L.ph() / 100.0);
    EXPECT_EQ(ColumnRunCentres(pic.Bitmap, clYellow, pic.Rect), (std::vector<int>{X(0), X(1), X(3), X(4)}));
    EXPECT_EQ(RowsOf(pic.Bitmap, CurveColour, X(2), L.P.top, L.P.bottom), (std::vector<int>{y}));
}

TEST(LineGraph, ShownIndicesOptionsAndSpans)
{
    ChartPicture pic(500, 260);
    const ChartLayout L = MakeChartLayout(pic.Canvas, pic.Rect, "0000.0");
    const std::vector<float> temps = {20, 30, 40, 50, 60, 70};
    {
        // Indices beyond the entries are not read; positions keep their place.
        VLineGraphRecord r = Profile(temps, -2, 9);
        ASSERT_TRUE(DrawLineGraph(pic.Canvas, &pic.Rect, &r));
        std::vector<int> expected;
        for (int i = 0; i < 6; ++i) expected.push_back((i + 2) * L.pw() / 11 + L.P.left);
        EXPECT_EQ(ColumnRunCentres(pic.Bitmap, clYellow, TRect(0, 0, 500, 260)), expected);
    }
    {
        VLineGraphRecord r = Profile(temps, 0, 5);
        r.Settings.DrawMarks = 0;
        ClearBitmap(&pic.Bitmap, clWhite);
        ASSERT_TRUE(DrawLineGraph(pic.Canvas, &pic.Rect, &r));
        EXPECT_EQ(CountColour(pic.Bitmap, clYellow, pic.Rect), 0);
        EXPECT_GT(CountColour(pic.Bitmap, CurveColour, pic.Rect), L.pw() / 2);
        r.Settings.DrawCurve = 0;
        r.Settings.DrawMarks = 1;
        ClearBitmap(&pic.Bitmap, clWhite);
        ASSERT_TRUE(DrawLineGraph(pic.Canvas, &pic.Rect, &r));
        EXPECT_EQ(ColumnRunCentres(pic.Bitmap, clYellow, pic.Rect).size(), 6u);
    }
    // A single shown entry or a flat temperature range: frame and captions only.
    for (const auto& [first, last, low, high] :
         {std::tuple{3, 3, 0.0f, 100.0f}, std::tuple{4, 1, 0.0f, 100.0f}, std::tuple{0, 5, 40.0f, 40.0f}}) {
        VLineGraphRecord r = Profile(temps, first, last);
        r.Settings.ChartLow = low;
        r.Settings.ChartHigh = high;
        ClearBitmap(&pic.Bitmap, clWhite);
        ASSERT_TRUE(DrawLineGraph(pic.Canvas, &pic.Rect, &r));
        EXPECT_EQ(pic.At(L.P.left - 1, L.P.top + 3), clBlack);
        EXPECT_EQ(CountColour(pic.Bitmap, CurveColour, pic.Rect), 0);
        EXPECT_EQ(CountColour(pic.Bitmap, clYellow, pic.Rect), 0);
    }
}

TEST(LineGraph, RefusesWhatItCannotDrawAndRestoresPenAndBrush)
{
    ChartPicture pic(500, 260);
    VLineGraphRecord r = Profile({20, 30}, 0, 1);
    VLineGraphRecord none;
    VLineGraphRecord countless = Profile({20, 30}, 0, 1);
    countless.Points.clear();
    EXPECT_FALSE(DrawLineGraph(pic.Canvas, &pic.Rect, &none));
    EXPECT_FALSE(DrawLineGraph(pic.Canvas, &pic.Rect, &countless));
    EXPECT_FALSE(DrawLineGraph(pic.Canvas, &pic.Rect, nullptr));
    EXPECT_FALSE(DrawLineGraph(nullptr, &pic.Rect, &r));
    const TRect small(0, 0, 500, 40);
    EXPECT_FALSE(DrawLineGraph(pic.Canvas, &small, &r));
    EXPECT_EQ(InkBox(pic.Bitmap, clWhite), TRect());
    pic.Canvas->Pen.Color = clAqua;
    pic.Canvas->Brush.SetColor(clFuchsia);
    ASSERT_TRUE(DrawLineGraph(pic.Canvas, &pic.Rect, &r));
    EXPECT_EQ(pic.Canvas->Pen.Color, clAqua);
    EXPECT_EQ(pic.Canvas->Brush.Color(), clFuchsia);
}
