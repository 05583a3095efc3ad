#pragma once
// The pictures of the coldest- and hottest-pixel markers, as the main
// window's marker image list holds them: image 0 a blue arrow pointing down
// onto the coldest pixel, image 1 a red arrow rising from the hottest one.
// Each has a black outline inside a light rim, so that it stands out on
// every palette, dark or light, blue or red.
#include "platform/gfx/ImageList.h"

constexpr int TemperatureIconWidth = 12;
constexpr int TemperatureIconHeight = 20;
// The icon pixel that DrawMinMaxMarkers puts on the marked pixel.
constexpr int TemperatureIconTipX = 4;
constexpr int TemperatureIconTipY = 16;

// Appends the minimum and the maximum icon, white being their transparent
// colour; false, adding nothing, for a list of another size.
bool AddTemperatureIcons(TImageList& list);
