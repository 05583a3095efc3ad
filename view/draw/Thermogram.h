#pragma once
// The thermogram renderer: a buffer of temperatures (or sample counts) to
// false-colour pixels of a 32-bit bitmap through the record's palette, with
// the isotherm band and the photo display modes of the view parameters.
#include <cstddef>

#include "core/records/ViewParams.h"
#include "platform/base/Types.h"
#include "platform/gfx/Bitmap.h"

class VFoto;
class VQuirnRecord;
class VTempBuffer;
class VViewParams;

// What the renderer reads of a thermogram, gathered by the caller.
struct ThermogramSource {
    int FrameWidth = 0;  // row stride of the values and width of the picture
    int FrameHeight = 0;
    byte DataMode = 0;  // 2: raw detector samples (14-bit counts)
    float TMin = 0;     // the calibration's measuring range
    float TMax = 0;
    const VViewParams* View = nullptr;
    const VFoto* Foto = nullptr;      // null or empty: no photo
    const TColor* Palette = nullptr;  // 256 colours, 0x00BBGGRR
};

// The sample counts a picture of codes maps to the palette's ends: those
// that low and high of the measuring range tmin..tmax stand for in the count
// range of dataMode (2: 14-bit, else 16-bit); the whole count range without
// a measuring range. The scale every legend of codes shows.
struct SampleCountRange {
    int Low = 0, High = 0;
};
SampleCountRange CountsOfRange(float low, float high, float tmin, float tmax, byte dataMode);
// A value of the measuring range that CountsOfRange maps to count: the
// middle of the values that truncate to it, so the float's rounding cannot
// step to a neighbour; an end of the range for a count past it, and tmin
// without a measuring range, where no value names a count.
float ValueOfCount(int count, float tmin, float tmax, byte dataMode);
// The record's view parameters with the sub-range in the scale of the values
// displayType gives: as they are for temperatures (0), in sample counts of
// the current frame's data mode for any other.
VViewParams ShownScaleView(const VQuirnRecord& record, byte displayType);

// The word written for a pixel without value.
constexpr std::uint32_t NoValuePixel = 0xA0A0A0;

// Maps values (row y, column x at y * FrameWidth + x) into the bitmap over
// the rows and columns that frame, bitmap and values have in common; other
// pixels are left alone. displayType 0: the values are temperatures; any
// other: sample counts of the frame's data mode, mapped through the
// measuring range. Nothing without bitmap, view, palette or values.
void DrawThermogramValues(TBitmap* bitmap, const ThermogramSource& source, const float* values, std::size_t count,
                          byte displayType);

// One buffer of the record's current frame into the bitmap, through the
// palette the record's view parameters name (ThermogramPalette), with the
// record's calibration limits and photo; the buffer's rows are read with the
// frame's width as stride. displayType is the project window's: 0
// temperatures, 1..5 sample planes. Nothing without bitmap, record, buffer
// or current frame.
void DrawThermogram(TBitmap* bitmap, VQuirnRecord* record, const VTempBuffer* buffer, unsigned char displayType);

// The palette that view parameters name among the settings' palettes (the
// first one for an unknown id), the first built-in palette when the settings
// hold none.
const TColor* ThermogramPalette(const VViewParams& view);
