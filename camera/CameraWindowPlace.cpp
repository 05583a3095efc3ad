/*
 * Tries the places around the main window in turn and returns the first that fits.
 */
#include "camera/CameraWindowPlace.h"

#include <algorithm>

QPoint CameraWindowPlace(const QRect& work, const QRect& mainFrame, int barsBottom, const QSize& outer)
{
    // QRect::right() is the last column inside, hence + 1: columns 0 to 1919 and a width of 400
    // give 1520. The max keeps clamp's bounds in order.
    const int lastLeft = std::max(work.left(), work.right() + 1 - outer.width());
    const int lastTop = std::max(work.top(), work.bottom() + 1 - outer.height());
    const int top = std::clamp(mainFrame.top(), work.top(), lastTop);
    if (mainFrame.right() + 1 >= work.left() && mainFrame.right() + 1 <= lastLeft) return {mainFrame.right() + 1, top};
    const int left = std::clamp(mainFrame.left(), work.left(), lastLeft);
    const int below = std::max(barsBottom, work.top());
    if (below <= lastTop) return {left, below};
    if (mainFrame.left() - outer.width() >= work.left()) return {mainFrame.left() - outer.width(), top};
    return {left, lastTop};
}
