#include "shell/DesktopFit.h"

#include <algorithm>

namespace {

// The start of a span of `size` within [low, high), as near to `start` as
// the range allows; 64-bit, so no stored value overflows.
std::int64_t FitSpan(std::int64_t start, std::int64_t size, std::int64_t low, std::int64_t high)
{
    return std::clamp(start, low, std::max(low, high - size));
}

} // namespace

TRect FitToDesktop(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height,
                   const TRect& desktop)
{
    const TRect area = desktop.IsEmpty() ? TRect(0, 0, 1024, 768) : desktop;
    const std::int64_t w = std::clamp<std::int64_t>(width, 0, area.Width());
    const std::int64_t h = std::clamp<std::int64_t>(height, 0, area.Height());
    const std::int64_t x = FitSpan(left, w, area.left, area.right);
    const std::int64_t y = FitSpan(top, h, area.top, area.bottom);
    return TRect(int(x), int(y), int(x + w), int(y + h));
}
