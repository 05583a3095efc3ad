// Trend charts: layouts by frame and by time, bridged samples, sensor limits,
// lamp bands, camera temperatures and spans of zero.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "tests/view/ChartTestSupport.h"
#include "view/draw/TrendChart.h"

namespace {

// The values index SeriesVisible and SeriesColours, so their order has to agree with the chart's
// own series order.
enum {
    sMin,
    sMax,
    sAvg,
    sExtA,
    sExtB,
    sLamp1,
    sLamp2,
    sTFpa
};
// A TDateTime counts days, so one second is 1/86400.
constexpr double Second = 1.0 / 86400.0;
constexpr TDateTime Base = 45000.5;

// Only the given series shown, no grid, values 0..100, frames first..last.
VTrendSettings Only(std::initializer_list<int> series, int first, int last)
{
    VTrendSettings s;
    // Every flag is cleared first, so the defaults of VTrendSettings cannot let another series
    // into the picture.
    for (byte& v : s.SeriesVisible) v = 0;
    for (int i : series) s.SeriesVisible[i] = 1;
    s.ShowGrid = 0;
    s.ShowLine = 0;
    // The marks are on and the line is off because most positions are read from the marks. Tests
    // that look at the curve itself turn ShowLine on.
    s.ShowPoints = 1;
    s.LowerLimit = 0;
    s.UpperLimit = 100;
    s.First = first;
    s.Last = last;
    return s;
}

// Sample i lies i * 10 seconds after Base, so four samples span 30 seconds. Without the Valid flag
// a sample is skipped by the chart.
std::vector<TrendSample> Samples(int count, float maximum)
{
    std::vector<TrendSample> samples{std::size_t(count)};
    for (int i = 0; i < count; ++i) {
        samples[i].Maximum = maximum;
        samples[i].Time = Base + i * 10 * Second;
        samples[i].Valid = 1;
    }
    return samples;
}

struct TrendPicture : ChartPicture {
    ChartLayout L;
    // The base class is built first, so Canvas and Rect are ready for the layout. The sample label
    // must give the same margins as the chart's own, or every expected position would be off.
    TrendPicture() : ChartPicture(600, 320), L(MakeChartLayout(Canvas, Rect, "0000.0")) {}
    bool Draw(const std::vector<TrendSample>& samples, const VTrendSettings& s)
    {
        // Clearing before each drawing lets one picture serve several cases without pixels left
        // over from the last.
        ClearBitmap(&Bitmap, clWhite);
        return DrawTrendGraph(Canvas, &Rect, samples.data(), int(samples.size()), &s);
    }
    std::vector<int> MarkColumns() const
    {
        // The strip reaches 5 pixels beyond the plot at the top and bottom to take in marks on the
        // edge. Each run of yellow columns gives one centre, so marks must not touch or they would
        // count as one.
        return ColumnRunCentres(Bitmap, clYellow, TRect(0, L.P.top - 5, Bitmap.Width(), L.P.bottom + 5));
    }
    // The product is formed before the integer division to keep the pixel precision: over 0..4,
    // frame 1 lies at pw / 4 from the left edge. The two ends must differ, as their difference is
    // the divisor.
    int FrameX(int i, int first, int last) const { return (i - first) * L.pw() / (last - first) + L.P.left; }
    // Holds only for the limits 0..100 set by Only; the sensor test has other limits and works out
    // its rows itself.
    int Y(float v) const { return int(L.P.bottom - v * L.ph() / 100.0); }
};

// A layout made by hand, so the tick arithmetic runs without a canvas. With width 400 the plot
// goes from x = 50 to x = 450.
ChartLayout Plot(int width)
{
    ChartLayout L;
    L.fh = 11;
    L.P = TRect(50, 20, 50 + width, 220);
    L.R = TRect(0, 0, width + 100, 280);
    return L;
}

}  // namespace

TEST(TrendChart, FrameLayoutPlacesTheShownFramesAcrossThePlot)
{
    TrendPicture pic;
    const std::vector<TrendSample> samples = Samples(5, 50);
    struct Case {
        int first, last;
        std::vector<int> shown;
    };
    // Frames outside the sample array are never read: -2..10 shows 0..4.
    const Case cases[] = {{0, 4, {0, 1, 2, 3, 4}}, {1, 3, {1, 2, 3}}, {-2, 10, {0, 1, 2, 3, 4}}};
    for (const Case& c : cases) {
        ASSERT_TRUE(pic.Draw(samples, Only({sMax}, c.first, c.last)));
        std::vector<int> expected;
        // The position follows the range asked for, not the samples present: in -2..10 frame 0
        // lies 2/12 of the width in from the left edge.
        for (int i : c.shown) expected.push_back(pic.FrameX(i, c.first, c.last));
        EXPECT_EQ(pic.MarkColumns(), expected) << c.first << ".." << c.last;
        EXPECT_EQ(pic.At(expected[0], pic.Y(50)), clYellow);
    }
}

TEST(TrendChart, TimeLayoutPlacesSamplesByTheirTimeStamps)
{
    TrendPicture pic;
    std::vector<TrendSample> samples = Samples(5, 50);
    const double seconds[] = {-5, 0, 7, 30, 40};  // the first lies before the view
    for (int i = 0; i < 5; ++i) samples[i].Time = Base + seconds[i] * Second;
    // First and Last are both 0 although four marks are expected, so in this layout the view comes
    // from Start and End alone.
    VTrendSettings s = Only({sMax}, 0, 0);
    s.TimeScale = 1;
    s.FullStart = Base;
    s.Start = Base;
    s.End = Base + 40 * Second;
    ASSERT_TRUE(pic.Draw(samples, s));
    std::vector<int> expected;
    for (int i = 1; i < 5; ++i)
        expected.push_back(int((samples[i].Time - s.Start) * pic.L.pw() / (s.End - s.Start) + pic.L.P.left));
    EXPECT_EQ(pic.MarkColumns(), expected);
    // The last sample lies exactly at End, 40 of 40 seconds, so the end of the view is included
    // and falls on the right edge.
    EXPECT_EQ(expected.back(), pic.L.P.right);
}

TEST(TrendChart, SkippedSamplesAreBridged)
{
    TrendPicture pic;
    std::vector<TrendSample> samples = Samples(5, 50);
    samples[2].Valid = 0;
    // The value 90 is far from its neighbours' 50. If the skipped sample were used, the line would
    // rise at this frame and leave the single row checked below.
    samples[2].Maximum = 90;
    VTrendSettings s = Only({sMax}, 0, 4);
    s.ShowLine = 1;
    ASSERT_TRUE(pic.Draw(samples, s));
    const int x2 = pic.FrameX(2, 0, 4);
    EXPECT_EQ(pic.MarkColumns(),
              (std::vector<int>{pic.FrameX(0, 0, 4), pic.FrameX(1, 0, 4), pic.FrameX(3, 0, 4), pic.FrameX(4, 0, 4)}));
    const TColor maxColour = s.SeriesColours[sMax];
    EXPECT_EQ(RowsOf(pic.Bitmap, maxColour, x2, pic.L.P.top, pic.L.P.bottom), (std::vector<int>{pic.Y(50)}))
        << "the line joins frames 1 and 3 straight across";
}

TEST(TrendChart, ExternalSensorsAtAndBeyondTheirLimits)
{
    TrendPicture pic;
    std::vector<TrendSample> samples = Samples(6, 50);
    // The accepted range runs from -32.0 to 1800.0 with both ends included. 1800.1 and -32.5 lie
    // just outside it, so frames 0, 3 and 4 alone get marks.
    const float values[] = {1800.0f, 1800.1f, -32.5f, -32.0f, 20.0f, 2500.0f};
    for (int i = 0; i < 6; ++i) samples[i].ExtSensorA = values[i];
    VTrendSettings s = Only({sExtA}, 0, 5);
    s.LowerLimit = -100;
    // The scale is wider than the sensor range, so 1800.1 and -32.5 would be visible if they were
    // drawn, and their absence is due to the sensor limits.
    s.UpperLimit = 2000;
    s.ShowLine = 1;
    ASSERT_TRUE(pic.Draw(samples, s));
    EXPECT_EQ(pic.MarkColumns(), (std::vector<int>{pic.FrameX(0, 0, 5), pic.FrameX(3, 0, 5), pic.FrameX(4, 0, 5)}));
    // The line runs from 1800.0 straight to -32.0 past the two skipped values.
    const int x = pic.FrameX(1, 0, 5);
    const std::vector<int> rows = RowsOf(pic.Bitmap, s.SeriesColours[sExtA], x, pic.L.P.top, pic.L.P.bottom);
    ASSERT_FALSE(rows.empty());
    // Heights above the lower limit of -100 in a span of 2100: 1800 + 100 = 1900 for frame 0 and
    // -32 + 100 = 68 for frame 3.
    const int y0 = int(pic.L.P.bottom - 1900.0 * pic.L.ph() / 2100),
              y3 = int(pic.L.P.bottom - 68.0 * pic.L.ph() / 2100);
    // Rows grow downwards, so the line at frame 1 must lie strictly between the two ends. A line
    // through the skipped 1800.1 would still be at the height of frame 0.
    EXPECT_GT(rows.front(), y0);
    EXPECT_LT(rows.back(), y3);
}

TEST(TrendChart, LampBands)
{
    TrendPicture pic;
    std::vector<TrendSample> samples = Samples(3, 50);
    samples[0].Lamp1 = samples[0].Lamp2 = 1;
    samples[1].Lamp1 = 1;
    const VTrendSettings both = Only({sLamp1, sLamp2}, 0, 2);
    const TColor c1 = both.SeriesColours[sLamp1], c2 = both.SeriesColours[sLamp2];
    ASSERT_TRUE(pic.Draw(samples, both));
    // A sample's lamps colour the stretch from its frame to the next, so the middle of the first
    // interval shows sample 0 and the middle of the second shows sample 1.
    const int mid0 = (pic.FrameX(0, 0, 2) + pic.FrameX(1, 0, 2)) / 2;
    const int mid1 = (pic.FrameX(1, 0, 2) + pic.FrameX(2, 0, 2)) / 2;
    const int top = pic.L.P.top;
    // Both lamps lit: 8-pixel stripes from the top, Lamp 2 first.
    EXPECT_EQ(pic.At(mid0, top), c2);
    EXPECT_EQ(pic.At(mid0, top + 7), c2);
    EXPECT_EQ(pic.At(mid0, top + 8), c1);
    EXPECT_EQ(pic.At(mid0, top + 16), c2);
    // The stripe number is the row offset divided by 8, with even numbers for Lamp 2: offset 7
    // gives 0, offset 8 gives 1 and offset 16 gives 2. The last row is worked out because the plot
    // height is not fixed here.
    EXPECT_EQ(pic.At(mid0, pic.L.P.bottom - 1), (pic.L.ph() - 1) / 8 % 2 == 0 ? c2 : c1);
    EXPECT_EQ(pic.At(mid1, top + 4), c1);
    // Offsets 4 and 12 would fall in different stripes if both lamps were lit, so the same colour
    // in both shows a plain band.
    EXPECT_EQ(pic.At(mid1, top + 12), c1);
    EXPECT_EQ(pic.At(pic.FrameX(2, 0, 2) - 1, top + 4), c1) << "the band ends at the next frame";

    // Lamp 2 hidden: the first interval shows Lamp 1 alone.
    ASSERT_TRUE(pic.Draw(samples, Only({sLamp1}, 0, 2)));
    EXPECT_EQ(pic.At(mid0, top), c1);
    EXPECT_EQ(pic.At(mid0, top + 4), c1);
    // A sample without the valid flag has no band.
    samples[0].Valid = 0;
    ASSERT_TRUE(pic.Draw(samples, both));
    EXPECT_EQ(pic.At(mid0, top + 4), clWhite);
}

TEST(TrendChart, CameraTemperaturesInTheFrameLayoutOnly)
{
    TrendPicture pic;
    std::vector<TrendSample> samples = Samples(4, 50);
    for (TrendSample& t : samples) t.TFpa = 30;
    // FLT_MAX marks a temperature that is not there, and it must be bridged rather than scaled.
    samples[2].TFpa = FLT_MAX;
    VTrendSettings s = Only({sTFpa}, 0, 3);  // drawn although the curves are off
    const TColor fpa = s.SeriesColours[sTFpa];
    ASSERT_TRUE(pic.Draw(samples, s));
    // Frames 1 and 3 both hold 30, so the bridge crosses frame 2 in that one row. The whole bitmap
    // height is searched to catch any stroke towards the huge value.
    EXPECT_EQ(RowsOf(pic.Bitmap, fpa, pic.FrameX(2, 0, 3), 0, pic.Bitmap.Height()), (std::vector<int>{pic.Y(30)}));

    s.TimeScale = 1;
    s.Start = Base;
    // The view covers all four samples, 0 to 30 seconds, so the missing colour comes from the
    // layout and not from an empty view.
    s.End = Base + 30 * Second;
    ASSERT_TRUE(pic.Draw(samples, s));
    EXPECT_EQ(CountColour(pic.Bitmap, fpa, pic.Rect), 0);
}

TEST(TrendChart, SpansOfZeroDrawTheAxesOnly)
{
    TrendPicture pic;
    std::vector<TrendSample> samples = Samples(4, 50);
    samples[1].Lamp1 = 1;
    // Each setting takes away one divisor: sameFrame the frame span, flat the value span and
    // sameTime the time span, while reversed makes the time span negative. None may divide by zero
    // or draw a curve, but the frame still appears.
    VTrendSettings sameFrame = Only({sMax, sLamp1}, 2, 2);
    sameFrame.ShowLine = 1;
    VTrendSettings flat = Only({sMax, sLamp1}, 0, 3);
    flat.ShowLine = 1;
    flat.LowerLimit = flat.UpperLimit = 40;
    VTrendSettings sameTime = sameFrame;
    sameTime.TimeScale = 1;
    sameTime.Start = sameTime.End = Base;
    VTrendSettings reversed = sameTime;
    reversed.End = Base - Second;
    for (const VTrendSettings* s : {&sameFrame, &flat, &sameTime, &reversed}) {
        ASSERT_TRUE(pic.Draw(samples, *s));
        EXPECT_EQ(pic.At(pic.L.P.left - 1, (pic.L.P.top + pic.L.P.bottom) / 2), clBlack) << "frame";
        EXPECT_EQ(CountColour(pic.Bitmap, clYellow, pic.Rect), 0);
        EXPECT_EQ(CountColour(pic.Bitmap, s->SeriesColours[sMax], pic.Rect), 0);
    }
    EXPECT_EQ(CountColour(pic.Bitmap, sameFrame.SeriesColours[sLamp1], pic.Rect), 0) << "no lamp band";
    // The lamp band needs only the frame span.
    ASSERT_TRUE(pic.Draw(samples, flat));
    // The band fills the plot height and needs no value scale, so equal limits do not stop it:
    // sample 1 lights it from frame 1 to frame 2.
    EXPECT_GT(CountColour(pic.Bitmap, flat.SeriesColours[sLamp1], pic.Rect), 0);

    // No samples at all: axes only.
    const std::vector<TrendSample> none;
    // The data pointer of an empty vector may be null, and the chart refuses null samples, so a
    // dummy gives a valid pointer to go with the count of 0.
    const TrendSample dummy;
    // This call goes round TrendPicture::Draw, so the bitmap has to be cleared here.
    ClearBitmap(&pic.Bitmap, clWhite);
    EXPECT_TRUE(DrawTrendGraph(pic.Canvas, &pic.Rect, &dummy, 0, &flat));
    EXPECT_EQ(pic.At(pic.L.P.left - 1, pic.L.P.top + 5), clBlack);
}

TEST(TrendChart, RefusesWhatItCannotDrawAndRestoresPenAndBrush)
{
    TrendPicture pic;
    const std::vector<TrendSample> samples = Samples(3, 50);
    const VTrendSettings s = Only({sMax}, 0, 2);
    EXPECT_FALSE(DrawTrendGraph(nullptr, &pic.Rect, samples.data(), 3, &s));
    EXPECT_FALSE(DrawTrendGraph(pic.Canvas, nullptr, samples.data(), 3, &s));
    EXPECT_FALSE(DrawTrendGraph(pic.Canvas, &pic.Rect, nullptr, 3, &s));
    // A negative count is refused, while a count of 0 is accepted and draws the axes.
    EXPECT_FALSE(DrawTrendGraph(pic.Canvas, &pic.Rect, samples.data(), -1, &s));
    EXPECT_FALSE(DrawTrendGraph(pic.Canvas, &pic.Rect, samples.data(), 3, nullptr));
    // A height of five text lines and one pixel is still too low for either layout, and the
    // refusal must come before anything is drawn.
    const TRect low(0, 0, 600, 5 * pic.L.fh + 1);
    EXPECT_FALSE(DrawTrendByTime(pic.Canvas, &low, samples.data(), 3, &s));
    EXPECT_FALSE(DrawTrendByFrame(pic.Canvas, &low, samples.data(), 3, &s));
    EXPECT_EQ(InkBox(pic.Bitmap, clWhite), TRect()) << "nothing drawn";

    // Unusual values are set first, so a chart that merely put back default settings would be
    // noticed.
    pic.Canvas->Pen.Color = clOlive;
    pic.Canvas->Pen.Style = psDot;
    pic.Canvas->Brush.Style = bsClear;
    EXPECT_TRUE(DrawTrendGraph(pic.Canvas, &pic.Rect, samples.data(), 3, &s));
    EXPECT_EQ(pic.Canvas->Pen.Color, clOlive);
    EXPECT_EQ(pic.Canvas->Pen.Style, psDot);
    EXPECT_EQ(pic.Canvas->Brush.Style, bsClear);
}

TEST(TrendTimeScale, StepsLabelsAndTenths)
{
    struct Case {
        double origin, start, end;  // seconds
        int labelWidth;
        std::vector<std::string> labels;
    };
    // In the notes below, m is the time one label takes up: label width times the span in seconds,
    // divided by the plot width of 400. The step is the first table entry above m, so an equal
    // entry is passed over. A span of zero or less gives no ticks.
    const Case cases[] = {
        // m = 40 * 40 / 400 = 4 s: step 5.
        {0, 0, 40, 40, {"0", "5", "10", "15", "20", "25", "30", "35", "40"}},
        // m = 0.2 s: step 0.5, below 1.01 s, so tenths are shown.
        {0, 0, 2, 40, {"0.0", "0.5", "1.0", "1.5", "2.0"}},
        // m = 1 s: step 1 shows tenths too (below 1.01).
        {0, 0, 3, 133, {"0.0", "1.0", "2.0", "3.0"}},
        // The labels count from the origin; the first tick is a whole step.
        // m = 13.8 s: step 20; 1:00 lies left of the view.
        {0, 62, 200, 40, {"1:20", "1:40", "2:00", "2:20", "2:40", "3:00", "3:20"}},
        // m = 3600 s is not below the entry 3600: step 7200.
        {0, 0, 36000, 40, {"0", "2:00:00", "4:00:00", "6:00:00", "8:00:00", "10:00:00"}},
        // Ten hours, m = 3150 s: step 3600.
        {0,
         0,
         36000,
         35,
         {"0", "1:00:00", "2:00:00", "3:00:00", "4:00:00", "5:00:00", "6:00:00", "7:00:00", "8:00:00", "9:00:00",
          "10:00:00"}},
        {0, 10, 10, 40, {}},
        {0, 10, 5, 40, {}},
    };
    const ChartLayout L = Plot(400);
    for (const Case& c : cases) {
        const std::vector<ScaleTick> ticks =
            TrendTimeTicks(L, Base + c.origin * Second, Base + c.start * Second, Base + c.end * Second, c.labelWidth);
        std::vector<std::string> labels;
        for (const ScaleTick& t : ticks) labels.push_back(t.Label);
        EXPECT_EQ(labels, c.labels) << c.start << ".." << c.end;
        // The views that start at 0 also end on a whole step, such as 40 = 8 * 5, so their outer
        // ticks must meet both plot edges. The end is a rounded fraction of a day added to Base,
        // and its tick must not be lost to that rounding. The view from 62 has its first tick at
        // 80, inside the plot.
        if (!ticks.empty() && c.start == 0) {
            EXPECT_EQ(ticks.front().Pos, L.P.left);
            EXPECT_EQ(ticks.back().Pos, L.P.right);
        }
    }
}
