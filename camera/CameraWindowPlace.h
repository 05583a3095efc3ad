#pragma once
// Where the camera window opens: a window of its own that leaves the main
// window's menus and tool bars free where the screen allows.
#include <QPoint>
#include <QRect>
#include <QSize>

#include "platform/forms/MainBars.h"

// The top-left corner of a window frame of size outer in the work area:
// right of the main window where it fits there, else below the main
// window's menus and tool bars (whose lowest row is barsBottom - 1) from
// the main window's left edge, else left of the main window; where none
// fits, as low as the work area allows, covering as little of the bars as
// it can.
QPoint CameraWindowPlace(const QRect& work, const QRect& mainFrame, int barsBottom, const QSize& outer);
