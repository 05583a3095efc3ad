#include "core/tags/Tags.h"

#include <algorithm>
#include <bit>
#include <iterator>

namespace {

struct TagEntry {
    std::uint32_t tag;
    const char* name;
};

constexpr TagEntry kTags[] = {
#define QUIRN_TAG_ENTRY(name, value) {value, #name},
    QUIRN_TAG_LIST(QUIRN_TAG_ENTRY)
#undef QUIRN_TAG_ENTRY
};

static_assert(std::size(kTags) == 355);

constexpr bool LessTag(const TagEntry& a, const TagEntry& b) { return a.tag < b.tag; }

// The lookup is a binary search, so the list must stay strictly ascending.
static_assert(std::adjacent_find(std::begin(kTags), std::end(kTags), [](const TagEntry& a, const TagEntry& b) {
                  return !LessTag(a, b);
              }) == std::end(kTags));

}  // namespace

const char* TagName(std::uint32_t tag)
{
    const TagEntry key{tag, nullptr};
    const TagEntry* it = std::lower_bound(std::begin(kTags), std::end(kTags), key, LessTag);
    if (it == std::end(kTags) || it->tag != tag) return "(unknown)";
    return it->name;
}

bool TagIsKnown(std::uint32_t tag)
{
    return std::binary_search(std::begin(kTags), std::end(kTags), TagEntry{tag, nullptr}, LessTag);
}

int TagBitsFromKnown(std::uint32_t tag)
{
    int fewest = 32;
    for (const TagEntry& e : kTags) fewest = std::min(fewest, std::popcount(e.tag ^ tag));
    return fewest;
}
