#pragma once
// The two per-pixel tables of correction data as false-colour images centred
// in a bitmap.
#include <cstdint>

#include "core/device/NucData.h"
#include "platform/gfx/Bitmap.h"

// Gains low..high over the palette (256 colours, 0x00BBGGRR); a gain with bit
// 15 set (a pixel shown as defective) in red. The bitmap is filled with the
// button colour first, the image framed black and white and cut at the
// bitmap's edges. False, drawing nothing, for a missing bitmap or palette or
// high <= low; true otherwise, also without correction data or with tables
// of a size no detector has (the background alone).
bool DrawNucGainMap(TBitmap* bitmap, const VNucData* nuc, int low, int high, const std::uint32_t* palette);
// The signed offsets low..high over the palette, without marking.
bool DrawNucOffsetMap(TBitmap* bitmap, const VNucData* nuc, int low, int high, const std::uint32_t* palette);
