// The camera group (range, lens and resolution lists, laser, NUC) and the
// measurement parameters typed in the user's units.
#include <algorithm>

#include "camera/QM2ConnectForm.h"
#include "core/settings/Preferences.h"
#include "core/tags/TagElement.h"
#include "core/tags/Tags.h"
#include "core/text/Units.h"
#include "platform/forms/EditCommit.h"
#include "platform/forms/Guard.h"

// The list handlers change MeasureConfig and send it whole, and the parameter edits share one
// handler that changes the live record's parameters. The result of the send goes to AfterSend with
// the link state and status text that belong to it.
void TQM2ConnectForm::WireCameraCommands()
{
    // Only the user's choice counts: the refresh selects items too.
    Bind(CameraRangeCB, &QComboBox::activated, this, [this](int) { CameraRangeCBChange(); });
    Bind(CameraLensCB, &QComboBox::activated, this, [this](int) { CameraLensCBChange(); });
    Bind(CameraImgResCB, &QComboBox::activated, this, [this](int) { CameraImgResCBChange(); });
    Bind(CameraLaserBtn, &QPushButton::clicked, this, [this](bool) { CameraLaserBtnClick(); });
    Bind(CameraNUCBtn, &QPushButton::clicked, this, [this](bool) { CameraNUCBtnClick(); });
    // The lambda captures the edit pointer by value, so the shared handler can still tell the five
    // fields apart after the loop has ended.
    for (QLineEdit* edit : {ParamsEmisEdit, ParamsDistEdit, ParamsTAmbEdit, ParamsTAtmEdit, ParamsRHumEdit})
        OnCommit(edit, [this, edit] { ParamsAnyEditExit(edit); });
}

void TQM2ConnectForm::CameraRangeCBChange()
{
    // The list holds the ranges of the current lens in table order.
    const int k = CameraRangeCB->currentIndex();
    // Starting from the current range makes an index of -1, or one past the matches, end as no
    // change. With ranges 0, 2 and 3 on the lens and k = 1, the second match sets range to 2.
    int count = 0, range = MeasureConfig.RangeIdx;
    for (int i = 0; i < VDeviceParams::MaxEntries; ++i) {
        const VDeviceParams::RangeInfo* r = DeviceParams.GetRangeInfo(i);
        if (r->RangeIdx < 0 || r->LensIdx != MeasureConfig.LensIdx) continue;
        if (count++ == k) {
            range = r->RangeIdx;
            break;
        }
    }
    if (range == MeasureConfig.RangeIdx) return;
    MeasureConfig.RangeIdx = range;
    AfterSend(SendMeasureConfig(MeasureConfig), lsSetMeasureConfig, 5510129, StatusNavy);
}

void TQM2ConnectForm::CameraLensCBChange()
{
    // The list index is itself the lens index, so the lens list must be filled in index order
    // without gaps.
    const int lens = CameraLensCB->currentIndex();
    if (lens < 0 || lens == MeasureConfig.LensIdx) return;
    // The range stays when the new lens has it, else the lens's first range.
    const VDeviceParams::RangeInfo* first = nullptr;
    bool kept = false;
    for (int i = 0; i < VDeviceParams::MaxEntries; ++i) {
        const VDeviceParams::RangeInfo* r = DeviceParams.GetRangeInfo(i);
        if (r->RangeIdx < 0 || r->LensIdx != lens) continue;
        if (!first) first = r;
        // The scan runs through the whole table, because the current range may come after the
        // lens's first one.
        kept |= r->RangeIdx == MeasureConfig.RangeIdx;
    }
    // A lens without any range in the table keeps the old range index, and the lens change is
    // still sent.
    if (!kept && first) MeasureConfig.RangeIdx = first->RangeIdx;
    MeasureConfig.LensIdx = lens;
    AfterSend(SendMeasureConfig(MeasureConfig), lsSetMeasureConfig, 5510139, StatusNavy);
}

void TQM2ConnectForm::CameraImgResCBChange()
{
    const int resolution = CameraImgResCB->currentIndex();
    if (resolution < 0 || resolution == MeasureConfig.Resolution) return;
    MeasureConfig.Resolution = resolution;
    AfterSend(SendMeasureConfig(MeasureConfig), lsSetMeasureConfig, 5510149, StatusNavy);
}

void TQM2ConnectForm::CameraLaserBtnClick()
{
    // The switch follows the clicks, not what the camera reports.
    LaserOn = !LaserOn;
    byte e[28];
    // The sizes nest: 28 bytes for the order, 20 for the tag inside it. Each call writes behind
    // the previous ones and is given the room that is left.
    int n = TagPutHeader(e, 28, Tag::ORD_SETPERIPHERIAL, 28);
    n += TagPutHeader(e + n, 28 - n, Tag::PERIPHERIAL, 20);
    n += TagPutU32(e + n, 28 - n, Tag::PER_LASER, LaserOn ? 1 : 0);
    // SendTag runs only if the three pieces filled the buffer exactly.
    AfterSend(n == 28 && SendTag(e), lsReady, 5510059, StatusGreen);
}

void TQM2ConnectForm::CameraNUCBtnClick() { AfterSend(SendOrder(Tag::ORD_MAKENUC), lsWaitNuc, 5510159, StatusNavy); }

void TQM2ConnectForm::ParamsAnyEditExit(QLineEdit* sender)
{
    // The edit works on a copy, so text that does not parse leaves it equal to the record and
    // nothing is sent.
    VMeasureParams params = LiveRecord.MeasureParams;
    const GeneralPrefs& units = Preferences.GeneralPrefs;
    float v = 0;
    if (TypedFloat(sender, v)) {
        if (sender == ParamsEmisEdit)
            params.Emis = std::clamp(v, 0.05f, 1.0f);
        else if (sender == ParamsDistEdit)
            params.Dist = std::clamp(ConvertLength(v, units.DistUnit, luMetre), 0.1f, 10000.0f);
        else if (sender == ParamsTAmbEdit)
            params.TAmb = std::clamp(ConvertTemperature(v, units.TempUnit, tuCelsius), -20.0f, 65.0f);
        else if (sender == ParamsTAtmEdit)
            params.TAtm = std::clamp(ConvertTemperature(v, units.TempUnit, tuCelsius), -20.0f, 65.0f);
        else if (sender == ParamsRHumEdit)
            params.RHum = std::clamp(v * 0.01f, 0.05f, 0.95f);
    }
    if (params == LiveRecord.MeasureParams) {
        RefreshAll();
        return;
    }
    LiveRecord.MeasureParams = params;
    AfterSend(SendMeasureParams(params), lsSetMeasureParams, 5510119, StatusNavy);
}
