#pragma once
// The palettes the program brings along. They stand for the palette images
// of the main window: palette index i has id i + 1 and its colours are the
// top row of image i.
#include "core/PreferenceBlocks.h"
#include "platform/base/Types.h"

class TPreferences;

constexpr int BuiltinPaletteCount = 8;

// 256 colours (0x00BBGGRR, index 0 for the lowest temperature) of built-in
// palette index 0..BuiltinPaletteCount-1; null for any other index.
const TColor* BuiltinPaletteColours(int index);

// Language text 204019 ("Palette"), a blank and index + 1.
AnsiString BuiltinPaletteName(int index);

// When the settings hold no palette, adds every built-in palette in order
// with ids 1, 2, 3 ...; settings that hold palettes are left alone. Returns
// the number of palettes added.
int AddBuiltinPalettes(TPreferences& prefs);
