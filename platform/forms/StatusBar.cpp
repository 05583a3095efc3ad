/*
 * Paints the whole bar into surface_ and then copies that image to the widget. Render draws frames
 * and texts with a painter and afterwards hands the owner-drawn panels to OnDrawPanel; Repaint and
 * paintEvent both go through it. Adding a panel or changing a text only asks for an update, so
 * several changes in a row can end in one painting.
 */
#include "platform/forms/StatusBar.h"

#include <QPainter>

#include "platform/forms/Guard.h"

TStatusBar::TStatusBar(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(fontMetrics().height() + 8);
    // paintEvent covers the widget with the back buffer, so Qt need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

int TStatusBar::AddPanel(int width, Alignment align, bool ownerDraw)
{
    panels_.push_back({width, align, ownerDraw, {}});
    update();
    return int(panels_.size()) - 1;
}

void TStatusBar::SetPanelText(int index, const std::string& text)
{
    // at throws std::out_of_range for an index without a panel, negative ones included.
    panels_.at(size_t(index)).Text = text;
    update();
}

TRect TStatusBar::PanelRect(int index) const
{
    int left = 0;
    for (int i = 0; i < index; ++i) left += panels_[size_t(i)].Width;
    int right = left + panels_.at(size_t(index)).Width;
    // With panels of 100 and 50 in a bar 400 wide, the last spans 100 to 400; in a bar narrower
    // than the panels it keeps its 50.
    if (index == PanelCount() - 1 && right < width()) right = width();
    return TRect(left, 0, right, height());
}

void TStatusBar::Render()
{
    // At least 1 x 1, because a QPainter cannot begin on a null image.
    if (surface_.size() != size() || surface_.format() != QImage::Format_RGB32)
        surface_ = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    QColor face = palette().color(QPalette::Button);
    surface_.fill(face);
    {
        // The block ends this painter before OnDrawPanel gets the same image to draw on.
        QPainter p(&surface_);
        p.setFont(font());
        for (int i = 0; i < PanelCount(); ++i) {
            const Panel& panel = panels_[size_t(i)];
            TRect r = PanelRect(i);
            QRect q(r.left, r.top, r.Width(), r.Height());
            p.setPen(palette().color(QPalette::Mid));
            // drawRect's outline is one pixel wider than the rectangle given: a first panel 50
            // wide is framed in columns 0 to 48, and column 49 stays free.
            p.drawRect(q.adjusted(0, 1, -2, -1));
            if (panel.OwnerDraw) continue;
            p.setPen(palette().color(QPalette::ButtonText));
            int flags = Qt::AlignVCenter | (panel.Align == Alignment::Center  ? Qt::AlignHCenter
                                            : panel.Align == Alignment::Right ? Qt::AlignRight
                                                                              : Qt::AlignLeft);
            p.drawText(q.adjusted(3, 0, -4, 0), flags, QString::fromStdString(panel.Text));
        }
    }
    for (int i = 0; i < PanelCount(); ++i) {
        if (!panels_[size_t(i)].OwnerDraw || !OnDrawPanel) continue;
        TRect r = PanelRect(i);
        // The panel's inside, within its bevel.
        TRect inner(r.left + 1, r.top + 2, r.right - 2, r.bottom - 2);
        RunGuarded([&] { OnDrawPanel(surface_, i, inner); });
    }
}

void TStatusBar::Repaint()
{
    // repaint does nothing while the widget is hidden, so rendering here keeps Surface() current
    // then as well.
    Render();
    repaint();
}

void TStatusBar::paintEvent(QPaintEvent*)
{
    Render();
    QPainter p(this);
    p.drawImage(0, 0, surface_);
}

void TStatusBar::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    update();
}
