#pragma once
// What a damaged project file holds, found by content: every item head and
// every whole frame, in file order. The load decides from it where each
// item's bytes lie (ItemExtents.h) and tells at its end what of it the
// project kept (LoadAccount.h), so that no pair of damages can move a frame
// to another item or make the message disagree with the project.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/Stream.h"

struct VCensusEntry {
    bool Frame = false;
    std::int64_t At = 0;
    // The length its header states, believed or not.
    std::uint32_t Length = 0;
    // An item's name, from its info's name leaf where that reads whole.
    std::string Name;
    // A frame whose length ends among its own parts: the census went on
    // at the next head, and the bytes up to there are its own.
    std::int64_t OwnTo = 0;
    // An item whose head and the start of its info are gone: the entry
    // begins at the first of its info's leaves that reads whole, past the
    // stated end of the item before it. Its length is unknown (0).
    bool Headless = false;
    // An item whose head or info leaves another item was put in among: its
    // stated length did not grow for that item, and is not believed.
    bool HoldsPutIn = false;
    // Where its info lies when elements were put in between its head and
    // its info (0 where the info follows the head): those are none of its
    // own.
    std::int64_t InfoAt = 0;
};

struct VFileCensus {
    std::int64_t From = 0, Size = 0;
    std::vector<VCensusEntry> Entries;

    // The entry at `at`, or null.
    const VCensusEntry* At(std::int64_t at) const;
};

// The census from `from` to the stream's end: a walk by the elements' own
// lengths wherever a length lands on a whole head (an item's, a frame's,
// or a part's of a known tag) or the file's end, and a search of the bytes
// for the next item or whole frame wherever one does not. `progress` is
// called between the pieces of the walk and of each search; the stream is
// left anywhere. Never throws.
VFileCensus TakeFileCensus(TStream* stream, std::int64_t from, const std::function<void()>& progress);
