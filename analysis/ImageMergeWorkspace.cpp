// The merge window's workspace: the list of images and its commands, zoom
// and scrolling, and the mouse over the view.
#include "analysis/ImageMergeForm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>

#include "analysis/GetTempForm.h"
#include "analysis/ImageAdjustForm.h"
#include "analysis/MergeBitmaps.h"
#include "analysis/PaletteForm.h"
#include "analysis/RecordNameForm.h"
#include "analysis/ToolForm.h"
#include "analysis/WorkspaceSizeForm.h"
#include "core/records/QuirnRecord.h"
#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "core/text/NumberFormat.h"
#include "platform/base/Clock.h"
#include "platform/base/Numeric.h"
#include "platform/forms/EditCommit.h"
#include "platform/forms/Guard.h"
#include "platform/gfx/Canvas.h"
#include "view/MDIChild.h"
#include "view/WindowRegistry.h"
#include "view/draw/CanvasHelpers.h"
#include "view/draw/Markers.h"
#include "view/draw/PaletteScale.h"
#include "view/draw/Thumbnail.h"

namespace {

// The palette the view takes after images were added.
constexpr int kMergePaletteId = 3;
// Each zoom-in multiplies by this and each zoom-out divides by it, so one undoes the other apart
// from rounding, unless a limit cut one of them short: 1.0 goes to 1.1 and back.
constexpr float kZoomStep = 1.1f;

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The whole text as a whole number; false for anything else.
bool TextToInt(const QString& text, int& value)
{
    bool ok = false;
    // A failed conversion, overflow included, leaves 0 in value, so callers must test the result
    // before they use it.
    value = text.trimmed().toInt(&ok);
    return ok;
}

}  // namespace

// ---- the image list

void TImageMergeForm::RebuildList()
{
    // Without the blocker, clear() and setCurrentRow() would emit row changes, and a handler such
    // as ImagesListViewChange could overwrite Selected while the list is half built.
    const QSignalBlocker quiet(ImagesListView);
    ImagesListView->clear();
    for (const MergeImage& image : Images) {
        auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(image.Icon.Image())), Q(image.Name));
        ImagesListView->addItem(item);
    }
    ImagesListView->setCurrentRow(Selected);
}

// Puts the images in ascending Order and keeps the same image selected. The selection is
// remembered by the address of its data, because sorting moves the unique_ptr but not the object
// it owns, while the index may change. With nothing selected the pointer is null, matches no
// entry, and Selected stays -1.
void TImageMergeForm::SortImages()
{
    const VMergeData* selected = Selected >= 0 ? Images[std::size_t(Selected)].Data.get() : nullptr;
    // The sort is stable, so images with equal Order keep their relative places.
    std::stable_sort(Images.begin(), Images.end(),
                     [](const MergeImage& a, const MergeImage& b) { return a.Data->Order < b.Data->Order; });
    Selected = -1;
    for (std::size_t i = 0; i < Images.size(); ++i)
        if (Images[i].Data.get() == selected) Selected = int(i);
}

// A row outside the list, such as -1 for no current row, counts as no selection, so the other
// methods need only test Selected against 0.
void TImageMergeForm::ImagesListViewChange(int row)
{
    Selected = row >= 0 && row < int(Images.size()) ? row : -1;
    RefreshView();
}

// The palette range follows the images' own values; when FindMergeValueRange reports none, it
// falls back to the calibration limits, so Calib has to be settled before this is called.
void TImageMergeForm::SetRangeFromImages()
{
    float low = 0, high = 0;
    if (FindMergeValueRange(ImageData(), low, high)) {
        View.SubRangeMin = low;
        View.SubRangeMax = high;
    } else {
        View.SubRangeMin = Calib.TMin;
        View.SubRangeMax = Calib.TMax;
    }
}

// Adds the chosen records in stages: settle the calibration, turn each record into a placed image
// with an icon, then set the range, sort, rebuild the list and compose. A record that cannot be
// placed is skipped and the others still go in.
void TImageMergeForm::AddBtnClick()
{
    TMDIChild* child = TToolForm::ActiveProjectWindow();
    if (!child || !WindowRegistry.Main.SelectRecords) return;
    const std::optional<std::vector<VRecord*>> chosen =
        WindowRegistry.Main.SelectRecords(*child, RecordChoiceFlags{true, true, true});
    if (!chosen || chosen->empty()) return;
    std::vector<VQuirnRecord*> records;
    for (VRecord* r : *chosen)
        if (auto* q = dynamic_cast<VQuirnRecord*>(r)) records.push_back(q);

    // With no image placed yet there is nothing to ask about: each record overwrites Calib, and
    // the last one's calibration stays.
    if (Images.empty()) {
        for (VQuirnRecord* r : records) Calib = r->Calib;
    } else {
        // Yes takes the calibration of the first record that differs, No
        // keeps the workspace's; either way the workspace keeps a usable one.
        for (VQuirnRecord* r : records)
            if (VCalib::Differs(r->Calib, Calib)) {
                if (Ask(6361009, MB_YESNO | MB_ICONEXCLAMATION) == IDYES) Calib = r->Calib;
                break;
            }
    }

    const int W = Workspace.Width, H = Workspace.Height;
    // One preview and one icon bitmap serve every record. DrawThumbnail is handed the rows of
    // both, but only the icon is kept with the image.
    TBitmap preview(ThumbnailSmallWidth + 4, ThumbnailSmallHeight + 4);
    TBitmap icon(ThumbnailIconWidth + 4, ThumbnailIconHeight + 4);
    std::vector<std::uint32_t*> previewRows = RowsOf(preview), iconRows = RowsOf(icon);
    for (std::size_t i = 0; i < records.size(); ++i) {
        VQuirnRecord* record = records[i];
        const VFrame* frame = record->GetCurrentFrame();
        if (!frame) continue;
        const int w = frame->Width, h = frame->Height;
        const std::string name = record->Info.Name.Text();
        // An image larger than the workspace is refused by name. This also keeps W - w and H - h
        // from going negative in the placement below.
        if (w > W || h > H) {
            Services().Messages().MessageBox(LanguageText(6366009) + " \"" + name + "\" " + LanguageText(6366019),
                                             "QUIRN", MB_OK | MB_ICONSTOP);
            continue;
        }
        // Negative orders fall with the position in the choice: three records get -1, -2 and -3,
        // so the last one chosen sorts first among them and is drawn above the other two.
        auto data = std::make_unique<VMergeData>(w, h, -1 - int(i));
        if (!data->HasData() || !record->GetTempArray(data->Buffer.data(), w * h)) continue;
        // Starts zeroed, so a palette id that Preferences does not know still gives DrawThumbnail
        // defined colours.
        std::uint32_t palette[PaletteEntry::ColourCount] = {};
        const std::uint16_t id = std::uint16_t(record->ViewParams.PaletteId);
        if (const PaletteEntry* entry = Preferences.GetPalette(id)) ScanLinePalette(*entry, palette);
        DrawThumbnail(previewRows.data(), iconRows.data(), palette, data->Buffer.data(), record, false);
        const int r1 = Random.Next(), r2 = Random.Next();
        // Scales each draw to the free room, so 0 gives the left or top edge and 32767 the far
        // end. With W 1000 and w 320, a draw of 16383 gives 16383 * 680 / 32767 = 339. The 64-bit
        // product keeps a large workspace from overflowing int.
        data->PlaceAt(int(std::int64_t(r1) * (W - w) / 32767), int(std::int64_t(r2) * (H - h) / 32767));
        Images.push_back({std::move(data), name, icon});
    }
    View.PaletteId = kMergePaletteId;
    // The order matters: the range is taken from the images just added, and RebuildList writes
    // rows in the order of Images, so sorting must come before it.
    SetRangeFromImages();
    SortImages();
    RebuildList();
    Recompose();
}

void TImageMergeForm::DeleteBtnClick()
{
    if (Selected < 0) return;
    if (Ask(6362009, MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK) return;
    Images.erase(Images.begin() + Selected);
    // Erasing shifts the later images down by one, so the old index would name another image or
    // lie past the end. It is cleared before RebuildList uses it.
    Selected = -1;
    RebuildList();
    Recompose();
}

void TImageMergeForm::RemoveAllBtnClick()
{
    if (Images.empty()) return;
    if (Ask(6363009, MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK) return;
    RemoveImages();
    RebuildList();
    Recompose();
}

void TImageMergeForm::OrderClick(int tag)
{
    if (Selected < 0) return;
    // order[i] is the new Order of the image now at index i. Writing it moves nothing yet;
    // SortImages does the move and carries the selection along.
    const std::vector<int> order = MergeOrderAfter(int(Images.size()), Selected, tag);
    for (std::size_t i = 0; i < Images.size(); ++i) Images[i].Data->Order = order[i];
    SortImages();
    RebuildList();
    Recompose();
}

void TImageMergeForm::CenterBtnClick()
{
    if (Selected < 0) return;
    VMergeData& data = *Images[std::size_t(Selected)].Data;
    const TPoint target = ToWorkspace(ViewPaintBox->Width() / 2, ViewPaintBox->Height() / 2);
    const TPoint centre = MergeCentre(data.Corners);
    // Every corner is shifted by the same amount, so size, rotation and distortion stay. With the
    // centre at (100, 80) and the target at (250, 200), each corner moves by (150, 120).
    for (TPoint& p : data.Corners) p = {p.x + target.x - centre.x, p.y + target.y - centre.y};
    Recompose();
}

void TImageMergeForm::RestoreBtnClick()
{
    if (Selected < 0) return;
    if (Ask(6364009, MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK) return;
    VMergeData& data = *Images[std::size_t(Selected)].Data;
    const TPoint c = MergeCentre(data.Corners);
    // The image returns to its own width and height around its present centre: a 320 by 240 image
    // centred on (400, 300) is placed at (240, 180).
    data.PlaceAt(c.x - data.Width / 2, c.y - data.Height / 2);
    Recompose();
}

void TImageMergeForm::UpdateSelectedImage(bool recompose, float correction, const MergeCorners& corners)
{
    if (Selected < 0) return;
    VMergeData& data = *Images[std::size_t(Selected)].Data;
    // The preview writes straight into the image, which is why AdjustBtnClick keeps copies to put
    // back on cancel.
    data.Corners = corners;
    data.Offset = correction;
    if (recompose)
        Recompose();
    else
        RefreshView();
}

void TImageMergeForm::AdjustBtnClick()
{
    if (Selected < 0 || !ImageAdjustForm) return;
    VMergeData* data = Images[std::size_t(Selected)].Data.get();
    // Copied before the dialog opens, since its previews overwrite both values in the image.
    const MergeCorners corners = data->Corners;
    const float offset = data->Offset;
    ImageAdjustForm->Corners = corners;
    ImageAdjustForm->Correction = offset;
    ImageAdjustForm->UpdateImage = [this](bool recompose, float correction, const MergeCorners& c) {
        UpdateSelectedImage(recompose, correction, c);
    };
    const int result = ImageAdjustForm->ShowModal();
    // The callback captures this window, so it is set only for the time the dialog is open.
    ImageAdjustForm->UpdateImage = nullptr;
    // The list cannot change while the dialog is open; the image is the same.
    if (result == mrOk) {
        data->Corners = ImageAdjustForm->Corners;
        data->Offset = ImageAdjustForm->Correction;
    } else {
        data->Corners = corners;
        data->Offset = offset;
    }
    // Needed after either answer: a preview may have only refreshed the view, and a cancel has
    // just put the old values back.
    Recompose();
}

void TImageMergeForm::ChangeSizeBtnClick()
{
    if (!WorkspaceSizeForm) return;
    WorkspaceSizeForm->WorkspaceWidth = Workspace.Width;
    WorkspaceSizeForm->WorkspaceHeight = Workspace.Height;
    if (WorkspaceSizeForm->ShowModal() != mrOk) return;
    // The values are made again by the composition below, and only when an
    // image is placed.
    Workspace.Resize(0, 0, 0);
    Workspace.Width = std::max(WorkspaceSizeForm->WorkspaceWidth, 0);
    Workspace.Height = std::max(WorkspaceSizeForm->WorkspaceHeight, 0);
    // The result rectangle, zoom and scroll offsets belonged to the old size, so they are all set
    // anew for the new one.
    Result = InitialResultRect(Workspace.Width, Workspace.Height);
    Zoom = MergeFitZoom(ViewPaintBox->Width(), ViewPaintBox->Height(), Workspace.Width, Workspace.Height);
    OffsetX = OffsetY = 0;
    // The placed images keep their corners and show on the new workspace at once.
    Recompose();
}

// Text that is no whole number leaves the rectangle as it was and is refused.
void TImageMergeForm::ResultWidthEditExit()
{
    int typed = 0;
    if (!TextToInt(ResultWidthEdit->text(), typed)) return RefuseText(ResultWidthEdit);
    SetResultExtent(Result.left, Result.right, typed, ResultMinWidth, ResultMaxWidth, Workspace.Width);
    RefreshView();
}

void TImageMergeForm::ResultHeightEditExit()
{
    int typed = 0;
    if (!TextToInt(ResultHeightEdit->text(), typed)) return RefuseText(ResultHeightEdit);
    SetResultExtent(Result.top, Result.bottom, typed, ResultMinHeight, ResultMaxHeight, Workspace.Height);
    RefreshView();
}

// ---- zoom and scrolling

void TImageMergeForm::ZoomInClick()
{
    Zoom = std::min(Zoom * kZoomStep, MergeMaxZoom);
    RefreshView();
}

void TImageMergeForm::ZoomOutClick()
{
    Zoom = std::max(Zoom / kZoomStep, MergeMinZoom);
    RefreshView();
}

void TImageMergeForm::Zoom100Click()
{
    Zoom = 1.0f;
    RefreshView();
}

void TImageMergeForm::ZoomFitClick()
{
    Zoom = MergeFitZoom(ViewPaintBox->Width(), ViewPaintBox->Height(), Workspace.Width, Workspace.Height);
    OffsetX = OffsetY = 0;
    RefreshView();
}

void TImageMergeForm::ZoomScrollBarChange()
{
    const int p = ZoomScrollBar->value();
    // The bar holds the zoom in whole percent. A Zoom of 1.331 stands at 133, and without this
    // test setting the bar to that value would round the zoom itself down to 1.33.
    if (p == RoundToInt(Zoom * 100.0f)) return;
    Zoom = float(p) * 0.01f;
    RefreshView();
}

void TImageMergeForm::ViewScrollBarChange()
{
    bool changed = false;
    for (auto [bar, offset] : {std::pair{ViewHScrollBar, &OffsetX}, std::pair{ViewVScrollBar, &OffsetY}}) {
        if (!bar->isEnabled()) continue;
        // The middle of the bar is offset 0: with a maximum of 400, a value of 150 gives -50. A
        // disabled bar is skipped above, so its offset keeps its value.
        const int v = bar->value() - bar->maximum() / 2;
        if (v != *offset) {
            *offset = v;
            changed = true;
        }
    }
    if (changed) RefreshView();
}

void TImageMergeForm::BordersCBClick()
{
    Borders = BordersCB->isChecked();
    RefreshView();
}

void TImageMergeForm::BordersItemClick()
{
    Borders = !Borders;
    RefreshView();
}

// ---- the view's mouse

void TImageMergeForm::ViewMouseMove(int x, int y)
{
    const TPoint p = ToWorkspace(x, y);
    CursorXPanel->setText(QString::number(p.x));
    CursorYPanel->setText(QString::number(p.y));
    // Both the bounds and HasData must hold before Row() is read, as the workspace has a size
    // before it has values. FLT_MAX stands for no value and leaves the panel empty.
    const bool inside = p.x >= 0 && p.y >= 0 && p.x < Workspace.Width && p.y < Workspace.Height && Workspace.HasData();
    const float v = inside ? Workspace.Row(p.y)[p.x] : FLT_MAX;
    TemperaturePanel->setText(v == FLT_MAX ? QString() : Q(FloatToText(v, 1)));

    switch (MouseMode) {
    case 0: {
        const int h = HandleUnder(p);
        // While hovering, the outlines are redrawn only when the handle under the mouse changes,
        // not at every move.
        if (h != Handle) {
            Handle = h;
            RedrawOutlinesAndPaint();
        }
        break;
    }
    case 1: {
        if (Selected < 0) break;
        // Handles 1 to 4 stand for corners 0 to 3, and the dragged corner goes right to the mouse;
        // the centre handle shifts all four by the step since the last move. Only the outlines
        // follow the drag, as the composition waits for ViewMouseUp.
        MergeCorners& c = Images[std::size_t(Selected)].Data->Corners;
        if (Handle >= 1 && Handle <= 4)
            c[std::size_t(Handle - 1)] = p;
        else if (Handle == mhCentre)
            for (TPoint& q : c) q = {q.x + p.x - PreviousMouse.x, q.y + p.y - PreviousMouse.y};
        RedrawOutlinesAndPaint();
        break;
    }
    case 2:
        Result = DragResultRect(Result, Handle, p, PreviousMouse, Workspace.Width, Workspace.Height);
        RedrawOutlinesAndPaint();
        break;
    default: break;
    }
    // Updated last, because the drags above measure their step from the previous position.
    PreviousMouse = p;
}

void TImageMergeForm::ViewMouseDown(int x, int y)
{
    const TPoint p = ToWorkspace(x, y);
    // Looked up again at the press, so it does not depend on a mouse move having come before.
    Handle = HandleUnder(p);
    if (Handle == mhNone) {
        std::vector<MergeCorners> quads;
        // The corners go in list order, so an index into them is also an index into Images.
        for (const MergeImage& image : Images) quads.push_back(image.Data->Corners);
        const int hit = MergeImageAt(quads, p);
        if (hit != Selected) {
            Selected = hit;
            // The row is set without its change signal, since Selected is already stored and
            // RefreshView follows.
            const QSignalBlocker quiet(ImagesListView);
            ImagesListView->setCurrentRow(Selected);
            RefreshView();
        } else {
            RedrawOutlinesAndPaint();
        }
    } else {
        // The result rectangle can be dragged only while no image is selected; otherwise the
        // handle is taken as the selected image's.
        MouseMode = Selected >= 0 ? 1 : 2;
    }
    PressMouse = p;
    PreviousMouse = p;
}

void TImageMergeForm::ViewMouseUp()
{
    // The mode is cleared first, so the view is already back to hovering when it is redrawn.
    // Moving an image changes the composed values and needs Recompose; moving the result rectangle
    // needs only a refresh.
    const byte mode = MouseMode;
    MouseMode = 0;
    if (mode == 1)
        Recompose();
    else if (mode == 2)
        RefreshView();
}
