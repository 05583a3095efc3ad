#include "shell/StartupForms.h"

#include "analysis/EditFilterForm.h"
#include "analysis/EditPaletteForm.h"
#include "analysis/FilterBrowserForm.h"
#include "analysis/FotoPreviewForm.h"
#include "analysis/GetTempForm.h"
#include "analysis/PaletteForm.h"
#include "analysis/ScreenPreviewForm.h"
#include "analysis/SetDistanceSampleForm.h"
#include "analysis/ShowParamsForm.h"
#include "analysis/VoiceMemoForm.h"
#include "camera/AlarmMessageForm.h"
#include "camera/AlarmsForm.h"
#include "camera/ChooseUsbDeviceForm.h"
#include "camera/QM2ConnectForm.h"
#include "output/ExportAviForm.h"
#include "output/PicturePropertiesForm.h"
#include "output/PrintPropertiesForm.h"
#include "platform/forms/Application.h"
#include "shell/AboutForm.h"
#include "shell/FileViewForm.h"
#include "shell/MainForm.h"
#include "shell/ScanDetailsForm.h"
#include "shell/SelectRecordForm.h"

void CreateStartupForms()
{
    Application->CreateForm(MainForm);               // 1
    Application->CreateForm(AboutForm);              // 3
    Application->CreateForm(EditPaletteForm);        // 4
    Application->CreateForm(PaletteForm);            // 5
    Application->CreateForm(ShowParamsForm);         // 7
    Application->CreateForm(PrintPropertiesForm);    // 13
    Application->CreateForm(SelectRecordForm);       // 15
    Application->CreateForm(FilterBrowserForm);      // 17
    Application->CreateForm(EditFilterForm);         // 18
    Application->CreateForm(PicturePropertiesForm);  // 20
    Application->CreateForm(ScanDetailsForm);        // 21
    Application->CreateForm(GetTempForm);            // 24
    Application->CreateForm(SetDistanceSampleForm);  // 27
    Application->CreateForm(FotoPreviewForm);        // 31
    Application->CreateForm(ScreenPreviewForm);      // 32
    Application->CreateForm(VoiceMemoForm);          // 35
    Application->CreateForm(FileViewForm);           // 36
    Application->CreateForm(ExportAviForm);          // 37
    Application->CreateForm(AlarmsForm);             // 57
    Application->CreateForm(ChooseUsbDeviceForm);    // 59
    Application->CreateForm(QM2ConnectForm);         // 67
    Application->CreateForm(AlarmMessageForm);       // 68, the last
}
