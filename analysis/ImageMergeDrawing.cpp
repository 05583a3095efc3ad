// The merge window's drawing: the three refresh levels, the workspace
// rendered through the palette, the outlines and handles, and the palette
// scale with its mouse.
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

// Corner strokes drawn instead of full outlines, screen pixels.
constexpr int kStroke = 20;
// Corners nearer than this on screen get no stroke between them. The limit also keeps DrawQuad
// from dividing by a distance of zero when two corners fall on the same pixel.
constexpr int kStrokeMinDistance = 5;

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// ---- the three refresh levels

void TImageMergeForm::Recompose()
{
    // Order is rewritten from the list position at each recompose, so code that adds, moves or
    // removes entries of Images need not keep Order right itself, as long as a Recompose follows.
    for (std::size_t i = 0; i < Images.size(); ++i) Images[i].Data->Order = int(i);
    // The workspace's values exist from the first image on.
    if (!Images.empty() && !Workspace.HasData()) Workspace.Resize(Workspace.Width, Workspace.Height, 0);
    ComposeMerge(Workspace, ImageData());
    RefreshView();
}

// Enough when the workspace values stay and only their display changes, as with another palette or
// temperature range. UpdateControls has to run first: it may reset the scroll offsets, and
// RenderWorkspace places the workspace by them.
void TImageMergeForm::RefreshView()
{
    UpdateControls();
    DrawPaletteBitmap();
    RenderWorkspace();
    RedrawOutlinesAndPaint();
}

// The cheapest level: it reuses the rendered ViewBitmap and draws the outlines on a copy. Each
// call also flips the blink colour, which is how Tick makes the active outline blink.
void TImageMergeForm::RedrawOutlinesAndPaint()
{
    DrawOutlines();
    ViewPaintBox->Repaint();
}

void TImageMergeForm::PaintView()
{
    TCanvas* canvas = ViewPaintBox->Canvas();
    // After a resize the stored bitmaps still have the old size, so both are brought up to date
    // before anything is copied to the screen.
    if (ViewBitmap.Width() != ViewPaintBox->Width() || ViewBitmap.Height() != ViewPaintBox->Height()) {
        RenderWorkspace();
        DrawOutlines();
    }
    canvas->Draw(0, 0, &OutlineBitmap);
    // Tick counts its interval from here, so a paint for another reason puts off the next blink.
    LastPaint = GetTickCount();
}

void TImageMergeForm::UpdateControls()
{
    const int vw = ViewPaintBox->Width(), vh = ViewPaintBox->Height();
    // Both scroll states are worked out before the loop, from the offsets as they stand now.
    // Resetting one offset below therefore can't change the other bar's state.
    const std::pair<QScrollBar*, MergeScroll> bars[] = {
        {ViewHScrollBar, MergeScrollState(vw, Workspace.Width, Zoom, OffsetX)},
        {ViewVScrollBar, MergeScrollState(vh, Workspace.Height, Zoom, OffsetY)}};
    for (const auto& [bar, s] : bars) {
        // Changing the range can move the value and emit valueChanged, which is bound to
        // ViewScrollBarChange. The blocker lasts for this pass of the loop and covers both
        // branches.
        const QSignalBlocker quiet(bar);
        bar->setEnabled(s.Enabled);
        if (s.Enabled) {
            // The range goes in before the value, since a scroll bar clamps its value to the range
            // it has at that moment.
            bar->setRange(s.Min, s.Max);
            bar->setPageStep(s.Page);
            bar->setValue(s.Position);
        } else {
            // A bar that is disabled also gives up its offset, or a scroll made at a larger zoom
            // would go on shifting the workspace with no bar to undo it.
            bar->setRange(0, 0);
            (bar == ViewHScrollBar ? OffsetX : OffsetY) = 0;
        }
    }
    WorkspaceSizePanel->setText(QString("%1 x  %2").arg(Workspace.Width).arg(Workspace.Height));
    {
        const QSignalBlocker quiet(ZoomScrollBar);
        // Zoom is a factor and the bar shows percent, so 0.5 becomes 50. A zoom outside the bar's
        // 10 to 400 is clamped on the bar alone; with its signals blocked, Zoom keeps its exact
        // value.
        ZoomScrollBar->setValue(RoundToInt(Zoom * 100.0f));
    }
    // setChecked emits toggled but neither clicked nor triggered, and the handlers are bound to
    // those two, so these calls don't come back as user input.
    BordersCB->setChecked(Borders);
    BordersItem->setChecked(Borders);
    CursorXPanel->clear();
    CursorYPanel->clear();
    TemperaturePanel->clear();
    // setText clears the edit's modified flag, so the commit handlers, which test isModified,
    // don't take this number for one typed by the user.
    ResultWidthEdit->setText(QString::number(Result.Width()));
    ResultHeightEdit->setText(QString::number(Result.Height()));
    const bool selected = Selected >= 0;
    for (QPushButton* b : {DeleteBtn, FrontBtn, UpBtn, DownBtn, BackBtn, CenterBtn, RestoreBtn, AdjustBtn})
        b->setEnabled(selected);
    for (QAction* a : SelectedImageItems) a->setEnabled(selected);

    PaletteSelectMenu->clear();
    for (int i = 0; i < Preferences.PaletteCount(); ++i) {
        const PaletteEntry& entry = Preferences.Palettes[std::size_t(i)];
        // The name is a fixed array that may be filled to its last byte without a terminator, so
        // its length is bounded by NameSize.
        const std::string name(entry.Name, strnlen(entry.Name, PaletteEntry::NameSize));
        QAction* a = PaletteSelectMenu->addAction(QString("%1) %2").arg(i + 1).arg(Q(name)));
        a->setCheckable(true);
        a->setChecked(entry.Id == View.PaletteId);
        // The handler keeps the palette's Id and not its index, because an index would point at
        // another palette if the list changed before the click.
        const int id = entry.Id;
        Bind(a, &QAction::triggered, this, [this, id](bool) { PaletteSelectClick(id); });
    }
}

void TImageMergeForm::DrawPaletteBitmap()
{
    ClearBitmap(&ScaleBitmap, clBtnFace);
    // The range is tested before the Id is narrowed to 16 bits: -1 would turn into 65535 and 65537
    // into 1, and either could match a palette that was not meant.
    const int index =
        View.PaletteId >= 0 && View.PaletteId <= 0xFFFF ? Preferences.FindPalette(std::uint16_t(View.PaletteId)) : -1;
    const bool shown = !Images.empty() && index >= 0;
    if (shown)
        DrawPaletteScale(ScaleBitmap.Canvas(), Preferences.Palettes[std::size_t(index)].Colours, &Calib, &View,
                         PaletteMousePart);
    PaletteLabel->setText(shown ? QString::number(index + 1) : QString());
    for (QToolButton* b : {PalettePrevBtn, PaletteNextBtn, PaletteAutoBtn}) b->setEnabled(!Images.empty());
    PalettePaintBox->Invalidate();
    PalettePaintBox->update();
}

// Zoom and scroll offsets enter the screen mapping here. Rendering, outlines and ToWorkspace all
// go through this rectangle, so what is drawn and what the mouse hits stay in step.
TRect TImageMergeForm::WorkspaceRectOnScreen() const
{
    return MergeWorkspaceRect(ViewPaintBox->Width(), ViewPaintBox->Height(), Workspace.Width, Workspace.Height, Zoom,
                              OffsetX, OffsetY);
}

TRect TImageMergeForm::ResultRectOnScreen() const
{
    const TRect ws = WorkspaceRectOnScreen();
    const TPoint a = MergeToScreen(ws, Workspace.Width, Workspace.Height, {Result.left, Result.top});
    const TPoint b = MergeToScreen(ws, Workspace.Width, Workspace.Height, {Result.right, Result.bottom});
    return TRect(a.x, a.y, b.x, b.y);
}

TPoint TImageMergeForm::ToWorkspace(int x, int y) const
{
    return MergeFromScreen(WorkspaceRectOnScreen(), Workspace.Width, Workspace.Height, {x, y});
}

void TImageMergeForm::RenderWorkspace()
{
    const int w = ViewPaintBox->Width(), h = ViewPaintBox->Height();
    // The rows belong to the bitmap's current memory, so they are fetched again whenever SetSize
    // has run. The row count is tested as well, because RenderMerge is handed the rows together
    // with the view height.
    if (ViewBitmap.Width() != w || ViewBitmap.Height() != h || viewRows_.size() != std::size_t(h)) {
        ViewBitmap.SetSize(w, h);
        viewRows_ = RowsOf(ViewBitmap);
    }
    // This local table is passed to RenderMerge by pointer, so it serves for this one call. If
    // View names no known palette, a null pointer is passed in its place.
    std::uint32_t palette[PaletteEntry::ColourCount] = {};
    const PaletteEntry* entry = View.PaletteId >= 0 && View.PaletteId <= 0xFFFF
                                    ? Preferences.GetPalette(std::uint16_t(View.PaletteId))
                                    : nullptr;
    if (entry) ScanLinePalette(*entry, palette);
    MergeRenderInput in;
    in.Rows = viewRows_.data();
    in.ViewWidth = w;
    in.ViewHeight = h;
    in.Workspace = &Workspace;
    in.AnyImage = !Images.empty();
    in.WorkspaceRect = WorkspaceRectOnScreen();
    in.ResultRect = ResultRectOnScreen();
    in.Palette = entry ? palette : nullptr;
    in.Lower = View.SubRangeMin;
    in.Upper = View.SubRangeMax;
    RenderMerge(in);
}

// ---- outlines

MergeCorners TImageMergeForm::ActiveCorners() const
{
    // With no image selected the result rectangle takes the image's place, so outline, handles and
    // hit test work on it through the same code.
    if (Selected >= 0) return Images[std::size_t(Selected)].Data->Corners;
    return RectCorners(Result);
}

TPoint TImageMergeForm::ActiveCentre() const
{
    if (Selected >= 0) return MergeCentre(Images[std::size_t(Selected)].Data->Corners);
    return {(Result.left + Result.right) / 2, (Result.top + Result.bottom) / 2};
}

int TImageMergeForm::HandleUnder(TPoint p) const { return MergeHandleAt(ActiveCorners(), ActiveCentre(), p, Zoom); }

void TImageMergeForm::DrawQuad(TCanvas* canvas, const MergeCorners& corners)
{
    const TRect ws = WorkspaceRectOnScreen();
    MergeCorners s;
    for (int i = 0; i < 4; ++i)
        s[std::size_t(i)] = MergeToScreen(ws, Workspace.Width, Workspace.Height, corners[std::size_t(i)]);
    // The first corner is repeated at the end because a polyline doesn't close itself.
    if (Borders) {
        canvas->Polyline({s[mcTopLeft], s[mcTopRight], s[mcBottomRight], s[mcBottomLeft], s[mcTopLeft]});
        return;
    }
    // Strokes from each corner toward its two neighbours.
    const int neighbours[4][2] = {
        {mcTopRight, mcBottomLeft}, {mcTopLeft, mcBottomRight}, {mcTopLeft, mcBottomRight}, {mcTopRight, mcBottomLeft}};
    for (int c = 0; c < 4; ++c)
        for (int n : neighbours[c]) {
            const TPoint a = s[std::size_t(c)], b = s[std::size_t(n)];
            const double dx = b.x - a.x, dy = b.y - a.y;
            const double d = std::sqrt(dx * dx + dy * dy);
            if (d < kStrokeMinDistance) continue;
            canvas->MoveTo(a.x, a.y);
            // The offset is scaled to 20 pixels whatever the distance: for dx 30 and dy 40 the
            // distance is 50, and the stroke goes 12 across and 16 down.
            canvas->LineTo(a.x + RoundToInt(dx * kStroke / d), a.y + RoundToInt(dy * kStroke / d));
        }
}

void TImageMergeForm::DrawOutlines()
{
    if (OutlineBitmap.Width() != ViewBitmap.Width() || OutlineBitmap.Height() != ViewBitmap.Height() ||
        ViewBitmap.Width() != ViewPaintBox->Width() || ViewBitmap.Height() != ViewPaintBox->Height()) {
        RenderWorkspace();
    }
    // Copying the rendering wipes the outlines of the previous call. ViewBitmap itself never gets
    // outlines here, so blinking and moving an outline need no new rendering.
    OutlineBitmap.Assign(ViewBitmap);
    TCanvas* canvas = OutlineBitmap.Canvas();
    canvas->Pen.Width = 1;
    canvas->Pen.Mode = pmCopy;
    canvas->Pen.Style = psDot;
    canvas->Pen.Color = TColor(0x808080);
    canvas->Brush.SetColor(TColor(0xC0C0C0));
    // Running from last to first puts the outline of image 0 over the others where they cross. The
    // selected image is left out, as it is drawn at the end in the blinking colours.
    for (int i = int(Images.size()) - 1; i >= 0; --i)
        if (i != Selected) DrawQuad(canvas, Images[std::size_t(i)].Data->Corners);

    const TRect r = ResultRectOnScreen();
    canvas->Brush.SetColor(TColor(0x008000));
    // The rectangle is grown by one pixel on each side, so the frame surrounds the result area and
    // does not cover its edge pixels.
    canvas->FrameRect(TRect(r.left - 1, r.top - 1, r.right + 1, r.bottom + 1));

    // Blink flips at every call, not just on the timer, so any redraw of the outlines swaps black
    // and white.
    Blink = !Blink;
    canvas->Pen.Color = Blink ? clBlack : clWhite;
    canvas->Brush.SetColor(Blink ? clWhite : clBlack);
    DrawQuad(canvas, ActiveCorners());
    canvas->Pen.Style = psSolid;
    const TRect ws = WorkspaceRectOnScreen();
    const MergeCorners corners = ActiveCorners();
    for (int i = 0; i < 4; ++i) {
        const TPoint p = MergeToScreen(ws, Workspace.Width, Workspace.Height, corners[std::size_t(i)]);
        // Corner handles are numbered from 1, so corner index 0 is Handle 1. The handle in use
        // gets a marker of size 4, the others 2.
        DrawMarker(canvas, p.x, p.y, Handle == i + 1 ? 4 : 2);
    }
    const TPoint c = MergeToScreen(ws, Workspace.Width, Workspace.Height, ActiveCentre());
    DrawMarker(canvas, c.x, c.y, Handle == mhCentre ? 8 : 5);
}

// ---- palette

void TImageMergeForm::PalettePrevBtnClick()
{
    const int n = Preferences.PaletteCount();
    if (n == 0 || Images.empty()) return;
    const int index = Preferences.FindPalette(std::uint16_t(View.PaletteId));
    // An unknown palette gives index -1 and is treated like the first one. With five palettes,
    // index 3 goes to 2, while 0 and -1 wrap to 4.
    View.PaletteId = Preferences.Palettes[std::size_t(index <= 0 ? n - 1 : index - 1)].Id;
    RefreshView();
}

void TImageMergeForm::PaletteNextBtnClick()
{
    const int n = Preferences.PaletteCount();
    if (n == 0 || Images.empty()) return;
    const int index = Preferences.FindPalette(std::uint16_t(View.PaletteId));
    // The mirror case: with five palettes, index 3 goes to 4, while 4 and -1 go to 0.
    View.PaletteId = Preferences.Palettes[std::size_t(index < 0 || index >= n - 1 ? 0 : index + 1)].Id;
    RefreshView();
}

void TImageMergeForm::PaletteAutoBtnClick()
{
    SetRangeFromImages();
    RefreshView();
}

void TImageMergeForm::PaletteSelectClick(int paletteId)
{
    View.PaletteId = paletteId;
    RefreshView();
}

void TImageMergeForm::PaletteMouseDown(int x, int y)
{
    PaletteMousePos = {x, y};
    if (Images.empty()) return;
    PaletteMousePart = HitTestPaletteScale(&View, Calib.TMin, Calib.TMax, x, y);
    // Texts and labels can't be dragged; pressing one opens the value dialog at once. The test
    // needs the part codes from psLowText to psHighLabel to stay consecutive.
    if (PaletteMousePart >= psLowText && PaletteMousePart <= psHighLabel) {
        PaletteDblClick();
        return;
    }
    PaletteDragPart = PaletteMousePart;
    // Pressing the colour bar first opens the range to the whole calibrated span, and the drag
    // then starts from that span.
    if (PaletteDragPart == psColourBar) {
        View.SubRangeMin = Calib.TMin;
        View.SubRangeMax = Calib.TMax;
    }
    if (PaletteDragPart != psNothing) {
        // The range and row at the press are kept, and each mouse move is worked out from them, so
        // rounding can't add up over a long drag.
        DragStartMin = View.SubRangeMin;
        DragStartMax = View.SubRangeMax;
        DragStartRow = y;
    }
    RefreshView();
}

void TImageMergeForm::PaletteMouseMove(int x, int y)
{
    PaletteMousePos = {x, y};
    if (Images.empty()) return;
    if (PaletteDragPart == psNothing) {
        // Hovering changes only the highlighted part of the scale.
        const byte part = HitTestPaletteScale(&View, Calib.TMin, Calib.TMax, x, y);
        // Moves within the same part redraw nothing.
        if (part != PaletteMousePart) {
            PaletteMousePart = part;
            DrawPaletteBitmap();
        }
        return;
    }
    if (DragSubRange(PaletteDragPart, DragStartMin, DragStartMax, DragStartRow, y, Calib, View)) RefreshView();
}

void TImageMergeForm::PaletteMouseUp()
{
    PaletteDragPart = psNothing;
    RefreshView();
}

void TImageMergeForm::PaletteDblClick()
{
    const byte part = PaletteMousePart;
    // The range bar stands for both limits at once, so it has no single value to ask for. Of the
    // remaining parts, three mean the lower limit and whatever else is hit means the upper.
    if (!Images.empty() && GetTempForm && part != psNothing && part != psRangeBar) {
        const bool low = part == psLowMarker || part == psLowText || part == psLowLabel;
        // Eight pixels right of and below the pointer, so the clicked spot stays visible beside
        // the dialog.
        const QPoint at = PalettePaintBox->mapToGlobal(QPoint(PaletteMousePos.x + 8, PaletteMousePos.y + 8));
        GetTempForm->RequestedLeft = at.x();
        GetTempForm->RequestedTop = at.y();
        GetTempForm->SetScale(Calib, std::nullopt);
        GetTempForm->Value = low ? View.SubRangeMin : View.SubRangeMax;
        if (GetTempForm->ShowModal() == mrOk) {
            if (low)
                View.SetSubRangeMin(GetTempForm->Value, Calib.TMin, Calib.TMax);
            else
                View.SetSubRangeMax(GetTempForm->Value, Calib.TMin, Calib.TMax);
        }
    }
    // The button's release may have gone to the dialog, so the drag is ended here. Clearing the
    // mouse part also keeps a double-click that follows at once from opening the dialog again.
    PaletteMousePart = PaletteDragPart = psNothing;
    RefreshView();
}
