#pragma once
// What the project window hands to the histogram, trend and line-profile
// windows. Each of those windows installs one holder in the window registry;
// a hand-over replaces (and frees) what the holder had.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/records/ChartRecords.h"
#include "core/records/ViewParams.h"
#include "platform/base/DateTime.h"
#include "view/draw/TrendChart.h"

struct VHistogramHolder {
    std::unique_ptr<VHistogramRecord> Record;
    std::string Title;
};

// The entries of a trend: one per record of a list or frame of a sequence,
// the chart's sample and, beside it, the title of its record. Only samples
// with Valid set carry statistics and frame values; the camera temperatures
// are filled only over a list of records. The holder is the one owner: a
// new trend replaces both arrays.
struct VTrendHolder {
    std::vector<TrendSample> Entries;
    std::vector<std::string> Titles;
    // The value range the graph may show: the calibration's measuring range,
    // or the sample range of a raw display.
    float RangeLow = 0, RangeHigh = 0;
    // The unit of the entries' values, as the view they came from shows them.
    byte Unit = 0;
    TDateTime FirstTime = 0, LastTime = 0;
    // Palette and the sub-range the values lie in.
    VViewParams View;
    std::string Title;
};

struct VLineHolder {
    std::unique_ptr<VLineGraphRecord> Profile;
    std::string Title;
};

// The settings a trend graph starts from over the holder's entries: the
// full limits from its range, the shown ones from its view's sub-range, the
// time span from its first to its last stamp, every entry shown, the unit
// given. The time scale stays as it was unless the stamps forbid it.
void StartTrendSettings(const VTrendHolder& trend, VTrendSettings& settings);
// The entries with statistics can be placed by time: each one's stamp is
// later than the one before.
bool TrendTimeScalePossible(const std::vector<TrendSample>& entries);
