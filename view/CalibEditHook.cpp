/*
 * The one definition behind the header's extern declaration, shared program-wide.
 */
#include "view/CalibEditHook.h"

std::function<bool(VCalib& calib, bool& copyParams)> EditCalibHook;
