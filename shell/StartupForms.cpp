#include "shell/StartupForms.h"

#include "analysis/VoiceMemoForm.h"
#include "camera/ChooseUsbDeviceForm.h"
#include "camera/QM2ConnectForm.h"
#include "platform/forms/Application.h"
#include "shell/AboutForm.h"
#include "shell/MainForm.h"

void CreateStartupForms()
{
    Application->CreateForm(MainForm);             // 1
    Application->CreateForm(AboutForm);            // 3
    Application->CreateForm(VoiceMemoForm);        // 35
    Application->CreateForm(ChooseUsbDeviceForm);  // 59
    Application->CreateForm(QM2ConnectForm);       // 67
}
