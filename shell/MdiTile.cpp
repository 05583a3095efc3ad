#include "shell/MdiTile.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>
#include <cmath>
#include <vector>

void TileSubWindows(QMdiArea* area)
{
    std::vector<QMdiSubWindow*> shown;
    for (QMdiSubWindow* frame : area->subWindowList(QMdiArea::CreationOrder))
        if (frame->isVisible() && !frame->isMinimized()) shown.push_back(frame);
    if (shown.empty()) return;
    const int count = int(shown.size());
    const int columns = int(std::ceil(std::sqrt(double(count))));
    const int rows = (count + columns - 1) / columns;
    const QRect all = area->viewport()->rect();
    for (int i = 0; i < count; ++i) {
        const int row = i / columns, column = i % columns;
        // The last row's windows share its whole width.
        const int inRow = row == rows - 1 ? count - row * columns : columns;
        const int left = all.width() * column / inRow, right = all.width() * (column + 1) / inRow;
        const int top = all.height() * row / rows, bottom = all.height() * (row + 1) / rows;
        if (shown[std::size_t(i)]->isMaximized()) shown[std::size_t(i)]->showNormal();
        shown[std::size_t(i)]->setGeometry(left, top, right - left, bottom - top);
    }
}

void CascadeSubWindows(QMdiArea* area)
{
    std::vector<QMdiSubWindow*> shown;
    QMdiSubWindow* active = area->activeSubWindow();
    for (QMdiSubWindow* frame : area->subWindowList(QMdiArea::CreationOrder))
        if (frame->isVisible() && !frame->isMinimized() && frame != active) shown.push_back(frame);
    // The active window ends on top, where it was before.
    if (active && active->isVisible() && !active->isMinimized()) shown.push_back(active);
    if (shown.empty()) return;
    const int count = int(shown.size());
    const QRect all = area->viewport()->rect();
    // Each window moves by its title bar's height, so every title shows
    // above the next window.
    int step = 0;
    for (QMdiSubWindow* frame : shown)
        if (frame->widget()) step = std::max(step, frame->widget()->geometry().top());
    if (step <= 0) step = 24;
    // Half the area at least, so that a title reads; when more windows than
    // that room allows stack up, the next ones start again at the top.
    const int width = std::max(all.width() - (count - 1) * step, std::min(all.width(), std::max(all.width() / 2, 400)));
    const int height =
        std::max(all.height() - (count - 1) * step, std::min(all.height(), std::max(all.height() / 2, 300)));
    const int places = std::max(1, std::min(all.width() - width, all.height() - height) / step + 1);
    for (int i = 0; i < count; ++i) {
        QMdiSubWindow* frame = shown[std::size_t(i)];
        if (frame->isMaximized()) frame->showNormal();
        const int offset = (i % places) * step;
        frame->setGeometry(all.left() + offset, all.top() + offset, width, height);
        frame->raise();
    }
}
