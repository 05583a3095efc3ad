// The service command that edits the calibration of the live range in the
// calibration editor and sends the result to the camera.
#include "camera/QM2ConnectForm.h"
#include "view/CalibEditHook.h"

void TQM2ConnectForm::CalibEditBtnClick()
{
    if (!LiveRecord.GetCurrentFrame() || !EditCalibHook) return;
    VCalib calib = LiveRecord.Calib;
    bool copyParams = false;
    if (!EditCalibHook(calib, copyParams)) return;
    SendCalib(calib);
    SetLinkState(lsSetCalib, 5510219, StatusNavy);
}
