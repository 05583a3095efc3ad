/*
 * Paints a tool-bar picture in code on a transparent 16 x 16 pixmap and returns it as an icon.
 * Shapes are laid down back to front, so later ones cover earlier ones, and pictures that show
 * paper share one helper for it.
 */
#include "view/ToolIcons.h"

#include <QPainter>
#include <QPixmap>

namespace {

const QColor Ink(40, 40, 40);
const QColor Paper(250, 250, 250);

// Sets pen and brush itself and leaves the grey line pen behind, so a caller that draws on must
// choose its own again. Text lines stop short of the bottom edge: y = 1, h = 10 gives rows 4, 6
// and 8.
void Sheet(QPainter& p, int x, int y, int w, int h)
{
    p.setPen(Ink);
    p.setBrush(Paper);
    p.drawRect(x, y, w, h);
    p.setPen(QColor(120, 120, 120));
    for (int line = y + 3; line < y + h - 1; line += 2) p.drawLine(x + 2, line, x + w - 2, line);
}

}  // namespace

QIcon DrawnToolIcon(ToolIcon kind)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    switch (kind) {
    case ToolIcon::Open:  // an open folder
        p.setPen(Ink);
        p.setBrush(QColor(222, 184, 80));
        p.drawPolygon(QPolygon({{1, 3}, {6, 3}, {7, 5}, {13, 5}, {13, 13}, {1, 13}}));
        p.setBrush(QColor(246, 214, 120));
        p.drawPolygon(QPolygon({{3, 8}, {15, 8}, {13, 13}, {1, 13}}));
        break;
    case ToolIcon::Save:  // a diskette
        p.setPen(Ink);
        p.setBrush(QColor(60, 90, 160));
        p.drawRect(1, 1, 13, 13);
        p.setBrush(Paper);
        p.drawRect(4, 1, 7, 5);
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(3, 9, 9, 5);
        break;
    case ToolIcon::Print:  // a printer with a sheet
        Sheet(p, 4, 1, 7, 6);
        p.setPen(Ink);
        p.setBrush(QColor(170, 170, 170));
        p.drawRect(1, 6, 13, 6);
        p.setBrush(Paper);
        p.drawRect(4, 10, 7, 4);
        break;
    case ToolIcon::Copy:  // two sheets
        Sheet(p, 1, 1, 8, 10);
        Sheet(p, 6, 5, 8, 10);
        break;
    case ToolIcon::Paste:  // a clipboard with a sheet
        p.setPen(Ink);
        p.setBrush(QColor(176, 128, 64));
        p.drawRect(1, 2, 10, 13);
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(4, 1, 4, 2);
        Sheet(p, 6, 6, 8, 9);
        break;
    }
    // The painter must let go of the pixmap before the icon takes it.
    p.end();
    return QIcon(pixmap);
}
