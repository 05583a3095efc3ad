#pragma once
// One stored item of a project file read from the file, the way the project
// load needs it: thermograms frame by frame, so that a long sequence costs
// its frames' memory and no more, and the caller hears of progress while it
// reads.
#include <cstdint>
#include <functional>
#include <memory>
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
    // The frames of a thermogram that was rebuilt from its frames because
    // its kind or its needed parts could not be read (or its head was
    // gone); 0 for any other record.
    int RecoveredFrames = 0;
    // A read asked for sound items only met damage (or no item).
    bool Damaged = false;
    // A read of the item's own bytes: the part groups of the leaves there
    // that its record does not hold (KeptLeaves.h).
    std::vector<std::uint32_t> LeftOut;
};

// Reads the item at the stream's position and leaves the stream behind it.
// With `soundOnly`, only a sound item is read: one whose children fill its
// length, that an item or the end of the file follows and whose readers
// meet no damage; for anything else Damaged is set, and the load reads the rest of the file by its
// census (FileCensus.h, ItemExtents.h).
// A stated length beyond a read-ahead's is read only once its children,
// walked by their headers, end where it says.
// Without it, the stream holds the item's own bytes, which the census
// found (ExtentRead.h): the item ends where its length says or at the
// stream's end (Cut when its length runs past that), and its damage is
// salvaged inside those bytes. A thermogram's frames are found by what
// they are (IsWholeFrame), after its FRAMESLIST (the one that holds
// frames: another part whose tag turned into the list's is told as that
// part) or where the list's header was damaged, whatever the lengths
// before them say (VFramesList::ReadFramesIn). An item that holds whole
// frames is a thermogram whatever its info says: when its kind, its info
// or a part it needs cannot be read, it is rebuilt from its whole parts
// and its frames (RecoveredFrames), each damaged part losing only itself.
// Bytes that begin with no item's header and hold whole frames are such a
// thermogram too. Another kind of item that the end of the stream cuts
// gives none. A FRAME met on its own is a frame lost (FrameLost).
// The record and the damage reported to the open load report do not depend
// on how it was read: a sound thermogram of streamFrom bytes or more is
// read part by part, its frames straight from the stream, and at the first
// sign of damage it is read whole and salvaged, the bytes its frames were
// read from handed back as the frames are made; smaller items, read whole
// as fast as any way, are read whole at once.
// `progress` (may be empty) is called after every frame and between the
// pieces of a long read; it may process events but must not touch the
// stream. Never throws.
VRecordLoad LoadRecordFromStream(TStream* stream, const std::function<void()>& progress, std::uint32_t streamFrom,
                                 bool soundOnly = false);

// What the file's census (core/project/FileCensus.h) asks of the bytes at
// `at`. An item's head: a RECORD whose first child is its info, with a
// length that fits the file or an info that begins whole as the writer
// begins one, whatever the lengths say; or a header whose own
// tag or whose info's tag was hit before an info that begins whole.
// `held`, where given, holds the bytes at `at` already read: ItemHeadBytes
// of them, or all up to the file's end where fewer are left.
constexpr int ItemHeadBytes = 3 * TagHeaderSize + 2 * 12;
bool ItemHeadAt(TStream* stream, std::int64_t at, const byte* held = nullptr);
// Whether the `n` bytes at `head` begin an item whose info's own tag was
// hit: its kind and level follow the info's header as in every item.
bool InfoTagHit(const byte* head, int n);
// Whether the `n` bytes at `info` begin an item's info as the writer begins
// every one: its tag, its kind and its level.
bool InfoBeginsWhole(const byte* info, int n);
// A whole frame: a FRAME whose info comes first and whose parts, walked
// by their lengths, fill it.
bool FrameHeadAt(TStream* stream, std::int64_t at);
// Whether the element at `at` goes on with an item's children: a part or
// a frame of a known tag that fits the file, and no item.
bool ChildrenGoOnAt(TStream* stream, std::int64_t at);
