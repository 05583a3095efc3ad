#pragma once
// A thermogram's photo as a 32-bit bitmap, for the photo preview, reports
// and blending.
#include "platform/gfx/Bitmap.h"

class VFoto;

// Sizes the bitmap to the photo and writes VFoto::GetPixel of every pixel
// into its scan lines (a photo without data comes out black at its stated
// size); false for a null bitmap or one that memory cannot hold.
bool CopyFotoToBitmap(const VFoto& foto, TBitmap* bitmap);
