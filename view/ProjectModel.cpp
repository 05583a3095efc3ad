/*
 * Presents the document's item tree to Qt's views as a one-column model that announces the rows of
 * each level in batches. The announced part of a level is always its first rows; shown_ holds
 * their number where it differs from the first batch, and index, rowCount and IndexOf answer only
 * for that part. Insert, Take and Move change the document between Qt's begin and end signals when
 * announced rows are touched, and otherwise only correct the count. Between Hold and Release the
 * model looks empty and these changes send no row signals.
 */
#include "view/ProjectModel.h"

#include <QIcon>

#include <algorithm>
#include <iterator>

#include "core/records/Record.h"

TProjectModel::TProjectModel(VProjectDocument& document, QObject* parent)
    : QAbstractItemModel(parent), document_(document)
{
}

// Each index carries its item as internal pointer. An invalid index gives null, and null stands
// for the top level wherever a parent is passed.
VProjectItem* TProjectModel::ItemAt(const QModelIndex& index)
{
    return index.isValid() ? static_cast<VProjectItem*>(index.internalPointer()) : nullptr;
}

namespace {

int ChildrenOf(const VProjectDocument& document, const VProjectItem* parent)
{
    return parent ? parent->ChildCount() : document.TopCount();
}

// What a reset announces of a level.
int FirstBatch(int children) { return std::min(children, TProjectModel::kRowsPerFetch); }

// What each persistent index shows, null where it lies in what goes.
std::vector<VProjectItem*> ShownItems(const QModelIndexList& indexes, const VChosenItems* going)
{
    // The result has one entry for each index, in the same order, nulls included:
    // changePersistentIndexList pairs the old and new lists by position.
    std::vector<VProjectItem*> shown;
    shown.reserve(std::size_t(indexes.size()));
    for (const QModelIndex& index : indexes) {
        VProjectItem* item = TProjectModel::ItemAt(index);
        shown.push_back(going && going->Within(item) ? nullptr : item);
    }
    return shown;
}

}  // namespace

// Makes an index without asking whether the row is announced, so callers must know that it is. The
// row is read from the document now, so an index made before a change must not be used after it.
QModelIndex TProjectModel::ShownIndex(const VProjectItem* item) const
{
    if (!item) return {};
    return createIndex(item->Index(), 0, const_cast<VProjectItem*>(item));
}

// The checked form of ShownIndex: it gives an invalid index for null, while held, and for an item
// whose row the views have not been told of.
QModelIndex TProjectModel::IndexOf(const VProjectItem* item) const
{
    if (!item || held_ || !Announced(item)) return {};
    return ShownIndex(item);
}

// One unannounced ancestor hides everything below it, so the walk goes up to the top. Null, the
// top level itself, counts as announced.
bool TProjectModel::Announced(const VProjectItem* item) const
{
    for (; item; item = item->Parent())
        if (item->Index() >= Shown(item->Parent())) return false;
    return true;
}

// A level without an entry counts as showing its first batch, a number that moves with its child
// count. Code that changes a level therefore reads Shown before the change and calls SetShown
// after it. With a batch of 100, say, a full level growing from 100 to 101 would otherwise still
// count 100.
int TProjectModel::Shown(const VProjectItem* parent) const
{
    const auto at = shown_.find(parent);
    return at != shown_.end() ? at->second : FirstBatch(ChildrenOf(document_, parent));
}

// Only records the number and sends no signal. It clamps to the present child count, so after a
// change to the document it must be called on the new state. Levels at their default are dropped
// from the map.
void TProjectModel::SetShown(const VProjectItem* parent, int shown)
{
    const int children = ChildrenOf(document_, parent);
    shown = std::clamp(shown, 0, children);
    if (shown == FirstBatch(children))
        shown_.erase(parent);
    else
        shown_[parent] = shown;
}

// Announces rows up to and including last: with 100 shown and last 149, rows 100 to 149 are
// inserted. A last beyond the end is cut to the final row, and one already shown does nothing. The
// parent must be announced already.
void TProjectModel::ShowRows(const VProjectItem* parent, int last)
{
    const int shown = Shown(parent);
    last = std::min(last, ChildrenOf(document_, parent) - 1);
    if (held_ || last < shown) return;
    beginInsertRows(ShownIndex(parent), shown, last);
    SetShown(parent, last + 1);
    endInsertRows();
}

QModelIndex TProjectModel::Reveal(const VProjectItem* item)
{
    if (!item || held_) return {};
    std::vector<const VProjectItem*> chain;
    for (const VProjectItem* i = item; i; i = i->Parent()) chain.push_back(i);
    // From the top down: each level's rows are told under an announced parent.
    for (auto i = chain.rbegin(); i != chain.rend(); ++i) ShowRows((*i)->Parent(), (*i)->Index());
    return ShownIndex(item);
}

// Announces many items with at most one insertion for each level, instead of one for each item.
void TProjectModel::Reveal(const std::vector<const VProjectItem*>& items)
{
    if (held_) return;
    // The last row needed under each parent, the parents by depth.
    std::unordered_map<const VProjectItem*, int> last;
    std::vector<std::pair<int, const VProjectItem*>> parents;
    for (const VProjectItem* item : items)
        for (const VProjectItem* i = item; i; i = i->Parent()) {
            // The first visit to a parent records it and climbs on. For items at rows 3 and 7 of
            // one parent, 7 replaces 3, and the next step up finds its row already recorded and
            // stops.
            const auto [at, added] = last.try_emplace(i->Parent(), i->Index());
            if (added)
                parents.emplace_back(i->Parent() ? i->Parent()->Level() + 1 : 0, i->Parent());
            else if (at->second >= i->Index())
                break;  // this level, and those above, reach it already
            else
                at->second = i->Index();
        }
    // Parents nearer the top come first, so a level is announced before rows are inserted under
    // one of its items.
    std::stable_sort(parents.begin(), parents.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [level, parent] : parents) ShowRows(parent, last[parent]);
}

// Puts the record in front of before, or at the end when before is null. A null record, or a
// before that lies under another parent, gives null and changes nothing.
VProjectItem* TProjectModel::Insert(VProjectItem* parent, std::unique_ptr<VRecord> record, VProjectItem* before)
{
    if (!record || (before && before->Parent() != parent)) return nullptr;
    const int row = before ? before->Index() : ChildrenOf(document_, parent);
    // With 100 of 300 rows shown, an insertion at row 99 is told to the views, while one at row
    // 100 joins the hidden rest and leaves the count at 100.
    const int shown = Shown(parent);
    // Among the announced rows, or after the last of a level shown whole.
    if (row > shown || (row == shown && shown < ChildrenOf(document_, parent))) {
        VProjectItem* item = document_.Insert(parent, std::move(record), before);
        SetShown(parent, shown);
        return item;
    }
    // Under a hidden parent the count still changes, but no signal may go out, since the views do
    // not know that parent.
    const bool told = !held_ && Announced(parent);
    if (told) beginInsertRows(ShownIndex(parent), row, row);
    VProjectItem* item = document_.Insert(parent, std::move(record), before);
    SetShown(parent, shown + 1);
    if (told) endInsertRows();
    return item;
}

std::vector<std::unique_ptr<VProjectItem>> TProjectModel::Take(const std::vector<VProjectItem*>& items)
{
    return Take(VChosenItems(items));
}

// Removes the items parent by parent and hands their ownership to the caller.
std::vector<std::unique_ptr<VProjectItem>> TProjectModel::Take(const VChosenItems& going)
{
    // What is kept of the levels that go with their items; an item made
    // later in the same place starts afresh.
    for (auto at = shown_.begin(); at != shown_.end();)
        at = at->first && going.Within(at->first) ? shown_.erase(at) : std::next(at);
    std::vector<std::unique_ptr<VProjectItem>> taken;
    for (const VChosenItems::Siblings& siblings : going.ByParent()) {
        const int shown = Shown(siblings.Parent);
        // The rows form an unbroken run when their span equals their number: First 4 and Last 6
        // with three items.
        const bool run = siblings.Last - siblings.First + 1 == int(siblings.Items.size());
        // The announced rows that go; the others go unseen.
        int within = 0;
        // Cuts the run at the announced rows: with 100 shown, rows 95 to 110 give 5, and a run
        // starting at 120 gives a negative number that becomes 0.
        if (run)
            within = std::max(0, std::min(siblings.Last, shown - 1) - siblings.First + 1);
        else
            for (const VProjectItem* item : siblings.Items) within += item->Index() < shown ? 1 : 0;
        std::vector<std::unique_ptr<VProjectItem>> gone;
        if (within == 0 || held_ || !Announced(siblings.Parent)) {
            gone = document_.Take(siblings);
            SetShown(siblings.Parent, shown - within);
        } else if (run) {
            // Only the announced part is told, rows 95 to 99 in that example; the hidden rest goes
            // in the same document call.
            beginRemoveRows(ShownIndex(siblings.Parent), siblings.First, siblings.First + within - 1);
            gone = document_.Take(siblings);
            SetShown(siblings.Parent, shown - within);
            endRemoveRows();
        } else {
            // Scattered rows: one change of the parent's layout, the
            // persistent indexes (current, selected, expanded) following
            // their items and those of what goes let go.
            const QList<QPersistentModelIndex> parents = siblings.Parent
                                                             ? QList<QPersistentModelIndex>{ShownIndex(siblings.Parent)}
                                                             : QList<QPersistentModelIndex>();
            emit layoutAboutToBeChanged(parents);
            // Read after the signal, because views may create persistent indexes while handling
            // it.
            const QModelIndexList from = persistentIndexList();
            const std::vector<VProjectItem*> kept = ShownItems(from, &going);
            gone = document_.Take(siblings);
            // The surviving announced rows are still the first of the level: taking rows 2, 50 and
            // 130 with 100 shown leaves 98.
            SetShown(siblings.Parent, shown - within);
            QModelIndexList to;
            to.reserve(from.size());
            for (VProjectItem* item : kept) to.append(IndexOf(item));
            changePersistentIndexList(from, to);
            emit layoutChanged(parents);
        }
        if (taken.empty())
            taken = std::move(gone);
        else
            std::move(gone.begin(), gone.end(), std::back_inserter(taken));
    }
    return taken;
}
bool TProjectModel::Move(VProjectItem* item, VProjectItem* parent, VProjectItem* before)
{
    if (!item || (before && before->Parent() != parent)) return false;
    // Refuses to move an item into itself or its own descendants, which would cut the branch off
    // from the tree.
    for (const VProjectItem* p = parent; p; p = p->Parent())
        if (p == item) return false;
    VProjectItem* from = item->Parent();
    const int count = ChildrenOf(document_, parent);
    int to = before ? before->Index() : count;
    const bool seen = !held_ && Announced(item);
    // The target is in view if it falls among announced rows, or at the end of a level that is
    // shown whole.
    const bool arrives = !held_ && Announced(parent) && (to < Shown(parent) || Shown(parent) == count);
    if (!seen && !arrives) {
        // Neither end in view: the announced rows of both levels stay the
        // same items.
        const int shownFrom = Shown(from), shownTo = Shown(parent);
        const bool left = item->Index() < shownFrom;
        const bool came = to < shownTo || shownTo == count;
        const bool moved = document_.Move(item, parent, before);
        // A move within one level leaves its child count alone, so its announced count stays too.
        if (moved && from != parent) {
            SetShown(from, shownFrom - (left ? 1 : 0));
            SetShown(parent, shownTo + (came ? 1 : 0));
        }
        return moved;
    }
    // An item in view stays in view, and one that comes among announced
    // rows is announced before it moves: both ends are then told.
    Reveal(item);
    Reveal(parent);
    ShowRows(parent, to);
    to = before ? before->Index() : ChildrenOf(document_, parent);
    // beginMoveRows counts the target before the item leaves: row 2 moved to 5 within one level
    // ends at row 4. Targets 2 and 3 would leave it in place, and the call then returns false.
    const int row = item->Index();
    // Read again because the reveals above may have raised both counts.
    const int shownFrom = Shown(from), shownTo = Shown(parent);
    // A move onto its own place tells nothing.
    if (!beginMoveRows(ShownIndex(from), row, row, ShownIndex(parent), to))
        return document_.Move(item, parent, before);
    const bool moved = document_.Move(item, parent, before);
    if (from != parent) {
        SetShown(from, shownFrom - 1);
        SetShown(parent, shownTo + 1);
    }
    endMoveRows();
    return moved;
}

// Sorts as one layout change. The persistent indexes are first turned into items, since the sort
// changes their rows, and afterwards back into indexes.
void TProjectModel::Arrange(const std::vector<std::uint32_t>& ranks)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList from = persistentIndexList();
    const std::vector<VProjectItem*> shown = ShownItems(from, nullptr);
    document_.Arrange(ranks);
    // What the views keep (current, expanded rows) stays announced where
    // the sort took it; the layout change tells the longer levels too.
    for (const VProjectItem* item : shown)
        for (const VProjectItem* i = item; i; i = i->Parent())
            if (i->Index() >= Shown(i->Parent())) SetShown(i->Parent(), i->Index() + 1);
    // IndexOf can find these items only because the loop above widened their levels: one sorted to
    // row 250 of a level showing 100 raises the count to 251. Without that the views would lose
    // their current and expanded rows.
    QModelIndexList to;
    to.reserve(from.size());
    for (VProjectItem* item : shown) to.append(IndexOf(item));
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// A row not yet announced sends nothing; the views read its data once it appears.
void TProjectModel::Changed(const VProjectItem* item)
{
    const QModelIndex index = IndexOf(item);
    if (index.isValid()) emit dataChanged(index, index);
}

// held_ is set inside the reset, so views that ask again when it ends find no rows.
void TProjectModel::Hold()
{
    beginResetModel();
    held_ = true;
    shown_.clear();
    endResetModel();
}

void TProjectModel::Release()
{
    // The load made the items: each level starts with its first batch.
    beginResetModel();
    held_ = false;
    shown_.clear();
    endResetModel();
}

// The keys of shown_ are item pointers, so they are cleared together with the items, which now
// belong to the caller.
std::vector<std::unique_ptr<VProjectItem>> TProjectModel::TakeAll()
{
    beginResetModel();
    std::vector<std::unique_ptr<VProjectItem>> items = document_.TakeItems();
    shown_.clear();
    endResetModel();
    return items;
}

QModelIndex TProjectModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column != 0 || held_) return {};
    const VProjectItem* above = ItemAt(parent);
    if (row >= Shown(above)) return {};
    return createIndex(row, 0, above ? above->Child(row) : document_.Top(row));
}

QModelIndex TProjectModel::parent(const QModelIndex& child) const
{
    // The parent of an announced row is announced.
    const VProjectItem* item = ItemAt(child);
    return item ? ShownIndex(item->Parent()) : QModelIndex();
}

// By Qt's convention only column 0 has children. The root's invalid index has column -1 and passes
// the test.
int TProjectModel::rowCount(const QModelIndex& parent) const
{
    if (held_ || parent.column() > 0) return 0;
    return Shown(ItemAt(parent));
}

// Announces one more batch, cut at the end of the level. Unlike fetchMore it does not ask
// viewsFetch_, so it also works when the views may not fetch by themselves.
void TProjectModel::FetchMore(const VProjectItem* parent)
{
    if (held_ || (parent && !Announced(parent))) return;
    ShowRows(parent, Shown(parent) + kRowsPerFetch - 1);
}

bool TProjectModel::canFetchMore(const QModelIndex& parent) const
{
    if (held_ || !viewsFetch_ || parent.column() > 0) return false;
    const VProjectItem* above = ItemAt(parent);
    return Shown(above) < ChildrenOf(document_, above);
}

void TProjectModel::fetchMore(const QModelIndex& parent)
{
    if (canFetchMore(parent)) FetchMore(ItemAt(parent));
}

int TProjectModel::columnCount(const QModelIndex&) const { return 1; }

QVariant TProjectModel::data(const QModelIndex& index, int role) const
{
    const VProjectItem* item = ItemAt(index);
    if (!item || !item->Record()) return {};
    const VRecordInfo& info = item->Record()->Info;
    if (role == Qt::DisplayRole || role == Qt::EditRole) return QString::fromStdString(info.Name.Text());
    if (role == Qt::DecorationRole) return TreeIcon(info.GetIconIndex());
    return {};
}

// The name is not stored here: it goes to the Renamed handler, if one is set. No dataChanged is
// sent from here; Changed does that.
bool TProjectModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    VProjectItem* item = ItemAt(index);
    if (!item || role != Qt::EditRole) return false;
    if (Renamed) Renamed(item, value.toString().toStdString());
    return true;
}

Qt::ItemFlags TProjectModel::flags(const QModelIndex& index) const
{
    // The invalid index stands for the root, so accepting drops on it lets items be dropped at the
    // top level.
    if (!index.isValid()) return Qt::ItemIsDropEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsDragEnabled |
           Qt::ItemIsDropEnabled;
}
