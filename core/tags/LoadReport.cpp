#include "core/tags/LoadReport.h"

#include <algorithm>
#include <array>
#include <bit>
#include <vector>

#include "core/tags/Tags.h"

namespace {

thread_local TLoadReport* g_current = nullptr;

// The last few of what a read met, forgotten at the start of the next:
// a reader goes back to an element only from the parts it holds, a few
// levels deep. Emptied by resetting its counts, as it is at every record
// and frame a load reads.
template <class T, std::size_t N>
class Recent {
public:
    template <class Match>
    const T* Find(Match match) const
    {
        for (std::size_t i = 0; i < used_; ++i)
            if (match(items_[i])) return &items_[i];
        return nullptr;
    }
    void Add(const T& item)
    {
        items_[next_] = item;
        next_ = (next_ + 1) % N;
        used_ = std::min(used_ + 1, N);
    }
    void Clear() { used_ = next_ = 0; }
    bool Empty() const { return used_ == 0; }

private:
    std::array<T, N> items_;
    std::size_t used_ = 0, next_ = 0;
};

struct Elements : Recent<const byte*, 16> {
    bool Counted(const byte* element) const
    {
        return Find([element](const byte* e) { return e == element; }) != nullptr;
    }
};
// Elements whose damage FindSalvagedPart has counted since the read began.
thread_local Elements g_damaged;
// Parts out of their place that were reported left out.
thread_local Elements g_misplaced;
// Elements whose children FindSalvagedPart has checked whole.
thread_local Elements g_checked;

// A part whose stated length runs over what follows it, with the length
// its own bytes give it (ReadOwnLengths): the walks over its children end
// there.
struct OwnLength {
    const byte* element;
    std::uint32_t stated, own;
};

// The children of the elements being read, kept while a reader asks them
// for one part after another: each search then looks through a table
// instead of walking the element again, and the table keeps what was
// taken for the account at the end of the element's read, which lets the
// table go. Complete only for an element whose children are all sound up
// to its end (fewer than 8 bytes left), the elements of sound files, and
// no more than the table holds; the searches of others walk it as ever.
// An element read as it was written needs none (PlainRead): its table is
// built at the first search that goes otherwise, which damage makes.
constexpr std::size_t kMostChildren = 64;
constexpr int kMissed = -1, kFoundInRemains = -2;
struct ChildTable {
    const byte* element = nullptr;
    std::uint32_t length = 0;
    bool complete = false;
    // Bytes after the last child that are no padding.
    bool tail = false;
    std::size_t count = 0;
    std::array<const byte*, kMostChildren> children;
    // Bit i: children[i] was taken; its reader refused it or met damage.
    std::uint64_t taken = 0, damaged = 0;
    // The first child of a tag outside the vocabulary, the remains of a
    // damaged length that may have swallowed parts (count for none); found
    // when a search misses, which a sound element's searches seldom do.
    mutable std::size_t remains = 0;
    mutable bool remainsFound = false;
    std::size_t Remains() const
    {
        if (!remainsFound) {
            remains = count;
            for (std::size_t i = 0; i < count && remains == count; ++i)
                if (!TagIsKnown(TagGetId(children[i]))) remains = i;
            remainsFound = true;
        }
        return remains;
    }
    // The tags asked for, in the order of the first asking, each with the
    // index of the child found, kFoundInRemains, or kMissed.
    std::size_t asked = 0;
    std::array<std::uint32_t, kMostChildren> askedTags;
    std::array<int, kMostChildren> askedAt;
    std::uint64_t used = 0;
    // Whether the lengths of its children were read from their bytes
    // (ReadOwnLengths) after a search missed, and for which part.
    bool ownLengthsRead = false;
    std::uint32_t ownLengthsFor = 0;
};
// A sound element read without a table: its children, walked by their
// stated lengths, fill it (fewer than 8 zero bytes left), none has its own
// tag, and its reader has asked, so far, for the tags of its first `taken`
// children in their order, as readers ask for the parts of what the
// writer wrote. A search that goes otherwise (a part missed, one passed
// over) and whatever else needs the children builds the table, with what
// was asked so far.
struct PlainRead {
    const byte* element = nullptr;
    std::uint32_t length = 0, count = 0, taken = 0;
};
struct ChildTables {
    // Readers nest a few containers deep (a record, its photo, the photo's
    // information) and go back and forth between them.
    std::array<ChildTable, 16> tables;
    std::uint64_t clock = 0;
    // Kept with the tables, which ask them at every turn.
    Recent<OwnLength, 32> ownLengths;
    // The length the walks over the element's children go by.
    std::uint32_t PartLength(const byte* element) const
    {
        const std::uint32_t stated = TagGetLength(element);
        if (ownLengths.Empty()) return stated;
        const OwnLength* mended =
            ownLengths.Find([&](const OwnLength& o) { return o.element == element && o.stated == stated; });
        return mended ? mended->own : stated;
    }
    // The table of element, or null. The length too: a buffer freed and
    // taken again may sit where one read before lay, and no child is then
    // taken past its end.
    ChildTable* last = nullptr;
    // Bit i: tables[i] holds an element; none in the reading of sound files.
    std::uint32_t live = 0;
    ChildTable* Of(const byte* element)
    {
        if (!live) return nullptr;
        const std::uint32_t length = PartLength(element);
        // A reader asks one element for one part after another.
        if (last && last->element == element && last->length == length) {
            last->used = ++clock;
            return last;
        }
        for (ChildTable& t : tables)
            if (t.element == element && t.length == length) {
                t.used = ++clock;
                last = &t;
                return &t;
            }
        return nullptr;
    }
    // The table used longest ago, for an element of its own.
    ChildTable& Replaced()
    {
        ChildTable* oldest = &tables[0];
        for (ChildTable& t : tables)
            if (t.used < oldest->used) oldest = &t;
        oldest->used = ++clock;
        last = oldest;
        return *oldest;
    }
    void Hold(ChildTable& t, const byte* element)
    {
        t.element = element;
        live |= std::uint32_t(1) << (&t - tables.data());
    }
    void Drop(ChildTable& t)
    {
        t.element = nullptr;
        live &= ~(std::uint32_t(1) << (&t - tables.data()));
    }
    // The elements read without a table, as many as the tables.
    std::array<PlainRead, 16> plain;
    std::size_t plainCount = 0;
    PlainRead* PlainOf(const byte* element)
    {
        for (std::size_t i = plainCount; i-- > 0;)
            if (plain[i].element == element) return plain[i].length == PartLength(element) ? &plain[i] : nullptr;
        return nullptr;
    }
    void DropPlain(PlainRead* p)
    {
        *p = plain[--plainCount];
    }
    void Forget()
    {
        for (; live; live &= live - 1) tables[std::size_t(std::countr_zero(live))].element = nullptr;
        plainCount = 0;
    }
};
thread_local ChildTables g_children;

std::uint32_t PartLength(const byte* element) { return g_children.PartLength(element); }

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
    ChildTable& t = g_children.Replaced();
    g_children.Hold(t, element);
    t.length = PartLength(element);
    t.ownLengthsRead = false;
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
    // The parts asked for so far, each of them found in its place.
    for (std::uint32_t i = 0; i < read.taken && i < t.count; ++i) {
        t.taken |= std::uint64_t(1) << i;
        t.askedTags[t.asked] = TagGetId(t.children[i]);
        t.askedAt[t.asked++] = int(i);
    }
    if (t.count == t.children.size()) return t;
    // Where the walk stopped: the end, or fewer bytes than a header.
    t.complete = end + TagHeaderSize > t.length;
    t.tail = t.complete && std::any_of(element + std::min<std::uint64_t>(end, t.length), element + t.length,
                                       [](byte b) { return b != 0; });
    return t;
}

// The table kept for element, built from its reading without one; null
// for neither.
ChildTable* KeptTable(const byte* element)
{
    if (ChildTable* kept = g_children.Of(element)) return kept;
    return g_children.PlainOf(element) ? &ChildrenOf(element) : nullptr;
}

// The sound element's search: its first child with the tag, when the
// children before it were asked for already or it is the next in their
// order; false, with nothing changed, where the table must search
// (PlainRead). Begins the element's reading without a table where none
// is kept, no child's length was mended and the element is sound.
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
    return false;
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

// The containers that FindSalvagedPart found, with the element each was
// found in.
struct FoundIn : Recent<std::pair<const byte*, const byte*>, 32> {
    const byte* ParentOf(const byte* part) const
    {
        const auto* found = Find([part](const auto& p) { return p.first == part; });
        return found ? found->second : nullptr;
    }
    void Add(const byte* part, const byte* parent)
    {
        if (ParentOf(part) != parent) Recent::Add({part, parent});
    }
};
thread_local FoundIn g_foundIn;
// The containers that NextListedPart found, the same way.
thread_local FoundIn g_listedIn;

// Copies of leaves whose stated length runs past their element, each with
// the length its own bytes give it: readers go by a leaf's stated length,
// which would take them past the element. The last few are kept, as a
// reader reads a leaf when it has found it, till the load ends.
thread_local std::array<std::vector<byte>, 8> g_leafCopies;
thread_local std::size_t g_nextLeafCopy = 0;

// Leaves up to this size are searched for a part they swallowed.
constexpr std::uint32_t kSearchedLeaf = 1024;

}  // namespace

TLoadReport::TLoadReport(Scope scope) : outer_(g_current), scope_(scope)
{
    g_current = this;
    g_children.Forget();
}

TLoadReport::~TLoadReport()
{
    g_current = outer_;
    g_children.Forget();
    if (!outer_)
        for (std::vector<byte>& copy : g_leafCopies) std::vector<byte>().swap(copy);
    if (!outer_ || scope_ != Part) return;
    Counts& to = outer_->counts_;
    to.Dropped += counts_.Dropped;
    to.FramesLost += counts_.FramesLost;
    to.Mended += counts_.Mended;
    to.FramesPutBack += counts_.FramesPutBack;
    to.ItemsPutBack += counts_.ItemsPutBack;
    to.ItemsLost += counts_.ItemsLost;
    outer_->parts_.insert(outer_->parts_.end(), parts_.begin(), parts_.end());
}

struct LoadReportAccess {
    static TLoadReport::Counts* Open() { return g_current ? &g_current->counts_ : nullptr; }
    static std::vector<TLoadReport::DamagedPart>* OpenParts() { return g_current ? &g_current->parts_ : nullptr; }
};

namespace {

TLoadReport::Counts* OpenCounts() { return LoadReportAccess::Open(); }

}  // namespace

std::uint32_t DamagedPartGroup(std::uint32_t tag)
{
    using namespace Tag;
    switch (tag) {
    case FRI_DATETIME:
    case RI_TYPE:
    case RI_LEVEL:
    case RI_DATETIME:
    case RI_NAME:
    case RI_COMMENT:
    case RI_PARAMS:
    case RTI_DATASIZE:
    case MP_EMIS:
    case MP_TAMB:
    case MP_TATM:
    case MP_RHUM:
    case MP_DIST:
    case MP_SCALE: return tag;
    default: break;
    }
    // A frame's information and its readings, apart from its planes.
    if ((tag & ~TagContainerBit & 0xFFFFF000u) == (FRAMEINFO & ~TagContainerBit)) return FRAMEINFO;
    const std::uint32_t family = (tag & 0xFFFF0000u) | TagContainerBit;
    switch (family) {
    case AREA: return AREASLIST;
    case FRAME: return FRAMESLIST;
    default: return family;
    }
}

namespace {

// The part of the tag's group that the innermost open report told of the
// item being read (one whose item is not named yet), or null.
TLoadReport::DamagedPart* ToldPart(std::uint32_t tag)
{
    std::vector<TLoadReport::DamagedPart>* parts = LoadReportAccess::OpenParts();
    if (!parts) return nullptr;
    const std::uint32_t group = DamagedPartGroup(tag);
    for (auto p = parts->rbegin(); p != parts->rend() && p->Item.empty(); ++p)
        if (!p->Mended && DamagedPartGroup(p->Tag) == group) return &*p;
    return nullptr;
}

}  // namespace

TLoadReportMark MarkLoadReport()
{
    const TLoadReport::Counts* c = OpenCounts();
    return c ? TLoadReportMark{*c, LoadReportAccess::OpenParts()->size()} : TLoadReportMark{};
}

void ForgetSince(const TLoadReportMark& mark)
{
    TLoadReport::Counts* c = OpenCounts();
    if (!c) return;
    *c = mark.counts;
    std::vector<TLoadReport::DamagedPart>& parts = *LoadReportAccess::OpenParts();
    if (parts.size() > mark.parts) parts.resize(mark.parts);
}

void ReportDamagedPart(std::uint32_t part, int effect)
{
    if (!ToldPart(part)) ReportDroppedPart();
    NameDamagedPart(part, effect);
}

void NameDamagedPart(std::uint32_t part, int effect)
{
    std::vector<TLoadReport::DamagedPart>* parts = LoadReportAccess::OpenParts();
    if (!parts) return;
    if (TLoadReport::DamagedPart* told = ToldPart(part)) {
        if (effect) told->Effect = effect;
        return;
    }
    parts->push_back({part, effect, false, {}});
}

void MendDamagedPart(std::uint32_t part, int effect)
{
    std::vector<TLoadReport::DamagedPart>* parts = LoadReportAccess::OpenParts();
    if (!parts) return;
    TLoadReport::Counts& c = *OpenCounts();
    TLoadReport::DamagedPart* told = ToldPart(part);
    if (told && c.Dropped > 0) {
        --c.Dropped;
        told->Mended = true;
        told->Effect = effect;
    } else {
        parts->push_back({part, effect, true, {}});
    }
    ++c.Mended;
}

bool DamagedPartNamed(std::uint32_t part)
{
    const std::vector<TLoadReport::DamagedPart>* parts = LoadReportAccess::OpenParts();
    if (!parts) return false;
    const std::uint32_t group = DamagedPartGroup(part);
    for (auto p = parts->rbegin(); p != parts->rend() && p->Item.empty(); ++p)
        if (DamagedPartGroup(p->Tag) == group) return true;
    return false;
}

int DroppedSoFar()
{
    const TLoadReport::Counts* c = OpenCounts();
    return c ? c->Dropped : 0;
}

void ReportDroppedPart()
{
    if (TLoadReport::Counts* c = OpenCounts()) ++c->Dropped;
}

void ReportLostFrames(int count)
{
    if (TLoadReport::Counts* c = OpenCounts()) {
        c->Dropped += count;
        c->FramesLost += count;
    }
}

void ReportMendedPart()
{
    if (TLoadReport::Counts* c = OpenCounts()) ++c->Mended;
}

void ReportFramesPutBack(int count)
{
    if (TLoadReport::Counts* c = OpenCounts()) {
        c->Mended += count;
        c->FramesPutBack += count;
    }
}

void ReportLostItems(int count)
{
    if (TLoadReport::Counts* c = OpenCounts()) {
        c->Dropped += count;
        c->ItemsLost += count;
    }
}

void ReportItemsPutBack(int count)
{
    if (TLoadReport::Counts* c = OpenCounts()) {
        c->Mended += count;
        c->ItemsPutBack += count;
    }
}

namespace {

// The tag of the child of element whose length is damaged, for a walk
// over its children that met damage: the first child there whose length
// does not fit or whose tag is not of the vocabulary, or the one before
// it when what is there has no tag of the vocabulary (the length before
// it ended in the middle of a child). Element's own tag when the walk
// reaches the end or no tag can be read there.
std::uint32_t DamagedChildTag(const byte* element)
{
    const std::uint64_t length = PartLength(element);
    std::uint64_t at = TagHeaderSize, before = 0;
    while (std::int32_t(length) > 16 && at + TagHeaderSize <= length) {
        const std::uint64_t child = PartLength(element + at);
        const std::uint32_t tag = TagGetId(element + at);
        if (child < std::uint64_t(TagHeaderSize) || at + child > length || !TagIsKnown(tag))
            return TagIsKnown(tag) || before == 0 ? tag : TagGetId(element + before);
        before = at;
        at += child;
    }
    return TagGetId(element);
}

void ReportDamageOnce(const byte* element)
{
    if (g_damaged.Counted(element)) return;
    g_damaged.Add(element);
    ReportDamagedPart(DamagedChildTag(element));
}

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

namespace {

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

// Whether whole elements of known tags run one after another from `at` to
// the end of the element's first `length` bytes, padding aside.
bool KnownRunToEnd(const byte* element, std::uint64_t length, std::uint64_t at)
{
    while (at + TagHeaderSize <= length) {
        const std::uint64_t size = TagGetLength(element + at);
        if (size < std::uint64_t(TagHeaderSize) || at + size > length || !TagIsKnown(TagGetId(element + at)))
            return false;
        at += size;
    }
    return ZeroBytes(element + at, element + length);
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
std::uint64_t OwnLengthOf(const byte* element, std::uint64_t length, std::uint64_t at, std::uint32_t wanted)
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
             (leaf ? own < room : own + TagHeaderSize <= room) && at + own + TagHeaderSize <= length; ++own)
            if (begins(TagGetId(c + own)) && KnownRunToEnd(element, length, at + own)) return own;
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
    if ((t.ownLengthsRead && t.ownLengthsFor == wanted) || t.length <= 16 || !TagIsContainer(TagGetId(element)) ||
        TagGetId(element) == Tag::FRAMESLIST)
        return;
    t.ownLengthsRead = true;
    t.ownLengthsFor = wanted;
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
            if (const std::uint64_t own = OwnLengthOf(element, length, at, wanted)) {
                mends[mended++] = {c, std::uint32_t(own)};
                size = own;
            }
        if (size < std::uint64_t(TagHeaderSize) || at + size > length) return;
        children[count++] = c;
        at += size;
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
        if (TagIsContainer(tag)) g_foundIn.Add(part, element);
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

}  // namespace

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

namespace {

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
