#pragma once
// The configuration profile: a camera whose factory configuration has two
// measuring ranges, one lens and three resolutions, and whose calibration
// and correction data follow the range set by the last measure
// configuration, as the configuration read-out walks them.
#include "core/device/MeasureConfig.h"
#include "tools/camsim/CamProfile.h"

// Reshapes a model's profile (its serials and frame size stay).
void MakeConfigProfile(VCamProfile* profile);
// The CALIB and NUC elements of the range (and lens) of config.
CamBytes CamRangeCalib(const VCamProfile& profile, const VMeasureConfig& config);
CamBytes CamRangeNuc(const VCamProfile& profile, const VMeasureConfig& config);
