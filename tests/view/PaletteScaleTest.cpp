/*
 * Draws the palette scale and the temperature legend onto in-memory bitmaps and checks single
 * pixels, ink counts and bounding boxes, so the expected coordinates spell out the layout in
 * numbers. Small helpers build the palette, the measuring range and the sub-range, and one of them
 * draws the scale on a fresh bitmap for each check. Hit testing needs no canvas: a table of points
 * goes straight through it. The legend tests clear to white before each drawing, so that nothing
 * left from an earlier one is counted.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "core/records/ViewParams.h"
#include "core/settings/Preferences.h"
#include "core/text/NumberFormat.h"
#include "core/text/Units.h"
#include "core/thermal/Calib.h"
#include "tests/view/DrawTestSupport.h"
#include "view/draw/CanvasHelpers.h"
#include "view/draw/PaletteScale.h"

namespace {

// The entries all differ, so one pixel tells which palette row was drawn: row 81 gives 0x5151.
std::vector<TColor> Ramp()
{
    std::vector<TColor> p(256);
    for (TColor i = 0; i < 256; ++i) p[i] = i | (i << 8);  // black to yellow
    return p;
}

VCalib Calib(float tmin, float tmax)
{
    VCalib c;
    c.TMin = tmin;
    c.TMax = tmax;
    return c;
}

VViewParams View(float low, float high)
{
    VViewParams v;
    v.SubRangeMin = low;
    v.SubRangeMax = high;
    return v;
}

TBitmap Scale(const TColor* palette, const VCalib& calib, const VViewParams& view, byte part)
{
    TBitmap b(120, 280);
    ClearBitmap(&b, clBtnFace);
    b.Canvas()->Brush.Style = bsClear;
    // EXPECT, because ASSERT cannot be used in a function that returns a value. The call has to
    // succeed without a palette too, since the edge cases pass null here.
    EXPECT_TRUE(DrawPaletteScale(b.Canvas(), palette, &calib, &view, part));
    return b;
}

}  // namespace

TEST(DrawPaletteScale, BarsShowThePaletteAndWhereTheSubRangeLies)
{
    const std::vector<TColor> pal = Ramp();
    // Range 0..255 degrees, sub-range 51..204: markers at palette rows 51 and 204.
    TBitmap b = Scale(pal.data(), Calib(0, 255), View(51, 204), psNothing);
    TCanvas* c = b.Canvas();
    // Palette row i is drawn at y = 263 - i, while the marker for row i has its point at 264 - i,
    // one pixel lower.
    EXPECT_EQ(c->Pixel(35, 263), pal[0]) << "colour bar bottom";
    EXPECT_EQ(c->Pixel(35, 8), pal[255]) << "colour bar top";
    EXPECT_EQ(c->Pixel(60, 263 - 20), pal[0]) << "range bar below the low marker";
    EXPECT_EQ(c->Pixel(60, 263 - 230), pal[255]) << "range bar above the high marker";
    EXPECT_EQ(c->Pixel(60, 263 - 51), pal[0]);
    EXPECT_EQ(c->Pixel(60, 263 - 204), pal[255]);
    // Between the markers the whole palette is stretched over the sub-range: row 100 shows entry
    // 49 * 255 / 153 = 81, rounded down.
    EXPECT_EQ(c->Pixel(60, 263 - 100), pal[(100 - 51) * 255 / (204 - 51)]);
    EXPECT_EQ(c->Pixel(27, 100), clWhite) << "frame";
    EXPECT_EQ(c->Pixel(42, 100), clGray) << "frame";
    // Marker lines leave out their last pixel: the one of column 50 is empty.
    EXPECT_EQ(c->Pixel(49, 264 - 51), clBlack) << "low marker's point";
    EXPECT_EQ(c->Pixel(46, 264 - 51 - 4), clBlack) << "low marker's widest line";
    // clBtnFace names a system colour, so it must be resolved to RGB before it can equal a pixel.
    EXPECT_EQ(c->Pixel(50, 264 - 51), ColorToRGB(clBtnFace));
}

TEST(DrawPaletteScale, EdgeCasesTable)
{
    const std::vector<TColor> pal = Ramp();
    struct Case {
        const char* what;
        const TColor* palette;
        float tmin, tmax, low, high;
        bool bars;
        // A row of -1 means that the case checks no marker.
        int lowRow, highRow;  // marker point rows
    };
    const Case cases[] = {
        {"no measuring range: markers at 264 and 263", pal.data(), 10, 10, 20, 30, true, 264, 263},
        {"no palette: bars empty", nullptr, 0, 255, 51, 204, false, 213, 60},
        {"reversed sub-range: bars empty", pal.data(), 0, 255, 204, 51, false, 60, 213},
        {"empty sub-range: bars empty", pal.data(), 0, 255, 100, 100, false, 164, 164},
        {"both markers on one row: no division", pal.data(), 0, 25500, 100, 101, true, 263, 263},
        {"unset sub-range", pal.data(), 0, 255, FLT_MAX, FLT_MAX, false, -1, -1},
    };
    for (const Case& k : cases) {
        TBitmap b = Scale(k.palette, Calib(k.tmin, k.tmax), View(k.low, k.high), psNothing);
        // One pixel inside the colour bar decides: it keeps the background colour when the bars
        // are left empty.
        EXPECT_EQ(b.Canvas()->Pixel(35, 200) != ColorToRGB(clBtnFace), k.bars) << k.what;
        if (k.lowRow >= 0) {
            EXPECT_EQ(b.Canvas()->Pixel(49, k.lowRow), clBlack) << k.what;
        }
        if (k.highRow >= 0) {
            EXPECT_EQ(b.Canvas()->Pixel(49, k.highRow), clBlack) << k.what;
        }
    }
}

TEST(DrawPaletteScale, TicksAndSelection)
{
    const std::vector<TColor> pal = Ramp();
    // Left of the bar's frame at column 27, and short of both ends, where the low and high texts
    // stand; black ink in here comes from the ticks.
    const TRect tickLabels(0, 20, 26, 250);
    auto inkLeft = [&](float low, float high) {
        TBitmap b = Scale(pal.data(), Calib(-100, 3000), View(low, high), psNothing);
        return CountColour(b, clBlack, tickLabels);
    };
    EXPECT_EQ(inkLeft(20, 20.05f), 0) << "narrower than 0.1 degree: no ticks";
    EXPECT_GT(inkLeft(20, 40), 0);
    EXPECT_GT(inkLeft(0, 2000), 0) << "step 125 kept";

    // Selected parts: the colour bar gets a green frame, a marker turns white.
    TBitmap bar = Scale(pal.data(), Calib(0, 255), View(51, 204), psColourBar);
    // Columns 26 and 43 lie one pixel outside the normal frame at 27 and 42.
    EXPECT_EQ(bar.Canvas()->Pixel(26, 100), clLime);
    EXPECT_EQ(bar.Canvas()->Pixel(43, 100), clLime);
    TBitmap marker = Scale(pal.data(), Calib(0, 255), View(51, 204), psHighMarker);
    EXPECT_EQ(marker.Canvas()->Pixel(49, 264 - 204), clWhite);
    EXPECT_EQ(marker.Canvas()->Pixel(45, 264 - 204 - 5), clWhite) << "one line more when selected";
}

TEST(HitTestPaletteScale, PointsTable)
{
    // Markers: yLow = 261 - 51 = 210, yHigh = 261 - 204 = 57.
    const VViewParams v = View(51, 204);
    struct Case {
        int x, y;
        byte part;
    };
    // A marker or its label is hit up to 7 rows away: 203 is 210 - 7 and still counts, 202 does
    // not. The range bar answers only between the markers, so y = 220 gives nothing.
    const Case cases[] = {
        {45, 210, psLowMarker},   {45, 203, psLowMarker},    {45, 202, psNothing},   {45, 60, psHighMarker},
        {60, 100, psRangeBar},    {60, 220, psNothing},      {30, 260, psColourBar}, {10, 260, psLowText},
        {10, 5, psHighText},      {30, 5, psHighText},       {10, 100, psNothing},   {80, 210 + 7, psLowLabel},
        {80, 210 + 8, psNothing}, {80, 57 - 7, psHighLabel}, {80, 130, psNothing},
    };
    for (const Case& c : cases) EXPECT_EQ(HitTestPaletteScale(&v, 0, 255, c.x, c.y), c.part) << c.x << "," << c.y;
    // No measuring range: markers where the drawing puts them, no division.
    EXPECT_EQ(HitTestPaletteScale(&v, 5, 5, 45, 261), psLowMarker);
    // Here the unset ends have opposite signs, unlike the drawing table's case with FLT_MAX twice.
    const VViewParams unset = View(FLT_MAX, -FLT_MAX);
    EXPECT_EQ(HitTestPaletteScale(&unset, 0, 255, 45, 100), psNothing);
    // The same point hits the low marker when a view is given.
    EXPECT_EQ(HitTestPaletteScale(nullptr, 0, 255, 45, 210), psNothing);
}

TEST(DrawTemperatureLegend, FitsLabelsAndUnits)
{
    const std::vector<TColor> pal = Ramp();
    TBitmap b(200, 400);
    auto draw = [&](const TRect& r, const VViewParams& v) {
        // The bitmap is shared by all draws, so without this the check for an empty picture would
        // find the previous legend.
        ClearBitmap(&b, clWhite);
        return DrawTemperatureLegend(b.Canvas(), &r, pal.data(), &v, tuCelsius);
    };
    const VViewParams v = View(20, 30);
    EXPECT_TRUE(draw(TRect(10, 10, 90, 300), v));
    EXPECT_GT(CountColour(b, clRed, TRect(0, 0, 200, 400)), 10) << "end labels";
    EXPECT_EQ(b.Canvas()->Pixel(20, 300 - 10 / 2 - 2), pal[0]) << "bottom row of the bar";

    // Three label heights (h = 10) need a bar of 30 rows inside.
    EXPECT_FALSE(draw(TRect(10, 10, 90, 10 + 15 + 32 + 5 - 1), v)) << "too short";
    EXPECT_EQ(InkBox(b, clWhite), TRect()) << "and nothing drawn";
    // The smallest height that fits is 15 + 32 + 5 = 52 rows, from 10 to 62; one row less is
    // refused above.
    EXPECT_TRUE(draw(TRect(10, 10, 90, 10 + 15 + 32 + 5), v));
    EXPECT_FALSE(draw(TRect(10, 10, 40, 300), v)) << "too narrow";
    EXPECT_TRUE(draw(TRect(10, 10, 90, 300), View(30, 20))) << "reversed: bar and ends only";
    // Adding a small step to FLT_MAX leaves a float unchanged, so a tick loop starting there would
    // never reach its end.
    EXPECT_TRUE(draw(TRect(10, 10, 90, 300), View(FLT_MAX, FLT_MAX))) << "unset: no endless ticks";
}

// The legend's end labels are rounded to tenths as the screen's labels
// (FloatToText) are: two low ends that the screen shows alike draw the same
// red text, and ends the screen tells apart differ.
TEST(DrawTemperatureLegend, EndLabelsRoundAsTheScreenDoes)
{
    const std::vector<TColor> pal = Ramp();
    const TRect r(10, 10, 90, 290);
    auto redText = [&](float low) {
        TBitmap b(200, 300);
        ClearBitmap(&b, clWhite);
        const VViewParams v = View(low, 30);
        EXPECT_TRUE(DrawTemperatureLegend(b.Canvas(), &r, pal.data(), &v, tuCelsius));
        // Only red pixels are compared, since the rest of the legend may shift with the low end.
        // The high end stays at 30 and adds the same red each time.
        std::vector<bool> red;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 200; ++x) red.push_back(b.Canvas()->Pixel(x, y) == clRed);
        return red;
    };
    // Cutting off instead of rounding would show 16.8 for 16.86 but 16.9 for 16.94. The last pair
    // carries into a new digit: both read 10.0.
    const struct {
        float a, b;
    } cases[] = {{16.86f, 16.94f}, {16.9f, 16.94f}, {-16.86f, -16.94f}, {0.06f, 0.14f}, {9.96f, 10.04f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " and " + std::to_string(c.b));
        ASSERT_EQ(FloatToText(c.a, 1), FloatToText(c.b, 1)) << "the screen shows them alike";
        EXPECT_EQ(redText(c.a), redText(c.b));
    }
    // The opposite check: 16.84 reads 16.8 and 16.86 reads 16.9, so the masks must differ. Without
    // it, a legend with no red text would pass the loop.
    ASSERT_NE(FloatToText(16.84f, 1), FloatToText(16.86f, 1));
    EXPECT_NE(redText(16.84f), redText(16.86f));
}

TEST(DrawTemperatureLegend, FahrenheitLabels)
{
    const std::vector<TColor> pal = Ramp();
    TBitmap f(200, 300), text(200, 300);
    ClearBitmap(&f, clWhite);
    ClearBitmap(&text, clWhite);
    const VViewParams v = View(20, 30);
    const TRect r(10, 10, 90, 290);
    ASSERT_TRUE(DrawTemperatureLegend(f.Canvas(), &r, pal.data(), &v, tuFahrenheit));
    // The red end labels read 68.0 and 86.0: the same as a Celsius legend
    // of 68..86 degrees apart from the caption.
    const VViewParams c = View(68, 86);
    ASSERT_TRUE(DrawTemperatureLegend(text.Canvas(), &r, pal.data(), &c, tuCelsius));
    // Starts below the caption, whose unit differs between the two legends.
    const TRect ends(50, 20, 200, 290);
    EXPECT_EQ(CountColour(f, clRed, ends), CountColour(text, clRed, ends));
    EXPECT_FALSE(CountColour(f, clBlack, TRect(0, 0, 200, 22)) == 0) << "caption";
    // copy takes a width and height where TRect takes right and bottom; the numbers agree only
    // because both start at 0, 0.
    EXPECT_FALSE(f.Image().copy(0, 0, 200, 22) == text.Image().copy(0, 0, 200, 22)) << "caption in F, not C";
}
