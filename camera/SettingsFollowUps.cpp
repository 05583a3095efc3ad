// What follows a settings reply: the camera settings dialog opened after
// the dispatcher has returned, its settings sent back to the camera, the
// camera's echo shown in the open dialog, the SD-card browser and the
// recording dialog with what follows them, and the live cursors edited in
// the cursors dialog.
#include "camera/QM2ConnectForm.h"
#include "camera/RecordingForm.h"
#include "camera/SDFilesBrowserForm.h"
#include "core/device/CameraModels.h"
#include "core/settings/Preferences.h"
#include "core/tags/Tags.h"
#include "device/CursorsForm.h"
#include "device/DeviceSettingsForm.h"
#include "platform/forms/Guard.h"

void TQM2ConnectForm::ConnectSettingsWindows()
{
    HandOvers.ShowDeviceSettings = [this] { ShowDeviceSettings(); };
    HandOvers.ShowSDFilesBrowser = [this] { ShowSDFiles(); };
    HandOvers.ShowRecording = [this] { ShowRecordingSettings(); };
    HandOvers.RefreshDeviceSettings = [](const VDeviceSettings& settings) {
        if (!DeviceSettingsForm || !DeviceSettingsForm->Visible()) return false;
        DeviceSettingsForm->Settings = settings;
        DeviceSettingsForm->RefreshSettings();
        return true;
    };
    QObject::connect(MeasureCursorsBtn, &QToolButton::clicked,
                     [this] { RunGuarded([this] { MeasureCursorsBtnClick(); }); });
}

void TQM2ConnectForm::ShowDeviceSettings()
{
    if (!DeviceSettingsForm) return;
    DeviceSettingsForm->DeviceParams = DeviceParams;
    DeviceSettingsForm->Settings = DeviceSettings;
    if (DeviceSettingsForm->ShowModal() != mrOk) return;
    SendDeviceSettings(DeviceSettingsForm->Settings);
}

void TQM2ConnectForm::ShowSDFiles()
{
    // 3: the link closed while the browser was open.
    if (!SDFilesBrowserForm || SDFilesBrowserForm->Execute() == 3) return;
    if (Preferences.ConnectionPrefs.LiveAfterConnect) StartStream();
    SetLinkState(lsReady, 5510059, StatusGreen);
}

void TQM2ConnectForm::ShowRecordingSettings()
{
    if (!RecordingForm) return;
    switch (RecordingForm->Execute(DeviceParams, RecordSettings)) {
    case mrOk:
        // The connection sequence runs on from the calibration request.
        SendOrder(Tag::ORD_GETCALIB);
        SetLinkState(lsWaitCalib, 5510049, StatusNavy);
        break;
    case mrCancel:
        CloseLink();
        SetLinkState(lsClosed, 5510019, StatusBlack);
        break;
    default: break;  // the link closed meanwhile
    }
}

void TQM2ConnectForm::SendDeviceSettings(const VDeviceSettings& settings)
{
    DeviceSettings = settings;
    // A send that fails leaves the state as it is.
    if (SendDeviceSettingsTag(DeviceSettings)) SetLinkState(lsSetDeviceSettings, 5511119, StatusNavy);
}

void TQM2ConnectForm::MeasureCursorsBtnClick()
{
    if (!CursorsForm) return;
    CursorsForm->Cursors = LiveRecord.Areas;
    if (CursorsForm->ShowModal() != mrOk) return;
    LiveRecord.Areas = CursorsForm->Cursors;
    if (HasCursors(byte(DeviceParams.DeviceType))) SendAreas(LiveRecord.Areas);
    if (HandOvers.UpdateMeasurement) HandOvers.UpdateMeasurement();
    if (HandOvers.RefreshLive) HandOvers.RefreshLive();
}
