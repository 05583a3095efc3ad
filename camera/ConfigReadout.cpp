// The configuration read-out: every range, lens and resolution the camera
// has is selected in turn and its calibration and correction data read, and
// then the camera goes back to the configuration it had.
#include "camera/QM2ConnectForm.h"
#include "core/tags/Tags.h"

namespace {

// Only (range, lens) pairs of the range table exist on the camera: asking
// for any other makes it answer with other indices.
bool PairExists(const VDeviceParams& params, int range, int lens)
{
    const int count = params.GetRangesCount();
    for (int i = 0; i < count; ++i) {
        const VDeviceParams::RangeInfo* info = params.GetRangeInfo(i);
        if (info->RangeIdx == range && info->LensIdx == lens) return true;
    }
    return false;
}

}  // namespace

void TQM2ConnectForm::StartReadout(const byte* element)
{
    ReadoutConfig.Clear();
    ReadoutConfig.DeviceParams.ReadTag(element);
    ReadoutRange.Clear();
    VMeasureConfig& at = ReadoutRange.MeasureConfig;
    at.RangeIdx = at.LensIdx = at.Resolution = 0;
    if (!PairExists(ReadoutConfig.DeviceParams, 0, 0) && !NextReadoutIndices()) {
        FinishReadout();
        return;
    }
    SendMeasureConfig(at);
    SetLinkState(lsConfigMeasureConfig);
}

void TQM2ConnectForm::ReadoutConfigReply(const byte* element)
{
    VMeasureConfig answer;
    answer.ReadTag(element);
    // The camera has not switched yet: asked again, the time-out running on.
    if (!(answer == ReadoutRange.MeasureConfig)) {
        SendMeasureConfig(ReadoutRange.MeasureConfig);
        return;
    }
    SendOrder(Tag::ORD_GETCALIB);
    SetLinkState(lsConfigCalib);
}

void TQM2ConnectForm::ReadoutNucReply(const byte* element)
{
    ReadoutRange.NucData.ReadTag(element);
    ReadoutConfig.AddRange(&ReadoutRange);
    if (!NextReadoutIndices()) {
        FinishReadout();
        return;
    }
    // Nothing of one range carries over into the next.
    ReadoutRange.Calib.Clear();
    ReadoutRange.NucData.Clear();
    SendMeasureConfig(ReadoutRange.MeasureConfig);
    SetLinkState(lsConfigMeasureConfig);
}

bool TQM2ConnectForm::NextReadoutIndices()
{
    const VDeviceParams& p = ReadoutConfig.DeviceParams;
    const int ranges = p.GetRangesInUse(), lenses = p.GetLensesInUse(), resolutions = p.GetImgResInUse();
    VMeasureConfig& at = ReadoutRange.MeasureConfig;
    // Like an odometer, resolution fastest; each index stays below its table.
    for (;;) {
        if (at.Resolution < resolutions - 1) {
            ++at.Resolution;
        } else if (at.LensIdx < lenses - 1) {
            at.Resolution = 0;
            ++at.LensIdx;
        } else if (at.RangeIdx < ranges - 1) {
            at.Resolution = at.LensIdx = 0;
            ++at.RangeIdx;
        } else {
            return false;
        }
        if (PairExists(p, at.RangeIdx, at.LensIdx)) return true;
    }
}

void TQM2ConnectForm::FinishReadout()
{
    SendMeasureConfig(MeasureConfig);
    SetLinkState(lsSetMeasureConfig);
    if (HandOvers.ShowDeviceConfig) HandOvers.ShowDeviceConfig(ReadoutConfig);
}
