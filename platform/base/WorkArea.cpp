/*
 * Moves a window's rectangle back onto a screen when its title bar can't be reached. One pass over
 * the work areas returns the bounds untouched as soon as an area holds enough of the title bar,
 * and otherwise remembers the best area to clamp into.
 */
#include "platform/base/WorkArea.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// The part of the title bar that must stay on a screen to drag the window back.
constexpr int kGrip = 100;

// Works in 64 bits because differences of int coordinates and their products can exceed an int.
std::int64_t Overlap(const TRect& a, const TRect& b)
{
    std::int64_t w = std::int64_t(std::min(a.right, b.right)) - std::max(a.left, b.left);
    std::int64_t h = std::int64_t(std::min(a.bottom, b.bottom)) - std::max(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

// Squared gap between two rectangles that do not overlap.
std::int64_t Gap(const TRect& a, const TRect& b)
{
    std::int64_t dx = std::max<std::int64_t>({0, std::int64_t(b.left) - a.right, std::int64_t(a.left) - b.right});
    std::int64_t dy = std::max<std::int64_t>({0, std::int64_t(b.top) - a.bottom, std::int64_t(a.top) - b.bottom});
    return dx * dx + dy * dy;
}

bool TitleReachable(const TRect& bounds, const TRect& area)
{
    if (bounds.top < area.top || bounds.top >= area.bottom) return false;
    std::int64_t shared = std::int64_t(std::min(bounds.right, area.right)) - std::max(bounds.left, area.left);
    // A window narrower than the grip must lie within the area over its full width: one 60 wide
    // needs 60 shared, not 100.
    return shared >= std::min(kGrip, std::max(1, bounds.Width()));
}

}  // namespace

TRect FitToWorkAreas(const TRect& bounds, const std::vector<TRect>& workAreas)
{
    const TRect* nearest = nullptr;
    std::int64_t bestOverlap = 0, bestGap = std::numeric_limits<std::int64_t>::max();
    for (const TRect& area : workAreas) {
        if (area.IsEmpty()) continue;
        if (TitleReachable(bounds, area)) return bounds;
        std::int64_t overlap = Overlap(bounds, area);
        std::int64_t gap = overlap ? 0 : Gap(bounds, area);
        // Gaps count only until some area overlaps; from then on only a larger overlap replaces
        // the choice.
        if (overlap > bestOverlap || (bestOverlap == 0 && gap < bestGap)) {
            nearest = &area;
            bestOverlap = overlap;
            bestGap = gap;
        }
    }
    if (!nearest) return bounds;
    const TRect& area = *nearest;
    int width = std::clamp(bounds.Width(), 1, area.Width());
    int height = std::clamp(bounds.Height(), 1, area.Height());
    // The size is cut first so that the upper limit is not below the lower one, as clamp requires.
    // With an area from 0 to 1920, a window 400 wide at 1900 moves to 1520.
    int left = std::clamp(bounds.left, area.left, area.right - width);
    int top = std::clamp(bounds.top, area.top, area.bottom - height);
    return TRect(left, top, left + width, top + height);
}
