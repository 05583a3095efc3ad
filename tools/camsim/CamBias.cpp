/*
 * Fills frames with a synthetic level that follows the vskim voltage linearly, plus a repeatable
 * pattern, and reads the two bias voltages from a calibration block.
 */
#include "tools/camsim/CamBias.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/records/Frame.h"
#include "core/thermal/Calib.h"

namespace {

constexpr int kRawMax = 16383;

}  // namespace

int CamBiasMean(const VCamBias& bias, double vskim)
{
    const double slope = bias.Reversed ? 50000.0 : -50000.0;
    // 0.01 above V0 gives 5500, or 6500 when Reversed. The clamp keeps room for the noise on both
    // sides, so level + d and level - d stay within 0 to kRawMax.
    const double mean = 6000.0 + slope * (vskim - bias.V0);
    const int noise = std::max(0, bias.Noise);
    return int(std::lround(std::clamp(mean, double(noise), double(kRawMax - noise))));
}

bool CamCalibBias(const CamBytes& calib, double& vfid, double& vskim)
{
    VCalib c;
    if (calib.size() < 8 || !c.ReadTag(calib.data())) return false;
    // FLT_MAX counts as no usable value; on false vfid and vskim are left as they were.
    if (!std::isfinite(c.VFid0) || !std::isfinite(c.VSkim0) || c.VFid0 == FLT_MAX || c.VSkim0 == FLT_MAX) return false;
    vfid = c.VFid0;
    vskim = c.VSkim0;
    return true;
}

void CamFillBiasFrame(VFrame& f, const VCamBias& bias, double vfid, double vskim, std::uint32_t frameNumber)
{
    const int level = CamBiasMean(bias, vskim);
    const int noise = std::max(0, bias.Noise);
    const int w = f.Right - f.Left, h = f.Bottom - f.Top;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // x / 2 gives both pixels of a pair the same d, added to one and taken from the other,
            // so each full pair averages exactly level.
            const std::uint32_t hash = (frameNumber * 2654435761u) ^ std::uint32_t(x / 2 * 40503 + y * 9973);
            const int d = noise > 0 ? int(hash % std::uint32_t(noise + 1)) : 0;
            f.SetPixel(f.Left + x, f.Top + y, std::uint16_t(level + (x % 2 == 0 ? d : -d)));
        }
    f.VFid = float(vfid);
    f.VSkim = float(vskim);
}
