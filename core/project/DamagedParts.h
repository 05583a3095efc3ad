#pragma once
// The lines of a damaged project file's message that name each damaged
// part: the item it belongs to, the part, and what the user sees for want
// of it.
#include <cstdint>
#include <string>
#include <vector>

#include "core/tags/LoadReport.h"

// How the message names a damaged part with the tag.
std::string DamagedPartName(std::uint32_t tag);

// How the message names an item: its name in quotes, or, for an item
// without one, its place among the file's items (from 1).
std::string DamagedItemLabel(const std::string& name, int place);

// One line for each part of each item, in the order they were met, the
// parts the report named several times (by the search inside a part and by
// the part's reader) on one line; parts of no item (one lost whole) are
// left to the count of lost items. The first dozen lines are shown, the
// rest counted. Empty for none. The comparisons of lines it took are
// added to `compared` where given.
std::string DamagedPartLines(const std::vector<TLoadReport::DamagedPart>& parts, std::int64_t* compared = nullptr);
