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
// Children of an unknown tag that were told as the part they stand for.
thread_local Elements g_renamed;

// The children of the elements last searched, kept while a reader asks
// them for one part after another: each search then looks through a table
// instead of walking the element again. A reader goes back and forth
// between a record and its parts (the record's info, then the record for
// its next part), so a few are kept. Complete only for an element whose
// children are all sound up to its end (fewer than 8 bytes left), the
// elements of sound files, and no more than the table holds; the searches
// of others walk it as ever.
struct ChildTable {
    const byte* element = nullptr;
    std::uint32_t length = 0;
    bool complete = false;
    std::size_t count = 0;
    std::array<const byte*, 32> children;
    // Whether bytes other than zeros follow the last child.
    bool tail = false;
};
struct ChildTables {
    std::array<ChildTable, 4> tables;
    std::size_t next = 0;
    // The table of element, or null. The length too: a buffer freed and
    // taken again may sit where one read before lay, and no child is then
    // taken past its end.
    ChildTable* Of(const byte* element)
    {
        for (ChildTable& t : tables)
            if (t.element == element && t.length == TagGetLength(element)) return &t;
        return nullptr;
    }
    ChildTable& Replaced()
    {
        ChildTable& t = tables[next];
        next = (next + 1) % tables.size();
        return t;
    }
    void Forget()
    {
        for (ChildTable& t : tables) t.element = nullptr;
    }
};
thread_local ChildTables g_children;

const ChildTable& ChildrenOf(const byte* element)
{
    if (const ChildTable* kept = g_children.Of(element)) return *kept;
    ChildTable& t = g_children.Replaced();
    t.element = element;
    t.length = TagGetLength(element);
    t.count = 0;
    t.complete = false;
    // An element without children (a leaf, a container of 16 bytes or
    // less) has none to find and no damage among them.
    if (!TagIsContainer(TagGetId(element)) || t.length <= 16) {
        t.complete = true;
        t.tail = false;
        return t;
    }
    // The children as TagNextChild walks them, each at least a header long
    // and inside the element; offsets, so that no length forms an address
    // outside it. TagFirstChild enters no element whose length reads as
    // negative.
    std::uint64_t end = TagHeaderSize;
    while (std::int32_t(t.length) > 16 && end + TagHeaderSize <= t.length) {
        const std::uint64_t length = TagGetLength(element + end);
        if (length < std::uint64_t(TagHeaderSize) || end + length > t.length) break;
        if (t.count == t.children.size()) return t;
        t.children[t.count++] = element + end;
        end += length;
    }
    // Where the walk stopped: the end, or fewer bytes than a header.
    t.complete = end + TagHeaderSize > t.length;
    t.tail = t.complete && std::any_of(element + std::min<std::uint64_t>(end, t.length), element + t.length,
                                       [](byte b) { return b != 0; });
    return t;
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

// Leaves up to this size are searched for a part they swallowed.
constexpr std::uint32_t kSearchedLeaf = 1024;

// A part with the tag that a damaged length put out of its place in
// element, where the readers do not look for it: swallowed at the end of a
// child whose length was damaged long over it, or left after element in
// the element it was found in, when element's length was damaged short
// before it. Null for none.
const byte* DisplacedPart(const byte* element, std::uint32_t tag)
{
    for (const byte* c = TagNextChild(element, nullptr); c; c = TagNextChild(element, c)) {
        const std::uint32_t length = TagGetLength(c);
        const byte* end = c + length;
        if (TagIsContainer(TagGetId(c))) {
            for (const byte* inner = TagNextChild(c, nullptr); inner; inner = TagNextChild(c, inner))
                if (TagGetId(inner) == tag && inner + TagGetLength(inner) == end) return inner;
        } else if (length <= kSearchedLeaf) {
            for (const byte* at = c + TagHeaderSize; at + TagHeaderSize <= end; ++at)
                if (TagGetId(at) == tag && TagGetLength(at) == std::uint32_t(end - at)) return at;
        }
    }
    if (const byte* parent = g_foundIn.ParentOf(element))
        for (const byte* c = TagNextChild(parent, element); c; c = TagNextChild(parent, c))
            if (TagGetId(c) == tag) return c;
    return nullptr;
}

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
    if (!outer_ || scope_ != Part) return;
    Counts& to = outer_->counts_;
    to.Dropped += counts_.Dropped;
    to.FramesLost += counts_.FramesLost;
    to.Mended += counts_.Mended;
    to.FramesPutBack += counts_.FramesPutBack;
    to.ItemsPutBack += counts_.ItemsPutBack;
    outer_->parts_.insert(outer_->parts_.end(), parts_.begin(), parts_.end());
}

struct LoadReportAccess {
    static TLoadReport::Counts* Open() { return g_current ? &g_current->counts_ : nullptr; }
    static std::vector<TLoadReport::DamagedPart>* OpenParts() { return g_current ? &g_current->parts_ : nullptr; }
};

namespace {

TLoadReport::Counts* OpenCounts() { return LoadReportAccess::Open(); }

}  // namespace

void ReportDamagedPart(std::uint32_t part, int effect)
{
    ReportDroppedPart();
    NameDamagedPart(part, effect);
}

void NameDamagedPart(std::uint32_t part, int effect)
{
    if (std::vector<TLoadReport::DamagedPart>* parts = LoadReportAccess::OpenParts())
        parts->push_back({part, effect, false, {}});
}

void MendDamagedPart(std::uint32_t part, int effect)
{
    std::vector<TLoadReport::DamagedPart>* parts = LoadReportAccess::OpenParts();
    if (!parts) return;
    TLoadReport::Counts& c = *OpenCounts();
    const auto told = std::find_if(parts->rbegin(), parts->rend(),
                                   [part](const TLoadReport::DamagedPart& p) { return p.Tag == part && !p.Mended; });
    if (told != parts->rend() && c.Dropped > 0) {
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
    return parts && std::any_of(parts->begin(), parts->end(), [part](const auto& p) { return p.Tag == part; });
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
    const std::uint64_t length = TagGetLength(element);
    std::uint64_t at = TagHeaderSize, before = 0;
    while (std::int32_t(length) > 16 && at + TagHeaderSize <= length) {
        const std::uint64_t child = TagGetLength(element + at);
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

// A child of element that stands for the part with the tag: its own tag is
// outside the vocabulary and nearer to the part's than to any other in it.
// Null for none.
const byte* RenamedPart(const byte* element, std::uint32_t tag, const ChildTable* table)
{
    const auto standsFor = [tag](const byte* c) {
        const std::uint32_t id = TagGetId(c);
        return !TagIsKnown(id) && std::popcount(id ^ tag) == TagBitsFromKnown(id);
    };
    if (table && table->complete) {
        for (std::size_t i = 0; i < table->count; ++i)
            if (standsFor(table->children[i])) return table->children[i];
        return nullptr;
    }
    for (const byte* c = TagNextChild(element, nullptr); c; c = TagNextChild(element, c))
        if (standsFor(c)) return c;
    return nullptr;
}

// CheckChildrenWhole with the element's table of children, or null.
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

void CheckChildrenWhole(const byte* element) { CheckWhole(element, element ? g_children.Of(element) : nullptr); }

void ReadingCopy(const byte* from, const byte* to, std::size_t length)
{
    const auto copied = [from, to, length](const byte* p) {
        return p && p >= from && p < from + length ? to + (p - from) : nullptr;
    };
    for (Elements* ring : {&g_damaged, &g_misplaced, &g_checked, &g_renamed}) {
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
}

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
    const ChildTable* table = nullptr;
    if (g_current) {
        table = &ChildrenOf(element);
        if (table->complete) {
            searched = true;
            for (std::size_t i = 0; i < table->count && !part; ++i)
                if (TagGetId(table->children[i]) == tag) part = table->children[i];
            // As the walk that reaches the end finds them.
            if (!part && table->tail) met |= TagMetDamage;
            if (part && !TagChildAt(element, part)) searched = false;
        }
    } else {
        g_children.Forget();
    }
    if (!searched) {
        met = 0;
        part = TagNextChildSalvaging(element, nullptr, tag, &met);
    }
    // A search stops at the part it finds: the damage after it (bytes left
    // of a last child cut short, a sibling swallowed) is looked for once.
    // A record's own children are the record readers' to salvage.
    if (TagGetId(element) != Tag::RECORD) CheckWhole(element, table);
    if (met & TagMetDamage) {
        ReportDamageOnce(element);
        if (!part && told && DamagedChildTag(element) == tag) *told = true;
    }
    // Parts are found among the direct children only; one that a damaged
    // length put elsewhere is left out, and the user told.
    if (!part) {
        if (const byte* misplaced = DisplacedPart(element, tag); misplaced && !g_misplaced.Counted(misplaced)) {
            g_misplaced.Add(misplaced);
            ReportDamagedPart(tag);
        } else if (const byte* standIn = g_current ? RenamedPart(element, tag, table) : nullptr) {
            if (told) *told = true;
            if (!g_renamed.Counted(standIn)) {
                g_renamed.Add(standIn);
                ReportDamagedPart(tag);
            }
        }
    }
    if (part && TagIsContainer(tag)) g_foundIn.Add(part, element);
    return part;
}

void StartElementRead()
{
    g_damaged.Clear();
    g_misplaced.Clear();
    g_checked.Clear();
    g_renamed.Clear();
    g_children.Forget();
    g_foundIn.Clear();
}

const byte* NextListedPart(const byte* element, const byte* child, std::uint32_t tag)
{
    unsigned met = 0;
    const byte* part = TagNextChildSalvaging(element, child, tag, &met);
    if (met) ReportDamagedPart(tag);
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
