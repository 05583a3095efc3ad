#pragma once
// What the read of a damaged item kept of the leaves written in its bytes.
// Each whole leaf found there, frames aside, is looked up among the leaves
// the record read from them writes: a leaf its readers passed over, or read
// at another value, shows, whatever shape of damage moved it. The load says
// nothing was lost only where no leaf is missing.
#include <cstdint>
#include <vector>

#include "core/tags/TagElement.h"

class VRecord;

// The part groups (DamagedPartGroup) of the leaves in the `size` bytes at
// `bytes` (an item's; its frames are passed over) that `record` does not write as
// they stand there: a known tag of an item's parts, neither an item's, a
// frame's nor its level (the tree sets that), whose length fits. A word
// must come back as it stands; a longer value (a text, a table) is kept by
// a leaf written with its tag, as its reader made it of damaged bytes. Each
// leaf written stands for one in the file. A leaf that is kept is passed
// whole; elsewhere every byte may begin one.
std::vector<std::uint32_t> LeavesLeftOut(const byte* bytes, std::size_t size, const VRecord& record);
