#pragma once
// The temperature profile along a line area as a curve.
#include "core/records/ChartRecords.h"
#include "platform/base/Types.h"
#include "platform/gfx/Canvas.h"

// Entries FirstIndex..LastIndex of the profile across the plot against the
// chart's temperature range (labels in stored degrees, the unit named in the
// captions), with curve, marks and grid as the settings say; entries without
// value are skipped and the curve joins their neighbours. Pen and brush come
// back as they were. False, drawing nothing, for a missing canvas, rect or
// record, a count below 1, no entries or a plot below 2 pixels. Entries beyond the
// record's array are not read; a first index not below the last, or a
// temperature range of no width, leaves out what is placed along it.
bool DrawLineGraph(TCanvas* canvas, const TRect* rect, VLineGraphRecord* profile);
