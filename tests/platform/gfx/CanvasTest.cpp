/*
 * Checks the drawing layer by its pixels: bitmaps, the canvas that paints into them, and image
 * lists. A test sets the canvas's pen, brush or font, draws, and then reads the result back
 * through Pixel, ScanLine, the two helpers below, or a comparison with a second bitmap drawn
 * another way. The canvas keeps its tools and pen position from one call to the next, so the order
 * of statements inside a test matters. Rectangles are half-open: right and bottom are the first
 * column and row outside. Expected text positions are built from widths and heights measured in
 * the same run, not from fixed pixel counts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <QFont>
#include <QImage>

#include "platform/base/Exception.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/ImageList.h"
#include "tests/platform/gfx/GuiTestEnvironment.h"

namespace {

// Bounding box of the pixels that differ from background, (0,0,0,0) when none.
TRect InkBox(TBitmap& b, TColor background)
{
    // The box starts inside out, so the first differing pixel sets all four sides. Right and
    // bottom are stored one past the pixel: a single mark at (2, 3) gives (2, 3, 3, 4).
    TRect box(b.Width(), b.Height(), -1, -1);
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            if (b.Canvas()->Pixel(x, y) != background) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    // A found pixel makes right at least 1, so a negative value means the loops met nothing but
    // background.
    return box.right < 0 ? TRect() : box;
}

// Adds the comparison's 0 or 1 for each pixel of the half-open rectangle. Coordinates past the
// bitmap's edge would read as 0xFFFFFFFF, which equals no plain 24-bit colour, so they would add
// nothing.
int CountColour(TBitmap& b, TColor c, const TRect& r)
{
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) n += b.Canvas()->Pixel(x, y) == c;
    return n;
}

}  // namespace

TEST(Bitmap, NewBitmapIsWhiteWithZeroTopByte)
{
    TBitmap b(3, 2);
    EXPECT_EQ(b.ScanLine(1)[2], 0x00FFFFFFu);
    b.Canvas()->SetPixel(0, 0, 0x0000FF);      // red, 0x00BBGGRR
    EXPECT_EQ(b.ScanLine(0)[0], 0x00FF0000u);  // 0x00RRGGBB
    EXPECT_THROW(b.ScanLine(2), Exception);
    EXPECT_THROW(b.ScanLine(-1), Exception);
    // Growing keeps the old pixels and makes the new ones white. Column 4 is the first outside,
    // and its reading of 0xFFFFFFFF cannot be taken for white, which is 0x00FFFFFF.
    b.SetSize(4, 4);
    EXPECT_EQ(b.Canvas()->Pixel(0, 0), 0x0000FFu);
    EXPECT_EQ(b.Canvas()->Pixel(3, 3), 0xFFFFFFu);
    EXPECT_EQ(b.Canvas()->Pixel(4, 0), TColor(0xFFFFFFFF));
    TBitmap copy(b);
    copy.Canvas()->SetPixel(0, 0, 0);
    EXPECT_EQ(b.Canvas()->Pixel(0, 0), 0x0000FFu) << "copies do not share pixels";
}

TEST(Canvas, LineToLeavesOutItsLastPixelAndMovesThePen)
{
    TBitmap b(10, 10);
    TCanvas* c = b.Canvas();
    c->MoveTo(1, 1);
    c->LineTo(5, 1);
    EXPECT_EQ(c->Pixel(1, 1), clBlack);
    EXPECT_EQ(c->Pixel(4, 1), clBlack);
    EXPECT_EQ(c->Pixel(5, 1), clWhite);
    EXPECT_EQ(c->PenPos(), TPoint(5, 1));
    // Diagonal: the points before the end only.
    c->MoveTo(0, 9);
    c->LineTo(3, 6);
    EXPECT_EQ(c->Pixel(0, 9), clBlack);
    EXPECT_EQ(c->Pixel(2, 7), clBlack);
    EXPECT_EQ(c->Pixel(3, 6), clWhite);
    // The three are (0,9), (1,8) and (2,7). The counted area starts at row 5 to keep the
    // horizontal line in row 1 out of the sum.
    EXPECT_EQ(CountColour(b, clBlack, TRect(0, 5, 10, 10)), 3);
}

TEST(Canvas, LinesFarOutsideCostNothingAndClipAtTheSurface)
{
    TBitmap b(10, 10);
    TCanvas* c = b.Canvas();
    // The ends are 4,000,000,000 apart, more than a 32-bit int can hold, so the length of this
    // line cannot be worked out in plain int. Walking it pixel by pixel would also take billions
    // of steps for the ten that show.
    c->MoveTo(-2000000000, 5);
    c->LineTo(2000000000, 5);
    EXPECT_EQ(CountColour(b, clBlack, TRect(0, 0, 10, 10)), 10);
    EXPECT_EQ(InkBox(b, clWhite), TRect(0, 5, 10, 6));
}

TEST(Canvas, RectangleEllipseAndFillRectExcludeRightAndBottom)
{
    TBitmap b(12, 12);
    TCanvas* c = b.Canvas();
    c->Brush.SetColor(clRed);
    c->Rectangle(2, 3, 7, 9);
    EXPECT_EQ(InkBox(b, clWhite), TRect(2, 3, 7, 9));
    EXPECT_EQ(c->Pixel(6, 8), clBlack) << "last column and row carry the outline";
    EXPECT_EQ(c->Pixel(3, 4), clRed);
    EXPECT_EQ(c->Pixel(5, 7), clRed);
    // The box covers columns 2 to 6 and rows 3 to 8, so it is 5 wide and 6 high. The outline is
    // two rows of 5 plus two columns of 4 between them, 18 pixels with no corner counted twice.
    EXPECT_EQ(CountColour(b, clBlack, TRect(0, 0, 12, 12)), 2 * 5 + 2 * 4);

    TBitmap e(12, 12);
    e.Canvas()->Ellipse(1, 2, 8, 9);
    EXPECT_EQ(InkBox(e, clWhite), TRect(1, 2, 8, 9));
    e.Canvas()->Ellipse(3, 3, 3, 3);  // empty box: nothing
    EXPECT_EQ(InkBox(e, clWhite), TRect(1, 2, 8, 9));

    TBitmap f(6, 6);
    f.Canvas()->Brush.SetColor(clBlue);
    f.Canvas()->FillRect(TRect(1, 1, 4, 3));
    EXPECT_EQ(InkBox(f, clWhite), TRect(1, 1, 4, 3));
    // Of this rectangle only pixel (0, 0) lies on the bitmap, since its right and bottom of 1 are
    // left out.
    f.Canvas()->FillRect(TRect(-5, -5, 1, 1));  // partly outside: clipped
    EXPECT_EQ(f.Canvas()->Pixel(0, 0), clBlue);
}

TEST(Canvas, ClearPenFillsOnePixelLessAndFrameRectUsesTheBrush)
{
    TBitmap b(10, 10);
    TCanvas* c = b.Canvas();
    c->Pen.Style = psClear;
    c->Brush.SetColor(clGreen);
    c->Rectangle(1, 1, 6, 6);
    // Without an outline the fill stops at column and row 4. The same call with a visible pen
    // would reach 5, as the last column and row belong to the outline.
    EXPECT_EQ(InkBox(b, clWhite), TRect(1, 1, 5, 5));

    TBitmap f(10, 10);
    // Pen and brush differ in colour so that a frame drawn with the wrong tool shows up in the
    // count of blue pixels below.
    f.Canvas()->Pen.Color = clRed;
    f.Canvas()->Brush.SetColor(clBlue);
    f.Canvas()->FrameRect(TRect(2, 2, 8, 7));
    EXPECT_EQ(InkBox(f, clWhite), TRect(2, 2, 8, 7));
    // The frame is 6 wide and 5 high: two rows of 6 and two columns of 3 between them, 18 pixels.
    EXPECT_EQ(CountColour(f, clBlue, TRect(0, 0, 10, 10)), 2 * 6 + 2 * 3);
    EXPECT_EQ(f.Canvas()->Pixel(4, 4), clWhite) << "inside stays";
    f.Canvas()->Brush.Style = bsClear;
    f.Canvas()->FrameRect(TRect(0, 0, 10, 10));
    EXPECT_EQ(f.Canvas()->Pixel(0, 0), clWhite) << "a clear brush frames nothing";
    // Because SetColor also turns the style back to solid, code that wants a clear brush must set
    // bsClear after the colour, not before it.
    f.Canvas()->Brush.SetColor(clRed);
    EXPECT_EQ(f.Canvas()->Brush.Style, bsSolid) << "a colour makes the brush solid";
    f.Canvas()->FrameRect(TRect(0, 0, 10, 10));
    EXPECT_EQ(f.Canvas()->Pixel(0, 0), clRed);
}

TEST(Canvas, XorAndNotXorTwiceRestoreThePixels)
{
    for (TPenMode mode : {pmXor, pmNotXor}) {
        TBitmap b(16, 16);
        TCanvas* c = b.Canvas();
        // The factor is odd, so the 256 products stay distinct after the cut to 24 bits. Each
        // pixel thus has a value of its own, and one restored from the wrong place would be
        // noticed.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) c->SetPixel(x, y, TColor((x * 16 + y) * 0x010203 & 0xFFFFFF));
        const TBitmap before(b);
        c->Pen.Mode = mode;
        c->Pen.Color = 0x3366CC;
        // With a clear brush the rectangle and ellipse contribute their outlines alone.
        c->Brush.Style = bsClear;
        const std::vector<TPoint> poly{{1, 1}, {14, 3}, {9, 14}, {2, 10}};
        auto draw = [&] {
            // The lines move the pen, so both runs must start with this MoveTo; otherwise the
            // second run's first line would begin elsewhere and not undo the first. Where shapes
            // cross, a pixel may change several times in one run, but two equal runs make the
            // total even, and an even number of changes gives back the old value.
            c->MoveTo(0, 0);
            c->LineTo(15, 15);
            c->LineTo(15, 0);
            c->LineTo(0, 15);
            c->Rectangle(3, 3, 12, 9);
            c->Ellipse(4, 2, 13, 15);
            c->Polyline(poly);
        };
        draw();
        // Guards the comparison below: if drawing did nothing at all, the pixels would match
        // without proving anything. Pixel (0, 0) is touched once per run, by the start of the
        // first line.
        EXPECT_NE(b.ScanLine(0)[0], before.ScanLine(0)[0]);
        draw();
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(b.ScanLine(y)[x], before.ScanLine(y)[x]) << "mode " << int(mode) << " at " << x << "," << y;
    }
    TBitmap one(2, 1);
    one.Canvas()->Pen.Mode = pmNotXor;
    one.Canvas()->Pen.Color = clWhite;
    one.Canvas()->MoveTo(0, 0);
    // The end pixel is left out, so ending at x = 2 covers both pixels of the two-pixel row.
    one.Canvas()->LineTo(2, 0);
    EXPECT_EQ(one.Canvas()->Pixel(0, 0), clWhite) << "~(white ^ white) is white";
    one.Canvas()->Pen.Color = clBlack;
    one.Canvas()->MoveTo(0, 0);
    one.Canvas()->LineTo(2, 0);
    EXPECT_EQ(one.Canvas()->Pixel(1, 0), clBlack) << "~(black ^ white) is black";
}

TEST(Canvas, WidePenModesKeepTheTopByteZero)
{
    TBitmap b(20, 20);
    TCanvas* c = b.Canvas();
    c->Pen.Width = 3;
    c->Pen.Mode = pmXor;
    c->Pen.Color = clWhite;
    c->MoveTo(2, 10);
    c->LineTo(17, 10);
    // White xor white is 0, so the line shows black on the new bitmap.
    EXPECT_EQ(c->Pixel(10, 10), clBlack);
    // A mode applied to all 32 bits could set the top byte. The scan line values would then no
    // longer equal plain 0x00RRGGBB numbers, which other tests here compare them with.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) ASSERT_EQ(b.ScanLine(y)[x] >> 24, 0u);
}

TEST(Canvas, DottedPenPaintsItsGapsWithASolidBrush)
{
    TBitmap b(12, 2);
    TCanvas* c = b.Canvas();
    c->Pen.Style = psDot;
    c->Pen.Color = clWhite;
    c->Brush.SetColor(clBlack);
    c->MoveTo(0, 0);
    c->LineTo(12, 0);
    std::string row;
    for (int x = 0; x < 12; ++x) row += c->Pixel(x, 0) == clWhite ? 'w' : 'b';
    // Dots and gaps are 3 pixels each, starting with a dot. The black gaps come from the brush, as
    // the bitmap itself is white.
    EXPECT_EQ(row, "wwwbbbwwwbbb");
    c->Brush.Style = bsClear;
    c->Pen.Color = clRed;
    c->MoveTo(0, 1);
    c->LineTo(6, 1);
    EXPECT_EQ(c->Pixel(1, 1), clRed);
    // Column 4 lies in the first gap, columns 3 to 5, so it keeps the bitmap's white.
    EXPECT_EQ(c->Pixel(4, 1), clWhite) << "clear brush leaves the gaps";
}

TEST(Canvas, TextOutPlacesTheCellAndFillsItsBackground)
{
    TBitmap b(80, 30);
    TCanvas* c = b.Canvas();
    c->Font.Name = "Small Fonts";
    c->Font.SetSize(7);
    // Consistent with 96 dots per inch: 7 * 96 / 72 is 9.33, rounded to 9, and 9 * 72 / 96 is
    // 6.75, rounded back to 7. The minus sign marks a character height, where a positive value is
    // a cell height.
    EXPECT_EQ(c->Font.Height, -9);
    EXPECT_EQ(c->Font.Size(), 7);
    c->Font.Color = clBlack;
    c->Brush.SetColor(clYellow);
    const int w = c->TextWidth("123"), h = c->TextHeight("123");
    ASSERT_GT(w, 0);
    ASSERT_GE(h, 9);
    c->TextOut(5, 4, "123");
    EXPECT_EQ(InkBox(b, clWhite), TRect(5, 4, 5 + w, 4 + h));
    EXPECT_GT(CountColour(b, clBlack, TRect(5, 4, 5 + w, 4 + h)), 5) << "glyphs in the font colour";
    // The two counts together fill the whole cell, so a single blended pixel at a glyph's edge
    // would make the sum fall short.
    EXPECT_EQ(CountColour(b, clYellow, TRect(5, 4, 5 + w, 4 + h)) + CountColour(b, clBlack, TRect(5, 4, 5 + w, 4 + h)),
              w * h)
        << "no anti-aliased shades";
    EXPECT_EQ(c->PenPos(), TPoint(5 + w, 4));

    TBitmap clear(80, 30);
    clear.Canvas()->Font = c->Font;
    clear.Canvas()->Brush.Style = bsClear;
    clear.Canvas()->TextOut(5, 4, "123");
    EXPECT_EQ(CountColour(clear, clYellow, clear.Canvas()->ClipRect()), 0);
    // With no background painted the ink is just the glyphs, which may be smaller than the cell.
    // That is why these are limits and not an exact rectangle.
    const TRect ink = InkBox(clear, clWhite);
    EXPECT_GE(ink.left, 5);
    EXPECT_GE(ink.top, 4);
    EXPECT_LE(ink.bottom, 4 + h);
}

// Measures are kept per font: a change of style measures afresh, and a long
// run of different texts is still measured right.
TEST(Canvas, TextMeasuresFollowTheFont)
{
    TBitmap b(10, 10);
    TCanvas* c = b.Canvas();
    c->Font.SetSize(8);
    const int plain = c->TextWidth("WWWW 0000");
    c->Font.Style = fsBold;
    const int bold = c->TextWidth("WWWW 0000");
    EXPECT_GT(bold, plain);
    c->Font.Style = 0;
    EXPECT_EQ(c->TextWidth("WWWW 0000"), plain);
    const int one = c->TextWidth("0");
    // No kerning: a text is as wide as its parts.
    for (int i = 1; i <= 200; ++i) {
        // Each pass measures texts of changing length: i = 1 gives two zeros and "1", i = 39 gives
        // forty zeros and "39", i = 40 gives one zero and "40". No joined text occurs twice,
        // because the number never starts with a zero.
        const std::string zeros(std::size_t(i % 40 + 1), '0'), number = std::to_string(i);
        ASSERT_EQ(c->TextWidth(zeros + number), c->TextWidth(zeros) + c->TextWidth(number)) << i;
    }
    // Measured again after hundreds of other texts, to show that the long run has not disturbed an
    // earlier result.
    EXPECT_EQ(c->TextWidth("0"), one);
}

// The glyphs drawn follow every change of the font: each drawing matches a
// fresh canvas's with the same font.
TEST(Canvas, DrawnTextFollowsTheFont)
{
    // The whole canvas is filled before the text is drawn, so nothing from the previous font stays
    // on the reused bitmap to spoil the comparison.
    const auto draw = [](TCanvas* c, const TFont& font) {
        c->Font = font;
        c->Font.Color = clBlack;
        c->Brush.SetColor(clWhite);
        c->FillRect(c->ClipRect());
        c->TextOut(2, 2, "W0 W0");
    };
    TFont plain;
    plain.SetSize(8);
    // The last two both use the number 14 but mean different things: SetSize takes a point size,
    // while a positive Height is a height in pixels of the whole cell.
    TFont bold = plain, mono = plain, large = plain, cell = plain;
    bold.Style = fsBold;
    mono.Name = "Courier New";
    large.SetSize(14);
    cell.Height = 14;
    TBitmap reused(120, 40);
    // The plain font comes back after the bold one and again at the end, so returning to an
    // earlier font is tested as well as changing to a new one.
    for (const TFont* font : {&plain, &bold, &plain, &mono, &large, &cell, &plain}) {
        TBitmap fresh(120, 40);
        draw(fresh.Canvas(), *font);
        draw(reused.Canvas(), *font);
        EXPECT_EQ(reused.Image(), fresh.Image()) << font->Name << " " << font->Height << " " << int(font->Style);
    }
}

// A label drawn a second time in the same font comes from the mask the
// first drawing left: in another colour, at another place, cut by the
// image's edges or a clip rectangle, it sets the same pixels and reports the
// same touched area as drawing it afresh.
TEST(Canvas, TextDrawnAgainFromItsMaskMatchesAFreshDrawing)
{
    struct Case {
        const char* what;
        unsigned char style;
        int x, y;
        TColor colour;
        bool clipped;
    };
    const Case cases[] = {
        {"plain", 0, 5, 4, clBlack, false},
        {"bold in red", fsBold, 7, 9, clRed, false},
        {"italic underlined", fsItalic | fsUnderline, 3, 3, TColor(0x00FF8040), false},
        {"over the left and top edges", 0, -6, -5, clWhite, false},
        {"over the right and bottom edges", fsBold, 100, 30, clBlue, false},
        {"clipped", fsItalic, 10, 6, clBlack, true},
    };
    // Drawing leaves the brush clear, so it must be solid again before the fill can cover old
    // text. The area the fill touched is taken and dropped here, so that the one read at the end
    // belongs to the text.
    const auto clear = [](TBitmap& b) {
        b.Canvas()->Brush.Style = bsSolid;
        b.Canvas()->Brush.SetColor(TColor(0x00336699));
        b.Canvas()->FillRect(b.Canvas()->ClipRect());
        b.Canvas()->TakeTouched();
    };
    // Holds the background alone. Comparing with it shows that the cases near the edges still
    // leave something visible, since two empty images would be equal too.
    TBitmap blank(120, 40);
    clear(blank);
    for (const Case& c : cases) {
        const auto draw = [&](TCanvas* canvas, int x, int y, TColor colour) {
            canvas->Font.SetSize(9);
            canvas->Font.Style = c.style;
            canvas->Font.Color = colour;
            canvas->Brush.Style = bsClear;
            if (!c.clipped) {
                canvas->TextOut(x, y, "Ar1 -12.5 W");
                return;
            }
            // For the clipped case at (10, 6) this is (14, 8, 50, 15), 36 by 7 pixels. Size 9
            // means characters about 12 pixels high, so the text is too tall for it and gets cut.
            TRect r(x + 4, y + 2, x + 40, y + 9);
            canvas->DrawText("Ar1 -12.5 W", r, DT_SINGLELINE);
        };
        TBitmap fresh(120, 40), reused(120, 40);
        clear(fresh);
        clear(reused);
        // This drawing serves to leave the mask, and its pixels are wiped straight after. A mask
        // that wrongly kept its colour or place would show as green or shifted text in the next
        // drawing.
        draw(reused.Canvas(), 20, 15, clGreen);
        clear(reused);
        draw(fresh.Canvas(), c.x, c.y, c.colour);
        draw(reused.Canvas(), c.x, c.y, c.colour);
        EXPECT_EQ(reused.Image(), fresh.Image()) << c.what;
        EXPECT_EQ(reused.Canvas()->TakeTouched(), fresh.Canvas()->TakeTouched()) << c.what;
        EXPECT_NE(fresh.Image(), blank.Image()) << c.what << ": something was drawn";
    }
}

TEST(Canvas, FontNamesMapOntoTheSameFacesAtFixedSizes)
{
    TBitmap b(10, 10);
    TCanvas* c = b.Canvas();
    c->Font.SetSize(8);
    c->Font.Name = "MS Sans Serif";
    const int sans = c->TextWidth("0000.000");
    c->Font.Name = "Small Font";  // not installed: falls back to the same face
    EXPECT_EQ(c->TextWidth("0000.000"), sans);
    c->Font.Name = "Arial";
    EXPECT_EQ(c->TextWidth("0000.000"), sans);
    c->Font.Name = "Arial Narrow";
    EXPECT_LT(c->TextWidth("0000.000"), sans) << "the condensed face";
    c->Font.Name = "Courier New";
    // The letters differ greatly in width in a proportional face, so equal sums point to a
    // monospaced one.
    EXPECT_EQ(c->TextWidth("iiii"), c->TextWidth("MMMM")) << "monospaced";
    EXPECT_EQ(c->QtFont().family(), QString("DejaVu Sans Mono"));
    c->Font.Name = "Arial";
    c->Font.SetSize(16);
    EXPECT_GT(c->TextWidth("0000.000"), sans);
    EXPECT_EQ(c->TextWidth("000"), 3 * c->TextWidth("0")) << "no kerning";
    // A positive height is the cell height.
    c->Font.Height = 20;
    EXPECT_NEAR(c->TextHeight("0"), 20, 1);
}

TEST(Canvas, DrawTextAlignsClipsAndShortens)
{
    TBitmap b(200, 40);
    TCanvas* c = b.Canvas();
    c->Font.Name = "MS Sans Serif";
    c->Font.SetSize(8);
    const int w = c->TextWidth("abc"), h = c->TextHeight("abc");
    struct Case {
        unsigned flags;
        TRect ink;
    };
    const TRect r(10, 5, 110, 35);
    // The aqua background fills the text's cell, so the ink box is exactly that cell. Centring
    // uses whole-number division: a width of 21 in the 100 available would give (100 - 21) / 2 =
    // 39 on the left, and the odd pixel goes to the right.
    const Case cases[] = {
        {DT_LEFT | DT_SINGLELINE, TRect(10, 5, 10 + w, 5 + h)},
        {DT_RIGHT | DT_SINGLELINE, TRect(110 - w, 5, 110, 5 + h)},
        {DT_CENTER | DT_SINGLELINE, TRect(10 + (100 - w) / 2, 5, 10 + (100 - w) / 2 + w, 5 + h)},
        {DT_CENTER | DT_VCENTER | DT_SINGLELINE,
         TRect(10 + (100 - w) / 2, 5 + (30 - h) / 2, 10 + (100 - w) / 2 + w, 5 + (30 - h) / 2 + h)},
        {DT_BOTTOM | DT_SINGLELINE, TRect(10, 35 - h, 10 + w, 35)},
    };
    for (const Case& k : cases) {
        TBitmap t(200, 40);
        t.Canvas()->Font = c->Font;
        t.Canvas()->Brush.SetColor(clAqua);
        // DrawText takes the rectangle by reference and can change it, as DT_CALCRECT does below,
        // so each case gets its own copy.
        TRect rr = r;
        EXPECT_GT(t.Canvas()->DrawText("abc", rr, k.flags), 0);
        EXPECT_EQ(InkBox(t, clWhite), k.ink) << "flags " << k.flags;
    }

    TRect calc(0, 0, 1, 1);
    // The rectangle grows from 1 x 1 to the widest line by two lines. "abcabc" is exactly 2 * w
    // because text is not kerned, and the return value is the height.
    EXPECT_EQ(c->DrawText("abc\nabcabc", calc, DT_CALCRECT), 2 * h);
    EXPECT_EQ(calc, TRect(0, 0, 2 * w, 2 * h));
    // The canvas has served for measuring alone up to here, so the bitmap must still be blank. The
    // check has to stay ahead of the drawing below, which uses the same bitmap.
    EXPECT_EQ(InkBox(b, clWhite), TRect()) << "calculating draws nothing";
    TRect none(0, 0, 50, 20);
    EXPECT_EQ(c->DrawText("", none, DT_SINGLELINE), 0);

    // A long text is clipped to the rectangle, or shortened with an ellipsis.
    c->Brush.SetColor(clAqua);
    TRect narrow(10, 5, 40, 25);
    c->DrawText("a rather long line of text", narrow, DT_SINGLELINE);
    // The background is cut at column 40 together with the text, so the ink is as wide as the
    // rectangle but just one line high.
    EXPECT_EQ(InkBox(b, clWhite), TRect(10, 5, 40, 5 + h));
}

TEST(Canvas, EllipsisKeepsTheFileNameOfAPath)
{
    TBitmap b(300, 20);
    TCanvas* c = b.Canvas();
    c->Font.Name = "MS Sans Serif";
    c->Font.SetSize(8);
    const std::string path = "/home/user/projects/thermograms/2024/hall.vpr";
    const int full = c->TextWidth(path);
    // The rectangle below is exactly as wide as this tail plus "/hom", so one more character of
    // the path's start would not fit.
    const int fileW = c->TextWidth(".../hall.vpr");
    // Path ellipsis: the drawing equals the text "<start>.../hall.vpr".
    TRect r(0, 0, fileW + c->TextWidth("/hom"), 20);
    // If the whole path fitted, nothing would be shortened and the test would check the wrong
    // thing.
    ASSERT_LT(r.right, full);
    TBitmap expect(300, 20);
    expect.Canvas()->Font = c->Font;
    TRect r2 = r;
    expect.Canvas()->DrawText("/hom.../hall.vpr", r2, DT_SINGLELINE | DT_NOPREFIX);
    c->DrawText(path, r, DT_SINGLELINE | DT_PATH_ELLIPSIS);
    EXPECT_EQ(b.Image(), expect.Image());
    // End ellipsis keeps the start.
    TBitmap endB(300, 20), endExpect(300, 20);
    endB.Canvas()->Font = c->Font;
    endExpect.Canvas()->Font = c->Font;
    // Sized to hold eight characters of the path and the dots, with nothing to spare. Two copies
    // are used because DrawText takes its rectangle by reference.
    TRect e(0, 0, c->TextWidth("/home/us..."), 20), e2 = e;
    endB.Canvas()->DrawText(path, e, DT_SINGLELINE | DT_END_ELLIPSIS);
    endExpect.Canvas()->DrawText("/home/us...", e2, DT_SINGLELINE);
    EXPECT_EQ(endB.Image(), endExpect.Image());
    // Mnemonic ampersands go unless DT_NOPREFIX.
    TBitmap amp(100, 20), plain(100, 20);
    TRect a(0, 0, 100, 20), p(0, 0, 100, 20);
    // "&&" becomes one ampersand and the single one before "File" disappears. The images must be
    // equal, so no underline may appear beneath the F either.
    amp.Canvas()->DrawText("R&&D &File", a, DT_SINGLELINE);
    plain.Canvas()->DrawText("R&D File", p, DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(amp.Image(), plain.Image());
}

TEST(Canvas, StretchDrawCopyRectAndImageLists)
{
    TBitmap src(2, 2);
    src.Canvas()->SetPixel(0, 0, clRed);
    src.Canvas()->SetPixel(1, 0, clLime);
    src.Canvas()->SetPixel(0, 1, clBlue);
    src.Canvas()->SetPixel(1, 1, clBlack);
    TBitmap dst(8, 8);
    // Each source pixel becomes a 2 x 2 block: red at columns and rows 2 to 3, lime to its right,
    // blue below it, and black at columns and rows 4 to 5.
    dst.Canvas()->StretchDraw(TRect(2, 2, 6, 6), &src);
    EXPECT_EQ(InkBox(dst, clWhite), TRect(2, 2, 6, 6));
    EXPECT_EQ(dst.Canvas()->Pixel(3, 3), clRed);
    EXPECT_EQ(dst.Canvas()->Pixel(4, 3), clLime);
    EXPECT_EQ(dst.Canvas()->Pixel(3, 4), clBlue);
    EXPECT_EQ(dst.Canvas()->Pixel(5, 5), clBlack);
    TBitmap copy(8, 8);
    copy.Canvas()->CopyRect(TRect(0, 0, 2, 2), dst.Canvas(), TRect(4, 4, 6, 6));
    EXPECT_EQ(copy.Canvas()->Pixel(1, 1), clBlack);
    EXPECT_EQ(copy.Canvas()->Pixel(0, 0), clBlack);
    EXPECT_EQ(copy.Canvas()->Pixel(2, 2), clWhite);

    // Two 3 x 2 icons in one strip; magenta is transparent.
    TBitmap strip(6, 2);
    strip.Canvas()->Brush.SetColor(clFuchsia);
    strip.Canvas()->FillRect(TRect(0, 0, 6, 2));
    strip.Canvas()->SetPixel(1, 0, clRed);
    strip.Canvas()->SetPixel(4, 1, clBlue);
    TImageList list(3, 2);
    // The 6-pixel strip is cut into 6 / 3 = 2 images, and the result is the index of the first one
    // added.
    EXPECT_EQ(list.AddMasked(&strip, clFuchsia), 0);
    EXPECT_EQ(list.Count(), 2);
    TBitmap target(5, 5);
    // The blue pixel at (4, 1) of the strip is (1, 1) within icon 1, so drawing at (1, 1) puts it
    // at (2, 2). Icon 0's red pixel, drawn from x = -2, lands at x = -1. That leaves 24 of the 25
    // pixels white.
    list.Draw(target.Canvas(), 1, 1, 1);
    list.Draw(target.Canvas(), -2, 0, 0);
    list.Draw(target.Canvas(), 0, 0, 7);  // no such image
    EXPECT_EQ(target.Canvas()->Pixel(2, 2), clBlue);
    EXPECT_EQ(target.Canvas()->Pixel(0, 0), clWhite) << "icon 0's red pixel lies left of the canvas";
    EXPECT_EQ(CountColour(target, clWhite, TRect(0, 0, 5, 5)), 24);
    TBitmap one;
    // The empty bitmap takes the icon's size, and the transparent pixels come out white instead of
    // magenta.
    EXPECT_TRUE(list.GetBitmap(0, &one));
    EXPECT_EQ(one.Width(), 3);
    EXPECT_EQ(one.Canvas()->Pixel(1, 0), clRed);
    EXPECT_EQ(one.Canvas()->Pixel(0, 0), clWhite);
    EXPECT_FALSE(list.GetBitmap(2, &one));
}

// Each target pixel takes the source pixel under its centre: enlarged,
// shrunk, mirrored, partly off the source, clipped by the target, and from
// an image with alpha whose mostly transparent pixels are left out.
TEST(Canvas, StretchTakesTheSourcePixelUnderEachCentre)
{
    QImage withAlpha(7, 5, QImage::Format_ARGB32);
    // Where x + y is a multiple of 3 the alpha is 0x40, below the 0x80 at which a pixel counts as
    // drawn.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) withAlpha.setPixel(x, y, qRgba(x * 30, y * 40, 200, (x + y) % 3 ? 255 : 0x40));
    const QImage opaque = withAlpha.convertToFormat(QImage::Format_RGB32);
    const QImage* const images[] = {&opaque, &withAlpha};
    const struct {
        TRect dest, src;
    } cases[] = {
        {TRect(1, 1, 15, 11), TRect(0, 0, 7, 5)},     // enlarged
        {TRect(0, 0, 3, 2), TRect(0, 0, 7, 5)},       // shrunk
        {TRect(12, 9, -2, -1), TRect(0, 0, 7, 5)},    // mirrored, off the target's left and top
        {TRect(2, 3, 14, 9), TRect(-2, 1, 9, 4)},     // partly off the source
        {TRect(5, 5, 30, 30), TRect(1, 1, 6, 5)},     // beyond the target's right and bottom
        {TRect(0, 0, 16, 12), TRect(6, 4, -1, -1)},  // the source mirrored
    };
    for (const auto& c : cases) {
        for (const QImage* image : images) {
            TBitmap target(16, 12);
            target.Canvas()->DrawImage(c.dest, *image, c.src);
            // The sizes keep their sign: a mirrored rectangle such as 12 to -2 gives -14, and the
            // division below then runs the other way by itself.
            const int dw = c.dest.right - c.dest.left, dh = c.dest.bottom - c.dest.top;
            const int sw = c.src.right - c.src.left, sh = c.src.bottom - c.src.top;
            int wrong = 0;
            for (int y = 0; y < 12; ++y)
                for (int x = 0; x < 16; ++x) {
                    // White is the untouched target, so it stays expected outside the destination,
                    // off the source and under mostly transparent pixels.
                    std::uint32_t want = 0xFFFFFF;
                    const bool inX = x >= std::min(c.dest.left, c.dest.right) && x < std::max(c.dest.left, c.dest.right);
                    const bool inY = y >= std::min(c.dest.top, c.dest.bottom) && y < std::max(c.dest.top, c.dest.bottom);
                    // Enlarging 7 columns to 14 from x = 1: at x = 14 the centre gives 13.5 / 14 *
                    // 7 = 6.75, so column 6. With the source mirrored from 6 to -1, x = 0 gives
                    // 0.5 / 16 * -7 = -0.22, and floor makes that -1, so column 5. A plain cast
                    // would round towards zero and pick column 6.
                    const int sx = c.src.left + int(std::floor((x + 0.5 - c.dest.left) / dw * sw));
                    const int sy = c.src.top + int(std::floor((y + 0.5 - c.dest.top) / dh * sh));
                    if (inX && inY && sx >= 0 && sx < 7 && sy >= 0 && sy < 5) {
                        const QRgb p = image->pixel(sx, sy);
                        if (!image->hasAlphaChannel() || qAlpha(p) >= 0x80) want = p & 0xFFFFFF;
                    }
                    // The counter rises on mismatches alone and starts afresh for each image, so
                    // one bad case reports three pixels at most instead of nearly two hundred.
                    if (target.ScanLine(y)[x] != want && wrong++ < 3)
                        ADD_FAILURE() << "dest " << c.dest.left << "," << c.dest.top << " alpha "
                                      << image->hasAlphaChannel() << " at (" << x << ", " << y << ") " << std::hex
                                      << target.ScanLine(y)[x] << " != " << want;
                }
        }
    }
}

TEST(Canvas, SystemColoursResolve)
{
    EXPECT_EQ(ColorToRGB(clBtnFace), 0xF0F0F0u);
    EXPECT_EQ(ColorToRGB(clWindowText), 0x000000u);
    EXPECT_EQ(ColorToRGB(0x123456), 0x123456u);
    TBitmap b(1, 1);
    // The brush is given the system colour itself, and the scan line must hold its resolved value.
    // The grey has three equal bytes, so the different byte orders of TColor and ScanLine do not
    // matter here.
    b.Canvas()->Brush.SetColor(clBtnFace);
    b.Canvas()->FillRect(TRect(0, 0, 1, 1));
    EXPECT_EQ(b.ScanLine(0)[0], 0x00F0F0F0u);
}
