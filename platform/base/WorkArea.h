#pragma once
// Keeping a window where the user can reach it.
#include <vector>

#include "platform/base/Types.h"

// A window's outer rectangle as it may be shown on screens whose usable
// rectangles are workAreas: unchanged while its top edge (the title bar) lies
// in one of them over a grip's width, else moved - and cut to size when it is
// larger - onto the nearest one: the one it overlaps most, or, overlapping
// none, the one closest to it. Without work areas it stays as it is.
TRect FitToWorkAreas(const TRect& bounds, const std::vector<TRect>& workAreas);
