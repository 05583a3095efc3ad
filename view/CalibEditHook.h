#pragma once
// The calibration editor as other folders reach it (the camera window, the
// project window's image service). Installed by the editor when it is built
// and removed when it goes; empty until then, and calibrations cannot be
// edited without it.
#include <functional>

class VCalib;

// Modal over a copy of a calibration: true after OK with the calibration
// written back and copyParams set to the editor's "Copy parameters" box;
// false when cancelled, both unchanged.
extern std::function<bool(VCalib& calib, bool& copyParams)> EditCalibHook;
