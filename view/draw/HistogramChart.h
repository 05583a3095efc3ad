#pragma once
// The bar chart of values counted in equal ranges: the temperature histogram
// of an area, and the shared drawing that the heat-flux chart of the fire
// analysis uses too.
#include <vector>

#include "core/records/ChartRecords.h"
#include "platform/base/Types.h"
#include "platform/gfx/Canvas.h"

// More ranges than this are not counted: the chart draws its axes only
// instead of allocating a table sized by an unchecked setting.
inline constexpr int MaxHistogramRanges = 10000;

// Range 0..ranges-1 of v among `ranges` equal ranges over low..high, or -1
// for the no-value marker, a value below low, at or above high, or a span
// that is not above 0.
int HistogramRangeOf(float v, float low, float high, int ranges);
// Counts per range; empty when ranges is outside 1..MaxHistogramRanges or the
// span low..high is not above 0.
std::vector<int> CountHistogram(const float* values, int count, float low, float high, int ranges);
// Decimals of the boundary labels for ranges of this width: 0 for wide or
// about-1 ranges, 1 for ranges above 0.195 or about 0.1, else 2.
int HistogramBoundaryDecimals(double width);

struct HistogramChartData {
    std::vector<int> Counts;             // one per range; empty draws axes and count scale only
    std::vector<TColor> Colours;         // one per range
    std::vector<AnsiString> Boundaries;  // Counts.size() + 1 labels under the range edges
    AnsiString UnitCaption;              // under the plot on both sides
    AnsiString CountCaption;             // above both count axes
    bool Grid = true;
};

// Axes, captions, range-boundary and count scales and bars with their count;
// pen and brush are left to the caller. False for a missing canvas or rect or
// a plot below 2 pixels.
bool DrawHistogramChart(TCanvas* canvas, const TRect* rect, const HistogramChartData& data);

// Palette entry of a range whose centre temperature is centre, for a colour
// range colourLow..colourHigh, clamped to 0..255. A colour range of no width
// splits at its value: below it entry 0, from it on entry 255.
int HistogramColourIndex(double centre, double colourLow, double colourHigh);

// The histogram record as bars in the colours of its palette, boundaries
// labelled in its temperature unit; pen and brush come back as they were.
// False, drawing nothing, for a missing canvas, rect or record, a negative
// count, a count without values or a plot below 2 pixels. Values beyond the record's array are not
// read. A histogram range of no width draws the axes and count scale only.
bool DrawHistogram(TCanvas* canvas, const TRect* rect, VHistogramRecord* histogram);
