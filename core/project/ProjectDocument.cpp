// The project tree: its items, the operations that change it, the queries
// on it.
#include "core/project/ProjectDocument.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "core/records/FileLinkRecord.h"
#include "core/records/ProjectRecord.h"
#include "core/records/RecordFactory.h"
#include "core/tags/LoadReport.h"
#include "core/tags/TagObject.h"
#include "core/text/LanguageList.h"
#include "platform/base/Clock.h"
#include "platform/base/Files.h"
#include "platform/base/SlabPool.h"

namespace {

// The name after the last folder separator of either kind: links written
// on Windows carry backslashes.
std::string BaseName(const std::string& path)
{
    std::size_t p = path.find_last_of("/\\");
    return p == std::string::npos ? path : path.substr(p + 1);
}

}  // namespace

// ---- items ----

namespace {

// Never destroyed: items freed after the program's statics still return
// their places.
TSlabPool& ItemPool()
{
    static TSlabPool* pool = new TSlabPool(sizeof(VProjectItem));
    return *pool;
}

}  // namespace

// Three 8-byte pointers and the 4-byte index make 28 bytes, padded to 32. A field that outgrows
// the 4 spare bytes stops the build here.
static_assert(sizeof(VProjectItem) == 32);

// The class is final: every item is of its size.
void* VProjectItem::operator new(std::size_t) { return ItemPool().Allocate(); }

void VProjectItem::operator delete(void* item) { ItemPool().Free(item); }

VProjectItem* VProjectItem::Parent() const
{
    // The document's hidden root, the parent of the top level, has no record.
    return parent_ && parent_->record_ ? parent_ : nullptr;
}

// An index out of range gives null instead of failing; Next relies on this to notice that an item
// was the last of its siblings.
VProjectItem* VProjectItem::Child(int index) const
{
    return index >= 0 && index < ChildCount() ? (*children_)[std::size_t(index)].get() : nullptr;
}

int VProjectItem::Index() const
{
    if (!parent_) return 0;
    return int(index_);
}

// For the operations that add a child. Those that only read test children_ first, so that walking
// over a leaf doesn't allocate a vector for it.
VProjectItem::Items& VProjectItem::Children()
{
    if (!children_) children_ = std::make_unique<Items>();
    return *children_;
}

// `from` is the first position whose occupant changed; the siblings before it still have the right
// index_. After the child at 2 of five is removed, only positions 2 and 3 are rewritten.
void VProjectItem::Renumber(std::size_t from)
{
    for (std::size_t i = from; i < std::size_t(ChildCount()); ++i) (*children_)[i]->index_ = std::uint32_t(i);
}

int VProjectItem::Level() const
{
    int level = 0;
    for (const VProjectItem* p = Parent(); p; p = p->Parent()) ++level;
    return level;
}

// ---- the tree ----

VProjectDocument::VProjectDocument() = default;
VProjectDocument::~VProjectDocument() = default;

// Goes down to the first child, else climbs until an ancestor has a next sibling. The climb uses
// parent_ and not Parent(), since the siblings of a top-level item are found only through the
// hidden root, whose null parent_ ends the loop.
VProjectItem* VProjectDocument::Next(const VProjectItem* item)
{
    if (!item) return nullptr;
    if (item->ChildCount() > 0) return item->Child(0);
    for (const VProjectItem* n = item; n->parent_; n = n->parent_)
        if (VProjectItem* sibling = n->parent_->Child(n->Index() + 1)) return sibling;
    return nullptr;
}

// Walks the tree from its start, so the cost grows with the item count; avoid calling it once per
// item.
VProjectItem* VProjectDocument::Find(const VRecord* record) const
{
    if (!record) return nullptr;
    for (VProjectItem* n = First(); n; n = Next(n))
        if (n->Record() == record) return n;
    return nullptr;
}

VProjectItem* VProjectDocument::Insert(VProjectItem* parent, std::unique_ptr<VRecord> record, VProjectItem* before)
{
    VProjectItem* into = parent ? parent : &root_;
    if (!record || (before && before->parent_ != into)) return nullptr;
    auto item = std::unique_ptr<VProjectItem>(new VProjectItem(std::move(record)));
    item->parent_ = into;
    VProjectItem::Items& children = into->Children();
    // The new item takes the place of `before`: with `before` at 2 it gets 2, and Renumber moves
    // `before` to 3. The pointer returned stays valid when the vector grows later, because only
    // the owning pointers move.
    const std::size_t at = before ? before->index_ : children.size();
    VProjectItem* inserted = children.insert(children.begin() + std::ptrdiff_t(at), std::move(item))->get();
    into->Renumber(at);
    return inserted;
}

void VProjectDocument::Remove(VProjectItem* item)
{
    if (!item || !item->parent_) return;
    // The parent and position are copied first because the erase destroys the item.
    VProjectItem* parent = item->parent_;
    const std::size_t at = item->index_;
    parent->children_->erase(parent->children_->begin() + std::ptrdiff_t(at));
    parent->Renumber(at);
}

std::vector<std::unique_ptr<VProjectItem>> VProjectDocument::Take(const VChosenItems::Siblings& siblings)
{
    std::vector<std::unique_ptr<VProjectItem>> taken;
    VProjectItem* parent = siblings.holder_;
    // One flag per present child is required; a differing count means the choice doesn't fit these
    // children, and nothing is taken.
    if (!parent || !parent->children_ || siblings.Flags.size() != parent->children_->size()) return taken;
    taken.reserve(siblings.Items.size());
    VProjectItem::Items& children = *parent->children_;
    const auto first = std::size_t(siblings.First);
    // Closes the gaps in one pass, `kept` being the next slot to fill. With five children, First 1
    // and flags 0,1,0,1,0, children 1 and 3 are taken, 2 moves to slot 1, 4 to slot 2, and the
    // vector shrinks to 3.
    std::size_t kept = first;
    for (std::size_t i = first; i < children.size(); ++i) {
        if (siblings.Flags[i])
            taken.push_back(std::move(children[i]));
        else
            children[kept++] = std::move(children[i]);
    }
    children.resize(kept);
    parent->Renumber(first);
    return taken;
}

bool VProjectDocument::Move(VProjectItem* item, VProjectItem* parent, VProjectItem* before)
{
    VProjectItem* into = parent ? parent : &root_;
    if (!item || !item->parent_ || item == before || (before && before->parent_ != into)) return false;
    // Climbs from the new parent through the hidden root. Meeting the item on the way means it
    // would become its own ancestor, and its subtree would be cut off from the document.
    for (const VProjectItem* p = into; p; p = p->parent_)
        if (p == item) return false;
    VProjectItem* from = item->parent_;
    const std::size_t at = item->index_;
    std::unique_ptr<VProjectItem> taken = std::move((*from->children_)[at]);
    from->children_->erase(from->children_->begin() + std::ptrdiff_t(at));
    from->Renumber(at);
    taken->parent_ = into;
    VProjectItem::Items& children = into->Children();
    // Read only after the old siblings were renumbered, since `before` may be one of them. Moving
    // A before D in A B C D first shifts D from 3 to 2, and inserting at 2 gives B C A D.
    const std::size_t to = before ? before->index_ : children.size();
    children.insert(children.begin() + std::ptrdiff_t(to), std::move(taken));
    into->Renumber(to);
    return true;
}

void VProjectDocument::Sort(const std::function<bool(const VRecord& a, const VRecord& b)>& less)
{
    std::function<void(VProjectItem&)> sort = [&](VProjectItem& item) {
        if (!item.children_) return;
        // Only children are compared, so the hidden root's null record never reaches less.
        std::stable_sort(item.children_->begin(), item.children_->end(),
                         [&](const auto& a, const auto& b) { return less(*a->record_, *b->record_); });
        item.Renumber(0);
        for (auto& child : *item.children_) sort(*child);
    };
    sort(root_);
}

void VProjectDocument::Arrange(const std::vector<std::uint32_t>& ranks)
{
    std::size_t count = 0;
    for (const VProjectItem* n = First(); n; n = Next(n)) ++count;
    if (count != ranks.size()) return;
    // An item's rank comes before its subtree's, its next sibling's after.
    std::size_t at = 0;
    // For tree order R, F, a, b, c, where R holds F and c, and F holds a and b, the ranks 0, 2, 1,
    // 0, 1 put b before a inside F, then c before F.
    std::function<void(VProjectItem&)> arrange = [&](VProjectItem& item) {
        if (!item.children_) return;
        std::vector<std::pair<std::uint32_t, std::unique_ptr<VProjectItem>>> ranked;
        ranked.reserve(item.children_->size());
        for (auto& child : *item.children_) {
            ranked.emplace_back(ranks[at++], std::move(child));
            // Reached through `ranked`, as `child` was emptied by the move. Recursing here, before
            // the next sibling, is what keeps `at` in step with tree order.
            arrange(*ranked.back().second);
        }
        std::stable_sort(ranked.begin(), ranked.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t i = 0; i < ranked.size(); ++i) (*item.children_)[i] = std::move(ranked[i].second);
        item.Renumber(0);
    };
    arrange(root_);
}

void VProjectDocument::Clear() { root_.children_.reset(); }

std::vector<std::unique_ptr<VProjectItem>> VProjectDocument::TakeItems()
{
    std::vector<std::unique_ptr<VProjectItem>> items;
    if (root_.children_) items.swap(*root_.children_);
    root_.children_.reset();
    return items;
}

// ---- queries ----

std::string VProjectDocument::ItemPath(const VRecord* record) const
{
    std::string path;
    for (const VProjectItem* n = Find(record); n; n = n->Parent()) path = " / " + n->Record()->Info.Name.Text() + path;
    // Each step put " / name" in front, so the finished path starts with a blank, which is
    // dropped.
    return path.empty() ? path : path.substr(1);
}

VProjectTotals VProjectDocument::Totals() const
{
    VProjectTotals totals;
    for (const VProjectItem* n = First(); n; n = Next(n)) {
        ++totals.ItemCount;
        const VRecord* record = n->Record();
        // Items of other types count in ItemCount but add nothing to either size.
        if (!IsStoredRecordType(record->Info.Type)) continue;
        totals.MemorySize += record->GetSize();
        totals.StoredSize += GetRecordTagSize(record);
        if (record->Info.Type == rtQuirn) ++totals.ThermogramCount;
    }
    return totals;
}

std::int32_t VProjectDocument::ScanImageNumbers() const
{
    std::int32_t counter = 0;
    for (const VProjectItem* n = First(); n; n = Next(n)) {
        if (n->Type() != rtQuirn) continue;
        std::string name = n->Record()->Info.Name.Text();
        // "IR000123" gives "000123" and so 123. A name of six characters or fewer is tried whole.
        std::string digits = name.size() > 6 ? name.substr(name.size() - 6) : name;
        std::int32_t number = 0;
        auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        // from_chars stops without an error at the first character that is no digit, so "12ab"
        // would pass as 12 without the test of `end`. A negative number is harmless, as the
        // counter starts at 0.
        if (error != std::errc() || end != digits.data() + digits.size()) number = 0;
        counter = std::max(counter, number);
    }
    return counter;
}

void VProjectDocument::RelinkMissingFiles(const std::string& folder)
{
    for (VProjectItem* n = First(); n; n = Next(n)) {
        if (n->Type() != rtFileLink) continue;
        auto* link = dynamic_cast<VFileLinkRecord*>(n->Record());
        if (!link) continue;
        std::string target = link->FileName.Text();
        if (target.empty() || FileExists(target)) continue;
        std::string name = BaseName(target);
        // A path that ends in a separator leaves no file name to look for.
        if (name.empty()) continue;
        std::string moved = folder + name;
        if (FileExists(moved)) link->FileName.Set(moved);
    }
}

std::unique_ptr<VRecord> VProjectDocument::NewProjectRoot()
{
    auto project = std::make_unique<VProjectRecord>();
    project->Info.DateTime = Now();
    project->Info.Name.Set(LanguageText(9909079));
    return project;
}

// ---- placing by level ----

VProjectItem* VProjectBuilder::Place(std::unique_ptr<VRecord>& record)
{
    // Cleared before any return, so that Moved never reports an earlier record's move.
    moved_ = false;
    if (!record) return nullptr;
    switch (record->Info.Type) {
    case rtProject:
        // The table holds plain pointers into the tree, so items placed must stay there while more
        // records are being placed.
        levels_[0] = document_.Insert(nullptr, std::move(record));
        // Deeper levels of an earlier root are closed.
        std::fill(levels_ + 1, levels_ + LevelTableSize, nullptr);
        return levels_[0];
    case rtQuirn:
    case rtPlainText:
    case rtRichText:
    case rtFileLink:
    case rtFolder: {
        // RI_LEVEL is a signed 32-bit depth.
        const std::int32_t stored = std::int32_t(record->Info.Level);
        // Level 0 would have no entry above it, and 256 or more would run past the table. With
        // only a root and a level 1 folder open, a stored 5 steps down to 2, where levels_[1] is
        // that folder.
        std::int32_t level = std::clamp(stored, 1, LevelTableSize - 1);
        while (level > 1 && !levels_[level - 1]) --level;
        // Only a missing root leads here; the record has not been moved yet, so the caller still
        // has it.
        if (!levels_[level - 1]) return nullptr;
        moved_ = level != stored;
        if (moved_) ReportMendedPart();
        // Noted now because the insert below empties `record`.
        const bool folder = record->Info.Type == rtFolder;
        VProjectItem* item = document_.Insert(levels_[level - 1], std::move(record));
        if (folder) {
            levels_[level] = item;
            // Folders below this level belong to an earlier branch; left open, they would take in
            // later records that are deeper than this folder's children.
            std::fill(levels_ + std::min(level + 1, LevelTableSize), levels_ + LevelTableSize, nullptr);
        }
        return item;
    }
    default: return nullptr;
    }
}
