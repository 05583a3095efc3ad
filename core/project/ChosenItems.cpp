#include "core/project/ChosenItems.h"

#include <algorithm>
#include <unordered_map>

#include "core/project/ProjectDocument.h"

VChosenItems::VChosenItems(const std::vector<VProjectItem*>& items)
{
    // Every listed item flagged first, so that an item inside another is
    // known whatever the order of the list.
    std::vector<std::pair<VProjectItem*, std::size_t>> listed;
    listed.reserve(items.size());
    std::size_t lastAt = 0;
    const VProjectItem* lastHolder = nullptr;
    for (VProjectItem* item : items) {
        if (!item || !item->parent_) continue;
        const VProjectItem* holder = item->parent_;
        if (holder != lastHolder) {
            const auto found = at_.emplace(holder, byParent_.size());
            if (found.second) {
                Siblings siblings;
                siblings.holder_ = item->parent_;
                siblings.Parent = item->Parent();
                siblings.Flags.assign(std::size_t(holder->ChildCount()), false);
                byParent_.push_back(std::move(siblings));
            }
            lastAt = found.first->second;
            lastHolder = holder;
        }
        auto flag = byParent_[lastAt].Flags[item->index_];
        if (flag) continue;
        flag = true;
        listed.emplace_back(item, lastAt);
    }
    const auto inside = [this](const VProjectItem* item) {
        for (const VProjectItem* p = item->parent_; p && p->parent_; p = p->parent_)
            if (const Siblings* s = Of(p->parent_); s && s->Flags[p->index_]) return true;
        return false;
    };
    for (const auto& [item, group] : listed) {
        if (inside(item)) continue;
        Siblings& siblings = byParent_[group];
        const int index = int(item->index_);
        if (siblings.Items.empty()) siblings.First = siblings.Last = index;
        siblings.First = std::min(siblings.First, index);
        siblings.Last = std::max(siblings.Last, index);
        siblings.Items.push_back(item);
    }
    // A parent whose chosen children all lie inside another chosen item
    // goes with that item: every child of such a parent does.
    std::erase_if(byParent_, [](const Siblings& s) { return s.Items.empty(); });
    at_.clear();
    for (std::size_t i = 0; i < byParent_.size(); ++i) at_.emplace(byParent_[i].holder_, i);
    last_ = nullptr;
}

const VChosenItems::Siblings* VChosenItems::Of(const VProjectItem* holder) const
{
    if (last_ && last_->holder_ == holder) return last_;
    const auto found = at_.find(holder);
    return found == at_.end() ? nullptr : last_ = &byParent_[found->second];
}

bool VChosenItems::Chosen(const VProjectItem* item) const
{
    if (!item || !item->parent_) return false;
    // Flags that outnumber their parent's children are from before its
    // chosen children were taken: what they chose is out of the tree.
    const Siblings* siblings = Of(item->parent_);
    return siblings && siblings->Flags.size() == std::size_t(item->parent_->ChildCount()) &&
           siblings->Flags[item->index_];
}

bool VChosenItems::Within(const VProjectItem* item) const
{
    for (; item; item = item->parent_)
        if (Chosen(item)) return true;
    return false;
}
