#pragma once
// Finding a place for a window among others on the screen: clear of them
// where the area has room, else where it covers least of what matters.
#include <optional>
#include <vector>

#include "platform/base/Types.h"

// The space kept between neighbouring windows.
inline constexpr int kWindowGap = 2;

bool Overlaps(const TRect& a, const TRect& b);
bool Inside(const TRect& r, const TRect& area);

// A window already on the screen that another must keep off: how much a
// pixel of it covered counts (a window whose contents the user reads counts
// more than a frame or a tool bar).
struct Obstacle {
    TRect rect;
    int weight = 1;
    // A part inside a window's frame (what its user reads): no edge to try
    // a place beside.
    bool part = false;
};

// Where a window that wants the place want goes: there when that lies in the
// area clear of every obstacle, else at the nearest free place beside or
// below an obstacle or at the area's right edge, with more also above or
// in line with an obstacle or at the area's other edges; not above top
// unless want is. A move sideways costs twice a move down, so a window
// rather stays in its column. None where the area has no free place.
std::optional<TRect> FreePlace(const TRect& want, const std::vector<TRect>& obstacles, const TRect& area, int top,
                               bool more = true);

// The place in the area, among the same ones, where the window covers the
// least weight of the obstacles, the nearest of those; want moved into the
// area when it is larger than the area. A window with a part of its own
// that must stay in sight (ownPart, its rectangle relative to the window's
// top-left) counts each obstacle over that part by ownPart's weight too.
TRect LeastCoverPlace(const TRect& want, const std::vector<Obstacle>& obstacles, const TRect& area,
                      const Obstacle& ownPart = {});

// The area of a and b's common part.
long long Covered(const TRect& a, const TRect& b);

// want at most as large as the area and moved into it.
TRect IntoArea(const TRect& want, const TRect& area);
