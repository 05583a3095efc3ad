// The device buttons (settings, in-camera recording, SD card, alarms) and
// the service tools (data mode, shutter, configuration read-out, two-point
// correction, the camera's saves). Each sends one order and sets the link
// state whose answer or time-out continues it.
#include "camera/AlarmsForm.h"
#include "camera/QM2ConnectForm.h"
#include "core/settings/Preferences.h"
#include "core/tags/Tags.h"
#include "platform/forms/Guard.h"

void TQM2ConnectForm::WireDeviceCommands()
{
    Bind(DeviceSettingsBtn, &QPushButton::clicked, this, [this](bool) { DeviceSettingsBtnClick(); });
    Bind(DeviceAutosaveBtn, &QPushButton::clicked, this, [this](bool) { DeviceAutosaveBtnClick(); });
    Bind(DeviceFilesBtn, &QPushButton::clicked, this, [this](bool) { DeviceFilesBtnClick(); });
    Bind(DeviceAlarmsBtn, &QPushButton::clicked, this, [this](bool) { DeviceAlarmsBtnClick(); });
    // The three buttons share one handler, which tells them apart by their Tag property; it must
    // hold the data mode to send.
    for (QPushButton* b : {ModeN2PBtn, ModeN1PBtn, ModeRAWBtn})
        Bind(b, &QPushButton::clicked, this, [this, b](bool) { DataModeBtnClick(b); });
    for (QPushButton* b : {ShutterOpenBtn, ShutterCloseBtn})
        Bind(b, &QPushButton::clicked, this, [this, b](bool) { ShutterAnyBtnClick(b); });
    Bind(GetDeviceConfigBtn, &QPushButton::clicked, this, [this](bool) { GetDeviceConfigBtnClick(); });
    Bind(MakeNUC2PBtn, &QPushButton::clicked, this, [this](bool) { MakeNUC2PBtnClick(); });
    Bind(SaveDeviceInfoBtn, &QPushButton::clicked, this, [this](bool) { SaveDeviceInfoBtnClick(); });
    Bind(SaveNucInfoBtn, &QPushButton::clicked, this, [this](bool) { SaveNucInfoBtnClick(); });
    Bind(UpgradeBtn, &QPushButton::clicked, this, [this](bool) { UpgradeBtnClick(); });
}

void TQM2ConnectForm::DeviceSettingsBtnClick()
{
    // The order goes out while the arguments are evaluated, so the waiting state is set only after
    // the send. If the send fails, AfterSend breaks a link still open and refreshes the window
    // instead.
    AfterSend(SendOrder(Tag::ORD_GETDEVICESETTINGS), lsWaitDeviceSettings, 5511109, StatusNavy);
}

void TQM2ConnectForm::DeviceAutosaveBtnClick()
{
    AfterSend(SendOrder(Tag::ORD_GETRECORDSETTINGS), lsWaitRecordSettingsDlg, 5511419, StatusNavy);
}

void TQM2ConnectForm::DeviceFilesBtnClick()
{
    // A running stream is stopped first, and the lsStopForSDCard state carries the command on from
    // there. Without a stream there is no order to wait for, so the SD card state is set at once
    // and a posted message continues.
    if (Streaming) {
        AfterSend(StopStream(), lsStopForSDCard, 5511399, StatusNavy);
        return;
    }
    SetLinkState(lsSDCard, 5511409, StatusGreen);
    Post(WM_USER + 32);
}

void TQM2ConnectForm::DeviceAlarmsBtnClick()
{
    if (!AlarmsForm) return;
    // The dialog works on copies of the camera's alarms and the program's limits, so leaving it by
    // anything but OK changes neither.
    AlarmsForm->CameraConfig = AlarmsConfig;
    AlarmsForm->ProgramLimits = Preferences.AlarmLimits;
    // An unset CameraHasAlarms counts as a camera without alarms.
    AlarmsForm->CameraAlarms = CameraHasAlarms && CameraHasAlarms(byte(DeviceParams.DeviceType));
    if (AlarmsForm->ShowModal() != mrOk) return;
    AlarmsConfig = AlarmsForm->CameraConfig;
    Preferences.AlarmLimits = AlarmsForm->ProgramLimits;
    // Both sets are kept after OK, but only a camera with alarms of its own is sent its
    // configuration.
    if (AlarmsForm->CameraAlarms)
        AfterSend(SendAlarmsConfig(AlarmsConfig), lsSetAlarmsConfig, 5510229, StatusNavy);
    else
        RefreshAll();
}

void TQM2ConnectForm::DataModeBtnClick(QPushButton* sender)
{
    if (sender) SendDataMode(std::uint32_t(sender->property("Tag").toInt()));
}

void TQM2ConnectForm::ShutterAnyBtnClick(QPushButton* sender)
{
    // Any sender other than the open button closes the shutter. The link state is left alone, as
    // nothing here waits for an answer.
    SendOrder(sender == ShutterOpenBtn ? Tag::ORD_SHUTTEROPEN : Tag::ORD_SHUTTERCLOSE);
}

void TQM2ConnectForm::GetDeviceConfigBtnClick()
{
    // The earlier read-out is dropped even if the order then fails to go.
    ReadoutConfig.Clear();
    AfterSend(SendOrder(Tag::ORD_GETDEVICEPARAMS), lsConfigDeviceParams, 5510239, StatusNavy);
}

void TQM2ConnectForm::MakeNUC2PBtnClick()
{
    // The data mode and streaming to return to are noted before raw mode is ordered, since the raw
    // frames would otherwise be taken for the mode to restore.
    BeginServiceWindow();
    const bool sent = SendDataMode(fdmRaw);
    AfterSend(sent, lsWaitRawFrame, 5510259, StatusNavy);
    // A failed send gets no raw frame, so the window is ended here. Left open, its count would
    // make the next BeginServiceWindow return early and keep the old values.
    if (!sent) EndServiceWindow();
}

void TQM2ConnectForm::SaveDeviceInfoBtnClick()
{
    AfterSend(SendOrder(Tag::ORD_SAVEDEVICEINFO), lsSaveDeviceInfo, 5510269, StatusNavy);
}

void TQM2ConnectForm::SaveNucInfoBtnClick()
{
    AfterSend(SendOrder(Tag::ORD_SAVENUCINFO), lsSaveNucInfo, 5510279, StatusNavy);
}
