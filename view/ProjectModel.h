#pragma once
// The project tree's item model: the views read the window's project
// document through it, one row per item, without a node of their own. Every
// change of the document's tree goes through it, so each change is told to
// the views once per range of rows (once per parent for a scattered
// removal, once for a sort, a load or a close), never once per item.
//
// A level's children are announced to the views a batch at a time: a view
// lays out every row it was told of, so a level of 300,000 items shows its
// first rows and announces more as the view scrolls to their end
// (canFetchMore/fetchMore) or the program reaches one of them (Reveal).
// Rows once announced stay announced until they go or the model is reset.
#include <QAbstractItemModel>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/project/ProjectDocument.h"

class TProjectModel : public QAbstractItemModel {
public:
    explicit TProjectModel(VProjectDocument& document, QObject* parent = nullptr);

    // The rows of a level announced at once, after a reset and per fetch.
    static constexpr int kRowsPerFetch = 4096;

    // The item a valid index shows; null for the invisible top.
    static VProjectItem* ItemAt(const QModelIndex& index);
    // Invalid for an item not announced yet (Reveal announces it).
    QModelIndex IndexOf(const VProjectItem* item) const;
    // Announces the rows up to the item, and up to each of its parents, so
    // a view can select, open or scroll to it; its index.
    QModelIndex Reveal(const VProjectItem* item);
    // The same for many items: each level is told once, up to the last of
    // them it holds.
    void Reveal(const std::vector<const VProjectItem*>& items);
    // The children of parent (null: the top level) announced so far.
    int Shown(const VProjectItem* parent) const;

    // Announces the next batch of the parent's children.
    void FetchMore(const VProjectItem* parent);
    // Whether views may fetch rows through canFetchMore/fetchMore. The
    // project tree turns it off and fetches itself (FetchMore): Qt's view
    // fetches a batch in every layout and two on every expansion of a
    // partly shown level, which would grow the rows laid out with each
    // change of the tree.
    void SetViewsFetch(bool fetch) { viewsFetch_ = fetch; }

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
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    // The item's index, known to be announced.
    QModelIndex ShownIndex(const VProjectItem* item) const;
    // The item and each of its parents lie among the announced rows.
    bool Announced(const VProjectItem* item) const;
    // Sets the children of parent announced, the document as it is now.
    void SetShown(const VProjectItem* parent, int shown);
    // Announces the children of an announced parent up to row `last`.
    void ShowRows(const VProjectItem* parent, int last);

    VProjectDocument& document_;
    bool held_ = false;
    bool viewsFetch_ = true;
    // The announced children of each level whose count differs from the
    // first batch a reset announces, min(children, kRowsPerFetch): only
    // levels grown by fetches, reveals and changes are kept here.
    std::unordered_map<const VProjectItem*, int> shown_;
};

// The tree's pictures by VRecordInfo::GetIconIndex; 11 and 12 are the
// report wizard's histogram and line graph.
QIcon TreeIcon(int index);
