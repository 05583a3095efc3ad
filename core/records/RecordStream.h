#pragma once
// One project item's RECORD element onto a stream, the way project files
// and the temporary files of recordings are written.
#include "core/records/Record.h"
#include "platform/base/Stream.h"

// A thermogram streams its parts (one frame at a time); the other stored
// kinds are built whole and written. False for a null stream or record, a
// kind that is not stored, short memory or a stream that does not take
// every byte. Never throws.
bool WriteRecordToStream(TStream* stream, const VRecord* record);
