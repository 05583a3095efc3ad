#pragma once
#include "platform/gfx/Canvas.h"

// Handle of an area's vertex or point at (x, y): kinds 1-4 squares, 5-8
// circles, any other non-zero kind a small black square, 0 nothing. False
// only for a missing canvas.
bool DrawMarker(TCanvas* canvas, int x, int y, char kind);
