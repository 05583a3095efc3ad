// Fire power chart: marker, even curve, time and power scales, and the
// message picture.
#include <gtest/gtest.h>

#include <vector>

#include "tests/view/ChartTestSupport.h"
#include "view/draw/FireCharts.h"

namespace {

// TDateTime counts in days, so a second is 1/86400.
constexpr double Second = 1.0 / 86400.0;
constexpr TDateTime Base = 45100.25;
constexpr TColor CurveColour = 0x008000;

// Works out the plot rectangle from the font, as the tests look up single pixels by it. These
// margins must stay equal to those of DrawFirePowerChart. The base constructor has set the chart
// font before anything is measured here.
struct PowerPicture : ChartPicture {
    TRect P;
    PowerPicture() : ChartPicture(600, 300)
    {
        const int fh = ChartLineHeight(Canvas);
        const int side = fh / 2 + Canvas->TextWidth("00:00");
        P = TRect(side, 5 * fh / 2, 600 - side, 300 - 5 * fh / 2);
    }
    bool Draw(const std::vector<FirePowerSample>& s, int current)
    {
        // Wiped first, so that a marker from an earlier call on the same picture is not counted
        // again.
        ClearBitmap(&Bitmap, clWhite);
        return DrawFirePowerChart(Canvas, &Rect, s.data(), int(s.size()), current);
    }
    // Columns yellow over most of the plot's height (grid lines cross them).
    std::vector<int> MarkerColumns() const
    {
        std::vector<int> columns;
        for (int x = 0; x < Bitmap.Width(); ++x)
            if (CountColour(Bitmap, clYellow, TRect(x, P.top, x + 1, P.bottom)) > (P.bottom - P.top) / 2)
                columns.push_back(x);
        return columns;
    }
};

std::vector<FirePowerSample> Samples(std::initializer_list<std::pair<double, float>> timeAndPower)
{
    std::vector<FirePowerSample> out;
    // Input is seconds after Base, then power; the sample stores them the other way round.
    for (const auto& [t, p] : timeAndPower) out.push_back({p, Base + t * Second});
    return out;
}

}  // namespace

TEST(FirePowerChart, MarkerFollowsTimeAndCurveFollowsSampleNumber)
{
    PowerPicture pic;
    const std::vector<FirePowerSample> s = Samples({{0, 0}, {1.3, 100}, {10, 0}});
    ASSERT_TRUE(pic.Draw(s, 1));
    const int pw = pic.P.right - pic.P.left, ph = pic.P.bottom - pic.P.top;
    // The marker goes by time: 1.3 s of 10 s is 13 % of the width, drawn three columns wide.
    const int x = int(pw * 1.3 / 10.0 + pic.P.left);
    EXPECT_EQ(pic.MarkerColumns(), (std::vector<int>{x - 1, x, x + 1}));
    // The peak sits a third of the way across although its time is 13 %.
    const int peakX = pw / 3 + pic.P.left, peakY = int(pic.P.bottom - 100.0 * ph / 105.0);
    EXPECT_EQ(pic.At(peakX, peakY), CurveColour);
    for (int y = pic.P.top; y < peakY; ++y) ASSERT_NE(pic.At(peakX, y), CurveColour) << y;
}

TEST(FirePowerChart, MarkerOnlyForAFrameOfTheSequence)
{
    PowerPicture pic;
    const std::vector<FirePowerSample> s = Samples({{0, 5}, {2, 7}, {4, 6}});
    // One before the first frame, one just past the last, and one far beyond.
    for (int current : {-1, 3, 1000}) {
        ASSERT_TRUE(pic.Draw(s, current));
        EXPECT_TRUE(pic.MarkerColumns().empty()) << current;
    }
    ASSERT_TRUE(pic.Draw(s, 2));
    // The last frame lies on the plot's right edge, whose frame covers the
    // middle line.
    EXPECT_EQ(pic.MarkerColumns(), (std::vector<int>{pic.P.right - 1, pic.P.right + 1}));
}

TEST(FirePowerChart, SpansOfZeroLeaveOutWhatDependsOnThem)
{
    PowerPicture pic;
    const FirePowerSample one{50, Base};
    struct Case {
        const char* what;
        std::vector<FirePowerSample> samples;
        bool marker, curve;
    };
    // Marker and curve fail independently: the marker needs a span of time, the curve a positive
    // power. Samples at 0, 5.5 and 9 s without power still get a marker, while two samples at the
    // same time still get a curve.
    const Case cases[] = {
        {"no samples", {}, false, false},
        {"no positive power", Samples({{0, 0}, {5.5, 0}, {9, -3}}), true, false},
        {"one time stamp", Samples({{0, 10}, {0, 30}}), false, true},  // the curve goes by sample number
        {"one sample", {one}, false, false},
    };
    for (const Case& c : cases) {
        ClearBitmap(&pic.Bitmap, clWhite);
        // An empty vector may return a null pointer, which the chart refuses, so a valid address
        // is passed along with the count of 0.
        ASSERT_TRUE(DrawFirePowerChart(pic.Canvas, &pic.Rect, c.samples.empty() ? &one : c.samples.data(),
                                       int(c.samples.size()), 1))
            << c.what;
        // The plot's frame must be there even when there is nothing to put inside it.
        EXPECT_EQ(pic.At(pic.P.left - 1, (pic.P.top + pic.P.bottom) / 2), clBlack) << c.what;
        EXPECT_EQ(pic.MarkerColumns().size(), c.marker ? 3u : 0u) << c.what;
        EXPECT_EQ(CountColour(pic.Bitmap, CurveColour, pic.Rect) > 0, c.curve) << c.what;
    }
}

TEST(FirePowerChart, RefusesWhatItCannotDraw)
{
    PowerPicture pic;
    const std::vector<FirePowerSample> s = Samples({{0, 5}, {2, 7}});
    EXPECT_FALSE(DrawFirePowerChart(nullptr, &pic.Rect, s.data(), 2, 0));
    EXPECT_FALSE(DrawFirePowerChart(pic.Canvas, nullptr, s.data(), 2, 0));
    EXPECT_FALSE(DrawFirePowerChart(pic.Canvas, &pic.Rect, nullptr, 2, 0));
    EXPECT_FALSE(DrawFirePowerChart(pic.Canvas, &pic.Rect, s.data(), -2, 0));
    // Both side margins plus one pixel, which leaves a plot a single column wide.
    const TRect narrow(0, 0, 2 * pic.P.left + 1, 300);
    EXPECT_FALSE(DrawFirePowerChart(pic.Canvas, &narrow, s.data(), 2, 0));
    // A refused call must leave the picture untouched, not half drawn.
    EXPECT_EQ(InkBox(pic.Bitmap, clWhite), TRect());
}

TEST(CenteredMessage, FillsAndCentresTheText)
{
    ChartPicture pic(300, 120);
    const TRect r(20, 10, 280, 110);
    ASSERT_TRUE(DrawCenteredMessage(pic.Canvas, &r, "BRAK DANYCH"));
    EXPECT_EQ(pic.At(21, 11), ColorToRGB(clBtnFace));
    EXPECT_EQ(pic.At(10, 5), clWhite) << "outside the rectangle";
    // Measured against the fill colour, so only the text counts as ink. The rectangle's centre is
    // (150, 60); the tolerances allow for uneven glyph shapes.
    const TRect ink = InkBox(pic.Bitmap, ColorToRGB(clBtnFace), TRect(r.left, r.top, r.right, r.bottom));
    ASSERT_FALSE(ink.IsEmpty());
    EXPECT_NEAR((ink.left + ink.right) / 2, 150, 2);
    EXPECT_NEAR((ink.top + ink.bottom) / 2, 60, 3);
    // The call leaves its own font set on the canvas, so a caller drawing more text afterwards has
    // to set the font again.
    EXPECT_EQ(pic.Canvas->Font.Name, "Arial");
    EXPECT_FALSE(DrawCenteredMessage(nullptr, &r, "x"));
}
