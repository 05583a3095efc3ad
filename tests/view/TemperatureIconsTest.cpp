// The min/max marker icons: two arrows whose black outline parts their
// colour from a light rim, so that one ring or the other stands out on any
// background, and whose tip is the pixel the markers point at.
#include <gtest/gtest.h>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Graphics.h"
#include "view/draw/TemperatureIcons.h"

namespace {

enum Kind {
    Clear,
    Rim,
    Outline,
    Fill
};

struct Icon {
    Kind kind[TemperatureIconHeight][TemperatureIconWidth];
    TColor fill = 0;
    int fillCount = 0;
    bool mixedFill = false;

    Kind At(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= TemperatureIconWidth || y >= TemperatureIconHeight) return Clear;
        return kind[y][x];
    }
    // The row where the coloured body is widest (the arrow's head).
    int WidestRow() const
    {
        int best = -1, bestWidth = 0;
        for (int y = 0; y < TemperatureIconHeight; ++y) {
            int width = 0;
            for (int x = 0; x < TemperatureIconWidth; ++x) width += kind[y][x] == Fill;
            if (width > bestWidth) best = y, bestWidth = width;
        }
        return best;
    }
};

Icon Read(const TImageList& list, int index)
{
    TBitmap b;
    Icon icon;
    EXPECT_TRUE(list.GetBitmap(index, &b));
    for (int y = 0; y < TemperatureIconHeight; ++y)
        for (int x = 0; x < TemperatureIconWidth; ++x) {
            const TColor c = PixelToColor(b.ScanLine(y)[x]);
            const bool light = GetRValue(c) > 200 && GetGValue(c) > 200 && GetBValue(c) > 200;
            const Kind k = c == 0xFFFFFF ? Clear : c == 0 ? Outline : light ? Rim : Fill;
            icon.kind[y][x] = k;
            if (k != Fill) continue;
            if (icon.fillCount++ == 0) icon.fill = c;
            icon.mixedFill |= c != icon.fill;
        }
    return icon;
}

}  // namespace

TEST(TemperatureIcons, BlueArrowDownAndRedArrowUpRingedDarkAndLight)
{
    TImageList list(TemperatureIconWidth, TemperatureIconHeight);
    ASSERT_TRUE(AddTemperatureIcons(list));
    ASSERT_EQ(list.Count(), 2);
    const Icon cold = Read(list, 0), hot = Read(list, 1);

    for (const Icon* icon : {&cold, &hot}) {
        SCOPED_TRACE(icon == &cold ? "minimum" : "maximum");
        EXPECT_EQ(icon->At(TemperatureIconTipX, TemperatureIconTipY), Outline) << "the tip marks the pixel";
        EXPECT_GT(icon->fillCount, 20);
        EXPECT_FALSE(icon->mixedFill);
        // The fill closed in by the outline (corners may touch the rim), the
        // outline by the rim.
        for (int y = 0; y < TemperatureIconHeight; ++y)
            for (int x = 0; x < TemperatureIconWidth; ++x)
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const Kind here = icon->At(x, y), there = icon->At(x + dx, y + dy);
                        const bool side = dx == 0 || dy == 0;
                        if (here != Clear && here != Rim) {
                            EXPECT_NE(there, Clear) << x << "," << y;
                        }
                        if (here == Fill && side) {
                            EXPECT_NE(there, Rim) << x << "," << y;
                        }
                    }
    }
    EXPECT_GT(GetBValue(cold.fill), 2 * GetRValue(cold.fill)) << "blue";
    EXPECT_GT(GetRValue(hot.fill), 2 * GetBValue(hot.fill)) << "red";
    const int middle = TemperatureIconTipY / 2;
    EXPECT_GT(cold.WidestRow(), middle) << "head down, at the tip";
    EXPECT_LT(hot.WidestRow(), middle) << "head up, away from the tip";

    TImageList other(9, 16);
    EXPECT_FALSE(AddTemperatureIcons(other));
    EXPECT_EQ(other.Count(), 0);
}
