// The palette bar and view buttons of the camera window, and the mouse over
// the live image and the bar: palettes in turn, automatic display range,
// zoom, full screen, and the display range dragged or typed on the bar.
#include <algorithm>

#include "analysis/GetTempForm.h"
#include "camera/QM2ConnectForm.h"
#include "core/settings/Preferences.h"
#include "platform/forms/Guard.h"
#include "view/WindowRegistry.h"
#include "view/draw/PaletteScale.h"

// Connects the buttons and mouse events of the live image and palette bar to the handlers that
// edit LiveRecord.ViewParams. On the bar, a move without a drag only finds the part under the
// mouse; a press records the start of a drag, moves work out the range from that start, and the
// release passes it to SendViewParams. DragMode, PaletteMarker, BarMouse and the DragStart fields
// carry this state between the events. A typed value goes through a modal form instead and is sent
// when that is accepted.
void TQM2ConnectForm::WirePaletteBar()
{
    for (QToolButton* b : {PalettePrevBtn, PaletteNextBtn, PaletteAutoBtn, ViewZoomX1Btn, ViewZoomX2Btn, ViewZoomX4Btn,
                           ViewFullScreenBtn})
        Bind(b, &QToolButton::clicked, this, [this, b](bool) { PaletteAnyBtnClick(b); });
    // Without tracking, moves arrive only while a button is held, and the cursor value would not
    // follow the mouse.
    PreviewPaintBox->setMouseTracking(true);
    PreviewPaintBox->OnMouseMove = [this](int x, int y) { PreviewPaintBoxMouseMove(x, y); };
    PreviewPaintBox->OnClick = [this] { PreviewPaintBoxClick(); };
    PreviewPaintBox->OnDblClick = [this] { PreviewPaintBoxDblClick(); };
    PalettePaintBox->setMouseTracking(true);
    PalettePaintBox->OnMouseMove = [this](int x, int y) { PalettePaintBoxMouseMove(x, y); };
    PalettePaintBox->OnMouseDown = [this](int x, int y) { PalettePaintBoxMouseDown(x, y); };
    PalettePaintBox->OnMouseUp = [this] { PalettePaintBoxMouseUp(); };
    PalettePaintBox->OnDblClick = [this] { PalettePaintBoxDblClick(); };
}

void TQM2ConnectForm::PaletteAnyBtnClick(QToolButton* sender)
{
    VViewParams& view = LiveRecord.ViewParams;
    const int count = int(Preferences.Palettes.size());
    if ((sender == PalettePrevBtn || sender == PaletteNextBtn) && count > 0) {
        // The index wraps at both ends. With five palettes, Previous takes 0 to 4 and 3 to 2, and
        // Next takes 4 to 0. An index below zero goes to the last or the first palette.
        int i = Preferences.FindPalette(std::uint16_t(view.PaletteId));
        if (sender == PalettePrevBtn)
            i = (i < 1 ? count : i) - 1;
        else
            i = i < count - 1 ? i + 1 : 0;
        view.PaletteId = Preferences.Palettes[std::size_t(i)].Id;
        SendViewParams(view);
    } else if (sender == PaletteAutoBtn) {
        const bool automatic = PaletteAutoBtn->isChecked();
        const VFrame* frame = LiveRecord.GetCurrentFrame();
        // The range jumps to the scene at once rather than creeping there by tenths. For a scene
        // of 20 to 30 the later targets are 19.8 and 30.2, within the dead band of about 0.5, so
        // it then rests. Other data modes measure codes, which must not become temperature limits.
        if (automatic && Measurement.Valid && frame && frame->DataMode == fdmNormal) {
            view.SubRangeMin = Measurement.TMin;
            view.SubRangeMax = Measurement.TMax;
        }
        view.SubRangeAuto = automatic;
        SendViewParams(view);
    } else if (sender == ViewZoomX1Btn || sender == ViewZoomX2Btn || sender == ViewZoomX4Btn) {
        ZoomCode = byte(sender->property("Tag").toInt());
    } else if (sender == ViewFullScreenBtn) {
        PreviewPaintBoxDblClick();
        // The double-click handler has already refreshed everything.
        return;
    }
    RefreshAll();
}

void TQM2ConnectForm::PreviewPaintBoxDblClick()
{
    if (WindowRegistry.ScreenPreviewSetVisible) {
        // Closing works in any link state; opening needs a ready link and live images switched on.
        if (WindowRegistry.ScreenPreviewVisible && WindowRegistry.ScreenPreviewVisible())
            WindowRegistry.ScreenPreviewSetVisible(false);
        else if (LinkState == lsReady && Preferences.ConnectionPrefs.LiveAfterConnect)
            WindowRegistry.ScreenPreviewSetVisible(true);
    }
    PreviewPaintBoxPaint();
    RefreshAll();
}

void TQM2ConnectForm::PreviewPaintBoxMouseMove(int x, int y)
{
    if (LinkState < lsReady) return;
    const TPoint p = PreviewToImage(x, y);
    // The position must be stored before UpdateMeasurement, which averages round it. That call
    // repeats the whole measurement of the current frame.
    CursorX = p.x;
    CursorY = p.y;
    UpdateMeasurement();
    RefreshMeasure();
    PreviewPaintBoxPaint();
}

void TQM2ConnectForm::PalettePaintBoxMouseMove(int x, int y)
{
    if (!LiveRecord.GetCurrentFrame()) return;
    BarMouse = TPoint(x, y);
    VViewParams& view = LiveRecord.ViewParams;
    const float tmin = LiveRecord.Calib.TMin, tmax = LiveRecord.Calib.TMax;
    if (DragMode == 0) {
        const byte part = HitTestPaletteScale(&view, tmin, tmax, x, y);
        // The bar is redrawn only when the mouse reaches another part, not for every move.
        if (part != PaletteMarker) {
            PaletteMarker = part;
            RefreshPaletteBar();
        }
        return;
    }
    // Moving up raises the value: one row is a 255th of the measuring range.
    const float d = float(DragStartRow - y) * (tmax - tmin) / 255.0f;
    const float span = LiveRecord.Calib.GetMinSpan();
    // The dragged end is worked out from the values at the press, so rounding does not add up over
    // many moves. With a measuring range of 255 degrees, ten rows up add 10.
    float low = view.SubRangeMin, high = view.SubRangeMax;
    switch (DragMode) {
    // The end stops a minimum span short of the other one: with high 30 and span 5, a low dragged
    // to 30 stays at 25. The calibration limit is applied last and so wins over the span.
    case psLowMarker: low = std::max(std::min(DragStartLow + d, high - span), tmin); break;
    case psHighMarker: high = std::min(std::max(DragStartHigh + d, low + span), tmax); break;
    case psRangeBar: {
        // The bar moves without changing its width. With tmax 100 and width 30, a low of 80 would
        // put high at 110, so low becomes 70 and high 100.
        const float width = high - low;
        low = std::max(DragStartLow + d, tmin);
        if (low + width >= tmax) low = tmax - width;
        high = low + width;
        break;
    }
    default: break;
    }
    if (low == view.SubRangeMin && high == view.SubRangeMax) return;
    view.SubRangeMin = low;
    view.SubRangeMax = high;
    RefreshAll();
}

void TQM2ConnectForm::PalettePaintBoxMouseDown(int x, int y)
{
    if (!LiveRecord.GetCurrentFrame()) return;
    VViewParams& view = LiveRecord.ViewParams;
    BarMouse = TPoint(x, y);
    PaletteMarker = HitTestPaletteScale(&view, LiveRecord.Calib.TMin, LiveRecord.Calib.TMax, x, y);
    // The arrows and the value labels open the entry at once.
    if (PaletteMarker >= psLowText) {
        PalettePaintBoxDblClick();
        return;
    }
    DragMode = PaletteMarker;
    // A press on the colour bar opens the range to the full calibration. This comes before the
    // start values are saved, so they hold the widened range.
    if (DragMode == psColourBar) {
        view.SubRangeMin = LiveRecord.Calib.TMin;
        view.SubRangeMax = LiveRecord.Calib.TMax;
    }
    if (DragMode != psNothing) {
        DragStartLow = view.SubRangeMin;
        DragStartHigh = view.SubRangeMax;
        DragStartRow = y;
        // Left on, the automatic range would pull the ends back towards the scene at the next
        // frame.
        view.SubRangeAuto = false;
    }
    RefreshAll();
}

// The moves change only the local record; the finished range is sent once, here.
void TQM2ConnectForm::PalettePaintBoxMouseUp()
{
    if (!LiveRecord.GetCurrentFrame()) return;
    DragMode = 0;
    SendViewParams(LiveRecord.ViewParams);
    RefreshAll();
}

void TQM2ConnectForm::PalettePaintBoxDblClick()
{
    if (!LiveRecord.GetCurrentFrame()) return;
    const byte part = PaletteMarker;
    if (part == psNothing || part == psRangeBar || !GetTempForm) return;
    // Any other part that passes the test above, the colour bar included, edits the upper end.
    const bool low = part == psLowMarker || part == psLowText || part == psLowLabel;
    VViewParams& view = LiveRecord.ViewParams;
    const float tmin = LiveRecord.Calib.TMin, tmax = LiveRecord.Calib.TMax;
    const QPoint at = PalettePaintBox->mapToGlobal(QPoint(BarMouse.x + 8, BarMouse.y + 8));
    GetTempForm->RequestedLeft = at.x();
    GetTempForm->RequestedTop = at.y();
    GetTempForm->SetScale(LiveRecord.Calib, ScaleCodes(LiveValueUnit(), LiveRecord.GetCurrentFrame()));
    GetTempForm->Value = low ? view.SubRangeMin : view.SubRangeMax;
    if (GetTempForm->ShowModal() == mrOk) {
        // A typed end stays, as a dragged one does: the scene no longer moves it.
        view.SubRangeAuto = false;
        if (low)
            view.SetSubRangeMin(GetTempForm->Value, tmin, tmax);
        else
            view.SetSubRangeMax(GetTempForm->Value, tmin, tmax);
        SendViewParams(view);
    }
    // Clears the highlight and any drag begun by the press, so that moves after the form closes do
    // not shift the range.
    PaletteMarker = 0;
    DragMode = 0;
    RefreshAll();
}
