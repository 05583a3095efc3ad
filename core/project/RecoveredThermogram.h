#pragma once
// A thermogram rebuilt from an item that holds whole frames but that its
// own reader could not take: its kind or its info unreadable, or a part it
// needs damaged. What is whole before the frames is kept, each damaged part
// loses only itself and is told, and the frames are read by the caller.
#include <cstdint>
#include <memory>

#include "core/records/QuirnRecord.h"

// The name of a thermogram whose info could not be read.
int RecoveredThermogramNameText();

// The parts of the RECORD element that lie whole between its header and
// `head` (where its frames or their list begin), found by what they are
// whatever the lengths before them say, read into a new thermogram. Each
// damaged stretch is told as the part whose tag starts it (a part of the
// record's own, or a damaged part), a second copy of a part as a damaged
// part, and a needed part missing by its tag; a missing or unreadable info
// gives the recovered name at the tree's first level. No frames. Null only
// when memory is short.
std::unique_ptr<VQuirnRecord> RecoverThermogram(const byte* element, std::uint32_t head);
