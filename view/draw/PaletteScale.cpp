/*
 * Draws the interactive palette scale and the export legend, and finds the scale part under a
 * point. DrawPaletteScale and HitTestPaletteScale each spell out the same fixed geometry and the
 * same mapping of the sub-range onto 0..255, so a change to rows or columns in one needs the
 * matching change in the other. DrawTemperatureLegend instead sizes its bar from the rectangle and
 * the font and counts in integer tenths of the shown unit. It puts the saved canvas state back,
 * while DrawPaletteScale leaves its pen and font settings behind.
 */
#include "view/draw/PaletteScale.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/records/Frame.h"
#include "core/records/ViewParams.h"
#include "core/text/NumberFormat.h"
#include "core/text/Units.h"
#include "core/thermal/Calib.h"
#include "platform/base/Numeric.h"
#include "view/draw/CanvasHelpers.h"
#include "view/draw/Thermogram.h"

namespace {

// Palette positions and marker rows of values far outside the measuring
// range are held here, so that row arithmetic never overflows; such markers
// lie off the scale either way.
constexpr int FarPosition = 100000;

int ClampedTrunc(double v) { return std::clamp(TruncToInt(v), -FarPosition, FarPosition); }

AnsiString ValueText(float v) { return FloatToText(v, v < 100 ? 1 : 0); }

void Line(TCanvas* c, int x0, int y0, int x1, int y1)
{
    c->MoveTo(x0, y0);
    c->LineTo(x1, y1);
}

void ClosedFrame(TCanvas* c, int left, int top, int right, int bottom)
{
    c->MoveTo(left, bottom);
    c->LineTo(right, bottom);
    c->LineTo(right, top);
    c->LineTo(left, top);
    c->LineTo(left, bottom);
}

// Vertical strokes that grow taller from column 50 leftwards form a triangle whose tip points
// right at the sub-range bar; 5 arms cover columns 46 to 50.
void Marker(TCanvas* c, int row, int arms)
{
    for (int j = 0; j < arms; ++j) Line(c, 50 - j, row - j, 50 - j, row + j);
}

void Label(TCanvas* c, int x, int y, const AnsiString& text, TColor colour, int horizontal)
{
    c->Font.Color = colour;
    DrawAlignedText(c, x, y, text, horizontal, 5);
}

// A legend value in tenths of the display unit, as a 64-bit value so that
// differences never overflow; values beyond any temperature (an unset end)
// saturate without going through the unit conversion. Rounded to the nearest
// tenth, half away from zero, as FloatToText rounds every value on the screen.
long long Tenths(float celsius, byte unit)
{
    if (std::isnan(celsius)) return 0;
    if (std::fabs(celsius) > 1e7f) return celsius > 0 ? INT_MAX : INT_MIN;
    return RoundToInt(double(ConvertTemperature(celsius, tuCelsius, unit)) * 10);
}

// An unset end has no label.
AnsiString EndText(float celsius, long long tenths)
{
    if (celsius == FLT_MAX) return AnsiString();
    return FloatToText(float(tenths * 0.1), tenths < 10000 ? 1 : 0);
}

}  // namespace

std::optional<byte> ScaleCodes(byte unit, const VFrame* frame)
{
    if (unit != tuCodes || !frame) return std::nullopt;
    return frame->DataMode;
}

bool DrawPaletteScale(TCanvas* canvas, const TColor* palette, const VCalib* calibration, const VViewParams* view,
                      byte selectedPart, std::optional<byte> codes)
{
    if (!canvas || !calibration || !view) return true;
    TCanvas* c = canvas;
    const float tmin = calibration->TMin, tmax = calibration->TMax;
    auto label = [&](float t) {
        if (!codes) return ValueText(t);
        return AnsiString(std::to_string(CountsOfRange(t, t, tmin, tmax, *codes).Low));
    };
    const float low = view->SubRangeMin, high = view->SubRangeMax;
    // Palette positions of the sub-range ends: a measuring range of 0..100 with a sub-range of
    // 20..60 gives 20 * 255 / 100 = 51 and 153. They leave 0..255 when the sub-range exceeds the
    // measuring range. The initial 0 and 1 stand when an empty measuring range would mean dividing
    // by zero.
    int pLow = 0, pHigh = 1;
    if (tmax > tmin) {
        pLow = ClampedTrunc(float((low - tmin) * 255.0f / (tmax - tmin)));
        pHigh = ClampedTrunc(float((high - tmin) * 255.0f / (tmax - tmin)));
    }

    c->Pen.Color = clWhite;
    c->MoveTo(27, 264);
    c->LineTo(27, 7);
    c->LineTo(42, 7);
    c->MoveTo(53, 264);
    c->LineTo(53, 7);
    c->LineTo(68, 7);
    c->Pen.Color = clGray;
    c->MoveTo(42, 8);
    c->LineTo(42, 264);
    c->LineTo(28, 264);
    c->MoveTo(68, 8);
    c->LineTo(68, 264);
    c->LineTo(54, 264);

    if (palette && high - low > 0) {
        for (int i = 0; i < 256; ++i) {
            // Position 0 is the bottom row 263 and position 255 the top row 8.
            const int r = 263 - i;
            c->Pen.Color = palette[i];
            Line(c, 28, r, 42, r);
            int entry;
            // Below the sub-range the first colour repeats, above it the last, and in between the
            // whole palette is stretched: with ends at 51 and 153, position 102 takes entry 51 *
            // 255 / 102 = 127.
            if (i < pLow)
                entry = 0;
            else if (i > pHigh)
                entry = 255;
            else if (pHigh > pLow)
                entry = (i - pLow) * 255 / (pHigh - pLow);
            else
                entry = 0;  // both markers on one row: the sub-range is a step
            c->Pen.Color = palette[entry];
            Line(c, 54, r, 68, r);
        }
    }

    c->Pen.Color = selectedPart == psLowMarker ? clWhite : clBlack;
    Marker(c, 264 - pLow, 5);
    c->Pen.Color = selectedPart == psHighMarker ? clWhite : clBlack;
    Marker(c, 264 - pHigh, selectedPart == psHighMarker ? 6 : 5);

    if (selectedPart == psRangeBar) {
        c->Pen.Color = clLime;
        ClosedFrame(c, 53, 262 - pHigh, 68, 264 - pLow);
        ClosedFrame(c, 52, 261 - pHigh, 69, 265 - pLow);
    }
    if (selectedPart == psColourBar) {
        c->Pen.Color = clLime;
        ClosedFrame(c, 27, 6, 42, 264);
        ClosedFrame(c, 26, 5, 43, 265);
    }

    c->Font.Name = "MS Sans Serif";
    c->Font.Height = -8;
    Label(c, 24, 262, label(low), selectedPart == psLowText ? clWhite : clRed, 4);
    Label(c, 24, 6, label(high), selectedPart == psHighText ? clWhite : clRed, 4);
    // The font height of -8 makes h 12 rows. A low end at position 51 is clear of that and gets
    // its own label; closer to the bar's end only the measuring-range label is drawn, and it
    // carries the highlight instead. The upper end mirrors this from 256 - 12 = 244.
    const int h = std::abs(c->Font.Height) * 3 / 2;
    if (h < pLow) {
        Label(c, 70, 262, label(tmin), clBlack, 3);
        Label(c, 70, 262 - pLow, label(low), selectedPart == psLowLabel ? clWhite : clRed, 3);
    } else {
        Label(c, 70, 262, label(tmin), selectedPart == psLowLabel ? clWhite : clBlack, 3);
    }
    if (256 - h > pHigh) {
        Label(c, 70, 6, label(tmax), clBlack, 3);
        Label(c, 70, 262 - pHigh, label(high), selectedPart == psHighLabel ? clWhite : clRed, 3);
    } else {
        Label(c, 70, 6, label(tmax), selectedPart == psHighLabel ? clWhite : clBlack, 3);
    }

    const float span = high - low;
    // The negated comparison also ends the routine for a NaN span.
    if (codes || !(span >= 0.1f) || span == HUGE_VALF) return true;
    float step = span / 16;
    static const float steps[] = {0.1f, 0.2f, 0.5f, 1, 2, 5, 10, 20, 50, 100};
    // The first listed step above a sixteenth of the span is taken: a span of 40 gives 2.5 and so
    // a step of 5. From a span of 1600 on no entry is larger, and the sixteenth itself stays.
    for (float s : steps)
        if (s > step) {
            step = s;
            break;
        }
    c->Font.Color = clBlack;
    // A scale of about 17 ticks; the count also stops a step that no longer
    // moves t at very large values.
    float t = std::trunc(low / step) * step;
    for (int n = 0; n < 64 && t <= high; ++n) {
        const int row = TruncToInt((t - low) * 256 / span);
        // Rows within h of either end are left to the sub-range labels, which stand in the same
        // column.
        if (h < row && row < 256 - h) DrawAlignedText(c, 24, 262 - row, FloatToText(t, step < 1 ? 1 : 0), 4, 5);
        t += step;
    }
    return true;
}

byte HitTestPaletteScale(const VViewParams* view, float tmin, float tmax, int x, int y)
{
    if (!view) return psNothing;
    int yLow = 261, yHigh = 260;
    if (tmax > tmin) {
        yLow = ClampedTrunc(261 - (view->SubRangeMin - tmin) * 255 / (tmax - tmin));
        yHigh = ClampedTrunc(261 - (view->SubRangeMax - tmin) * 255 / (tmax - tmin));
    }
    const long long dLow = std::llabs(static_cast<long long>(y) - yLow);
    const long long dHigh = std::llabs(static_cast<long long>(y) - yHigh);
    // The order of the tests settles overlaps: markers come before the bars, and the low marker
    // wins when both are within 7 rows. A measuring range of 0..100 with a sub-range of 20..60
    // puts the low end at 261 - 51 = 210, so rows 203..217 hit it.
    if (42 <= x && x < 53 && dLow < 8) return psLowMarker;
    if (42 <= x && x < 53 && dHigh < 8) return psHighMarker;
    if (53 <= x && x < 68 && yHigh <= y && y <= yLow) return psRangeBar;
    if (27 <= x && x < 42 && 6 <= y && y < 263) return psColourBar;
    // The colour bar has been tested already, so this is reached only left of column 27 or from
    // row 263 down.
    if (x < 42 && 258 <= y && y < 270) return psLowText;
    if (x < 42 && 2 <= y && y < 14) return psHighText;
    if (x < 68) return psNothing;
    if (dLow < 8) return psLowLabel;
    if (dHigh < 8) return psHighLabel;
    return psNothing;
}

bool DrawTemperatureLegend(TCanvas* canvas, const TRect* rect, const TColor* palette, const VViewParams* view,
                           byte unit)
{
    if (!canvas || !rect || !palette || !view) return false;
    TCanvas* c = canvas;
    if (unit > tuCodes) unit = tuCelsius;
    // Tenths as 64-bit values: an unset end (FLT_MAX) saturates instead of
    // overflowing the differences below.
    const long long lo10 = Tenths(view->SubRangeMin, unit);
    const long long hi10 = Tenths(view->SubRangeMax, unit);

    const CanvasState saved(c);
    const byte savedFontStyle = c->Font.Style;
    c->Pen.Style = psSolid;
    c->Brush.Style = bsSolid;
    c->Font.Style = 0;
    c->Font.Height = -8;
    const int h = std::abs(c->Font.Height) * 4 / 3;
    const int w = c->TextWidth("000.0");
    const int wd = c->TextWidth(".0");
    const TRect b(rect->left, rect->top + h * 3 / 2, rect->right - (w + wd), rect->bottom - h / 2);
    const int bw = b.right - b.left - 2, bh = b.bottom - b.top - 2;
    auto restore = [&] {
        saved.Restore(c);
        c->Font.Style = savedFontStyle;
    };
    // With h = 10 the bar needs 30 inner rows; refusing less also keeps the divisor bh - 1 of the
    // gradient above zero.
    if (bw < wd || 3 * h > bh) {
        restore();
        return false;
    }

    c->Brush.SetColor(clBlack);
    c->FrameRect(b);
    for (int i = 0; i < bh; ++i) {
        c->Pen.Color = palette[(bh - 1 - i) * 255 / (bh - 1)];
        Line(c, b.left + 1, b.top + 1 + i, b.right - 1, b.top + 1 + i);
    }

    c->Brush.Style = bsClear;
    c->Font.Color = clBlack;
    if (unit != tuCodes)
        DrawAlignedText(c, (rect->left + rect->right) / 2, rect->top + h / 5,
                        AnsiString("[") + ShownUnitSymbol(unit) + "]", 5, 1);

    c->Pen.Color = clRed;
    c->Font.Color = clRed;
    Line(c, b.right, b.top + 1, b.right + wd * 4 / 5, b.top + 1);
    Line(c, b.right, b.bottom - 2, b.right + wd * 4 / 5, b.bottom - 2);
    DrawAlignedText(c, b.right + wd, b.bottom - 2, EndText(view->SubRangeMin, lo10), 3, 5);
    DrawAlignedText(c, b.right + wd, b.top + 1, EndText(view->SubRangeMax, hi10), 3, 5);

    const long long range = hi10 - lo10;
    if (range > 0) {
        static const long long majors[] = {5000, 2000, 1000, 500, 200, 100, 50, 20, 10, 5, 2, 1};
        static const long long minors[] = {1000, 500, 200, 100, 50, 20, 10, 5, 2, 1, 1, 1};
        constexpr int steps = int(std::size(majors));
        // The tenths that one label height covers; the major step is the smallest listed one above
        // it, or 5000 if none is. A range of 400 with h = 10 and bh = 100 gives v = 40, so
        // labelled ticks come every 50 tenths and minor ones every 10. With v = 0 the last entry,
        // one tenth, stays.
        const long long v = range * h / bh;
        int k = steps - 1;
        for (int i = 0; i + 1 < steps; ++i)
            if (majors[i + 1] <= v) {
                k = i;
                break;
            }
        c->Pen.Color = clBlack;
        c->Font.Color = clBlack;
        // Ticks: more of them than the bar has rows cannot be told apart
        // (a sub-range of millions of degrees), so such a series is left out.
        auto ticks = [&](long long m, int length, bool labels) {
            if (range / m > bh) return;
            // Division truncates toward zero, so the first multiple may lie below lo10 and, for
            // negative values, the last one above hi10; the row test drops both.
            for (long long t = lo10 / m * m; t <= hi10 / m * m; t += m) {
                const long long row = (t - lo10) * bh / range;
                // Rows 0 and bh - 1 belong to the red end ticks.
                if (!(0 < row && row < bh - 1)) continue;
                const int y = b.bottom - 2 - int(row);
                Line(c, b.right, y, b.right + length, y);
                if (labels && h < row && row < bh - 1 - h)
                    DrawAlignedText(c, b.right + wd, y, FloatToText(float(t * 0.1), m < 10 ? 1 : 0), 3, 5);
            }
        };
        ticks(majors[k], wd * 2 / 3, true);
        ticks(minors[k], wd / 3, false);
    }
    restore();
    return true;
}
