#pragma once
// Trend charts: the statistics of a thermogram sequence, the external
// sensors, the lamps and the camera temperatures over the frames of the
// sequence or over time.
#include <cfloat>
#include <vector>

#include "core/settings/TrendSettings.h"
#include "platform/base/DateTime.h"
#include "platform/base/Types.h"
#include "platform/gfx/Canvas.h"
#include "view/draw/ChartScale.h"

// One frame of a trend; temperatures in degrees Celsius.
struct TrendSample {
    float Average = 0;
    float Minimum = 0;
    float Maximum = 0;
    float ExtSensorA = 0;
    float ExtSensorB = 0;
    byte Lamp1 = 0;  // non-zero: lit
    byte Lamp2 = 0;
    // Camera temperatures; FLT_MAX: none.
    float TFpa = FLT_MAX, TLen = FLT_MAX, TOpt = FLT_MAX, TSht = FLT_MAX, TCas = FLT_MAX, TPcb = FLT_MAX,
          TRmt = FLT_MAX;
    TDateTime Time = 0;
    byte Valid = 0;  // samples with the flag clear are skipped everywhere
};

// External sensor readings outside this range are not drawn.
inline constexpr float ExtSensorLowest = -32.0f;
inline constexpr float ExtSensorHighest = 1800.0f;

// The time layout when the settings ask for it, else the frame layout; pen
// and brush come back as they were. False, drawing nothing, for a missing
// canvas, samples or settings, a negative count or a plot below 2 pixels.
// A zero (or reversed) frame, time or value span leaves out what is placed
// along it: the frame, captions and the other scale are still drawn.
bool DrawTrendGraph(TCanvas* canvas, const TRect* rect, const TrendSample* samples, int count,
                    const VTrendSettings* settings);
// Samples First..Last of the settings across the plot by index.
bool DrawTrendByFrame(TCanvas* canvas, const TRect* rect, const TrendSample* samples, int count,
                      const VTrendSettings* settings);
// All samples by time stamp between the view start and end of the settings;
// no camera temperatures.
bool DrawTrendByTime(TCanvas* canvas, const TRect* rect, const TrendSample* samples, int count,
                     const VTrendSettings* settings);

// Time scale of the time layout: ticks labelled with the time since origin,
// with tenths when the step is below 1.01 seconds; the minimum step is the
// time that labelWidth pixels cover. Empty when end is not after start.
std::vector<ScaleTick> TrendTimeTicks(const ChartLayout& L, TDateTime origin, TDateTime start, TDateTime end,
                                      int labelWidth);
