#pragma once
// Window rectangles from the settings file made safe to show: any 32-bit
// values may be stored there, and Qt's rectangle arithmetic overflows on
// values near the ends of the int range.
#include <cstdint>

#include "platform/base/Types.h"

// The stored rectangle moved and shrunk onto the desktop: width and height
// within 0 and the desktop's, the position such that the whole rectangle
// lies on it. An empty desktop stands for the 1024 x 768 screen the
// default layout was made for.
TRect FitToDesktop(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height,
                   const TRect& desktop);
