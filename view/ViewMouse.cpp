// The mouse on the thermogram view: screen and image coordinates, the hit
// test on area handles, the temperature read-out, dragging the view, drawing
// new areas (rubber bands in xor, polygons vertex by vertex with the area
// pop-up menu), moving area handles, and the frame slider.
#include <QAction>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/records/QuirnRecord.h"
#include "core/settings/Preferences.h"
#include "core/text/Units.h"
#include "platform/base/Numeric.h"
#include "platform/forms/PaintBox.h"
#include "platform/forms/Services.h"
#include "platform/gfx/Canvas.h"
#include "view/MDIChild.h"
#include "view/draw/CanvasHelpers.h"
#include "view/draw/Overlays.h"

namespace {

void Beep() { Services().System().Beep(); }

// The selected frame's size; the largest image without one.
TPoint FrameSize(const VQuirnRecord* record)
{
    // This is the full frame, not its window. The mouse methods use it both to accept points and
    // to limit areas.
    const VFrame* frame = record ? record->GetCurrentFrame() : nullptr;
    return frame ? TPoint(frame->Width, frame->Height) : TPoint(VArea::MaskWidth, VArea::MaskHeight);
}

// The far edges are outside: a width of 640 accepts x from 0 to 639.
bool Inside(TPoint p, TPoint size) { return p.x >= 0 && p.y >= 0 && p.x < size.x && p.y < size.y; }

}  // namespace

double TMDIChild::ZoomFactor() const { return ZoomState.Zoom * 0.01; }

// Rounds down rather than towards zero, so that a point just left of or above the image does not
// fall on pixel 0. At 200 % with the origin at 100, screen x 99 gives -1, which Inside refuses.
TPoint TMDIChild::ScreenToImage(TPoint screen) const
{
    // A zoom of 0 or below maps no point onto the image.
    const double z = ZoomFactor();
    if (!(z > 0)) return TPoint(-1, -1);
    const TPoint o = GetImageOrigin();
    return TPoint(FloorToInt((screen.x - o.x) / z), FloorToInt((screen.y - o.y) / z));
}

TPoint TMDIChild::ImageToScreen(TPoint image) const
{
    const double z = ZoomFactor();
    const TPoint o = GetImageOrigin();
    // The half pixel aims at the middle of the image pixel. At 200 % with the origin at 100, pixel
    // 10 maps to 121, and ScreenToImage takes 121 back to 10.
    return TPoint(FloorToInt((image.x + 0.5) * z + o.x), FloorToInt((image.y + 0.5) * z + o.y));
}

// Finds the handle nearest to a screen point over all areas. Both indexes are -1 whenever the
// result is false, and callers use a negative handle as the sign that nothing is hovered.
bool TMDIChild::HitTestAreas(TPoint screen, int& areaIndex, int& handleIndex) const
{
    areaIndex = handleIndex = -1;
    const VQuirnRecord* record = GetSelectedRecord();
    if (!record) return false;
    const VAreasList& areas = record->Areas;
    int best = INT_MAX;
    const int count = std::clamp(areas.Count, 0, int(VAreasList::MaxAreas));
    for (int a = 0; a < count; ++a) {
        TPoint handles[VArea::MaxHandles];
        const int n = areas.Areas[a].GetHandlePoints(handles, VArea::MaxVertices);
        for (int h = 0; h < n; ++h) {
            // Distances are measured on the screen, so the tolerance stays the same number of
            // pixels at any zoom.
            const TPoint s = ImageToScreen(handles[h]);
            const double dx = double(screen.x) - s.x, dy = double(screen.y) - s.y;
            // Truncated before it is compared, so 5.9 counts as 5 both against the tolerance and
            // against the best distance so far.
            const int distance = TruncToInt(std::sqrt(dx * dx + dy * dy));
            // Strictly nearer only: the first of equal distances stays.
            if (distance < best) {
                best = distance;
                areaIndex = a;
                handleIndex = h;
            }
        }
    }
    if (areaIndex < 0 || best > HitTolerance) {
        areaIndex = handleIndex = -1;
        return false;
    }
    return true;
}

// Only prepares the drawing of an area; the first press inside the image supplies its first point.
// Clearing ButtonDown keeps mouse moves from drawing a rubber band before that press.
void TMDIChild::VAreasAddAnyItemClick(int kind)
{
    if (kind < AREA_POINT || kind > AREA_POLYGON) return;
    WorkingArea = VArea(byte(kind));
    WorkingArea.Count = 0;
    WindowState = wsCreatingArea;
    ButtonDown = false;
    Refresh(rfAll);
}

bool TMDIChild::PolygonPopupActive() const
{
    // Count is the number of coordinates, two for each vertex, so this turns true with the first
    // vertex placed.
    return WindowState == wsCreatingArea && WorkingArea.Kind == AREA_POLYGON && WorkingArea.Count > 0;
}

void TMDIChild::EnablePolygonItems(bool complete, bool back)
{
    MenuItem("ACompleteItem")->setEnabled(complete);
    MenuItem("ABackItem")->setEnabled(back);
}

// In xor mode, drawing the same shape a second time removes it, so a caller repeats the old band
// before it draws the new one. The pen is left in xor mode, and the caller has to set it back.
void TMDIChild::DrawRubberBand(TPoint from, TPoint to)
{
    TCanvas* c = ScanPaintBox->Canvas();
    c->Pen.Color = clWhite;
    c->Pen.Mode = pmXor;
    c->Brush.Style = bsClear;
    const TPoint a = ImageToScreen(from), b = ImageToScreen(to);
    DrawNewAreaShape(c, byte(WorkingArea.Kind), a.x, a.y, b.x, b.y);
}

// Decides what the press starts: moving a hovered handle, placing a point of a new area, or
// dragging the view. A press that is refused or that completes a polygon returns early, so that
// ButtonDown is not set at the end.
void TMDIChild::ScanPaintBoxMouseDown(int x, int y)
{
    VQuirnRecord* record = GetSelectedRecord();
    if (!record) return;
    const TPoint p = ScreenToImage(TPoint(x, y));
    const TPoint size = FrameSize(record);
    // HoverArea and HoverHandle come from the last idle mouse move, not from this press. If the
    // area no longer exists, GetArea gives null and the press is handled as one beside the
    // handles.
    const VArea* hovered = WindowState == wsIdle && HoverHandle >= 0 ? record->Areas.GetArea(HoverArea) : nullptr;
    if (hovered) {
        // The editing is done on a copy; the stored area changes only at the release.
        WorkingArea = *hovered;
        WindowState = wsEditingArea;
    } else if (WindowState == wsCreatingArea) {
        // The state stays wsCreatingArea, so the user can simply press again inside the image.
        if (!Inside(p, size)) {
            Beep();
            return;
        }
        if (WorkingArea.Kind == AREA_POLYGON) {
            VArea& a = WorkingArea;
            // Keeps two places free at the end for the coordinates stored below.
            a.Count = std::clamp(a.Count, 0, VArea::MaxValues - 2);
            // A press less than 2 pixels from the first vertex in both directions closes the
            // polygon. At least two vertices must exist, so a repeated press on a lone first
            // vertex does not count as closing.
            if (a.Count > 2 && std::abs(p.x - a.Values[0]) < 2 && std::abs(p.y - a.Values[1]) < 2) {
                ACompleteItemClick();
                return;
            }
            a.Values[a.Count] = p.x;
            a.Values[a.Count + 1] = p.y;
            a.Count += 2;
            // No room is left for another vertex, so the polygon is completed without waiting for
            // the user.
            if (a.Count >= VArea::MaxValues) {
                ACompleteItemClick();
                return;
            }
            EnablePolygonItems(a.Count >= 6, a.Count >= 6);
        }
    } else {
        VViewParams& view = record->ViewParams;
        // With isotherms on, a press also picks the value last read under the cursor. It then goes
        // on to start a drag like any other press.
        if (view.IsoEnabled && Cursor.Valid) {
            view.IsoValue = Cursor.Value;
            view.IsoPoint = Cursor.Pos;
            Refresh(rfAll);
        }
        // Moves are computed from this starting position, so rounding errors do not add up during
        // a drag.
        DragStartPosition = TPoint(ZoomState.XPos, ZoomState.YPos);
        WindowState = wsDragging;
    }
    DownImagePoint = LastImagePoint = p;
    DownScreenPoint = TPoint(x, y);
    ButtonDown = true;
}

void TMDIChild::ScanPaintBoxMouseMove(int x, int y)
{
    VQuirnRecord* record = GetSelectedRecord();
    if (!record) return;
    const TPoint p = ScreenToImage(TPoint(x, y));
    const TPoint size = FrameSize(record);
    TCanvas* c = ScanPaintBox->Canvas();
    // A release leaves ButtonDown set while a polygon is being drawn, so the band from the last
    // vertex keeps following the mouse between presses.
    if (WindowState == wsCreatingArea && ButtonDown) {
        DrawRubberBand(DownImagePoint, LastImagePoint);
        DrawRubberBand(DownImagePoint, p);
    } else if (WindowState == wsEditingArea) {
        if (const VArea* area = record->Areas.GetArea(HoverArea)) {
            // Every move starts again from the stored area and applies the whole distance since
            // the press; moving the working copy further would count earlier moves twice.
            WorkingArea = *area;
            WorkingArea.MoveHandle(HoverHandle, p.x - DownImagePoint.x, p.y - DownImagePoint.y,
                                   TRect(0, 0, size.x, size.y));
            Refresh(rfView);
            const ViewGeometry g = Geometry(record);
            DrawArea(c, &g.Dest, &g.Source, &WorkingArea, std::to_string(HoverArea + 1), true, HoverHandle, ValueUnit());
        }
    } else if (WindowState == wsDragging) {
        // The position is a share of the free space beside the image, so a
        // drag across all of that space moves it by 100.
        const double z = ZoomFactor();
        // Negative when the image is larger than the view, which turns the direction round. With a
        // bitmap 864 wide and a 640 wide frame at 200 % this is -480, so dragging 48 pixels to the
        // right takes the position from 50 to 40.
        const int freeWidth = (ViewBitmap ? ViewBitmap->Width() : 0) - 64 - TruncToInt(size.x * z);
        const int freeHeight = (ViewBitmap ? ViewBitmap->Height() : 0) - 64 - TruncToInt(size.y * z);
        if (freeWidth != 0)
            ZoomState.XPos = int(std::clamp<long long>(
                DragStartPosition.x + (long long)(x - DownScreenPoint.x) * 100 / freeWidth, 0, 100));
        if (freeHeight != 0)
            ZoomState.YPos = int(std::clamp<long long>(
                DragStartPosition.y + (long long)(y - DownScreenPoint.y) * 100 / freeHeight, 0, 100));
        Refresh(rfViewBitmap | rfView | rfOverlays | rfToolWindows);
    } else if (WindowState == wsIdle) {
        // The read-out's refresh below shows the handles of the area found.
        HitTestAreas(TPoint(x, y), HoverArea, HoverHandle);
    }
    const float value = GetTemperature(p.x, p.y);
    // FLT_MAX is the mark for no temperature. Cursor.Value is stored even then, so readers must
    // look at Cursor.Valid first.
    Cursor.Valid = Inside(p, size) && value != FLT_MAX;
    Cursor.Pos = p;
    Cursor.Value = value;
    if (WindowRegistry.RefreshCursor) WindowRegistry.RefreshCursor();
    if (WindowState == wsIdle) {
        // Has to come before the label, which is drawn straight onto the canvas and would be
        // painted over by a later refresh.
        Refresh(rfView | rfOverlays);
        if (Cursor.Valid)
            DrawLabelBox(c, clYellow, x + 4, y + 4,
                         TemperatureToText(Cursor.Value, ValueUnit(), -1, false));
    }
    c->Pen.Mode = pmCopy;
    c->Brush.Style = bsSolid;
    // The next move needs this point to remove the band drawn here.
    LastImagePoint = p;
}

void TMDIChild::ScanPaintBoxMouseUp(int x, int y, bool shift)
{
    VQuirnRecord* record = GetSelectedRecord();
    // A release without an accepted press, such as one outside the image, does nothing.
    if (!record || !ButtonDown) return;
    const TPoint q = ScreenToImage(TPoint(x, y));
    const TPoint d = DownImagePoint;
    const TPoint size = FrameSize(record);
    if (WindowState == wsCreatingArea && WorkingArea.Kind != AREA_POLYGON) {
        VArea& a = WorkingArea;
        const double dx = double(q.x) - d.x, dy = double(q.y) - d.y;
        int values[4] = {d.x, d.y, q.x, q.y};
        switch (a.Kind) {
        case AREA_POINT: a.Count = 2; break;
        case AREA_SQUARE:
        case AREA_CIRCLE:
            // Square and circle keep the press point and a size of twice the distance to the
            // release: 30 across and 40 down give 100. The ellipse doubles each direction
            // separately, giving 60 and 80.
            values[2] = TruncToInt(2 * std::sqrt(dx * dx + dy * dy));
            a.Count = 3;
            break;
        case AREA_ELLIPSE:
            values[2] = TruncToInt(2 * std::fabs(dx));
            values[3] = TruncToInt(2 * std::fabs(dy));
            a.Count = 4;
            break;
        default: a.Count = 4; break;
        }
        // All four values are copied for every kind; Count tells how many of them belong to the
        // area.
        std::copy_n(values, 4, a.Values);
        // The area is offered to the list only after ClipToImage has accepted it, and a refusal by
        // either ends in the beep.
        const bool added = a.ClipToImage(size.x, size.y) && record->Areas.Add(a, true);
        if (added)
            Modified = true;
        else
            Beep();
        WindowState = wsIdle;
        ButtonDown = false;
        Refresh(rfAll);
        // Shift at the release goes on to the editor of the area just drawn.
        if (added && shift) VAreasEditSelectedItemClick();
    } else if (WindowState == wsDragging) {
        WindowState = wsIdle;
        ButtonDown = false;
    } else if (WindowState == wsEditingArea) {
        VArea* area = record->Areas.GetArea(HoverArea);
        // WorkingArea holds the result of the last move, or an unchanged copy if the mouse did not
        // move. When clipping refuses it, the stored area stays as it was.
        if (area && WorkingArea.ClipToImage(size.x, size.y)) {
            *area = WorkingArea;
            record->Areas.Selected = HoverArea;
            Modified = true;
        } else {
            Beep();
        }
        WindowState = wsIdle;
        ButtonDown = false;
        Refresh(rfAll);
    }
}

// Reached from the menu and from ScanPaintBoxMouseDown. Fewer than three vertices (6 values) are
// refused with a beep, and drawing ends in either case.
void TMDIChild::ACompleteItemClick()
{
    VQuirnRecord* record = GetSelectedRecord();
    if (!record || WindowState != wsCreatingArea || WorkingArea.Kind != AREA_POLYGON) return;
    // The vertices are not clipped: each was inside the image when clicked.
    if (WorkingArea.Count >= 6 && record->Areas.Add(WorkingArea, true))
        Modified = true;
    else
        Beep();
    WindowState = wsIdle;
    ButtonDown = false;
    Refresh(rfAll);
}

void TMDIChild::ABackItemClick()
{
    VArea& a = WorkingArea;
    if (WindowState != wsCreatingArea || a.Kind != AREA_POLYGON) return;
    // The first vertex cannot be taken back, so at least one remains for the redrawing and for the
    // new band start below.
    if (a.Count < 4) {
        Beep();
        return;
    }
    // Paints over the old lines first; the remaining ones are then drawn afresh in xor mode.
    Refresh(rfView);
    a.Count = std::min(a.Count, VArea::MaxValues) - 2;
    TCanvas* c = ScanPaintBox->Canvas();
    c->Pen.Color = clWhite;
    c->Pen.Mode = pmXor;
    const double z = ZoomFactor();
    const TPoint o = GetImageOrigin();
    auto vertex = [&](int i) {
        return TPoint(TruncToInt(a.Values[2 * i] * z + o.x), TruncToInt(a.Values[2 * i + 1] * z + o.y));
    };
    c->MoveTo(vertex(0).x, vertex(0).y);
    for (int i = 1; i < a.Count / 2; ++i) c->LineTo(vertex(i).x, vertex(i).y);
    c->Pen.Mode = pmCopy;
    // The next band starts from the vertex that is now last. After going from 8 values to 6, that
    // is Values[4] and Values[5].
    DownImagePoint = LastImagePoint = TPoint(a.Values[a.Count - 2], a.Values[a.Count - 1]);
    EnablePolygonItems(a.Count >= 6, a.Count >= 4);
}

// WorkingArea keeps its contents, but the idle state ignores them and the next new area replaces
// them.
void TMDIChild::ACancelItemClick()
{
    WindowState = wsIdle;
    ButtonDown = false;
    Refresh(rfAll);
}

// Also serves every move while the slider is dragged. During playback it beeps and returns before
// SliderDragging is set, so no drag begins.
void TMDIChild::SeqPaintBoxMouseDown(int x)
{
    VQuirnRecord* record = GetSelectedRecord();
    if (!record) return;
    if (WindowState == wsPlaying) {
        Beep();
        return;
    }
    const int count = record->Frames.GetCount();
    // A box 5 pixels wide or less gives frame 0 rather than a division.
    const int frame =
        std::min(ProgressBarPosFromX(TRect(0, 0, SeqPaintBox->Width(), SeqPaintBox->Height()), x, count), count - 1);
    // Without frames, count - 1 makes this -1 and nothing is selected. Staying on the same frame
    // skips the full refresh, which matters when moves arrive in quick succession.
    if (frame >= 0 && frame != record->Frames.GetCurrentIndex()) {
        record->Frames.SetCurrentIndex(frame);
        Refresh(rfAll);
    }
    SliderDragging = true;
}

void TMDIChild::SeqPaintBoxMouseMove(int x)
{
    if (SliderDragging) SeqPaintBoxMouseDown(x);
}

void TMDIChild::SeqPaintBoxMouseUp() { SliderDragging = false; }
