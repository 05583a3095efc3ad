#pragma once
// Frame and coordinate scale round an image drawn on a canvas.
#include "platform/base/Types.h"
#include "platform/gfx/Canvas.h"

// The scale step for a candidate distance: the first rung of the ladder
// above the candidate (pixels 1, 2, 5, 10, 20, 40, 80, then 240; length
// units 0.0001 .. 100000), with the decimals its labels need.
float OutlineScaleStep(float candidate, bool lengthUnits, int& decimals);

// Draws a two-line frame round screenRect and ticks with labels on all four
// sides for the part imageRect of the image shown there. The scale is in
// image pixels, or with drawUnit 1 in the length unit (0 mm, 1 cm, 2 m,
// 3 inch, 4 foot) from pixelPitch millimetres per pixel. The caller chooses
// the font; pen and brush are handed back as they were, the font colour is
// left black. Nothing for an empty screen rectangle; only the frame for an
// empty image rectangle or a scale without extent.
void DrawImageOutline(TCanvas* canvas, const TRect* screenRect, const TRect* imageRect, float pixelPitch, byte drawUnit,
                      byte lengthUnit);

// The same with the drawing unit and length unit of the settings (Options
// menu: GeneralPrefs.ImageUnit and DistUnit).
void DrawImageOutline(TCanvas* canvas, const TRect* screenRect, const TRect* imageRect, float pixelPitch);
