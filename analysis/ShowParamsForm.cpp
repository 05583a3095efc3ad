/*
 * Controls the zoom, position and markers of the active project window's view and draws a small
 * map of where that view lies on the image. RefreshRecord takes over the active window, its zoom
 * state and its image box size. The scroll bars, check boxes and map drag change the copied state
 * and call RefreshChild, which updates this window, writes the state back and refreshes the
 * project window. The four buttons instead run the project window's own commands. The free
 * functions hold the arithmetic shared by drawing and dragging.
 */
#include "analysis/ShowParamsForm.h"

#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>

#include "core/records/QuirnRecord.h"
#include "core/text/LanguageList.h"
#include "core/text/Log.h"
#include "platform/forms/Guard.h"
#include "platform/gfx/Graphics.h"
#include "platform/gfx/ImageList.h"
#include "view/MDIChild.h"
#include "view/ViewCommands.h"
#include "view/WindowRegistry.h"
#include "view/draw/CanvasHelpers.h"

TShowParamsForm* ShowParamsForm = nullptr;

namespace {

// Registration and removal must use the same entry number.
constexpr int kLayoutEntry = 3;
// The image box's margins around the view, together.
constexpr int kViewMargins = 64;
constexpr unsigned kRefreshFlags = rfViewBitmap | rfView | rfOverlays;
// The low byte of a TColor is red: 0x00FFFF is blue 0, green 255, red 255.
constexpr TColor kImageFrame = 0x00FFFF;   // yellow
constexpr TColor kVisiblePart = 0x008000;  // green

// Draws a square with short ticks along its top and left edges, at 4, 7, 10 and 13, as the picture
// beside the outline check box.
QPixmap OutlinePicture()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QColor(0, 0, 0));
    p.drawRect(1, 1, 13, 13);
    for (int i = 4; i < 14; i += 3) {
        p.drawLine(i, 1, i, 3);
        p.drawLine(1, i, 3, i);
    }
    return pixmap;
}

// Image index of the main window's icon list; none before it exists.
QPixmap IconPicture(int index)
{
    const TImageList* icons = WindowRegistry.Main.Icons;
    // A missing list or an index past its end gives an empty pixmap, which leaves the label blank.
    if (!icons || index >= icons->Count()) return {};
    TBitmap bitmap(icons->Width(), icons->Height());
    ClearBitmap(&bitmap, clBtnFace);
    icons->Draw(bitmap.Canvas(), 0, 0, index);
    return QPixmap::fromImage(bitmap.Image());
}

}  // namespace

// One step of the bar changes the zoom by a constant factor, 10 to the power 0.02 or about 1.047,
// so it feels alike at both ends. Position 25 gives 10^2.5, rounded to 316.
int ZoomFromBar(int position)
{
    const int p = std::clamp(position, 0, 100);
    return int(std::lround(std::pow(10.0, 1.0 + 0.02 * (100 - p))));
}

// The inverse of ZoomFromBar, rounded to a whole position, so a zoom need not survive the round
// trip: 150 gives position 41, and 41 gives 151.
int BarFromZoom(int zoom)
{
    const int z = std::clamp(zoom, MinZoom, MaxZoom);
    return int(std::lround(100.0 - (std::log10(double(z)) - 1.0) * 50.0));
}

Overview OverviewOf(int frameWidth, int frameHeight, int zoom, int viewWidth, int viewHeight, int boxWidth,
                    int boxHeight)
{
    Overview o;
    o.ViewWidth = viewWidth;
    o.ViewHeight = viewHeight;
    // Multiplied in 64 bits, because zoom times frame size could overflow an int before the
    // division.
    o.ImageWidth = int(std::int64_t(zoom) * frameWidth / 100);
    o.ImageHeight = int(std::int64_t(zoom) * frameHeight / 100);
    if (viewWidth <= 0 || viewHeight <= 0 || o.ImageWidth <= 0 || o.ImageHeight <= 0 || boxWidth <= 0 || boxHeight <= 0)
        return o;
    // The map must hold the image at both ends of its travel. An image smaller than the view stays
    // inside it, so the view's size is enough. A larger one sticks out by the difference on either
    // side: view 500 and image 800 need 500 + 2 * 300 = 1100, which is 2 * 800 - 500. In a box 160
    // wide that allows a scale of about 0.145.
    const double ew = viewWidth >= o.ImageWidth ? viewWidth : 2.0 * o.ImageWidth - viewWidth;
    const double eh = viewHeight >= o.ImageHeight ? viewHeight : 2.0 * o.ImageHeight - viewHeight;
    o.Scale = std::min(boxWidth / ew, boxHeight / eh);
    o.Valid = true;
    return o;
}

// Turns the mouse movement into view pixels and then into percent of the image's travel, view -
// image. For an image larger than the view the travel is negative, so dragging right lowers the
// position: start 50, delta 12, scale 0.2, view 500 and image 800 give 50 - 20 = 30. Equal sizes
// leave no travel and would divide by zero.
int DragPosition(int start, int delta, double scale, int view, int image)
{
    if (view == image || scale <= 0) return start;
    const double moved = start + (delta / scale) * 100.0 / (view - image);
    return int(std::lround(std::clamp(moved, 0.0, 100.0)));
}

TShowParamsForm::TShowParamsForm()
{
    ZDescLabel = new QLabel("ZOOM", this);
    ZDescLabel->setObjectName("ZDescLabel");
    ZDescLabel->setAlignment(Qt::AlignCenter);
    ZDescLabel->setGeometry(2, 2, 40, 14);
    ZoomLabel = new QLabel("---", this);
    ZoomLabel->setObjectName("ZoomLabel");
    ZoomLabel->setAlignment(Qt::AlignCenter);
    ZoomLabel->setGeometry(2, 16, 40, 14);
    ZoomScrollBar = new QScrollBar(Qt::Vertical, this);
    ZoomScrollBar->setObjectName("ZoomScrollBar");
    ZoomScrollBar->setRange(0, 100);
    ZoomScrollBar->setGeometry(14, 32, 16, 120);

    ViewPanel = new QWidget(this);
    ViewPanel->setObjectName("ViewPanel");
    ViewPanel->setGeometry(46, 4, 160, 120);
    PaintBox = new TPaintBox(ViewPanel);
    PaintBox->setObjectName("PaintBox");
    PaintBox->setGeometry(0, 0, 160, 120);
    PaintBox->installEventFilter(this);
    // Painting just copies the prepared bitmap; RefreshGraphics does the drawing, so a repaint
    // needs no project window.
    PaintBox->OnPaint = [this] { PaintBox->Canvas()->Draw(0, 0, &OverviewBitmap); };
    YPosScrollBar = new QScrollBar(Qt::Vertical, this);
    YPosScrollBar->setObjectName("YPosScrollBar");
    YPosScrollBar->setRange(0, 100);
    YPosScrollBar->setGeometry(208, 4, 16, 120);
    XPosScrollBar = new QScrollBar(Qt::Horizontal, this);
    XPosScrollBar->setObjectName("XPosScrollBar");
    XPosScrollBar->setRange(0, 100);
    XPosScrollBar->setGeometry(46, 126, 160, 16);

    auto button = [this](const char* name, const char* text, int x) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(text);
        b->setGeometry(x, 146, 44, 22);
        return b;
    };
    V1To1Btn = button("V1To1Btn", "1:1", 46);
    CenterBtn = button("CenterBtn", "Center", 92);
    FullBtn = button("FullBtn", "Full", 138);
    AreaBtn = button("AreaBtn", "Area", 184);

    // Makes a check box with its picture label; the box is returned and the label handed out
    // through image.
    auto check = [this](const char* name, const char* picture, int x, QLabel** image) {
        auto* c = new QCheckBox(this);
        c->setObjectName(name);
        c->setGeometry(x, 174, 18, 18);
        auto* l = new QLabel(this);
        l->setObjectName(picture);
        l->setGeometry(x + 18, 172, 16, 22);
        *image = l;
        return c;
    };
    OutlineCB = check("OutlineCB", "OutlineImage", 46, &OutlineImage);
    IconMinCB = check("IconMinCB", "IconMinImage", 100, &IconMinImage);
    IconMaxCB = check("IconMaxCB", "IconMaxImage", 154, &IconMaxImage);
    setFixedSize(228, 198);

    // Moves by the user only: the refresh sets the bars with signals blocked.
    Bind(ZoomScrollBar, &QScrollBar::valueChanged, this, [this](int) { ZoomScrollBarChange(); });
    Bind(XPosScrollBar, &QScrollBar::valueChanged, this, [this](int) { XPosScrollBarChange(); });
    Bind(YPosScrollBar, &QScrollBar::valueChanged, this, [this](int) { YPosScrollBarChange(); });
    // clicked comes from the user and not from setChecked, so RefreshShowParams can set the check
    // boxes without blocking their signals.
    Bind(OutlineCB, &QCheckBox::clicked, this, [this](bool) { OutlineCBClick(); });
    Bind(IconMinCB, &QCheckBox::clicked, this, [this](bool) { IconCBClick(1); });
    Bind(IconMaxCB, &QCheckBox::clicked, this, [this](bool) { IconCBClick(2); });
    Bind(V1To1Btn, &QToolButton::clicked, this, [this](bool) { V1To1BtnClick(); });
    Bind(CenterBtn, &QToolButton::clicked, this, [this](bool) { CenterBtnClick(); });
    Bind(FullBtn, &QToolButton::clicked, this, [this](bool) { FullBtnClick(); });
    Bind(AreaBtn, &QToolButton::clicked, this, [this](bool) { AreaBtnClick(); });
    SetCaption("Image View");
}

void TShowParamsForm::FormCreate()
{
    WindowRegistry.SetLanguageWindow(LanguageWindow::ShowParams, this, [this] { ApplyLanguage(); });
    // The bitmap gets its size before the refresh callback is registered, since CurrentOverview
    // takes the map's size from it.
    OverviewBitmap.SetSize(PaintBox->width(), PaintBox->height());
    ClearBitmap(&OverviewBitmap, clBtnFace);
    WindowRegistry.SetRecordRefresh(RecordWindow::ShowParams, [this] { RefreshRecord(); });
    WindowRegistry.SetLayoutWindow(kLayoutEntry, this);
}

void TShowParamsForm::FormDestroy()
{
    WindowRegistry.SetRecordRefresh(RecordWindow::ShowParams, {});
    // The entry is cleared only while it still names this window, so another window registered
    // there is left alone.
    if (WindowRegistry.LayoutWindow(kLayoutEntry) == this) WindowRegistry.SetLayoutWindow(kLayoutEntry, nullptr);
}

void TShowParamsForm::ApplyLanguage()
{
    SetCaption(LanguageText(1100005));
    // The number beside a button is its caption's text; the next number is its hint, so 1101013
    // goes with 1101014.
    const std::pair<QToolButton*, int> buttons[] = {
        {V1To1Btn, 1101013}, {CenterBtn, 1101023}, {FullBtn, 1101033}, {AreaBtn, 1101043}};
    for (const auto& [b, id] : buttons) {
        b->setText(QString::fromStdString(LanguageText(id)));
        b->setToolTip(QString::fromStdString(LanguageText(id + 1)));
    }
    ZDescLabel->setText(QString::fromStdString(LanguageText(1102015)));
    const std::pair<QWidget*, int> hints[] = {
        {PaintBox, 1103016},  {ZoomScrollBar, 1103026}, {XPosScrollBar, 1103036}, {YPosScrollBar, 1103046},
        {OutlineCB, 1104016}, {IconMinCB, 1104026},     {IconMaxCB, 1104036},
    };
    for (const auto& [control, id] : hints) control->setToolTip(QString::fromStdString(LanguageText(id)));
}

// Child becomes null by itself when the project window is destroyed, so this one test covers a
// closed window as well as none. The record is asked for anew on each call and not kept.
VQuirnRecord* TShowParamsForm::Record() const { return Child ? Child->GetSelectedRecord() : nullptr; }

// The view is the image box, as measured at the last RefreshRecord, less its margins: a box 640
// wide leaves 576. Without a frame the result is not Valid.
Overview TShowParamsForm::CurrentOverview() const
{
    const VQuirnRecord* record = Record();
    const VFrame* frame = record ? record->GetCurrentFrame() : nullptr;
    if (!frame) return {};
    return OverviewOf(frame->Width, frame->Height, Zoom.Zoom, BoxWidth - kViewMargins, BoxHeight - kViewMargins,
                      OverviewBitmap.Width(), OverviewBitmap.Height());
}

void TShowParamsForm::RefreshRecord()
{
    WriteTrace("ShowParamsForm->RefreshRecord()");
    Child = ActiveProjectWindow();
    // A drag begun on the previous window must not go on with the new one's state. Without a
    // record the old zoom copy stays, but the controls are shown disabled.
    Dragging = false;
    if (Record()) {
        Zoom = Child->ZoomState;
        BoxWidth = Child->ScanPaintBox->width();
        BoxHeight = Child->ScanPaintBox->height();
    }
    RefreshShowParams();
}

void TShowParamsForm::RefreshChild()
{
    WriteTrace("ShowParamsForm->RefreshChild()");
    if (!Child) return;
    RefreshShowParams();
    // The state must be written before the refresh below, or the project window would be refreshed
    // with its old zoom and position.
    Child->ZoomState = Zoom;
    RefreshProjectWindow(Child, kRefreshFlags, true);
}

void TShowParamsForm::RefreshShowParams()
{
    WriteTrace("ShowParamsForm->RefreshShowParams()");
    const VQuirnRecord* record = Record();
    const bool r = record != nullptr;
    {
        // Without the blockers, setting a bar would count as a user's move. The zoom would even
        // drift: 150 % puts the bar at 41, whose change handler would set 151 %.
        const QSignalBlocker quietX(XPosScrollBar), quietY(YPosScrollBar), quietZ(ZoomScrollBar);
        XPosScrollBar->setValue(r ? Zoom.XPos : 0);
        YPosScrollBar->setValue(r ? Zoom.YPos : 0);
        ZoomScrollBar->setValue(r ? BarFromZoom(Zoom.Zoom) : 50);
    }
    // Shows the exact zoom and not the bar's rounded one.
    ZoomLabel->setText(r ? QString("%1%").arg(Zoom.Zoom) : QString("---"));
    for (QWidget* w :
         std::initializer_list<QWidget*>{XPosScrollBar, YPosScrollBar, ZoomScrollBar, V1To1Btn, CenterBtn, FullBtn})
        w->setEnabled(r);
    AreaBtn->setEnabled(r && record->Areas.GetSelected() != nullptr);
    PaintBox->setCursor(r ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
    for (QLabel* l : {ZDescLabel, ZoomLabel}) SetFontColour(l, r ? clBtnText : clGrayText);
    for (QCheckBox* c : {OutlineCB, IconMinCB, IconMaxCB}) c->setVisible(r);
    OutlineCB->setChecked(Zoom.Outline != 0);
    IconMinCB->setChecked((Zoom.MinMaxMarkers & 1) != 0);
    IconMaxCB->setChecked((Zoom.MinMaxMarkers & 2) != 0);
    OutlineImage->setPixmap(r ? OutlinePicture() : QPixmap());
    IconMinImage->setPixmap(r ? IconPicture(1) : QPixmap());
    IconMaxImage->setPixmap(r ? IconPicture(2) : QPixmap());
    RefreshGraphics();
}

void TShowParamsForm::RefreshGraphics()
{
    WriteTrace("ShowParamsForm->RefreshGraphics()");
    // Cleared even when there is nothing to draw, so the map of an earlier record does not stay
    // visible.
    ClearBitmap(&OverviewBitmap, clBtnFace);
    const Overview o = CurrentOverview();
    if (o.Valid) {
        const double s = o.Scale;
        const int bw = OverviewBitmap.Width(), bh = OverviewBitmap.Height();
        // The view's frame stays in the middle and the image moves against it. Position 0 lines up
        // the left edges, position 100 the right ones. With view 500, image 800 and a map 160 wide
        // whose width sets the scale, left runs from 44 at position 0 to 0 at position 100.
        const int left =
            int(std::lround(bw / 2.0 - o.ViewWidth * s / 2 + Zoom.XPos * s * (o.ViewWidth - o.ImageWidth) / 100));
        const int top =
            int(std::lround(bh / 2.0 - o.ViewHeight * s / 2 + Zoom.YPos * s * (o.ViewHeight - o.ImageHeight) / 100));
        const TRect image(left, top, left + int(std::lround(o.ImageWidth * s)),
                          top + int(std::lround(o.ImageHeight * s)));
        TCanvas* canvas = OverviewBitmap.Canvas();
        // A valid map implies a selected record and so a Child, but its bitmap may still be absent
        // or empty; then the frames alone are drawn.
        if (Child->ImageBitmap && Child->ImageBitmap->Width() > 0) canvas->StretchDraw(image, Child->ImageBitmap.get());
        // A clear brush keeps the rectangles from filling over the picture. Brush and pen styles
        // are put back at the end because the canvas is used again at the next refresh.
        canvas->Brush.Style = bsClear;
        canvas->Pen.Color = kImageFrame;
        canvas->Rectangle(image.left, image.top, image.right, image.bottom);
        const int vw = int(std::lround(o.ViewWidth * s)), vh = int(std::lround(o.ViewHeight * s));
        canvas->Pen.Color = kVisiblePart;
        canvas->Pen.Style = psDot;
        canvas->Rectangle((bw - vw) / 2, (bh - vh) / 2, (bw - vw) / 2 + vw, (bh - vh) / 2 + vh);
        canvas->Pen.Style = psSolid;
        canvas->Brush.Style = bsSolid;
    }
    PaintBox->Invalidate();
    PaintBox->update();
}

void TShowParamsForm::ZoomScrollBarChange()
{
    Zoom.Zoom = ZoomFromBar(ZoomScrollBar->value());
    RefreshChild();
}

void TShowParamsForm::XPosScrollBarChange()
{
    Zoom.XPos = XPosScrollBar->value();
    RefreshChild();
}

void TShowParamsForm::YPosScrollBarChange()
{
    Zoom.YPos = YPosScrollBar->value();
    RefreshChild();
}

void TShowParamsForm::OutlineCBClick()
{
    // Flips the copied state and not the check box's own; the refresh then sets the box from the
    // state.
    Zoom.Outline = Zoom.Outline ? 0 : 1;
    RefreshChild();
}

void TShowParamsForm::IconCBClick(int bit)
{
    // The exclusive or flips one marker and leaves the other: 1 with bit 2 gives 3, and 3 with bit
    // 1 gives 2. The mask keeps just the two marker bits.
    Zoom.MinMaxMarkers = byte((Zoom.MinMaxMarkers ^ bit) & 3);
    RefreshChild();
}

void TShowParamsForm::V1To1BtnClick()
{
    // The project window does the work on its own state; the copy here is not touched, and
    // RefreshRecord is what brings the result back.
    if (Child) Child->VViewZoom100ItemClick();
}

void TShowParamsForm::CenterBtnClick()
{
    if (Child) Child->VViewZoomCenterItemClick();
}

void TShowParamsForm::FullBtnClick()
{
    if (Child) Child->VViewZoomFullItemClick();
}

void TShowParamsForm::AreaBtnClick()
{
    if (Child) Child->VViewZoomAreaItemClick();
}

void TShowParamsForm::PaintBoxMouseDown(int x, int y)
{
    if (!Child) return;
    // The mouse point and both positions are kept from the start of the drag, and every move is
    // computed from them, so rounding to whole percent does not add up along the way.
    DragStart = {x, y};
    DragStartX = Zoom.XPos;
    DragStartY = Zoom.YPos;
    Dragging = true;
    RefreshGraphics();
}

void TShowParamsForm::PaintBoxMouseMove(int x, int y)
{
    if (!Dragging || !Record()) return;
    const Overview o = CurrentOverview();
    if (!o.Valid) return;
    const int nx = DragPosition(DragStartX, x - DragStart.x, o.Scale, o.ViewWidth, o.ImageWidth);
    const int ny = DragPosition(DragStartY, y - DragStart.y, o.Scale, o.ViewHeight, o.ImageHeight);
    // Several mouse pixels can round to the same position; stopping here spares the project window
    // a refresh that would change nothing.
    if (nx == Zoom.XPos && ny == Zoom.YPos) return;
    Zoom.XPos = nx;
    Zoom.YPos = ny;
    RefreshChild();
}

void TShowParamsForm::PaintBoxMouseUp()
{
    Dragging = false;
    RefreshGraphics();
}

bool TShowParamsForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == PaintBox) {
        // Only mouse events are QMouseEvents.
        const auto* mouse = dynamic_cast<const QMouseEvent*>(event);
        // Other events leave mouse null and take the default branch to the base class. The three
        // mouse events handled here return true, so they go no further.
        switch (mouse ? event->type() : QEvent::None) {
        case QEvent::MouseButtonPress: {
            const QPoint p = mouse->position().toPoint();
            RunGuarded([this, p] { PaintBoxMouseDown(p.x(), p.y()); });
            return true;
        }
        case QEvent::MouseMove: {
            const QPoint p = mouse->position().toPoint();
            RunGuarded([this, p] { PaintBoxMouseMove(p.x(), p.y()); });
            return true;
        }
        case QEvent::MouseButtonRelease: RunGuarded([this] { PaintBoxMouseUp(); }); return true;
        default: break;
        }
    }
    return TToolForm::eventFilter(watched, event);
}

// PaintBox lies at 0,0 in ViewPanel, so its corner is mapped to the form's coordinates, here 46,4.
QRect TShowParamsForm::ReadingPart() const { return QRect(PaintBox->mapTo(this, QPoint(0, 0)), PaintBox->size()); }
