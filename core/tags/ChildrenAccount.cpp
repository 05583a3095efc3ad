#include <algorithm>
#include <array>
#include <utility>

#include "core/tags/ElementChildren.h"

using namespace element_children;

namespace {

// A FRAME element as a frame's writer leaves one: its information first.
bool IsFrame(const byte* element)
{
    const byte* first = TagGetId(element) == Tag::FRAME ? TagFirstChild(element) : nullptr;
    return first && TagGetId(first) == Tag::FRAMEINFO;
}

// Whether the payload of a child holds whole elements one after another
// up to its end, as a container's does, whatever its tag says (a
// container whose tag was damaged); `frames` counts the frames among them.
bool HoldsElements(const byte* child, int* frames = nullptr)
{
    const std::uint64_t length = PartLength(child);
    std::uint64_t at = TagHeaderSize;
    int found = 0;
    for (; at + TagHeaderSize <= length; at += TagGetLength(child + at)) {
        const std::uint64_t size = TagGetLength(child + at);
        if (size < std::uint64_t(TagHeaderSize) || at + size > length) return false;
        if (IsFrame(child + at)) ++found;
    }
    if (frames) *frames = found;
    return at > TagHeaderSize && std::all_of(child + at, child + length, [](byte b) { return b == 0; });
}

int AskedIndexOf(const ChildTable& t, std::uint32_t tag)
{
    for (std::size_t a = 0; a < t.asked; ++a)
        if (t.askedTags[a] == tag) return int(a);
    return -1;
}

// The asked index of each child of the table that stands in its place,
// -1 for the others. The children of the tags asked for, taken or not (a
// second of a tag taken), stand in the order the reader asks for them (the
// order they are written); those that break it (the fewest: the longest
// run in order is kept) stand where another part belonged, and those taken
// among them are out of their place.
std::array<int, kMostChildren> InPlace(const ChildTable& t, std::uint64_t& outOfPlace)
{
    std::array<int, kMostChildren> asked, run, before;
    asked.fill(-1);
    outOfPlace = 0;
    int best = -1;
    for (std::size_t i = 0; i < t.count; ++i) {
        asked[i] = AskedIndexOf(t, TagGetId(t.children[i]));
        if (asked[i] < 0) continue;
        run[i] = 1;
        before[i] = -1;
        for (std::size_t j = 0; j < i; ++j)
            if (asked[j] >= 0 && asked[j] < asked[i] && run[j] + 1 > run[i]) {
                run[i] = run[j] + 1;
                before[i] = int(j);
            }
        if (best < 0 || run[i] > run[std::size_t(best)]) best = int(i);
    }
    std::uint64_t kept = 0;
    for (int i = best; i >= 0; i = before[std::size_t(i)]) kept |= std::uint64_t(1) << i;
    for (std::size_t i = 0; i < t.count; ++i)
        if (asked[i] >= 0 && !(kept >> i & 1)) {
            asked[i] = -1;
            if (t.taken >> i & 1) outOfPlace |= std::uint64_t(1) << i;
        }
    return asked;
}

// The asked indices strictly between which the child at `at` stands: those
// of the nearest children in place before and after it.
std::pair<int, int> AskedAround(const ChildTable& t, const std::array<int, kMostChildren>& index, std::size_t at)
{
    int low = -1, high = int(t.asked);
    for (std::size_t i = at; i-- > 0;)
        if (index[i] >= 0) {
            low = index[i];
            break;
        }
    for (std::size_t i = at + 1; i < t.count; ++i)
        if (index[i] >= 0) {
            high = index[i];
            break;
        }
    return {low, high};
}

// Tells the parts asked for and missed between the asked indices, of the
// child's shape (a container for a container, a leaf for a leaf); false
// for none.
bool TellMissedBetween(const ChildTable& t, std::pair<int, int> around, const byte* child)
{
    bool told = false;
    const bool container = TagIsContainer(TagGetId(child)) || HoldsElements(child);
    for (int a = around.first + 1; a < around.second; ++a) {
        const std::uint32_t tag = t.askedTags[std::size_t(a)];
        if (t.askedAt[std::size_t(a)] == kMissed && TagIsContainer(tag) == container) {
            ReportDamagedPart(tag);
            told = true;
        }
    }
    return told;
}

bool SameFamily(std::uint32_t a, std::uint32_t b) { return ((a ^ b) & ~TagContainerBit & 0xFFFF0000u) == 0; }

// Parts asked for and missed that a leaf of up to kSearchedLeaf bytes
// holds at its end: its length was damaged long over them.
void TellSwallowed(const ChildTable& t)
{
    for (std::size_t i = 0; i < t.count; ++i) {
        const byte* c = t.children[i];
        const std::uint32_t length = PartLength(c);
        if (TagIsContainer(TagGetId(c)) || length > kSearchedLeaf) continue;
        const byte* end = c + length;
        for (const byte* at = c + TagHeaderSize; at + TagHeaderSize <= end; ++at) {
            if (TagGetLength(at) != std::uint32_t(end - at)) continue;
            const int asked = AskedIndexOf(t, TagGetId(at));
            if (asked >= 0 && t.askedAt[std::size_t(asked)] == kMissed) ReportDamagedPart(TagGetId(at));
        }
    }
}

// Whether a part was found inside the child.
bool HoldsFound(const byte* element, const ChildTable& t, const byte* child)
{
    for (std::size_t a = 0; a < t.asked; ++a)
        if (t.askedAt[a] == kFoundInRemains) {
            const byte* part = InRemains(element, t, t.askedTags[a]);
            if (part > child && part < child + PartLength(child)) return true;
        }
    return false;
}

// What the message adds of a value whose tag stood in another's place
// (the text id of its effect).
constexpr int kReadElsewhere = 9924479;

// Tells a part taken whole whose tag was another's, unless its damage was
// told already.
void TellReadElsewhere(std::uint32_t tag)
{
    if (!DamagedPartNamed(tag)) ReportDamagedPart(tag, kReadElsewhere);
}

// Whether the child is a container whose reader took it and met no damage
// in it: read by the tags of its own parts, it is itself wherever it lies.
bool ContainerReadWhole(const ChildTable& t, std::size_t i)
{
    const std::uint32_t tag = TagGetId(t.children[i]);
    return TagIsContainer(tag) && (t.taken >> i & 1) && !(t.damaged >> i & 1) && !DamagedPartNamed(tag);
}

// Tells the children taken whose tags were exchanged: in the order the
// reader asks for their tags, each one that stands where another should
// (of two tags exchanged, the two, and no child between them).
void TellExchanged(const ChildTable& t)
{
    std::array<int, kMostChildren> asked, sorted;
    std::array<std::size_t, kMostChildren> at;
    std::size_t n = 0;
    for (std::size_t i = 0; i < t.count; ++i) {
        const int a = AskedIndexOf(t, TagGetId(t.children[i]));
        if (a < 0 || !(t.taken >> i & 1)) continue;
        asked[n] = sorted[n] = a;
        at[n++] = i;
    }
    std::sort(sorted.begin(), sorted.begin() + std::ptrdiff_t(n));
    for (std::size_t k = 0; k < n; ++k) {
        if (asked[k] == sorted[k]) continue;
        // A container read whole is put back in order, with nothing lost.
        const std::uint32_t tag = TagGetId(t.children[at[k]]);
        if (ContainerReadWhole(t, at[k]))
            MendDamagedPart(tag);
        else
            TellReadElsewhere(tag);
    }
}

// Tells what the children of a complete table that the reader did not
// take, or took out of their place, stood for.
void TellChildrenNotTaken(const byte* element, const ChildTable& t)
{
    std::uint64_t outOfPlace = 0;
    const std::array<int, kMostChildren> index = InPlace(t, outOfPlace);
    bool exchanged = false;
    for (std::size_t i = 0; i < t.count; ++i) {
        const byte* c = t.children[i];
        const std::uint32_t tag = TagGetId(c);
        const std::pair<int, int> around = AskedAround(t, index, i);
        if (outOfPlace >> i & 1) {
            // Taken where another part belonged: its value stands for one
            // missed there, if any; else its tag and another's were
            // exchanged, and both values read are the other's. A container
            // read whole exchanged places with another part.
            if (!ContainerReadWhole(t, i) && TellMissedBetween(t, around, c))
                ReportDamagedPart(tag);
            else
                exchanged = true;
            continue;
        }
        if (t.taken >> i & 1) continue;
        if (IsFrame(c) && AskedIndexOf(t, tag) < 0) {
            ReportLostFrames(1);
            continue;
        }
        if (int frames = 0; HoldsElements(c, &frames) && frames > 0) ReportLostFrames(frames);
        const int asked = AskedIndexOf(t, tag);
        if (asked >= 0) {
            // A second of a tag taken elsewhere. In its place among the others
            // (its twins aside), the value read is not this one's: a twin
            // taken stood for a part missed where it lies. Out of its place,
            // it stood for a part missed here.
            std::array<int, kMostChildren> placed = index;
            for (std::size_t twin = 0; twin < t.count; ++twin)
                if (TagGetId(t.children[twin]) == tag) placed[twin] = -1;
            const std::pair<int, int> among = AskedAround(t, placed, i);
            // A twin whose reader took it whole where this one is in its
            // place too: this one is the damaged, and stood for a part
            // missed here.
            bool twinWhole = false;
            for (std::size_t twin = 0; twin < t.count; ++twin)
                twinWhole = twinWhole || (twin != i && (t.taken >> twin & 1) && !(t.damaged >> twin & 1) &&
                                          TagIsContainer(tag) && TagGetId(t.children[twin]) == tag);
            if (asked <= among.first || asked >= among.second || twinWhole) {
                TellMissedBetween(t, twinWhole ? among : around, c);
                continue;
            }
            ReportDamagedPart(tag);
            placed[i] = asked;
            for (std::size_t twin = 0; twin < t.count; ++twin)
                if (twin != i && (t.taken >> twin & 1) && TagGetId(t.children[twin]) == tag)
                    TellMissedBetween(t, AskedAround(t, placed, twin), t.children[twin]);
            continue;
        }
        if (asked < 0 && TagIsKnown(tag)) {
            // A part of the vocabulary the reader does not take here: told
            // by its own tag; of the element's own family, a tag flipped
            // into it stood for a part missed around it.
            ReportDamagedPart(tag);
            if (SameFamily(tag, TagGetId(element))) TellMissedBetween(t, around, c);
            continue;
        }
        // Remains whose parts were found in them are told by the damage
        // that left them.
        if (HoldsFound(element, t, c)) continue;
        if (!TellMissedBetween(t, around, c)) ReportDamagedPart(TagIsKnown(tag) ? tag : TagGetId(element));
    }
    if (exchanged) TellExchanged(t);
}

// An item inside an item's element: its first child begins as the writer
// begins an item's info, and either its own tag or its info's is an
// item's. (An info whose tag was flipped into an item's begins with its
// kind, not with an info.)
bool IsItemWithin(const byte* child)
{
    const std::uint32_t length = TagGetLength(child);
    return length >= std::uint32_t(3 * TagHeaderSize) &&
           (TagGetId(child) == Tag::RECORD || TagLoadU32(child + TagHeaderSize) == Tag::RECORDINFO) &&
           TagLoadU32(child + 2 * TagHeaderSize) == Tag::RI_TYPE &&
           TagGetLength(child + TagHeaderSize) <= length - std::uint32_t(TagHeaderSize);
}

// Tells the items inside an item's element as items lost and takes them
// from the table; whether every child past the table's is such an item,
// walked whole to the element's end, so that only the table's size left
// it incomplete.
bool TellItemsWithin(const byte* element, ChildTable& t)
{
    int items = 0;
    // A complete table walked by the stated lengths holds the children the
    // walk below meets: every item's account goes through here.
    if (t.complete && t.count < t.children.size() && g_children.ownLengths.Empty()) {
        for (std::size_t i = 0; i < t.count; ++i)
            if (IsItemWithin(t.children[i])) {
                t.taken |= std::uint64_t(1) << i;
                ++items;
            }
        ReportLostItems(items);
        return false;
    }
    std::size_t index = 0;
    bool pastTableAreItems = true;
    const byte* last = nullptr;
    for (const byte* c = TagFirstChild(element); c; c = TagNextChild(element, c), ++index) {
        last = c;
        const bool item = IsItemWithin(c);
        if (index < t.count) {
            if (item) t.taken |= std::uint64_t(1) << index;
        } else {
            pastTableAreItems = pastTableAreItems && item;
        }
        items += item;
    }
    ReportLostItems(items);
    const std::uint64_t length = TagGetLength(element);
    const std::uint64_t end = last ? std::uint64_t(last - element) + TagGetLength(last) : TagHeaderSize;
    return pastTableAreItems && index > t.count && length - end < std::uint64_t(TagHeaderSize) &&
           std::all_of(element + end, element + length, [](byte b) { return b == 0; });
}

}  // namespace

void AccountForChildren(const byte* element)
{
    if (!g_current || !element) return;
    // Read without a table, every child taken in its place: nothing to
    // tell, unless an item lies among them.
    if (PlainRead* p = g_children.PlainOf(element); p && p->taken == p->count) {
        bool item = false;
        if (TagGetId(element) == Tag::RECORD)
            for (std::uint32_t i = 0, at = TagHeaderSize; i < p->count && !item; ++i, at += TagGetLength(element + at))
                item = IsItemWithin(element + at);
        if (!item) {
            g_children.DropPlain(p);
            return;
        }
    }
    ChildTable* table = KeptTable(element);
    if (!table) return;
    const bool itemsPastTable = TagGetId(element) == Tag::RECORD && TellItemsWithin(element, *table);
    if (itemsPastTable) table->complete = true;
    if (!table->complete || table->tail) ReportDamageOnce(element);
    if (table->complete) {
        bool missed = false;
        for (std::size_t a = 0; a < table->asked && !missed; ++a) missed = table->askedAt[a] == kMissed;
        // A sound element: every child taken, in its place, or missed
        // optional parts only.
        bool untaken = table->count < 64 ? table->taken != (std::uint64_t(1) << table->count) - 1
                                         : table->taken != ~std::uint64_t(0);
        // The parts taken stand in the order they were asked for, which
        // is the order they are written in: else tags were exchanged.
        bool inOrder = true;
        for (std::size_t a = 0, last = 0; a < table->asked && inOrder; ++a)
            if (const int at = table->askedAt[a]; at >= 0) {
                inOrder = std::size_t(at) >= last;
                last = std::size_t(at);
            }
        if (untaken || missed || !inOrder) TellChildrenNotTaken(element, *table);
        if (missed) TellSwallowed(*table);
    }
    g_children.Drop(*table);
}
