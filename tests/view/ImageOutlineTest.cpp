#include <gtest/gtest.h>

#include "core/settings/Preferences.h"
#include "tests/view/DrawTestSupport.h"
#include "view/draw/ImageOutline.h"

namespace {

// x positions of the black pixels of row y from x0 to x1 inclusive (or y
// positions of a column): the stretch beside the image, clear of labels.
std::vector<int> BlackAlongRow(const TBitmap& b, int y, int x0, int x1)
{
    std::vector<int> xs;
    for (int x = x0; x <= x1; ++x)
        if (b.ScanLine(y)[x] == 0) xs.push_back(x);
    return xs;
}

std::vector<int> BlackAlongColumn(const TBitmap& b, int x, int y0, int y1)
{
    std::vector<int> ys;
    for (int y = y0; y <= y1; ++y)
        if (b.ScanLine(y)[x] == 0) ys.push_back(y);
    return ys;
}

std::vector<int> Ticks(int origin, int scale, int half, int step, int last)
{
    std::vector<int> out;
    for (int v = 0; v <= last; v += step) out.push_back(origin + v * scale + half);
    return out;
}

}  // namespace

TEST(ImageOutline, StepLadders)
{
    struct Case {
        float candidate;
        bool length;
        float step;
        int decimals;
    };
    const Case cases[] = {
        {0.5f, false, 1, 0},         {1, false, 2, 0},           {9.99f, false, 10, 0},
        {10, false, 20, 0},          {11.25f, false, 20, 0},     {79, false, 80, 0},
        {80, false, 240, 0},         {5000, false, 240, 0},      {0.00005f, true, 0.0001f, 4},
        {0.0001f, true, 0.0005f, 4}, {0.0007f, true, 0.001f, 3}, {0.003f, true, 0.05f, 2},
        {0.007f, true, 0.01f, 2},    {0.03f, true, 0.05f, 2},    {0.07f, true, 0.1f, 1},
        {0.15f, true, 0.2f, 1},      {0.3f, true, 0.5f, 1},      {0.7f, true, 1, 0},
        {5.625f, true, 10, 0},       {60, true, 100, 0},         {700, true, 1000, 0},
        {1e6f, true, 100000, 0},
    };
    for (const Case& k : cases) {
        int decimals = -1;
        EXPECT_EQ(OutlineScaleStep(k.candidate, k.length, decimals), k.step) << k.candidate;
        EXPECT_EQ(decimals, k.decimals) << k.candidate;
    }
}

class OutlineTest : public testing::Test {
protected:
    void SetUp() override
    {
        c = bitmap.Canvas();
        // Digits 5 pixels wide and font height 8, as the scale is laid out for.
        c->Font.Name = "Small Fonts";
        c->Font.Height = -8;
        ASSERT_EQ(c->TextWidth("0"), 5);
        c->Pen.Color = clRed;
        c->Pen.Width = 1;
        c->Pen.Style = psSolid;
        c->Brush.SetColor(clAqua);
    }
    TBitmap bitmap{900, 700};
    TCanvas* c = nullptr;
};

TEST_F(OutlineTest, PixelScaleAtZoomTwo)
{
    // 384 x 288 shown at (60, 50) zoomed to 768 x 576.
    const TRect screen(60, 50, 828, 626), image(0, 0, 384, 288);
    DrawImageOutline(c, &screen, &image, 0.5f, 0, 0);
    // Frame: white just outside the image, black outside that.
    EXPECT_EQ(c->Pixel(59, 300), clWhite);
    EXPECT_EQ(c->Pixel(58, 300), clBlack);
    EXPECT_EQ(c->Pixel(828, 49), clWhite);
    EXPECT_EQ(c->Pixel(829, 627), clBlack);
    EXPECT_EQ(c->Pixel(300, 300), clWhite) << "the image itself is untouched";
    // sx = 15 * 384 * 1.5 / 768 = 11.25: step 20, ticks at 60 + 2v + 1.
    // The row just above the frame holds the upper ticks only.
    EXPECT_EQ(BlackAlongRow(bitmap, 50 - 3, 60, 828), Ticks(60, 2, 1, 20, 380));
    EXPECT_EQ(BlackAlongRow(bitmap, 50 - 4, 60, 828), Ticks(60, 2, 1, 20, 380)) << "ticks are 2 long";
    EXPECT_EQ(BlackAlongRow(bitmap, 50 - 5, 60, 828), std::vector<int>());
    EXPECT_EQ(BlackAlongRow(bitmap, 626 + 3, 60, 828), Ticks(60, 2, 1, 20, 380));
    // sy = 8 * 288 * 1.5 / 576 = 6: step 10, ticks at 50 + 2v + 1.
    EXPECT_EQ(BlackAlongColumn(bitmap, 60 - 3, 50, 626), Ticks(50, 2, 1, 10, 280));
    EXPECT_EQ(BlackAlongColumn(bitmap, 828 + 3, 50, 626), Ticks(50, 2, 1, 10, 280));
    // Labels: "0" above and below the first tick, "380" near the last.
    EXPECT_GT(CountColour(bitmap, clBlack, TRect(55, 30, 68, 45)), 3);
    EXPECT_GT(CountColour(bitmap, clBlack, TRect(55, 632, 68, 650)), 3);
    EXPECT_GT(CountColour(bitmap, clBlack, TRect(0, 605, 56, 620)), 3) << "left label 280";
    // Pen and brush are handed back; the font colour stays black.
    EXPECT_EQ(c->Pen.Color, clRed);
    EXPECT_EQ(c->Pen.Width, 1);
    EXPECT_EQ(c->Brush.Color(), clAqua);
    EXPECT_EQ(c->Brush.Style, bsSolid);
    EXPECT_EQ(c->Font.Color, clBlack);
}

TEST_F(OutlineTest, TickAtTheImageEdgeHalfACellOutsideIsSkipped)
{
    // 40 x 30 at zoom 2: step 20; the tick for v = 40 would be at 10 + 81.
    const TRect screen(10, 20, 90, 80), image(0, 0, 40, 30);
    DrawImageOutline(c, &screen, &image, 1.0f, 0, 0);
    EXPECT_EQ(BlackAlongRow(bitmap, 17, 10, 90), (std::vector<int>{11, 51}));
}

TEST_F(OutlineTest, LengthUnitsFromThePitch)
{
    // 0.5 mm per pixel: 384 pixels are 192 mm; candidate 5.625 gives step 10.
    const TRect screen(60, 50, 828, 626), image(0, 0, 384, 288);
    DrawImageOutline(c, &screen, &image, 0.5f, 1, 0);
    std::vector<int> mm;
    for (int v = 0; v <= 190; v += 10) mm.push_back(60 + int(float(v) * 768.0f / 192.0f) + 1);
    EXPECT_EQ(BlackAlongRow(bitmap, 47, 60, 828), mm);
    // In centimetres the same image is 19.2 cm: step 1 at the same places,
    // give or take the truncation of single-precision positions.
    TBitmap cm(900, 700);
    cm.Canvas()->Font = c->Font;
    DrawImageOutline(cm.Canvas(), &screen, &image, 0.5f, 1, 1);
    const std::vector<int> cmTicks = BlackAlongRow(cm, 47, 60, 828);
    ASSERT_EQ(cmTicks.size(), mm.size());
    for (std::size_t i = 0; i < mm.size(); ++i) EXPECT_NEAR(cmTicks[i], mm[i], 1);
}

TEST_F(OutlineTest, EmptyRectanglesAndMissingArguments)
{
    const TRect image(0, 0, 40, 30);
    const TRect empty(10, 10, 10, 50);
    DrawImageOutline(c, &empty, &image, 1.0f, 0, 0);
    DrawImageOutline(nullptr, &image, &image, 1.0f, 0, 0);
    DrawImageOutline(c, nullptr, &image, 1.0f, 0, 0);
    EXPECT_EQ(InkBox(bitmap, clWhite), TRect());
    // An empty image or a pitch of 0 in length units: the frame only.
    const TRect screen(10, 20, 90, 80), none(0, 0, 0, 0);
    DrawImageOutline(c, &screen, &none, 1.0f, 0, 0);
    EXPECT_EQ(InkBox(bitmap, clWhite), TRect(8, 18, 92, 82));
    TBitmap flat(200, 200);
    flat.Canvas()->Font = c->Font;
    DrawImageOutline(flat.Canvas(), &screen, &image, 0.0f, 1, 0);
    EXPECT_EQ(InkBox(flat, clWhite), TRect(8, 18, 92, 82));
    // A huge pitch does not stall: the ends are too far apart for ticks.
    DrawImageOutline(flat.Canvas(), &screen, &image, 3e37f, 1, 0);
    EXPECT_EQ(InkBox(flat, clWhite), TRect(8, 18, 92, 82));
}

TEST_F(OutlineTest, SettingsChooseTheUnits)
{
    const TRect screen(60, 50, 828, 626), image(0, 0, 384, 288);
    auto draw = [&](auto&&... units) {
        TBitmap b(900, 700);
        b.Canvas()->Font = c->Font;
        DrawImageOutline(b.Canvas(), &screen, &image, 0.3f, units...);
        return b.Image();
    };
    const ::GeneralPrefs saved = Preferences.GeneralPrefs;
    struct Case {
        byte imageUnit, distUnit;
    };
    const Case cases[] = {{0, 0}, {0, 3}, {1, 0}, {1, 1}, {1, 4}};
    for (const Case& k : cases) {
        Preferences.GeneralPrefs.ImageUnit = k.imageUnit;
        Preferences.GeneralPrefs.DistUnit = k.distUnit;
        EXPECT_EQ(draw(), draw(k.imageUnit, k.distUnit)) << int(k.imageUnit) << " " << int(k.distUnit);
    }
    Preferences.GeneralPrefs = saved;
    // The cases above draw differently from each other.
    EXPECT_NE(draw(byte(0), byte(0)), draw(byte(1), byte(0)));
    EXPECT_NE(draw(byte(1), byte(0)), draw(byte(1), byte(4)));
}
