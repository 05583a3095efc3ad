#pragma once
// Tiling and cascading the project windows inside the main window's client area.
class QMdiArea;

// The area's shown, not minimised windows side by side in a grid of
// near-square cells over the visible area, in opening order, row by row.
// Unlike QMdiArea::tileSubWindows it never grows the area or the main
// window to give the windows more than their cells: a window whose minimum
// size is larger than its cell overlaps its neighbours instead.
void TileSubWindows(QMdiArea* area);

// The area's shown, not minimised windows one over the other, each moved by
// a title bar's height from the one below, the active one on top: every
// title shows, and every window keeps at least half the area's size.
void CascadeSubWindows(QMdiArea* area);
