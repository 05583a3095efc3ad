/*
 * Draws a temperature profile over an index axis and a temperature axis. Frame, captions and
 * scales come first, then the curve and last the marks, so that the data lies on top. Scales and
 * points use the same index and temperature limits of the settings, which keeps them in line with
 * each other.
 */
#include "view/draw/LineGraph.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/text/LanguageList.h"
#include "view/draw/CanvasHelpers.h"
#include "view/draw/ChartScale.h"

namespace {

constexpr int SampleCaptionId = 402039;
constexpr TColor CurveColour = 0x008000;

}  // namespace

bool DrawLineGraph(TCanvas* canvas, const TRect* rect, VLineGraphRecord* profile)
{
    if (!canvas || !rect || !profile || profile->Count < 1 || profile->Points.empty()) return false;
    const ChartLayout L = MakeChartLayout(canvas, *rect, "0000.0");
    if (!L.Usable()) return false;
    const CanvasState state(canvas);
    UsePlainPen(canvas);
    const VLineGraphSettings& s = profile->Settings;
    const bool grid = s.Grid != 0;

    DrawPlotFrame(canvas, L);
    canvas->Font.Color = clBlue;
    canvas->Brush.Style = bsClear;
    DrawBottomCaptions(canvas, L, L.P.bottom + 4 * L.fh / 3, LanguageText(SampleCaptionId));
    DrawSideCaptions(canvas, L, L.P.top - L.fh, TemperatureUnitName(s.TempUnit));
    canvas->Font.Color = clBlack;
    DrawBottomScale(canvas, L, IndexScaleTicks(L, s.FirstIndex, s.LastIndex, canvas->TextWidth("000")), grid);
    DrawSideScale(canvas, L, TenthsScaleTicks(L, s.ChartLow, s.ChartHigh, TenthSteps), grid);

    const double low = s.ChartLow, high = s.ChartHigh;
    // Held as long long so that the index differences, and their product with the plot width, do
    // not overflow int.
    const long long f = s.FirstIndex, l = s.LastIndex;
    // Guards the divisions in X and Y; when it fails, the frame and captions remain and the result
    // is still true.
    if (l > f && std::isfinite(high - low) && high > low) {
        const long long count = std::min<long long>(profile->Count, static_cast<long long>(profile->Points.size()));
        // Only the loop is cut to the stored entries; X still measures from f. With f -5, l 15 and
        // a plot 400 wide, entry 0 sits 100 pixels in and the space before it stays blank.
        const long long from = std::max<long long>(f, 0), to = std::min(l, count - 1);
        auto X = [&](long long i) { return int((i - f) * L.pw() / (l - f) + L.P.left); };
        auto Y = [&](long long i) { return ValueToY(L, profile->Points[std::size_t(i)].Temp, low, high); };
        auto HasValue = [&](long long i) { return profile->Points[std::size_t(i)].Temp != FLT_MAX; };
        canvas->Pen.Color = CurveColour;
        if (s.DrawCurve) {
            ChartCurve curve(canvas, L);
            for (long long i = from; i <= to; ++i)
                if (HasValue(i)) curve.Add(X(i), Y(i));
        }
        if (s.DrawMarks) {
            // The brush was made clear for the captions, so the marks need it solid again.
            canvas->Brush.SetColor(clYellow);
            canvas->Brush.Style = bsSolid;
            for (long long i = from; i <= to; ++i)
                if (HasValue(i)) DrawSampleMark(canvas, L, X(i), Y(i));
        }
    }
    state.Restore(canvas);
    return true;
}
