#include "platform/forms/PaintBox.h"

#include <QMetaObject>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "platform/forms/Guard.h"
#include "platform/gfx/Canvas.h"

TPaintBox::TPaintBox(QWidget* parent) : QWidget(parent), buffer_(1, 1)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Drawing on the buffer schedules a paint of what it changed, however it
    // reached the buffer: the first change now, which posts the paint, the
    // rest when the drawing code is done, before that paint runs.
    buffer_.Canvas()->OnDamage = [this](const TRect& r) {
        if (painting_) return;
        update(QRect(r.left, r.top, r.Width(), r.Height()));
        ScheduleFlush();
    };
}

void TPaintBox::ScheduleFlush()
{
    if (flushQueued_) return;
    flushQueued_ = true;
    QMetaObject::invokeMethod(this, [this] { FlushDamage(); }, Qt::QueuedConnection);
}

TCanvas* TPaintBox::Canvas()
{
    FitBuffer();
    return buffer_.Canvas();
}

void TPaintBox::FitBuffer()
{
    if (buffer_.Width() != std::max(width(), 1) || buffer_.Height() != std::max(height(), 1)) {
        buffer_.SetSize(std::max(width(), 1), std::max(height(), 1));
        update();
    }
}

// Only the parts that changed go to the screen: a frame of playback changes
// the image, not the whole box.
void TPaintBox::FlushDamage()
{
    flushQueued_ = false;
    QRegion region;
    for (const TRect& r : buffer_.Canvas()->TakeDamage()) region += QRect(r.left, r.top, r.Width(), r.Height());
    if (!region.isEmpty()) update(region);
}

void TPaintBox::Invalidate()
{
    dirty_ = true;
    update();
}

void TPaintBox::Repaint()
{
    dirty_ = true;
    Render();
    repaint();
    buffer_.Canvas()->TakeDamage();
}

// Never schedules a paint itself: a paint that did would be followed by
// another one for ever, with nothing changed.
void TPaintBox::Render()
{
    FitBuffer();
    if (!dirty_ || painting_) return;
    dirty_ = false;
    painting_ = true;
    if (OnPaint) RunGuarded(OnPaint);
    painting_ = false;
}

void TPaintBox::paintEvent(QPaintEvent* e)
{
    ++paints_;
    Render();
    // A paint of the whole box shows every change so far; what a paint of a
    // part leaves goes with the next.
    if (e->rect().contains(rect()))
        buffer_.Canvas()->TakeDamage();
    else
        ScheduleFlush();
    QPainter p(this);
    for (const QRect& r : e->region()) p.drawImage(r.topLeft(), buffer_.Image(), r);
}

void TPaintBox::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    dirty_ = true;
}

void TPaintBox::mousePressEvent(QMouseEvent* e)
{
    if (!HasMouseHandlers()) return QWidget::mousePressEvent(e);
    if (e->button() != Qt::LeftButton) return;
    clicked_ = true;
    const QPoint p = e->position().toPoint();
    if (OnMouseDown) RunGuarded([&] { OnMouseDown(p.x(), p.y()); });
}

void TPaintBox::mouseMoveEvent(QMouseEvent* e)
{
    if (!HasMouseHandlers()) return QWidget::mouseMoveEvent(e);
    const QPoint p = e->position().toPoint();
    if (OnMouseMove) RunGuarded([&] { OnMouseMove(p.x(), p.y()); });
}

void TPaintBox::mouseReleaseEvent(QMouseEvent* e)
{
    if (!HasMouseHandlers()) return QWidget::mouseReleaseEvent(e);
    if (e->button() != Qt::LeftButton) return;
    // A button released outside the box is no click: moving off is how the
    // user takes a press back.
    const bool inside = rect().contains(e->position().toPoint());
    if (OnMouseUp) RunGuarded(OnMouseUp);
    if (clicked_ && inside && OnClick) RunGuarded(OnClick);
    clicked_ = false;
}

void TPaintBox::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (!HasMouseHandlers()) return QWidget::mouseDoubleClickEvent(e);
    if (e->button() != Qt::LeftButton) return;
    clicked_ = false;
    if (OnDblClick) RunGuarded(OnDblClick);
}
