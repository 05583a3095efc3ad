/*
 * Renders the built-in palettes as small colour strips: one routine fills a bitmap with a
 * palette's colours, converting each to the bitmap's pixel format, and the other runs through the
 * palettes and adds each strip to an image list.
 */
#include "view/draw/PaletteImages.h"

#include "core/settings/BuiltinPalettes.h"
#include "platform/gfx/Graphics.h"

bool BuiltinPaletteImage(int index, TBitmap* bitmap)
{
    const TColor* colours = BuiltinPaletteColours(index);
    if (!colours || !bitmap) return false;
    bitmap->SetSize(PaletteImageWidth, PaletteImageHeight);
    for (int y = 0; y < PaletteImageHeight; ++y) {
        std::uint32_t* row = bitmap->ScanLine(y);
        for (int x = 0; x < PaletteImageWidth; ++x) row[x] = ColorToPixel(colours[x]);
    }
    return true;
}

bool AddBuiltinPaletteImages(TImageList* list)
{
    if (!list || list->Width() != PaletteImageWidth || list->Height() != PaletteImageHeight) return false;
    TBitmap image;
    for (int i = 0; i < BuiltinPaletteCount; ++i) {
        BuiltinPaletteImage(i, &image);
        list->Add(&image);
    }
    return true;
}
