#pragma once
// The project tree's item model: the views read the window's project
// document through it, one row per item, without a node of their own. Every
// change of the document's tree goes through it, so each change is told to
// the views once per range of rows (once per parent for a scattered
// removal, once for a sort, a load or a close), never once per item.
#include <QAbstractItemModel>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/project/ProjectDocument.h"

class TProjectModel : public QAbstractItemModel {
public:
    explicit TProjectModel(VProjectDocument& document, QObject* parent = nullptr);

    // The item a valid index shows; null for the invisible top.
    static VProjectItem* ItemAt(const QModelIndex& index);
    QModelIndex IndexOf(const VProjectItem* item) const;

    // Told when the user renames an item in a view: the new name as typed.
    std::function<void(VProjectItem*, const std::string&)> Renamed;

    // The document's operations (parent null: the top level), told to the views.
    VProjectItem* Insert(VProjectItem* parent, std::unique_ptr<VRecord> record, VProjectItem* before = nullptr);
    // Each parent's children go in one range when they lie together, else
    // in one change of the parent's layout; items inside another that goes
    // go with it.
    std::vector<std::unique_ptr<VProjectItem>> Take(const std::vector<VProjectItem*>& items);
    std::vector<std::unique_ptr<VProjectItem>> Take(const VChosenItems& going);
    bool Move(VProjectItem* item, VProjectItem* parent, VProjectItem* before);
    // The document's Arrange by ranks in tree order, told as one change of the layout.
    void Arrange(const std::vector<std::uint32_t>& ranks);
    // The item's name or picture changed.
    void Changed(const VProjectItem* item);

    // While held the views see an empty document, so that a load may fill
    // it between passes of the event loop; the release shows it in one reset.
    void Hold();
    void Release();
    // Every item, the document empty after, in one reset.
    std::vector<std::unique_ptr<VProjectItem>> TakeAll();

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    VProjectDocument& document_;
    bool held_ = false;
};

// The tree's pictures by VRecordInfo::GetIconIndex; 11 and 12 are the
// report wizard's histogram and line graph.
QIcon TreeIcon(int index);
