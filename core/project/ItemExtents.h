#pragma once
// Where each item of a damaged file lies, decided from the file's census
// (FileCensus.h) before any item is read. A stated length is believed only
// where it ends on an item head or the file's end, or where the item's own
// children fill it, and never inside an item whose head lies inside the
// item (one put in there); an item whose length is not believed runs to
// the next item head that is no item put inside it (one whose believed
// extent the item's own parts or frames follow). Items inside another's
// extent are left out of its bytes and read as themselves, so frames stay
// with the thermogram they were written in whatever item lies among them.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "core/project/FileCensus.h"
#include "platform/base/Stream.h"

using VByteRange = std::pair<std::int64_t, std::int64_t>;

struct VItemExtent {
    // Its head among the census entries.
    std::size_t Entry = 0;
    std::int64_t At = 0, End = 0;
    // Its stated length ends where it does, on a whole head.
    bool Believed = false;
    // The extent it lies in, or -1.
    int Parent = -1;
    // Its own bytes: the extent without the items inside it.
    std::vector<VByteRange> Pieces;
    // The census frames among its own bytes.
    std::vector<std::size_t> Frames;
};

struct VItemExtents {
    std::vector<VItemExtent> Items;
    // Bytes of no item (before the first item head, or after an item's
    // believed end up to the next head), and the census frames in them.
    std::vector<VByteRange> Gaps;
    std::vector<std::vector<std::size_t>> GapFrames;
    // The items and frames the search for ends and holders looked at: a
    // bound on its work that does not grow faster than the census.
    std::int64_t Visited = 0;
};

// `progress` is called between the frames its walks pass over.
VItemExtents FindItemExtents(const VFileCensus& census, TStream* stream, const std::function<void()>& progress);
