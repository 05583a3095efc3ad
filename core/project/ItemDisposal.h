#pragma once
// Items taken out of a project document, freed a given number at a time:
// a project of a million items takes as long to free as to make, too long
// for one stretch of the window's thread.
#include <memory>
#include <vector>

#include "core/project/ProjectDocument.h"

class VItemDisposal {
public:
    // Takes the items (with their subtrees) to be freed later.
    void Take(std::vector<std::unique_ptr<VProjectItem>> items);
    // Frees at most `count` items, each after its children; the number freed.
    int Free(int count);
    bool Empty() const { return pending_.empty(); }

private:
    // Items whose subtrees are still to go: each above the children taken
    // out of it, so that the last one is always the next to free or open.
    std::vector<std::unique_ptr<VProjectItem>> pending_;
};
