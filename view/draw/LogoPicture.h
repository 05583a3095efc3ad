#pragma once
// The logo of the main window's logo list, which the full-screen preview
// marks its top-right corner with: the program's name on a dark plate over a
// false-colour band, in a rounded outline.
#include "platform/gfx/ImageList.h"

constexpr int LogoWidth = 160;
constexpr int LogoHeight = 80;

// Appends the logo as image 0 of an empty list, the corners outside the
// plate transparent; false, adding nothing, for a list of another size.
bool AddLogoPicture(TImageList& list);
