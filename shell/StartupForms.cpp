/*
 * Runs the program's start-up window creation: one function asks Application for each window in
 * turn, 68 calls in a straight line with no condition between them. Each call names only the
 * window's global pointer, so the class to build has to come from that pointer's declared type,
 * which is why the header of every window is included here. The position of a line is the creation
 * order, and the code of a window created earlier cannot count on the pointers of those further
 * down. Application must exist before the function is entered, as its first statement already goes
 * through it.
 */
#include "shell/StartupForms.h"

#include "analysis/AreaCalibrateForm.h"
#include "analysis/DataTableForm.h"
#include "analysis/EditAreaForm.h"
#include "analysis/EditFilterForm.h"
#include "analysis/EditPaletteForm.h"
#include "analysis/FilterBrowserForm.h"
#include "analysis/FireAnalysysForm.h"
#include "analysis/FireCalculateForm.h"
#include "analysis/FotoPreviewForm.h"
#include "analysis/GetTempForm.h"
#include "analysis/HistogramForm.h"
#include "analysis/ImageAdjustForm.h"
#include "analysis/ImageMergeForm.h"
#include "analysis/MeasureForm.h"
#include "analysis/MeasureParamsForm.h"
#include "analysis/PaletteForm.h"
#include "analysis/RecordParamEditForm.h"
#include "analysis/RecordParamsForm.h"
#include "analysis/RecordNameForm.h"
#include "analysis/ScreenPreviewForm.h"
#include "analysis/SelectAreaForm.h"
#include "analysis/SetDistanceSampleForm.h"
#include "analysis/ShowLineForm.h"
#include "analysis/ShowParamsForm.h"
#include "analysis/TrendGraphForm.h"
#include "analysis/UserCorrectionForm.h"
#include "analysis/VoiceMemoForm.h"
#include "analysis/WorkspaceSizeForm.h"
#include "camera/AlarmMessageForm.h"
#include "camera/AlarmsForm.h"
#include "camera/ChooseOutputForm.h"
#include "camera/ChooseUsbDeviceForm.h"
#include "camera/QM2ConnectForm.h"
#include "camera/RecordingForm.h"
#include "camera/SDFilesBrowserForm.h"
#include "device/AddBadLineForm.h"
#include "device/AutoCalibForm.h"
#include "device/BadPixelEditForm.h"
#include "device/CPointFromDeviceForm.h"
#include "device/CalibParamsForm.h"
#include "device/CalibPointForm.h"
#include "device/CursorsForm.h"
#include "device/DeviceConfigForm.h"
#include "device/DeviceParamsForm.h"
#include "device/DeviceSettingsForm.h"
#include "device/LensEditForm.h"
#include "device/Nuc2PDataForm.h"
#include "device/RangeParamsForm.h"
#include "device/RecalcCalibParamsForm.h"
#include "device/SetFPAForm.h"
#include "output/ExportAviForm.h"
#include "output/ExportTextForm.h"
#include "output/PicturePropertiesForm.h"
#include "output/PrintPreviewForm.h"
#include "output/PrintPropertiesForm.h"
#include "output/report/ReportWizardForm.h"
#include "platform/forms/Application.h"
#include "shell/AboutForm.h"
#include "shell/CamFilesSelectForm.h"
#include "shell/CustomToolBarForm.h"
#include "shell/EnvironmentForm.h"
#include "shell/FileViewForm.h"
#include "shell/FramesRangeForm.h"
#include "shell/MainForm.h"
#include "shell/PasswordForm.h"
#include "shell/ScanDetailsForm.h"
#include "shell/SecurityForm.h"
#include "shell/SelectRecordForm.h"
#include "shell/ShortcutsForm.h"

// Nothing is returned or checked between the calls. An exception that leaves one CreateForm call
// ends the function there, so the windows below that line are not created by it. The number at the
// end of each line is the creation position and is kept by hand: a window inserted after 26
// becomes 27, the old 27 becomes 28, and the last one moves from 68 to 69. These numbers are
// unrelated to the layout entries 1 to 7 that TMainForm passes to WindowRegistry.LayoutWindow.
void CreateStartupForms()
{
    // The main window comes before the other 67, so whatever it runs while being created must cope
    // with their absence. Its layout code does so by testing what LayoutWindow returns:
    // ArrangedToolWindows gives a missing window an empty rectangle, and the others keep their
    // places.
    Application->CreateForm(MainForm);               // 1
    Application->CreateForm(EnvironmentForm);        // 2
    Application->CreateForm(AboutForm);              // 3
    Application->CreateForm(EditPaletteForm);        // 4
    Application->CreateForm(PaletteForm);            // 5
    Application->CreateForm(SelectAreaForm);         // 6
    Application->CreateForm(ShowParamsForm);         // 7
    Application->CreateForm(EditAreaForm);           // 8
    Application->CreateForm(HistogramForm);          // 9
    Application->CreateForm(ShowLineForm);           // 10
    Application->CreateForm(TrendGraphForm);         // 11
    Application->CreateForm(PrintPreviewForm);       // 12
    Application->CreateForm(PrintPropertiesForm);    // 13
    Application->CreateForm(SecurityForm);           // 14
    Application->CreateForm(SelectRecordForm);       // 15
    Application->CreateForm(PasswordForm);           // 16
    Application->CreateForm(FilterBrowserForm);      // 17
    Application->CreateForm(EditFilterForm);         // 18
    Application->CreateForm(CustomToolBarForm);      // 19
    Application->CreateForm(PicturePropertiesForm);  // 20
    Application->CreateForm(ScanDetailsForm);        // 21
    Application->CreateForm(ExportTextForm);         // 22
    Application->CreateForm(UserCorrectionForm);     // 23
    Application->CreateForm(GetTempForm);            // 24
    Application->CreateForm(AreaCalibrateForm);      // 25
    // The pointer is declared as TShortcutsForm* in ShortcutsForm.h, and that type is all this
    // line supplies about what to build.
    Application->CreateForm(ShortcutsForm);          // 26
    Application->CreateForm(SetDistanceSampleForm);  // 27
    Application->CreateForm(ReportWizardForm);       // 28
    Application->CreateForm(MeasureParamsForm);      // 29
    Application->CreateForm(MeasureForm);            // 30
    Application->CreateForm(FotoPreviewForm);        // 31
    Application->CreateForm(ScreenPreviewForm);      // 32
    Application->CreateForm(CalibParamsForm);        // 33
    Application->CreateForm(DeviceParamsForm);       // 34
    Application->CreateForm(VoiceMemoForm);          // 35
    Application->CreateForm(FileViewForm);           // 36
    Application->CreateForm(ExportAviForm);          // 37
    Application->CreateForm(DataTableForm);          // 38
    Application->CreateForm(FireAnalysysForm);       // 39
    Application->CreateForm(FireCalculateForm);      // 40
    // The global is spelled NUC2PDataForm but its header is Nuc2PDataForm.h; the include must keep
    // the file's own capitals to be found on a case-sensitive file system.
    Application->CreateForm(NUC2PDataForm);          // 41
    Application->CreateForm(LensEditForm);           // 42
    Application->CreateForm(RangeParamsForm);        // 43
    Application->CreateForm(CalibPointForm);         // 44
    Application->CreateForm(FramesRangeForm);        // 45
    Application->CreateForm(CPointFromDeviceForm);   // 46
    Application->CreateForm(RecalcCalibParamsForm);  // 47
    Application->CreateForm(CamFilesSelectForm);     // 48
    Application->CreateForm(ImageMergeForm);         // 49
    Application->CreateForm(RecordNameForm);         // 50
    Application->CreateForm(ImageAdjustForm);        // 51
    Application->CreateForm(WorkspaceSizeForm);      // 52
    Application->CreateForm(DeviceConfigForm);       // 53
    Application->CreateForm(BadPixelEditForm);       // 54
    Application->CreateForm(RecordParamsForm);       // 55
    Application->CreateForm(RecordParamEditForm);    // 56
    Application->CreateForm(AlarmsForm);             // 57
    Application->CreateForm(SetFPAForm);             // 58
    Application->CreateForm(ChooseUsbDeviceForm);    // 59
    Application->CreateForm(DeviceSettingsForm);     // 60
    Application->CreateForm(CursorsForm);            // 61
    Application->CreateForm(SDFilesBrowserForm);     // 62
    Application->CreateForm(ChooseOutputForm);       // 63
    Application->CreateForm(RecordingForm);          // 64
    Application->CreateForm(AddBadLineForm);         // 65
    Application->CreateForm(AutoCalibForm);          // 66
    // TMainForm::WatchPlacement installs its event filter on this window only if the pointer is
    // already set, so calling it before this line would leave the window's own events unwatched.
    // ProjectWindowCovers tests the pointer too and leaves the window out while it is null.
    Application->CreateForm(QM2ConnectForm);         // 67
    // Code that needs the whole set of windows has to run after this call, that is, once
    // CreateStartupForms has returned.
    Application->CreateForm(AlarmMessageForm);       // 68, the last
}
