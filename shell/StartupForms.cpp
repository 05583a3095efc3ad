#include "shell/StartupForms.h"

#include "camera/AlarmMessageForm.h"
#include "camera/AlarmsForm.h"
#include "camera/ChooseUsbDeviceForm.h"
#include "camera/QM2ConnectForm.h"
#include "platform/forms/Application.h"
#include "shell/AboutForm.h"
#include "shell/MainForm.h"

void CreateStartupForms()
{
    Application->CreateForm(MainForm);             // 1
    Application->CreateForm(AboutForm);            // 3
    Application->CreateForm(AlarmsForm);           // 57
    Application->CreateForm(ChooseUsbDeviceForm);  // 59
    Application->CreateForm(QM2ConnectForm);       // 67
    Application->CreateForm(AlarmMessageForm);     // 68, the last
}
