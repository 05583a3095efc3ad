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

struct VHistogramHolder {
    std::unique_ptr<VHistogramRecord> Record;
    std::string Title;
};

// One entry of a trend: a record of a list or a frame of a sequence. Only
// entries with Valid set carry statistics and frame values; the camera
// temperatures are filled only over a list of records.
struct VTrendPoint {
    float Average = 0, Minimum = 0, Maximum = 0;
    float SensorA = 0, SensorB = 0;
    bool Lamp1On = false, Lamp2On = false;
    float TFpa = 0, TLens = 0, TOptics = 0, TShutter = 0, TCase = 0, TPcb = 0;
    float ShutterMinusCase = 0;
    TDateTime Time = 0;
    bool Valid = false;
    std::string Title;
};

struct VTrendHolder {
    std::vector<VTrendPoint> Points;
    // The value range the graph may show: the calibration's measuring range,
    // or the sample range of a raw display.
    float RangeLow = 0, RangeHigh = 0;
    TDateTime FirstTime = 0, LastTime = 0;
    // Palette and the sub-range the values lie in.
    VViewParams View;
    std::string Title;
};

struct VLineHolder {
    std::unique_ptr<VLineGraphRecord> Profile;
    std::string Title;
};
