#include "shell/StartupForms.h"

#include "analysis/GetTempForm.h"
#include "analysis/PaletteForm.h"
#include "analysis/SetDistanceSampleForm.h"
#include "analysis/ShowParamsForm.h"
#include "analysis/VoiceMemoForm.h"
#include "camera/ChooseUsbDeviceForm.h"
#include "camera/QM2ConnectForm.h"
#include "platform/forms/Application.h"
#include "shell/AboutForm.h"
#include "shell/MainForm.h"

void CreateStartupForms()
{
    Application->CreateForm(MainForm);               // 1
    Application->CreateForm(AboutForm);              // 3
    Application->CreateForm(PaletteForm);            // 5
    Application->CreateForm(ShowParamsForm);         // 7
    Application->CreateForm(GetTempForm);            // 24
    Application->CreateForm(SetDistanceSampleForm);  // 27
    Application->CreateForm(VoiceMemoForm);          // 35
    Application->CreateForm(ChooseUsbDeviceForm);    // 59
    Application->CreateForm(QM2ConnectForm);         // 67
}
