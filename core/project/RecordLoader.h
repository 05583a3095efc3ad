#pragma once
// One stored item of a project file read from the file, the way the project
// load needs it: thermograms frame by frame, so that a long sequence costs
// its frames' memory and no more, and the caller hears of progress while it
// reads.
#include <cstdint>
#include <functional>
#include <memory>

#include "core/records/Record.h"
#include "platform/base/Stream.h"

struct VRecordLoad {
    // Null when no record could be read from the element at the position.
    std::unique_ptr<VRecord> Record;
    // The element claimed more bytes than the stream has left.
    bool Cut = false;
    // Its length was below a header's.
    bool BelowHeader = false;
    // The element was a FRAME outside any thermogram, reported lost: no
    // item was lost with it.
    bool FrameLost = false;
};

// Reads the RECORD element at the stream's position and leaves the stream
// behind it (at an undefined place when no record results); an element
// whose length swallowed the items after it (RecordOwnLength) ends before
// them, reports them put back, and leaves the stream at the first of them.
// A thermogram that the end of the stream cuts keeps what it holds whole
// (Cut is set); another kind of record cut so gives none. The FRAME
// elements right after a thermogram are put back into it, with the frame
// that a RECORD length damaged short cuts when the stream holds it whole;
// when its frames stop at a frame it cannot hold whole, the bytes left of
// that frame after it are passed over to the frames that follow them; a
// FRAME met on its own is a frame lost (FrameLost). The record and the
// damage reported to the open load report are those of reading the whole
// element into memory and handing it to CreateRecordFromTag: a
// thermogram of streamFrom bytes or more whose element is sound is read
// part by part and its frames straight from the stream, and at the first
// sign of damage the element is read whole and salvaged as before; smaller
// elements, read whole as fast as any way, are read whole at once.
// `progress` (may be empty) is called after every frame while frames are
// read; it may process events but must not touch the stream. Never throws.
constexpr std::uint32_t RecordStreamFrom = 1 << 20;
VRecordLoad LoadRecordFromStream(TStream* stream, const std::function<void()>& progress,
                                 std::uint32_t streamFrom = RecordStreamFrom);
