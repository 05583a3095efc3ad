// A project of many items opened, cut down and closed in a project window:
// the view is told of a load at once, a command over many items tells it
// once per parent, and between two passes of the event loop the window
// frees a bounded number of items, however many the project holds. The
// long tree commands work in slices with event passes between them, and
// what comes during one is refused or waits for its end.
#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QPointer>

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
        QObject::connect(model, &QAbstractItemModel::rowsAboutToBeInserted, &listening, [this] { ++Inserted; });
        QObject::connect(model, &QAbstractItemModel::rowsAboutToBeMoved, &listening, [this] { ++Moved; });
        QObject::connect(model, &QAbstractItemModel::layoutAboutToBeChanged, &listening, [this] { ++Layouts; });
        QObject::connect(model, &QAbstractItemModel::modelAboutToBeReset, &listening, [this] { ++Resets; });
    }
    int Removed = 0, Inserted = 0, Moved = 0, Layouts = 0, Resets = 0;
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
    // Each command: what the view is told (layout changes, removed ranges;
    // nothing else), and the fewest event passes its bound of work
    // between two passes leaves it.
    struct Case {
        const char* command;
        std::function<void()> run;
        int layouts, removed;
        int fewestPasses;
    };
    const int walk = items / TMDIChild::StepsBetweenEventPasses;
    const Case cases[] = {
        {"sort by name", [&] { w->PSortTypeItemClick(1); }, 1, 0, walk},
        {"reverse", [&] { w->PSortReverseItemClick(); }, 1, 0, walk},
        {"full expand", [&] { w->PFullExpandItemClick(); }, 0, 0, walk},
        {"full collapse", [&] { w->PFullCollapseItemClick(); }, 0, 0, 0},
        {"save as", [&] { ASSERT_TRUE(w->SaveProject(dir.File("copy.vpr"))); },
         0, 0, int(bytes.size() / VProjectDocument::WritePiece)},
        {"remove selected", [&] { w->PRemoveSelectedItemClick(); }, 1, 0, walk},
    };
    ASSERT_GE(walk, 3) << "items enough for several slices";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        PassWatch watch;
        ModelTells tells(w->TreeView->model());
        c.run();
        EXPECT_EQ(tells.Layouts, c.layouts);
        EXPECT_EQ(tells.Removed, c.removed);
        EXPECT_EQ(tells.Inserted + tells.Moved + tells.Resets, 0);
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
