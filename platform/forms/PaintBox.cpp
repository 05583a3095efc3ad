#include "platform/forms/PaintBox.h"

#include <QPainter>

#include "platform/forms/Guard.h"

TPaintBox::TPaintBox(QWidget* parent) : QWidget(parent), buffer_(1, 1)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TCanvas* TPaintBox::Canvas()
{
    if (buffer_.Width() != std::max(width(), 1) || buffer_.Height() != std::max(height(), 1))
        buffer_.SetSize(std::max(width(), 1), std::max(height(), 1));
    if (!painting_) update();
    return buffer_.Canvas();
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

void TPaintBox::Render()
{
    Canvas();
    if (!dirty_ || painting_) return;
    dirty_ = false;
    painting_ = true;
    if (OnPaint) RunGuarded(OnPaint);
    painting_ = false;
}

void TPaintBox::paintEvent(QPaintEvent*)
{
    Render();
    QPainter p(this);
    p.drawImage(0, 0, buffer_.Image());
}

void TPaintBox::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    dirty_ = true;
}
