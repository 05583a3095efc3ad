#include "platform/forms/PaintBox.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/forms/Guard.h"

TPaintBox::TPaintBox(QWidget* parent) : QWidget(parent), buffer_(1, 1) { setAttribute(Qt::WA_OpaquePaintEvent); }

TCanvas* TPaintBox::Canvas()
{
    FitBuffer();
    if (!painting_) update();
    return buffer_.Canvas();
}

void TPaintBox::FitBuffer()
{
    if (buffer_.Width() != std::max(width(), 1) || buffer_.Height() != std::max(height(), 1))
        buffer_.SetSize(std::max(width(), 1), std::max(height(), 1));
}

void TPaintBox::Invalidate()
{
    dirty_ = true;
    update();
}

void TPaintBox::Repaint()
{
    Render();
    repaint();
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

void TPaintBox::paintEvent(QPaintEvent*)
{
    ++paints_;
    Render();
    QPainter p(this);
    p.drawImage(0, 0, buffer_.Image());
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
