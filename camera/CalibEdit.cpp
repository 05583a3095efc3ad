// The service command that edits the calibration of the live range in the
// calibration editor and sends the result to the camera.
#include "camera/QM2ConnectForm.h"
#include "view/WindowRegistry.h"

void TQM2ConnectForm::CalibEditBtnClick()
{
    if (!LiveRecord.GetCurrentFrame() || !WindowRegistry.Main.EditCalib) return;
    VCalib calib = LiveRecord.Calib;
    bool copyParams = false;
    if (!WindowRegistry.Main.EditCalib(calib, copyParams)) return;
    SendCalib(calib);
    SetLinkState(lsSetCalib, 5510219, StatusNavy);
}
