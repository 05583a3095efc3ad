// The thermogram view's commands of the pop-up menu and the sequence bar:
// zoom, palettes and their display range, measurement parameters, frames,
// photo and memo, flips and rotations, averaging and raw correction.
#include <algorithm>
#include <cfloat>
#include <exception>
#include <memory>
#include <new>
#include <set>
#include <string>

#include "core/records/Area.h"
#include "core/records/QuirnRecord.h"
#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "core/text/NumberFormat.h"
#include "core/text/Units.h"
#include "core/thermal/TempBuffer.h"
#include "platform/base/Bmp.h"
#include "platform/base/Clock.h"
#include "platform/base/TextCodec.h"
#include "platform/forms/PaintBox.h"
#include "platform/forms/Services.h"
#include "platform/gfx/Metafile.h"
#include "view/MDIChild.h"
#include "view/ViewCommands.h"
#include "view/WindowRegistry.h"

namespace {

// Takes the id of a language text rather than the text itself and hands back the button pressed.
// Confirm and Warn compare that with IDOK, so any other outcome counts as a refusal.
int Box(int id, unsigned flags) { return Services().Messages().MessageBox(LanguageText(id), "QUIRN", flags); }
bool Confirm(int id) { return Box(id, MB_OKCANCEL | MB_ICONQUESTION) == IDOK; }
// Makes the same test as Confirm; only the icon differs.
bool Warn(int id) { return Box(id, MB_OKCANCEL | MB_ICONEXCLAMATION) == IDOK; }
void Error(int id) { Box(id, MB_OK | MB_ICONSTOP); }

// A number's text with "+" before it when it is above 0.
std::string SignedText(const std::string& text, double value) { return value > 0 ? "+" + text : text; }

// Does nothing when no handler is set, so the commands can report without checking first.
void Progress(int percent)
{
    if (const ProgressHandler& progress = Services().Progress()) progress(percent);
}

// Turns progress off however the command ends.
struct ProgressOff {
    // Runs on a normal exit, an early return and a caught exception alike. The value -1 lies
    // outside the 0 to 100 of real progress and marks the end.
    ~ProgressOff() { Progress(-1); }
};

// The thermograms among the chosen items, each once, in the order chosen.
std::vector<VQuirnRecord*> Thermograms(const std::vector<VRecord*>& records)
{
    std::vector<VQuirnRecord*> list;
    std::set<VQuirnRecord*> seen;
    // A null pointer or another kind of record fails the cast and drops out; a pointer seen before
    // is not inserted again, so A, B, A gives A, B. The raw correction relies on this: a record
    // listed twice would have its samples shifted twice.
    for (VRecord* r : records)
        if (auto* q = dynamic_cast<VQuirnRecord*>(r); q && seen.insert(q).second) list.push_back(q);
    return list;
}

// No value (FLT_MAX) stays no value; a value beyond the calibration range
// comes back to it.
void ClampSubRange(VViewParams& view, const VCalib& calib)
{
    // The lower limit is checked against TMin only and the upper against TMax only. With a
    // calibration of -20 to 120, limits of -40 and 150 become -20 and 120, while 10 and 50 stay.
    if (view.SubRangeMin != FLT_MAX && view.SubRangeMin < calib.TMin) view.SubRangeMin = calib.TMin;
    // FLT_MAX is larger than any real TMax, so without the first test a missing upper limit would
    // turn into TMax.
    if (view.SubRangeMax != FLT_MAX && view.SubRangeMax > calib.TMax) view.SubRangeMax = calib.TMax;
}

}  // namespace

// ---- zoom

void TMDIChild::VViewZoomInItemClick()
{
    ZoomState.Zoom = ZoomInStep(ZoomState.Zoom);
    Refresh(rfAll);
}

void TMDIChild::VViewZoomOutItemClick()
{
    ZoomState.Zoom = ZoomOutStep(ZoomState.Zoom);
    Refresh(rfAll);
}

void TMDIChild::VViewZoom100ItemClick()
{
    // The same position the centre command sets, so going back to 100 also drops an offset left
    // from panning.
    ZoomState.XPos = ZoomState.YPos = 50;
    ZoomState.Zoom = 100;
    Refresh(rfAll);
}

void TMDIChild::VViewZoomCenterItemClick()
{
    ZoomState.XPos = ZoomState.YPos = 50;
    Refresh(rfAll);
}

TPoint TMDIChild::ZoomFrameSize() const
{
    // Without a record or a current frame a stand-by size goes out, so the full zoom still has
    // dimensions to fit.
    const VQuirnRecord* record = GetSelectedRecord();
    const VFrame* frame = record ? record->GetCurrentFrame() : nullptr;
    return frame ? TPoint(frame->Width, frame->Height) : TPoint(NoFrameWidth, NoFrameHeight);
}

void TMDIChild::VViewZoomFullItemClick()
{
    const TPoint size = ZoomFrameSize();
    ZoomState = ZoomToFit(ZoomState, ScanPaintBox->Width(), ScanPaintBox->Height(), size.x, size.y);
    Refresh(rfAll);
}

void TMDIChild::VViewZoomAreaItemClick()
{
    const VArea* area = GetSelectedArea();
    // Unlike the full zoom this needs a real selection; without one the zoom stays and nothing is
    // redrawn.
    if (!GetSelectedRecord() || !area) return;
    const TPoint size = ZoomFrameSize();
    ZoomToBounds(ZoomState, area->GetBoundsRect(), ScanPaintBox->Width(), ScanPaintBox->Height(), size.x, size.y);
    Refresh(rfAll);
}

// ---- palettes

void TMDIChild::VPaletteSelectAnyItemClick(int paletteId)
{
    VQuirnRecord* record = GetSelectedRecord();
    if (!record) return;
    record->ViewParams.PaletteId = paletteId;
    Refresh(rfAll);
}

void TMDIChild::StepPalette(int step)
{
    VQuirnRecord* record = GetSelectedRecord();
    if (!record) return;
    // A negative id means there is no palette to step to, and the record keeps the one it has.
    const int id = SteppedPaletteId(Preferences, record->ViewParams.PaletteId, step);
    if (id >= 0) record->ViewParams.PaletteId = id;
    Refresh(rfAll);
}

void TMDIChild::VPalettePreviousItemClick() { StepPalette(-1); }
void TMDIChild::VPaletteNextItemClick() { StepPalette(+1); }

void TMDIChild::VPaletteEditItemClick()
{
    const VQuirnRecord* record = GetSelectedRecord();
    if (!record || !WindowRegistry.Main.EditPalette) return;
    const std::int32_t id = record->ViewParams.PaletteId;
    // Only user palettes can be edited, both end ids included. The test must come before the cast
    // to 16 bits below, where an id of 65537 would wrap to 1 and could find a different palette.
    if (id < FirstUserPaletteId || id > LastUserPaletteId) return;
    const int index = Preferences.FindPalette(std::uint16_t(id));
    if (index < 0) return;
    // The dialog works on a copy, which is written back only when it returns true, so cancelling
    // leaves the stored palette alone.
    PaletteEntry entry = Preferences.Palettes[std::size_t(index)];
    if (!WindowRegistry.Main.EditPalette(entry, Preferences.Palettes)) return;
    Preferences.Palettes[std::size_t(index)] = entry;
    Refresh(rfAll);
}

void TMDIChild::VPaletteAutoItemClick()
{
    VQuirnRecord* record = GetSelectedRecord();
    const VFrame* frame = record ? record->GetCurrentFrame() : nullptr;
    // Without values in the image there is nothing to fit the range to.
    if (!frame || !Statistics.Valid) return;
    const VCalib& calib = record->Calib;
    // Statistics covers the selected area when there is one and the whole image otherwise, so
    // selecting an area first fits the range to that area.
    const DisplayRange range =
        AdjustedRange(DisplayType, frame->DataMode, Statistics.Min, Statistics.Max, calib.TMin, calib.TMax);
    record->ViewParams.SetSubRange(range.Low, range.High, calib.TMin, calib.TMax);
    Refresh(rfAll);
}

void TMDIChild::VPaletteAutoGroupItemClick()
{
    if (!GetSelectedRecord()) return;
    const std::optional<std::vector<VRecord*>> chosen = SelectRecords(false);
    if (!chosen) return;
    if (!Warn(9920269)) return;
    const std::vector<VQuirnRecord*> records = Thermograms(*chosen);
    // The extremes start the wrong way round so that the first valid values replace both. If there
    // are none, lo stays above hi and the test after the loop leaves the ranges as they were.
    float lo = FLT_MAX, hi = -FLT_MAX;
    for (VQuirnRecord* record : records) {
        VStatistics statistics;
        if (!CalcStatistics(record, nullptr, statistics)) continue;
        lo = std::min(lo, statistics.Min);
        hi = std::max(hi, statistics.Max);
    }
    if (hi > lo) {
        for (VQuirnRecord* record : records) {
            // The common range is cut to each record's own calibration: 12 to 41 becomes 12 to 35
            // where TMax is 35.
            record->ViewParams.SubRangeMin = std::max(lo, record->Calib.TMin);
            record->ViewParams.SubRangeMax = std::min(hi, record->Calib.TMax);
        }
    }
    Modified = true;
    Refresh(rfAll);
}

void TMDIChild::VPaletteCopyItemClick()
{
    const VQuirnRecord* source = GetSelectedRecord();
    if (!source) return;
    const std::optional<std::vector<VRecord*>> chosen = SelectRecords(false);
    if (!chosen) return;
    if (!Warn(9920259)) return;
    // The source may be among the targets: its parameters are taken first.
    const VViewParams view = source->ViewParams;
    const std::vector<VQuirnRecord*> records = Thermograms(*chosen);
    {
        // Lives in a block of its own so that progress is off before the refresh starts.
        ProgressOff off;
        Progress(0);
        const int n = int(records.size());
        for (int i = 0; i < n; ++i) {
            VQuirnRecord* record = records[std::size_t(i)];
            // The whole set is assigned, palette and display mode included. Calibration is not
            // part of it, so the copied range must then be fitted to the target's own.
            record->ViewParams = view;
            ClampSubRange(record->ViewParams, record->Calib);
            Modified = true;
            // Widened to 64 bits so that multiplying by 100 cannot overflow. Eight records report
            // 0, 12, 25 and so on up to 87; ProgressOff then ends it.
            Progress(int(std::int64_t(i) * 100 / n));
        }
    }
    Refresh(rfAll);
}

// ---- measurement parameters

void TMDIChild::VImageMeasureParamsEditItemClick()
{
    VQuirnRecord* record = GetSelectedRecord();
    if (!record || !WindowRegistry.Main.MeasureParams) return;
    // A copy goes to the dialog, so cancelling has nothing to undo and the result can be compared
    // with what the record holds.
    VMeasureParams params = record->MeasureParams;
    if (!WindowRegistry.Main.MeasureParams(params)) return;
    // The dialog may have outlived the selection.
    record = GetSelectedRecord();
    // OK on the parameters as they were changes nothing, the project's
    // modified flag included.
    if (!record || params == record->MeasureParams) return;
    record->MeasureParams = params;
    Modified = true;
    Refresh(rfAll);
}

void TMDIChild::VImageMeasureParamsCopyItemClick()
{
    const VQuirnRecord* source = GetSelectedRecord();
    if (!source) return;
    const std::optional<std::vector<VRecord*>> chosen = SelectRecords(true);
    // An empty choice ends here as well; otherwise the project would be marked modified with
    // nothing copied.
    if (!chosen || chosen->empty()) return;
    const VMeasureParams from = source->MeasureParams;
    const std::vector<VQuirnRecord*> records = Thermograms(*chosen);
    {
        ProgressOff off;
        const int n = int(records.size());
        for (int i = 0; i < n; ++i) {
            VMeasureParams& to = records[std::size_t(i)]->MeasureParams;
            // Only these six values are taken over; anything else in the target's parameters stays
            // its own.
            to.Emis = from.Emis;
            to.TAmb = from.TAmb;
            to.TAtm = from.TAtm;
            to.RHum = from.RHum;
            to.Dist = from.Dist;
            to.Scale = from.Scale;
            Progress(int(std::int64_t(i) * 100 / n));
        }
    }
    Modified = true;
    // The records may be shown by other windows too.
    if (WindowRegistry.Main.RefreshAll) {
        WindowRegistry.Main.RefreshAll();
    } else {
        // Without the main window's handler the record windows and this one are refreshed
        // directly.
        WindowRegistry.RefreshRecordWindows();
        Refresh(rfRefreshAll);
    }
}

// ---- frames

void TMDIChild::VImageSequencePreviousItemClick()
{
    VQuirnRecord* record = GetSelectedRecord();
    if (!record) return;
    record->Frames.Prev();
    Refresh(rfAll);
}

void TMDIChild::VImageSequenceNextItemClick()
{
    VQuirnRecord* record = GetSelectedRecord();
    if (!record) return;
    record->Frames.Next();
    Refresh(rfAll);
}

// Returns false when no copy could be made, the tree refused it or an exception came up. The
// callers carry on regardless, so when all frames are copied one failure does not stop the rest.
bool TMDIChild::AddFrameRecord(const VQuirnRecord& source, int frameIndex)
{
    try {
        std::unique_ptr<VQuirnRecord> copy = MakeFrameRecord(source, frameIndex);
        if (!copy) return false;
        // AddItem takes a base class pointer by reference, so ownership moves into one first.
        std::unique_ptr<VRecord> item = std::move(copy);
        // A record the tree did not take goes with item.
        return AddItem(item, false);
    } catch (const std::exception&) {
        return false;
    }
}

void TMDIChild::VImageSequenceCopySelItemClick()
{
    VQuirnRecord* record = GetSelectedRecord();
    if (!record) return;
    AddFrameRecord(*record, record->Frames.GetCurrentIndex());
    Refresh(rfAll);
}

void TMDIChild::VImageSequenceCopyAllItemClick()
{
    VQuirnRecord* record = GetSelectedRecord();
    if (!record) return;
    if (!Warn(9920629)) return;
    for (int i = 0; i < record->Frames.GetCount(); ++i) AddFrameRecord(*record, i);
    Refresh(rfAll);
}

void TMDIChild::VImageSequenceRemoveItemClick()
{
    VQuirnRecord* record = GetSelectedRecord();
    // The last frame cannot be removed, so this command never leaves a thermogram without an
    // image.
    if (!record || record->Frames.GetCount() < 2) return;
    if (!Confirm(9920339)) return;
    if (record->Frames.Delete(record->Frames.GetCurrentIndex())) Modified = true;
    Refresh(rfAll);
}

// ---- photo and voice memo

void TMDIChild::VImageFotoLoadItemClick()
{
    VQuirnRecord* record = GetSelectedRecord();
    if (!record) return;
    // Asked before the file dialog, and only when there is a photo to replace.
    if (record->Foto.HasData() && !Confirm(9920369)) return;
    const FileDialogResult result = Services().Dialogs().OpenFiles(OpenPictureDialog);
    if (!result.Accepted()) return;
    // A file that does not load leaves the photo there was.
    const std::string& name = result.Files.front();
    VFoto loaded;
    TBmpImage metafile;
    // A metafile is known by its first bytes and goes to its reader whole;
    // the bitmap readers would read all of a large one just to refuse it.
    if (IsMetafileFile(name) ? LoadMetafileFile(name, metafile) && loaded.SetImage(metafile)
                             : loaded.LoadFromFile(name)) {
        record->Foto = loaded;
        Modified = true;
    } else {
        Error(9920379);
    }
    Refresh(rfAll);
}

void TMDIChild::VImageFotoSaveItemClick()
{
    const VQuirnRecord* record = GetSelectedRecord();
    if (!record || !record->Foto.HasData()) return;
    const FileDialogResult result = Services().Dialogs().SaveFile(ExportSavePictureDialog);
    if (!result.Accepted()) return;
    if (!record->Foto.SaveToFile(result.Files.front())) Error(9920389);
}

void TMDIChild::VImageFotoRemoveItemClick()
{
    VQuirnRecord* record = GetSelectedRecord();
    if (!record || !record->Foto.HasData()) return;
    if (!Confirm(9920329)) return;
    record->Foto.Clear();
    Modified = true;
    Refresh(rfAll);
}

void TMDIChild::VImageAudioRemoveItemClick()
{
    VQuirnRecord* record = GetSelectedRecord();
    if (!record || !record->Audio.HasSamples()) return;
    if (!Confirm(9920319)) return;
    record->Audio.Clear();
    Modified = true;
    Refresh(rfAll);
}

// ---- flips and rotations

void TMDIChild::TransformImage(byte kind)
{
    VQuirnRecord* record = GetSelectedRecord();
    if (!record || !record->GetCurrentFrame()) return;
    bool done = false;
    try {
        done = record->Transform(kind);
    } catch (const std::bad_alloc&) {
        // Transform changes nothing when memory runs short.
    }
    // A refused transformation or a lack of memory leaves done false, so only an image that really
    // changed marks the project.
    if (done) Modified = true;
    Refresh(rfAll);
}

void TMDIChild::VImageTransformFlipHItemClick() { TransformImage(ftFlipHorizontal); }
void TMDIChild::VImageTransformFlipVItemClick() { TransformImage(ftFlipVertical); }
void TMDIChild::VImageTransformRotateLItemClick() { TransformImage(ftRotateLeft); }
void TMDIChild::VImageTransformRotateRItemClick() { TransformImage(ftRotateRight); }

// ---- averaging and raw correction

void TMDIChild::VImageMergeItemClick()
{
    if (WindowRegistry.Main.ImageMerge) WindowRegistry.Main.ImageMerge();
}

void TMDIChild::VImageDataAverageItemClick()
{
    const std::optional<std::vector<VRecord*>> chosen = SelectRecords(true);
    if (!chosen) return;
    const std::vector<VQuirnRecord*> records = Thermograms(*chosen);
    // Counted after other items and duplicates have dropped out, so one thermogram chosen twice is
    // still too few.
    if (records.size() < 2) {
        Error(9920519);
        return;
    }
    // 0 means success, anything else is the id of the text to show. It is shown after the block,
    // so progress is off before the message box waits for an answer.
    int error = 0;
    {
        ProgressOff off;
        try {
            Progress(0);
            AverageResult result = AverageCurrentFrames(records, Progress);
            error = result.Error;
            if (!error) {
                result.Record->Info.DateTime = Now();
                result.Record->Info.Name.Set(CutUtf8(LanguageText(9920549), RecordNameSize - 1));
                // The date and name must be set before this move, which leaves result.Record
                // empty.
                std::unique_ptr<VRecord> item = std::move(result.Record);
                if (!AddItem(item, true)) error = 9920559;
            }
        } catch (const std::exception&) {
            error = 9920569;
        }
    }
    if (error) Error(error);
}

void TMDIChild::VImageRawCorrectionItemClick()
{
    if (!WindowRegistry.Main.UserCorrection) return;
    const std::optional<std::vector<VRecord*>> chosen = SelectRecords(false);
    if (!chosen) return;
    const std::optional<UserCorrectionChoice> choice = WindowRegistry.Main.UserCorrection();
    if (!choice) return;
    const std::vector<VQuirnRecord*> records = Thermograms(*chosen);
    // Each thermogram's offset, and the question that names what changes.
    std::vector<std::int64_t> offsets(records.size(), choice->RawCodes);
    std::string question = LanguageText(9920579) + "\n";
    if (!choice->Temperature) {
        question += LanguageText(9920581) + " " + SignedText(std::to_string(choice->RawCodes), choice->RawCodes);
    } else {
        std::unique_ptr<VTempBuffer> buffer;
        try {
            // One buffer serves all records. It is allocated before any sample changes, so running
            // out of memory here leaves the thermograms as they were.
            buffer = std::make_unique<VTempBuffer>();
        } catch (const std::bad_alloc&) {
            Error(9920588);
            return;
        }
        // A stored unit of 3 or more falls back to Celsius instead of being used as an index into
        // the unit names.
        const byte unit = Preferences.GeneralPrefs.TempUnit < 3 ? Preferences.GeneralPrefs.TempUnit : byte(tuCelsius);
        // This is a difference, not a temperature, so Fahrenheit takes the factor 1.8 without
        // adding 32: 2.5 kelvins show as 4.5.
        const float shown = unit == tuFahrenheit ? choice->Kelvins * 1.8f : choice->Kelvins;
        question +=
            SignedText(FloatToText(shown, 1), shown) + " " + TemperatureUnitNames[unit] + " " + LanguageText(9920582);
        bool any = false;
        constexpr std::size_t kListed = 12;
        for (std::size_t i = 0; i < records.size(); ++i) {
            const TemperatureShift shift = TemperatureShiftOf(*records[i], choice->Kelvins, *buffer);
            // An offset of 0 makes the loop that applies the shifts pass this record over.
            offsets[i] = shift.Valid ? shift.RawOffset : 0;
            any = any || shift.Valid;
            // From here on only the question's text is built, so the offset has to be set above.
            // Of 15 records all get an offset, 12 are listed by name and the other 3 appear as a
            // number.
            if (i >= kListed) continue;
            question += "\n" + records[i]->Info.Name.Text() + ": ";
            question += shift.Valid ? SignedText(std::to_string(shift.RawOffset), double(shift.RawOffset)) + " " +
                                          LanguageText(9920583) + " " + TemperatureToText(shift.Mean, unit, 2, true)
                                    : LanguageText(9920584);
        }
        if (records.size() > kListed)
            question += "\n" + std::to_string(records.size() - kListed) + " " + LanguageText(9920585);
        // When no record can take the shift there is nothing to ask, and the command ends with an
        // error.
        if (!any) {
            Error(9920586);
            return;
        }
    }
    question += "\n\n" + LanguageText(9920587);
    // Up to this point no sample has been touched, so refusing needs no undo.
    if (Services().Messages().MessageBox(question, "QUIRN", MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK) return;
    bool changed = false;
    for (std::size_t i = 0; i < records.size(); ++i) {
        // Covers records without a valid shift and a chosen shift of zero codes; if all are passed
        // over, the project is not marked modified.
        if (offsets[i] == 0) continue;
        ShiftRawSamples(*records[i], offsets[i]);
        changed = true;
    }
    if (!changed) return;
    Modified = true;
    Refresh(rfAll);
}

void TMDIChild::ApplyCommandTexts()
{
    // Photos are read from bitmaps and icons (no metafile reader here) and
    // written as bitmaps.
    OpenPictureDialog.Filter =
        "All (*.bmp;*.ico;*.emf;*.wmf)|*.bmp;*.ico;*.emf;*.wmf|Bitmaps (*.bmp)|*.bmp|Icons (*.ico)|*.ico|"
        "Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf";
    // This dialog picks an existing file to read, so nothing can be overwritten.
    OpenPictureDialog.OverwritePrompt = false;
    // The texts are stored in the dialog here, so after a change of language this must run again
    // for them to follow.
    ExportSavePictureDialog.Title = LanguageText(122407);
    ExportSavePictureDialog.Filter = LanguageText(122417);
    ExportSavePictureDialog.FileName = "export";
    ExportSavePictureDialog.DefaultExt = "bmp";
}
