#pragma once
// The 11 x 11 marks of the main window's box list: the visibility of areas
// in the selected-areas list (0 an empty box for hidden, 2 a ticked box for
// visible, 8 a ticked box on blue for all visible, 9 a grey tick for some
// visible) and the steps of the report wizard (0 current, 1 an arrow for a
// coming step, 4 a green tick for a done one). 3 and 5..7 are the crossed
// and greyed variants. Drawn here, white being transparent.
#include "platform/gfx/ImageList.h"

constexpr int BoxIconSize = 11;
constexpr int BoxIconCount = 10;

// Appends the ten marks; false, adding nothing, for a list of another size.
bool AddBoxIcons(TImageList& list);
