#pragma once
// The temperature-against-raw-code curve of a calibration.
#include "core/thermal/Calib.h"
#include "platform/base/Types.h"
#include "platform/gfx/Canvas.h"

// Grey background alone for a null calibration; else the curve of its table
// over raw codes 0..65535 between bands marking the temperatures outside
// TMin..TMax, the zero-degree line when it falls on the plot, the raw-code
// scale (0K..64K) and both limits labelled. A calibration whose values span
// nothing (or not a finite range) shows the scale and frame only. Sets the
// font to "Small Fonts" 7; pen and brush come back as they were. False only
// for a missing canvas or rect.
bool DrawCalibrationCurve(TCanvas* canvas, const TRect* rect, const VCalib* calib);
