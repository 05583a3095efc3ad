#pragma once
// Writing the temporary file a sequence is recorded into; its layout and
// its reader are in core/records/SequenceFrames.h.
#include <cstdint>
#include <string>

#include "core/records/SequenceFrames.h"
#include "platform/base/Types.h"

class VQuirnRecord;

// Writes the marker into the file that the temporary-name reservation made
// (owner-only); the file is opened, never created, so a name whose file has
// gone is refused. False when the file cannot be opened or written.
bool StartSequenceFile(const std::string& name);
// Appends the live thermogram without its frames and without its first
// area (the live view's own), as an element with no external values: a
// file that is kept opens with the calibration and view the camera had,
// and readers of frames pass over it. False as AppendSequenceElement.
bool AppendSequenceSettings(const std::string& name, const VQuirnRecord& live);
// Appends the element (its length from its header) and the two values.
// False when the element is null or shorter than its header, the file is
// gone, or a write fails or is short.
bool AppendSequenceElement(const std::string& name, const byte* element, float externalA, float externalB);
