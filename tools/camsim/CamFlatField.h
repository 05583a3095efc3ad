#pragma once
// A camera looking at an even flat field, as a two-point correction is
// made: 14-bit raw samples at one of two radiation levels (or the closed
// shutter's dark level) with the detector's small fixed pattern of per-pixel
// response and offset, planted defects of every kind the bad-pixel
// generator finds, and the correction data the camera holds for it.
#include <cstdint>
#include <vector>

#include "core/records/Frame.h"
#include "tools/camsim/CamProfile.h"

struct VCamFlatField {
    int Level = 0;               // 0 the lower flat field, 1 the upper
    bool Defects = true;         // the planted defects below
    bool OddPixelCount = false;  // the correction data holds one pixel more than a frame
};

// A planted defect and the class the generator gives it with its default
// limits: 1 stuck low, 2 stuck high, 3 a signal outlier, 4 a response too
// low (gain too high), 5 a response too high, 6 a response a little off
// its neighbours'.
struct VCamDefect {
    int X = 0, Y = 0;
    int Class = 0;
};
// The defects of a w x h image (at least 64 x 64), away from its border,
// from each other and from the central 64 x 64 block that sets the gain scale.
std::vector<VCamDefect> CamFlatFieldDefects(int w, int h);

// The whole-image raw frame (data mode 2) of the field, or of the closed
// shutter's dark level.
VFrame CamFlatFieldFrame(int w, int h, const VCamFlatField& field, bool shutterClosed);

// The correction data of a w x h detector (w x h + 1 pixels for an odd
// count): unit gains, zero offsets and two listed bad pixels.
CamBytes CamFlatFieldNuc(int w, int h, const VCamFlatField& field);
