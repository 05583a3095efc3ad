/*
 * Describes each window as a row of callbacks, so that one piece of test code can run them all
 * alike: prepare the state, open the window, read what is kept, confirm or close, and read again.
 * Building the table opens nothing; the rows act on the project, the global preferences and the
 * forms' own settings when their callbacks run. States are compared as strings, either saved bytes
 * or numbers printed in full, and a mismatch is explained by its first differing byte. The
 * callbacks hold the fixture and the printer by reference, so both must outlive the table.
 */
#pragma once
// The windows of the program with fields that commit on leaving and on
// Enter, each as the program opens it with the sample project open: the
// state its fields show (values that do not survive the way through their
// rounded text), the program's command, and what the program keeps of the
// window's work, to be compared before and after.
#include <QPushButton>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "analysis/AreaCalibrateForm.h"
#include "analysis/EditAreaForm.h"
#include "analysis/EditPaletteForm.h"
#include "analysis/FireAnalysysForm.h"
#include "analysis/FireCalculateForm.h"
#include "analysis/HistogramForm.h"
#include "analysis/MeasureParamsForm.h"
#include "analysis/SetDistanceSampleForm.h"
#include "analysis/ShowLineForm.h"
#include "analysis/TrendGraphForm.h"
#include "analysis/UserCorrectionForm.h"
#include "core/records/QuirnRecord.h"
#include "core/records/RecordFactory.h"
#include "device/CalibParamsForm.h"
#include "device/DeviceConfigForm.h"
#include "device/DeviceParamsForm.h"
#include "device/RangeParamsForm.h"
#include "device/StringGrid.h"
#include "output/ExportTextForm.h"
#include "output/PicturePropertiesForm.h"
#include "output/PrintPropertiesForm.h"
#include "platform/forms/Printer.h"
#include "shell/EnvironmentForm.h"
#include "shell/MainMenuTable.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/WhenModal.h"

// An aggregate filled by position: a new field belongs at the end with a default, or the rows of
// the table shift.
struct CommittingWindow {
    const char* name;
    TForm* form;
    // May be empty, as for Areas > Calibrate; test it before the call, since calling an empty
    // std::function throws.
    std::function<void()> prepare;  // state whose values the fields show rounded
    std::function<void()> open;     // the program's command
    // Reads the live state at each call, so call it once before and once after the window's work
    // and compare the two strings.
    std::function<std::string()> kept;
    std::function<QPushButton*(TForm*)> ok;  // the button that confirms; none: the window is closed
    bool inside = false;                     // what is kept exists only while the window is open
};

// Asks for the tag's size first and lets the record write itself into a buffer of just that size,
// so a change in whatever the record saves shows as a changed byte.
inline std::string Bytes(const VRecord* record)
{
    // A missing record gives a text of its own, so losing the selection shows up as a difference
    // and not as a crash.
    if (!record) return "no record";
    std::string bytes(std::size_t(GetRecordTagSize(record)), '\0');
    MakeRecordTag(record, reinterpret_cast<byte*>(bytes.data()), int(bytes.size()));
    return bytes;
}

// Whole numbers have to be cast by the caller: a braced list of doubles refuses a non-constant
// integer as a narrowing conversion.
inline std::string Numbers(std::initializer_list<double> values)
{
    std::string text;
    for (double v : values) {
        // The longest double in this format, such as -1.7976931348623157e+308, takes 24
        // characters; with the space and the terminator that is 26.
        char number[32];
        // Seventeen significant digits tell any two different finite doubles apart, so even a
        // change in the last bit is seen.
        std::snprintf(number, sizeof number, "%.17g ", v);
        text += number;
    }
    return text;
}

// Where two states part, for the failure message.
inline std::string Difference(const std::string& before, const std::string& after)
{
    // Ends at the shorter length when one state begins with the other. For "abc" and "abd" it
    // stops at 2, and the result reads "from byte 2 of 3: c  -> d  ".
    std::size_t at = 0;
    while (at < before.size() && at < after.size() && before[at] == after[at]) ++at;
    auto tail = [at](const std::string& s) {
        std::string shown;
        for (std::size_t i = at; i < s.size() && i < at + 24; ++i) {
            // Two hex digits, a space and the terminator fill this exactly. The cast to unsigned
            // char keeps it so: a negative char would print as eight digits, and std::isprint must
            // not be given one.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%02x ", unsigned(static_cast<unsigned char>(s[i])));
            // A printable character is padded to the three columns of a hex byte, so the two tails
            // line up.
            shown += std::isprint(static_cast<unsigned char>(s[i])) ? std::string(1, s[i]) + "  " : std::string(hex);
        }
        return shown;
    };
    return "from byte " + std::to_string(at) + " of " + std::to_string(before.size()) + ": " + tail(before) + "-> " +
           tail(after);
}

// The base is a parameter so that the table can be added to another fixture that offers
// SelectItem. As the base depends on the template, its members are not found by plain name, hence
// the using declaration.
template <class Base = ShellTest>
class WithCommittingWindows : public Base {
protected:
    using Base::SelectItem;

    // The selected thermogram's saved bytes and the project's modified flag.
    std::string ProjectKept() const
    {
        // The flag is part of the string, so a window that marks the project modified without
        // changing the record is caught too.
        return Bytes(project->GetSelectedRecord()) + (project->Modified ? "modified" : "unmodified");
    }

    // The windows, for the open project; printer answers the print dialogs.
    std::vector<CommittingWindow> CommittingWindows(ScriptedPrinter& printer)
    {
        // Looks the record up at each call, because the rows change the selection after the table
        // is built.
        auto thermogram = [this] { return project->GetSelectedRecord(); };
        auto selectLine = [this, thermogram] {
            SelectItem(project, "IR000001");
            VAreasList& areas = thermogram()->Areas;
            // There is no early exit, so the last line area wins; without one the selection stays
            // as it was.
            for (int i = 0; i < areas.InUse(); ++i)
                if (areas.GetArea(i)->Kind == AREA_LINE) areas.Selected = i;
        };
        // A measuring range that the graphs' limit fields show rounded.
        auto oddRange = [this, thermogram] {
            SelectItem(project, "IR000001");
            thermogram()->Calib.TMin = -20.37f, thermogram()->Calib.TMax = 150.23f;
        };
        // Takes the preferences as saved, not single fields, so a window that alters some other
        // saved setting is noticed as well.
        auto settings = [] { return Preferences.SaveToBytes(); };
        // A camera's description with a range whose limits the range editor
        // shows with one decimal.
        auto oddDevice = [] {
            // This is the live description, shared by two rows; clearing it first gives both the
            // same start.
            VDeviceParams& p = DeviceConfigForm->DeviceConfig.DeviceParams;
            p.Clear();
            p.DeviceSerial = 123457, p.FpaSerial = 98765, p.CamX0 = 3, p.CamY0 = 5, p.ShutterTime = 77;
            p.LensesCount = 1, p.RangesCount = 1;
            // With one decimal these limits read 20.4 and 41.2, so committing the untouched text
            // would replace 20.37 and 41.23.
            p.Ranges[0] = {0, 0, 20.37f, 41.23f};
        };
        // What the configuration saves of the camera's description.
        auto deviceKept = [] {
            const VDeviceParams& p = DeviceConfigForm->DeviceConfig.DeviceParams;
            std::string bytes(std::size_t(p.GetTagSize()), '\0');
            p.MakeTag(reinterpret_cast<byte*>(bytes.data()), int(bytes.size()));
            return bytes;
        };
        // The window's own button of that name.
        auto Button = [](const char* name) {
            // Keeps only the pointer to the name, so pass a string literal. The search waits until
            // the form is given, and yields null when no button has that name.
            return [name](TForm* form) { return form->findChild<QPushButton*>(name); };
        };
        auto projectKept = [this] { return ProjectKept(); };

        // The form pointers are copied here, so the forms must exist before the table is built.
        // Rows that use the thermogram without selecting an item first work on whatever is
        // selected when they run; Areas > Edit selected also needs a selected area.
        return {
            {"Image > Measurement parameters", MeasureParamsForm,
             [thermogram] {
                 VMeasureParams& p = thermogram()->MeasureParams;
                 p.Emis = 0.955f, p.Dist = 3.3333f, p.TAmb = 20.37f, p.TAtm = 19.96f, p.RHum = 0.555f;
             },
             [this] { project->VImageMeasureParamsEditItemClick(); }, projectKept, Button("OkBtn")},
            {"Areas > Edit selected", EditAreaForm,
             [thermogram] { thermogram()->Areas.GetSelected()->Emissivity = 0.955f; },
             [this] { project->VAreasEditSelectedItemClick(); }, projectKept, Button("OkBtn")},
            // OK adds a calibrated copy of the thermogram; the thermogram stays.
            {"Areas > Calibrate", AreaCalibrateForm, nullptr, [this] { project->VAreasCalibrateItemClick(); },
             [this] { return Bytes(SelectItem(project, "IR000001")->Record()); }, Button("OkBtn")},
            {"Areas > Sample length", SetDistanceSampleForm, selectLine, [this] { project->VAreasSampleItemClick(); },
             projectKept, Button("OkBtn")},
            {"Palette > Edit", EditPaletteForm,
             [thermogram] {
                 TColor ramp[PaletteEntry::ColourCount];
                 // Repeats i in the three low bytes, which makes a grey: i = 2 gives 0x020202.
                 for (int i = 0; i < PaletteEntry::ColourCount; ++i) ramp[i] = TColor(i * 0x010101);
                 Preferences.AddPalette(ramp, "Grey ramp", FirstUserPaletteId);
                 // Comes after the palette is added, so that the id already names a palette. The
                 // editor's work is then looked for in the preferences, where that palette lives.
                 thermogram()->ViewParams.PaletteId = FirstUserPaletteId;
             },
             [this] { project->VPaletteEditItemClick(); }, settings, Button("OKBtn")},
            {"Image > Histogram", HistogramForm, oddRange, [this] { project->VImageHistogramFullItemClick(); },
             [] {
                 const VHistogramRecord* r = HistogramForm->Record();
                 if (!r) return std::string("no record");
                 return Numbers({r->Settings.RangeLow, r->Settings.RangeHigh, double(r->Settings.Ranges)});
             },
             nullptr, true},
            {"Image > Show line", ShowLineForm,
             [oddRange, selectLine] {
                 // Both steps select IR000001, so the odd range and the selected line end up on
                 // the same thermogram.
                 oddRange();
                 selectLine();
             },
             [this] { project->VImageShowLineItemClick(); },
             [] {
                 const VLineGraphRecord* r = ShowLineForm->Record();
                 if (!r) return std::string("no record");
                 const VLineGraphSettings& l = r->Settings;
                 return Numbers({l.ChartLow, l.ChartHigh, double(l.FirstIndex), double(l.LastIndex)});
             },
             nullptr, true},
            {"Image > Trend over the sequence", TrendGraphForm, [this] { SelectItem(project, "IR000002"); },
             [this] { project->VImageTrendSequenceFullItemClick(); },
             [] {
                 // These settings belong to the form itself, so there is no record to test for
                 // null as in the two graphs above.
                 const VTrendSettings& s = TrendGraphForm->Settings;
                 return Numbers({s.LowerLimit, s.UpperLimit, s.Start, s.End, double(s.First), double(s.Last)});
             },
             nullptr, true},
            {"Tools > Fire analysis", FireAnalysysForm, [this] { SelectItem(project, "IR000002"); },
             [this] { project->VToolsFireAnalysysItemClick(); }, settings, nullptr},
            {"Tools > Fire calculation", FireCalculateForm,
             [] {
                 FireCalcPrefs& p = Preferences.FireCalcPrefs;
                 p.Mass = 1.23456f, p.Density = 987.654f;
             },
             [] { MainForm->RunMenuItem(*FindMainItem("ToolsFireCalculateItem"), 0); }, settings, Button("OkBtn")},
            {"Options > Settings", EnvironmentForm,
             [] {
                 // A folder name in another code than UTF-8: the field shows it
                 // with replacement characters.
                 std::memset(Preferences.DeviceConfigFolder, 0, sizeof Preferences.DeviceConfigFolder);
                 // The 14 bytes are 13 characters and the terminator. The byte E9 followed by "l"
                 // is not valid UTF-8; written back from the field, its replacement character
                 // would take three bytes, EF BF BD. Zeroing the array first leaves no remains of
                 // a longer name behind the terminator.
                 std::memcpy(Preferences.DeviceConfigFolder, "/data/c\xE9lsius", 14);
             },
             [] { MainForm->RunMenuItem(*FindMainItem("OptionsSettingsItem"), 0); }, settings, Button("OkBtn")},
            {"File > Export text", ExportTextForm, [this] { SelectItem(project, "IR000001"); },
             [] { MainForm->RunMenuItem(*FindMainItem("FileExportTextItem"), 0); }, settings, Button("ExportBtn")},
            {"File > Print", PrintPropertiesForm,
             [&printer] {
                 printer.DialogAnswers = {true};
                 PrintPrefs& p = Preferences.PrintPrefs;
                 // The four numbers all differ, so two fields exchanged by mistake would show.
                 p.FullPage = 0, p.CenterPage = 0, p.PageLeft = 13, p.PageTop = 7, p.PageWidth = 101, p.PageHeight = 77;
             },
             [] { MainForm->FilePrintItemClick(); },
             [] {
                 const PrintPrefs& p = Preferences.PrintPrefs;
                 return Numbers({double(p.CenterPage), double(p.PageLeft), double(p.PageTop), double(p.PageWidth),
                                 double(p.PageHeight)});
             },
             [](TForm*) { return PrintPropertiesForm->PrintBtn; }},
            {"File > Export bitmap", PicturePropertiesForm,
             [this] {
                 SelectItem(project, "IR000001");
                 // Not quite 4:3, so a side recomputed at that ratio would show: 641 * 3 / 4 is
                 // 480.75, not 479.
                 PicturePropertiesForm->Settings.Width = 641, PicturePropertiesForm->Settings.Height = 479;
                 // The record chooser before the dialog answers with the thermogram.
                 WindowRegistry.Main.SelectRecords = [](TMDIChild& window, RecordChoiceFlags) {
                     // Hands back the record selected just above, so no chooser has to be
                     // answered. The hook is global and outlasts this call.
                     return std::optional<std::vector<VRecord*>>({window.GetSelectedRecord()});
                 };
             },
             [] { MainForm->FileExportBitmapSFItemClick(); },
             [] {
                 const PictureSettings& p = PicturePropertiesForm->Settings;
                 return Numbers({double(p.Width), double(p.Height)});
             },
             [](TForm*) { return PicturePropertiesForm->OkBtn; }},
            {"Service > Image > Calibration", CalibParamsForm,
             [this, thermogram] {
                 SelectItem(project, "IR000001");
                 VCalib& c = thermogram()->Calib;
                 // These values carry about as many digits as a float holds, so reading them back
                 // from a shorter text gives a different number.
                 c.VFid0 = 1.234567f, c.TLen0 = 25.12345f, c.TLenC = 0.012345f, c.PLen = 0.987654f;
                 c.ALen = 0.0123457f, c.AAtm = 1.234567e-3f, c.CCal1 = 1.2345678f, c.CFpa1 = -0.00123457f;
             },
             [this] { project->VServiceImageCalibEditItemClick(); }, projectKept,
             [](TForm*) { return CalibParamsForm->OkBtn; }},
            {"Device configuration > Device", DeviceParamsForm, oddDevice, [] { DeviceConfigForm->DeviceEditClick(); },
             deviceKept, [](TForm*) { return DeviceParamsForm->OkBtn; }},
            {"Device > Range > Edit", RangeParamsForm, oddDevice,
             [] {
                 // The range editor as the device editor opens it for its first range.
                 WhenModal(DeviceParamsForm, [] {
                     TDeviceParamsForm* form = DeviceParamsForm;
                     SelectDataRow(form->RangesStringGrid, 0);
                     QTest::mouseClick(form->RangeEditBtn, Qt::LeftButton);
                     // Confirms the device editor too: deviceKept reads the configuration, not the
                     // editor's fields, so the range's values count only once they are passed on.
                     QTest::mouseClick(form->OkBtn, Qt::LeftButton);
                     // If OK left the editor open, this ends it, so that the call that opened it
                     // can return.
                     if (form->Visible()) form->SetModalResult(mrAbort);
                 });
                 // Must follow WhenModal, which has to be waiting before the editor opens.
                 DeviceConfigForm->DeviceEditClick();
             },
             deviceKept, [](TForm*) { return RangeParamsForm->OkBtn; }},
        };
    }

    // Null until the test sets it. The callbacks read it when they run, so it may be set after the
    // table is built but must be set before they are called.
    TMDIChild* project = nullptr;
};
