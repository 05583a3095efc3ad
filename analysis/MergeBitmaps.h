#pragma once
// Bitmap helpers of the merge window's drawing and workspace.
#include <cstdint>
#include <vector>

#include "core/settings/Preferences.h"
#include "platform/gfx/Bitmap.h"

// A palette's colours in scan-line order (red and blue exchanged).
inline void ScanLinePalette(const PaletteEntry& entry, std::uint32_t* out)
{
    for (int i = 0; i < PaletteEntry::ColourCount; ++i) {
        const TColor c = entry.Colours[i];
        out[i] = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    }
}

// The bitmap's scan lines, top to bottom.
inline std::vector<std::uint32_t*> RowsOf(TBitmap& bitmap)
{
    std::vector<std::uint32_t*> rows(std::size_t(bitmap.Height()));
    for (int y = 0; y < bitmap.Height(); ++y) rows[std::size_t(y)] = bitmap.ScanLine(y);
    return rows;
}
