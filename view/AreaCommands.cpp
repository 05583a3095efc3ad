// The view's area commands: choosing and showing areas, copying and removing
// them across thermograms, reducing an image to a rectangle, the length
// scale from a line, calibration by an area and the fire analysis.
#include <exception>
#include <new>
#include <set>
#include <vector>

#include "core/records/QuirnRecord.h"
#include "core/text/LanguageList.h"
#include "platform/base/Types.h"
#include "platform/forms/Services.h"
#include "view/AreaCommandMath.h"
#include "view/MDIChild.h"
#include "view/ViewCommands.h"

namespace {

int Box(int id, unsigned flags) { return Services().Messages().MessageBox(LanguageText(id), "QUIRN", flags); }
bool Warn(int id) { return Box(id, MB_OKCANCEL | MB_ICONEXCLAMATION) == IDOK; }
void Error(int id) { Box(id, MB_OK | MB_ICONSTOP); }
void Beep() { Services().System().Beep(); }

// The thermograms among the chosen items, each once, in the order chosen.
std::vector<VQuirnRecord*> ChosenThermograms(const std::vector<VRecord*>& records)
{
    std::vector<VQuirnRecord*> list;
    std::set<VQuirnRecord*> seen;
    for (VRecord* r : records)
        if (auto* q = dynamic_cast<VQuirnRecord*>(r); q && seen.insert(q).second) list.push_back(q);
    return list;
}

// The image rectangle the area editor works in: the current frame's image.
TRect ImageRect(const VQuirnRecord& record)
{
    const VFrame* frame = record.GetCurrentFrame();
    return frame ? TRect(0, 0, frame->Width, frame->Height) : TRect();
}

}  // namespace

// ---- choice and visibility

void TMDIChild::VAreasSelectAnyItemClick(int index)
{
    VQuirnRecord* record = GetSelectedRecord();
    if (!record) return;
    record->Areas.Selected = index;
    Refresh(rfAll);
}

void TMDIChild::VAreasUnselectItemClick()
{
    VQuirnRecord* record = GetSelectedRecord();
    if (!record) return;
    record->Areas.Selected = -1;
    Refresh(rfAll);
}

void TMDIChild::VAreasVisibleItemClick()
{
    VArea* area = GetSelectedRecord() ? GetSelectedArea() : nullptr;
    if (!area) return;
    area->Visible = !area->Visible;
    Refresh(rfAll);
}

void TMDIChild::VAreasShowAllItemClick()
{
    VQuirnRecord* record = GetSelectedRecord();
    if (!record) return;
    for (int i = 0; VArea* area = record->Areas.GetArea(i); ++i) area->Visible = true;
    Refresh(rfAll);
}

void TMDIChild::VAreasHideAllItemClick()
{
    VQuirnRecord* record = GetSelectedRecord();
    if (!record) return;
    for (int i = 0; VArea* area = record->Areas.GetArea(i); ++i) area->Visible = false;
    Refresh(rfAll);
}

// ---- copy

void TMDIChild::VAreasCopySelectedItemClick()
{
    const VArea* selected = GetSelectedRecord() ? GetSelectedArea() : nullptr;
    if (!selected) return;
    const std::optional<std::vector<VRecord*>> chosen = SelectRecords(true);
    if (!chosen) return;
    if (!Warn(9920239)) return;
    const VArea source = *selected;
    for (VQuirnRecord* record : ChosenThermograms(*chosen)) {
        VArea area = source;
        if (record->Areas.Add(area, true))
            Modified = true;
        else
            Beep();
    }
    Refresh(rfAll);
}

void TMDIChild::VAreasCopyAllItemClick()
{
    const VQuirnRecord* source = GetSelectedRecord();
    if (!source || source->Areas.Count <= 0) return;
    const std::optional<std::vector<VRecord*>> chosen = SelectRecords(true);
    if (!chosen) return;
    if (!Warn(9920249)) return;
    // Taken first: the source may be among the targets.
    const VAreasList areas = source->Areas;
    for (VQuirnRecord* record : ChosenThermograms(*chosen))
        for (int i = 0; const VArea* from = areas.GetArea(i); ++i) {
            VArea area = *from;
            if (record->Areas.Add(area, true))
                Modified = true;
            else
                Beep();
        }
    Refresh(rfAll);
}

// ---- the area editor

void TMDIChild::VAreasEnterAreaItemClick()
{
    VQuirnRecord* record = GetSelectedRecord();
    if (!record || !WindowRegistry.Main.EditArea) return;
    VArea area;
    if (!WindowRegistry.Main.EditArea(area, ImageRect(*record), false)) return;
    if (record->Areas.Add(area, true))
        Modified = true;
    else
        Beep();
    Refresh(rfAll);
}

void TMDIChild::VAreasEditSelectedItemClick()
{
    VQuirnRecord* record = GetSelectedRecord();
    VArea* selected = record ? GetSelectedArea() : nullptr;
    if (!selected || !WindowRegistry.Main.EditArea) return;
    VArea area = *selected;
    // OK on the area as it was leaves the project unmodified.
    if (!WindowRegistry.Main.EditArea(area, ImageRect(*record), true) || SavedAlike(area, *selected)) return;
    *selected = area;
    Modified = true;
    Refresh(rfAll);
}

// ---- remove

void TMDIChild::VAreasRemoveItemClick()
{
    VQuirnRecord* record = GetSelectedRecord();
    if (!record || !GetSelectedArea()) return;
    if (!Warn(9920169)) return;
    if (record->Areas.DeleteSelected()) Modified = true;
    Refresh(rfAll);
}

void TMDIChild::VAreasRemoveFromImagesItemClick()
{
    const VArea* selected = GetSelectedRecord() ? GetSelectedArea() : nullptr;
    if (!selected) return;
    const std::optional<std::vector<VRecord*>> chosen = SelectRecords(true);
    if (!chosen) return;
    if (!Warn(9920169)) return;
    // A copy: the selected area itself may be deleted on the way.
    const VArea area = *selected;
    for (VQuirnRecord* record : ChosenThermograms(*chosen)) {
        int index = -1;
        if (record->Areas.Find(area, &index) && record->Areas.Delete(index)) Modified = true;
    }
    Refresh(rfAll);
}

void TMDIChild::VAreasRemoveAllItemClick()
{
    VQuirnRecord* record = GetSelectedRecord();
    if (!record || record->Areas.Count <= 0) return;
    if (!Warn(9920179)) return;
    record->Areas.Clear();
    Modified = true;
    Refresh(rfAll);
}

void TMDIChild::VAreasRemoveAllFromImagesItemClick()
{
    if (!GetSelectedRecord()) return;
    const std::optional<std::vector<VRecord*>> chosen = SelectRecords(true);
    if (!chosen) return;
    if (!Warn(9920179)) return;
    for (VQuirnRecord* record : ChosenThermograms(*chosen))
        if (record->Areas.Count > 0) {
            record->Areas.Clear();
            Modified = true;
        }
    Refresh(rfAll);
}

// ---- image data by an area

void TMDIChild::VAreasReduceImageItemClick()
{
    VQuirnRecord* record = GetSelectedRecord();
    const VArea* area = record ? GetSelectedArea() : nullptr;
    const VFrame* frame = record ? record->GetCurrentFrame() : nullptr;
    if (!area || !frame) return;
    TRect window;
    if (const int error = ReducedWindow(*area, frame->GetWindow(), window)) {
        Error(error);
        return;
    }
    try {
        std::unique_ptr<VQuirnRecord> reduced = MakeReducedRecord(*record, window);
        if (!reduced) return;
        reduced->Info.Name.Set(PrefixedRecordName(9921029, record->Info.Name.Text()));
        std::unique_ptr<VRecord> item = std::move(reduced);
        // A record that is not added goes with item.
        if (!AddItem(item, true)) return;
    } catch (const std::exception&) {
        return;
    }
    Refresh(rfAll);
}

void TMDIChild::VAreasSampleItemClick()
{
    VQuirnRecord* record = GetSelectedRecord();
    const VArea* area = record ? GetSelectedArea() : nullptr;
    if (!area || !WindowRegistry.Main.LineLength) return;
    const double pixels = area->Kind == AREA_LINE ? LineLength(*area) : 0.0;
    // A line whose ends coincide has no length to scale by: it is refused
    // like an area that is no line, before the dialog opens.
    if (pixels <= 0) {
        Error(9920299);
        return;
    }
    // The dialog works in millimetres, the length the line covers at the record's scale.
    const float offered = float(record->MeasureParams.Scale * pixels);
    const std::optional<float> length = WindowRegistry.Main.LineLength(offered);
    // OK on the length as offered keeps the scale and the project unmodified.
    if (!length || *length == offered || !ScaleForLineLength(*area, *length, record->MeasureParams.Scale)) return;
    Modified = true;
    Refresh(rfAll);
}

void TMDIChild::VAreasCalibrateItemClick()
{
    VQuirnRecord* record = GetSelectedRecord();
    if (!record || !GetSelectedArea() || !WindowRegistry.Main.AreaCalibrate) return;
    // Without a value in the area there is no measured temperature.
    if (!Statistics.Valid) return;
    const std::optional<AreaCalibration> answer = WindowRegistry.Main.AreaCalibrate(*record, Statistics.Average);
    if (!answer) return;
    VQuirnRecord* target = record;
    if (answer->MakeCopy) {
        try {
            auto copy = std::make_unique<VQuirnRecord>(*record);
            copy->Info.Name.Set(PrefixedRecordName(9920279, record->Info.Name.Text()));
            VQuirnRecord* added = copy.get();
            std::unique_ptr<VRecord> item = std::move(copy);
            if (AddItem(item, true)) target = added;
        } catch (const std::bad_alloc&) {
            // Without room for a copy the selected record is corrected.
        }
    }
    ShiftRawSamples(*target, answer->Offset);
    Modified = true;
    Refresh(rfAll);
}

void TMDIChild::VToolsFireAnalysysItemClick()
{
    VQuirnRecord* record = GetSelectedRecord();
    if (!record || record->Frames.GetCount() < 2 || !WindowRegistry.Main.FireAnalysis) return;
    WindowRegistry.Main.FireAnalysis(*record);
}
