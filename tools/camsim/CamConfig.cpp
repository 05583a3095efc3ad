/*
 * Builds the two-range configuration and the calibration and correction data that go with each
 * range. MakeConfigProfile sets RangeData, which makes VCamCamera call CamRangeCalib and
 * CamRangeNuc whenever a measure configuration is set. Both work from the profile and
 * configuration alone, so the same range gives the same tables each time.
 */
#include "tools/camsim/CamConfig.h"

#include "core/device/NucData.h"
#include "core/thermal/Calib.h"

namespace {

// Shared by the profile and the calibration, so the limits the camera announces match those in its
// CALIB element.
const VDeviceParams::RangeInfo kConfigRanges[] = {{0, 0, -20, 150}, {1, 0, 100, 500}};

}  // namespace

void MakeConfigProfile(VCamProfile* profile)
{
    VDeviceParams& p = profile->Params;
    p.LensesCount = 1;
    for (int k = 1; k < VDeviceParams::MaxEntries; ++k) p.LensNames[k].Clear();
    for (auto& r : p.Ranges) r = VDeviceParams::RangeInfo{};
    p.RangesCount = 2;
    p.Ranges[0] = kConfigRanges[0];
    p.Ranges[1] = kConfigRanges[1];
    p.ImgResCount = 3;
    // Each step halves the size: 640 x 480 is followed by 320 x 240 and 160 x 120.
    for (int k = 0; k < 3; ++k) p.ImgRes[k] = {profile->Width >> k, profile->Height >> k};
    profile->RangeData = true;
}

CamBytes CamRangeCalib(const VCamProfile& profile, const VMeasureConfig& config)
{
    // Any index other than 1 gets the data of range 0.
    const int range = config.RangeIdx == 1 ? 1 : 0;
    VCalib c;
    c.Model = 1;
    c.Range = range;
    c.Lens = config.LensIdx;
    c.TMin = kConfigRanges[range].TMin;
    c.TMax = kConfigRanges[range].TMax;
    c.VFid0 = 3.3f;
    c.VSkim0 = 2.125f - 0.25f * range;
    c.TLen0 = c.TSht0 = c.TOpt0 = c.TCas0 = 25.0f;
    c.TLenC = c.TShtC = c.TOptC = c.TCasC = 0.0f;
    c.PLen = 1.0f;
    c.ALen = 0.125f;
    c.ASht = c.AOpt = c.ACas = c.AAmb = 0.0f;
    c.AAtm = 1.0f;
    c.BAtm = 0.0f;
    c.DeviceType = std::int8_t(profile.Model);
    c.DeviceSerial = profile.Params.DeviceSerial;
    // Raw codes 0..65535 span a little more than the range's limits.
    const double low = c.TMin - 0.1 * (c.TMax - c.TMin), high = c.TMax + 0.1 * (c.TMax - c.TMin);
    // Dividing by TableSize - 1 puts the last entry exactly on high. Range 0 runs from -37 to 167
    // degrees, range 1 from 60 to 540.
    for (int i = 0; i < VCalib::TableSize; ++i) c.Table[i] = float(low + (high - low) * i / (VCalib::TableSize - 1));
    return CamElement(c);
}

CamBytes CamRangeNuc(const VCamProfile& profile, const VMeasureConfig& config)
{
    const int w = profile.Width, h = profile.Height, range = config.RangeIdx;
    std::vector<std::uint16_t> gains(std::size_t(w) * std::size_t(h));
    std::vector<std::int16_t> offsets(gains.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t i = std::size_t(y) * std::size_t(w) + std::size_t(x);
            // A vignette: gains rise towards the corners, offsets across the rows.
            const int dx = x - w / 2, dy = y - h / 2;
            // The vignette runs from 1500 below unit gain in the centre to 1500 above it at the
            // top left corner. The product is computed in int, so w * w / 4 + h * h / 4 may not
            // exceed 715827; 640 x 480 gives 160000.
            gains[i] = std::uint16_t(VNucData::UnitGain - 1500 + (dx * dx + dy * dy) * 3000 / (w * w / 4 + h * h / 4) +
                                     ((x * 7 + y * 13) % 97) + 200 * range);
            offsets[i] = std::int16_t((y - h / 2) * 8 + (x % 16) - 400 * range);
        }
    VNucData nuc;
    nuc.SetTables(std::move(gains), std::move(offsets));
    // A few bad pixels of each range, marked in the gains.
    const int bad[][2] = {{10 + range, 10}, {w / 2, h / 3 + range}, {w - 20, h - 30}};
    for (const auto& p : bad) {
        const int index = p[1] * w + p[0];
        // The top bit is the mark and the gain below it is kept. The tables were moved into nuc,
        // so the gain has to be read back from there.
        nuc.SetGain(index, std::uint16_t(nuc.Gains()[std::size_t(index)] | 0x8000));
        // The second index is the pixel one row up, so the image must have more than 30 rows for
        // the last entry to have one.
        nuc.AddBadPixel(BadPixel{index, index - w}, false);
    }
    return CamElement(nuc);
}
