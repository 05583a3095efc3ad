// Calibration curve: margins, limit bands, axis labels, zero line and a
// calibration without spread.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/text/NumberFormat.h"
#include "tests/view/ChartTestSupport.h"
#include "view/draw/CalibrationCurve.h"

namespace {

constexpr TColor CurveColour = clRed;

// Entry 0 is first and entry 255 is last, with even steps between. The limits are separate
// arguments, so that a table can reach beyond them.
VCalib Linear(float tmin, float tmax, float first, float last)
{
    VCalib c;
    c.TMin = tmin;
    c.TMax = tmax;
    for (int i = 0; i < VCalib::TableSize; ++i) c.Table[i] = first + (last - first) * float(i) / 255.0f;
    return c;
}

// A 600 x 300 picture and the plot expected inside it: 40 pixels free at the left and right, 10
// above and 20 below. This leaves W = 520, H = 270 and a bottom at 280.
struct CalibPicture : ChartPicture {
    int left = 40, top = 10, W = 600 - 80, H = 300 - 30;
    int bottom() const { return top + H; }
    CalibPicture() : ChartPicture(600, 300) {}
    bool Draw(const VCalib* c)
    {
        // Cleared each time, so a test can draw again without finding traces of the picture
        // before.
        ClearBitmap(&Bitmap, clWhite);
        return DrawCalibrationCurve(Canvas, &Rect, c);
    }
    // Rows of all curve pixels in the plot's columns, the topmost first. The whole bitmap height
    // is searched, so a curve that left the plot would be found too.
    std::vector<int> CurveRows() const
    {
        std::vector<int> rows;
        for (int x = left; x <= left + W; ++x)
            for (int y : RowsOf(Bitmap, CurveColour, x, 0, Bitmap.Height())) rows.push_back(y);
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    bool ShowsText(const AnsiString& text, int x, int y, int horizontal, int vertical) const
    {
        // The :: is needed, as the member's name hides the free function.
        return ::ShowsText(Bitmap, Canvas->Font, text, x, y, horizontal, vertical);
    }
};

}  // namespace

// The range shown gets 1 % of its span added at each end. For 0 to 100 this is -1 to 101, so 100
// lies at 280 - 101 * 270 / 102, cut to row 12, and 0 at row 277.
TEST(CalibrationCurve, MarginsKeepTheCurveOffTheEdges)
{
    CalibPicture pic;
    const VCalib c = Linear(0, 100, 0, 100);
    ASSERT_TRUE(pic.Draw(&c));
    const std::vector<int> rows = pic.CurveRows();
    ASSERT_FALSE(rows.empty());
    // lo -1, hi 101: the limits lie 1/102 of the height inside the plot.
    EXPECT_EQ(rows.front(), int(pic.bottom() - 101.0 * pic.H / 102.0));
    EXPECT_EQ(rows.back(), int(pic.bottom() - 1.0 * pic.H / 102.0));
    EXPECT_GT(rows.front(), pic.top + 1);
    EXPECT_LT(rows.back(), pic.bottom() - 1);

    // A table beyond the limits widens the range: its ends get the margins.
    const VCalib wide = Linear(0, 100, -50, 150);
    ASSERT_TRUE(pic.Draw(&wide));
    const std::vector<int> wideRows = pic.CurveRows();
    // The table spans 200, so the margin is 2 and the range -52 to 152. Its top value 150 is thus
    // 202 of 204 parts up, and TMax = 100 is 152 parts up.
    EXPECT_EQ(wideRows.front(), int(pic.bottom() - 202.0 * pic.H / 204.0));
    // Temperatures outside the limits lie on the grey bands.
    const int yMax = int(pic.bottom() - 152.0 * pic.H / 204.0);
    EXPECT_EQ(pic.At(pic.left + 3, yMax - 3), TColor(0xE0E0E0));
    EXPECT_EQ(pic.At(pic.left + 3, yMax), clMaroon);
    EXPECT_EQ(pic.At(pic.left + 3, yMax + 3), clWhite);
}

TEST(CalibrationCurve, RawCodeAndLimitLabels)
{
    CalibPicture pic;
    const VCalib c = Linear(-20, 120, -20, 120);
    ASSERT_TRUE(pic.Draw(&c));
    const int b = pic.bottom();
    for (int i = 0; i <= 16; ++i) {
        // Multiplied before dividing, as integer division would lose the fraction otherwise. Tick
        // 16 stands for code 65536, one past the last, and still comes to exactly 520.
        const int x = i * 4096 * pic.W / 65535 + pic.left;
        EXPECT_EQ(pic.At(x, b + 3), clBlack) << "tick " << i;
        EXPECT_EQ(pic.At(x, pic.top + 5), i == 0 || i == 16 ? clBlack : TColor(0xC0C0C0)) << "grid " << i;
        EXPECT_TRUE(pic.ShowsText(std::to_string(4 * i) + "K", x, b + 6, 5, 1)) << 4 * i << "K";
    }
    EXPECT_EQ(16 * 4096 * pic.W / 65535 + pic.left, pic.left + pic.W) << "the last tick ends the plot";

    // 1 % of the span of 140 on either side.
    const double lo = -20 - 1.4, hi = 120 + 1.4;
    for (const auto& [name, t] : {std::pair<const char*, float>{"TMin", -20.0f}, {"TMax", 120.0f}}) {
        const int y = int(b - (t - lo) * pic.H / (hi - lo));
        EXPECT_TRUE(pic.ShowsText(name, pic.left - 6, y, 4, 5)) << name;
        EXPECT_TRUE(pic.ShowsText(FloatToText(t, 1), pic.left + pic.W + 6, y, 3, 5)) << name;
        EXPECT_EQ(pic.At(pic.left - 3, y), clBlack);
        EXPECT_EQ(pic.At(pic.left + pic.W + 3, y), clBlack);
    }
    // Zero lies between the limits here. More than half the width is asked for, not a full row.
    EXPECT_GT(CountColour(pic.Bitmap, clNavy, pic.Rect), pic.W / 2) << "zero line";
}

TEST(CalibrationCurve, ZeroLineOnlyOnThePlot)
{
    CalibPicture pic;
    const VCalib hot = Linear(300, 1200, 300, 1200);
    ASSERT_TRUE(pic.Draw(&hot));
    EXPECT_EQ(CountColour(pic.Bitmap, clNavy, pic.Rect), 0);
    EXPECT_GT(CountColour(pic.Bitmap, CurveColour, pic.Rect), 0);
}

// With equal limits and an even table there is no span to scale by. Curve and limit lines are left
// out, but frame and code labels are drawn and the call succeeds.
TEST(CalibrationCurve, WithoutSpreadOrCalibration)
{
    CalibPicture pic;
    const VCalib flat = Linear(20, 20, 20, 20);
    ASSERT_TRUE(pic.Draw(&flat));
    EXPECT_EQ(CountColour(pic.Bitmap, CurveColour, pic.Rect), 0);
    EXPECT_EQ(CountColour(pic.Bitmap, clMaroon, pic.Rect), 0);
    EXPECT_EQ(pic.At(pic.left, pic.top + 5), clBlack) << "frame";
    EXPECT_TRUE(pic.ShowsText("64K", pic.left + pic.W, pic.bottom() + 6, 5, 1));

    ASSERT_TRUE(pic.Draw(nullptr));
    // Without a calibration the area is filled grey inside a black frame one pixel wide, hence 598
    // x 298.
    EXPECT_EQ(CountColour(pic.Bitmap, clGray, TRect(1, 1, 599, 299)), 598 * 298);
    EXPECT_EQ(pic.At(0, 0), clBlack);
    EXPECT_FALSE(DrawCalibrationCurve(nullptr, &pic.Rect, &flat));

    // Pen and brush come back; the font is the chart's.
    pic.Canvas->Pen.Color = clLime;
    pic.Canvas->Brush.Style = bsClear;
    ASSERT_TRUE(DrawCalibrationCurve(pic.Canvas, &pic.Rect, &flat));
    EXPECT_EQ(pic.Canvas->Pen.Color, clLime);
    EXPECT_EQ(pic.Canvas->Brush.Style, bsClear);
    EXPECT_EQ(pic.Canvas->Font.Name, "Small Fonts");
}
