// The merge workspace: composition of placed images and the rendering of
// the view, on images small enough to check pixel by pixel.
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "core/thermal/MergeData.h"

namespace {

// Marks a pixel without a value. It is an ordinary finite float, so == finds it exactly, which a
// NaN would not allow.
constexpr float NV = FLT_MAX;

// The values come row by row and must number w * h: the move replaces the buffer the constructor
// made, and nothing here checks the size. The corners are set unscaled, the right and lower ones
// exclusive, so a width of 3 placed at x = 10 ends at 13.
VMergeData Image(int w, int h, std::vector<float> values, int x = 0, int y = 0)
{
    VMergeData d(w, h, 0);
    d.Buffer = std::move(values);
    d.PlaceAt(x, y);
    return d;
}

// The first entry of the list is the uppermost image. The result is a copy, while the workspace
// itself keeps the composed values for the next call.
std::vector<float> Compose(VMergeData& ws, const std::vector<const VMergeData*>& images)
{
    ComposeMerge(ws, images);
    return ws.Buffer;
}

// A view bitmap as rows of words.
struct View {
    // The fill colour marks pixels that were not painted. The row pointers lead into the pixel
    // vector, so it must not be resized afterwards, and a copied View would still point at the
    // pixels of the first one.
    View(int w, int h) : width(w), height(h), pixels(std::size_t(w * h), 0xDEADBEEF)
    {
        for (int y = 0; y < h; ++y) rows.push_back(pixels.data() + y * w);
    }
    std::uint32_t At(int x, int y) const { return pixels[std::size_t(y * width + x)]; }
    int width, height;
    std::vector<std::uint32_t> pixels;
    std::vector<std::uint32_t*> rows;
};

// Entry i carries i in its three low bytes, so all entries differ and a colour tells which index
// was picked: 127 gives 0x7F7F7F.
std::vector<std::uint32_t> GreyPalette()
{
    std::vector<std::uint32_t> p(256);
    for (std::uint32_t i = 0; i < 256; ++i) p[i] = i * 0x010101;
    return p;
}

}  // namespace

TEST(MergeData, ResizeFillsWithNoValueAndRefusesNegativeSizes)
{
    VMergeData d(3, 2, 5);
    d.Offset = 1.5f;
    d.PlaceAt(10, 20);
    EXPECT_EQ(d.Buffer, std::vector<float>(6, NV));
    // The negative width becomes 0 while the valid height is still taken over. The corner below
    // still reads 10 + 3 = 13 from the earlier placement.
    d.Resize(-4, 7, 1);
    EXPECT_EQ(d.Width, 0);
    EXPECT_EQ(d.Height, 7);
    EXPECT_FALSE(d.HasData());
    // Corners and offset stay.
    EXPECT_EQ(d.Corners[mcBottomRight].x, 13);
    EXPECT_EQ(d.Offset, 1.5f);
}

TEST(MergeData, EmptyListLeavesTheWorkspaceWithoutValues)
{
    VMergeData ws(3, 3, 0);
    // Old values other than NV, so that the test fails if composing nothing leaves the buffer as
    // it was.
    ws.Buffer.assign(9, 5.0f);
    EXPECT_EQ(Compose(ws, {}), std::vector<float>(9, NV));
}

TEST(MergeData, TheUpperImageWinsAlsoWithItsMissingValues)
{
    VMergeData ws(4, 1, 0);
    const VMergeData top = Image(2, 1, {NV, 7.0f}, 1, 0);
    const VMergeData under = Image(4, 1, {1.0f, 2.0f, 3.0f, 4.0f});
    // Entry 0 is painted last: its "no value" at column 1 covers the 2.
    EXPECT_EQ(Compose(ws, {&top, &under}), (std::vector<float>{1.0f, NV, 7.0f, 7.0f}));
    // Now the wide image is painted last and covers all four columns, so nothing of the narrow one
    // remains.
    EXPECT_EQ(Compose(ws, {&under, &top}), (std::vector<float>{1.0f, 2.0f, 3.0f, 4.0f}));
}

TEST(MergeData, PixelsRoundedToMinusOneAreDroppedAndToZeroKept)
{
    VMergeData ws(4, 2, 0);
    // Columns at x = -2 (-1.5 after adding 0.5: dropped), -1 (-0.5, which
    // truncates to column 0) and 0 (column 0 again, painted last); each
    // splat covers its right and lower neighbours.
    const VMergeData image = Image(3, 1, {1.0f, 2.0f, 3.0f}, -2, 0);
    EXPECT_EQ(Compose(ws, {&image}), (std::vector<float>{3.0f, 3.0f, NV, NV, 3.0f, 3.0f, NV, NV}));
    // One column further right, the images of 1 and 2 both land in column 0 and 3 lands in column
    // 1. The 2 replaces the 1, then the 3 covers the right half of its splat, which leaves 2, 3,
    // 3.
    const VMergeData shifted = Image(3, 1, {1.0f, 2.0f, 3.0f}, -1, 0);
    EXPECT_EQ(Compose(ws, {&shifted}), (std::vector<float>{2.0f, 3.0f, 3.0f, NV, 2.0f, 3.0f, 3.0f, NV}));

    // The same above the top edge.
    VMergeData tall(1, 4, 0);
    // Rows -2, -1 and 0: the first is dropped, the other two land in row 0, and the 3 painted last
    // also fills row 1. The workspace is one column wide, so the right half of the splats is cut
    // off.
    const VMergeData column = Image(1, 3, {1.0f, 2.0f, 3.0f}, 0, -2);
    EXPECT_EQ(Compose(tall, {&column}), (std::vector<float>{3.0f, 3.0f, NV, NV}));
}

TEST(MergeData, ScaledTwiceLeavesNoGapsAndTheLastStepFallsShort)
{
    VMergeData ws(10, 10, 0);
    std::vector<float> values(16);
    for (int i = 0; i < 16; ++i) values[std::size_t(i)] = float(i);
    VMergeData image = Image(4, 4, values);
    // Four pixels over a distance of 8 give steps of 2, exactly the width of a splat. The last
    // pixel starts at 3 * 8 / 4 = 6 and covers 6 and 7, so columns and rows 8 and 9 stay without a
    // value.
    image.Corners = {TPoint{0, 0}, TPoint{8, 0}, TPoint{0, 8}, TPoint{8, 8}};
    ComposeMerge(ws, {&image});
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            // The source values are numbered row by row, so each cell names the pixel it came
            // from: cell (5, 2) holds 1 * 4 + 2 = 6.
            const float expected = x < 8 && y < 8 ? float((y / 2) * 4 + x / 2) : NV;
            EXPECT_EQ(ws.Row(y)[x], expected) << x << "," << y;
        }
}

TEST(MergeData, SplatsAtTheLastRowAndColumnStayInside)
{
    VMergeData ws(3, 3, 0);
    // The three splats are cut in different ways: this one keeps a single cell, the next keeps two
    // cells of the last column, and the third keeps two cells of the last row.
    const VMergeData corner = Image(1, 1, {9.0f}, 2, 2);
    const VMergeData right = Image(1, 1, {5.0f}, 2, 0);
    const VMergeData bottom = Image(1, 1, {6.0f}, 0, 2);
    EXPECT_EQ(Compose(ws, {&corner, &right, &bottom}),
              (std::vector<float>{NV, NV, 5.0f, NV, NV, 5.0f, 6.0f, 6.0f, 9.0f}));
}

TEST(MergeData, OffsetRaisesValuesAndKeepsMissingOnes)
{
    VMergeData ws(2, 1, 0);
    // The splat of the first pixel reaches column 1 too, but the missing value is painted there
    // afterwards and has to survive as NV.
    VMergeData image = Image(2, 1, {20.0f, NV});
    image.Offset = 2.5f;
    ComposeMerge(ws, {&image});
    EXPECT_EQ(ws.Row(0)[0], 22.5f);
    EXPECT_EQ(ws.Row(0)[1], NV);
    image.Offset = -10.0f;
    // Composing again starts from an empty workspace, so the new offset applies to the image's own
    // values and not to the 22.5 of the first run.
    ComposeMerge(ws, {&image});
    EXPECT_EQ(ws.Row(0)[1], NV);
}

TEST(MergeData, ImagesWithoutDataAndFarCornersAreHarmless)
{
    VMergeData ws(3, 3, 0);
    VMergeData empty;
    VMergeData wild = Image(2, 2, {1, 2, 3, 4});
    // Each coordinate fits an int, but the distance of 4000000000 between the upper corners does
    // not, so integer subtraction would overflow.
    wild.Corners = {TPoint{-2000000000, 5}, TPoint{2000000000, 5}, TPoint{0, 2000000000}, TPoint{7, -2000000000}};
    ComposeMerge(ws, {&empty, &wild});
    // Where the stray pixels land is left open here. A cell may hold one of the four source values
    // or none.
    for (float v : ws.Buffer) EXPECT_TRUE(v == NV || (v >= 1 && v <= 4));
}

TEST(MergeData, ValueRangeOverAllImagesWithoutOffsets)
{
    VMergeData a = Image(2, 1, {NV, 5.0f}), b = Image(2, 1, {-3.0f, 4.0f});
    b.Offset = 100.0f;
    float low = 0, high = 0;
    // The missing value must be skipped, or it would become the maximum. With its offset the
    // second image would span 97 to 104 and the minimum would be 5.
    ASSERT_TRUE(FindMergeValueRange({&a, &b}, low, high));
    EXPECT_EQ(low, -3.0f);
    EXPECT_EQ(high, 5.0f);
    VMergeData none = Image(1, 1, {NV});
    EXPECT_FALSE(FindMergeValueRange({&none}, low, high));
    EXPECT_EQ(low, NV);
    EXPECT_EQ(high, NV);
}

TEST(MergeData, ScreenMappingBothWays)
{
    // An 800 x 600 view of a 2560 x 1920 workspace at zoom 0.25.
    const TRect r = MergeWorkspaceRect(800, 600, 2560, 1920, 0.25f, 0, 0);
    // The scaled workspace measures 640 x 480 and is centred: (800 - 640) / 2 = 80 and (600 - 480)
    // / 2 = 60. The offsets further down count in workspace pixels, so 100 moves the left edge by
    // 100 * 0.25 = 25, from 80 to 55.
    EXPECT_EQ(r, TRect(80, 60, 720, 540));
    EXPECT_EQ(MergeToScreen(r, 2560, 1920, {1280, 960}), (TPoint{400, 300}));
    EXPECT_EQ(MergeFromScreen(r, 2560, 1920, {400, 300}), (TPoint{1280, 960}));
    // Offsets move the workspace the other way.
    EXPECT_EQ(MergeWorkspaceRect(800, 600, 2560, 1920, 0.25f, 100, -40), TRect(55, 70, 695, 550));
    // A degenerate rectangle maps to 0 instead of dividing by zero.
    EXPECT_EQ(MergeFromScreen(TRect(5, 5, 5, 5), 10, 10, {7, 7}), (TPoint{0, 0}));
}

TEST(MergeRender, EmptyListShowsPlainGreyInsideTheRedFrame)
{
    View v(8, 8);
    VMergeData ws(4, 4, 0);
    MergeRenderInput in;
    in.Rows = v.rows.data();
    in.ViewWidth = in.ViewHeight = 8;
    in.Workspace = &ws;
    // The right and lower edges are exclusive, so the workspace covers pixels 2 to 5 and its frame
    // lies just outside, on 1 and 6.
    in.WorkspaceRect = MergeWorkspaceRect(8, 8, 4, 4, 1.0f, 0, 0);
    ASSERT_EQ(in.WorkspaceRect, TRect(2, 2, 6, 6));
    in.ResultRect = in.WorkspaceRect;
    RenderMerge(in);
    for (int y = 2; y < 6; ++y)
        for (int x = 2; x < 6; ++x) EXPECT_EQ(v.At(x, y), MergeNoValueColour) << x << "," << y;
    for (int i = 1; i <= 6; ++i) {
        EXPECT_EQ(v.At(i, 1), MergeFrameColour) << i;
        EXPECT_EQ(v.At(i, 6), MergeFrameColour) << i;
        EXPECT_EQ(v.At(1, i), MergeFrameColour) << i;
        EXPECT_EQ(v.At(6, i), MergeFrameColour) << i;
    }
    EXPECT_EQ(v.At(0, 0), MergePatternDark);
    EXPECT_EQ(v.At(7, 7), MergePatternDark);
    // Pattern, frame and workspace together must cover the whole bitmap.
    for (std::uint32_t p : v.pixels) EXPECT_NE(p, 0xDEADBEEFu);

    // The 8 x 8 squares of the pattern alternate.
    View big(24, 24);
    in.Rows = big.rows.data();
    in.ViewWidth = in.ViewHeight = 24;
    // The workspace and its frame lie wholly beyond the 24 x 24 bitmap, so nothing but the pattern
    // is left to see.
    in.WorkspaceRect = TRect(30, 30, 34, 34);
    RenderMerge(in);
    EXPECT_EQ(big.At(3, 3), MergePatternDark);
    EXPECT_EQ(big.At(10, 3), MergePatternLight);
    EXPECT_EQ(big.At(10, 10), MergePatternDark);
}

TEST(MergeRender, PaletteEndsChequerOutsideTheResultAndNoValueGrey)
{
    View v(8, 8);
    VMergeData ws(4, 4, 0);
    ws.Buffer = {10.0f, 20.0f, NV,    15.0f,  //
                 9.0f,  25.0f, 11.0f, 12.0f,  //
                 10.0f, 10.0f, 10.0f, 10.0f,  //
                 10.0f, 10.0f, 10.0f, 10.0f};
    const std::vector<std::uint32_t> palette = GreyPalette();
    MergeRenderInput in;
    in.Rows = v.rows.data();
    in.ViewWidth = in.ViewHeight = 8;
    in.Workspace = &ws;
    in.AnyImage = true;
    in.WorkspaceRect = TRect(2, 2, 6, 6);
    in.ResultRect = in.WorkspaceRect;
    in.Palette = palette.data();
    // The scale is 255 / (20 - 10) = 25.5 palette steps per unit. A value of 11 gives 25.5 and is
    // cut to entry 25.
    in.Lower = 10.0f;
    in.Upper = 20.0f;
    RenderMerge(in);
    EXPECT_EQ(v.At(2, 2), palette[0]);    // exactly the lower end
    EXPECT_EQ(v.At(3, 2), palette[255]);  // exactly the upper end
    EXPECT_EQ(v.At(4, 2), MergeNoValueColour);
    EXPECT_EQ(v.At(5, 2), palette[127]);  // trunc(5 x 25.5)
    EXPECT_EQ(v.At(2, 3), palette[0]);    // below
    EXPECT_EQ(v.At(3, 3), palette[255]);  // above
    EXPECT_EQ(v.At(4, 3), palette[25]);

    // Outside the result rectangle every pixel with an odd sum is grey.
    in.ResultRect = TRect(3, 3, 6, 6);
    RenderMerge(in);
    EXPECT_EQ(v.At(2, 2), palette[0]);          // 0 + 0: even
    EXPECT_EQ(v.At(3, 2), MergeNoValueColour);  // 1 + 0: odd, above the top edge
    EXPECT_EQ(v.At(2, 3), MergeNoValueColour);  // 0 + 1: odd, left of the left edge
    EXPECT_EQ(v.At(3, 3), palette[255]);        // on the edges: inside
    // The distance from the workspace corner is 2 + 1, an odd sum, so this pixel keeps its colour
    // just because it lies inside the result.
    EXPECT_EQ(v.At(4, 3), palette[25]);
}

TEST(MergeRender, ScaledViewsPickTheirSourcePixelsAndClipToTheBitmap)
{
    VMergeData ws(2, 2, 0);
    ws.Buffer = {0.0f, 255.0f, 100.0f, 200.0f};
    const std::vector<std::uint32_t> palette = GreyPalette();
    View v(6, 6);
    MergeRenderInput in;
    in.Rows = v.rows.data();
    in.ViewWidth = in.ViewHeight = 6;
    in.Workspace = &ws;
    in.AnyImage = true;
    // Zoom 4: the workspace is 8 x 8 on screen, partly outside the view.
    in.WorkspaceRect = TRect(-1, -1, 7, 7);
    in.ResultRect = in.WorkspaceRect;
    in.Palette = palette.data();
    // A range of 0 to 255 makes the scale 1, so a value equals its palette index.
    in.Lower = 0.0f;
    in.Upper = 255.0f;
    RenderMerge(in);
    EXPECT_EQ(v.At(0, 0), palette[0]);
    EXPECT_EQ(v.At(2, 2), palette[0]);
    EXPECT_EQ(v.At(3, 0), palette[255]);
    EXPECT_EQ(v.At(0, 3), palette[100]);
    EXPECT_EQ(v.At(5, 5), palette[200]);
}
