#pragma once
// The title bars of the multiple-document area's frames draw their titles
// from the left, after the icon, cut with an ellipsis at the right, as the
// desktop the program was designed for draws them: cascaded frames then
// show the start of every title in the strip that the next frame leaves.
// Qt's styles centre the title, which puts it under the next frame.
#include <QRect>

class QMdiSubWindow;

// Gives the frame the style that draws its title from the left; its
// buttons, frame and dragging stay the application style's.
void DrawTitleFromTheLeft(QMdiSubWindow* frame);

// Where the frame's title text lies in its title bar, in the frame's
// coordinates: from where the text starts to where it ends, cut to the
// label's room.
QRect TitleTextRect(const QMdiSubWindow& frame);

// How far from the frame's left edge its title bar shows enough of the
// title to read it: to the end of the whole title, or of its first
// characters and an ellipsis where it is longer.
int TitleStartWidth(const QMdiSubWindow& frame, int characters);
