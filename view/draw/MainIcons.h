#pragma once
// The pictures of the main window's icon list, which the camera and palette
// windows draw from: 0 the cursor (a cross-hair), 1 the minimum (a blue
// arrow down onto a floor), 2 the maximum (a red arrow up to a ceiling),
// 3 the average (a green bar between a lower and an upper mark) and 4 the
// external supply (a mains plug). Black outlines inside a light rim, so
// that each stands out on any background.
#include "platform/gfx/ImageList.h"

constexpr int MainIconSize = 16;
constexpr int MainIconCount = 5;

// Appends the five icons, white being their transparent colour; false,
// adding nothing, for a list of another size.
bool AddMainIcons(TImageList& list);
