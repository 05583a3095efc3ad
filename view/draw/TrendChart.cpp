/*
 * Draws sampled temperatures as curves and marks over a shaded lamp background, placed along the
 * bottom either by sample index or by time stamp. The public entry points all lead to one routine
 * that checks its arguments, builds a short-lived plot object and has it draw everything in one
 * pass. That object fixes the sample range and two validity flags when it is built, and the
 * drawing steps rely on those flags before they divide by a span. Painting runs from back to
 * front, so a step moved earlier can be covered by later ones.
 */
#include "view/draw/TrendChart.h"

#include <algorithm>
#include <cmath>

#include "core/text/LanguageList.h"
#include "core/text/NumberFormat.h"
#include "platform/base/Numeric.h"
#include "view/draw/CanvasHelpers.h"

namespace {

// Indices into the series switches and colours of VTrendSettings.
enum Series {
    // Order matters beyond the indexing: Drawn takes sTFpa and everything after it as camera
    // temperatures, and Draw loops from sTFpa to sTRmt.
    sMin,
    sMax,
    sAvg,
    sExtA,
    sExtB,
    sLamp1,
    sLamp2,
    sTFpa,
    sTLen,
    sTOpt,
    sTSht,
    sTCas,
    sTPcb,
    sTRmt
};

constexpr int FrameCaptionId = 402029;
constexpr int TimeCaptionId = 402049;
constexpr int StripeHeight = 8;

// Testing the difference rejects NaN and infinite bounds, and also finite bounds whose difference
// overflows.
bool ValidSpan(double low, double high) { return std::isfinite(high - low) && high > low; }

float SeriesValue(const TrendSample& s, int series)
{
    switch (series) {
    case sMin: return s.Minimum;
    case sMax: return s.Maximum;
    case sAvg: return s.Average;
    case sExtA: return s.ExtSensorA;
    case sExtB: return s.ExtSensorB;
    case sTFpa: return s.TFpa;
    case sTLen: return s.TLen;
    case sTOpt: return s.TOpt;
    case sTSht: return s.TSht;
    case sTCas: return s.TCas;
    case sTPcb: return s.TPcb;
    default: return s.TRmt;
    }
}

// A NaN sensor reading fails both range comparisons, so it is left out like an out-of-range one.
bool Drawn(const TrendSample& s, int series)
{
    if (!s.Valid) return false;
    const float v = SeriesValue(s, series);
    if (series == sExtA || series == sExtB) return v >= ExtSensorLowest && v <= ExtSensorHighest;
    if (series >= sTFpa) return v != FLT_MAX;
    return true;
}

class TrendPlot {
public:
    TrendPlot(TCanvas* canvas, const TRect& rect, const TrendSample* samples, int count, const VTrendSettings& s,
              bool byTime)
        : canvas_(canvas), samples_(samples), s_(s), byTime_(byTime), L(MakeChartLayout(canvas, rect, "0000.0"))
    {
        if (byTime_) {
            from_ = 0;
            // A count of 0 gives to_ = -1, so the sample loops do not run.
            to_ = count - 1;
            spread_ = ValidSpan(s.Start, s.End);
        } else {
            // Only the loop bounds are clamped to the samples that exist; X still scales by the
            // unclamped First and Last. With First = -10 and Last = 10, sample 0 lands in the
            // middle of the plot.
            from_ = std::max(s.First, 0);
            to_ = std::min(s.Last, count - 1);
            spread_ = s.Last > s.First;
        }
        values_ = ValidSpan(s.LowerLimit, s.UpperLimit);
    }

    bool Usable() const { return L.Usable(); }

    void Draw()
    {
        UsePlainPen(canvas_);
        DrawLampBands();
        DrawPlotFrame(canvas_, L);
        canvas_->Font.Color = clBlue;
        canvas_->Brush.Style = bsClear;
        DrawBottomCaptions(canvas_, L, L.P.bottom + 3 * L.fh / 2,
                           LanguageText(byTime_ ? TimeCaptionId : FrameCaptionId));
        DrawSideCaptions(canvas_, L, L.P.top - L.fh, TemperatureUnitName(s_.Unit & 0xFF));
        canvas_->Font.Color = clBlack;

        const std::vector<ScaleTick> ticks =
            byTime_ ? TrendTimeTicks(L, s_.FullStart, s_.Start, s_.End, canvas_->TextWidth(" 00:00.0 "))
                    : IndexScaleTicks(L, s_.First, s_.Last, canvas_->TextWidth("000"));
        DrawBottomScale(canvas_, L, ticks, s_.ShowGrid != 0);
        DrawSideScale(
            canvas_, L,
            TenthsScaleTicks(L, s_.LowerLimit, s_.UpperLimit,
                             byTime_ ? std::span<const double>(TimeTenthSteps) : std::span<const double>(TenthSteps)),
            s_.ShowGrid != 0);

        // X divides by the span that spread_ vouches for, so no curve or mark may be drawn above
        // this line. DrawLampBands runs earlier and therefore tests spread_ itself; it needs no
        // value limits because bands fill the full height.
        if (!spread_ || !values_) return;
        // Later curves cover earlier ones, so the minimum lies over the average and the average
        // over the maximum.
        static constexpr int curves[] = {sMax, sAvg, sMin, sExtA, sExtB};
        if (s_.ShowLine)
            for (int series : curves) DrawCurve(series);
        // Camera temperatures do not depend on ShowLine and never get marks.
        if (!byTime_)
            for (int series = sTFpa; series <= sTRmt; ++series) DrawCurve(series);
        if (s_.ShowPoints) {
            canvas_->Brush.SetColor(clYellow);
            // The captions left the brush style at bsClear, so it has to be made solid again for
            // the marks.
            canvas_->Brush.Style = bsSolid;
            for (int series : curves) DrawMarks(series);
        }
    }

private:
    int X(int i) const
    {
        if (byTime_) return TruncToInt((samples_[i].Time - s_.Start) * L.pw() / (s_.End - s_.Start) + L.P.left);
        // Widening before the subtraction keeps extreme First and Last values from overflowing
        // int. With First = 10, Last = 20 and a plot 400 wide, sample 13 lands at 3 * 400 / 10 =
        // 120 from the left edge.
        return int((static_cast<long long>(i) - s_.First) * L.pw() / (static_cast<long long>(s_.Last) - s_.First) +
                   L.P.left);
    }

    int Y(float v) const { return ValueToY(L, v, s_.LowerLimit, s_.UpperLimit); }

    bool Shown(int series) const { return s_.SeriesVisible[series] != 0; }

    void DrawLampBands()
    {
        const bool lamp1 = Shown(sLamp1), lamp2 = Shown(sLamp2);
        if (!spread_ || (!lamp1 && !lamp2)) return;
        const TColor c1 = s_.SeriesColours[sLamp1], c2 = s_.SeriesColours[sLamp2];
        canvas_->Brush.Style = bsSolid;
        // A band reaches from its sample to the next one, so the loop stops before to_ and the
        // last sample gets no band of its own.
        for (int i = from_; i < to_; ++i) {
            const TrendSample& s = samples_[i];
            if (!s.Valid) continue;
            // Bit 1 stands for the first lamp and bit 2 for the second; a lit lamp whose series is
            // hidden counts as off.
            const int state = (s.Lamp1 && lamp1 ? 1 : 0) + (s.Lamp2 && lamp2 ? 2 : 0);
            if (state == 0) continue;
            int x0 = X(i), x1 = X(i + 1);
            // The time layout walks all samples, including those outside the view; clamping
            // shrinks their bands to nothing at the edge. By frame, the indices already lie within
            // First..Last.
            if (byTime_) {
                x0 = std::clamp(x0, L.P.left, L.P.right);
                x1 = std::clamp(x1, L.P.left, L.P.right);
            }
            if (state != 3) {
                canvas_->Brush.SetColor(state == 1 ? c1 : c2);
                canvas_->FillRect(TRect(x0, L.P.top, x1, L.P.bottom));
                continue;
            }
            // With both lamps lit, stripes alternate from the top, starting with the second lamp's
            // colour. The last one is cut at the plot bottom: a height of 20 gives 8, 8 and 4.
            bool second = true;
            for (int y = L.P.top; y < L.P.bottom; y += StripeHeight, second = !second) {
                canvas_->Brush.SetColor(second ? c2 : c1);
                canvas_->FillRect(TRect(x0, y, x1, std::min(y + StripeHeight, L.P.bottom)));
            }
        }
    }

    void DrawCurve(int series)
    {
        if (!Shown(series)) return;
        canvas_->Pen.Color = s_.SeriesColours[series];
        ChartCurve curve(canvas_, L);
        // Undrawn samples are passed over without telling the curve, so it gets no sign of a gap.
        for (int i = from_; i <= to_; ++i)
            if (Drawn(samples_[i], series)) curve.Add(X(i), Y(SeriesValue(samples_[i], series)));
    }

    void DrawMarks(int series)
    {
        if (!Shown(series)) return;
        canvas_->Pen.Color = s_.SeriesColours[series];
        for (int i = from_; i <= to_; ++i)
            if (Drawn(samples_[i], series)) DrawSampleMark(canvas_, L, X(i), Y(SeriesValue(samples_[i], series)));
    }

    TCanvas* canvas_;
    const TrendSample* samples_;
    // Settings, samples and canvas are referred to, not copied, so they must outlive the plot
    // object.
    const VTrendSettings& s_;
    bool byTime_;
    int from_ = 0, to_ = -1;
    bool spread_ = false, values_ = false;
    const ChartLayout L;
};

bool DrawTrend(TCanvas* canvas, const TRect* rect, const TrendSample* samples, int count,
               const VTrendSettings* settings, bool byTime)
{
    // These checks must precede the constructor call, which dereferences rect and settings.
    if (!canvas || !rect || !samples || !settings || count < 0) return false;
    TrendPlot plot(canvas, *rect, samples, count, *settings, byTime);
    if (!plot.Usable()) return false;
    plot.Draw();
    return true;
}

}  // namespace

// Called directly, this leaves the canvas with the changed pen and brush; only DrawTrendGraph
// restores them.
bool DrawTrendByFrame(TCanvas* canvas, const TRect* rect, const TrendSample* samples, int count,
                      const VTrendSettings* settings)
{
    return DrawTrend(canvas, rect, samples, count, settings, false);
}

bool DrawTrendByTime(TCanvas* canvas, const TRect* rect, const TrendSample* samples, int count,
                     const VTrendSettings* settings)
{
    return DrawTrend(canvas, rect, samples, count, settings, true);
}

bool DrawTrendGraph(TCanvas* canvas, const TRect* rect, const TrendSample* samples, int count,
                    const VTrendSettings* settings)
{
    if (!settings) return false;
    // The state is taken before any drawing and given back by an explicit call, so a return added
    // in between would have to call Restore too.
    const CanvasState state(canvas);
    const bool drawn = settings->TimeScale ? DrawTrendByTime(canvas, rect, samples, count, settings)
                                           : DrawTrendByFrame(canvas, rect, samples, count, settings);
    state.Restore(canvas);
    return drawn;
}

std::vector<ScaleTick> TrendTimeTicks(const ChartLayout& L, TDateTime origin, TDateTime start, TDateTime end,
                                      int labelWidth)
{
    std::vector<ScaleTick> ticks;
    if (!ValidSpan(start, end) || !std::isfinite(origin) || L.pw() < 1) return ticks;
    // In whole milliseconds, the resolution of the time stamps, so that the
    // noise of date-time differences moves neither the step nor the last tick.
    const double from = std::round((start - origin) * MSecsPerDay), to = std::round((end - origin) * MSecsPerDay);
    const double span = to - from;
    // A span under half a millisecond can round to zero here, although it passed the first check.
    if (!(span > 0)) return ticks;
    // With labels 50 wide, a plot of 500 and a span of 60000 ms, the step asked for is at least 50
    // * 60000 / 500 / 1000 = 6 seconds.
    const double seconds = ChooseStep(SecondSteps, labelWidth * span / L.pw() / 1000.0);
    const double step = std::round(seconds * 1000.0);
    const int fraction = seconds < 1.01 ? 1 : 0;
    // Ticks sit on multiples of the step counted from origin, not from the view start. With from =
    // 12000 and step = 10000, first is 10000, which falls left of the plot and is dropped by the
    // test on x below. For a negative from, truncation goes towards zero and starts at the first
    // multiple inside the view.
    const double first = std::trunc(from / step) * step;
    // Written as a negated comparison so that a NaN also ends here; it bounds the loop below.
    if (!((to - first) / step < MaxScaleTicks)) return ticks;
    // Each tick is computed from k rather than by repeated addition, so rounding errors do not
    // build up.
    for (int k = 0; first + k * step <= to; ++k) {
        const double t = first + k * step;
        const int x = TruncToInt((t - from) * L.pw() / span + L.P.left);
        if (x >= L.P.left && x <= L.P.right) ticks.push_back({x, TimeSpanToText(t / MSecsPerDay, fraction)});
    }
    return ticks;
}
