#include <algorithm>
#include <array>
#include <vector>

#include "core/tags/ElementChildren.h"

namespace element_children {
namespace {

// The tag of the child of element whose length is damaged, for a walk
// over its children that met damage: the first child there whose length
// does not fit or whose tag is not of the vocabulary, or the one before
// it when what is there has no tag of the vocabulary (the length before
// it ended in the middle of a child). What is there is a container whose
// own header was hit when a whole part of the vocabulary follows its
// header: the group of that part. Element's own tag when the walk
// reaches the end or no tag can be read there.
std::uint32_t DamagedChildTag(const byte* element)
{
    const std::uint64_t length = PartLength(element);
    std::uint64_t at = TagHeaderSize, before = 0;
    while (std::int32_t(length) > 16 && at + TagHeaderSize <= length) {
        const std::uint64_t child = PartLength(element + at);
        const std::uint32_t tag = TagGetId(element + at);
        if (child < std::uint64_t(TagHeaderSize) || at + child > length || !TagIsKnown(tag)) {
            if (TagIsKnown(tag)) return tag;
            const byte* first = TagChildWithin(element, length, element + at + TagHeaderSize);
            const std::uint32_t group = first ? DamagedPartGroup(TagGetId(first)) : 0;
            if (first && TagIsKnown(TagGetId(first)) && TagIsContainer(group)) return group;
            return before == 0 ? tag : TagGetId(element + before);
        }
        before = at;
        at += child;
    }
    return TagGetId(element);
}

}  // namespace

void ReportDamageOnce(const byte* element)
{
    if (g_damaged.Counted(element)) return;
    g_damaged.Add(element);
    ReportDamagedPart(DamagedChildTag(element));
}

namespace {

// Reports, once for the element, damage among its children that a search
// may not reach (TagChildrenAreWhole), with its table of children or null.
void CheckWhole(const byte* element, const ChildTable* t)
{
    if (!element || g_checked.Counted(element)) return;
    g_checked.Add(element);
    // The table of a search holds what TagChildrenAreWhole would walk.
    bool whole;
    if (t && t->complete && t->count < t->children.size()) {
        whole = !t->tail;
        for (std::size_t i = 0; i < t->count && whole; ++i) whole = TagGetId(t->children[i]) != TagGetId(element);
    } else {
        whole = TagChildrenAreWhole(element);
    }
    if (!whole) ReportDamageOnce(element);
}

}  // namespace

// A whole part with the tag that lies after the first remains of damage
// among a complete table's children, found byte by byte; null for none.
const byte* InRemains(const byte* element, const ChildTable& t, std::uint32_t tag)
{
    const std::uint64_t length = t.length;
    for (std::uint64_t at = std::uint64_t(t.children[t.Remains()] - element) + 1; at + TagHeaderSize <= length; ++at)
        if (TagGetId(element + at) == tag && TagChildWithin(element, length, element + at)) return element + at;
    return nullptr;
}

bool ZeroBytes(const byte* from, const byte* to)
{
    return std::all_of(from, to, [](byte b) { return b == 0; });
}

namespace {

// Whether the tag is one of a container's own parts: it shares the
// container's digits down to its last one that is not zero (CALIBINFO and
// CALIBDATA of CALIB), the container's own tag aside.
bool OwnPartTag(std::uint32_t container, std::uint32_t tag)
{
    const std::uint32_t digits = container & ~TagContainerBit;
    int shift = 0;
    while (shift < 32 && ((digits >> shift) & 0xFu) == 0) shift += 4;
    const std::uint32_t mask = shift >= 32 ? 0 : ~std::uint32_t(0) << shift;
    return tag != container && ((tag ^ container) & ~TagContainerBit & mask) == 0;
}

// Where whole elements of known tags, one after another from `at`, stop in
// the element's first `length` bytes: at the first that is not whole, or
// where no header fits before the end.
std::uint64_t KnownRunStop(const byte* element, std::uint64_t length, std::uint64_t at)
{
    while (at + TagHeaderSize <= length) {
        const std::uint64_t size = TagGetLength(element + at);
        if (size < std::uint64_t(TagHeaderSize) || at + size > length || !TagIsKnown(TagGetId(element + at))) return at;
        at += size;
    }
    return at;
}

// Whether the element's length agrees with its parent, when a search found
// it in one: the parent ends there (padding aside) or a whole element of a
// known tag begins there. An element read on its own (an item, a frame)
// has the length its reader found it by.
bool EndAgreesWithParent(const byte* element)
{
    const byte* parent = g_foundIn.ParentOf(element);
    if (!parent) parent = g_listedIn.ParentOf(element);
    if (!parent) return true;
    const std::uint64_t length = PartLength(parent), end = std::uint64_t(element - parent) + PartLength(element);
    if (end > length) return false;
    if (end + TagHeaderSize > length) return ZeroBytes(parent + end, parent + length);
    const byte* next = TagChildWithin(parent, length, parent + end);
    return next && TagIsKnown(TagGetId(next));
}

// The length of the child at `at` of the element's first `length` bytes as
// its own bytes give it, when its stated length runs over what follows it;
// 0 when the stated length stands. A container of a known tag ends where
// its own parts end (children that share its tag's digits, or the tag of
// its first child, in a list), before its stated end, where the element
// ends or a whole element of a known tag begins that runs on past the
// stated end (its header swallowed). A leaf ends where whole elements of
// known tags begin that run to the element's end. Where the walk after the
// child's stated end goes on, only the part that its container's reader
// missed, `wanted`, may begin inside it. Items and frames are found by
// what they are, not here.
// `turns` hears every other tag for which `wanted` would have given
// another length.
template <typename Turns>
std::uint64_t OwnLengthOf(const byte* element, std::uint64_t length, std::uint64_t at, std::uint32_t wanted,
                          Turns&& turns)
{
    const byte* c = element + at;
    const std::uint32_t tag = TagGetId(c);
    const std::uint64_t stated = TagGetLength(c);
    if (tag == Tag::RECORD || tag == Tag::FRAMESLIST || tag == Tag::FRAME || !TagIsKnown(tag)) return 0;
    const bool fits = at + stated <= length;
    const std::uint64_t room = fits ? stated : length - at;
    const byte* after = fits ? TagChildWithin(element, length, c + stated) : nullptr;
    const bool walkGoesOn = fits && (at + stated + TagHeaderSize > length ? ZeroBytes(c + stated, element + length)
                                                                         : after && TagIsKnown(TagGetId(after)));
    const auto begins = [&](std::uint32_t id) { return walkGoesOn ? id == wanted : TagIsKnown(id); };
    if (TagIsContainer(tag) && stated > 16) {
        // Room for a child to go by.
        if (room < std::uint64_t(2 * TagHeaderSize)) return 0;
        const std::uint32_t listed = TagGetId(c + TagHeaderSize);
        std::uint64_t own = TagHeaderSize;
        while (own + TagHeaderSize <= room) {
            const std::uint64_t size = TagGetLength(c + own);
            const std::uint32_t child = TagGetId(c + own);
            if (size < std::uint64_t(TagHeaderSize) || own + size > room || !(OwnPartTag(tag, child) || child == listed))
                break;
            own += size;
        }
        // No child to go by, or its own parts up to its stated end.
        if (own <= 16 || (fits && stated - own < std::uint64_t(TagHeaderSize) && ZeroBytes(c + own, c + stated)))
            return 0;
        const std::uint64_t next = at + own;
        if (next + TagHeaderSize > length) return !fits && ZeroBytes(element + next, element + length) ? own : 0;
        const byte* part = TagChildWithin(element, length, element + next);
        const std::uint32_t id = part ? TagGetId(part) : 0;
        if (!part || OwnPartTag(tag, id) || id == listed) return 0;
        // A part whose header the stated length swallowed runs on past it.
        const bool straddles = !fits || next + TagGetLength(part) > at + stated;
        if (!straddles && !begins(id)) turns(id);
        return (straddles ? TagIsKnown(id) : begins(id)) ? own : 0;
    }
    if (walkGoesOn && !wanted) return 0;
    // A container too short to hold a child is searched as a leaf, but
    // only within its stated length.
    const bool leaf = !TagIsContainer(tag);
    if (!leaf && stated > kSearchedLeaf) return 0;
    // The parts after a leaf begin inside its stated length, and their
    // headers may run on past it. A leaf that runs past the element is
    // searched whatever its size: its stated length is no guide.
    if (stated <= kSearchedLeaf || !fits)
        for (std::uint64_t own = TagHeaderSize;
             (leaf ? own < room : own + TagHeaderSize <= room) && at + own + TagHeaderSize <= length; ++own) {
            // Only a known tag begins a run of known parts.
            const std::uint32_t id = TagGetId(c + own);
            if (!TagIsKnown(id)) continue;
            // They run to the element's end, padding aside.
            const std::uint64_t stop = KnownRunStop(element, length, at + own);
            const bool whole = stop + TagHeaderSize > length && ZeroBytes(element + stop, element + length);
            // Whole parts begin here, but a part of a known tag whose length
            // is damaged too cuts their run short of the end: no length the
            // leaf's bytes give passes over them, and the walk by tags finds
            // them.
            const bool cut = !whole && stop > at + own && stop + TagHeaderSize <= length &&
                             TagIsKnown(TagGetId(element + stop));
            if (!whole && !cut) continue;
            if (begins(id)) return whole ? own : 0;
            turns(id);
        }
    // The last leaf, run past the element's end, ends there when the
    // element's own length agrees with what follows it.
    return leaf && !fits && room >= std::uint64_t(TagHeaderSize) && EndAgreesWithParent(element) ? room : 0;
}

// A length mended without loss: told by the part's tag.
void TellMendedLength(std::uint32_t tag)
{
    if (std::vector<TLoadReport::DamagedPart>* parts = LoadReportAccess::OpenParts()) parts->push_back({tag, 0, true, {}});
    ReportMendedPart();
}

}  // namespace

// After a search of the element for `wanted` missed, or its children
// could not be walked to its end: walks them again, each child whose
// stated length runs over what follows it taken at the length its own
// bytes give it. When that walk reaches the element's end, the table holds
// the children so walked, what was asked and taken stays with them, and
// each length so mended is told once: a container's as mended; a leaf's as
// mended when its value is one word, else as damaged, since its reader
// goes by its stated length. Once for a table and a part missed.
void ReadOwnLengths(const byte* element, ChildTable& t, std::uint32_t wanted)
{
    if ((t.ownLengthsRead && t.ownLengthsFor == wanted) || t.SettledFor(wanted) || t.length <= 16 ||
        !TagIsContainer(TagGetId(element)) || TagGetId(element) == Tag::FRAMESLIST)
        return;
    t.ownLengthsRead = true;
    t.ownLengthsFor = wanted;
    ++g_childWalks;
    // A walk for no part stops short of the parts that one missed may
    // begin: it settles nothing.
    bool settles = wanted != 0;
    FewTags turns;
    const auto turn = [&](std::uint32_t id) {
        if (!turns.Add(id)) settles = false;
    };
    struct Mend {
        const byte* child;
        std::uint32_t own;
    };
    std::array<const byte*, kMostChildren> children;
    std::array<Mend, kMostChildren> mends;
    std::size_t count = 0, mended = 0;
    const std::uint64_t length = t.length;
    std::uint64_t at = TagHeaderSize;
    while (at + TagHeaderSize <= length) {
        if (count == children.size()) return;
        const byte* c = element + at;
        std::uint64_t size = PartLength(c);
        if (size == TagGetLength(c))
            if (const std::uint64_t own = OwnLengthOf(element, length, at, wanted, turn)) {
                mends[mended++] = {c, std::uint32_t(own)};
                size = own;
            }
        if (size < std::uint64_t(TagHeaderSize) || at + size > length) return;
        children[count++] = c;
        at += size;
    }
    if (mended == 0 && settles) {
        t.ownLengthsSettled = true;
        t.settledTags = turns;
    }
    if (mended == 0 || !ZeroBytes(element + at, element + length)) return;
    // What was asked and taken, by the children's new places.
    const auto placeOf = [&](const byte* child) {
        for (std::size_t i = 0; i < count; ++i)
            if (children[i] == child) return int(i);
        return -1;
    };
    std::uint64_t taken = 0, damaged = 0;
    for (std::size_t i = 0; i < t.count; ++i)
        if (const int to = placeOf(t.children[i]); to >= 0) {
            taken |= (t.taken >> i & 1) << to;
            damaged |= (t.damaged >> i & 1) << to;
        }
    for (std::size_t a = 0; a < t.asked; ++a)
        if (t.askedAt[a] >= 0) {
            const int to = placeOf(t.children[std::size_t(t.askedAt[a])]);
            t.askedAt[a] = to >= 0 ? to : kFoundInRemains;
        }
    t.children = children;
    t.count = count;
    t.taken = taken;
    t.damaged = damaged;
    t.complete = true;
    t.tail = false;
    t.remainsFound = false;
    for (std::size_t m = 0; m < mended; ++m) {
        const byte* c = mends[m].child;
        g_children.ownLengths.Add({c, TagGetLength(c), mends[m].own});
        if (TagIsContainer(TagGetId(c)) || mends[m].own == 12)
            TellMendedLength(TagGetId(c));
        else
            ReportDamagedPart(TagGetId(c));
    }
}

namespace {

// Settles a search of the element read without a table that missed
// there, where no walk of its children could find the part nor tell
// anything of it (an undamaged element lacking an optional part): each
// child is of the vocabulary (the walk goes on after it) and none is a
// container whose own parts a length run long could hide, and the part's
// tag lies nowhere in the bytes a walk looks at for a part that a child
// swallowed (nor, then, among the children). The miss is noted for a table
// built later. Only the first few hundred places of such looks are taken in
// an element: the table's walk, which settles all its misses at once,
// costs less than more of them.
constexpr std::uint32_t kPlainMissLooks = 256;
bool PlainMiss(const byte* element, PlainRead& p, std::uint32_t tag)
{
    const std::uint32_t first = 2 * TagHeaderSize, last = p.length - TagHeaderSize;
    const std::uint32_t looks = last >= first ? last - first + 1 : 0;
    if (p.misses == p.missed.size() || p.looked + looks > kPlainMissLooks || !g_children.ownLengths.Empty())
        return false;
    if (!p.childrenChecked) {
        p.childrenChecked = true;
        p.childrenPlain = true;
        for (std::uint32_t i = 0, at = TagHeaderSize; i < p.count && p.childrenPlain; ++i) {
            const std::uint32_t id = TagGetId(element + at), size = TagGetLength(element + at);
            p.childrenPlain = !(TagIsContainer(id) && size > 16) && TagIsKnown(id);
            at += size;
        }
    }
    if (!p.childrenPlain || TagGetId(element + TagHeaderSize) == tag) return false;
    p.looked += looks;
    for (std::uint32_t at = first; at <= last; ++at)
        if (TagGetId(element + at) == tag) return false;
    p.missed[p.misses] = tag;
    p.missedAt[p.misses++] = p.taken;
    return true;
}

// The sound element's search: its first child with the tag, when the
// children before it were asked for already or it is the next in their
// order, or null where no child holds it (PlainMiss); false, with nothing
// changed, where the table must search (PlainRead). Begins the element's
// reading without a table where none is kept, no child's length was
// mended and the element is sound.
bool PlainSearch(const byte* element, std::uint32_t tag, const byte*& part)
{
    if (g_children.live && g_children.Of(element)) return false;
    PlainRead* p = g_children.PlainOf(element);
    if (!p) {
        const std::uint32_t id = TagGetId(element), length = TagGetLength(element);
        if (!g_children.ownLengths.Empty() || !TagIsContainer(id) || std::int32_t(length) <= 16 ||
            g_children.plainCount == g_children.plain.size())
            return false;
        std::uint32_t end = TagHeaderSize, count = 0;
        // A record's own children are its readers' to salvage; any other
        // element holding a child of its own tag is damaged (CheckWhole).
        const bool ownTagDamages = id != Tag::RECORD;
        while (end + TagHeaderSize <= length) {
            const std::uint32_t size = TagGetLength(element + end);
            if (size < std::uint32_t(TagHeaderSize) || size > length - end || count + 1 == kMostChildren ||
                (ownTagDamages && TagGetId(element + end) == id))
                return false;
            ++count;
            end += size;
        }
        if (std::any_of(element + end, element + length, [](byte b) { return b != 0; })) return false;
        p = &g_children.plain[g_children.plainCount++];
        *p = {element, length, count, 0};
    }
    std::uint32_t at = TagHeaderSize;
    for (std::uint32_t i = 0; i < p->count && i <= p->taken; ++i) {
        const std::uint32_t size = TagGetLength(element + at);
        if (size < std::uint32_t(TagHeaderSize) || size > p->length - at) return false;
        if (TagGetId(element + at) == tag) {
            if (i == p->taken) ++p->taken;
            part = element + at;
            return true;
        }
        at += size;
    }
    return PlainMiss(element, *p, tag);
}

const byte* InTable(const ChildTable& t, std::uint32_t tag)
{
    for (std::size_t i = 0; i < t.count; ++i)
        if (TagGetId(t.children[i]) == tag) return t.children[i];
    return nullptr;
}

// The part found in element as its reader may read it.
const byte* AsRead(const byte* element, const byte* part)
{
    if (!part || TagIsContainer(TagGetId(part))) return part;
    const std::uint64_t own = PartLength(part);
    if (own == TagGetLength(part) || std::uint64_t(part - element) + TagGetLength(part) <= PartLength(element))
        return part;
    std::vector<byte>& copy = g_leafCopies[g_nextLeafCopy];
    g_nextLeafCopy = (g_nextLeafCopy + 1) % g_leafCopies.size();
    copy.assign(part, part + own);
    TagStoreU32(copy.data() + 4, std::uint32_t(own));
    return copy.data();
}

}  // namespace
}  // namespace element_children

using namespace element_children;

const byte* FindSalvagedPart(const byte* element, std::uint32_t tag, bool* told)
{
    if (!element) return nullptr;
    unsigned met = 0;
    const byte* part = nullptr;
    // Children start as TagFirstChild has them: in a container longer than
    // 16 bytes; the walk over them meets no damage in a complete table. The
    // table serves a load only, whose reads start every record and frame
    // afresh (StartElementRead) in buffers that last while they are read;
    // its part is checked a whole child all the same.
    bool searched = false;
    ChildTable* table = nullptr;
    if (g_current && PlainSearch(element, tag, part)) {
        // What the search through the table does besides: the element is
        // checked whole once; the part found is noted.
        if (TagGetId(element) != Tag::RECORD && !g_checked.Counted(element)) g_checked.Add(element);
        if (part && TagIsContainer(tag)) g_foundIn.Add(part, element);
        return part;
    }
    if (g_current) {
        table = &ChildrenOf(element);
        // Children that run past the element's stated end: its length may
        // have run over the part after it, which its parent's walk tells.
        const byte* parent = table->complete ? nullptr : g_foundIn.ParentOf(element);
        if (!table->complete && !parent) parent = g_listedIn.ParentOf(element);
        if (parent) {
            ReadOwnLengths(parent, ChildrenOf(parent), 0);
            table = &ChildrenOf(element);
        }
        part = table->complete ? InTable(*table, tag) : nullptr;
        if (!part) {
            ReadOwnLengths(element, *table, tag);
            part = table->complete ? InTable(*table, tag) : nullptr;
        }
        // Bytes after the last child: the leaf before them may have run
        // over the start of the last part, which its own bytes tell.
        if (table->complete && table->tail && !g_checked.Counted(element)) ReadOwnLengths(element, *table, 0);
        if (table->complete) {
            searched = true;
            // As the walk that reaches the end finds them.
            if (!part && table->tail) met |= TagMetDamage;
            if (part && std::uint64_t(part - element) + PartLength(part) > table->length) searched = false;
            // A part swallowed by the remains of a damaged length.
            if (!part && table->Remains() < table->count) part = InRemains(element, *table, tag);
        }
    } else {
        g_children.Forget();
    }
    if (!searched) {
        met = 0;
        part = TagNextChildSalvaging(element, nullptr, tag, &met);
        if (!part && table && table->Remains() < table->count) part = InRemains(element, *table, tag);
    }
    if (table) Ask(*table, tag, part);
    // A search stops at the part it finds: the damage after it (bytes left
    // of a last child cut short, a sibling swallowed) is looked for once.
    // A record's own children are the record readers' to salvage.
    if (TagGetId(element) != Tag::RECORD) CheckWhole(element, table);
    if (met & TagMetDamage) {
        ReportDamageOnce(element);
        if (!part && told && DamagedChildTag(element) == tag) *told = true;
    }
    if (part && TagIsContainer(tag)) g_foundIn.Add(part, element);
    return AsRead(element, part);
}

const byte* NextListedPart(const byte* element, const byte* child, std::uint32_t tag)
{
    unsigned met = 0;
    const byte* part = nullptr;
    ChildTable* table = nullptr;
    if (g_current && element) {
        table = &ChildrenOf(element);
        if (!table->complete) ReadOwnLengths(element, *table, tag);
    }
    // The walk through a complete table passes what the salvaging walk
    // passes, and the lengths of the children go as the table has them.
    std::size_t from = 0;
    while (table && child && from < table->count && table->children[from] != child) ++from;
    if (table && table->complete && from < table->count) {
        for (std::size_t i = child ? from + 1 : 0; i < table->count && !part; ++i)
            if (TagGetId(table->children[i]) == tag)
                part = table->children[i];
            else
                met |= TagMetOtherTag;
        if (!part && table->tail) met |= TagMetDamage;
    } else {
        part = TagNextChildSalvaging(element, child, tag, &met);
    }
    if (met) ReportDamagedPart(tag);
    if (table) Ask(*table, tag, part);
    if (part && TagIsContainer(tag)) g_listedIn.Add(part, element);
    // At the end of a list whose length was damaged short: the children it
    // left after it in its parent are lost.
    const byte* parent = part || !element ? nullptr : g_foundIn.ParentOf(element);
    if (parent && !g_misplaced.Counted(element)) {
        g_misplaced.Add(element);
        for (const byte* c = TagNextChild(parent, element); c && TagGetId(c) == tag; c = TagNextChild(parent, c))
            ReportDamagedPart(tag);
    }
    return part;
}
