#include "shell/StartupForms.h"

#include "camera/ChooseUsbDeviceForm.h"
#include "camera/QM2ConnectForm.h"
#include "output/ExportAviForm.h"
#include "platform/forms/Application.h"
#include "shell/AboutForm.h"
#include "shell/FileViewForm.h"
#include "shell/MainForm.h"

void CreateStartupForms()
{
    Application->CreateForm(MainForm);             // 1
    Application->CreateForm(AboutForm);            // 3
    Application->CreateForm(FileViewForm);         // 36
    Application->CreateForm(ExportAviForm);        // 37
    Application->CreateForm(ChooseUsbDeviceForm);  // 59
    Application->CreateForm(QM2ConnectForm);       // 67
}
