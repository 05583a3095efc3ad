#pragma once
// The colours of the camera windows' status lines, shown with SetFontColour.
#include "platform/forms/WidgetColour.h"
#include "platform/gfx/Graphics.h"

constexpr TColor StatusRed = clRed;
constexpr TColor StatusNavy = clNavy;
constexpr TColor StatusGreen = clGreen;
constexpr TColor StatusBlack = clBlack;
