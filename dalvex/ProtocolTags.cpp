/*
 * Turns the header's tag list into a sorted id-to-name table at compile time and answers name
 * lookups from it by binary search, which is why the order is asserted.
 */
#include "dalvex/ProtocolTags.h"

#include <algorithm>
#include <iterator>

namespace {

struct NamedTag {
    std::uint32_t id;
    const char* name;
};

constexpr NamedTag kNames[] = {
#define DALVEX_TAG_ROW(name, value) {value, #name},
    DALVEX_TAG_LIST(DALVEX_TAG_ROW)
#undef DALVEX_TAG_ROW
};

constexpr bool Ascending()
{
    for (std::size_t i = 1; i < std::size(kNames); ++i)
        if (kNames[i - 1].id >= kNames[i].id) return false;
    return true;
}
static_assert(Ascending(), "the protocol tag list must be in ascending order without repeats");
// Adding or dropping a row means changing this number too.
static_assert(std::size(kNames) == 197);

}  // namespace

const char* DvxTagName(std::uint32_t tag)
{
    // The module's own name text of this id carries a trailing blank.
    if (tag == DvxTag::VP_CONTRASTLIMITS) return "VP_CONTRASTLIMITS ";
    const auto* end = std::end(kNames);
    // Finds the first row not below tag; 0x70100101 lands on DI_DEVICESERIAL, whose id differs, so
    // it is unknown.
    const auto* it = std::lower_bound(std::begin(kNames), end, tag,
                                      [](const NamedTag& row, std::uint32_t id) { return row.id < id; });
    return it != end && it->id == tag ? it->name : "(unknown)";
}

int DvxTagCount() { return int(std::size(kNames)); }
