#pragma once
// What the charts share: the page layout round a plot rectangle, the one step
// choice behind every scale, and the captions, ticks, scales and curves that
// several charts draw alike.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/base/Types.h"
#include "platform/gfx/Canvas.h"

// Step tables, largest first. A 0 ends a table; a table without one ends at
// its last entry. The order is kept as the charts have always had it: 20
// stands before 25, so 20 is never chosen.
inline constexpr double CountSteps[] = {100000, 50000, 25000, 20000, 10000, 5000, 2500, 2000, 1000, 500, 250,
                                        200,    100,   50,    20,    25,    10,   5,    2,    1,    0};
// Sample numbers, frame numbers and the seconds of the fire power chart.
inline constexpr double IndexSteps[] = {1000, 500, 250, 200, 100, 50, 20, 25, 10, 5, 2, 1, 0};
// Tenths of a degree: line profile and the frame layout of the trend.
inline constexpr double TenthSteps[] = {1000000, 500000, 250000, 200000, 100000, 50000, 25000, 20000, 10000,
                                        5000,    2500,   2000,   1000,   500,    250,   200,   100,   50,
                                        20,      25,     10,     5,      2,      1,     0};
// Tenths of a degree: time layout of the trend.
inline constexpr double TimeTenthSteps[] = {10000, 5000, 2500, 2000, 1000, 500, 250, 200, 100,
                                            50,    20,   25,   10,   5,    2,   1,   0};
// Seconds of the trend's time layout.
inline constexpr double SecondSteps[] = {86400, 43200, 21600, 10800, 7200, 3600, 1800, 900, 600, 300, 180, 120,
                                         60,    30,    20,    10,    5,    3,    2,    1,   0.5, 0.2, 0.1, 0};
// Kilowatts of the fire power chart; no closing 0.
inline constexpr double KilowattSteps[] = {10000, 5000, 2500, 2000, 1000, 500, 250, 200, 100, 50, 20, 25, 10};

// The step of a scale: from the first entry, move on while minimum is less
// than the next entry. Never 0 (a closing 0 is not chosen); the first entry
// for a NaN minimum; 1 for an empty table.
double ChooseStep(std::span<const double> table, double minimum);

// More ticks than this on one scale are not drawn: the labels would be an
// unreadable smear, and absurd ranges must not stall a paint.
inline constexpr long long MaxScaleTicks = 4096;

// The common page: the given rectangle R, the line height fh and the plot
// rectangle P with room for labels of the template's width on both sides,
// two lines above and three below.
struct ChartLayout {
    TRect R;
    TRect P;
    int fh = 0;
    int pw() const { return P.right - P.left; }
    int ph() const { return P.bottom - P.top; }
    // Charts refuse to draw into a plot narrower or lower than 2 pixels.
    bool Usable() const { return pw() >= 2 && ph() >= 2; }
};

// fh = (|font height| * 5) div 4 of the canvas font.
int ChartLineHeight(const TCanvas* canvas);
ChartLayout MakeChartLayout(const TCanvas* canvas, const TRect& rect, const AnsiString& labelTemplate);

// "°C", "K" or "°F", nothing for codes (tuCodes); Celsius for an unknown code.
const char* TemperatureUnitName(int unit);

// A plain solid pen of width 1 in copy mode, whatever the caller left.
void UsePlainPen(TCanvas* canvas);

// Black one-pixel frame just outside P.
void DrawPlotFrame(TCanvas* canvas, const ChartLayout& L);
// A caption centred under the plot, with its top at y, once left and once
// right of it at the middle of each side margin.
void DrawBottomCaptions(TCanvas* canvas, const ChartLayout& L, int y, const AnsiString& text);
// A caption centred on ((R.left + P.left) div 2, y) and its mirror on the right.
void DrawSideCaptions(TCanvas* canvas, const ChartLayout& L, int y, const AnsiString& text);

// A tick of a scale: its pixel position along the scale and its label.
struct ScaleTick {
    int Pos = 0;
    AnsiString Label;
    friend bool operator==(const ScaleTick&, const ScaleTick&) = default;
};

// Ticks of a horizontal scale under the plot (those outside P.left..P.right
// are left out): light grey grid lines when grid is set and the tick is not
// on the frame, black ticks below the plot, labels centred with their top at
// P.bottom + fh div 2.
void DrawBottomScale(TCanvas* canvas, const ChartLayout& L, const std::vector<ScaleTick>& ticks, bool grid);
// Ticks of a vertical scale (those outside P.top..P.bottom are left out):
// grid lines, black ticks on both sides, labels right-aligned left of the
// plot and left-aligned right of it.
void DrawSideScale(TCanvas* canvas, const ChartLayout& L, const std::vector<ScaleTick>& ticks, bool grid);

// Whole-number scale of sample or frame indices first..last across the plot;
// the minimum step is the index span that labelWidth pixels cover. Empty when
// last is not above first.
std::vector<ScaleTick> IndexScaleTicks(const ChartLayout& L, int first, int last, int labelWidth);
// Temperature scale in tenths of a degree from low to high up the plot, steps
// from the table, labels with 1 decimal when the step is below 10 or is 25.
// Empty when the span in tenths is not above 0.
std::vector<ScaleTick> TenthsScaleTicks(const ChartLayout& L, float low, float high, std::span<const double> table);

// Vertical position of v on a value axis low..high; call only with high > low.
int ValueToY(const ChartLayout& L, double v, double low, double high);
// The plot contains (x, y), its right and bottom edges included.
bool InPlot(const ChartLayout& L, int x, int y);

// A curve through points that may be skipped: the first point moves the
// pen, every later one draws a line clipped to P, so skipped samples leave
// no gap.
class ChartCurve {
public:
    ChartCurve(TCanvas* canvas, const ChartLayout& layout) : canvas_(canvas), layout_(layout) {}
    void Add(int x, int y);

private:
    TCanvas* canvas_;
    const ChartLayout& layout_;
    bool started_ = false;
};

// The square of a sample mark, q = fh div 4 each way, with the canvas's pen
// and brush, when (x, y) is in the plot.
void DrawSampleMark(TCanvas* canvas, const ChartLayout& L, int x, int y);
