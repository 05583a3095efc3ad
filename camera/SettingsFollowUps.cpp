// What follows a settings reply: the camera settings dialog opened after
// the dispatcher has returned, its settings sent back to the camera, the
// camera's echo shown in the open dialog, and the live cursors edited in
// the cursors dialog.
#include "camera/QM2ConnectForm.h"
#include "core/device/CameraModels.h"
#include "device/CursorsForm.h"
#include "device/DeviceSettingsForm.h"
#include "platform/forms/Guard.h"

void TQM2ConnectForm::ConnectSettingsWindows()
{
    HandOvers.ShowDeviceSettings = [this] { ShowDeviceSettings(); };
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
