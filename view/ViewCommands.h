#pragma once
// The arithmetic of the thermogram view's commands, apart from the window:
// zoom steps and fits, palette stepping, the display range that Adjust asks
// for, copying a frame into a thermogram of its own, averaging the current
// frames of several thermograms and shifting raw samples.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Types.h"
#include "view/RefreshPipeline.h"

class TPreferences;
class VQuirnRecord;
class VTempBuffer;

// Zoom limits, percent.
constexpr int MinZoom = 10;
constexpr int MaxZoom = 1000;
// The image size assumed when there is no current frame.
constexpr int NoFrameWidth = 2560;
constexpr int NoFrameHeight = 1920;

// One step in (x 5/4) or out (x 4/5), truncated and kept inside the limits.
int ZoomInStep(int zoom);
int ZoomOutStep(int zoom);
// The zoom that fits a frameWidth x frameHeight image into the view with a
// 32-pixel margin each side; the position is centred.
VZoomState ZoomToFit(VZoomState state, int viewWidth, int viewHeight, int frameWidth, int frameHeight);
// The zoom and position that fit bounds (right and bottom outside) of a
// frameWidth x frameHeight image into the view. False, leaving state alone,
// for an empty bounds or image.
bool ZoomToBounds(VZoomState& state, const TRect& bounds, int viewWidth, int viewHeight, int frameWidth,
                  int frameHeight);

// The palette before (step -1) or after (step +1) id in the preferences'
// list, wrapping at both ends; an id not in the list goes to the last
// palette backwards and to the first forwards. -1 without palettes.
int SteppedPaletteId(const TPreferences& preferences, int id, int step);

// The display range Adjust asks for, before the sub-range rules apply:
// temperatures (display type 0) get 2 % of the span added each side; other
// display types map sample counts lo..hi (full scale 16383 for raw data
// mode, else 65535) onto the calibration range calLow..calHigh.
struct DisplayRange {
    float Low, High;
};
DisplayRange AdjustedRange(int displayType, int dataMode, float lo, float hi, float calLow, float calHigh);

// "name (0012)" for frame index 11, cut to what a record name holds without
// splitting a character.
std::string FrameRecordName(const std::string& name, int frameIndex);
// A thermogram with everything of source but its frames, and a copy of
// frame frameIndex, dated by that frame and named by FrameRecordName. Null
// for an index without frame. Throws std::bad_alloc when memory is short.
std::unique_ptr<VQuirnRecord> MakeFrameRecord(const VQuirnRecord& source, int frameIndex);

// Averaging the current frames of records of one calibration. Error holds
// the text id of the message when it failed (0: Record holds the average).
struct AverageResult {
    int Error = 0;
    std::unique_ptr<VQuirnRecord> Record;
};
// Records without a current frame take no part and do not count. The
// average covers the common part of the frames' windows; sums are 64-bit.
// progress gets k * 100 / count after record k. The new record is a copy
// of the first record that has a frame, with that frame's window and
// samples replaced; it is neither named nor dated here.
AverageResult AverageCurrentFrames(const std::vector<VQuirnRecord*>& records, const std::function<void(int)>& progress);

// Adds offset to every sample of every frame of record, kept in 0..65535.
void ShiftRawSamples(VQuirnRecord& record, std::int64_t offset);

// The raw-code offset that moves a surface of record from temperature from
// to to (degrees Celsius): the calibration's codes between the two, weighted
// by the emissivity and the atmosphere's transmission as the camera sees the
// surface, truncated. 0 when either has no value in 0..1.
int RawOffsetBetween(const VQuirnRecord& record, float from, float to);

// A temperature offset as one thermogram's raw offset: the one that moves a
// surface at the mean temperature of its current frame by kelvins
// (RawOffsetBetween), in samples of that frame's data mode (a raw detector
// sample stands for 4 calibration codes). Temperatures away from the mean
// move a little more or less, as the calibration curve bends. Valid is false
// when the current frame has no temperature: no frame, no calibration,
// one-point data. buffer is room for the conversion.
struct TemperatureShift {
    bool Valid = false;
    float Mean = 0;  // degrees Celsius
    std::int64_t RawOffset = 0;
};
TemperatureShift TemperatureShiftOf(const VQuirnRecord& record, float kelvins, VTempBuffer& buffer);
