#pragma once
// Pictures of the built-in palettes: 256 x 8 pixels each, colour k in
// column k, as the main window's palette image list holds them.
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/ImageList.h"

constexpr int PaletteImageWidth = 256;
constexpr int PaletteImageHeight = 8;

// The picture of built-in palette index into bitmap (resized); false for an
// index outside the built-in palettes or a missing bitmap.
bool BuiltinPaletteImage(int index, TBitmap* bitmap);

// Appends the picture of every built-in palette, in order, to a list of
// 256 x 8 images; false for a missing list or one of another size.
bool AddBuiltinPaletteImages(TImageList* list);
