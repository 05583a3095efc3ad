/*
 * Finds where a drawing left ink and counts the pixels of one colour, comparing raw scan lines
 * with colours converted by ColorToPixel. Rectangles exclude their right and bottom edges and are
 * not clipped, so callers must keep them inside the bitmap.
 */
#pragma once
// Small helpers for pixel checks on drawings.
#include <algorithm>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "tests/platform/gfx/GuiTestEnvironment.h"

// Bounding box of the pixels that differ from background; empty when none.
inline TRect InkBox(const TBitmap& b, TColor background, const TRect& within)
{
    // Starts inside out, so right stays below left until a pixel differs, even for a rectangle of
    // zero width. One differing pixel at (5, 7) gives (5, 7, 6, 8).
    TRect box(within.right, within.bottom, within.left - 1, within.top - 1);
    const std::uint32_t bg = ColorToPixel(background);
    for (int y = within.top; y < within.bottom; ++y)
        for (int x = within.left; x < within.right; ++x)
            if (b.ScanLine(y)[x] != bg) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box.right < box.left ? TRect() : box;
}

inline TRect InkBox(const TBitmap& b, TColor background)
{
    return InkBox(b, background, TRect(0, 0, b.Width(), b.Height()));
}

inline int CountColour(const TBitmap& b, TColor c, const TRect& r)
{
    const std::uint32_t p = ColorToPixel(c);
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) n += b.ScanLine(y)[x] == p;
    return n;
}
