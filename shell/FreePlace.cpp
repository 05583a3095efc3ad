/*
 * Places a window by trying a limited set of positions instead of searching the screen pixel by
 * pixel. Candidates collects lefts and tops from the wanted place, the area and the obstacles'
 * edges, and both searches go through all pairs of them. FreePlace discards pairs that hit an
 * obstacle and keeps the nearest of the rest, so it may find none. LeastCoverPlace first fits the
 * window into the area, then weighs how much each pair covers and uses distance to settle ties, so
 * it has a result in any case.
 */
#include "shell/FreePlace.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

// The comparisons are strict, so rectangles that merely share an edge do not overlap.
bool Overlaps(const TRect& a, const TRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool Inside(const TRect& r, const TRect& area)
{
    return r.left >= area.left && r.top >= area.top && r.right <= area.right && r.bottom <= area.bottom;
}

// The size is cut down before the position is limited; otherwise the upper bound given to
// std::clamp could fall below the lower one, which it does not allow. In an area from 0 to 1000, a
// window from 900 to 1200 moves to 700.
TRect IntoArea(const TRect& want, const TRect& area)
{
    const int w = std::min(want.Width(), area.Width()), h = std::min(want.Height(), area.Height());
    const int x = std::clamp(want.left, area.left, area.right - w);
    const int y = std::clamp(want.top, area.top, area.bottom - h);
    return TRect(x, y, x + w, y + h);
}

namespace {

// The lefts and tops worth trying for a window of want's size: its own,
// the area's right edge and those beside every obstacle; with more, also
// the area's other edges and those in line with or above every obstacle.
void Candidates(const TRect& want, const std::vector<TRect>& obstacles, const TRect& area, int top, bool more,
                std::vector<int>& xs, std::vector<int>& ys)
{
    const int w = want.Width(), h = want.Height();
    xs = {want.left, area.right - w - 4};
    ys = {want.top, top};
    if (more) {
        xs.insert(xs.end(), {area.left, area.right - w});
        ys.push_back(area.bottom - h);
    }
    for (const TRect& o : obstacles) {
        // For a window 200 wide and an obstacle from 100 to 300 these two give -102 and 302. Lefts
        // outside the area are not filtered here; the callers drop them with Inside.
        xs.push_back(o.left - kWindowGap - w);
        xs.push_back(o.right + kWindowGap);
        ys.push_back(o.bottom + kWindowGap);
        ys.push_back(o.top);
        if (more) {
            xs.push_back(o.left);
            ys.push_back(o.top - kWindowGap - h);
        }
    }
}

long long Distance(const TRect& r, const TRect& want)
{
    // Moving 100 pixels sideways costs 200, so a place 150 pixels further down is preferred to it.
    return 2LL * std::abs(r.left - want.left) + std::abs(r.top - want.top);
}

}  // namespace

long long Covered(const TRect& a, const TRect& b)
{
    const long long w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const long long h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    // Both sides must be checked: for rectangles apart in both directions the two differences are
    // negative, and their product would look like a real area.
    return w > 0 && h > 0 ? w * h : 0;
}

std::optional<TRect> FreePlace(const TRect& want, const std::vector<TRect>& obstacles, const TRect& area, int top,
                               bool more)
{
    std::vector<int> xs, ys;
    Candidates(want, obstacles, area, top, more, xs, ys);
    std::optional<TRect> best;
    long long bestCost = LLONG_MAX;
    for (int x : xs)
        for (int y : ys) {
            const TRect r(x, y, x + want.Width(), y + want.Height());
            // The window keeps its full size here, so one larger than the area fits nowhere. A top
            // above the limit passes only if it is the wanted one.
            if (!Inside(r, area) || (y < top && y != want.top)) continue;
            // Tests for real overlap, not for the gap: a position keeps its distance from the
            // obstacle it was derived from but may touch another.
            if (std::any_of(obstacles.begin(), obstacles.end(), [&r](const TRect& o) { return Overlaps(r, o); }))
                continue;
            // The strict comparison keeps the earlier candidate on equal cost. The wanted place
            // costs 0, so it wins whenever it is free.
            if (const long long cost = Distance(r, want); cost < bestCost) {
                bestCost = cost;
                best = r;
            }
        }
    return best;
}

TRect LeastCoverPlace(const TRect& want, const std::vector<Obstacle>& obstacles, const TRect& area,
                      const Obstacle& ownPart)
{
    const TRect inside = IntoArea(want, area);
    std::vector<TRect> rects;
    for (const Obstacle& o : obstacles) rects.push_back(o.rect);
    std::vector<int> xs, ys;
    // Passing the area's own top means there is no extra upper limit in this search.
    Candidates(inside, rects, area, area.top, true, xs, ys);
    TRect best = inside;
    long long bestCover = LLONG_MAX, bestDistance = LLONG_MAX;
    for (int x : xs)
        for (int y : ys) {
            const TRect r(x, y, x + inside.Width(), y + inside.Height());
            if (!Inside(r, area)) continue;
            // Moves the window's own part from window coordinates to the tried position.
            const TRect part(x + ownPart.rect.left, y + ownPart.rect.top, x + ownPart.rect.right, y + ownPart.rect.bottom);
            long long cover = 0;
            for (const Obstacle& o : obstacles) {
                cover += o.weight * Covered(r, o.rect);
                // The part's cover comes on top of the window's. An obstacle of weight 3 covered
                // over 1000 pixels counts 3000; if 400 of them lie under a part of weight 2,
                // another 800 are added.
                if (!ownPart.rect.IsEmpty()) cover += ownPart.weight * Covered(part, o.rect);
            }
            // Measured from the place first asked for, not from the one already moved into the
            // area.
            const long long distance = Distance(r, want);
            if (cover < bestCover || (cover == bestCover && distance < bestDistance)) {
                bestCover = cover;
                bestDistance = distance;
                best = r;
            }
        }
    return best;
}
