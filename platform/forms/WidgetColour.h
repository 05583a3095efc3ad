#pragma once
// Colours of the program (TColor, system colours included) on Qt widgets.
#include <QColor>

#include "platform/gfx/Graphics.h"

class QLabel;

// The colour as drawn: system colours in the fixed scheme of ColorToRGB.
QColor ToQColor(TColor colour);

// The text colour of a label. clWindowText and clGrayText follow the
// application's palette (window text, enabled and disabled) as the
// surrounding widgets do; other colours go through ToQColor. A label that
// already shows the colour is left alone.
void SetFontColour(QLabel* label, TColor colour);
