#include "view/ProjectModel.h"

#include <QIcon>

#include <algorithm>
#include <iterator>

#include "core/records/Record.h"

TProjectModel::TProjectModel(VProjectDocument& document, QObject* parent)
    : QAbstractItemModel(parent), document_(document)
{
}

VProjectItem* TProjectModel::ItemAt(const QModelIndex& index)
{
    return index.isValid() ? static_cast<VProjectItem*>(index.internalPointer()) : nullptr;
}

QModelIndex TProjectModel::IndexOf(const VProjectItem* item) const
{
    if (!item || held_) return {};
    return createIndex(item->Index(), 0, const_cast<VProjectItem*>(item));
}

namespace {

int ChildrenOf(const VProjectDocument& document, const VProjectItem* parent)
{
    return parent ? parent->ChildCount() : document.TopCount();
}

// What each persistent index shows, null where it lies in what goes.
std::vector<VProjectItem*> Shown(const QModelIndexList& indexes, const VChosenItems* going)
{
    std::vector<VProjectItem*> shown;
    shown.reserve(std::size_t(indexes.size()));
    for (const QModelIndex& index : indexes) {
        VProjectItem* item = TProjectModel::ItemAt(index);
        shown.push_back(going && going->Within(item) ? nullptr : item);
    }
    return shown;
}

}  // namespace

VProjectItem* TProjectModel::Insert(VProjectItem* parent, std::unique_ptr<VRecord> record, VProjectItem* before)
{
    if (!record || (before && before->Parent() != parent)) return nullptr;
    const int row = before ? before->Index() : ChildrenOf(document_, parent);
    beginInsertRows(IndexOf(parent), row, row);
    VProjectItem* item = document_.Insert(parent, std::move(record), before);
    endInsertRows();
    return item;
}

std::vector<std::unique_ptr<VProjectItem>> TProjectModel::Take(const std::vector<VProjectItem*>& items)
{
    return Take(VChosenItems(items));
}

std::vector<std::unique_ptr<VProjectItem>> TProjectModel::Take(const VChosenItems& going)
{
    std::vector<std::unique_ptr<VProjectItem>> taken;
    for (const VChosenItems::Siblings& siblings : going.ByParent()) {
        std::vector<std::unique_ptr<VProjectItem>> gone;
        if (siblings.Last - siblings.First + 1 == int(siblings.Items.size())) {
            beginRemoveRows(IndexOf(siblings.Parent), siblings.First, siblings.Last);
            gone = document_.Take(siblings);
            endRemoveRows();
        } else {
            // Scattered rows: one change of the parent's layout, the
            // persistent indexes (current, selected, expanded) following
            // their items and those of what goes let go.
            const QList<QPersistentModelIndex> parents = siblings.Parent
                                                             ? QList<QPersistentModelIndex>{IndexOf(siblings.Parent)}
                                                             : QList<QPersistentModelIndex>();
            emit layoutAboutToBeChanged(parents);
            const QModelIndexList from = persistentIndexList();
            const std::vector<VProjectItem*> shown = Shown(from, &going);
            gone = document_.Take(siblings);
            QModelIndexList to;
            to.reserve(from.size());
            for (VProjectItem* item : shown) to.append(IndexOf(item));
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
    for (const VProjectItem* p = parent; p; p = p->Parent())
        if (p == item) return false;
    const int row = item->Index();
    const int to = before ? before->Index() : ChildrenOf(document_, parent);
    // A move onto its own place tells nothing.
    if (!beginMoveRows(IndexOf(item->Parent()), row, row, IndexOf(parent), to))
        return document_.Move(item, parent, before);
    const bool moved = document_.Move(item, parent, before);
    endMoveRows();
    return moved;
}

void TProjectModel::Arrange(const std::vector<std::uint32_t>& ranks)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList from = persistentIndexList();
    const std::vector<VProjectItem*> shown = Shown(from, nullptr);
    document_.Arrange(ranks);
    QModelIndexList to;
    to.reserve(from.size());
    for (VProjectItem* item : shown) to.append(IndexOf(item));
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TProjectModel::Changed(const VProjectItem* item)
{
    const QModelIndex index = IndexOf(item);
    if (index.isValid()) emit dataChanged(index, index);
}

void TProjectModel::Hold()
{
    beginResetModel();
    held_ = true;
    endResetModel();
}

void TProjectModel::Release()
{
    beginResetModel();
    held_ = false;
    endResetModel();
}

std::vector<std::unique_ptr<VProjectItem>> TProjectModel::TakeAll()
{
    beginResetModel();
    std::vector<std::unique_ptr<VProjectItem>> items = document_.TakeItems();
    endResetModel();
    return items;
}

QModelIndex TProjectModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column != 0 || held_) return {};
    const VProjectItem* above = ItemAt(parent);
    if (row >= ChildrenOf(document_, above)) return {};
    return createIndex(row, 0, above ? above->Child(row) : document_.Top(row));
}

QModelIndex TProjectModel::parent(const QModelIndex& child) const
{
    const VProjectItem* item = ItemAt(child);
    return item ? IndexOf(item->Parent()) : QModelIndex();
}

int TProjectModel::rowCount(const QModelIndex& parent) const
{
    if (held_ || parent.column() > 0) return 0;
    return ChildrenOf(document_, ItemAt(parent));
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

bool TProjectModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    VProjectItem* item = ItemAt(index);
    if (!item || role != Qt::EditRole) return false;
    if (Renamed) Renamed(item, value.toString().toStdString());
    return true;
}

Qt::ItemFlags TProjectModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::ItemIsDropEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsDragEnabled |
           Qt::ItemIsDropEnabled;
}
