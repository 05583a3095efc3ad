#pragma once
// A frame of the multiple-document area finds the title-bar button under
// the pointer only when the pointer moves: a press with no move before it
// at its point (the frame came up under a still pointer, or a message box
// or a busy spell took the pointer away and gave it back) went to what the
// last move had found, or to nothing, so a click on the close box was
// lost. Here every press first moves the pointer to its own point.
class QMdiSubWindow;

void AimPressesAtTheirPoint(QMdiSubWindow* frame);
