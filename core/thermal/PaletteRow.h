#pragma once
// Colours of a row of palette entries: the last step of every false-colour
// rendering. Entries 0..255 are the palette's colours, 256 and 257 two more
// words (no value, isotherm).
#include <cstdint>

constexpr int PaletteRowEntries = 258;

// out[x] = palette[entries[x]] for x < n; every entry is 0..257.
void PaletteRow(const std::uint32_t* palette, const std::int32_t* entries, std::uint32_t* out, int n);
