/*
 * Paints a calibration's table as a curve inside a framed plot, with its limits and the raw-code
 * scale around it. The value range is worked out first, because every vertical position depends on
 * it; when it is unusable, the parts that need it are skipped. Painting then runs from back to
 * front: background, bands and limit lines, grid, labels, frame and finally the curve, so later
 * steps cover earlier ones.
 */
#include "view/draw/CalibrationCurve.h"

#include <algorithm>
#include <cmath>

#include "core/text/NumberFormat.h"
#include "platform/base/Numeric.h"
#include "view/draw/CanvasHelpers.h"
#include "view/draw/ChartScale.h"

namespace {

constexpr TColor OutsideColour = 0xE0E0E0;
constexpr TColor RawGridColour = 0xC0C0C0;

}  // namespace

bool DrawCalibrationCurve(TCanvas* canvas, const TRect* rect, const VCalib* calib)
{
    if (!canvas || !rect) return false;
    const CanvasState state(canvas);
    canvas->Font.Name = "Small Fonts";
    canvas->Font.SetSize(7);
    const TRect& R = *rect;
    // Margins for the labels: 40 pixels on either side, 10 above and 20 below the plot.
    const int left = R.left + 40, top = R.top + 10;
    const int W = R.Width() - 80, H = R.Height() - 30;
    const int bottom = top + H;

    UsePlainPen(canvas);
    canvas->Pen.Color = clBlack;
    canvas->Brush.SetColor(calib ? clWhite : clGray);
    canvas->Brush.Style = bsSolid;
    canvas->Rectangle(R);
    // The background is already painted, so this counts as drawn. The state has to be restored
    // here as well as at the end.
    if (!calib || W < 1 || H < 1) {
        state.Restore(canvas);
        return true;
    }

    double lo = std::min(calib->TMin, calib->TMax), hi = std::max(calib->TMin, calib->TMax);
    for (float t : calib->Table) {
        lo = std::min(lo, double(t));
        hi = std::max(hi, double(t));
    }
    // One percent of room keeps the extreme values off the frame. Limits 0 and 100 give a range of
    // -1..101.
    const double margin = (hi - lo) * 0.01;
    lo -= margin;
    hi += margin;
    const bool span = std::isfinite(hi - lo) && hi > lo;
    // Larger temperatures lie higher, at smaller y. With the range -1..101, H 200 and bottom 210,
    // 0 falls on y 208 and 100 on y 11. Call it only when span holds, since it divides by hi - lo.
    auto Y = [&](double t) { return TruncToInt(bottom - (t - lo) * H / (hi - lo)); };

    if (span) {
        const int yMin = Y(calib->TMin), yMax = Y(calib->TMax);
        canvas->Pen.Color = clMaroon;
        canvas->Brush.SetColor(OutsideColour);
        canvas->FillRect(TRect(left, yMin, left + W, bottom));
        canvas->MoveTo(left, yMin);
        canvas->LineTo(left + W, yMin);
        // FillRect leaves out the bottom row, hence the + 1 to reach the limit's own row.
        canvas->FillRect(TRect(left, top, left + W, yMax + 1));
        canvas->MoveTo(left, yMax);
        canvas->LineTo(left + W, yMax);
        // The zero line only where it falls on the plot, not across the labels.
        const int yZero = Y(0.0);
        if (yZero >= top && yZero <= bottom) {
            canvas->Pen.Color = clNavy;
            canvas->MoveTo(left, yZero);
            canvas->LineTo(left + W, yZero);
        }
        canvas->Brush.SetColor(clWhite);
    }

    // Steps of 4K codes give 17 grid lines. The 64-bit k keeps k * W from overflowing.
    for (long long k = 0; k <= 65536; k += 4096) {
        const int x = int(k * W / 65535 + left);
        canvas->Pen.Color = RawGridColour;
        canvas->MoveTo(x, top);
        canvas->LineTo(x, bottom);
        canvas->Pen.Color = clBlack;
        // Goes on from the end of the grid line, so the black tick hangs below the plot.
        canvas->LineTo(x, bottom + 5);
        DrawAlignedText(canvas, x, bottom + 6, std::to_string(k / 1024) + "K", 5, 1);
    }

    if (span) {
        canvas->Pen.Color = clBlack;
        const struct {
            const char* name;
            float value;
        } limits[] = {{"TMin", calib->TMin}, {"TMax", calib->TMax}};
        for (const auto& limit : limits) {
            const int y = Y(limit.value);
            canvas->MoveTo(left - 5, y);
            canvas->LineTo(left, y);
            canvas->MoveTo(left + W, y);
            canvas->LineTo(left + W + 5, y);
            DrawAlignedText(canvas, left - 6, y, limit.name, 4, 5);
            DrawAlignedText(canvas, left + W + 6, y, FloatToText(limit.value, 1), 3, 5);
        }
    }

    canvas->Brush.SetColor(clBlack);
    // FrameRect paints with the brush, not the pen; the + 1 puts the frame's far sides on left + W
    // and bottom.
    canvas->FrameRect(TRect(left, top, left + W + 1, bottom + 1));

    if (span) {
        canvas->Pen.Color = clRed;
        for (int i = 0; i < VCalib::TableSize; ++i) {
            // Entry i stands for raw code i * 257, so entry 255 meets code 65535 at the right
            // edge.
            const int x = i * W / 255 + left, y = Y(calib->Table[i]);
            if (i == 0)
                canvas->MoveTo(x, y);
            else
                canvas->LineTo(x, y);
        }
    }
    state.Restore(canvas);
    return true;
}
