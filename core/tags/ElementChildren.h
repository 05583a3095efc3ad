#pragma once
// What the readers of a load's elements met, kept while they read: the
// children of the elements being read, the lengths mended, the damage
// told. Shared by the searches for parts (PartSearch.cpp), the account of
// an element's children (ChildrenAccount.cpp) and the report itself; no
// other code includes it.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/tags/LoadReport.h"
#include "core/tags/Tags.h"

struct LoadReportAccess {
    static TLoadReport::Counts* Open();
    static std::vector<TLoadReport::DamagedPart>* OpenParts();
};

namespace element_children {

// The innermost open report on this thread, or null.
extern constinit thread_local TLoadReport* g_current;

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
    std::array<T, N> items_{};
    std::size_t used_ = 0, next_ = 0;
};

struct Elements : Recent<const byte*, 16> {
    bool Counted(const byte* element) const
    {
        return Find([element](const byte* e) { return e == element; }) != nullptr;
    }
};
// Elements whose damage FindSalvagedPart has counted since the read began.
extern constinit thread_local Elements g_damaged;
// Parts out of their place that were reported left out.
extern constinit thread_local Elements g_misplaced;
// Elements whose children FindSalvagedPart has checked whole.
extern constinit thread_local Elements g_checked;

// A part whose stated length runs over what follows it, with the length
// its own bytes give it (ReadOwnLengths): the walks over its children end
// there.
struct OwnLength {
    const byte* element;
    std::uint32_t stated, own;
};

// A few tags, each once.
struct FewTags {
    bool Has(std::uint32_t tag) const
    {
        return std::find(tags.begin(), tags.begin() + std::ptrdiff_t(count), tag) !=
               tags.begin() + std::ptrdiff_t(count);
    }
    // False when the tag is not held and there is no room for it.
    bool Add(std::uint32_t tag)
    {
        if (Has(tag)) return true;
        if (count == tags.size()) return false;
        tags[count++] = tag;
        return true;
    }
    std::array<std::uint32_t, 8> tags{};
    std::size_t count = 0;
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
    std::array<const byte*, kMostChildren> children{};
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
    std::array<std::uint32_t, kMostChildren> askedTags{};
    std::array<int, kMostChildren> askedAt{};
    std::uint64_t used = 0;
    // Whether the lengths of its children were read from their bytes
    // (ReadOwnLengths) after a search missed, and for which part.
    bool ownLengthsRead = false;
    std::uint32_t ownLengthsFor = 0;
    // That read went to the end and mended nothing: it goes otherwise only
    // for a part missed with one of these tags (a sound element lacking
    // optional parts is walked once, not once for each).
    bool ownLengthsSettled = false;
    FewTags settledTags;
    bool SettledFor(std::uint32_t tag) const { return ownLengthsSettled && !settledTags.Has(tag); }
};
// A sound element read without a table: its children, walked by their
// stated lengths, fill it (fewer than 8 zero bytes left), none has its own
// tag, and its reader has asked, so far, for the tags of its first `taken`
// children in their order, as readers ask for the parts of what the
// writer wrote, and for the `misses` parts in `missed` that no walk could
// find (PlainMiss), each after the first `missedAt` children. A search
// that goes otherwise (a part passed over, one missed that a walk might
// find) and whatever else needs the children builds the table, with what
// was asked so far.
constexpr std::size_t kPlainMisses = 8;
struct PlainRead {
    const byte* element = nullptr;
    std::uint32_t length = 0, count = 0, taken = 0;
    std::uint32_t misses = 0;
    std::array<std::uint32_t, kPlainMisses> missed{}, missedAt{};
    // Whether its children were looked at for PlainMiss, and are all of
    // the vocabulary and no containers holding parts of their own.
    bool childrenChecked = false, childrenPlain = false;
    // The places PlainMiss looked at for a tag.
    std::uint32_t looked = 0;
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
extern constinit thread_local ChildTables g_children;
// The tables built and the walks over own lengths taken (ChildWalks).
extern constinit thread_local std::uint64_t g_childWalks;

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
extern constinit thread_local FoundIn g_foundIn;
// The containers that NextListedPart found, the same way.
extern constinit thread_local FoundIn g_listedIn;

// Copies of leaves whose stated length runs past their element, each with
// the length its own bytes give it: readers go by a leaf's stated length,
// which would take them past the element. The last few are kept, as a
// reader reads a leaf when it has found it, till the load ends.
extern thread_local std::array<std::vector<byte>, 8> g_leafCopies;
extern constinit thread_local std::size_t g_nextLeafCopy;

// Leaves up to this size are searched for a part they swallowed.
constexpr std::uint32_t kSearchedLeaf = 1024;

inline std::uint32_t PartLength(const byte* element) { return g_children.PartLength(element); }
// The table of element's children, built where none is kept.
ChildTable& ChildrenOf(const byte* element);
// The table kept for element, built from its reading without one; null
// for neither.
ChildTable* KeptTable(const byte* element);
// Notes that the reader asked the table's element for the tag and found
// child (null for none), which it takes.
void Ask(ChildTable& t, std::uint32_t tag, const byte* child);
// After a search of the element for `wanted` missed (0: for the walk of
// its parent): its children walked again by the lengths their own bytes
// give them, any length so mended told.
void ReadOwnLengths(const byte* element, ChildTable& t, std::uint32_t wanted);

// Damage among the element's children, told once for the element.
void ReportDamageOnce(const byte* element);
// A whole part with the tag that lies after the first remains of damage
// among a complete table's children; null for none.
const byte* InRemains(const byte* element, const ChildTable& t, std::uint32_t tag);
bool ZeroBytes(const byte* from, const byte* to);

}  // namespace element_children
