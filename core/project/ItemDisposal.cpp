#include "core/project/ItemDisposal.h"

#include <iterator>

void VItemDisposal::Take(std::vector<std::unique_ptr<VProjectItem>> items)
{
    pending_.insert(pending_.end(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
}

int VItemDisposal::Free(int count)
{
    int freed = 0;
    while (freed < count && !pending_.empty()) {
        VProjectItem& last = *pending_.back();
        if (last.ChildCount() == 0) {
            pending_.pop_back();
            ++freed;
            continue;
        }
        // One child at a time, from the end: no item is freed with more
        // than its record, and no vector is shifted.
        std::unique_ptr<VProjectItem> child = std::move(last.children_->back());
        last.children_->pop_back();
        pending_.push_back(std::move(child));
    }
    return freed;
}
