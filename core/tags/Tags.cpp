#include "core/tags/Tags.h"

#include <algorithm>
#include <array>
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

// Whether a tag is of the vocabulary is asked for every child a damaged
// file's search passes over: an open-addressed table answers in a probe or
// two where the binary search takes nine.
constexpr std::size_t kKnownSlots = 1024;
static_assert(kKnownSlots > 2 * std::size(kTags));
// 0 marks a free slot.
static_assert(kTags[0].tag != 0);

constexpr std::size_t KnownSlot(std::uint32_t tag) { return std::uint32_t(tag * 0x9E3779B1u) >> 22; }

constexpr std::array<std::uint32_t, kKnownSlots> kKnown = [] {
    std::array<std::uint32_t, kKnownSlots> slots{};
    for (const TagEntry& e : kTags) {
        std::size_t s = KnownSlot(e.tag);
        while (slots[s] != 0) s = (s + 1) % kKnownSlots;
        slots[s] = e.tag;
    }
    return slots;
}();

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
    for (std::size_t s = KnownSlot(tag); kKnown[s] != 0; s = (s + 1) % kKnownSlots)
        if (kKnown[s] == tag) return true;
    return false;
}

int TagBitsFromKnown(std::uint32_t tag)
{
    int fewest = 32;
    for (const TagEntry& e : kTags) fewest = std::min(fewest, std::popcount(e.tag ^ tag));
    return fewest;
}
