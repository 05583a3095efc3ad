#pragma once
// Raw detector codes of a frame to temperatures in degrees Celsius, through
// 65536-entry tables built from the calibration, the measurement parameters
// and the camera temperatures that the frame reports; and the raw planes of a
// frame for the other display types.
#include <cstdint>
#include <functional>

#include "core/records/AreasList.h"
#include "core/records/Frame.h"
#include "core/thermal/Calib.h"
#include "core/thermal/MeasureParams.h"
#include "core/thermal/TempBuffer.h"

// What a conversion reads of a thermogram: its calibration, measurement
// parameters, areas (those with an emissivity of their own convert their
// pixels by it) and current frame. Areas may be null; a missing frame,
// calibration or parameters make every conversion fail.
// Work for a caller to do on rows as a conversion finishes them.
struct VRowsDone {
    int Rows = 1;  // rows a piece
    std::function<void(int y0, int y1)> Done;
};

struct VTempSource {
    const VCalib* Calib = nullptr;
    const VMeasureParams* MeasureParams = nullptr;
    const VAreasList* Areas = nullptr;
    const VFrame* Frame = nullptr;
};

// Display types of a conversion.
enum VDisplayMode : byte {
    dmTemp = 0,         // temperatures
    dmN1P = 1,          // (raw - reference + 4096) * 4 of a raw frame, else the samples
    dmN2P = 2,          // the samples
    dmRaw = 3,          // the samples
    dmRef = 4,          // the reference samples
    dmRawMinusRef = 5,  // raw - reference + 4096
};

constexpr int TempTableSize = 65536;

// Transmission of the atmosphere over the measuring distance (1.0 below one
// metre); AATM and BATM default to -0.047 and 2.0.
float AtmTransmission(const VCalib& calib, const VMeasureParams& params);

// Fills table[c] with the temperature of raw code c for the emissivity and
// the source's frame: codes 0, 16 .. 65520 exactly, the rest interpolated.
// False, table untouched, for a null or short table, a source without frame,
// calibration or parameters, an ambient or atmosphere temperature without
// value, an emissivity that is not above 0, or coefficients that would
// divide by zero. An entry is FLT_MAX (no value) where the calibration's
// range end it stands for has none.
bool BuildTempTable(const VTempSource& source, float emissivity, float* table, int size);

// The source's frame as values of the display mode into buf, width and
// height included; FLT_MAX for every pixel without a sample or, in
// temperatures, with sample 0 or a code outside the table. Pixels that an
// area with its own emissivity covers convert by that emissivity, the later
// area winning; an area emissivity that allows no table leaves its pixels
// without value. A temperature request for a frame in N1P data mode, and an
// unknown mode, give no value anywhere. False, buf unchanged, for a null
// buf, a source without frame, a frame image beyond the buffer's capacity,
// a record emissivity or parameters that allow no table, or short memory.
// With rowsDone, Done(y0, y1) follows each piece of Rows rows as soon as its
// values are final, while they are still in cache; pieces may run at once
// on several threads, and Done must not throw. Not called at all when the
// conversion fails.
bool ConvertFrame(const VTempSource& source, VTempBuffer* buf, byte mode, const VRowsDone* rowsDone = nullptr);

// The temperatures of the frame into out, row by row (Width x Height). For a
// frame in raw data mode, the raw samples as they are, leaving entries
// without a sample as they were. False, out unchanged, for a null out, a
// capacity below the image, a source without frame or a failed table.
bool ConvertFrameToArray(const VTempSource& source, float* out, int capacity);
