// The arithmetic of the image merge window and its dialogs.
#include <gtest/gtest.h>

#include "analysis/MergeGeometry.h"

namespace {

const MergeCorners kVga = {TPoint{0, 0}, TPoint{640, 0}, TPoint{0, 480}, TPoint{640, 480}};

void ExpectNear(const MergeCorners& actual, const MergeCorners& expected)
{
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(actual[std::size_t(i)].x, expected[std::size_t(i)].x, 1) << "corner " << i;
        EXPECT_NEAR(actual[std::size_t(i)].y, expected[std::size_t(i)].y, 1) << "corner " << i;
    }
}

}  // namespace

TEST(MergeAdjust, TurnsAndScalesAboutTheIntegerCentre)
{
    ExpectNear(AdjustCorners(kVga, 1.0f, 90.0f),
               {TPoint{560, -80}, TPoint{560, 560}, TPoint{80, -80}, TPoint{80, 560}});
    EXPECT_EQ(AdjustCorners(kVga, 1.0f, 0.0f), kVga);
    ExpectNear(AdjustCorners(kVga, 2.0f, 0.0f),
               {TPoint{-320, -240}, TPoint{960, -240}, TPoint{-320, 720}, TPoint{960, 720}});
    ExpectNear(AdjustCorners(kVga, 0.5f, 180.0f),
               {TPoint{480, 360}, TPoint{160, 360}, TPoint{480, 120}, TPoint{160, 120}});
    // The centre of an odd quadrilateral is halved toward zero at every step.
    const MergeCorners odd = {TPoint{-3, -3}, TPoint{0, -3}, TPoint{-3, 0}, TPoint{0, 0}};
    ExpectNear(AdjustCorners(odd, 1.0f, 0.0f), odd);
}

TEST(MergeResult, InitialRectangleIsTheWorkspaceOrItsCentredPart)
{
    EXPECT_EQ(InitialResultRect(2560, 1920), TRect(0, 0, 2560, 1920));
    EXPECT_EQ(InitialResultRect(640, 480), TRect(0, 0, 640, 480));
    EXPECT_EQ(InitialResultRect(6400, 4800), TRect(1920, 1440, 4480, 3360));
    // A long narrow workspace gets a rectangle inside it on both axes.
    EXPECT_EQ(InitialResultRect(3840, 480), TRect(640, 0, 3200, 480));
}

TEST(MergeResult, CornerDragsKeepTheSizeLimitsAndTheWorkspace)
{
    const TRect r(0, 0, 2560, 1920);
    const struct {
        int handle;
        TPoint to;
        TRect expected;
    } cases[] = {
        // Top-left dragged right beyond right - 160 stops at width 160.
        {1, {2500, 10}, TRect(2400, 10, 2560, 1920)},
        // Bottom-right dragged left and up past the minimum.
        {4, {50, 60}, TRect(0, 0, 160, 120)},
        // Odd positions are made even first.
        {2, {1001, 1801}, TRect(0, 1800, 1000, 1920)},
        {3, {-7, 3000}, TRect(0, 0, 2560, 1920)},
    };
    for (const auto& c : cases) EXPECT_EQ(DragResultRect(r, c.handle, c.to, {}, 6400, 4800), c.expected) << c.handle;

    // Dragged left beyond 2560 on a wide workspace it stops at width 2560.
    const TRect wide(3000, 1000, 3400, 1400);
    EXPECT_EQ(DragResultRect(wide, 1, {100, 1000}, {}, 6400, 4800), TRect(840, 1000, 3400, 1400));
    // Right and bottom stop at the workspace edge.
    EXPECT_EQ(DragResultRect(wide, 4, {6900, 9000}, {}, 6400, 4800), TRect(3000, 1000, 5560, 2920));
    EXPECT_EQ(DragResultRect(TRect(5000, 4000, 5200, 4200), 4, {6900, 9000}, {}, 6400, 4800),
              TRect(5000, 4000, 6400, 4800));
}

TEST(MergeResult, CentreDragMovesTheWholeRectangleInsideTheWorkspace)
{
    const TRect r(100, 100, 740, 580);
    EXPECT_EQ(DragResultRect(r, mhCentre, {420, 340}, {400, 300}, 2560, 1920), TRect(120, 140, 760, 620));
    EXPECT_EQ(DragResultRect(r, mhCentre, {0, 0}, {400, 300}, 2560, 1920), TRect(0, 0, 640, 480));
    EXPECT_EQ(DragResultRect(r, mhCentre, {9000, 9000}, {0, 0}, 2560, 1920), TRect(1920, 1440, 2560, 1920));
}

TEST(MergeResult, TypedSizesAreEvenLimitedAndCentred)
{
    int left = 0, right = 2560;
    SetResultExtent(left, right, 641, ResultMinWidth, ResultMaxWidth, 2560);
    EXPECT_EQ(right - left, 640);
    EXPECT_EQ(left, 960);
    SetResultExtent(left, right, 5, ResultMinWidth, ResultMaxWidth, 2560);
    EXPECT_EQ(right - left, 160);
    // Near the edge the centre moves in so that the rectangle fits.
    left = 0, right = 200;
    SetResultExtent(left, right, 1000, ResultMinWidth, ResultMaxWidth, 2560);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(right, 1000);
    // Never wider than the workspace.
    int top = 0, bottom = 480;
    SetResultExtent(top, bottom, 1920, ResultMinHeight, ResultMaxHeight, 480);
    EXPECT_EQ(top, 0);
    EXPECT_EQ(bottom, 480);
}

TEST(MergeHandles, NearestWithinSixteenScreenPixels)
{
    const TPoint centre = MergeCentre(kVga);
    EXPECT_EQ(centre, (TPoint{320, 240}));
    EXPECT_EQ(MergeHandleAt(kVga, centre, {3, 4}, 1.0f), 1);
    EXPECT_EQ(MergeHandleAt(kVga, centre, {630, 470}, 1.0f), 4);
    EXPECT_EQ(MergeHandleAt(kVga, centre, {330, 240}, 1.0f), mhCentre);
    // 20 workspace pixels away: a handle at zoom 0.5, none at zoom 1.
    EXPECT_EQ(MergeHandleAt(kVga, centre, {640, 20}, 0.5f), 2);
    EXPECT_EQ(MergeHandleAt(kVga, centre, {640, 20}, 1.0f), mhNone);
    // Equal distances: the first in handle order.
    const MergeCorners dot = {TPoint{5, 5}, TPoint{5, 5}, TPoint{5, 5}, TPoint{5, 5}};
    EXPECT_EQ(MergeHandleAt(dot, {5, 5}, {5, 6}, 1.0f), 1);

    const std::vector<MergeCorners> quads = {{TPoint{10, 10}, TPoint{20, 10}, TPoint{10, 20}, TPoint{20, 20}}, kVga};
    EXPECT_EQ(MergeImageAt(quads, {20, 20}), 0);
    EXPECT_EQ(MergeImageAt(quads, {21, 20}), 1);
    EXPECT_EQ(MergeImageAt(quads, {641, 0}), -1);
}

TEST(MergeOrder, CommandsMoveTheSelectedEntry)
{
    const struct {
        int n, s, tag;
        std::vector<int> expected;
    } cases[] = {
        {4, 2, 0, {1, 2, 0, 3}}, {4, 2, 1, {0, 2, 1, 3}}, {4, 2, 2, {0, 1, 3, 2}}, {4, 1, 3, {0, 3, 1, 2}},
        {3, 0, 1, {0, 1, 2}},    {3, 2, 2, {0, 1, 2}},    {3, 0, 0, {0, 1, 2}},    {3, -1, 0, {0, 1, 2}},
    };
    for (const auto& c : cases) EXPECT_EQ(MergeOrderAfter(c.n, c.s, c.tag), c.expected) << c.s << " tag " << c.tag;
}

TEST(MergeView, FitZoomAndScrollBars)
{
    EXPECT_FLOAT_EQ(MergeFitZoom(1324, 1004, 2560, 1920), 0.5f);
    // Too small a view still gets the smallest zoom, never a negative one.
    EXPECT_FLOAT_EQ(MergeFitZoom(30, 30, 2560, 1920), MergeMinZoom);

    EXPECT_FALSE(MergeScrollState(1324, 2560, 0.5f, 0).Enabled);
    const MergeScroll s = MergeScrollState(1324, 2560, 1.0f, 100);
    EXPECT_TRUE(s.Enabled);
    EXPECT_EQ(s.Max, 1280);
    EXPECT_EQ(s.Page, 2560);
    EXPECT_EQ(s.Position, 740);
}

TEST(MergeWorkspacePresets, LookUpAndCustomSizes)
{
    EXPECT_EQ(WorkspacePresetIndex(2560, 1920), 9);
    EXPECT_EQ(WorkspacePresetIndex(640, 480), 0);
    EXPECT_EQ(WorkspacePresetIndex(3840, 2880), 11);
    EXPECT_EQ(WorkspacePresetIndex(1000, 1000), WorkspaceCustom);
}

TEST(MergeRandom, ClassicSequenceAndSeed)
{
    TMergeRandom r;
    const int first[] = {r.Next(), r.Next(), r.Next()};
    EXPECT_EQ(first[0], 16838);
    EXPECT_EQ(first[1], 5758);
    EXPECT_EQ(first[2], 10113);
    r.Seed(1);
    EXPECT_EQ(r.Next(), 16838);
    for (int i = 0; i < 1000; ++i) {
        const int v = r.Next();
        ASSERT_TRUE(v >= 0 && v <= 32767);
    }
}
