#pragma once
// The read of one item of a damaged file within the bytes its extent gives
// it (ItemExtents.h): its own pieces, joined behind a header that states
// their length, read as the item the loader reads at a file's end.
#include <functional>

#include "core/project/ItemExtents.h"
#include "core/project/RecordLoader.h"

// The item whose own bytes are `pieces` (the first begins with its head,
// or, `headless`, with the leaves left of its info); the stream's position
// is left anywhere. An item of `streamFrom` bytes or more is read part by
// part. Never throws.
VRecordLoad ReadItemPieces(TStream* stream, const std::vector<VByteRange>& pieces, bool headless,
                           std::uint32_t streamFrom, const std::function<void()>& progress);

// The bytes from `range.first` to `range.second`, that no item head starts,
// read as the loader reads what follows a header that is no item's: a
// thermogram rebuilt from the whole frames they hold, or nothing.
VRecordLoad ReadGap(TStream* stream, const VByteRange& range, std::uint32_t streamFrom,
                    const std::function<void()>& progress);
