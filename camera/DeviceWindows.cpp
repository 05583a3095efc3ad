// The camera window's way into the device windows: the device parameters
// editor behind its Edit button, the configuration window that shows a
// configuration read out of the camera, the two-point correction editor that
// opens on the correction data the camera sends, the detector bias window and
// the automatic calibration.
#include "camera/QM2ConnectForm.h"
#include "device/AutoCalibForm.h"
#include "device/DeviceConfigForm.h"
#include "device/DeviceParamsForm.h"
#include "device/Nuc2PDataForm.h"
#include "device/SetFPAForm.h"
#include "platform/forms/Guard.h"

void TQM2ConnectForm::ConnectDeviceWindows()
{
    QObject::connect(DeviceEditBtn, &QPushButton::clicked, [this] { RunGuarded([this] { DeviceEditBtnClick(); }); });
    QObject::connect(SetFPABtn, &QPushButton::clicked, [this] { RunGuarded([this] { SetFPABtnClick(); }); });
    QObject::connect(AutoCalibBtn, &QPushButton::clicked, [this] { RunGuarded([this] { AutoCalibBtnClick(); }); });
    HandOvers.ShowDeviceConfig = [](const VDeviceConfig& config) {
        if (DeviceConfigForm) DeviceConfigForm->ShowReceived(config);
    };
    HandOvers.ShowNuc2PEditor = [](const VFrame& frame, const VNucData& nuc) {
        if (NUC2PDataForm) NUC2PDataForm->ShowReceived(frame, nuc);
    };
}

void TQM2ConnectForm::DeviceEditBtnClick()
{
    // The parameters are those of a camera that sends frames.
    if (!LiveRecord.GetCurrentFrame() || !DeviceParamsForm) return;
    DeviceParamsForm->DeviceParams = DeviceParams;
    if (DeviceParamsForm->ShowModal() != mrOk) return;
    SendDeviceParams(DeviceParamsForm->DeviceParams);
    SetLinkState(lsSetDeviceParams, 5510249, StatusNavy);
}

void TQM2ConnectForm::BeginServiceWindow()
{
    if (serviceWindows_++ > 0) return;
    const VFrame* frame = LiveRecord.GetCurrentFrame();
    serviceDataMode_ = frame ? frame->DataMode : byte(fdmNormal);
    serviceStreaming_ = Streaming;
}

void TQM2ConnectForm::EndServiceWindow()
{
    if (serviceWindows_ == 0 || --serviceWindows_ > 0) return;
    // A link that closed meanwhile, or one still starting, has nothing to restore.
    if (LinkState < lsReady) return;
    SendPlainDataMode(serviceDataMode_);
    if (serviceStreaming_ && !Streaming)
        StartStream();
    else if (!serviceStreaming_ && Streaming)
        StopStream();
}

void TQM2ConnectForm::SetFPABtnClick()
{
    if (SetFPAForm && !SetFPAForm->Visible()) SetFPAForm->Show();
}

void TQM2ConnectForm::AutoCalibBtnClick()
{
    if (AutoCalibForm) AutoCalibForm->ShowModal();
}
