// The main window's icons: five pictures of their own, each a black outline
// inside a light rim on a transparent ground, the minimum blue, the maximum
// red and the average green.
#include <gtest/gtest.h>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Graphics.h"
#include "view/draw/MainIcons.h"

namespace {

struct Counts {
    int clear = 0, outline = 0, rim = 0, fill = 0;
    TColor fillColour = 0;
    std::vector<std::uint32_t> pixels;
};

Counts Read(const TImageList& list, int index)
{
    TBitmap b;
    Counts n;
    EXPECT_TRUE(list.GetBitmap(index, &b));
    for (int y = 0; y < MainIconSize; ++y)
        for (int x = 0; x < MainIconSize; ++x) {
            const TColor c = PixelToColor(b.ScanLine(y)[x]);
            n.pixels.push_back(c);
            if (c == 0xFFFFFF)
                ++n.clear;
            else if (c == 0)
                ++n.outline;
            else if (c == 0xF0F0F0)
                ++n.rim;
            else
                ++n.fill, n.fillColour = c;
        }
    return n;
}

}  // namespace

TEST(MainIcons, FiveDistinctIconsOutlinedOnATransparentGround)
{
    TImageList list(MainIconSize, MainIconSize);
    ASSERT_TRUE(AddMainIcons(list));
    ASSERT_EQ(list.Count(), MainIconCount);
    std::vector<Counts> icons;
    for (int i = 0; i < MainIconCount; ++i) icons.push_back(Read(list, i));
    for (int i = 0; i < MainIconCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_GT(icons[size_t(i)].clear, 0);
        EXPECT_GT(icons[size_t(i)].outline, 10);
        EXPECT_GT(icons[size_t(i)].rim, icons[size_t(i)].outline / 2);
        for (int j = 0; j < i; ++j) EXPECT_NE(icons[size_t(i)].pixels, icons[size_t(j)].pixels) << j;
    }
    // The cursor is a bare cross-hair; the others are filled.
    EXPECT_EQ(icons[0].fill, 0);
    const auto blue = [](TColor c) { return GetBValue(c) > 2 * GetRValue(c); };
    const auto red = [](TColor c) { return GetRValue(c) > 2 * GetBValue(c) && GetRValue(c) > 2 * GetGValue(c); };
    const auto green = [](TColor c) { return GetGValue(c) > 2 * GetRValue(c) && GetGValue(c) > 2 * GetBValue(c); };
    EXPECT_TRUE(blue(icons[1].fillColour));
    EXPECT_TRUE(red(icons[2].fillColour));
    EXPECT_TRUE(green(icons[3].fillColour));
    EXPECT_GT(icons[4].fill, 20);

    TImageList other(MainIconSize + 1, MainIconSize);
    EXPECT_FALSE(AddMainIcons(other));
    EXPECT_EQ(other.Count(), 0);
}
