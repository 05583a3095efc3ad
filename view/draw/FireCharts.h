#pragma once
// Pictures of the fire analysis: the heat-flux histogram of one averaged
// image, the fire power over the sequence, and a message in place of either.
#include <cstdint>

#include "core/records/ViewParams.h"
#include "platform/base/Types.h"
#include "platform/gfx/Canvas.h"
#include "view/draw/FireChartData.h"

// Palette entry of range k of a heat-flux histogram: the first range takes
// entry 0, the last 255; a single range takes the middle entry 127.
int FluxPaletteIndex(int k, int ranges);

// Histogram of the flux values (FLT_MAX = no value) in the palette of the
// view parameters (the first palette of the settings without them); pen and
// brush come back as they were. False, drawing nothing, for a missing canvas,
// rect, value array or range block, a negative count or a plot below 2
// pixels. A range block with no width or with ranges outside
// 1..MaxHistogramRanges draws the axes and count scale only.
bool DrawHeatFluxChart(TCanvas* canvas, const TRect* rect, const float* values, int count, const VViewParams* view,
                       const FluxRange* range);

// Fire power over the sequence: curve by sample number, time scale by the
// time stamps, the frame `current` marked when it is one of the samples.
// False under the same conditions as the heat-flux chart. Without samples,
// without positive power or with a zero time span the parts that would
// divide by it are left out; the frame and captions are always drawn.
bool DrawFirePowerChart(TCanvas* canvas, const TRect* rect, const FirePowerSample* samples, int count, int current);

// The rectangle in the button colour with text centred in "Arial" 12; false
// only for a missing canvas or rect.
bool DrawCenteredMessage(TCanvas* canvas, const TRect* rect, const AnsiString& text);
