#include "shell/MdiTile.h"

#include <QMdiArea>
#include <QMdiSubWindow>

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
