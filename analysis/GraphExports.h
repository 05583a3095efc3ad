#pragma once
// What the histogram, line-profile and trend windows compute without a
// person: the shown temperature interval after an entry or a zoom, and the
// texts of their exports (TAB between fields, CR LF after each line,
// numbers and dates as the locale writes them).
#include <string>
#include <vector>

#include "core/records/ChartRecords.h"
#include "core/settings/TrendSettings.h"
#include "platform/base/Types.h"
#include "view/draw/TrendChart.h"

// A typed lower limit (degrees C): raised to the full lower limit, then cut
// to upper - gap. A typed upper limit: cut to the full upper limit, then
// raised to lower + gap.
float TypedLowerLimit(float typed, float fullLower, float upper, float gap);
float TypedUpperLimit(float typed, float fullUpper, float lower, float gap);

// Decimals of the limit edits: 1 while the full interval is narrower than
// 1000 degrees, else 0.
int LimitDigits(float fullLower, float fullUpper);

struct TempInterval {
    float Lower, Upper;
};
// The interval after a zoom about mean: the span scaled by factor (0.8 in,
// 1.25 out), at least 2 degrees and at most the full span, centred on mean
// and then slid back inside the full limits.
TempInterval ZoomInterval(float mean, float lower, float upper, float fullLower, float fullUpper, float factor);

// The histogram's ranges with their lower and upper edges and the values
// counted in each; a value below the lower limit, at or above the upper one
// is counted nowhere, as the chart counts.
std::string HistogramExportText(const VHistogramRecord& histogram, const std::string& description);

// Every sample of the profile, whatever part of it is shown; a sample
// without value keeps an empty temperature field.
std::string LineExportText(const VLineGraphRecord& profile, const std::string& description);

// The entries First..Last of the settings (inside the array) with their
// time stamps, the seconds since the full start, the statistics, the two
// external sensors and the lamps, in the settings' unit.
std::string TrendExportText(const TrendSample* entries, int count, const VTrendSettings& settings,
                            const std::string& description);
// The average of each entry First..Last (inside the array) with one
// decimal in the settings' unit; entries without statistics too.
std::vector<std::string> TrendAverageTexts(const TrendSample* entries, int count, const VTrendSettings& settings);

// Creates or replaces the file with text. False (errno telling why) when it
// cannot be written whole; an earlier file of that name then stays as it was.
bool WriteExportFile(const std::string& fileName, const std::string& text);
