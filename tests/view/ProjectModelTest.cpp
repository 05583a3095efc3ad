// The project tree's model over a document: each change is told to the
// views once per range of rows (once per parent for a scattered removal),
// never once per item, and what the views keep (current, expanded rows)
// follows its items through every change.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "core/records/ProjectRecord.h"
#include "core/records/TextRecords.h"
#include "view/ProjectModel.h"

namespace {

// The record is handed on as a unique_ptr because Insert takes ownership. Tests keep the item that
// Insert returns, not the record.
std::unique_ptr<VRecord> Folder(const std::string& name)
{
    auto record = std::make_unique<VFolderRecord>();
    record->Info.Name.Set(name);
    return record;
}

std::unique_ptr<VRecord> Note(const std::string& name)
{
    auto record = std::make_unique<VPlainTextRecord>();
    record->Info.Name.Set(name);
    return record;
}

// Reads the name through the item's record and not through the model, so it also works for items
// that no view has been told of.
std::string Name(const VProjectItem* item) { return item->Record()->Info.Name.Text(); }

// Ranks in tree order that reverse the order of the names.
std::vector<std::uint32_t> ReversedByName(const VProjectDocument& document)
{
    // Items are collected from the document in tree order, parents before their children, so one
    // list of ranks covers all levels, including rows the model has not announced.
    std::vector<const VProjectItem*> items;
    for (const VProjectItem* n = document.First(); n; n = VProjectDocument::Next(n)) items.push_back(n);
    std::vector<std::uint32_t> order(items.size());
    std::iota(order.begin(), order.end(), 0u);
    // order[i] is the tree position of the item that comes i-th by descending name. The stable
    // sort keeps items of equal name in tree order.
    std::stable_sort(order.begin(), order.end(), [&](auto a, auto b) { return Name(items[a]) > Name(items[b]); });
    std::vector<std::uint32_t> ranks(items.size());
    // Turns the order into ranks. For names a, c, b in tree order, order is {1, 2, 0} and ranks
    // become {2, 0, 1}: a goes last, c first, b between them.
    for (std::uint32_t i = 0; i < order.size(); ++i) ranks[order[i]] = i;
    return ranks;
}

// What the model tells its views.
struct Tells {
    // Counts the "about to" signals, which come once per announced change. The connections hang on
    // listening, so a Tells inside a block stops counting when the block ends, though the model
    // lives on.
    explicit Tells(QAbstractItemModel* model)
    {
        QObject::connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, &listening, [this] { ++Removed; });
        QObject::connect(model, &QAbstractItemModel::rowsAboutToBeInserted, &listening, [this] { ++Inserted; });
        QObject::connect(model, &QAbstractItemModel::rowsAboutToBeMoved, &listening, [this] { ++Moved; });
        QObject::connect(model, &QAbstractItemModel::layoutAboutToBeChanged, &listening, [this] { ++Layouts; });
        QObject::connect(model, &QAbstractItemModel::modelAboutToBeReset, &listening, [this] { ++Resets; });
    }
    // Comparing this sum with the expected kind shows that no other kind of change was told.
    // dataChanged is not counted.
    int All() const { return Removed + Inserted + Moved + Layouts + Resets; }
    int Removed = 0, Inserted = 0, Moved = 0, Layouts = 0, Resets = 0;
    QObject listening;
};

// Qt's model checker over the model, its complaints counted.
class Checked {
public:
    // previous_ is declared before checker_, so the handler is already in place when the checker
    // first runs over the model. The count is then set to 0 and covers only what happens
    // afterwards.
    explicit Checked(QAbstractItemModel* model)
        : previous_(qInstallMessageHandler(&Checked::Hear)), checker_(model, QAbstractItemModelTester::FailureReportingMode::Warning)
    {
        complaints_ = 0;
    }
    // Puts the former handler back before the checker is destroyed. Until then messages are
    // swallowed, since Hear passes nothing on.
    ~Checked() { qInstallMessageHandler(previous_); }
    int Complaints() const { return complaints_; }

private:
    static void Hear(QtMsgType type, const QMessageLogContext& context, const QString&)
    {
        // The checker reports failures as warnings of this category. The category can be null, so
        // it is tested before a string is made of it.
        if (type != QtDebugMsg && context.category && std::string(context.category) == "qt.modeltest") ++complaints_;
    }
    // Static because Qt's message handler is a plain function without an object. Two Checked
    // objects alive at once would share this count.
    static inline int complaints_ = 0;
    QtMessageHandler previous_;
    // Must stay after previous_: members are built in the order of declaration, and the handler
    // has to come first.
    QAbstractItemModelTester checker_;
};

// A root holding a folder of kInFolder notes and kLoose notes beside it.
class ProjectModelTest : public testing::Test {
protected:
    static constexpr int kInFolder = 300, kLoose = 500;

    void SetUp() override
    {
        // Also called by hand, after TakeAll, to build the tree anew within one test. The folder
        // goes in first and so takes row 0 of the root.
        root = model.Insert(nullptr, VProjectDocument::NewProjectRoot());
        folder = model.Insert(root, Folder("F"));
        for (int i = 0; i < kInFolder; ++i) model.Insert(folder, Note("f" + std::to_string(i)));
        for (int i = 0; i < kLoose; ++i) model.Insert(root, Note("n" + std::to_string(i)));
    }

    // The folder holds row 0, so loose note i stands at row 1 + i. This holds only until rows are
    // removed or sorted.
    VProjectItem* Loose(int i) const { return root->Child(1 + i); }
    // A persistent index stands in for what a view keeps: the model has to update it in every
    // change, or it would point to another item.
    QPersistentModelIndex Keep(const VProjectItem* item) const { return QPersistentModelIndex(model.IndexOf(item)); }

    VProjectDocument document;
    // Built over document, so it must be declared after it; it is then also destroyed first.
    TProjectModel model{document};
    VProjectItem* root = nullptr;
    VProjectItem* folder = nullptr;
};

}  // namespace

// Neighbouring rows must go as one removal and scattered rows as one layout change for each
// parent, however many items there are. The folder's notes and the loose ones go in a single Take.
TEST_F(ProjectModelTest, RemovalTellsOncePerParentAndKeptIndexesFollowTheirItems)
{
    struct Case {
        const char* name;
        // Rows of the folder and of the loose notes that go, the folder's
        // listed first; with folderGoes the folder is listed after its own.
        std::vector<int> inFolder, loose;
        bool folderGoes;
        // Signals expected: one removal for a run of rows, one layout change for scattered rows,
        // each counted per parent.
        int removed, layouts;
    };
    // Row numbers from from up to but not including count: every(100, 1, 20) gives 20 to 99, and
    // every(300, 3) gives 0, 3 and so on to 297.
    const auto every = [](int count, int step, int from = 0) {
        std::vector<int> rows;
        for (int i = from; i < count; i += step) rows.push_back(i);
        return rows;
    };
    // In the last case the folder at row 0 and loose note 4 at row 5 are scattered within the
    // root, hence one layout change. The folder's own notes leave with it and tell nothing.
    const std::vector<Case> cases = {
        {"one item", {}, {7}, false, 1, 0},
        {"a run in each parent", every(100, 1, 20), every(400, 1, 50), false, 2, 0},
        {"every other in each parent", every(kInFolder, 2), every(kLoose, 2), false, 0, 2},
        {"all loose notes", {}, every(kLoose, 1), false, 1, 0},
        {"the folder with some of its notes", every(kInFolder, 3), {4}, true, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model.TakeAll();
        SetUp();
        // Created after the tree is rebuilt, so that only the removal is judged and not the
        // hundreds of insertions before it.
        Checked checked(&model);
        std::vector<VProjectItem*> going;
        // Items are collected as pointers before anything is taken, since each removal would shift
        // the rows that follow.
        for (int row : c.inFolder) going.push_back(folder->Child(row));
        if (c.folderGoes) going.push_back(folder);
        for (int row : c.loose) going.push_back(Loose(row));
        // Listed twice, gone once.
        going.push_back(going.front());
        // Notes listed along with their folder go inside it and are not counted: the last case
        // lists 100 notes, the folder and one loose note, and yields 2.
        const std::size_t gone = (c.folderGoes ? 1 : c.inFolder.size()) + c.loose.size();
        // Kept items after the first that goes, in each parent, and one that
        // goes.
        VProjectItem* kept = Loose(kLoose - 1);
        // Only "all loose notes" reaches row 499, and there the folder is followed instead. Taking
        // every other note ends at 498, so the last note stays.
        const bool keptGoes = !c.loose.empty() && c.loose.back() == kLoose - 1;
        const QPersistentModelIndex keptIndex = Keep(keptGoes ? folder : kept);
        const std::string keptName = Name(keptGoes ? folder : kept);
        // Kept at an even row once every other note before it has gone.
        const QPersistentModelIndex keptInFolder = Keep(folder->Child(kInFolder - 3));
        const QPersistentModelIndex goneIndex = Keep(going.front());

        Tells tells(&model);
        const auto taken = model.Take(going);
        EXPECT_EQ(taken.size(), gone);
        EXPECT_EQ(tells.Removed, c.removed);
        EXPECT_EQ(tells.Layouts, c.layouts);
        EXPECT_EQ(tells.All(), c.removed + c.layouts);
        if (!c.folderGoes) {
            EXPECT_EQ(folder->ChildCount(), kInFolder - int(c.inFolder.size()));
            ASSERT_TRUE(keptInFolder.isValid());
            EXPECT_EQ(keptInFolder.data().toString().toStdString(), "f" + std::to_string(kInFolder - 3));
            // In the every-other case 149 notes before f297 go, so its index must move from row
            // 297 to 148. The row is compared with the item's own place, which needs no such sum
            // per case.
            EXPECT_EQ(keptInFolder.row(), TProjectModel::ItemAt(keptInFolder)->Index());
        } else {
            // An index below a removed folder has to become invalid too, whether or not its own
            // note was listed.
            EXPECT_FALSE(keptInFolder.isValid());
        }
        // The 1 is the folder's row. With the run of rows 50 to 399 removed, 1 + 500 - 350 leaves
        // 151.
        EXPECT_EQ(model.rowCount(model.IndexOf(root)), 1 + kLoose - int(c.loose.size()) - (c.folderGoes ? 1 : 0));
        ASSERT_TRUE(keptIndex.isValid());
        EXPECT_EQ(keptIndex.data().toString().toStdString(), keptName);
        EXPECT_EQ(keptIndex.row(), TProjectModel::ItemAt(keptIndex)->Index());
        EXPECT_FALSE(goneIndex.isValid());
        EXPECT_EQ(checked.Complaints(), 0);
    }
}

// The steps build on each other: the sort puts the folder last, the move brings it back to the
// front, and the insertion then goes into it. One persistent index is followed through the sort
// and the move.
TEST_F(ProjectModelTest, SortMoveAndInsertTellOnceAndTheHeldDocumentShowsNothing)
{
    Checked checked(&model);
    VProjectItem* last = Loose(kLoose - 1);
    const QPersistentModelIndex lastIndex = Keep(last);
    {
        // Reversed by name: the folder's and the root's children in one change.
        Tells tells(&model);
        model.Arrange(ReversedByName(document));
        // Two levels are reordered, yet the views are told once for the whole arrangement.
        EXPECT_EQ(tells.Layouts, 1);
        EXPECT_EQ(tells.All(), 1);
        // Names compare as text, not as numbers, so "f99" comes before "f299" in descending order.
        EXPECT_EQ(Name(folder->Child(0)), "f99");
        EXPECT_EQ(lastIndex.row(), last->Index());
        EXPECT_EQ(lastIndex.data().toString().toStdString(), "n499");
    }
    {
        // A folder of 300, sorted last, into the first place of the root.
        Tells tells(&model);
        // Capital F sorts below the small n of the loose notes, so the descending order leaves the
        // folder last. The move needs this to be a real change of place.
        ASSERT_EQ(root->Child(root->ChildCount() - 1), folder);
        // The last argument is the item to be placed before; null stands for the end of the
        // parent's children.
        ASSERT_TRUE(model.Move(folder, root, root->Child(0)));
        EXPECT_EQ(tells.Moved, 1);
        EXPECT_EQ(tells.All(), 1);
        EXPECT_EQ(root->Child(0), folder);
        // The folder now stands before this note, so the kept index has to follow it to a new row
        // although the note itself was not moved.
        EXPECT_EQ(lastIndex.row(), last->Index());
        // Into itself: refused, nothing told.
        EXPECT_FALSE(model.Move(root, folder, nullptr));
        EXPECT_EQ(tells.All(), 1);
    }
    {
        Tells tells(&model);
        ASSERT_TRUE(model.Insert(folder, Note("new"), folder->Child(0)));
        EXPECT_EQ(tells.Inserted, 1);
        EXPECT_EQ(tells.All(), 1);
        EXPECT_EQ(Name(folder->Child(0)), "new");
    }
    {
        Tells tells(&model);
        // While held, the document keeps its items but the model shows no rows and gives no index,
        // even for an item that exists. Hold and Release each cost one reset.
        model.Hold();
        EXPECT_EQ(model.rowCount(), 0);
        EXPECT_FALSE(model.IndexOf(root).isValid());
        model.Release();
        EXPECT_EQ(model.rowCount(), 1);
        EXPECT_EQ(tells.Resets, 2);
        EXPECT_EQ(tells.All(), 2);
        const auto all = model.TakeAll();
        EXPECT_EQ(tells.Resets, 3);
        // Only the root comes back at the top level; the folder and the notes are still beneath
        // it.
        EXPECT_EQ(all.size(), 1u);
        EXPECT_EQ(model.rowCount(), 0);
    }
    // Read once at the end, so a complaint from any step above fails the test.
    EXPECT_EQ(checked.Complaints(), 0);
}

// Each case gets a fresh level, makes one change, and compares the signals and the number of rows
// the views then know with the expected ones.
TEST(ProjectModelBatches, ALevelOfManyItemsIsAnnouncedInBatchesAndEachChangeTellsOnlyItsAnnouncedRows)
{
    // A level of two batches and some: the first batch announced, and the
    // rows after it told of only once announced.
    constexpr int kBatch = TProjectModel::kRowsPerFetch, kItems = 2 * kBatch + 10;
    struct Case {
        const char* name;
        // The change; the item it should leave announced, or null.
        std::function<const VProjectItem*(TProjectModel&, VProjectItem* root)> change;
        // Signals the change may send. Announcing further rows counts as an insertion, even though
        // the document gains no item.
        int inserted, removed, moved, layouts;
        // Rows announced after the change, which may be fewer than the level holds.
        int rows;
    };
    const auto child = [](VProjectItem* root, int i) { return root->Child(i); };
    // Set anew for each case, so that the sorting case, which captures it by reference, ranks the
    // level then under test.
    VProjectDocument* document = nullptr;
    const auto take = [&](TProjectModel& m, VProjectItem* root, std::vector<int> rows) {
        // All items are looked up first and taken in one call, so the row numbers mean places
        // before the change.
        std::vector<VProjectItem*> going;
        for (int row : rows) going.push_back(child(root, row));
        m.Take(going);
    };
    const std::vector<Case> cases = {
        {"first open", [](TProjectModel&, VProjectItem*) { return nullptr; }, 0, 0, 0, 0, kBatch},
        {"insert among the announced",
         [&](TProjectModel& m, VProjectItem* root) { return m.Insert(root, Note("new"), child(root, 5)); },
         1, 0, 0, 0, kBatch + 1},
        {"insert after the last announced",
         [](TProjectModel& m, VProjectItem* root) {
             // Without an item to go before, the note is added at the end of the level, past the
             // announced rows, so nothing may be told.
             m.Insert(root, Note("new"));
             return nullptr;
         },
         0, 0, 0, 0, kBatch},
        {"take a run across the last announced",
         [&](TProjectModel& m, VProjectItem* root) {
             std::vector<int> rows;
             // Ten rows around the border go, five of them announced. One removal is told, for
             // those five only, leaving kBatch - 5.
             for (int i = kBatch - 5; i < kBatch + 5; ++i) rows.push_back(i);
             take(m, root, rows);
             return nullptr;
         },
         0, 1, 0, 0, kBatch - 5},
        {"take rows on both sides",
         [&](TProjectModel& m, VProjectItem* root) {
             // Only row 1 is known to the views, so the count drops by one. Rows scattered over
             // the level are told as a layout change even when just one of them is announced.
             take(m, root, {1, kBatch + 1});
             return nullptr;
         },
         0, 0, 0, 1, kBatch - 1},
        {"take rows not announced",
         [&](TProjectModel& m, VProjectItem* root) {
             take(m, root, {kBatch + 1, kBatch + 3});
             return nullptr;
         },
         0, 0, 0, 0, kBatch},
        {"move an announced item to the end",
         [&](TProjectModel& m, VProjectItem* root) {
             VProjectItem* item = child(root, 0);
             // The target lies past the announced rows, so the rest of the level is announced
             // first, as one insertion, and the move then takes place between known rows.
             EXPECT_TRUE(m.Move(item, root, nullptr));
             return item;
         },
         1, 0, 1, 0, kItems},
        {"move an item not announced among the announced",
         [&](TProjectModel& m, VProjectItem* root) {
             VProjectItem* item = child(root, kItems - 1);
             // Here the source is the unknown row. It is announced together with all rows before
             // it, because announced rows must run from the first without a gap.
             EXPECT_TRUE(m.Move(item, root, child(root, 0)));
             return item;
         },
         1, 0, 1, 0, kItems},
        {"move between rows not announced",
         [&](TProjectModel& m, VProjectItem* root) {
             EXPECT_TRUE(m.Move(child(root, kItems - 1), root, child(root, kBatch + 2)));
             return nullptr;
         },
         0, 0, 0, 0, kBatch},
        {"reveal",
         [&](TProjectModel& m, VProjectItem* root) {
             // Announces the rows up to and including the one asked for: row kBatch + 9 makes
             // kBatch + 10 rows, in one insertion.
             EXPECT_TRUE(m.Reveal(child(root, kBatch + 9)).isValid());
             return child(root, kBatch + 9);
         },
         1, 0, 0, 0, kBatch + 10},
        {"fetch",
         [](TProjectModel& m, VProjectItem* root) {
             // The next whole batch is announced, which still leaves the last 10 rows of the level
             // unknown.
             m.FetchMore(root);
             return nullptr;
         },
         1, 0, 0, 0, 2 * kBatch},
        {"sort the first item last, kept",
         [&](TProjectModel& m, VProjectItem* root) {
             VProjectItem* first = root->Child(0);
             // The index must be taken before sorting. As it is held, its item has to stay
             // announced at the last row, so the whole level becomes known within the one layout
             // change.
             const QPersistentModelIndex kept(m.IndexOf(first));
             m.Arrange(ReversedByName(*document));
             EXPECT_EQ(first->Index(), kItems - 1);
             EXPECT_EQ(kept.row(), first->Index());
             return first;
         },
         0, 0, 0, 1, kItems},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VProjectDocument level;
        document = &level;
        TProjectModel model(level);
        VProjectItem* root = model.Insert(nullptr, VProjectDocument::NewProjectRoot());
        // Filled through the document and not the model, so no insertion is told. Starting at
        // 100000 gives all names the same length, so that order as text equals order by number and
        // the reversal is exact.
        for (int i = 0; i < kItems; ++i) level.Insert(root, Note("n" + std::to_string(100000 + i)));
        // The checker reads only what is announced: it cannot fetch.
        model.SetViewsFetch(false);
        // Comes after fetching is switched off, since the checker already runs over the model
        // while it is being constructed.
        Checked checked(&model);
        Tells tells(&model);
        const VProjectItem* shown = c.change(model, root);
        EXPECT_EQ(tells.Inserted, c.inserted);
        EXPECT_EQ(tells.Removed, c.removed);
        EXPECT_EQ(tells.Moved, c.moved);
        EXPECT_EQ(tells.Layouts, c.layouts);
        // A reset would make the views drop their current and expanded rows, so no case may use
        // one.
        EXPECT_EQ(tells.Resets, 0);
        const QModelIndex top = model.IndexOf(root);
        // Stops the test on a wrong count, as the loop below relies on every one of these rows
        // having an index.
        ASSERT_EQ(model.rowCount(top), c.rows);
        // The announced rows are the level's first items, and the rows
        // after them unknown to the views.
        for (int row = 0; row < c.rows; ++row)
            ASSERT_EQ(TProjectModel::ItemAt(model.index(row, 0, top)), root->Child(row));
        // The first row past the announced ones must have no index. Where the whole level is
        // announced there is no such row to ask for.
        if (c.rows < root->ChildCount()) EXPECT_FALSE(model.IndexOf(root->Child(c.rows)).isValid());
        if (shown) EXPECT_TRUE(model.IndexOf(shown).isValid());
        EXPECT_EQ(checked.Complaints(), 0);
    }
}
