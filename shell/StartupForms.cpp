#include "shell/StartupForms.h"

#include "camera/ChooseUsbDeviceForm.h"
#include "camera/QM2ConnectForm.h"
#include "output/ExportAviForm.h"
#include "output/PicturePropertiesForm.h"
#include "output/PrintPropertiesForm.h"
#include "platform/forms/Application.h"
#include "shell/AboutForm.h"
#include "shell/MainForm.h"

void CreateStartupForms()
{
    Application->CreateForm(MainForm);               // 1
    Application->CreateForm(AboutForm);              // 3
    Application->CreateForm(PrintPropertiesForm);    // 13
    Application->CreateForm(PicturePropertiesForm);  // 20
    Application->CreateForm(ExportAviForm);          // 37
    Application->CreateForm(ChooseUsbDeviceForm);    // 59
    Application->CreateForm(QM2ConnectForm);         // 67
}
