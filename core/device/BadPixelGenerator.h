#pragma once
// Automatic bad-pixel detection for two-point correction: every pixel whose
// flat-field signals (buffers A and B) or gain fail one of six tests is
// classed, listed as a bad pixel of the correction data and given a
// replacement.
#include <cstdint>
#include <vector>

#include "core/device/NucData.h"
#include "core/records/Frame.h"

// Limits as fractions: signals of full scale (16383), deviations of the
// neighbourhood median, sensitivities of unit gain.
struct VBadPixelLimits {
    float MinSValue = 0.4f;
    float MaxSValue = 0.95f;
    float MaxSDev = 0.075f;
    float MinDValue = 0.9f;
    float MaxDValue = 1.05f;
    float MaxDDev = 0.02f;
};

// Pixel classes: 0 good, the six tests in their order, 7 listed by the
// camera or by hand.
enum VPixelClass : std::int32_t {
    pcGood = 0,
    pcSignalLow = 1,
    pcSignalHigh = 2,
    pcSignalDeviation = 3,
    pcGainHigh = 4,
    pcGainLow = 5,
    pcGainDeviation = 6,
    pcListed = 7,
};

enum class VBadPixelResult {
    Done,
    // Buffers or gains shorter than width x height: nothing was changed.
    Refused,
    // The list was made but not every pixel found a replacement (none does
    // in correction data whose pixel count gives no image size).
    Unresolved,
};

// Classes the width x height pixels (index y x width + x) of a and b's
// samples and the gains, writes the classes (classes is made at least as
// long as the gain table; pixels beyond width x height become 0) and gives
// nuc a new list of the pixels of classes 1..6, resolved by
// VNucData::ResolveBadPixels.
VBadPixelResult GenerateBadPixels(int width, int height, const VFrame& a, const VFrame& b, VNucData& nuc,
                                  const VBadPixelLimits& limits, std::vector<std::int32_t>& classes);
