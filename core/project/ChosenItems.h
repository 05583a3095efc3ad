#pragma once
// Items chosen from a project document's tree to go, held as flags by
// position among each parent's children: whether an item or one above it
// was chosen costs a few steps, never a search, however many items go (a
// removal may take 300,000 of them).
#include <cstddef>
#include <unordered_map>
#include <vector>

class VProjectItem;

class VChosenItems {
public:
    // Null items, the document's hidden root, items listed twice and items
    // inside another chosen one are passed over.
    explicit VChosenItems(const std::vector<VProjectItem*>& items);

    // The chosen children of one parent.
    struct Siblings {
        // Null for the top level.
        VProjectItem* Parent = nullptr;
        // In the order first met.
        std::vector<VProjectItem*> Items;
        // Their lowest and highest position.
        int First = 0, Last = 0;
        // By position: the child is chosen.
        std::vector<bool> Flags;

    private:
        friend class VChosenItems;
        friend class VProjectDocument;
        VProjectItem* holder_ = nullptr;
    };
    // By parent in the order first met.
    const std::vector<Siblings>& ByParent() const { return byParent_; }
    bool Empty() const { return byParent_.empty(); }
    // The item itself was chosen, and its parent's chosen children are
    // still in the tree (VProjectDocument::Take).
    bool Chosen(const VProjectItem* item) const;
    // The item or one above it is Chosen.
    bool Within(const VProjectItem* item) const;

private:
    // The siblings of the children of `holder` (the hidden root for the top
    // level), null when none of them is chosen.
    const Siblings* Of(const VProjectItem* holder) const;

    std::vector<Siblings> byParent_;
    std::unordered_map<const VProjectItem*, std::size_t> at_;
    // The last looked up: the items of a removal mostly share a parent.
    mutable const Siblings* last_ = nullptr;
};
