#pragma once
// How temperatures map to palette colours: the interactive scale of the
// palette window and the plain legend of exports and prints.
#include <optional>
#include "platform/base/Types.h"
#include "platform/gfx/Canvas.h"

class VCalib;
class VFrame;
class VViewParams;

// Parts of the scale, as DrawPaletteScale highlights them and
// HitTestPaletteScale reports them.
enum : byte {
    psNothing = 0,
    psLowMarker = 1,
    psHighMarker = 2,
    psRangeBar = 3,
    psColourBar = 4,
    psLowText = 5,
    psHighText = 6,
    psLowLabel = 7,
    psHighLabel = 8,
};

// The scale in its fixed geometry (frames at columns 27/42 and 53/68, rows
// 7..264): the palette over the display sub-range, where that sub-range lies
// in the calibration's measuring range, the two markers, the value texts and
// ticks, with selectedPart highlighted. Without a palette, or for an empty
// or reversed sub-range, the bars stay empty. Values are degrees Celsius as
// stored. True, also when something is missing and nothing is drawn.
// codes: the data mode of a picture of codes, whose labels then give the
// sample counts the temperatures stand for (as the picture maps them) and
// no tick scale; none for a picture of temperatures.
bool DrawPaletteScale(TCanvas* canvas, const TColor* palette, const VCalib* calibration, const VViewParams* view,
                      byte selectedPart, std::optional<byte> codes = std::nullopt);

// The codes argument of a scale whose values are shown in unit (a shown
// unit): the frame's data mode for codes, none for temperatures or without
// a frame. The entry popup on a scale takes the same.
std::optional<byte> ScaleCodes(byte unit, const VFrame* frame);

// The part of the scale at (x, y), for a measuring range tmin..tmax; with
// tmax <= tmin the markers sit where DrawPaletteScale puts them then.
byte HitTestPaletteScale(const VViewParams* view, float tmin, float tmax, int x, int y);

// A colour bar with the unit caption, the sub-range ends in red and a tick
// scale in unit (a shown unit: codes get no caption), inside rect. False, drawing
// nothing, when something is missing or the rectangle is too small for
// three labels; an empty or reversed sub-range gets the bar and its end
// labels but no ticks.
bool DrawTemperatureLegend(TCanvas* canvas, const TRect* rect, const TColor* palette, const VViewParams* view,
                           byte unit);
