#pragma once
// What a simulated camera of each model reports about itself: its factory
// parameters (lenses, ranges, resolutions, versions, serials) and the size
// of the frames it sends. Models 0, 5, 50, 60 and 71.
#include <cstdint>
#include <vector>

#include "core/device/DeviceParams.h"

using CamBytes = std::vector<std::uint8_t>;

struct VCamProfile {
    std::uint8_t Model = 0;
    VDeviceParams Params;
    int Width = 0;
    int Height = 0;
    // Calibration and correction data follow the measure configuration set.
    bool RangeData = false;
};

// The profile of a model code; false for a code without one.
bool CamProfileFor(int model, VCamProfile* profile);

// A tagged object written into a byte vector.
class VTagObject;
CamBytes CamElement(const VTagObject& object);
// A bare 8-byte element (orders, acknowledgements, notices).
CamBytes CamBareElement(std::uint32_t tag);

// The camera's own temperatures and detector voltages, as every frame it
// takes reports them.
class VFrame;
void CamSetSensorReadings(VFrame& frame);
