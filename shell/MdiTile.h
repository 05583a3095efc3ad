#pragma once
// Tiling, cascading and placing the project windows inside the main
// window's client area, in the room that the windows above it leave.
#include <QRect>

#include <vector>

class QMdiArea;

// The room of the project windows inside all (the area's visible part, in
// its own coordinates): the largest rectangle of it clear of covers (the
// windows that lie over the area, in the same coordinates) when that is at
// least 400 x 300, else all of it.
QRect ProjectRoom(const QRect& all, const std::vector<QRect>& covers);

// Where a new project window of at most size goes in room: on a step of the
// cascade (a title bar's height down and right) where no shown window
// starts and over the start of no shown window's title bar (its icon and
// the first 160 pixels), the steps along the diagonal first, made smaller
// down to 400 x 300 near the room's far corner. Where the covers (the
// windows over the area, in its coordinates) reach into the room, none
// being clear of them, the place CascadeSubWindows would give it as one
// window more, on top, else another place of that cascade, on the same
// terms and with the start of its title clear of the covers. Where the
// room has no such place, a step anywhere in the area's visible part that
// the covers leave free. Where neither has one, the room is used up: a
// step taken by no other window, in the room's far corner where the
// cascade shrinks its windows, over the fewest title bars, also on further
// rounds a fraction of a step off the first; where every step in the room
// is taken, the area's free step that the covers cover least.
QRect NewProjectPlace(const QMdiArea* area, const QRect& room, const std::vector<QRect>& covers, const QSize& size);

// The area's shown, not minimised windows side by side in a grid of
// near-square cells over the room, in opening order, row by row.
// Unlike QMdiArea::tileSubWindows it never grows the area or the main
// window to give the windows more than their cells: a window whose minimum
// size is larger than its cell overlaps its neighbours instead.
void TileSubWindows(QMdiArea* area, const QRect& room);

// The area's shown, not minimised windows one over the other, each moved by
// a title bar's height from the one below, the active one on top: the start
// of every title shows (its icon and its first twelve characters, the whole
// title where shorter; no less than 160 pixels), and every window keeps at
// least half the room's size. More windows than one diagonal holds go into
// columns, each right of the starts of the titles before it, the windows
// shorter where they must (not below 400 x 300). Where the room holds
// fewer, or is no room clear of the covers (the windows over the area, in
// its coordinates), the title bars go where the covers leave them in sight,
// with smaller steps to the right down each column where that needs them,
// the windows reaching under the covers; else in the area's whole visible
// part when that keeps them in sight; else in columns of title bars one
// under the other down every part of the area the covers leave, the
// windows smaller where those parts lie low. Where nothing keeps every
// title in sight, the cascade that keeps most, the rest again over the
// first, offset.
void CascadeSubWindows(QMdiArea* area, const QRect& room, const std::vector<QRect>& covers);
