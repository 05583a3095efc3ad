#include "shell/MdiTile.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The least room in which project windows are worth placing.
const QSize kLeast(400, 300);

// The step between cascaded windows: a title bar's height.
int TitleStep(const std::vector<QMdiSubWindow*>& frames)
{
    int step = 0;
    for (QMdiSubWindow* frame : frames)
        if (frame->widget()) step = std::max(step, frame->widget()->geometry().top());
    return step > 0 ? step : 24;
}

}  // namespace

QRect ProjectRoom(const QRect& all, const std::vector<QRect>& covers)
{
    std::vector<int> lefts{all.left()}, rights{all.right() + 1}, tops{all.top()}, bottoms{all.bottom() + 1};
    std::vector<QRect> over;
    for (const QRect& c : covers)
        if (c.intersects(all)) {
            over.push_back(c);
            lefts.push_back(c.right() + 1);
            rights.push_back(c.left());
            tops.push_back(c.bottom() + 1);
            bottoms.push_back(c.top());
        }
    QRect best = all;
    long long bestArea = -1;
    for (int l : lefts)
        for (int r : rights)
            for (int t : tops)
                for (int b : bottoms) {
                    const QRect rect(l, t, r - l, b - t);
                    if (rect.width() < kLeast.width() || rect.height() < kLeast.height() || !all.contains(rect))
                        continue;
                    if (std::any_of(over.begin(), over.end(), [&rect](const QRect& c) { return c.intersects(rect); }))
                        continue;
                    const long long area = 1LL * rect.width() * rect.height();
                    if (area > bestArea) {
                        bestArea = area;
                        best = rect;
                    }
                }
    return best;
}

QPoint NewProjectPlace(const QMdiArea* area, const QRect& room, const QSize& size)
{
    std::vector<QMdiSubWindow*> shown;
    for (QMdiSubWindow* frame : area->subWindowList())
        if (frame->isVisible() && !frame->isMinimized()) shown.push_back(frame);
    const int step = TitleStep(shown);
    for (QPoint at = room.topLeft();
         at.x() + size.width() <= room.right() + 1 && at.y() + size.height() <= room.bottom() + 1;
         at += QPoint(step, step))
        if (std::none_of(shown.begin(), shown.end(), [at](QMdiSubWindow* f) { return f->pos() == at; })) return at;
    return room.topLeft();
}

void TileSubWindows(QMdiArea* area, const QRect& room)
{
    std::vector<QMdiSubWindow*> shown;
    for (QMdiSubWindow* frame : area->subWindowList(QMdiArea::CreationOrder))
        if (frame->isVisible() && !frame->isMinimized()) shown.push_back(frame);
    if (shown.empty()) return;
    const int count = int(shown.size());
    const int columns = int(std::ceil(std::sqrt(double(count))));
    const int rows = (count + columns - 1) / columns;
    for (int i = 0; i < count; ++i) {
        const int row = i / columns, column = i % columns;
        // The last row's windows share its whole width.
        const int inRow = row == rows - 1 ? count - row * columns : columns;
        const int left = room.width() * column / inRow, right = room.width() * (column + 1) / inRow;
        const int top = room.height() * row / rows, bottom = room.height() * (row + 1) / rows;
        if (shown[std::size_t(i)]->isMaximized()) shown[std::size_t(i)]->showNormal();
        shown[std::size_t(i)]->setGeometry(room.left() + left, room.top() + top, right - left, bottom - top);
    }
}

void CascadeSubWindows(QMdiArea* area, const QRect& room)
{
    std::vector<QMdiSubWindow*> shown;
    QMdiSubWindow* active = area->activeSubWindow();
    for (QMdiSubWindow* frame : area->subWindowList(QMdiArea::CreationOrder))
        if (frame->isVisible() && !frame->isMinimized() && frame != active) shown.push_back(frame);
    // The active window ends on top, where it was before.
    if (active && active->isVisible() && !active->isMinimized()) shown.push_back(active);
    if (shown.empty()) return;
    const int count = int(shown.size());
    // Each window moves by its title bar's height, so every title shows
    // above the next window.
    const int step = TitleStep(shown);
    // Half the area at least, so that a title reads; when more windows than
    // that room allows stack up, the next ones start again at the top.
    const int width =
        std::max(room.width() - (count - 1) * step, std::min(room.width(), std::max(room.width() / 2, 400)));
    const int height =
        std::max(room.height() - (count - 1) * step, std::min(room.height(), std::max(room.height() / 2, 300)));
    const int places = std::max(1, std::min(room.width() - width, room.height() - height) / step + 1);
    for (int i = 0; i < count; ++i) {
        QMdiSubWindow* frame = shown[std::size_t(i)];
        if (frame->isMaximized()) frame->showNormal();
        const int offset = (i % places) * step;
        frame->setGeometry(room.left() + offset, room.top() + offset, width, height);
        frame->raise();
    }
}
