/*
 * Lays out tool bars in the order AddBand received them. Place walks the visible bands once and
 * serves two uses: sizeHint measures with it and Relayout moves the bands with it, so both agree
 * on the height. Adding a band or resizing the widget runs Relayout.
 */
#include "shell/CoolBar.h"

#include <QContextMenuEvent>

#include <algorithm>

TCoolBar::TCoolBar(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TCoolBar::AddBand(QToolBar* band)
{
    band->setParent(this);
    band->setMovable(false);
    band->setFloatable(false);
    bands_.push_back(band);
    Relayout();
}

QToolBar* TCoolBar::BandAt(int position) const
{
    return position >= 0 && position < BandCount() ? bands_[std::size_t(position)] : nullptr;
}

int TCoolBar::Place(int width, bool move) const
{
    int x = 0, y = 0, rowHeight = 0;
    for (QToolBar* band : bands_) {
        if (band->isHidden()) continue;
        const QSize size = band->sizeHint();
        // At width 300, bands of 200 and 150 take two rows; x > 0 lets a band wider than the bar
        // stay on its row.
        if (x > 0 && x + size.width() > width) {
            x = 0;
            y += rowHeight;
            rowHeight = 0;
        }
        if (move) band->setGeometry(x, y, size.width(), size.height());
        x += size.width();
        rowHeight = std::max(rowHeight, size.height());
    }
    return y + rowHeight;
}

void TCoolBar::Relayout()
{
    const int height = Place(width(), true);
    if (height != this->height()) setFixedHeight(height);
    updateGeometry();
}

QSize TCoolBar::sizeHint() const { return {width(), Place(width(), false)}; }

void TCoolBar::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Relayout();
}

void TCoolBar::contextMenuEvent(QContextMenuEvent* e)
{
    if (OnContextMenu) OnContextMenu(e->globalPos());
}
