#pragma once
// One stored item of a project file read from the file, the way the project
// load needs it: thermograms frame by frame, so that a long sequence costs
// its frames' memory and no more, and the caller hears of progress while it
// reads.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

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
    // The end that the item's damaged length stated, when the items it
    // swallowed up to there are read next: those are put back. 0 for none.
    std::int64_t Swallowed = 0;
    // The frames of a thermogram that was rebuilt from its frames because
    // its kind or its needed parts could not be read (or its head was
    // gone); 0 for any other record.
    int RecoveredFrames = 0;
    // Items found among the item's children, each whole by its own length
    // and followed by more of the item's own children: put inside it by
    // damage, they were left out of the record, to be read as the items
    // they are (LoadRecordWithin), from the first byte to the end given.
    std::vector<std::pair<std::int64_t, std::int64_t>> Inside;
    // A read asked for sound items only met damage (or no item).
    bool Damaged = false;
};

// Reads the item at the stream's position and leaves the stream behind it.
// One rule salvages damage: a damaged length loses at most the element
// whose length it is. An item whose children fill its length and that an
// item or the end of the file follows is sound; a stated length beyond a
// read-ahead's is read only once an item or the end of the file is found
// where it ends. Otherwise its end is found by what lies in the file: where
// its children, walked by their own lengths, reach an item inside its
// stated length (the items it swallowed are put back: Swallowed); else its
// stated end when an item or the end of the file is there; else where its
// children reach an item or the end of the file (Cut is told when its
// stated end lies past the file's); else its stated end when its children
// stop there, or at a zeroed block that runs over it; else the next item or
// the end of the file (Cut when the item runs past that); an item whose own
// tag was damaged is not swallowed by the one before it. A thermogram's frames are then found by
// what they are (IsWholeFrame), after its FRAMESLIST (the one that holds
// frames: another part whose tag turned into the list's is told as that
// part) or where the list's header was damaged, whatever the lengths
// before them say (VFramesList::ReadFramesIn).
// An item that holds whole frames is a thermogram whatever its info says:
// when its kind, its info or a part it needs cannot be read, it is rebuilt
// from its whole parts and its frames (RecoveredFrames), each damaged part
// losing only itself. Bytes where no item's header is, up to the next item,
// that hold whole frames are such a thermogram too. Another kind of item
// that the end of the file cuts gives none. A FRAME met on its own is a
// frame lost (FrameLost). The record and the damage reported to the open
// load report do not depend on how it was read: a sound thermogram of
// streamFrom bytes or more is read part by part, its frames straight from
// the stream, and at the first sign of damage it is read whole and salvaged,
// the bytes its frames were read from handed back as the frames are made;
// smaller items, read whole as fast as any way, are read whole at once.
// `progress` (may be empty) is called after every frame and between the
// pieces of a long read; it may process events but must not touch the
// stream. Never throws.
// With `soundOnly`, an item that is not sound (or no item at the
// position) is not read: Damaged is set, for a load that then reads the
// file by its census (FileCensus.h).
constexpr std::uint32_t RecordStreamFrom = 1 << 20;
VRecordLoad LoadRecordFromStream(TStream* stream, const std::function<void()>& progress,
                                 std::uint32_t streamFrom = RecordStreamFrom, bool soundOnly = false);

// The item at the stream's position read as the last of the stream's
// bytes up to `end`: one found inside another (VRecordLoad::Inside).
VRecordLoad LoadRecordWithin(TStream* stream, std::int64_t end, const std::function<void()>& progress);

// Moves the stream to the next item's start from `from` on: a RECORD whose
// first child is its info, with a length that fits the file, or whose info
// begins whole as the writer begins one, whatever the lengths say. False,
// with the stream at its end, for none. `progress` as for the load.
bool SeekItemInStream(TStream* stream, std::int64_t from, const std::function<void()>& progress);

// What the file's census (core/project/FileCensus.h) asks of the bytes at
// `at`. An item's head: one SeekItemInStream finds, or a header whose own
// tag or whose info's tag was hit before an info that begins whole.
bool ItemHeadAt(TStream* stream, std::int64_t at);
// Whether the `n` bytes at `head` begin an item whose info's own tag was
// hit: its kind and level follow the info's header as in every item.
bool InfoTagHit(const byte* head, int n);
// A whole frame: a FRAME whose info comes first and whose parts, walked
// by their lengths, fill it.
bool FrameHeadAt(TStream* stream, std::int64_t at);
// Whether the element at `at` goes on with an item's children: a part or
// a frame of a known tag that fits the file, and no item.
bool ChildrenGoOnAt(TStream* stream, std::int64_t at);
