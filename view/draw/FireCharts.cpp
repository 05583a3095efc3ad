/*
 * Draws the heat-flux histogram, the fire power curve and a message that fills a rectangle. The
 * histogram function turns flux values into counts, colours and boundary labels and hands them to
 * DrawHistogramChart, while the power function paints its own page with the shared chart parts.
 * Both test their arguments and the plot size before touching the canvas, then save pen and brush
 * and restore them at the end, so a return added in between must restore them too.
 */
#include "view/draw/FireCharts.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "core/text/NumberFormat.h"
#include "platform/base/Numeric.h"
#include "view/draw/CanvasHelpers.h"
#include "view/draw/ChartScale.h"
#include "view/draw/HistogramChart.h"

namespace {

constexpr int CountCaptionId = 402019;
constexpr TColor PowerCurveColour = 0x008000;

std::uint16_t PaletteIdOf(const VViewParams* view)
{
    // An id no palette can have falls back to the first palette.
    if (!view || view->PaletteId < 0 || view->PaletteId > 0xFFFF) return 0;
    return std::uint16_t(view->PaletteId);
}

// Seconds from a to b in whole milliseconds, the resolution of the time
// stamps, so that the noise of date-time differences moves no tick.
double SecondsBetween(TDateTime a, TDateTime b) { return std::round((b - a) * MSecsPerDay) / 1000.0; }

// Unlike MakeChartLayout it keeps two and a half lines both above and below; multiplying before
// halving gives 37 pixels for an fh of 15.
ChartLayout MakePowerLayout(const TCanvas* canvas, const TRect& rect)
{
    ChartLayout L;
    L.R = rect;
    L.fh = ChartLineHeight(canvas);
    const int side = L.fh / 2 + canvas->TextWidth("00:00");
    L.P = TRect(rect.left + side, rect.top + 5 * L.fh / 2, rect.right - side, rect.bottom - 5 * L.fh / 2);
    return L;
}

}  // namespace

int FluxPaletteIndex(int k, int ranges)
{
    if (ranges < 2) return 127;
    // Range 5 of 16 takes entry 5 * 255 / 15 = 85. The clamp covers a k outside the ranges.
    return int(std::clamp<long long>(static_cast<long long>(k) * 255 / (ranges - 1), 0, 255));
}

bool DrawHeatFluxChart(TCanvas* canvas, const TRect* rect, const float* values, int count, const VViewParams* view,
                       const FluxRange* range)
{
    if (!canvas || !rect || !values || !range || count < 0) return false;
    // This layout serves the size test alone, so a rect that is too small is refused before
    // anything is counted.
    if (!MakeChartLayout(canvas, *rect, "0000000").Usable()) return false;
    const CanvasState state(canvas);

    HistogramChartData data;
    data.Counts = CountHistogram(values, count, range->Low, range->High, range->Ranges);
    // Taken from the counts, not from range->Ranges: an empty result then skips the division,
    // colours and boundaries below.
    const int ranges = int(data.Counts.size());
    const std::uint16_t palette = PaletteIdOf(view);
    const double width = ranges > 0 ? (double(range->High) - range->Low) / ranges : 0;
    const int decimals = HistogramBoundaryDecimals(width);
    for (int k = 0; k < ranges; ++k)
        data.Colours.push_back(Preferences.GetPaletteColour(palette, FluxPaletteIndex(k, ranges)));
    // One boundary more than there are ranges: 0..10000 in 16 ranges gives 0, 625 and so on up to
    // 10000.
    for (int i = 0; ranges > 0 && i <= ranges; ++i)
        data.Boundaries.push_back(FloatToText(float(range->Low + i * width), decimals));
    data.UnitCaption = "W/m^2";
    data.CountCaption = LanguageText(CountCaptionId);
    data.Grid = range->Grid != 0;
    const bool drawn = DrawHistogramChart(canvas, rect, data);
    state.Restore(canvas);
    return drawn;
}

bool DrawFirePowerChart(TCanvas* canvas, const TRect* rect, const FirePowerSample* samples, int count, int current)
{
    if (!canvas || !rect || !samples || count < 0) return false;
    const ChartLayout L = MakePowerLayout(canvas, *rect);
    if (!L.Usable()) return false;
    const CanvasState state(canvas);
    UsePlainPen(canvas);
    const TRect& P = L.P;
    const int fh = L.fh;
    const double pw = L.pw(), ph = L.ph();

    double pmax = 0;
    for (int i = 0; i < count; ++i)
        if (std::isfinite(samples[i].Power)) pmax = std::max(pmax, double(samples[i].Power));
    // Leaves headroom above the curve: a peak of 200 kW makes the scale end at 210.
    pmax *= 1.05;
    // The span is last minus first, so the samples must be in time order; otherwise T may not be
    // positive and the time scale is dropped.
    const double T = count > 0 ? SecondsBetween(samples[0].Time, samples[count - 1].Time) : 0;
    const bool timeSpan = std::isfinite(T) && T > 0;
    const bool powerSpan = std::isfinite(pmax) && pmax > 0;

    // The marker, three pixels wide, is painted first so that frame, grid and curve lie on top of
    // it.
    if (timeSpan && current >= 0 && current < count) {
        const double s = SecondsBetween(samples[0].Time, samples[current].Time);
        const int x = TruncToInt(pw * s / T + P.left);
        canvas->Pen.Color = clYellow;
        for (int dx = -1; dx <= 1; ++dx) {
            canvas->MoveTo(x + dx, P.top);
            canvas->LineTo(x + dx, P.bottom);
        }
    }

    DrawPlotFrame(canvas, L);
    canvas->Font.Color = clBlue;
    // DrawPlotFrame left a solid black brush, which would put black boxes behind the captions and
    // labels.
    canvas->Brush.Style = bsClear;
    DrawBottomCaptions(canvas, L, P.bottom + 4 * fh / 3, "Time");
    DrawSideCaptions(canvas, L, P.top - 4 * fh / 3, "[kW]");
    canvas->Font.Color = clBlack;

    if (timeSpan) {
        // The minimum is the seconds one label covers: 600 s over 400 pixels with 28-pixel labels
        // gives 42, so the step is 50.
        const double step = ChooseStep(IndexSteps, canvas->TextWidth("0000") * T / pw);
        std::vector<ScaleTick> ticks;
        if (T / step < MaxScaleTicks)
            for (int k = 0; k * step <= T; ++k) {
                const double t = k * step;
                ticks.push_back({TruncToInt(pw * t / T + P.left), std::to_string(TruncToInt(t))});
            }
        // The power chart always has its grid.
        DrawBottomScale(canvas, L, ticks, true);
    }
    if (powerSpan) {
        // The smallest step is 10 kW, so a pmax below 10 gets a single tick, at 0.
        const double step = ChooseStep(KilowattSteps, fh * pmax / ph);
        std::vector<ScaleTick> ticks;
        if (pmax / step < MaxScaleTicks)
            for (int k = 0; k * step <= pmax; ++k)
                ticks.push_back({TruncToInt(P.bottom - k * step * ph / pmax), FloatToText(float(k * step), 0)});
        DrawSideScale(canvas, L, ticks, true);

        // Set after DrawSideScale, which changes the pen colour for its ticks. The curve stays
        // inside this branch because its height is divided by pmax.
        canvas->Pen.Color = PowerCurveColour;
        ChartCurve curve(canvas, L);
        for (int i = 0; i < count; ++i)
            if (std::isfinite(samples[i].Power))
                curve.Add(int(static_cast<long long>(i) * L.pw() / count + P.left),
                          TruncToInt(P.bottom - samples[i].Power * ph / pmax));
    }
    state.Restore(canvas);
    return true;
}

bool DrawCenteredMessage(TCanvas* canvas, const TRect* rect, const AnsiString& text)
{
    if (!canvas || !rect) return false;
    // Pen, brush and font are not saved here, so the caller gets the canvas back with these
    // settings.
    UsePlainPen(canvas);
    canvas->Pen.Color = clBlack;
    canvas->Brush.SetColor(clBtnFace);
    canvas->Brush.Style = bsSolid;
    canvas->FillRect(*rect);
    canvas->Font.Name = "Arial";
    canvas->Font.SetSize(12);
    return DrawAlignedText(canvas, (rect->left + rect->right) / 2, (rect->top + rect->bottom) / 2, text, 5, 5);
}
