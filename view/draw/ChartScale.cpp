/*
 * Lays out a chart page and draws the axes, captions and curve parts that charts share. Positions
 * come from a ChartLayout, whose line height and margins are measured with the canvas's current
 * font, so the font must be set before the layout is made. A scale takes two steps: a tick
 * function turns a value range into pixel positions and labels with the help of ChooseStep, then
 * DrawBottomScale or DrawSideScale paints that list. Pen and brush changes made here are not
 * undone.
 */
#include "view/draw/ChartScale.h"

#include <cmath>
#include <cstdlib>

#include "core/text/NumberFormat.h"
#include "core/text/Units.h"
#include "platform/base/Numeric.h"
#include "view/draw/CanvasHelpers.h"

namespace {

constexpr TColor GridColour = 0xE0E0E0;

}  // namespace

// Walks on while the next entry is still larger than minimum, so an exact match stays one entry
// above: with IndexSteps, 30 gives 50, 50 gives 100, and 22 gives 50 because 20 stops the walk
// before 25. A minimum above the first entry still gets that entry, so the step can be smaller
// than asked for.
double ChooseStep(std::span<const double> table, double minimum)
{
    if (table.empty() || table[0] == 0) return 1;
    std::size_t i = 0;
    while (i + 1 < table.size() && table[i + 1] != 0 && minimum < table[i + 1]) ++i;
    return table[i];
}

int ChartLineHeight(const TCanvas* canvas) { return std::abs(canvas->Font.Height) * 5 / 4; }

ChartLayout MakeChartLayout(const TCanvas* canvas, const TRect& rect, const AnsiString& labelTemplate)
{
    ChartLayout L;
    L.R = rect;
    L.fh = ChartLineHeight(canvas);
    const int tw = canvas->TextWidth(labelTemplate);
    const int side = L.fh / 2 + tw;
    // With a font height of -12, fh is 15: 30 pixels above, 45 below, and 7 plus the label width
    // at each side.
    L.P = TRect(rect.left + side, rect.top + 2 * L.fh, rect.right - side, rect.bottom - 3 * L.fh);
    return L;
}

const char* TemperatureUnitName(int unit)
{
    // The range is tested before the cast, since 256 would wrap to 0 in a byte.
    return ShownUnitSymbol(unit >= 0 && unit <= tuCodes ? byte(unit) : byte(tuCelsius));
}

void UsePlainPen(TCanvas* canvas)
{
    canvas->Pen.Width = 1;
    canvas->Pen.Mode = pmCopy;
    canvas->Pen.Style = psSolid;
}

void DrawPlotFrame(TCanvas* canvas, const ChartLayout& L)
{
    canvas->Brush.SetColor(clBlack);
    canvas->Brush.Style = bsSolid;
    // FrameRect paints with the brush and leaves out its right and bottom edges, so the lines fall
    // on P.right and P.bottom themselves. The brush stays solid black afterwards.
    canvas->FrameRect(TRect(L.P.left - 1, L.P.top - 1, L.P.right + 1, L.P.bottom + 1));
}

void DrawBottomCaptions(TCanvas* canvas, const ChartLayout& L, int y, const AnsiString& text)
{
    DrawAlignedText(canvas, (L.R.left + L.P.left) / 2, y, text, 5, 1);
    DrawAlignedText(canvas, (L.R.right + L.P.right) / 2, y, text, 5, 1);
}

void DrawSideCaptions(TCanvas* canvas, const ChartLayout& L, int y, const AnsiString& text)
{
    DrawAlignedText(canvas, (L.R.left + L.P.left) / 2, y, text, 5, 5);
    DrawAlignedText(canvas, (L.R.right + L.P.right) / 2, y, text, 5, 5);
}

void DrawBottomScale(TCanvas* canvas, const ChartLayout& L, const std::vector<ScaleTick>& ticks, bool grid)
{
    for (const ScaleTick& t : ticks) {
        const int x = t.Pos;
        if (x < L.P.left || x > L.P.right) continue;
        // A grid line at P.right would paint grey over the frame.
        if (grid && x != L.P.right) {
            canvas->Pen.Color = GridColour;
            canvas->MoveTo(x, L.P.top);
            canvas->LineTo(x, L.P.bottom);
        }
        canvas->Pen.Color = clBlack;
        canvas->MoveTo(x, L.P.bottom);
        canvas->LineTo(x, L.P.bottom + L.fh / 3);
        DrawAlignedText(canvas, x, L.P.bottom + L.fh / 2, t.Label, 5, 1);
    }
}

void DrawSideScale(TCanvas* canvas, const ChartLayout& L, const std::vector<ScaleTick>& ticks, bool grid)
{
    for (const ScaleTick& t : ticks) {
        const int y = t.Pos;
        if (y < L.P.top || y > L.P.bottom) continue;
        if (grid && y != L.P.bottom) {
            canvas->Pen.Color = GridColour;
            canvas->MoveTo(L.P.left + 1, y);
            canvas->LineTo(L.P.right, y);
        }
        canvas->Pen.Color = clBlack;
        canvas->MoveTo(L.P.left - L.fh / 3, y);
        canvas->LineTo(L.P.left, y);
        canvas->MoveTo(L.P.right, y);
        canvas->LineTo(L.P.right + L.fh / 3, y);
        DrawAlignedText(canvas, L.P.left - L.fh / 2, y, t.Label, 4, 5);
        DrawAlignedText(canvas, L.P.right + L.fh / 2, y, t.Label, 3, 5);
    }
}

std::vector<ScaleTick> IndexScaleTicks(const ChartLayout& L, int first, int last, int labelWidth)
{
    std::vector<ScaleTick> ticks;
    const long long f = first, l = last, pw = L.pw();
    if (l <= f || pw < 1) return ticks;
    // For 0..500 over 400 pixels with 40-pixel labels the minimum is 50, so the step is 100 and
    // ticks stand 80 pixels apart.
    const long long step = static_cast<long long>(ChooseStep(IndexSteps, double((l - f) * labelWidth / pw)));
    const long long from = f / step * step, to = l / step * step;
    if ((to - from) / step >= MaxScaleTicks) return ticks;
    for (long long k = from; k <= to; k += step) {
        const long long x = (k - f) * pw / (l - f) + L.P.left;
        if (x >= L.P.left && x <= L.P.right) ticks.push_back({int(x), std::to_string(k)});
    }
    return ticks;
}

std::vector<ScaleTick> TenthsScaleTicks(const ChartLayout& L, float low, float high, std::span<const double> table)
{
    std::vector<ScaleTick> ticks;
    const long long a = RoundToInt(low * 10.0), b = RoundToInt(high * 10.0), ph = L.ph();
    if (b <= a || ph < 1) return ticks;
    // The table needs whole entries: a chosen step below 1 would be cut to 0 and then divide by
    // zero.
    const long long step = static_cast<long long>(ChooseStep(table, double((b - a) * L.fh / ph)));
    // A step of 25 is 2.5 degrees and needs the decimal; 10, 50 or 250 are whole degrees.
    const int decimals = step < 10 || step == 25 ? 1 : 0;
    const long long from = a / step * step, to = b / step * step;
    if ((to - from) / step >= MaxScaleTicks) return ticks;
    for (long long k = from; k <= to; k += step) {
        const long long y = L.P.bottom - (k - a) * ph / (b - a);
        if (y >= L.P.top && y <= L.P.bottom) ticks.push_back({int(y), FloatToText(float(k * 0.1), decimals)});
    }
    return ticks;
}

int ValueToY(const ChartLayout& L, double v, double low, double high)
{
    return TruncToInt(L.P.bottom - (v - low) * L.ph() / (high - low));
}

bool InPlot(const ChartLayout& L, int x, int y)
{
    return x >= L.P.left && x <= L.P.right && y >= L.P.top && y <= L.P.bottom;
}

void ChartCurve::Add(int x, int y)
{
    if (!started_) {
        canvas_->MoveTo(x, y);
        started_ = true;
        return;
    }
    // The line starts where the previous call left the pen, so nothing else may move this canvas's
    // pen between two points.
    ClippedLineTo(canvas_, &layout_.P, x, y);
}

void DrawSampleMark(TCanvas* canvas, const ChartLayout& L, int x, int y)
{
    if (!InPlot(L, x, y)) return;
    const int q = L.fh / 4;
    // Rectangle leaves out its right and bottom edges; the + 1 keeps the mark centred on (x, y).
    canvas->Rectangle(x - q, y - q, x + q + 1, y + q + 1);
}
