#include "core/tags/ElementChildren.h"

namespace element_children {

constinit thread_local TLoadReport* g_current = nullptr;
constinit thread_local Elements g_damaged;
constinit thread_local Elements g_misplaced;
constinit thread_local Elements g_checked;
constinit thread_local ChildTables g_children;
constinit thread_local std::uint64_t g_childWalks = 0;
constinit thread_local FoundIn g_foundIn;
constinit thread_local FoundIn g_listedIn;
thread_local std::array<std::vector<byte>, 8> g_leafCopies;
constinit thread_local std::size_t g_nextLeafCopy = 0;

// The table of element's children, built where none is kept: with what
// its reader asked so far where it was read without one (its children then
// walked by their stated lengths, as they were when its reading began).
ChildTable& ChildrenOf(const byte* element)
{
    if (ChildTable* kept = g_children.Of(element)) return *kept;
    PlainRead read;
    if (PlainRead* p = g_children.PlainOf(element)) {
        read = *p;
        g_children.DropPlain(p);
    }
    ++g_childWalks;
    ChildTable& t = g_children.Replaced();
    g_children.Hold(t, element);
    t.length = PartLength(element);
    t.ownLengthsRead = false;
    t.ownLengthsSettled = false;
    t.count = 0;
    t.remainsFound = false;
    t.taken = 0;
    t.damaged = 0;
    t.asked = 0;
    t.complete = false;
    t.tail = false;
    if (!TagIsContainer(TagGetId(element))) {
        t.complete = true;
        return t;
    }
    // A container of 16 bytes or less has no children to find: its payload
    // is padding only when it is fewer than 8 zero bytes.
    if (t.length <= 16) {
        t.complete = true;
        t.tail = t.length >= std::uint32_t(2 * TagHeaderSize) ||
                 std::any_of(element + std::min<std::uint32_t>(t.length, TagHeaderSize), element + t.length,
                             [](byte b) { return b != 0; });
        return t;
    }
    // The children as TagNextChild walks them, each at least a header long
    // and inside the element; offsets, so that no length forms an address
    // outside it. TagFirstChild enters no element whose length reads as
    // negative.
    std::uint64_t end = TagHeaderSize;
    const bool mended = !read.element && !g_children.ownLengths.Empty();
    while (std::int32_t(t.length) > 16 && end + TagHeaderSize <= t.length) {
        const std::uint64_t length = mended ? PartLength(element + end) : TagGetLength(element + end);
        if (length < std::uint64_t(TagHeaderSize) || end + length > t.length) break;
        if (t.count == t.children.size()) break;
        t.children[t.count++] = element + end;
        end += length;
    }
    // The parts asked for so far, each of them found in its place, and
    // those missed between them, in the order they were asked for.
    std::uint32_t m = 0;
    const auto askMissed = [&](std::uint32_t taken) {
        for (; m < read.misses && read.missedAt[m] <= taken; ++m) Ask(t, read.missed[m], nullptr);
    };
    for (std::uint32_t i = 0; i < read.taken && i < t.count; ++i) {
        askMissed(i);
        t.taken |= std::uint64_t(1) << i;
        if (t.asked == t.askedTags.size()) continue;
        t.askedTags[t.asked] = TagGetId(t.children[i]);
        t.askedAt[t.asked++] = int(i);
    }
    askMissed(read.taken);
    if (t.count == t.children.size()) return t;
    // Where the walk stopped: the end, or fewer bytes than a header.
    t.complete = end + TagHeaderSize > t.length;
    t.tail = t.complete && std::any_of(element + std::min<std::uint64_t>(end, t.length), element + t.length,
                                       [](byte b) { return b != 0; });
    // The walks a search that missed takes with a table, taken now: none
    // mends a length there, but what they settle the next searches go by.
    for (std::uint32_t k = 0; k < read.misses; ++k) ReadOwnLengths(element, t, read.missed[k]);
    return t;
}

// The table kept for element, built from its reading without one; null
// for neither.
ChildTable* KeptTable(const byte* element)
{
    if (ChildTable* kept = g_children.Of(element)) return kept;
    return g_children.PlainOf(element) ? &ChildrenOf(element) : nullptr;
}

// Notes that the reader asked the table's element for the tag and found
// child (null for none), which it takes.
void Ask(ChildTable& t, std::uint32_t tag, const byte* child)
{
    int at = child ? kFoundInRemains : kMissed;
    for (std::size_t i = 0; i < t.count && child; ++i)
        if (t.children[i] == child) at = int(i);
    if (at >= 0) t.taken |= std::uint64_t(1) << at;
    for (std::size_t i = 0; i < t.asked; ++i)
        if (t.askedTags[i] == tag) return;
    if (t.asked == t.askedTags.size()) return;
    t.askedTags[t.asked] = tag;
    t.askedAt[t.asked++] = at;
}

}  // namespace element_children

using namespace element_children;

void ReadingCopy(const byte* from, const byte* to, std::size_t length)
{
    const auto copied = [from, to, length](const byte* p) {
        return p && p >= from && p < from + length ? to + (p - from) : nullptr;
    };
    for (Elements* ring : {&g_damaged, &g_misplaced, &g_checked}) {
        std::vector<const byte*> copies;
        ring->Find([&](const byte* p) {
            if (const byte* q = copied(p)) copies.push_back(q);
            return false;
        });
        for (const byte* q : copies) ring->Add(q);
    }
    std::vector<std::pair<const byte*, const byte*>> copies;
    g_foundIn.Find([&](const auto& p) {
        if (const byte* c = copied(p.first))
            if (const byte* q = copied(p.second)) copies.push_back({c, q});
        return false;
    });
    for (const auto& [c, q] : copies) g_foundIn.Add(c, q);
    std::vector<OwnLength> lengths;
    g_children.ownLengths.Find([&](const OwnLength& o) {
        if (const byte* q = copied(o.element)) lengths.push_back({q, o.stated, o.own});
        return false;
    });
    for (const OwnLength& o : lengths) g_children.ownLengths.Add(o);
}

std::uint64_t ChildWalks() { return g_childWalks; }

void StartElementRead()
{
    g_damaged.Clear();
    g_misplaced.Clear();
    g_checked.Clear();
    g_children.Forget();
    g_foundIn.Clear();
    g_listedIn.Clear();
    g_children.ownLengths.Clear();
}

void TakeChild(const byte* element, const byte* child)
{
    if (!g_current || !element) return;
    ChildTable& t = ChildrenOf(element);
    for (std::size_t i = 0; i < t.count; ++i)
        if (t.children[i] == child) t.taken |= std::uint64_t(1) << i;
}

void MarkDamagedChild(const byte* element, const byte* child)
{
    ChildTable* t = g_current && element ? KeptTable(element) : nullptr;
    for (std::size_t i = 0; t && i < t->count; ++i)
        if (t->children[i] == child) t->damaged |= std::uint64_t(1) << i;
}
