/*
 * Drawing helpers shared by the views: saving pen and brush, clipped lines and ellipses, aligned
 * text, fitted and smoothed image copies, and small painted controls. Most stand alone and take a
 * null canvas as nothing to do. The ellipse is built from clipped lines and relies on the pen
 * position they leave behind, and both fitting copies take their target from FitTarget. Apart from
 * CanvasState, the helpers don't put back the pen, brush or font settings they change, so a caller
 * that needs them must save them first.
 */
#include "view/draw/CanvasHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/base/Numeric.h"

// Copies the pen and brush settings only; the font and the pen position are not kept. With a null
// canvas nothing is read here.
CanvasState::CanvasState(const TCanvas* canvas)
{
    if (!canvas) return;
    PenWidth = canvas->Pen.Width;
    PenColor = canvas->Pen.Color;
    PenMode = canvas->Pen.Mode;
    PenStyle = canvas->Pen.Style;
    BrushColor = canvas->Brush.Color();
    BrushStyle = canvas->Brush.Style;
}

void CanvasState::Restore(TCanvas* canvas) const
{
    if (!canvas) return;
    canvas->Pen.Width = PenWidth;
    canvas->Pen.Color = PenColor;
    canvas->Pen.Mode = TPenMode(PenMode);
    canvas->Pen.Style = TPenStyle(PenStyle);
    canvas->Brush.SetColor(BrushColor);
    // Written after the colour, so the saved style stands even if setting a colour affects it.
    canvas->Brush.Style = TBrushStyle(BrushStyle);
}

namespace {

// Tells on which side of the rectangle x lies: -1 before it, 0 within, 1 past it. The right edge
// itself counts as past, as does the bottom edge in VerticalCode.
int HorizontalCode(const TRect& r, long long x) { return x < r.left ? -1 : (x >= r.right ? 1 : 0); }

int VerticalCode(const TRect& r, long long y) { return y < r.top ? -1 : (y >= r.bottom ? 1 : 0); }

int ToInt(long long v) { return int(std::clamp<long long>(v, INT_MIN, INT_MAX)); }

}  // namespace

// Draws from the pen position to (x, y), keeping to the part inside clip, and leaves the pen at
// the unclipped (x, y) so that the next segment starts from the true corner. Each end lying
// outside is moved along the line to the edge it crosses, first horizontally and then vertically.
void ClippedLineTo(TCanvas* canvas, const TRect* clip, int x, int y)
{
    if (!canvas) return;
    if (!clip) {
        canvas->LineTo(x, y);
        return;
    }
    const TRect& r = *clip;
    // 64-bit so that products of far-apart coordinates cannot overflow;
    // divisions truncate toward zero as in 32 bits.
    long long x0 = canvas->PenPos().x, y0 = canvas->PenPos().y, x1 = x, y1 = y;
    int h0 = HorizontalCode(r, x0), v0 = VerticalCode(r, y0);
    int h1 = HorizontalCode(r, x1), v1 = VerticalCode(r, y1);
    // A product of 1 means both ends lie beyond the same side, so nothing can be visible. Ends on
    // opposite sides give -1 and go on to be clipped.
    if (h0 * h1 == 1 || v0 * v1 == 1) {
        canvas->MoveTo(x, y);
        return;
    }
    if (h0 || v0 || h1 || v1) {
        // With clip 0..100 both ways, a line from (-50, 20) to (50, 60) gets y0 = 20 + 40 * 50 /
        // 100 = 40 and starts at (0, 40). The vertical code is taken again because the new y may
        // lie on another side than the old one.
        if (h0 != 0 && x0 != x1) {
            const long long xe = h0 < 0 ? r.left : r.right;
            y0 = y0 + (y1 - y0) * (xe - x0) / (x1 - x0);
            x0 = xe;
            h0 = HorizontalCode(r, x0);
            v0 = VerticalCode(r, y0);
        }
        if (v0 != 0 && y0 != y1) {
            const long long ye = v0 < 0 ? r.top : r.bottom;
            x0 = x0 + (x1 - x0) * (ye - y0) / (y1 - y0);
            y0 = ye;
        }
        // The far end is clipped against the start as already moved, which still lies on the same
        // line but for rounding.
        if (h1 != 0 && x0 != x1) {
            const long long xe = h1 < 0 ? r.left : r.right;
            y1 = (y1 - y0) * (xe - x0) / (x1 - x0) + y0;
            x1 = xe;
            h1 = HorizontalCode(r, x1);
            v1 = VerticalCode(r, y1);
        }
        if (v1 != 0 && y0 != y1) {
            const long long ye = v1 < 0 ? r.top : r.bottom;
            x1 = (x1 - x0) * (ye - y0) / (y1 - y0) + x0;
            y1 = ye;
        }
        // Needed only after clipping; otherwise the pen already stands at the start.
        canvas->MoveTo(ToInt(x0), ToInt(y0));
    }
    canvas->LineTo(ToInt(x1), ToInt(y1));
    canvas->MoveTo(x, y);
}

// Approximates the ellipse by straight segments. width and height are full diameters round (cx,
// cy), and the walk begins at the bottom point, where the sine is 0 and the cosine 1.
void DrawClippedEllipse(TCanvas* canvas, const TRect* clip, int cx, int cy, int width, int height)
{
    if (!canvas) return;
    // At least one segment; a bound on the count keeps absurd sizes from
    // stalling the view.
    const long long segments = (static_cast<long long>(width) + height) / 8 + 1;
    // A 100 by 60 ellipse gets 160 / 8 + 1 = 21 segments of about 12 pixels each.
    const int n = int(std::clamp<long long>(segments, 1, 1 << 16));
    const double twoPi = 2.0 * 3.14159265358979323846;
    // Runs to n inclusive: the last point repeats the first and closes the outline.
    for (int i = 0; i <= n; ++i) {
        const double a = i * twoPi / n;
        const int x = TruncToInt(std::sin(a) * width * 0.5 + cx);
        const int y = TruncToInt(std::cos(a) * height * 0.5 + cy);
        if (i == 0)
            canvas->MoveTo(x, y);
        else
            ClippedLineTo(canvas, clip, x, y);
    }
}

// Places text relative to the point (x, y). Horizontally 5 centres it and 4 ends it at x;
// vertically 5 centres it and 2 puts it above y. Any other code starts the text at the point.
// Empty text counts as drawn.
bool DrawAlignedText(TCanvas* canvas, int x, int y, const AnsiString& text, int horizontal, int vertical)
{
    if (!canvas) return false;
    if (text.empty()) return true;
    const int w = canvas->TextWidth(text);
    const int h = std::abs(canvas->Font.Height);
    // A negative font height measures the characters without the leading above them, so the text
    // is raised by a seventh to make up for it: height -14 moves it up 2 pixels.
    if (canvas->Font.Height < 0) y -= h / 7;
    if (horizontal == 5)
        x -= w / 2;
    else if (horizontal == 4)
        x -= w;
    if (vertical == 5)
        y -= h / 2;
    else if (vertical == 2)
        y -= h;
    canvas->TextOut(x, y, text);
    return true;
}

bool DrawTextInRect(TCanvas* canvas, const TRect& rect, const AnsiString& text, unsigned flags)
{
    if (!canvas) return false;
    TRect r = rect;
    return canvas->DrawText(text, r, flags) > 0;
}

namespace {

// Target of the fitting functions: the source size scaled by the smaller
// axis ratio round the destination's centre. False when a side is below 2.
bool FitTarget(const TRect& dest, int sw, int sh, TRect& target)
{
    const int dw = dest.right - dest.left, dh = dest.bottom - dest.top;
    // Also keeps the divisions below from meeting a zero or negative source size.
    if (dw < 2 || dh < 2 || sw < 2 || sh < 2) return false;
    const int cx = int((static_cast<long long>(dest.left) + dest.right) / 2);
    const int cy = int((static_cast<long long>(dest.top) + dest.bottom) / 2);
    // The smaller ratio makes the whole source fit. A 50 x 50 source in a 200 x 100 destination
    // gets min(4, 2) = 2 and fills x 50..150 over the full height.
    const double s = std::min(double(dw) / sw, double(dh) / sh);
    target = TRect(RoundToInt(cx - sw * s * 0.5), RoundToInt(cy - sh * s * 0.5), RoundToInt(sw * s * 0.5 + cx),
                   RoundToInt(sh * s * 0.5 + cy));
    return true;
}

}  // namespace

// Copies sourceRect without distorting it. The margins round the fitted picture keep what they
// showed before.
bool CopyRectFit(TCanvas* dest, const TRect& destRect, const TCanvas* source, const TRect& sourceRect)
{
    if (!dest || !source) return false;
    TRect target;
    if (!FitTarget(destRect, sourceRect.right - sourceRect.left, sourceRect.bottom - sourceRect.top, target))
        return false;
    dest->CopyRect(target, source, sourceRect);
    return true;
}

bool StretchDrawFit(TCanvas* canvas, const TRect& destRect, const TGraphic* graphic, bool fillMargins)
{
    if (!canvas || !graphic) return false;
    TRect t;
    if (!FitTarget(destRect, graphic->Width(), graphic->Height(), t)) return false;
    // The target fills the destination along one axis, so usually only one pair of strips has any
    // area. The brush stays grey afterwards.
    if (fillMargins) {
        const TRect& d = destRect;
        canvas->Brush.SetColor(0x808080);
        canvas->FillRect(TRect(d.left, d.top, d.right, t.top));
        canvas->FillRect(TRect(d.left, t.bottom, d.right, d.bottom));
        canvas->FillRect(TRect(d.left, d.top, t.left, d.bottom));
        canvas->FillRect(TRect(t.right, d.top, d.right, d.bottom));
    }
    canvas->StretchDraw(t, graphic);
    return true;
}

void ClearBitmap(TBitmap* bitmap, TColor color)
{
    if (!bitmap) return;
    TCanvas* c = bitmap->Canvas();
    c->Brush.SetColor(color);
    c->Brush.Style = bsSolid;
    c->FillRect(TRect(0, 0, bitmap->Width(), bitmap->Height()));
}

void DrawStatusPanelText(TCanvas* canvas, TColor color, const TRect& rect, const AnsiString& text)
{
    if (!canvas) return;
    canvas->Brush.SetColor(color);
    canvas->FillRect(rect);
    canvas->Font.Color = clWindowText;
    // The text keeps 2 pixels clear at either side; a path too long for the panel is shortened in
    // its middle, which keeps the file name readable.
    DrawTextInRect(canvas, TRect(rect.left + 2, rect.top, rect.right - 2, rect.bottom), text, DT_PATH_ELLIPSIS);
}

void DrawLabelBox(TCanvas* canvas, TColor color, int x, int y, const AnsiString& text)
{
    if (!canvas) return;
    canvas->Font.Name = "Small Font";
    canvas->Font.SetSize(7);
    canvas->Font.Color = clBlack;
    canvas->Pen.Color = clBlack;
    canvas->Brush.SetColor(color);
    const int w = canvas->TextWidth(text);
    const int h = std::abs(canvas->Font.Height);
    // The box takes its size from the text in the font just set, so the font has to be chosen
    // before measuring.
    canvas->Rectangle(x, y, x + w + 6, y + h + 5);
    canvas->TextOut(x + 3, y + 1, text);
}

// Paints, from outside in, a black and a white ring and then the bar, leaving the outermost 2
// pixels of rect untouched. The bar's room is the width less 8: in a rect 108 wide from 0,
// position 25 of 50 ends at 4 + 100 * 25 / 50 = 54. A maximum of 0 or less shows an empty bar.
void DrawProgressBar(TCanvas* canvas, TColor color, const TRect& rect, int position, int maximum)
{
    if (!canvas) return;
    const TRect& r = rect;
    long long xe = r.left + 4LL;
    if (maximum > 0) {
        // A position below 0 fills nothing rather than painting over the frame.
        const long long p = std::clamp(position, 0, maximum);
        xe += (static_cast<long long>(r.right) - r.left - 8) * p / maximum;
    }
    const int end = int(std::clamp<long long>(xe, INT_MIN, INT_MAX));
    canvas->Brush.SetColor(clBlack);
    canvas->FrameRect(TRect(r.left + 2, r.top + 2, r.right - 2, r.bottom - 2));
    canvas->Brush.SetColor(clWhite);
    canvas->FrameRect(TRect(r.left + 3, r.top + 3, r.right - 3, r.bottom - 3));
    canvas->Brush.SetColor(color);
    canvas->FillRect(TRect(r.left + 4, r.top + 4, end, r.bottom - 4));
    canvas->Brush.SetColor(clWhite);
    canvas->FillRect(TRect(end, r.top + 4, r.right - 4, r.bottom - 4));
}

// Turns a mouse x into a position: left + 3 gives 0 and right - 2 gives maximum, with anything
// beyond held to those ends. A rect 5 pixels wide or less gives 0.
int ProgressBarPosFromX(const TRect& rect, int x, int maximum)
{
    long long p = 0;
    const long long span = static_cast<long long>(rect.right) - rect.left;
    if (span > 5) p = (static_cast<long long>(x) - rect.left - 3) * maximum / (span - 5);
    return int(std::clamp<long long>(p, 0, std::max(maximum, 0)));
}

std::uint32_t BlendCornerColours(float fx, float fy, std::uint32_t c00, std::uint32_t c10, std::uint32_t c01,
                                 std::uint32_t c11)
{
    // Each weight adds the nearness in x and in y instead of multiplying them, so the four sum to
    // 4, hence the division. Even at fx = fy = 0 the pixel itself weighs only 2 of 4 and its right
    // and lower neighbours 1 each: 200 among zeros becomes 100, so an unscaled copy is softened
    // too.
    const float w00 = (1 - fx) + (1 - fy), w01 = (1 - fx) + fy, w10 = fx + (1 - fy), w11 = fx + fy;
    std::uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        const float v = (float((c00 >> shift) & 0xFF) * w00 + float((c01 >> shift) & 0xFF) * w01 +
                         float((c10 >> shift) & 0xFF) * w10 + float((c11 >> shift) & 0xFF) * w11) /
                        4.0f;
        out |= std::uint32_t(std::clamp(TruncToInt(v), 0, 255)) << shift;
    }
    return out;
}

bool SmoothStretchBitmap(TBitmap* dest, const TRect& destRect, const TBitmap* source, const TRect& sourceRect)
{
    if (!dest || !source) return false;
    const int dw = destRect.right - destRect.left, dh = destRect.bottom - destRect.top;
    const int sw = source->Width(), sh = source->Height();
    // An empty size leaves nothing to draw and counts as success.
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return true;
    std::vector<const std::uint32_t*> in(std::size_t(sh), nullptr);
    for (int y = 0; y < sh; ++y) in[std::size_t(y)] = source->ScanLine(y);
    std::vector<std::uint32_t*> out(std::size_t(dest->Height()), nullptr);
    for (int y = 0; y < dest->Height(); ++y) out[std::size_t(y)] = dest->ScanLine(y);

    // Source pixels per destination pixel. Stretching 100 pixels to 400 gives 0.25, so destination
    // offset 10 reads source position 2.5: pixel 2 blended halfway towards pixel 3.
    const float fx = float(sourceRect.right - sourceRect.left) / float(dw);
    const float fy = float(sourceRect.bottom - sourceRect.top) / float(dh);
    // Only the loop bounds are cut to the bitmap. Positions are still reckoned from destRect's own
    // corner, so a partly hidden picture keeps its scale and place.
    const int x0 = std::max(destRect.left, 0), x1 = std::min(destRect.right, dest->Width());
    const int y0 = std::max(destRect.top, 0), y1 = std::min(destRect.bottom, dest->Height());
    for (int y = y0; y < y1; ++y) {
        const float sy = float(sourceRect.top) + float(y - destRect.top) * fy;
        const int iy = TruncToInt(sy);
        // Destination pixels whose source position falls outside the bitmap keep their old colour.
        if (iy < 0 || iy >= sh) continue;
        const std::uint32_t* row = in[std::size_t(iy)];
        const std::uint32_t* below = iy + 1 < sh ? in[std::size_t(iy + 1)] : row;
        std::uint32_t* target = out[std::size_t(y)];
        for (int x = x0; x < x1; ++x) {
            const float sx = float(sourceRect.left) + float(x - destRect.left) * fx;
            const int ix = TruncToInt(sx);
            if (ix < 0 || ix >= sw) continue;
            // At the last column or row the missing neighbours repeat the
            // pixel itself.
            const int ir = ix + 1 < sw ? ix + 1 : ix;
            target[x] = BlendCornerColours(sx - float(ix), sy - float(iy), row[ix], row[ir], below[ix], below[ir]);
        }
    }
    return true;
}
