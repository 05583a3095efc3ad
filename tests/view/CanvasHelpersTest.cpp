/*
 * Draws with the canvas helpers into small bitmaps in memory and checks the result pixel by pixel.
 * Most checks take the box around everything that differs from a background colour, or count the
 * pixels of one colour, and both depend on a new bitmap being white. Where a helper is tried on a
 * table of cases, every case gets a bitmap of its own, so no ink is carried over. Rectangles
 * exclude their right and bottom edges, which is why the expected boxes end one past the last
 * pixel drawn. Calls without a canvas or bitmap are tried as well and must not crash.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/view/DrawTestSupport.h"
#include "view/draw/CanvasHelpers.h"

// The state is held by value: replacing pen and brush afterwards does not touch it. The font is
// not part of it, so the lime set in between survives Restore.
TEST(CanvasState, SavesAndRestoresPenAndBrushButNotFont)
{
    TBitmap b(4, 4);
    TCanvas* c = b.Canvas();
    c->Pen.Width = 3;
    c->Pen.Color = clRed;
    c->Pen.Mode = pmNotXor;
    c->Pen.Style = psDot;
    c->Brush.SetColor(clAqua);
    c->Brush.Style = bsClear;
    const CanvasState saved(c);
    c->Pen = TPen();
    c->Brush = TBrush();
    c->Font.Color = clLime;
    saved.Restore(c);
    EXPECT_EQ(c->Pen.Width, 3);
    EXPECT_EQ(c->Pen.Color, clRed);
    EXPECT_EQ(c->Pen.Mode, pmNotXor);
    EXPECT_EQ(c->Pen.Style, psDot);
    EXPECT_EQ(c->Brush.Color(), clAqua);
    EXPECT_EQ(c->Brush.Style, bsClear);
    EXPECT_EQ(c->Font.Color, clLime);
}

// The line runs from the pen position, and its last pixel is not drawn: 11 to 18 gives 7 pixels.
// An end outside is moved onto the edge, so 12 to 40 becomes 12 to 20 and colours 8. An empty ink
// box stands for nothing drawn.
TEST(ClippedLineTo, CasesAgainstTheClipRectangle)
{
    const TRect clip(10, 10, 20, 20);
    struct Case {
        const char* what;
        TPoint from, to;
        TRect ink;  // bounding box of what is drawn
        int pixels;
    };
    const Case cases[] = {
        {"both ends left: nothing", {2, 5}, {8, 25}, TRect(), 0},
        {"both ends below: nothing", {0, 22}, {30, 28}, TRect(), 0},
        {"inside to beyond the right edge stops at right", {12, 15}, {40, 15}, TRect(12, 15, 20, 16), 8},
        {"crossing left to right", {0, 12}, {30, 12}, TRect(10, 12, 20, 13), 10},
        {"crossing top to bottom", {14, 0}, {14, 30}, TRect(14, 10, 15, 20), 10},
        {"inside only", {11, 11}, {18, 11}, TRect(11, 11, 18, 12), 7},
        // Start beyond two edges: the moved segment (20,20)-(10,20) lies
        // below the rectangle and is drawn all the same.
        {"corner miss is drawn", {29, 20}, {9, 19}, TRect(11, 20, 21, 21), 10},
    };
    for (const Case& k : cases) {
        TBitmap b(40, 40);
        TCanvas* c = b.Canvas();
        c->MoveTo(k.from.x, k.from.y);
        ClippedLineTo(c, &clip, k.to.x, k.to.y);
        // The pen ends at the point asked for, not at the clipped one, so that the next segment of
        // a chain starts in the right place.
        EXPECT_EQ(c->PenPos(), k.to) << k.what;
        EXPECT_EQ(InkBox(b, clWhite), k.ink) << k.what;
        EXPECT_EQ(CountColour(b, clBlack, c->ClipRect()), k.pixels) << k.what;
    }
    // Far-apart ends do not overflow.
    TBitmap b(40, 40);
    // The ends are 4000000000 apart, more than a 32 bit int can hold.
    b.Canvas()->MoveTo(-2000000000, 15);
    ClippedLineTo(b.Canvas(), &clip, 2000000000, 15);
    EXPECT_EQ(InkBox(b, clWhite), TRect(10, 15, 20, 16));
}

// The arguments after the clip rectangle are the centre and the full width and height. A width of
// 20 and a height of 10 round (20, 20) reach from 10 to 30 and from 15 to 25.
TEST(DrawClippedEllipse, OutlineClosedAndClipped)
{
    TBitmap b(40, 40);
    const TRect all(0, 0, 40, 40);
    DrawClippedEllipse(b.Canvas(), &all, 20, 20, 20, 10);
    // The outline spans the full width and height (truncated toward zero).
    const TRect ink = InkBox(b, clWhite);
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 31);
    EXPECT_GE(ink.top, 15);
    EXPECT_LE(ink.bottom, 26);
    EXPECT_EQ(b.Canvas()->Pixel(20, 25), clBlack) << "starts at the bottom";
    // Back at the bottom; sin(2 pi) is a hair below 0, so x may truncate to 19.
    EXPECT_EQ(b.Canvas()->PenPos().y, 25);
    EXPECT_NEAR(b.Canvas()->PenPos().x, 20, 1);

    TBitmap half(40, 40);
    const TRect left(0, 0, 20, 40);
    DrawClippedEllipse(half.Canvas(), &left, 20, 20, 20, 20);
    // A segment whose start is moved onto the right edge begins there (the
    // edge column itself); nothing lies beyond it.
    EXPECT_EQ(InkBox(half, clWhite, TRect(21, 0, 40, 40)), TRect());
    // The clipped half must still show a curve; an empty bitmap would pass the check before.
    EXPECT_GT(CountColour(half, clBlack, left), 10);

    // Zero size: one segment of length 0 from the centre, nothing drawn.
    TBitmap dot(10, 10);
    // Moved away from the centre first, so that the position checked below is known to come from
    // the call.
    dot.Canvas()->MoveTo(1, 1);
    DrawClippedEllipse(dot.Canvas(), &all, 5, 5, 0, 0);
    EXPECT_EQ(dot.Canvas()->PenPos(), TPoint(5, 5));
    EXPECT_EQ(InkBox(dot, clWhite), TRect());
}

// Horizontal code 3 starts the text at x, 5 centres it and 4 ends it there; vertical code 1 hangs
// it from y, 5 lifts it by half the font height and 2 by all of it. With height 8 that is 4 and 8.
// Codes 0 and 0 act like 3 and 1.
TEST(DrawAlignedText, OffsetsByCode)
{
    TBitmap probe(10, 10);
    probe.Canvas()->Font.Name = "MS Sans Serif";
    probe.Canvas()->Font.Height = -8;
    // Measured with the very font the cases use, as the horizontal offsets depend on the text's
    // width.
    const int w = probe.Canvas()->TextWidth("12.5"), th = probe.Canvas()->TextHeight("12.5");
    // With height -8, y first moves up by 8 / 7 = 1.
    struct Case {
        int h, v;
        TPoint topLeft;
    };
    const Case cases[] = {
        {3, 1, {50, 29}},     {5, 1, {50 - w / 2, 29}},     {4, 1, {50 - w, 29}}, {3, 5, {50, 29 - 4}},
        {3, 2, {50, 29 - 8}}, {5, 5, {50 - w / 2, 29 - 4}}, {0, 0, {50, 29}},
    };
    for (const Case& k : cases) {
        TBitmap b(100, 60);
        TCanvas* c = b.Canvas();
        c->Font = probe.Canvas()->Font;
        // A coloured brush fills the whole text cell, so the ink box shows the cell's edges and
        // not those of the glyphs.
        c->Brush.SetColor(clYellow);
        EXPECT_TRUE(DrawAlignedText(c, 50, 30, "12.5", k.h, k.v));
        EXPECT_EQ(InkBox(b, clWhite), TRect(k.topLeft.x, k.topLeft.y, k.topLeft.x + w, k.topLeft.y + th))
            << k.h << "/" << k.v;
    }
    TBitmap b(20, 20);
    // An empty text counts as success though nothing is drawn; only the missing canvas is a
    // failure.
    EXPECT_TRUE(DrawAlignedText(b.Canvas(), 5, 5, "", 5, 5));
    EXPECT_EQ(InkBox(b, clWhite), TRect());
    EXPECT_FALSE(DrawAlignedText(nullptr, 5, 5, "x", 5, 5));
    // A positive height does not move y first.
    b.Canvas()->Font.Height = 14;
    b.Canvas()->Brush.SetColor(clYellow);
    DrawAlignedText(b.Canvas(), 2, 3, "1", 3, 1);
    EXPECT_EQ(InkBox(b, clWhite).top, 3);
}

// An empty text has no height and gives false, unlike in DrawAlignedText, where it gives true.
TEST(DrawTextInRect, ReportsDrawnHeight)
{
    TBitmap b(100, 20);
    EXPECT_TRUE(DrawTextInRect(b.Canvas(), TRect(0, 0, 100, 20), "text", DT_SINGLELINE | DT_VCENTER));
    EXPECT_FALSE(DrawTextInRect(b.Canvas(), TRect(0, 0, 100, 20), "", DT_SINGLELINE));
    EXPECT_FALSE(DrawTextInRect(nullptr, TRect(0, 0, 100, 20), "text", 0));
}

TEST(Fitting, CopyRectFitAndStretchDrawFitCentreTheSource)
{
    TBitmap src(100, 50);
    ClearBitmap(&src, clRed);
    TBitmap dst(200, 200);
    // The smaller of 200 / 100 and 200 / 50 is used, so the source doubles to 200 x 100 and is
    // centred with 50 rows free above and below.
    EXPECT_TRUE(CopyRectFit(dst.Canvas(), TRect(0, 0, 200, 200), src.Canvas(), TRect(0, 0, 100, 50)));
    EXPECT_EQ(InkBox(dst, clWhite), TRect(0, 50, 200, 150));

    struct Bad {
        TRect dest, source;
    };
    // A destination 1 pixel wide, a source 1 pixel high and a destination with its corners
    // reversed: all are refused.
    const Bad bad[] = {{TRect(0, 0, 1, 200), TRect(0, 0, 100, 50)},
                       {TRect(0, 0, 200, 200), TRect(0, 0, 100, 1)},
                       {TRect(5, 5, 0, 0), TRect(0, 0, 100, 50)}};
    for (const Bad& k : bad) EXPECT_FALSE(CopyRectFit(dst.Canvas(), k.dest, src.Canvas(), k.source));
    EXPECT_FALSE(CopyRectFit(nullptr, TRect(0, 0, 9, 9), src.Canvas(), TRect(0, 0, 9, 9)));
    EXPECT_FALSE(CopyRectFit(dst.Canvas(), TRect(0, 0, 9, 9), nullptr, TRect(0, 0, 9, 9)));

    // Taller than wide into a wide area, with grey margins.
    TBitmap tall(20, 40);
    ClearBitmap(&tall, clBlue);
    TBitmap view(110, 50);
    EXPECT_TRUE(StretchDrawFit(view.Canvas(), TRect(10, 10, 110, 50), &tall, true));
    // s = min(100/20, 40/40) = 1: target (50, 10, 70, 50).
    EXPECT_EQ(InkBox(view, clGray, TRect(10, 10, 110, 50)), TRect(50, 10, 70, 50));
    EXPECT_EQ(CountColour(view, clBlue, view.Canvas()->ClipRect()), 20 * 40);
    EXPECT_EQ(CountColour(view, clGray, view.Canvas()->ClipRect()), 100 * 40 - 20 * 40);
    EXPECT_EQ(view.Canvas()->Pixel(5, 5), clWhite) << "outside the destination untouched";
    EXPECT_FALSE(StretchDrawFit(view.Canvas(), TRect(0, 0, 50, 50), nullptr, true));
}

TEST(ClearBitmapAndStatusPanel, Fill)
{
    TBitmap b(30, 12);
    // The fill must be solid even though the canvas had an empty brush. The system colour has to
    // arrive as the real 0xF0F0F0.
    b.Canvas()->Brush.Style = bsClear;
    ClearBitmap(&b, clBtnFace);
    EXPECT_EQ(CountColour(b, 0xF0F0F0, b.Canvas()->ClipRect()), 30 * 12);
    ClearBitmap(nullptr, clRed);

    TBitmap panel(200, 16);
    panel.Canvas()->Font.SetSize(8);
    // The path is too long for 60 pixels. It has to keep 2 pixels clear at both ends and must not
    // run into the next panel.
    DrawStatusPanelText(panel.Canvas(), clSilver, TRect(0, 0, 60, 16), "/a/long/path/to/some/file.vpr");
    const TRect ink = InkBox(panel, clSilver, TRect(0, 0, 60, 16));
    EXPECT_GE(ink.left, 2);
    EXPECT_LE(ink.right, 58);
    EXPECT_EQ(InkBox(panel, clWhite, TRect(60, 0, 200, 16)), TRect());
    EXPECT_EQ(panel.Canvas()->Pixel(0, 0), clSilver);
}

TEST(DrawLabelBox, FramedBoxRoundTheText)
{
    TBitmap b(80, 30);
    TCanvas* c = b.Canvas();
    c->Brush.Style = bsClear;
    DrawLabelBox(c, 0xFF9844, 10, 5, "21.5");
    // Measured after the call, because DrawLabelBox sets the font height to -9 and the width has
    // to be that of the same font.
    const int w = c->TextWidth("21.5");
    EXPECT_EQ(c->Font.Height, -9);
    // The box is 6 wider than the text and 5 higher than the font, so 14 rows from y = 5; its last
    // row is 5 + 13.
    EXPECT_EQ(InkBox(b, clWhite), TRect(10, 5, 10 + w + 6, 5 + 9 + 5));
    EXPECT_EQ(c->Pixel(10, 5), clBlack);
    EXPECT_EQ(c->Pixel(10 + w + 5, 5 + 13), clBlack);
    EXPECT_EQ(c->Pixel(11, 6), TColor(0xFF9844));
    EXPECT_GT(CountColour(b, clBlack, TRect(13, 6, 13 + w, 5 + 13)), 4) << "text inside";
}

// Two pixels stay untouched, then come a black frame and a white gap of one pixel each. That takes
// 4 pixels per side and leaves 100 x 4 of 108 x 12. A position of 5 of 10 fills 50 columns;
// positions outside the range are limited, and a maximum of 0 fills nothing.
TEST(ProgressBar, FillsAndPositions)
{
    const TRect r(0, 0, 108, 12);  // inner width 100
    struct Case {
        int position, maximum, filled;
    };
    const Case cases[] = {{0, 10, 0}, {5, 10, 50}, {10, 10, 100}, {99, 10, 100}, {3, 0, 0}, {-4, 10, 0}};
    for (const Case& k : cases) {
        TBitmap b(108, 12);
        ClearBitmap(&b, clGray);
        DrawProgressBar(b.Canvas(), clNavy, r, k.position, k.maximum);
        EXPECT_EQ(CountColour(b, clNavy, r), k.filled * 4) << k.position << "/" << k.maximum;
        EXPECT_EQ(CountColour(b, clWhite, TRect(4, 4, 104, 8)), (100 - k.filled) * 4);
        EXPECT_EQ(b.Canvas()->Pixel(2, 2), clBlack);
        EXPECT_EQ(b.Canvas()->Pixel(3, 3), clWhite);
        EXPECT_EQ(b.Canvas()->Pixel(1, 1), clGray);
    }
    struct Pos {
        int x, maximum, expect;
    };
    // Places left of the bar give 0 and places beyond it the maximum. The last case has both
    // numbers near the limit of int, where a 32 bit product would overflow.
    const Pos pos[] = {{-50, 100, 0},
                       {3, 100, 0},
                       {53, 100, 48},
                       {106, 100, 100},
                       {1000, 100, 100},
                       {60, 0, 0},
                       {2000000000, 2000000000, 2000000000}};
    for (const Pos& k : pos) EXPECT_EQ(ProgressBarPosFromX(TRect(0, 0, 108, 12), k.x, k.maximum), k.expect) << k.x;
    EXPECT_EQ(ProgressBarPosFromX(TRect(0, 0, 5, 12), 4, 100), 0) << "too narrow";
}

// The weights are (1 - fx) + (1 - fy), fx + (1 - fy), (1 - fx) + fy and fx + fy. They add up to 4
// for any position, hence the division by 4. At (0, 0) the top channel is (2 * 16 + 64 + 112) / 4
// = 52.
TEST(BlendCornerColours, WeightsAreSumsNotProducts)
{
    const std::uint32_t c00 = 0x102030, c10 = 0x405060, c01 = 0x708090, c11 = 0xA0B0C0;
    auto channel = [](std::uint32_t c, int s) { return int((c >> s) & 0xFF); };
    struct Case {
        float fx, fy;
        float w00, w10, w01, w11;
    };
    const Case cases[] = {
        {0, 0, 2, 1, 1, 0}, {1, 0, 1, 2, 0, 1}, {0, 1, 1, 0, 2, 1}, {1, 1, 0, 1, 1, 2}, {0.5f, 0.5f, 1, 1, 1, 1}};
    for (const Case& k : cases) {
        const std::uint32_t got = BlendCornerColours(k.fx, k.fy, c00, c10, c01, c11);
        for (int s : {16, 8, 0}) {
            // The fraction is dropped and not rounded, separately for each channel.
            const int expect = int((channel(c00, s) * k.w00 + channel(c10, s) * k.w10 + channel(c01, s) * k.w01 +
                                    channel(c11, s) * k.w11) /
                                   4);
            EXPECT_EQ(channel(got, s), expect) << k.fx << "," << k.fy << " shift " << s;
        }
        EXPECT_EQ(got >> 24, 0u);
    }
    // At (0, 0) not c00 itself.
    EXPECT_EQ(BlendCornerColours(0, 0, 0x000000, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF), 0x7F7F7Fu);
}

// With a factor of 2, destination column x lies at x / 2 in the source: column 1 falls halfway
// between the pixels and column 2 on the last one. There is no neighbour beyond that, so the last
// pixel takes its place.
TEST(SmoothStretchBitmap, BlendsNeighboursAndRepeatsAtTheEdges)
{
    // 2 x 2 source, doubled: each destination pixel blends its neighbours.
    TBitmap src(2, 2);
    src.ScanLine(0)[0] = 0x000000;
    src.ScanLine(0)[1] = 0x0000FF;
    src.ScanLine(1)[0] = 0x00FF00;
    src.ScanLine(1)[1] = 0xFF0000;
    TBitmap dst(4, 4);
    EXPECT_TRUE(SmoothStretchBitmap(&dst, TRect(0, 0, 4, 4), &src, TRect(0, 0, 2, 2)));
    auto at = [&](int x, int y) { return dst.ScanLine(y)[x]; };
    // (0,0): fx = fy = 0 inside: (2*c00 + c10 + c01) / 4.
    EXPECT_EQ(at(0, 0), BlendCornerColours(0, 0, 0x000000, 0x0000FF, 0x00FF00, 0xFF0000));
    // In each of the two lower channels one neighbour gives 255 and the others 0: 255 / 4 = 63,
    // which is 0x3F.
    EXPECT_EQ(at(0, 0), 0x003F3Fu);
    // (1,0): sx = 0.5 inside.
    EXPECT_EQ(at(1, 0), BlendCornerColours(0.5f, 0, 0x000000, 0x0000FF, 0x00FF00, 0xFF0000));
    // Last column only (ix = 1): c10 = c00, c11 = c01 = the pixel below.
    EXPECT_EQ(at(2, 0), BlendCornerColours(0, 0, 0x0000FF, 0x0000FF, 0xFF0000, 0xFF0000));
    // Last row only (iy = 1): c01 = c00, c11 = c10.
    EXPECT_EQ(at(0, 2), BlendCornerColours(0, 0, 0x00FF00, 0xFF0000, 0x00FF00, 0xFF0000));
    // Last row and column: the pixel itself.
    EXPECT_EQ(at(3, 3), 0xFF0000u);

    // Only the part of the destination rectangle inside the bitmap is
    // written; source positions outside the source are skipped.
    TBitmap small(3, 3);
    // The rectangle is 8 x 8 and starts at -2, so pixel (2, 2) is 4 steps in and comes from source
    // position 1, the last row and column.
    EXPECT_TRUE(SmoothStretchBitmap(&small, TRect(-2, -2, 6, 6), &src, TRect(0, 0, 2, 2)));
    EXPECT_TRUE(SmoothStretchBitmap(&small, TRect(0, 0, 3, 3), &src, TRect(5, 5, 9, 9)));
    // Still the colour from the first call: the second has its source outside the bitmap and
    // writes nothing, yet succeeds.
    EXPECT_EQ(small.ScanLine(2)[2], 0xFF0000u);
    EXPECT_FALSE(SmoothStretchBitmap(nullptr, TRect(0, 0, 3, 3), &src, TRect(0, 0, 2, 2)));
    EXPECT_FALSE(SmoothStretchBitmap(&small, TRect(0, 0, 3, 3), nullptr, TRect(0, 0, 2, 2)));
    // An empty destination is not an error, unlike a missing bitmap.
    EXPECT_TRUE(SmoothStretchBitmap(&small, TRect(0, 0, 0, 3), &src, TRect(0, 0, 2, 2)));
}
