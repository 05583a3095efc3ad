// The refresh protocol's step order and the pure rules of the image steps.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/records/Frame.h"
#include "core/thermal/TempBuffer.h"
#include "view/RefreshPipeline.h"

namespace {

std::vector<RefreshStep> Steps(unsigned flags)
{
    std::vector<RefreshStep> steps;
    ForEachRefreshStep(flags, [&](RefreshStep s) { steps.push_back(s); });
    return steps;
}

using S = RefreshStep;

}  // namespace

TEST(RefreshPipeline, FlagsPickStepsInTheFixedOrder)
{
    const struct {
        unsigned flags;
        std::vector<RefreshStep> steps;
    } cases[] = {
        {0, {}},
        {0x0001 | 0x0002 | 0x0008 | 0x0040 | 0x0080 | 0x0800 | 0x8000, {}},
        {0x0100, {S::Page}},
        {0x0620, {S::ViewBitmap, S::View, S::Overlays}},
        {0x0600, {S::View, S::Overlays}},
        {0x0200, {S::View}},
        {0x2620, {S::ViewBitmap, S::View, S::Overlays, S::ToolWindows}},
        {0x0634, {S::TempBuffer, S::ImageBitmap, S::ViewBitmap, S::View, S::Overlays}},
        {0x1737, {S::TempBuffer, S::ImageBitmap, S::ViewBitmap, S::View, S::Overlays, S::Page, S::Menu}},
        {0x0700, {S::View, S::Overlays, S::Page}},
        {0xFFFF,
         {S::TempBuffer, S::ImageBitmap, S::ViewBitmap, S::View, S::Overlays, S::Page, S::Menu, S::ToolWindows,
          S::MainMenu}},
    };
    for (const auto& c : cases) EXPECT_EQ(Steps(c.flags), c.steps) << std::hex << c.flags;
}

TEST(RefreshPipeline, DisplayTypeFollowsTheFrame)
{
    // Rows: display types 0..5; columns: kind 0, kind 1, kind 2 with a
    // reference plane, kind 2 without.
    const byte expected[6][4] = {
        {0, 1, 0, 3}, {0, 1, 1, 3}, {2, 1, 3, 3}, {0, 1, 3, 3}, {0, 1, 4, 3}, {0, 1, 5, 3},
    };
    for (int column = 0; column < 4; ++column) {
        VFrame frame;
        ASSERT_TRUE(frame.SetGeometry(4, 4, TRect(0, 0, 4, 4)));
        frame.DataMode = column == 0 ? fdmNormal : column == 1 ? fdmN1P : fdmRaw;
        if (column == 2) frame.RefSamples.assign(16, 100);
        for (byte type = 0; type < 6; ++type)
            EXPECT_EQ(AdaptDisplayType(type, frame), expected[type][column]) << int(type) << " " << column;
        // Types beyond the list stay.
        EXPECT_EQ(AdaptDisplayType(9, frame), 9);
    }
    // A frame with a reference plane keeps REF on kinds 0 and 1 as well.
    VFrame frame;
    frame.SetGeometry(4, 4, TRect(0, 0, 4, 4));
    frame.RefSamples.assign(16, 1);
    EXPECT_EQ(AdaptDisplayType(4, frame), 4);
    frame.DataMode = fdmN1P;
    EXPECT_EQ(AdaptDisplayType(5, frame), 5);
}

TEST(RefreshPipeline, ImageGeometry)
{
    VZoomState zoom;  // 100 %, centred
    // 384 x 288 on 800 x 600: free 352 x 248, half of it plus the margin.
    EXPECT_EQ(ImageOrigin(800, 600, 384, 288, zoom), TPoint(208, 156));
    ViewGeometry g = ImageViewGeometry(800, 600, 384, 288, zoom);
    EXPECT_EQ(g.Dest, TRect(208, 156, 592, 444));
    EXPECT_EQ(g.Source, TRect(0, 0, 384, 288));
    // Zoom 250 % at the left-top corner; the free space is negative and the
    // image reaches beyond the view.
    zoom.Zoom = 250;
    zoom.XPos = 0;
    zoom.YPos = 100;
    g = ImageViewGeometry(800, 600, 384, 288, zoom);
    EXPECT_EQ(g.Dest, TRect(32, 600 - 64 - 720 + 32, 32 + 960, 600 - 64 - 720 + 32 + 720));
    // Truncation toward zero of a negative share: (-184 * 0.33 + 32) = -28.72 -> -28.
    zoom.YPos = 33;
    EXPECT_EQ(ImageOrigin(800, 600, 384, 288, zoom).y, -28);
}

TEST(RefreshPipeline, StatisticsOverABuffer)
{
    VTempBuffer b;
    b.Width = 4;
    b.Height = 3;
    const float v[12] = {5, 2, FLT_MAX, 9, 2, 7, 9, 3, FLT_MAX, 4, 6, 8};
    std::copy(v, v + 12, b.Values());

    VStatistics s;
    ASSERT_TRUE(BufferStatistics(b, nullptr, 0, s));
    EXPECT_EQ(s.Points, 10);  // the whole image counts its valid points
    EXPECT_EQ(s.ValidPoints, 10);
    EXPECT_FLOAT_EQ(s.Average, 55.0f / 10);
    EXPECT_EQ(s.AveragePos, TPoint(0, 0));
    // The first of equal extremes keeps its place.
    EXPECT_EQ(s.Min, 2.0f);
    EXPECT_EQ(s.MinPos, TPoint(1, 0));
    EXPECT_EQ(s.Max, 9.0f);
    EXPECT_EQ(s.MaxPos, TPoint(3, 0));

    // A pixel list: outside points and values without temperature are
    // examined but not counted.
    const TPoint pixels[] = {{2, 0}, {1, 1}, {3, 2}, {4, 0}, {-1, 1}, {3, 1}};
    ASSERT_TRUE(BufferStatistics(b, pixels, 6, s));
    EXPECT_EQ(s.Points, 6);
    EXPECT_EQ(s.ValidPoints, 3);
    EXPECT_FLOAT_EQ(s.Average, (7 + 8 + 3) / 3.0f);
    EXPECT_EQ(s.MinPos, TPoint(3, 1));
    EXPECT_EQ(s.MaxPos, TPoint(3, 2));

    // Nothing valid: only the flag is written.
    const TPoint none[] = {{2, 0}, {0, 2}, {8, 8}};
    s.Points = 77;
    EXPECT_FALSE(BufferStatistics(b, none, 3, s));
    EXPECT_FALSE(s.Valid);
    EXPECT_EQ(s.Points, 77);
    b.Width = b.Height = 0;
    EXPECT_FALSE(BufferStatistics(b, nullptr, 0, s));
}

TEST(RefreshPipeline, AverageOfALargeImageKeepsItsPrecision)
{
    // 2560 x 1920 values of 20.1 and 20.3: a single-precision running sum
    // stalls once it reaches 2^24 x its step and misses the average by
    // degrees.
    VTempBuffer b;
    const int n = VTempBuffer::Capacity;
    for (int i = 0; i < n; ++i) b.Values()[i] = i % 2 ? 20.3f : 20.1f;
    VStatistics s;
    ASSERT_TRUE(BufferStatistics(b, nullptr, 0, s));
    EXPECT_NEAR(s.Average, 20.2f, 1e-4);
    EXPECT_EQ(s.ValidPoints, n);
}

TEST(RefreshPipeline, WholeImageStatisticsAgreeWithAWalkOverEveryPixel)
{
    // Rows of odd widths with ties, signed zeros, values beyond the starting
    // extremes, infinities and pixels without value; the listed walk takes
    // the pixels one by one in reading order.
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<std::vector<float>> images = {
        {3, 1, 2, 1, 3, 0.5f, 0.5f, 7, 7, FLT_MAX, 2}, {0.0f, -0.0f, 0.0f, -0.0f, FLT_MAX, 0.0f, -0.0f},
        {2e6f, -2e6f, 5, FLT_MAX, 5, -1, -1, 4},       {FLT_MAX, inf, 3, -inf, 3, 2, FLT_MAX},
        {FLT_MAX, FLT_MAX, FLT_MAX, 9, 9, 9, 9, 9, 9},
    };
    const int widths[] = {1, 3, 5, 7, 9};
    for (const auto& values : images)
        for (int width : widths) {
            VTempBuffer b;
            b.Width = width;
            b.Height = int(values.size() * 4 + width - 1) / width;
            std::vector<TPoint> all;
            for (int i = 0; i < b.Width * b.Height; ++i) {
                // The list repeated with a shift, so the extremes recur on later rows.
                b.Values()[i] = values[std::size_t(i * 3 + i / 5) % values.size()];
                all.emplace_back(i % width, i / width);
            }
            VStatistics whole, walk;
            const bool found = BufferStatistics(b, nullptr, 0, whole);
            ASSERT_EQ(found, BufferStatistics(b, all.data(), int(all.size()), walk));
            if (!found) continue;
            const auto bits = [](float v) { return std::bit_cast<std::uint32_t>(v); };
            EXPECT_EQ(bits(whole.Min), bits(walk.Min)) << width;
            EXPECT_EQ(whole.MinPos, walk.MinPos) << width;
            EXPECT_EQ(bits(whole.Max), bits(walk.Max)) << width;
            EXPECT_EQ(whole.MaxPos, walk.MaxPos) << width;
            EXPECT_EQ(whole.ValidPoints, walk.ValidPoints) << width;
            if (std::isfinite(walk.Average))
                EXPECT_FLOAT_EQ(whole.Average, walk.Average) << width;
            else
                EXPECT_EQ(std::isnan(whole.Average), std::isnan(walk.Average)) << width;
        }
}
