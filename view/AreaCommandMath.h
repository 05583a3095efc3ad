#pragma once
// The arithmetic of the area commands, apart from the window: the window an
// image is reduced to, the reduced thermogram, the names of new thermograms
// and the length scale that a line of known length gives.
#include <memory>
#include <string>

#include "platform/base/Types.h"

class VArea;
class VQuirnRecord;

// The rectangle area (corners in either order) cut to the frame's window.
// 0 with window set, else the text id of the refusal: 9920639 for an area
// that is no rectangle, 9920649 for a cut not wider and higher than 2
// pixels.
int ReducedWindow(const VArea& area, const TRect& frameWindow, TRect& window);

// A copy of source whose current frame holds only window's samples (and
// reference samples, when it has them); other frames and the areas are
// unchanged. Null without a current frame or for a window not inside it;
// throws std::bad_alloc when memory is short.
std::unique_ptr<VQuirnRecord> MakeReducedRecord(const VQuirnRecord& source, const TRect& window);

// textId's text, a blank and name, cut to what a record name holds without
// splitting a character.
std::string PrefixedRecordName(int textId, const std::string& name);

// Length of a line area between its ends, in image pixels; 0 for an area
// that is no line.
double LineLength(const VArea& line);
// The length per pixel that makes the line length long. False, leaving
// scale alone, for a line whose ends coincide or a length that is no
// finite number.
bool ScaleForLineLength(const VArea& line, double length, float& scale);
