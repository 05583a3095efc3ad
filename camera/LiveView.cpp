// The camera window's live image and palette bar: the live frame rendered
// into the preview bitmap, painted with zoom, min/max markers, cursor value
// and point areas, and the colour scale beside it with the buttons that act
// on both.

#include <cfloat>
#include <cmath>

#include "camera/FrameRates.h"
#include "camera/QM2ConnectForm.h"
#include "core/device/CameraModels.h"
#include "core/records/TempConversion.h"
#include "core/settings/Preferences.h"
#include "core/thermal/Statistics.h"
#include "core/text/Units.h"
#include "platform/base/Clock.h"
#include "platform/gfx/Graphics.h"
#include "view/WindowRegistry.h"
#include "view/draw/CanvasHelpers.h"
#include "view/draw/Overlays.h"
#include "view/draw/PaletteScale.h"
#include "view/draw/Thermogram.h"

namespace {

// Turns the live record into the two pictures of the camera window. BuildLiveView makes the
// widgets and CreateLiveView the temperature buffer, the two bitmaps and the hand-over callbacks.
// For a new frame, UpdateMeasurement must fill TempBuffer and Measurement first; RefreshLive then
// only draws from them. RefreshPreview renders the whole frame into PreviewBitmap, and the paint
// routine copies the zoomed part to the screen and lays markers and labels over it.
// RefreshPaletteBar does the same for the scale through ScaleBitmap and also sets the state of the
// buttons.
constexpr int kPreviewWidth = 640, kPreviewHeight = 480;
constexpr int kScaleWidth = 96, kScaleHeight = 272;
// The min/max markers move at most this often.
constexpr std::uint32_t kMarkerPeriodMs = 500;
constexpr TColor kCursorLabel = 0x00FFFF;
constexpr TColor kPointLabel = 0x00FF00;

// The picture of a camera that stands for the live image while there is
// none: a grey body with its lens, on white.
void AddPlaceholderPicture(TImageList& list)
{
    // The shapes have fixed pixel positions reaching 88 across and 64 down, so a smaller image
    // list would cut the picture off.
    TBitmap picture(list.Width(), list.Height());
    TCanvas* c = picture.Canvas();
    c->Pen.Color = clGray;
    c->Brush.SetColor(0xC8C8C8);
    c->Rectangle(8, 18, 88, 64);
    c->Rectangle(30, 8, 58, 18);
    c->Brush.SetColor(0x404040);
    c->Ellipse(30, 23, 66, 59);
    c->Brush.SetColor(0x906030);
    c->Ellipse(39, 32, 57, 50);
    c->Brush.SetColor(0x0000C0);
    c->Ellipse(76, 22, 84, 30);
    list.AddMasked(&picture, clWhite);
}

// Buttons start disabled; RefreshPaletteBar and its like enable them from the link state. The Tag
// property carries the zoom code of the three zoom buttons, which is read both on a click and when
// their checks are set.
QToolButton* ToolButton(QWidget* parent, const char* name, const char* text, bool checkable, int tag = 0)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setCheckable(checkable);
    b->setProperty("Tag", tag);
    b->setEnabled(false);
    return b;
}

// Display types of the renderer by frame data mode; false for another mode.
bool DisplayTypeOf(byte dataMode, byte& type)
{
    // The pairs match those of BufferModeOf, so the renderer reads the buffer in the mode in which
    // UpdateMeasurement filled it.
    switch (dataMode) {
    case fdmNormal: type = dmTemp; return true;
    case fdmN1P: type = dmN1P; return true;
    case fdmRaw: type = dmRaw; return true;
    default: return false;
    }
}

}  // namespace

// The paint handlers are connected here although the bitmaps come only with CreateLiveView, so
// both handlers test their bitmap before use.
void TQM2ConnectForm::BuildLiveView()
{
    PreviewPanel = new QWidget(this);
    PreviewPanel->setObjectName("PreviewPanel");
    PreviewPaintBox = new TPaintBox(PreviewPanel);
    PreviewPaintBox->setObjectName("PreviewPaintBox");
    PreviewPaintBox->setFixedSize(kPreviewWidth, kPreviewHeight);
    PalettePaintBox = new TPaintBox(this);
    PalettePaintBox->setObjectName("PalettePaintBox");
    PalettePaintBox->setFixedSize(kScaleWidth, kScaleHeight);
    PalettePrevBtn = ToolButton(this, "PalettePrevBtn", "<", false);
    PaletteNextBtn = ToolButton(this, "PaletteNextBtn", ">", false);
    PaletteAutoBtn = ToolButton(this, "PaletteAutoBtn", "A", true);
    ViewZoomX1Btn = ToolButton(this, "ViewZoomX1Btn", "x1", true, 0);
    ViewZoomX2Btn = ToolButton(this, "ViewZoomX2Btn", "x2", true, 1);
    ViewZoomX4Btn = ToolButton(this, "ViewZoomX4Btn", "x4", true, 2);
    ViewFullScreenBtn = ToolButton(this, "ViewFullScreenBtn", "[ ]", false);
    MeasureCursorsBtn = ToolButton(this, "MeasureCursorsBtn", "+", false);
    PaletteIdxLabel = new QLabel(this);
    PaletteIdxLabel->setObjectName("PaletteIdxLabel");
    RecFPSCB = new QComboBox(this);
    RecFPSCB->setObjectName("RecFPSCB");

    PreviewPaintBox->OnPaint = [this] { PreviewPaintBoxPaint(); };
    PalettePaintBox->OnPaint = [this] { PalettePaintBoxPaint(); };
    AddPlaceholderPicture(CameraImageList);
    AddTemperatureIcons(tempIcons_);
    // FLT_MAX means no value. A zero here would be shown as a real reading at the cursor before
    // the mouse had been over the image.
    CursorValue = FLT_MAX;
    for (float& v : PointValues) v = FLT_MAX;
    CameraHasAlarms = HasAlarms;
}

void TQM2ConnectForm::CreateLiveView()
{
    // Reserved at the largest size; a frame writes only what it needs.
    TempBuffer = std::make_unique<VTempBuffer>();
    // A zero size matches no frame that has pixels, so RefreshPreview renders nothing from the
    // buffer until a measurement has given it a size.
    TempBuffer->Width = TempBuffer->Height = 0;
    Measurement = VLiveMeasurement();
    PreviewSize = TPoint(320, 240);
    // Cleared first so that a second call does not double the entries. They are added in the order
    // of CaptureFrameRates, so an entry's position is also its index there.
    RecFPSCB->clear();
    for (int i = 0; i < CaptureFrameRateCount(); ++i)
        RecFPSCB->addItem(QString::fromStdString(FrameRateText(CaptureFrameRates[i])));
    PreviewBitmap = std::make_unique<TBitmap>(kPreviewWidth, kPreviewHeight);
    ClearBitmap(PreviewBitmap.get(), clBtnFace);
    ScaleBitmap = std::make_unique<TBitmap>(kScaleWidth, kScaleHeight);
    ClearBitmap(ScaleBitmap.get(), clBtnFace);
    HandOvers.UpdateMeasurement = [this] { return UpdateMeasurement(); };
    HandOvers.RefreshLive = [this] { RefreshLive(); };
    // The registry is looked up at each call, not captured, so a full-screen view registered later
    // is still found; with none registered the answer is false.
    HandOvers.ScreenPreviewVisible = [] {
        return WindowRegistry.ScreenPreviewVisible && WindowRegistry.ScreenPreviewVisible();
    };
    HandOvers.ScreenPreviewShow = [](const TBitmap& image, byte zoomCode) {
        if (WindowRegistry.ScreenPreviewShow) WindowRegistry.ScreenPreviewShow(image, zoomCode);
    };
}

void TQM2ConnectForm::RefreshLive()
{
    RefreshPreview();
    RefreshPaletteBar();
    RefreshMeasure();
    PaintBattery();
    RefreshExternal();
    if (ServiceView) RefreshService();
}

// Fits the bitmap to the frame, renders it at full size without zoom, and passes it with the zoom
// code to the full-screen view if that is showing. The hand-over lies outside the frame test, so
// without a frame the last bitmap is passed on.
void TQM2ConnectForm::RefreshPreview()
{
    const VFrame* frame = LiveRecord.GetCurrentFrame();
    if (frame && PreviewBitmap && TempBuffer) {
        if (PreviewBitmap->Width() != frame->Width) PreviewBitmap->SetWidth(frame->Width);
        if (PreviewBitmap->Height() != frame->Height) PreviewBitmap->SetHeight(frame->Height);
        byte type = 0;
        // Only a buffer converted from a frame of this size holds its values.
        if (DisplayTypeOf(frame->DataMode, type) && TempBuffer->Width == frame->Width &&
            TempBuffer->Height == frame->Height)
            DrawThermogram(PreviewBitmap.get(), &LiveRecord, TempBuffer.get(), type);
    }
    if (HandOvers.ScreenPreviewVisible && HandOvers.ScreenPreviewVisible()) {
        if (HandOvers.ScreenPreviewShow && PreviewBitmap) HandOvers.ScreenPreviewShow(*PreviewBitmap, ZoomCode);
    }
    PreviewPaintBoxPaint();
}

// Maps an image pixel to the paint box by scaling its distance from the image centre, because
// zooming keeps the centre fixed. With a 320 wide image, a 640 wide box and zoom code 1 (f = 2), x
// = 200 gives (200 - 160) * 640 * 2 / 320 + 320 = 480. A pixel outside the zoomed part is clamped
// to the border: x = 0 gives -320, so 0. Without a bitmap the result is (0, 0).
TPoint TQM2ConnectForm::ImageToPreview(int x, int y) const
{
    const int W = PreviewPaintBox->Width(), H = PreviewPaintBox->Height();
    const int w = PreviewBitmap ? PreviewBitmap->Width() : 0, h = PreviewBitmap ? PreviewBitmap->Height() : 0;
    if (W < 1 || H < 1 || w < 1 || h < 1) return TPoint(0, 0);
    const int f = ZoomCode == 1 ? 2 : ZoomCode == 2 ? 4 : 1;
    const double sx = std::trunc(double(x - w / 2) * W * f / w + W / 2);
    const double sy = std::trunc(double(y - h / 2) * H * f / h + H / 2);
    return TPoint(int(std::clamp(sx, 0.0, double(W - 1))), int(std::clamp(sy, 0.0, double(H - 1))));
}

// The inverse of ImageToPreview, with the same centre and factor; change the two together. In the
// same example, 480 gives 160 * 320 / 1280 + 160 = 200. Truncation lets 480 to 483 all name image
// pixel 200, and the clamp keeps the result a valid pixel index.
TPoint TQM2ConnectForm::PreviewToImage(int x, int y) const
{
    const int W = PreviewPaintBox->Width(), H = PreviewPaintBox->Height();
    const int w = PreviewBitmap ? PreviewBitmap->Width() : 0, h = PreviewBitmap ? PreviewBitmap->Height() : 0;
    if (W < 1 || H < 1 || w < 1 || h < 1) return TPoint(0, 0);
    const int f = ZoomCode == 1 ? 2 : ZoomCode == 2 ? 4 : 1;
    const double ix = std::trunc(double(x - W / 2) * w / (double(W) * f) + w / 2);
    const double iy = std::trunc(double(y - H / 2) * h / (double(H) * f) + h / 2);
    return TPoint(int(std::clamp(ix, 0.0, double(w - 1))), int(std::clamp(iy, 0.0, double(h - 1))));
}

void TQM2ConnectForm::PreviewPaintBoxPaint()
{
    TCanvas* canvas = PreviewPaintBox->Canvas();
    const int W = PreviewPaintBox->Width(), H = PreviewPaintBox->Height();
    const std::uint32_t now = GetTickCount();
    // The marker clock starts with the first paint, so the first markers appear once a full period
    // has passed.
    if (!previewPainted_) {
        previewPainted_ = true;
        shownMeasurementTime_ = now;
    }
    const bool fullScreen = HandOvers.ScreenPreviewVisible && HandOvers.ScreenPreviewVisible();
    // While the full-screen view shows the image, the window falls back to the placeholder, just
    // as it does without a frame.
    if (!LiveRecord.GetCurrentFrame() || fullScreen || !PreviewBitmap) {
        canvas->Pen.Color = clWhite;
        canvas->Brush.SetColor(clWhite);
        canvas->Brush.Style = bsSolid;
        canvas->Rectangle(0, 0, W, H);
        CameraImageList.Draw(canvas, (W - CameraImageList.Width()) / 2, (H - CameraImageList.Height()) / 2, 0);
        PreviewPaintBox->update();
        return;
    }
    const int w = PreviewBitmap->Width(), h = PreviewBitmap->Height();
    // The zoom cuts the middle half or quarter out of the bitmap and stretches it over the box.
    // For 320 x 240, code 1 takes (80, 60) to (240, 180) and code 2 takes (120, 90) to (200, 150).
    // These parts must agree with the factors 2 and 4 in ImageToPreview, or labels drift off their
    // pixels.
    TRect source(0, 0, w, h);
    if (ZoomCode == 1)
        source = TRect(w / 4, h / 4, 3 * w / 4, 3 * h / 4);
    else if (ZoomCode == 2)
        source = TRect(3 * w / 8, 3 * h / 8, 5 * w / 8, 5 * h / 8);
    const TRect screen(0, 0, W, H);
    canvas->CopyRect(screen, PreviewBitmap->Canvas(), source);

    // The main window's icons are preferred; the form's own set, filled in BuildLiveView, serves
    // when none are registered.
    const TImageList* icons = WindowRegistry.Main.TempIcons ? WindowRegistry.Main.TempIcons : &tempIcons_;
    const byte unit = LiveValueUnit();
    if (Measurement.Valid) {
        // Markers are drawn from a held copy, so they do not jump about with every frame. The
        // unsigned subtraction stays right when the tick count wraps round to zero.
        if (now - shownMeasurementTime_ >= kMarkerPeriodMs) {
            shownMeasurement_ = Measurement;
            shownMeasurementTime_ = now;
        }
        if (shownMeasurement_.Valid) {
            const VStatistics shown = shownMeasurement_.Statistics();
            DrawMinMaxMarkers(canvas, &screen, &source, &shown, 3, icons, unit);
        }
    }
    // CursorX and CursorY are image pixels, so the label sits at the mapped pixel and not exactly
    // under the mouse.
    if (CursorValue != FLT_MAX) {
        const TPoint p = ImageToPreview(CursorX, CursorY);
        DrawLabelBox(canvas, kCursorLabel, p.x + 4, p.y + 4, TemperatureToText(CursorValue, unit, 1, false));
    }
    // Drawing starts at slot 1, so the area in slot 0 gets no marker here even if it is a point. A
    // point needs two values, its x and y, and PointValues shares the slot index.
    for (int i = 1; i < AreasInUse(LiveRecord.Areas); ++i) {
        const VArea& area = LiveRecord.Areas.Areas[i];
        if (area.Kind != AREA_POINT || !area.Visible || area.Count < 2) continue;
        DrawArea(canvas, &screen, &source, &area, std::to_string(i), false, -1, unit);
        const TPoint p = ImageToPreview(area.Values[0], area.Values[1]);
        DrawLabelBox(canvas, kPointLabel, p.x + 4, p.y + 4, TemperatureToText(PointValues[i], unit, 1, false));
    }
    PreviewPaintBox->update();
}

void TQM2ConnectForm::PalettePaintBoxPaint()
{
    // The scale is already drawn in the bitmap, so a repaint only copies it.
    if (ScaleBitmap) PalettePaintBox->Canvas()->Draw(0, 0, ScaleBitmap.get());
    PalettePaintBox->update();
}

void TQM2ConnectForm::RefreshPaletteBar()
{
    if (ScaleBitmap) {
        TCanvas* c = ScaleBitmap->Canvas();
        c->Pen.Color = clBtnHighlight;
        c->Brush.SetColor(clBtnHighlight);
        c->Brush.Style = bsSolid;
        c->FillRect(TRect(0, 0, ScaleBitmap->Width(), ScaleBitmap->Height()));
        // Without a frame the bar stays blank, since the background was filled first.
        // PaletteMarker tells the scale which part the mouse is on.
        if (const VFrame* frame = LiveRecord.GetCurrentFrame())
            DrawPaletteScale(c, ThermogramPalette(LiveRecord.ViewParams), &LiveRecord.Calib, &LiveRecord.ViewParams,
                             PaletteMarker, ScaleCodes(LiveValueUnit(), frame));
    }
    PalettePaintBoxPaint();
    const bool ready = LinkState == lsReady;
    // The range test relies on the recording states lying in one unbroken run of the enumeration;
    // a state added between them also enables the buttons.
    const bool usable = ready || (LinkState >= lsRecWaitTrigger && LinkState <= lsRecStopping);
    for (QToolButton* b : {PalettePrevBtn, PaletteNextBtn, PaletteAutoBtn, ViewZoomX1Btn, ViewZoomX2Btn, ViewZoomX4Btn})
        b->setEnabled(usable);
    // Setting the check from code does not emit clicked, so this refresh does not run
    // PaletteAnyBtnClick again.
    PaletteAutoBtn->setChecked(LiveRecord.ViewParams.SubRangeAuto);
    // The zoom buttons are not an exclusive group, so a click toggles just one of them. Setting
    // all three from ZoomCode leaves only the matching one checked.
    for (QToolButton* b : {ViewZoomX1Btn, ViewZoomX2Btn, ViewZoomX4Btn})
        b->setChecked(b->property("Tag").toInt() == ZoomCode);
    ViewFullScreenBtn->setEnabled(ready && Preferences.ConnectionPrefs.LiveAfterConnect);
    MeasureCursorsBtn->setEnabled(ready);
    // The number shown counts from 1, and is empty while the buttons are unusable.
    const QString index =
        usable ? QString::number(Preferences.FindPalette(std::uint16_t(LiveRecord.ViewParams.PaletteId)) + 1) : QString();
    if (PaletteIdxLabel->text() != index) PaletteIdxLabel->setText(index);
}
