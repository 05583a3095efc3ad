/*
 * Counts values in equal ranges and draws the counts as bars between labelled boundaries.
 * DrawHistogram turns a record into a HistogramChartData: the counts come first, because their
 * number fixes the range width, and from that follow the label decimals, the bar colours and the
 * boundary texts. DrawHistogramChart only places such prepared data, so it needs no record. It
 * changes pen and brush as it goes, and DrawHistogram puts them back afterwards.
 */
#include "view/draw/HistogramChart.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "core/text/Units.h"
#include "platform/base/Numeric.h"
#include "view/draw/CanvasHelpers.h"
#include "view/draw/ChartScale.h"

namespace {

constexpr int CountCaptionId = 402019;

bool ValidSpan(double low, double high) { return std::isfinite(high - low) && high > low; }

}  // namespace

// The test !(v >= low) also turns away NaN, which fails every comparison. For 10..20 in 5 ranges,
// 13.9 gives floor(5 * 3.9 / 10) = 1, while 20 itself gives 5, which is no range, and so -1.
int HistogramRangeOf(float v, float low, float high, int ranges)
{
    // A value below low is left out even when it lies less than one range
    // below: truncation toward zero would put it into the first range.
    if (v == FLT_MAX || !(v >= low) || ranges < 1 || !ValidSpan(low, high)) return -1;
    const double k = std::floor(double(ranges) * (double(v) - low) / (double(high) - low));
    return k < ranges ? int(k) : -1;
}

std::vector<int> CountHistogram(const float* values, int count, float low, float high, int ranges)
{
    std::vector<int> counts;
    if (ranges < 1 || ranges > MaxHistogramRanges || !ValidSpan(low, high)) return counts;
    counts.assign(std::size_t(ranges), 0);
    // A null array or a count of 0 or less leaves a table of zeros, not an empty one, so the chart
    // still shows its ranges.
    for (int i = 0; values && i < count; ++i) {
        const int k = HistogramRangeOf(values[i], low, high, ranges);
        if (k >= 0) ++counts[std::size_t(k)];
    }
    return counts;
}

// The bands about 1 and 0.1 absorb the rounding of a width that comes from a division. A width of
// 1 needs no decimals, but 1.5 falls through to one decimal; likewise 0.1 gets one and 0.15 gets
// two.
int HistogramBoundaryDecimals(double width)
{
    if (width > 1.95 || (width > 0.95 && width < 1.05)) return 0;
    if (width > 0.195 || (width > 0.095 && width < 0.105)) return 1;
    return 2;
}

bool DrawHistogramChart(TCanvas* canvas, const TRect* rect, const HistogramChartData& data)
{
    if (!canvas || !rect) return false;
    const ChartLayout L = MakeChartLayout(canvas, *rect, "0000000");
    if (!L.Usable()) return false;
    const TRect& P = L.P;
    const TRect& R = L.R;
    const int fh = L.fh;
    const long long pw = L.pw(), ph = L.ph();
    const int ranges = int(data.Counts.size());
    // The loops below index all three vectors by range, so sizes that disagree drop the bars and
    // the boundary scale and leave the axes.
    const bool bars =
        ranges > 0 && data.Colours.size() == data.Counts.size() && data.Boundaries.size() == data.Counts.size() + 1;

    // Starting at 1 keeps the divisions by M valid when every count is 0.
    long long M = 1;
    if (bars)
        for (int c : data.Counts) M = std::max<long long>(M, c);

    UsePlainPen(canvas);
    canvas->Pen.Color = clBlack;
    canvas->MoveTo(P.left, P.top - fh);
    canvas->LineTo(P.left, P.bottom);
    canvas->LineTo(P.right, P.bottom);
    canvas->LineTo(P.right, P.top - fh);

    canvas->Font.Color = clBlue;
    canvas->Brush.Style = bsClear;
    const int unitY = P.bottom + 4 * fh / 3;
    DrawAlignedText(canvas, (3 * R.left + 2 * P.left) / 5, unitY, data.UnitCaption, 5, 1);
    DrawAlignedText(canvas, (3 * R.right + 2 * P.right) / 5, unitY, data.UnitCaption, 5, 1);
    DrawSideCaptions(canvas, L, P.top - fh, data.CountCaption);
    canvas->Font.Color = clBlack;

    if (bars)
        for (int i = 0; i <= ranges; ++i) {
            // Each edge is computed from i, not by adding a rounded width, so rounding does not
            // build up and the last edge lands exactly pw right of P.left.
            const int x = int(i * pw / ranges + P.left);
            // Even boundaries hang fh lower than odd ones, so that neighbouring labels do not run
            // into each other.
            const int y = P.bottom + fh / 3 + (i % 2 == 0 ? fh : 0);
            canvas->MoveTo(x, P.bottom);
            canvas->LineTo(x, y);
            DrawAlignedText(canvas, x, y, data.Boundaries[std::size_t(i)], 5, 1);
        }

    // The candidate is the count that fh pixels of height stand for, which keeps the labels apart:
    // M 100, fh 12 and ph 200 give 6.
    const long long step = static_cast<long long>(ChooseStep(CountSteps, double(M * fh / ph)));
    std::vector<ScaleTick> counts;
    if (M / step < MaxScaleTicks)
        for (long long v = 0; v <= M; v += step) counts.push_back({int(P.bottom - v * ph / M), std::to_string(v)});
    // The base line is the axis: no grid line there.
    DrawSideScale(canvas, L, counts, data.Grid);

    if (!bars) return true;
    const int q = fh / 4;
    for (int k = 0; k < ranges; ++k) {
        const int count = data.Counts[std::size_t(k)];
        // A gap of fh / 3 stays free on both sides of the bar. With pw 400, 4 ranges and fh 12,
        // bar 1 runs from P.left + 104 to P.left + 196.
        const int x0 = int(k * pw / ranges + P.left + fh / 3);
        const int x1 = int((k + 1) * pw / ranges + P.left - fh / 3);
        const int top = int(P.bottom - count * ph / M);
        canvas->Pen.Color = clBlack;
        canvas->Brush.SetColor(data.Colours[std::size_t(k)]);
        canvas->Brush.Style = bsSolid;
        canvas->Rectangle(x0, top, x1, P.bottom + 1);
        canvas->Brush.SetColor(clSilver);
        // Two silver strips, q wide, above and to the right of the bar give it a raised look; the
        // count is written above the upper one.
        canvas->FillRect(TRect(x0 + q, top - q, x1 + q, top));
        canvas->FillRect(TRect(x1, top, x1 + q, P.bottom));
        canvas->Brush.Style = bsClear;
        DrawAlignedText(canvas, (x0 + x1) / 2, top - q, AnsiString(std::to_string(count)), 5, 2);
    }
    return true;
}

// A centre of 25 in 20..30 gives 127.5, cut to 127. A reversed or non-finite colour range is
// treated like one of no width and splits at colourLow.
int HistogramColourIndex(double centre, double colourLow, double colourHigh)
{
    if (!ValidSpan(colourLow, colourHigh)) return centre < colourLow ? 0 : 255;
    return std::clamp(TruncToInt((centre - colourLow) * 255 / (colourHigh - colourLow)), 0, 255);
}

bool DrawHistogram(TCanvas* canvas, const TRect* rect, VHistogramRecord* histogram)
{
    if (!canvas || !rect || !histogram || histogram->Count < 0) return false;
    if (histogram->Count > 0 && histogram->Values.empty()) return false;
    // Uses the same sample text as DrawHistogramChart, so both judge the plot alike and an
    // unusable one is refused before any work is done.
    if (!MakeChartLayout(canvas, *rect, "0000000").Usable()) return false;
    const CanvasState state(canvas);
    const VHistogramSettings& s = histogram->Settings;
    const int count = int(std::min<std::size_t>(std::size_t(histogram->Count), histogram->Values.size()));

    HistogramChartData data;
    data.Counts = CountHistogram(histogram->Values.data(), count, s.RangeLow, s.RangeHigh, s.Ranges);
    const int ranges = int(data.Counts.size());
    const double width = ranges > 0 ? (double(s.RangeHigh) - s.RangeLow) / ranges : 0;
    const int decimals = HistogramBoundaryDecimals(width);
    // An id no palette can have falls back to the first palette.
    const std::uint16_t palette = s.PaletteId >= 0 && s.PaletteId <= 0xFFFF ? std::uint16_t(s.PaletteId) : 0;
    for (int k = 0; k < ranges; ++k) {
        // The middle of the range decides its colour: low 20, width 2 and k 3 give 27.
        const double centre = (k + 0.5) * width + s.RangeLow;
        data.Colours.push_back(
            Preferences.GetPaletteColour(palette, HistogramColourIndex(centre, s.ColorRangeLow, s.ColorRangeHigh)));
    }
    // There is one label more than there are ranges; the test for ranges > 0 keeps an empty table
    // from getting a lone label.
    for (int i = 0; ranges > 0 && i <= ranges; ++i)
        data.Boundaries.push_back(TemperatureToText(float(s.RangeLow + i * width), s.TempUnit, decimals, false));
    data.UnitCaption = TemperatureUnitName(s.TempUnit);
    data.CountCaption = LanguageText(CountCaptionId);
    data.Grid = s.Grid != 0;
    const bool drawn = DrawHistogramChart(canvas, rect, data);
    state.Restore(canvas);
    return drawn;
}
