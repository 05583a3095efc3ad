#pragma once
// A project: its items as an ordered tree (a project root, folders and their
// items), read from and written to a project file. The document owns the
// records; a window shows the tree and changes it only through the
// document's operations, so the two keep one order.
//
// File: the 8-byte signature, then one RECORD element per item in pre-order
// of the tree, each carrying its depth in RI_LEVEL; nothing else.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/project/ChosenItems.h"
#include "core/records/Record.h"
#include "platform/base/Stream.h"

class VProjectDocument;

// One item of the tree: a record and its children.
class VProjectItem final {
public:
    VRecord* Record() const { return record_.get(); }
    std::uint16_t Type() const { return record_->Info.Type; }
    // Null for a top-level item.
    VProjectItem* Parent() const;
    int ChildCount() const { return children_ ? int(children_->size()) : 0; }
    VProjectItem* Child(int index) const;
    // Position among its siblings.
    int Index() const;
    // Depth below the top level (0 for a top-level item).
    int Level() const;

    // Items alive in every document, their hidden roots too: what a pass of
    // the event loop made or freed.
    static std::int64_t Count() { return count_; }
    ~VProjectItem() { --count_; }
    VProjectItem(const VProjectItem&) = delete;
    VProjectItem& operator=(const VProjectItem&) = delete;

    // Items come from a pool of their own (TSlabPool), 32 bytes each where
    // the heap would take 48.
    static void* operator new(std::size_t size);
    static void operator delete(void* item);

private:
    friend class VProjectDocument;
    friend class VItemDisposal;
    friend class VChosenItems;
    using Items = std::vector<std::unique_ptr<VProjectItem>>;

    VProjectItem() { ++count_; }
    explicit VProjectItem(std::unique_ptr<VRecord> record) : record_(std::move(record)) { ++count_; }

    // The children, their vector made at the first.
    Items& Children();
    // Numbers the children from `from` on, after their vector changed.
    void Renumber(std::size_t from);

    // A project may hold a million items, most without children: an item
    // is kept to 32 bytes, its children's vector made only when it has any.
    std::unique_ptr<VRecord> record_;
    VProjectItem* parent_ = nullptr;
    std::unique_ptr<Items> children_;
    // Position among the siblings, kept by every change of them, so that
    // Index and a walk in tree order cost no search (a project may hold
    // 100,000 items in one folder).
    std::uint32_t index_ = 0;
    static inline std::int64_t count_ = 0;
};

// What a load found besides the tree.
struct VProjectLoadResult {
    bool Ok = false;
    // The name the project goes by: the file read, or "<file>.vpr" when its
    // items came without a project root and got a new one (Renamed).
    std::string FileName;
    bool Renamed = false;
    // The project differs from its file: an older version was read, or a
    // root was added.
    bool Modified = false;
    // Highest image number in use (ScanImageNumbers).
    std::int32_t ImageCounter = 0;
    // Elements left out: damaged ones, records whose kind the tree does
    // not hold, and elements other than RECORD.
    int Unplaced = 0;
    // Reports of damage left out (elements above, damaged parts inside
    // items, levels without a folder above them) and of damage mended with
    // nothing lost (lengths, frames and items put back). Either way the load
    // tells the user once, with what was lost and what was put back, and the
    // project is Modified.
    int Dropped = 0;
    int Mended = 0;
    // Text id of the message that ended a failed load; 0 for a load that
    // went through.
    int FailText = 0;
    // Why the file is no project, when that ended the load; else empty.
    std::string FailReason;
    // StopLoad ended the load: the document is empty and nothing was told.
    bool Stopped = false;
    // The work the load of a damaged file did from its first damage on,
    // counted where it was done: the bytes its reads took from the file,
    // the census entries the steps after the census looked at, and the
    // comparisons that put the damage lines together.
    // A damaged file's load stays within a small multiple of its file's
    // size and element count however its damage lies.
    struct LoadWork {
        std::int64_t BytesRead = 0;
        std::int64_t EntriesVisited = 0;
        std::int64_t LinesCompared = 0;
    };
    LoadWork Work;
};

// The stream a save writes into, given the temporary file's name.
using VSaveStreamFactory = std::function<std::unique_ptr<TStream>(const std::string& tempName)>;

struct VProjectTotals {
    // In memory and as stored (the RECORD elements without the signature).
    std::int64_t MemorySize = 0;
    std::int64_t StoredSize = 0;
    std::int32_t ItemCount = 0;
    std::int32_t ThermogramCount = 0;
};

class VProjectDocument {
public:
    VProjectDocument();
    ~VProjectDocument();
    VProjectDocument(const VProjectDocument&) = delete;
    VProjectDocument& operator=(const VProjectDocument&) = delete;

    // ---- the tree ----
    int TopCount() const { return root_.ChildCount(); }
    VProjectItem* Top(int index) const { return root_.Child(index); }
    VProjectItem* First() const { return Top(0); }
    // The next item in pre-order (an item, its subtree, then its next sibling).
    static VProjectItem* Next(const VProjectItem* item);
    VProjectItem* Find(const VRecord* record) const;
    bool Empty() const { return root_.ChildCount() == 0; }

    // Takes the record into the tree under parent (null: top level), before
    // the child `before` (null: as the last child). Null, and nothing taken,
    // for a null record or a `before` that is not a child of parent.
    VProjectItem* Insert(VProjectItem* parent, std::unique_ptr<VRecord> record, VProjectItem* before = nullptr);
    // Removes the item with its subtree; their records are destroyed.
    void Remove(VProjectItem* item);
    // Takes the chosen children of one parent with their subtrees out of
    // the tree, to be freed by the caller: the parent's children are gone
    // through once however many of them go. The siblings were chosen in
    // this tree as it is.
    std::vector<std::unique_ptr<VProjectItem>> Take(const VChosenItems::Siblings& siblings);
    // Moves the item with its subtree under parent, before `before` (null:
    // last). False, and nothing moved, when parent lies in the item's own
    // subtree or `before` is not a child of parent.
    bool Move(VProjectItem* item, VProjectItem* parent, VProjectItem* before = nullptr);
    // Orders every item's children, and the top level, by less; items that
    // compare equal keep their order.
    void Sort(const std::function<bool(const VRecord& a, const VRecord& b)>& less);
    // Orders every item's children, and the top level, by rank: ranks[i] is
    // the rank of the i-th item in tree order (First, then Next); items of
    // equal rank keep their order. Nothing changes unless there is one rank
    // for each item.
    void Arrange(const std::vector<std::uint32_t>& ranks);
    void Clear();
    // The top-level items with their subtrees; the document is empty after.
    std::vector<std::unique_ptr<VProjectItem>> TakeItems();

    // ---- queries ----
    // "/ root / folder / item"; empty for a record outside the tree.
    std::string ItemPath(const VRecord* record) const;
    VProjectTotals Totals() const;
    // Highest six-digit number that ends a thermogram's name.
    std::int32_t ScanImageNumbers() const;
    // File links whose target is gone but whose file name exists in folder
    // (with its trailing separator) point there instead.
    void RelinkMissingFiles(const std::string& folder);

    // A new project root named by the texts, dated now.
    static std::unique_ptr<VRecord> NewProjectRoot();

    // ---- the file ----
    // Replaces the tree by the file's items, keeping what is readable of a
    // damaged file. Progress, the warning for an older version, the one
    // message about damage and (when tellFailure) the message of a failed
    // load go to the user interface; on a failure the items read so far
    // stay. A sequence file the camera kept (ReadKeptSequence) opens as a
    // new project ("<file>.vpr") holding its thermogram.
    VProjectLoadResult Load(const std::string& fileName, bool tellFailure = true);
    // Ends the load running below the caller (whose event it let through)
    // at its next read of the file; the file is only ever read. Nothing
    // when no load runs.
    void StopLoad() { loadStopped_ = true; }
    // The most a load reads between two passes of the event loop, besides
    // the element or frame that crossed it: on a machine fast enough that
    // the pacing by time lets this much by (a few milliseconds there).
    static constexpr std::int64_t ReadBetweenEventPasses = std::int64_t(16) << 20;
    // Items of this many bytes or more are read part by part, their frames
    // straight from the file, so that a long sequence costs its frames'
    // memory and no more; smaller ones are read whole. The two reads give
    // the same project and the same message.
    std::uint32_t ReadPartByPartFrom = std::uint32_t(1) << 20;
    // Writes the signature and every item in tree order, with RI_LEVEL set
    // to its depth; false when any item or byte did not go. Small items go
    // to the stream gathered into pieces of WritePiece bytes. Events are let
    // through every few milliseconds of work and after at most WritePiece
    // bytes, as in a load: the caller keeps the document untouched meanwhile.
    bool Write(TStream* stream);
    static constexpr int WritePiece = 1 << 20;
    // Writes a temporary file beside fileName and puts it in the file's
    // place only when every byte went; the old file stays otherwise, and a
    // read-only file is never replaced. Progress and a failure go to the
    // user interface.
    bool Save(const std::string& fileName, const VSaveStreamFactory& open = {});

private:
    VProjectItem root_;
    bool loadStopped_ = false;
};

// Places records that come in tree order with their levels set (a file's
// items, a project made by a program) by the level rules: a project root
// goes to the top level; the other stored kinds go under the last folder
// or root one level above theirs. A level that has no folder above it (0,
// beyond the table, or a damaged one) goes under the deepest folder open
// above it, at least under the root, and is reported to the open load
// report; only a record before any root, or of a kind the tree does not
// hold, has no place.
class VProjectBuilder {
public:
    static constexpr int LevelTableSize = 256;

    explicit VProjectBuilder(VProjectDocument& document) : document_(document) {}
    // The new item, the record taken; null when the record has no place
    // (it stays with the caller).
    VProjectItem* Place(std::unique_ptr<VRecord>& record);
    bool HasRoot() const { return levels_[0] != nullptr; }
    // The last record placed went to another level than its own.
    bool Moved() const { return moved_; }

private:
    VProjectDocument& document_;
    VProjectItem* levels_[LevelTableSize] = {};
    bool moved_ = false;
};
