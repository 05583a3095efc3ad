// A project of many items opened, cut down and closed in a project window:
// the view is told of a load at once, a command over many items tells it
// once per parent, and between two passes of the event loop the window
// frees a bounded number of items, however many the project holds. The
// long tree commands work in slices with event passes between them, and
// what comes during one is refused or waits for its end.
#include <QAbstractItemModel>
#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/project/ProjectDocument.h"
#include "core/records/ProjectRecord.h"
#include "platform/base/Files.h"
#include "tests/support/EventLoop.h"
#include "tests/support/EveryPass.h"
#include "tests/support/FailingAllocations.h"
#include "tests/view/ProjectWindowSupport.h"
#include "view/ProjectDisposal.h"

namespace {

// The most project items made and freed between two passes of the event
// loop while watched.
class PassWatch {
public:
    // The pass that follows when the work watched returns to the loop.
    void Pass()
    {
        const std::int64_t now = VProjectItem::Count();
        mostMade = std::max(mostMade, now - last_);
        mostFreed = std::max(mostFreed, last_ - now);
        last_ = now;
        ++passes;
    }

    std::int64_t mostMade = 0, mostFreed = 0;
    int passes = 0;

private:
    std::int64_t last_ = VProjectItem::Count();
    EveryPass watch_{[this] { Pass(); }};
};

// What the tree's model tells its views of rows going, coming and moving.
struct ModelTells {
    explicit ModelTells(QAbstractItemModel* model)
    {
        QObject::connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, &listening, [this] { ++Removed; });
        QObject::connect(model, &QAbstractItemModel::rowsAboutToBeInserted, &listening,
                         [this](const QModelIndex&, int first, int last) {
                             ++Inserted;
                             InsertedRows += last - first + 1;
                         });
        QObject::connect(model, &QAbstractItemModel::rowsAboutToBeMoved, &listening, [this] { ++Moved; });
        QObject::connect(model, &QAbstractItemModel::layoutAboutToBeChanged, &listening, [this] { ++Layouts; });
        QObject::connect(model, &QAbstractItemModel::modelAboutToBeReset, &listening, [this] { ++Resets; });
    }
    int Removed = 0, Inserted = 0, Moved = 0, Layouts = 0, Resets = 0;
    // The rows the inserted ranges announced.
    int InsertedRows = 0;
    // The connections end with the count.
    QObject listening;
};

}  // namespace

TEST_F(ProjectWindowTest, WindowAnswersThroughoutTheOpenAndCloseOfManyItems)
{
    // Items enough for several slices of the bound.
    constexpr int kItems = 20000;
    std::string bytes = Signature() + Root();
    const std::string note = Text("Note", 1);
    for (int i = 0; i < kItems; ++i) bytes += note;
    const std::string name = dir.File("many.vpr");
    ASSERT_TRUE(WriteFileReplacing(name, bytes));
    // Items of a project closed before are freed a slice at a time: the
    // count starts once they are gone.
    ASSERT_TRUE(WaitUntil([] {
        Flush();
        return ProjectDisposal::Done();
    }));
    const std::int64_t before = VProjectItem::Count();

    // The view is told of the load's items at once, none by one: the tree
    // makes nothing of its own per item.
    auto* w = new TMDIChild(false, name);
    w->Create();
    std::optional<ModelTells> open(w->TreeView->model());
    w->Show();
    ASSERT_TRUE(WaitUntil([&] { return !w->Loading && w->RootNode; }));
    ASSERT_EQ(w->RootNode->ChildCount(), kItems);
    EXPECT_TRUE(w->TreeView->isExpanded(w->RootNode));
    EXPECT_TRUE(services.Boxes.empty());
    EXPECT_LE(open->Resets, 2);
    EXPECT_EQ(open->Inserted + open->Removed + open->Moved + open->Layouts, 0);
    open.reset();
    EXPECT_EQ(VProjectItem::Count(), before + 2 + kItems) << "a hidden root, the project root and its items";

    // The window goes at once; its items a slice at a time after it.
    QPointer<TMDIChild> closing = w;
    PassWatch close;
    w->Close();
    ASSERT_TRUE(WaitUntil([&] {
        Flush();
        return closing.isNull() && ProjectDisposal::Done();
    })) << "the closed window's items are not all freed";
    close.Pass();
    EXPECT_EQ(VProjectItem::Count(), before);
    EXPECT_LE(close.mostFreed, ProjectDisposal::FreedBetweenEventPasses + 1) << "in " << close.passes << " passes";
    EXPECT_GT(close.passes, kItems / ProjectDisposal::FreedBetweenEventPasses);
}

TEST_F(ProjectWindowTest, RemovingManyItemsTellsTheViewOncePerParentAndFreesThemBetweenEventPasses)
{
    // A folder of 1,000 and 20,000 items beside it.
    constexpr int kInFolder = 1000, kItems = 20000;
    std::string bytes = Signature() + Root() + Folder("F", 1);
    const std::string inner = Text("f", 2), note = Text("Note", 1);
    for (int i = 0; i < kInFolder; ++i) bytes += inner;
    for (int i = 0; i < kItems; ++i) bytes += note;
    const std::string name = dir.File("many.vpr");
    ASSERT_TRUE(WriteFileReplacing(name, bytes));
    TMDIChild* w = Open(name);
    // The count starts once the items of a project closed before are freed.
    ASSERT_TRUE(WaitUntil([] {
        Flush();
        return ProjectDisposal::Done();
    }));
    const std::int64_t before = VProjectItem::Count();
    ASSERT_EQ(w->RootNode->ChildCount(), kItems + 1);
    TTreeNode* folder = w->RootNode->Child(0);
    w->TreeView->setExpanded(folder, true);
    const auto item = [&](int i) { return w->RootNode->Child(1 + i); };

    // Every other item of both parents, one twice, and a record of no tree;
    // the selected item goes, so the selection moves to the next that stays.
    std::vector<VRecord*> chosen;
    for (int i = 0; i < kInFolder; i += 2) chosen.push_back(folder->Child(i)->Record());
    for (int i = 0; i < kItems; i += 2) chosen.push_back(item(i)->Record());
    VPlainTextRecord foreign;
    chosen.push_back(&foreign);
    chosen.push_back(chosen.front());
    w->TreeView->setCurrentItem(item(1000));
    TTreeNode* next = item(1001);
    WindowRegistry.Main.SelectRecords = [&](TMDIChild&, RecordChoiceFlags) {
        return std::optional<std::vector<VRecord*>>(chosen);
    };
    int refreshes = 0;
    WindowRegistry.Main.RefreshMenu = [&] { ++refreshes; };
    {
        ModelTells tells(w->TreeView->model());
        w->PRemoveSelectedItemClick();
        EXPECT_EQ(tells.Removed + tells.Layouts, 2) << "once for each of the two parents";
        EXPECT_EQ(tells.Inserted + tells.Moved + tells.Resets, 0);
    }
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(w->RootNode->ChildCount(), 1 + kItems / 2);
    EXPECT_EQ(folder->ChildCount(), kInFolder / 2);
    EXPECT_TRUE(w->TreeView->isExpanded(folder)) << "an open folder whose items went stays open";
    EXPECT_EQ(w->TreeView->Selected(), next);
    EXPECT_EQ(TreeShape(w).size(), std::size_t(2 + kInFolder / 2 + kItems / 2));

    // Remove All with an item selected: the root's items go in one range,
    // and their items a slice at a time after it.
    w->TreeView->setCurrentItem(item(kItems / 4));
    PassWatch freeing;
    {
        ModelTells tells(w->TreeView->model());
        w->PRemoveAllItemClick();
        EXPECT_EQ(tells.Removed, 1);
        EXPECT_EQ(tells.Inserted + tells.Moved + tells.Layouts + tells.Resets, 0);
    }
    EXPECT_EQ(w->TreeView->Selected(), w->RootNode);
    EXPECT_EQ(TreeShape(w).size(), 1u);
    ASSERT_TRUE(WaitUntil([] { return ProjectDisposal::Done(); })) << "the removed items are not all freed";
    freeing.Pass();
    EXPECT_EQ(VProjectItem::Count(), before - (kInFolder / 2 + kItems / 2) - (1 + kInFolder / 2 + kItems / 2));
    EXPECT_LE(freeing.mostFreed, ProjectDisposal::FreedBetweenEventPasses) << "in " << freeing.passes << " passes";
    EXPECT_GT(freeing.passes, kItems / 2 / ProjectDisposal::FreedBetweenEventPasses);
}

namespace {

// Runs what the view left for the next passes: its layout and the fetches
// that follow it.
void Settle()
{
    for (int i = 0; i < 4; ++i) QApplication::processEvents();
}

// The rows the view laid out, the first row's and those below it.
int LaidOutRows(const TProjectTree* tree)
{
    int rows = 0;
    for (QModelIndex i = tree->model()->index(0, 0); i.isValid(); i = tree->indexBelow(i)) ++rows;
    return rows;
}

int ShownRows(const TProjectTree* tree, const TTreeNode* parent)
{
    return tree->model()->rowCount(tree->Model()->IndexOf(parent));
}

}  // namespace

TEST_F(ProjectWindowTest, ALevelOfManyItemsOpensWithOneBatchLaidOutAndTheKeysReachItsEnd)
{
    // Items for several batches; the view's first layout is one batch,
    // however many the level holds.
    constexpr int kBatch = TProjectModel::kRowsPerFetch, kItems = 3 * kBatch + 7;
    std::string bytes = Signature() + Root();
    const std::string note = Text("Note", 1);
    for (int i = 0; i < kItems - 1; ++i) bytes += note;
    bytes += Text("Last", 1);
    const std::string name = dir.File("many.vpr");
    ASSERT_TRUE(WriteFileReplacing(name, bytes));
    QPointer<TMDIChild> w = new TMDIChild(false, name);
    w->Create();
    std::optional<ModelTells> open(w->TreeView->model());
    w->Show();
    ASSERT_TRUE(WaitUntil([&] { return !w->Loading && w->RootNode; }));
    Settle();
    ASSERT_EQ(w->RootNode->ChildCount(), kItems);
    TProjectTree* tree = w->TreeView;
    EXPECT_EQ(ShownRows(tree, w->RootNode), kBatch);
    EXPECT_EQ(LaidOutRows(tree), 1 + kBatch) << "the root and the first batch of its items";
    EXPECT_EQ(open->Inserted + open->Removed + open->Moved + open->Layouts, 0);
    open.reset();

    // Scrolled to the end of what is laid out: one batch more.
    tree->verticalScrollBar()->setValue(tree->verticalScrollBar()->maximum());
    Settle();
    EXPECT_EQ(ShownRows(tree, w->RootNode), 2 * kBatch);
    EXPECT_EQ(LaidOutRows(tree), 1 + 2 * kBatch);

    // Down from the last row announced goes to the next item.
    tree->setFocus();
    tree->setCurrentItem(w->RootNode->Child(2 * kBatch - 1));
    QTest::keyClick(tree, Qt::Key_Down);
    EXPECT_EQ(tree->Selected(), w->RootNode->Child(2 * kBatch));

    // The program selects an item not announced yet: the rows up to it are.
    TTreeNode* far = w->RootNode->Child(3 * kBatch + 2);
    tree->setCurrentItem(far);
    EXPECT_EQ(tree->Selected(), far);
    EXPECT_EQ(ShownRows(tree, w->RootNode), 3 * kBatch + 3);

    // End goes to the last item, Home back to the root.
    TTreeNode* last = w->RootNode->Child(kItems - 1);
    QTest::keyClick(tree, Qt::Key_End);
    EXPECT_EQ(tree->Selected(), last);
    Settle();
    EXPECT_TRUE(tree->viewport()->rect().intersects(tree->visualItemRect(last))) << "the last item is scrolled to";
    QTest::keyClick(tree, Qt::Key_Home);
    EXPECT_EQ(tree->Selected(), w->RootNode);
    EXPECT_EQ(LaidOutRows(tree), 1 + kItems);
    w->Close();
    ASSERT_TRUE(WaitUntil([&] {
        Flush();
        return w.isNull() && ProjectDisposal::Done();
    }));
}

TEST_F(ProjectWindowTest, AnOpenFolderOfManyItemsShowsAllOfThemBeforeTheItemsAfterIt)
{
    // A folder whose last announced row has rows of its own to come and
    // the root's next item below it: Qt's own fetch at the end of the
    // scroll bar does not reach it.
    constexpr int kBatch = TProjectModel::kRowsPerFetch, kInFolder = 8 * kBatch + 5;
    std::string bytes = Signature() + Root() + Folder("F", 1);
    const std::string inner = Text("f", 2);
    for (int i = 0; i < kInFolder; ++i) bytes += inner;
    bytes += Text("After", 1);
    const std::string name = dir.File("folder.vpr");
    ASSERT_TRUE(WriteFileReplacing(name, bytes));
    TMDIChild* w = Open(name);
    ASSERT_EQ(w->RootNode->ChildCount(), 2);
    TProjectTree* tree = w->TreeView;
    TTreeNode* folder = w->RootNode->Child(0);
    tree->setExpanded(folder, true);
    Settle();
    const auto shown = [&] { return ShownRows(tree, folder); };
    ASSERT_LT(shown(), kInFolder);
    tree->setFocus();

    // Down from the folder's last announced row: its next item.
    int before = shown();
    tree->setCurrentItem(folder->Child(before - 1));
    QTest::keyClick(tree, Qt::Key_Down);
    EXPECT_EQ(tree->Selected(), folder->Child(before));

    // PageDown from a row above it: still in the folder.
    before = shown();
    tree->setCurrentItem(folder->Child(before - 2));
    QTest::keyClick(tree, Qt::Key_PageDown);
    EXPECT_EQ(tree->Selected()->Parent(), folder);
    EXPECT_GT(tree->Selected()->Index(), before - 2);

    // Scrolled so that the last announced row shows: the next batch comes.
    Settle();
    before = shown();
    ASSERT_LT(before, kInFolder);
    tree->scrollToItem(folder->Child(before - 1));
    Settle();
    EXPECT_EQ(shown(), std::min(kInFolder, before + kBatch));
    EXPECT_EQ(TreeShape(w).size(), std::size_t(3 + kInFolder));
}

namespace {

// Keys typed within this many milliseconds of each other make one search.
// Qt's interval comes back after.
class KeyboardInterval {
public:
    explicit KeyboardInterval(int ms) : before_(QApplication::keyboardInputInterval())
    {
        QApplication::setKeyboardInputInterval(ms);
    }
    ~KeyboardInterval() { QApplication::setKeyboardInputInterval(before_); }
    KeyboardInterval(const KeyboardInterval&) = delete;
    KeyboardInterval& operator=(const KeyboardInterval&) = delete;

private:
    int before_;
};

// "<prefix><number>" with the number padded, so that names sort by number.
std::string Numbered(const std::string& prefix, int number)
{
    std::string digits = std::to_string(number);
    return prefix + std::string(6 - digits.size(), '0') + digits;
}

}  // namespace

TEST_F(ProjectWindowTest, TypedKeysFindANamePastTheAnnouncedRowsInTheViewsOrder)
{
    // A closed folder holding "Tin" first, then notes over several batches,
    // two of them past the first batch beginning with "ta" in either case.
    constexpr int kBatch = TProjectModel::kRowsPerFetch, kNotes = 3 * kBatch;
    constexpr int kFar = kBatch + 10, kFarther = 2 * kBatch + 5;
    std::string bytes = Signature() + Root() + Folder("Box", 1) + Text("Tin", 2);
    const std::string note = Text("Note", 1);
    for (int i = 1; i <= kNotes; ++i) bytes += i == kFar ? Text("Target", 1) : i == kFarther ? Text("tarot", 1) : note;
    const std::string name = dir.File("find.vpr");
    ASSERT_TRUE(WriteFileReplacing(name, bytes));
    TMDIChild* w = Open(name);
    Settle();
    TProjectTree* tree = w->TreeView;
    TTreeNode* box = w->RootNode->Child(0);
    TTreeNode* far = w->RootNode->Child(kFar);
    TTreeNode* farther = w->RootNode->Child(kFarther);
    ASSERT_EQ(NodeText(far), "Target");
    tree->setFocus();
    tree->setCurrentItem(w->RootNode);

    // Letters typed together: the first name they begin, past what the view
    // was told; the rows up to it are announced, not the whole level.
    {
        KeyboardInterval together(kEventWaitMs);
        QTest::keyClicks(tree, "tAr");
    }
    EXPECT_EQ(tree->Selected(), far);
    Settle();
    EXPECT_LE(ShownRows(tree, w->RootNode), kFar + 1 + kBatch);

    // Each key a search of its own (keys a pause apart), from below the
    // current node, round to the top; a closed folder's items are not in
    // the view's order, an open one's are.
    KeyboardInterval apart(0);
    struct Step {
        const char* what;
        std::function<void()> before;
        char key;
        TTreeNode* found;
    };
    const Step steps[] = {
        {"the next name it begins", [] {}, 't', farther},
        {"round to the top, past the closed folder", [] {}, 't', far},
        {"into the open folder",
         [&] {
             tree->setExpanded(box, true);
             tree->setCurrentItem(w->RootNode);
         },
         't', box->Child(0)},
        {"no name it begins", [] {}, 'z', box->Child(0)},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.before();
        QTest::qWait(2);
        QTest::keyClick(tree, step.key);
        EXPECT_EQ(tree->Selected(), step.found);
        Settle();
        EXPECT_LE(ShownRows(tree, w->RootNode), kFarther + 1 + kBatch);
    }
}

TEST_F(ProjectWindowTest, AnItemAddedToALargeSortedLevelGoesStraightToItsPlaceAnnouncingOnlyItself)
{
    // A folder of notes "p..." and, beside it, notes "n...", each level of
    // several batches and sorted by name: the folder first.
    constexpr int kBatch = TProjectModel::kRowsPerFetch, kInFolder = 2 * kBatch, kNotes = 3 * kBatch;
    std::string bytes = Signature() + Root() + Folder("F", 1);
    for (int i = 0; i < kInFolder; ++i) bytes += Text(Numbered("p", i), 2);
    for (int i = 0; i < kNotes; ++i) bytes += Text(Numbered("n", i), 1);
    const std::string name = dir.File("sorted.vpr");
    ASSERT_TRUE(WriteFileReplacing(name, bytes));
    TMDIChild* w = Open(name);
    w->PSortTypeItemClick(1);
    Settle();
    TProjectTree* tree = w->TreeView;
    TTreeNode* folder = w->RootNode->Child(0);
    ASSERT_EQ(NodeText(folder), "F");
    const auto note = [&](int i) { return w->RootNode->Child(1 + i); };
    const auto copy = [&](int i) {
        tree->setCurrentItem(note(i));
        w->PCopyItemClick();
    };
    // Each gesture: where the item lands, the rows announced on the way
    // (none for a move) and the moves told.
    struct Case {
        const char* gesture;
        std::function<void()> run;
        TTreeNode* parent;
        int row;
        std::string name;
        int insertedRows, moved;
    };
    const Case cases[] = {
        {"a note dropped onto the folder",
         [&] {
             tree->setCurrentItem(note(7));
             w->TreeViewEndDrag(tree, folder);
         },
         folder, 0, Numbered("n", 7), 0, 1},
        {"a copy pasted beside its note",
         [&] {
             copy(3);
             w->PPasteItemClick();
         },
         w->RootNode, 1 + 3 + 1, Numbered("n", 3), 1, 0},
        {"a copy pasted into the folder",
         [&] {
             copy(3);
             tree->setCurrentItem(folder);
             w->PPasteItemClick();
         },
         folder, 0, Numbered("n", 3), 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gesture);
        const int shown = ShownRows(tree, c.parent);
        ASSERT_LT(shown, c.parent->ChildCount());
        std::optional<ModelTells> tells(tree->model());
        c.run();
        EXPECT_EQ(tells->InsertedRows, c.insertedRows);
        EXPECT_EQ(tells->Moved, c.moved);
        EXPECT_EQ(tells->Removed + tells->Layouts + tells->Resets, 0);
        tells.reset();
        TTreeNode* added = tree->Selected();
        ASSERT_TRUE(added);
        EXPECT_EQ(added->Parent(), c.parent);
        EXPECT_EQ(added->Index(), c.row);
        EXPECT_EQ(NodeText(added).toStdString(), c.name);
        EXPECT_EQ(ShownRows(tree, c.parent), shown + 1) << "the item only";
        EXPECT_LT(NodeText(added).compare(NodeText(c.parent->Child(c.row + 1)), Qt::CaseInsensitive), 0);
        // Closed again: the end of its announced rows, scrolled into view
        // above the notes, would fetch the folder's next batch.
        tree->setExpanded(folder, false);
        Settle();
    }
    EXPECT_EQ(folder->ChildCount(), kInFolder + 2);
    EXPECT_EQ(w->RootNode->ChildCount(), 1 + kNotes);
}

namespace {

// A project of a folder of kInFolder notes and kLoose notes beside it,
// named so that a sort by name reverses them.
constexpr int kInFolder = 2000, kLoose = 50000;

std::string ManyNotes()
{
    std::string bytes = ProjectBytes::Signature() + ProjectBytes::Root() + ProjectBytes::Folder("F", 1);
    for (int i = 0; i < kInFolder; ++i) bytes += ProjectBytes::Text("f" + std::to_string(kInFolder - i), 2);
    for (int i = 0; i < kLoose; ++i) bytes += ProjectBytes::Text("n" + std::to_string(kLoose - i), 1);
    return bytes;
}

}  // namespace

TEST_F(ProjectWindowTest, LongTreeCommandsTellTheViewOnceAndLetEventsThroughBetweenSlices)
{
    const std::string bytes = ManyNotes();
    const std::string name = dir.File("many.vpr");
    ASSERT_TRUE(WriteFileReplacing(name, bytes));
    TMDIChild* w = Open(name);
    const int items = 2 + kInFolder + kLoose;
    std::vector<VRecord*> everyOther;
    for (int i = 1; i < w->RootNode->ChildCount(); i += 2) everyOther.push_back(w->RootNode->Child(i)->Record());
    WindowRegistry.Main.SelectRecords = [&](TMDIChild&, RecordChoiceFlags) {
        return std::optional<std::vector<VRecord*>>(everyOther);
    };
    // Each command: what the view is told (layout changes, removed and
    // announced ranges; nothing else), and the fewest event passes its bound
    // of work between two passes leaves it.
    struct Case {
        const char* command;
        std::function<void()> run;
        int layouts, removed, inserted;
        int fewestPasses;
    };
    const int walk = items / TMDIChild::StepsBetweenEventPasses;
    const Case cases[] = {
        {"sort by name", [&] { w->PSortTypeItemClick(1); }, 1, 0, 0, walk},
        {"reverse", [&] { w->PSortReverseItemClick(); }, 1, 0, 0, walk},
        // The folder, sorted last, lies past the root's first batch: the
        // root's rows up to it are announced in one range.
        {"full expand", [&] { w->PFullExpandItemClick(); }, 0, 0, 1, walk},
        {"full collapse", [&] { w->PFullCollapseItemClick(); }, 0, 0, 0, 0},
        {"save as", [&] { ASSERT_TRUE(w->SaveProject(dir.File("copy.vpr"))); },
         0, 0, 0, int(bytes.size() / VProjectDocument::WritePiece)},
        {"remove selected", [&] { w->PRemoveSelectedItemClick(); }, 1, 0, 0, walk},
    };
    ASSERT_GE(walk, 3) << "items enough for several slices";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        PassWatch watch;
        ModelTells tells(w->TreeView->model());
        c.run();
        EXPECT_EQ(tells.Layouts, c.layouts);
        EXPECT_EQ(tells.Removed, c.removed);
        EXPECT_EQ(tells.Inserted, c.inserted);
        EXPECT_EQ(tells.Moved + tells.Resets, 0);
        EXPECT_GE(watch.passes, c.fewestPasses);
        EXPECT_FALSE(w->LongCommand);
        EXPECT_TRUE(w->TreeView->isEnabled());
    }
    // What the commands did.
    EXPECT_FALSE(w->TreeView->isExpanded(w->RootNode));
    ASSERT_EQ(w->RootNode->ChildCount(), 1 + kLoose / 2);
    TTreeNode* folder = w->RootNode->Child(w->RootNode->ChildCount() - 1);
    EXPECT_EQ(NodeText(folder).toStdString(), "F") << "reversed: the folder last";
    EXPECT_EQ(NodeText(folder->Child(0)).toStdString(), "f999");
    EXPECT_EQ(NodeText(w->RootNode->Child(0)).toStdString(), "n9999");
    WindowRegistry.Main.SelectRecords = nullptr;
}

TEST_F(ProjectWindowTest, CommandsDuringALongCommandAreRefusedAndACloseWaitsForItsEnd)
{
    ASSERT_TRUE(WriteFileReplacing(dir.File("many.vpr"), ManyNotes()));
    QPointer<TMDIChild> w = Open(dir.File("many.vpr"));
    const int children = w->RootNode->ChildCount();
    // At the sort's first event pass: another sort, Remove All, a save, a
    // drop and the window's close.
    bool tried = false;
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            tried = true;
            EXPECT_TRUE(w->LongCommand);
            EXPECT_FALSE(w->TreeView->isEnabled());
            w->PSortTypeItemClick(2);
            w->PRemoveAllItemClick();
            w->Save();
            w->TreeView->setCurrentItem(w->RootNode->Child(1));
            w->TreeViewEndDrag(w->TreeView, w->RootNode->Child(0));
            w->Close();
        },
        Qt::QueuedConnection);
    services.Boxes.clear();
    w->PSortTypeItemClick(1);
    ASSERT_TRUE(tried);
    EXPECT_EQ(w->SortType, 1);
    EXPECT_EQ(w->RootNode->ChildCount(), children);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{LanguageText(9920909)})) << "the save is told it waits";
    EXPECT_EQ(NodeText(w->RootNode->Child(0)).toStdString(), "F");
    EXPECT_EQ(NodeText(w->RootNode->Child(1)).toStdString(), "n1");
    EXPECT_FALSE(w.isNull()) << "the close waits for the command's end";
    services.Answers.push_back(IDNO);
    ASSERT_TRUE(WaitUntil([&] { return w.isNull(); })) << "the close follows the command";
}

TEST(ProjectItemMemory, FoldersAndTheirTreeItemsTakeNoHeapBlockEach)
{
    // Two blocks of the heap per folder, each with the heap's header and
    // rounding, were most of what a project of a million folders took:
    // folder records and tree items come from pools of their size.
    constexpr int kFolders = 10000;
    VProjectDocument document;
    VProjectItem* root = document.Insert(nullptr, VProjectDocument::NewProjectRoot());
    FailingAllocations counting(0);
    for (int i = 0; i < kFolders; ++i) ASSERT_TRUE(document.Insert(root, std::make_unique<VFolderRecord>()));
    EXPECT_LT(counting.Made(), kFolders / 100) << "the children's vector growing and the pools' bookkeeping only";
    // A folder is its record info, one table pointer and its place in the
    // tree: a second polymorphic base would add a pointer to each. The info
    // keeps name and parameters in one word, with no table pointer of its own.
    EXPECT_LE(sizeof(VFolderRecord), sizeof(void*) + sizeof(VRecordInfo));
    EXPECT_LE(sizeof(VRecordInfo), 3 * sizeof(void*));
    EXPECT_LE(sizeof(VProjectItem), 32u);
}
