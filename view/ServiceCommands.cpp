// The project window's service commands: the mosaic and sequence
// thermograms, editing and copying calibrations, the NETD of an area and of
// a sequence, the calibration dump, the bulk corrections, and the
// calibration change and coefficient scan over every thermogram.
#include <cfloat>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "core/records/Area.h"
#include "core/records/QuirnRecord.h"
#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "core/text/NumberFormat.h"
#include "core/text/Units.h"
#include "platform/base/Files.h"
#include "platform/base/UserInterface.h"
#include "platform/forms/Hourglass.h"
#include "platform/forms/Services.h"
#include "view/AreaCommandMath.h"
#include "view/MDIChild.h"
#include "view/ServiceMath.h"
#include "view/TextExportDialog.h"
#include "view/WindowRegistry.h"

namespace {

constexpr int kWriteFailedText = 9920079, kNoTrendText = 9920409, kTooFewPointsText = 9920289,
              kSequenceNameText = 9920589, kNetdFailedText = 9920599, kFolderTitleText = 9920679,
              kSequenceNetdCaption = 9920889;
const char* const kScanFileName = "plum.txt";

void ErrorBox(const std::string& text) { Services().Messages().MessageBox(text, "QUIRN", MB_OK | MB_ICONSTOP); }
void ErrorBox(int id) { ErrorBox(LanguageText(id)); }
void InformationBox(const std::string& text)
{
    Services().Messages().MessageBox(text, "QUIRN", MB_OK | MB_ICONINFORMATION);
}

// A stored unit of 3 or more falls back to Celsius, so the texts made here have a unit name.
byte DisplayUnit() { return Preferences.GeneralPrefs.TempUnit < 3 ? Preferences.GeneralPrefs.TempUnit : byte(tuCelsius); }

// The folder the calibration service writes its files to; empty when
// cancelled.
std::string ChooseFolder() { return Services().Dialogs().SelectFolder(LanguageText(kFolderTitleText), ""); }

// Keeps the order of the choice and drops records of other kinds. The pointers are borrowed from
// the project.
std::vector<const VQuirnRecord*> ChosenThermograms(const std::vector<VRecord*>& chosen)
{
    std::vector<const VQuirnRecord*> records;
    for (VRecord* record : chosen)
        if (auto* thermogram = dynamic_cast<const VQuirnRecord*>(record)) records.push_back(thermogram);
    return records;
}

// The frame values at pixels from the window's current buffer.
std::vector<float> Temperatures(const TMDIChild& window, const std::vector<TPoint>& pixels)
{
    // One value per pixel in the order of pixels: VSequenceNetd matches values between frames by
    // this index alone.
    std::vector<float> values;
    values.reserve(pixels.size());
    for (const TPoint& p : pixels) values.push_back(window.GetTemperature(p.x, p.y));
    return values;
}

}  // namespace

// Lists the project's thermograms in tree order as borrowed pointers. That order becomes the line
// order of the calibration dump, and the scan relies on the list staying unchanged while it holds
// saved coefficients by position.
std::vector<VQuirnRecord*> TMDIChild::ProjectThermograms() const
{
    std::vector<VQuirnRecord*> records;
    for (TTreeNode* node = TreeView->First(); node; node = TProjectTree::Next(node))
        if (node->Type() == rtQuirn)
            if (auto* record = dynamic_cast<VQuirnRecord*>(node->Record())) records.push_back(record);
    return records;
}

// A choice without a single thermogram still adds a mosaic, made up wholly of empty tiles; only an
// empty or abandoned choice adds nothing.
void TMDIChild::VServiceImageNewImageItemClick()
{
    const std::optional<std::vector<VRecord*>> chosen = SelectRecords(false);
    if (!chosen || chosen->empty()) return;
    // Short memory goes to the handler's guard, which tells it.
    std::unique_ptr<VRecord> item = MakeMosaicRecord(ChosenThermograms(*chosen), Now());
    AddItem(item, true);
}

void TMDIChild::VServiceImageCreateSequenceItemClick()
{
    const std::optional<std::vector<VRecord*>> chosen = SelectRecords(false);
    if (!chosen) return;
    const std::vector<const VQuirnRecord*> records = ChosenThermograms(*chosen);
    if (records.empty()) return;
    // The name comes from the first chosen thermogram, even if that one has no current frame and
    // so gives nothing to the sequence.
    std::unique_ptr<VRecord> item =
        MakeSequenceRecord(records, PrefixedRecordName(kSequenceNameText, records.front()->Info.Name.Text()));
    // Null when none of the chosen thermograms has a current frame; the project then stays as it
    // was.
    if (item) AddItem(item, true);
}

void TMDIChild::VServiceImageCalibEditItemClick()
{
    VQuirnRecord* record = GetSelectedRecord();
    if (!record || !WindowRegistry.Main.EditCalib) return;
    // The editor works on a copy, so leaving it without OK cannot touch the record.
    VCalib calib = record->Calib;
    bool copyParams = false;
    if (!WindowRegistry.Main.EditCalib(calib, copyParams)) return;
    // OK on the calibration as it was leaves the project unmodified.
    if (!SavedAlike(calib, record->Calib)) {
        record->Calib = calib;
        Modified = true;
        Refresh(rfAll);
    }
    // Has to come after the edited calibration is stored, because the copy command reads it afresh
    // from the selected record.
    if (copyParams) VServiceImageCalibCopyItemClick();
}

void TMDIChild::VServiceImageCalibCopyItemClick()
{
    const VQuirnRecord* source = GetSelectedRecord();
    if (!source) return;
    const std::optional<std::vector<VRecord*>> chosen = SelectRecords(false);
    if (!chosen) return;
    // Held by value because the source may itself be among the chosen records that the loop
    // overwrites.
    const VCalib calib = source->Calib;
    for (VRecord* record : *chosen)
        if (auto* thermogram = dynamic_cast<VQuirnRecord*>(record)) {
            thermogram->Calib = calib;
            Modified = true;
        }
    Refresh(rfAll);
}

// Shows the spread over the area's pixels within the current frame. The sequence command below
// instead measures how single pixels vary from frame to frame.
void TMDIChild::VServiceAreasCalcNETDItemClick()
{
    const VArea* area = GetSelectedArea();
    if (!GetSelectedRecord() || !area) return;
    double average = 0, netd = 0;
    try {
        // False means fewer usable points than the minimum, which gets its own message; an
        // exception, such as short memory for the pixel list, gets the general one.
        if (!AreaNetd(Temperatures(*this, AreaPixelList(*area)), average, netd)) return ErrorBox(kTooFewPointsText);
    } catch (const std::exception&) {
        return ErrorBox(kNetdFailedText);
    }
    const byte unit = DisplayUnit();
    // The average is a temperature and the NETD a difference, so they need different conversions:
    // in Fahrenheit only the average takes the offset of 32.
    InformationBox("Tavg = " + TemperatureToText(float(average), unit, 1, true) + "\nNETD = " +
                   TemperatureDifferenceText(netd, unit, 3));
}

// Runs through a range of frames, collects the area's temperatures from each and reports the mean
// deviation in time per pixel. It moves the record's current frame while doing so and puts it back
// before any result is shown.
void TMDIChild::VServiceImageSequenceNETDItemClick()
{
    VQuirnRecord* record = GetSelectedRecord();
    const VArea* area = GetSelectedArea();
    if (!record || !area || !WindowRegistry.Main.FramesRange) return;
    const int frames = record->Frames.GetCount();
    // Proposes the whole sequence up to 50 frames, else the first 50; a sequence of 120 frames
    // starts with a count of 50.
    int first = 0, count = frames <= 50 ? frames : 50;
    if (!WindowRegistry.Main.FramesRange(LanguageText(kSequenceNetdCaption), first, count, frames)) return;

    const int remembered = record->Frames.GetCurrentIndex();
    double netd = 0;
    bool computed = false, failed = false;
    {
        // The inner block ends the hourglass before a message box opens.
        THourglass hourglass;
        try {
            const std::vector<TPoint> pixels = AreaPixelList(*area);
            VSequenceNetd sums(pixels.size());
            // The second bound cuts a range that reaches past the end: first 90 and count 20 in
            // 100 frames reads frames 90 to 99.
            for (int f = first; f < first + count && f < frames; ++f) {
                // Only the temperatures are read; the window is redrawn once at the end.
                record->Frames.SetCurrentIndex(f);
                // Temperatures reads the window's buffer, not the frame, so without this refresh
                // the previous frame's values would be added again.
                Refresh(rfTempBuffer);
                sums.Add(Temperatures(*this, pixels));
            }
            computed = sums.Result(netd);
        } catch (const std::exception&) {
            failed = true;
        }
        // Stands after the catch so that the remembered frame comes back after a failure too.
        record->Frames.SetCurrentIndex(remembered);
        Refresh(rfAll);
    }
    if (failed) return ErrorBox("!!!");
    if (!computed) return ErrorBox(kTooFewPointsText);
    InformationBox("NETD = " + TemperatureDifferenceText(netd, DisplayUnit(), 3));
}

// Writes a text table with the selected record's calibration at the head and one line per
// thermogram. The areas of the selected record are measured in the other thermograms as well, so a
// column means the same area on every line.
void TMDIChild::VServiceFunc1ItemClick()
{
    VQuirnRecord* selected = GetSelectedRecord();
    if (!selected) return;
    const FileDialogResult chosen = Services().Dialogs().SaveFile(TextExportDialog());
    if (!chosen.Accepted()) return;

    // The statistics are taken with DisplayType 2 whatever the window shows. The saved value has
    // to be put back before the closing refresh.
    const byte displayType = DisplayType;
    DisplayType = 2;
    std::string text;
    {
        THourglass hourglass;
        try {
            const VAreasList areas = selected->Areas;
            // The count is cut to the array's size, and the same number goes to the head and to
            // the loop, so column titles and values agree.
            const int areaCount = std::min(areas.Count, int(VAreasList::MaxAreas));
            text = CalibDumpHead(selected->Calib, areaCount);
            for (VQuirnRecord* record : ProjectThermograms()) {
                std::vector<float> averages;
                for (int i = 0; i < areaCount; ++i) {
                    VStatistics statistics;
                    // FLT_MAX stands for an average that could not be had; leaving the entry out
                    // would shift the later columns to the left.
                    averages.push_back(CalcStatistics(record, &areas.Areas[i], statistics) ? statistics.Average
                                                                                            : FLT_MAX);
                }
                VStatistics whole;
                const float imageAverage = CalcStatistics(record, nullptr, whole) ? whole.Average : FLT_MAX;
                text += CalibDumpLine(record->Info.Name.Text(), record->Info.DateTime, record->MeasureParams.TAmb,
                                      record->GetCurrentFrame(), averages, imageAverage);
            }
        } catch (const std::exception&) {
            // The lines made so far are written.
        }
    }
    DisplayType = displayType;
    if (!WriteFileReplacing(chosen.Files.front(), text)) ErrorBox(kWriteFailedText);
    Refresh(rfAll);
}

// Touches only the current frame of each thermogram. Running the command a second time swaps the
// readings back.
void TMDIChild::VServiceFunc2ItemClick()
{
    for (VQuirnRecord* record : ProjectThermograms())
        if (VFrame* frame = record->GetCurrentFrame()) {
            SwapOpticsAndCase(*frame);
            Modified = true;
        }
    Refresh(rfAll);
}

// Current frames only. A frame without a level is skipped, while one already at the standard level
// still marks the project modified.
void TMDIChild::VServiceFunc3ItemClick()
{
    for (VQuirnRecord* record : ProjectThermograms())
        if (VFrame* frame = record->GetCurrentFrame(); frame && ShiftToStandardNucLevel(*frame)) Modified = true;
    Refresh(rfAll);
}

// Current frames only, and repeating it gives the same result, since the case reading it starts
// from is not changed.
void TMDIChild::VServiceFunc4ItemClick()
{
    for (VQuirnRecord* record : ProjectThermograms())
        if (AmbientFromCase(*record)) Modified = true;
    Refresh(rfAll);
}

// Unlike the three corrections above, this goes through the whole sequence of each thermogram. The
// project counts as modified once a frame has been visited, whether or not its pixels could be
// copied.
void TMDIChild::VServiceFunc5ItemClick()
{
    for (VQuirnRecord* record : ProjectThermograms())
        for (int i = 0; i < record->Frames.GetCount(); ++i) {
            CopyFixedPixels(*record->Frames.GetFrame(i));
            Modified = true;
        }
    Refresh(rfAll);
}

void TMDIChild::VServiceImageChangeCalibItemClick()
{
    VQuirnRecord* selected = GetSelectedRecord();
    if (!selected || !WindowRegistry.Main.EditCalib) return;
    // The folder is asked for before the editor opens, so giving up at either dialog leaves the
    // project untouched.
    const std::string folder = ChooseFolder();
    if (folder.empty()) return;
    VCalib calib = selected->Calib;
    bool copyParams = false;
    if (!WindowRegistry.Main.EditCalib(calib, copyParams)) return;

    std::vector<VQuirnRecord*> records = ProjectThermograms();
    // The selected record's edited calibration replaces those of the whole project and stays in
    // place even if the trend or the file fails. The copyParams answer has no effect here.
    for (VQuirnRecord* record : records) record->Calib = calib;
    Modified = true;
    if (!ShowTrend(false, &records)) {
        ErrorBox(kNoTrendText);
    } else {
        Preferences.PrintPrefs.GraphChanged = 1;
        if (WindowRegistry.Main.TrendWindow) WindowRegistry.Main.TrendWindow(nullptr);
        const std::string file = IncludeTrailingPathDelimiter(folder) + ChangeCalibFileName(calib.AOpt, calib.ACas);
        // A missing export function is reported like a failed write.
        if (!WindowRegistry.Main.TrendExportText || !WindowRegistry.Main.TrendExportText(file))
            ErrorBox(kWriteFailedText);
    }
    Refresh(rfAll);
}

// Tries each coefficient pair of the grid on the whole project and gathers the trend averages as
// one table column per pair. The calibrations are changed only for the duration of the scan, so
// Modified is not set.
void TMDIChild::VServiceImageScanCalibItemClick()
{
    if (!WindowRegistry.Main.TrendAverages) return;
    const std::string folder = ChooseFolder();
    if (folder.empty()) return;

    std::vector<VQuirnRecord*> records = ProjectThermograms();
    std::vector<ScanPair> kept;
    // Entry i belongs to records[i]; the restoring loop depends on the two lists staying in step.
    for (const VQuirnRecord* record : records) kept.push_back({record->Calib.AOpt, record->Calib.ACas});
    TStringList table;
    int failures = 0;
    {
        THourglass hourglass;
        for (const ScanPair& pair : CoefficientScanGrid()) {
            for (VQuirnRecord* record : records) {
                // Only these two coefficients change; the rest of each thermogram's calibration
                // stays its own during the scan.
                record->Calib.AOpt = pair.AOpt;
                record->Calib.ACas = pair.ACas;
            }
            std::vector<std::string> column;
            if (ShowTrend(false, &records)) {
                Preferences.PrintPrefs.GraphChanged = 1;
                // Two cells name the pair and a blank one sets them apart from the averages.
                column = {FloatToText(pair.AOpt, 3), FloatToText(pair.ACas, 3), ""};
                WindowRegistry.Main.TrendAverages(column);
            } else {
                ++failures;
            }
            // After a failed trend the column is empty and adds nothing, so that pair is absent
            // from the table instead of leaving a gap.
            MergeColumn(table, column);
        }
        for (std::size_t i = 0; i < records.size(); ++i) {
            records[i]->Calib.AOpt = kept[i].AOpt;
            records[i]->Calib.ACas = kept[i].ACas;
        }
    }
    // One message covers the whole scan, however many pairs failed, and the columns that worked
    // are still written.
    if (failures > 0) ErrorBox(kNoTrendText);
    if (!table.SaveToFile(IncludeTrailingPathDelimiter(folder) + kScanFileName))
        ErrorBox(kWriteFailedText);
    Refresh(rfAll);
}
