#pragma once
// The palettes the program brings along. They stand for the palette images
// of the main window: palette index i has id i + 1 and its colours are the
// top row of image i.
#include <functional>

#include "core/settings/PreferenceBlocks.h"
#include "platform/base/Types.h"

class TPreferences;

constexpr int BuiltinPaletteCount = 8;

// 256 colours (0x00BBGGRR, index 0 for the lowest temperature) of built-in
// palette index 0..BuiltinPaletteCount-1; null for any other index.
const TColor* BuiltinPaletteColours(int index);

// Language text 204019 ("Palette"), a blank and index + 1.
AnsiString BuiltinPaletteName(int index);

// When the settings hold no palette, adds count palettes in order with ids
// 1, 2, 3 ... and names BuiltinPaletteName; coloursOf(i, colours) gives the
// 256 colours of palette i. Settings that hold palettes are left alone.
// Returns the number of palettes added.
int AddBuiltinPalettes(TPreferences& prefs, int count, const std::function<void(int, TColor*)>& coloursOf);
// The same with the colours of the table above.
int AddBuiltinPalettes(TPreferences& prefs);
