// The project tree: hand-over of records, queries, sort, rename, drag and
// drop, the clipboard block between windows, and the close question.
#include <QApplication>
#include <QLabel>
#include <QTest>

#include "platform/base/Clock.h"
#include "platform/base/Files.h"
#include "tests/view/ProjectWindowSupport.h"

using Shape = std::vector<std::string>;

namespace {

// Drives the project tree of a window through its model, its menu handlers and its drag handlers,
// then compares the outcome with TreeShape, which also checks the tree against the document. Item
// builds a detached record, Add hands it to the window, MakeProject combines them into the small
// project that several tests start from, and NodeNamed finds nodes again by their text. Message
// boxes and file dialogs are answered from lists in services that a test fills before the click,
// and the questions asked are read back afterwards. Selection, sort mode, clipboard block and the
// Modified flag carry over from step to step, so the steps inside a test depend on their order.
std::unique_ptr<VRecord> Item(const std::string& name, std::uint16_t type, TDateTime date = 45000.0)
{
    std::unique_ptr<VRecord> record;
    switch (type) {
    case rtQuirn: record = std::make_unique<VQuirnRecord>(); break;
    case rtFolder: record = std::make_unique<VFolderRecord>(); break;
    // Types without a case of their own become plain text records, so a test that wants another
    // kind must add a case first.
    default: record = std::make_unique<VPlainTextRecord>(); break;
    }
    record->Info.Name.Set(name);
    record->Info.DateTime = date;
    return record;
}

// A rename typed in the tree's editor.
void Rename(TMDIChild* w, const TTreeNode* node, const QString& text)
{
    // A Qt item editor commits through setData, so the window's own rename handling runs; writing
    // Info.Name directly would bypass it.
    w->TreeView->model()->setData(w->TreeView->Model()->IndexOf(node), text);
}

// Returns the first node in walk order whose text matches exactly, or null. Case counts, so "a"
// and "A" are different nodes, and of several equal names only the first is found.
TTreeNode* NodeNamed(TMDIChild* w, const std::string& name)
{
    for (TTreeNode* n = w->TreeView->First(); n; n = TProjectTree::Next(n))
        if (NodeText(n).toStdString() == name) return n;
    return nullptr;
}

}  // namespace

class ProjectTreeTest : public ProjectWindowTest {
protected:
    // New project: root, folder F holding thermogram T, then text N.
    TMDIChild* MakeProject()
    {
        TMDIChild* w = Open("Project1", true);
        EXPECT_EQ(w->WindowState, wsIdle);
        // Add selects what it adds, so F is still selected when T arrives and T lands inside it.
        // The root is then selected again to put N beside F instead of below T.
        Add(w, "F", rtFolder);
        Add(w, "T", rtQuirn);
        w->TreeView->setCurrentItem(w->RootNode);
        Add(w, "N", rtPlainText);
        // Adding marks the project as changed; clearing the flag lets a test see its own changes.
        w->Modified = false;
        return w;
    }

    // AddItem takes the pointer by reference and leaves it empty on success, which the last check
    // confirms. A failing ASSERT_TRUE returns from this helper only, and the calling test goes on.
    static void Add(TMDIChild* w, const std::string& name, std::uint16_t type, TDateTime date = 45000.0)
    {
        auto record = Item(name, type, date);
        ASSERT_TRUE(w->AddItem(record, true));
        EXPECT_FALSE(record);
    }
};

TEST_F(ProjectTreeTest, AddItemPlacesByTheSelectionAndTakesOwnership)
{
    TMDIChild* w = MakeProject();
    // The fields are level, record type in decimal and name: 0 is the root, 128 a folder, 2 a
    // thermogram and 32 a plain text. The root of a new project takes its name from the language
    // texts.
    EXPECT_EQ(TreeShape(w), (Shape{"0:0:" + LanguageText(9909079), "1:128:F", "2:2:T", "1:32:N"}));
    // Modified was cleared directly, so the window is refreshed before the caption is read. An
    // unchanged project shows its bare name, without the " *" of a changed one.
    w->RefreshMenu();
    EXPECT_EQ(w->Caption(), "Project1");

    // A thermogram inside F selected: the new item goes to the end of F.
    w->TreeView->setCurrentItem(NodeNamed(w, "T"));
    Add(w, "T2", rtQuirn);
    EXPECT_EQ(NodeNamed(w, "T2")->Parent(), NodeNamed(w, "F"));
    EXPECT_EQ(w->TreeView->Selected(), NodeNamed(w, "T2"));
    EXPECT_TRUE(w->Modified);
    // The notebook page follows the selection: a thermogram brings up the scan page.
    EXPECT_EQ(w->Notebook->currentWidget(), w->ScanPage);
    // Nothing selected: under the root, without selecting when not asked.
    w->TreeView->setCurrentItem(nullptr);
    auto record = Item("Loose", rtPlainText);
    ASSERT_TRUE(w->AddItem(record, false));
    EXPECT_EQ(NodeText(w->RootNode->Child(w->RootNode->ChildCount() - 1)), "Loose");
    EXPECT_EQ(w->TreeView->Selected(), nullptr);
    // With no selection there is no page to show. isVisibleTo asks about the notebook's own state
    // relative to w, whether or not w itself is on screen.
    EXPECT_FALSE(w->Notebook->isVisibleTo(w));
    std::unique_ptr<VRecord> none;
    // An empty pointer is refused with false instead of adding a node without a record.
    EXPECT_FALSE(w->AddItem(none, true));

    // The creation routines name their items from the texts.
    w->TreeView->setCurrentItem(NodeNamed(w, "N"));
    // N is a child of the root, so the folder goes to the end of level 1. It is then selected,
    // which is why the three items after it land inside it on level 2.
    ASSERT_TRUE(w->AddFolderItem());
    ASSERT_TRUE(w->AddPlainTextItem());
    ASSERT_TRUE(w->AddRichTextItem());
    ASSERT_TRUE(w->AddFileLinkItem("/data/deep/list.txt"));
    auto shape = TreeShape(w);
    // The new folder is the root's last child, so in pre-order it and its three children are the
    // last four entries.
    EXPECT_EQ(Shape(shape.end() - 4, shape.end()),
              (Shape{"1:128:" + LanguageText(9909019), "2:32:" + LanguageText(9909049), "2:33:" + LanguageText(9909059),
                     "2:64:list.txt"}));
    EXPECT_EQ(w->Notebook->currentWidget(), w->FilePage);
    // The node shows just the last part of the path, while the record keeps the full path.
    auto* link = dynamic_cast<VFileLinkRecord*>(w->GetSelectedItem());
    ASSERT_TRUE(link);
    EXPECT_EQ(link->FileName.Text(), "/data/deep/list.txt");
}

TEST_F(ProjectTreeTest, QueriesPathsAndTotals)
{
    TMDIChild* w = MakeProject();
    w->RootNode->Record()->Info.Name.Set("Plant");
    TTreeNode* t = NodeNamed(w, "T");
    // Each name on the way down, the root's included, is preceded by "/ ", and the names are
    // separated by spaces.
    EXPECT_EQ(w->GetItemPath(t->Record()), "/ Plant / F / T");
    // A record that belongs to no node gives an empty path, and so does null.
    VQuirnRecord outside;
    EXPECT_EQ(w->GetItemPath(&outside), "");
    EXPECT_EQ(w->GetItemPath(nullptr), "");

    w->TreeView->setCurrentItem(t);
    EXPECT_EQ(w->GetSelectedItem(), t->Record());
    EXPECT_EQ(w->GetSelectedRecord(), t->Record());
    EXPECT_EQ(w->GetSelectedArea(), nullptr);
    // A text counts as a selected item but not as a selected record: GetSelectedRecord is null
    // here because N is no thermogram.
    w->TreeView->setCurrentItem(NodeNamed(w, "N"));
    EXPECT_NE(w->GetSelectedItem(), nullptr);
    EXPECT_EQ(w->GetSelectedRecord(), nullptr);

    std::int32_t stored = 0, nodes = 0, thermograms = 0;
    w->GetProjectTotals(nullptr, &stored, &nodes, &thermograms);
    // The root counts as a node: root, F, T and N make 4.
    EXPECT_EQ(nodes, 4);
    EXPECT_EQ(thermograms, 1);
    std::int32_t sum = 0;
    // The expected size adds up the tag sizes of the same four nodes, the root among them.
    for (TTreeNode* n = w->TreeView->First(); n; n = TProjectTree::Next(n)) sum += GetRecordTagSize(n->Record());
    EXPECT_EQ(stored, sum);
}

TEST_F(ProjectTreeTest, SortByNameAndDateWithTheirTieBreaksAndReverse)
{
    TMDIChild* w = Open("Project1", true);
    Add(w, "b", rtPlainText, 45002.0);
    w->TreeView->setCurrentItem(w->RootNode);
    Add(w, "A", rtPlainText, 45001.0);
    w->TreeView->setCurrentItem(w->RootNode);
    Add(w, "a", rtPlainText, 45003.0);
    w->TreeView->setCurrentItem(w->RootNode);
    Add(w, "c", rtPlainText, 45001.0);
    // Reads the names of the root's children in display order; deeper levels play no part in this
    // test.
    auto order = [&] {
        std::vector<std::string> names;
        for (int i = 0; i < w->RootNode->ChildCount(); ++i)
            names.push_back(NodeText(w->RootNode->Child(i)).toStdString());
        return names;
    };
    w->Modified = false;
    // Equal names (any case): the newer first.
    w->PSortTypeItemClick(1);
    // "a" is dated 45003 and "A" 45001, so "a" comes first of the two, followed by b and c.
    EXPECT_EQ(order(), (Shape{"a", "A", "b", "c"}));
    EXPECT_TRUE(w->Modified);
    EXPECT_TRUE(w->PSortNameItem->isChecked());
    // Equal dates: by name.
    w->PSortTypeItemClick(2);
    // Oldest first: A and c share 45001 and fall back to their names, then b with 45002 and a with
    // 45003.
    EXPECT_EQ(order(), (Shape{"A", "c", "b", "a"}));
    w->Modified = false;
    w->PSortReverseItemClick();
    // Reversing turns the whole list round, tie breaks included: A, c, b, a becomes a, b, c, A.
    // Unlike choosing a sort type, it does not mark the project as changed.
    EXPECT_EQ(order(), (Shape{"a", "b", "c", "A"}));
    EXPECT_FALSE(w->Modified);
    w->PSortTypeItemClick(1);
    EXPECT_EQ(order(), (Shape{"c", "b", "A", "a"}));
    // None keeps the order it finds; new items are placed in order while sorted.
    w->PSortReverseItemClick();
    // The second click on reverse has restored the forward order. B is dated 45000 and b 45002, so
    // B is placed right after b.
    Add(w, "B", rtPlainText, 45000.0);
    EXPECT_EQ(order(), (Shape{"a", "A", "b", "B", "c"}));
    w->PSortTypeItemClick(0);
    EXPECT_EQ(order(), (Shape{"a", "A", "b", "B", "c"}));
    // While sorted, a renamed item moves to its new place, and so does its
    // item in the document.
    w->PSortTypeItemClick(1);
    Rename(w, NodeNamed(w, "a"), "z");
    EXPECT_EQ(order(), (Shape{"A", "b", "B", "c", "z"}));
    // The returned shape is not needed; the call is made for the comparison of tree and document
    // inside it.
    TreeShape(w);
}

TEST_F(ProjectTreeTest, RenameRemoveAndCut)
{
    TMDIChild* w = MakeProject();
    TTreeNode* n = NodeNamed(w, "N");
    Rename(w, n, "Notes of today");
    EXPECT_EQ(n->Record()->Info.Name.Text(), "Notes of today");
    EXPECT_TRUE(w->Modified);
    // The caption gains " *" as part of the rename, with no separate refresh here.
    EXPECT_EQ(w->Caption(), "Project1 *");
    // A name longer than the field is cut, and the node shows what was kept.
    Rename(w, n, QString(300, 'x'));
    // Of the 300 characters 255 remain, both in the record and in the text the model hands to the
    // view.
    EXPECT_EQ(n->Record()->Info.Name.Text(), std::string(255, 'x'));
    EXPECT_EQ(w->TreeView->model()->data(w->TreeView->Model()->IndexOf(n)).toString().size(), 255);

    // Remove asks first; Cancel keeps the item.
    w->TreeView->setCurrentItem(NodeNamed(w, "F"));
    services.Answers = {IDCANCEL};
    w->PRemoveItemClick();
    EXPECT_NE(NodeNamed(w, "F"), nullptr);
    services.Answers = {IDOK};
    w->PRemoveItemClick();
    // Both clicks put the same question, so there is one entry for the cancelled attempt and one
    // for the confirmed one.
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{LanguageText(9920149), LanguageText(9920149)}));
    EXPECT_EQ(NodeNamed(w, "F"), nullptr);
    // T was a child of F and goes with it.
    EXPECT_EQ(NodeNamed(w, "T"), nullptr);
    // The root stays.
    w->TreeView->setCurrentItem(w->RootNode);
    w->PRemoveItemClick();
    w->PCutItemClick();
    // Root and N are left of the four nodes. The box count still stands at the two earlier
    // questions, so neither command asked anything about the root.
    EXPECT_EQ(w->TreeView->NodeCount(), 2);
    EXPECT_EQ(services.Boxes.size(), 2u);
}

TEST_F(ProjectTreeTest, DragAndDropInsideOneTree)
{
    TMDIChild* w = MakeProject();
    TMDIChild* other = MakeProject();
    // What moves is the tree's current selection, so the dragged node is selected first. An empty
    // name stands for the root.
    auto drop = [&](const std::string& dragged, TTreeNode* target) {
        w->TreeView->setCurrentItem(dragged.empty() ? w->RootNode : NodeNamed(w, dragged));
        // The first argument is the tree dropped on, the second the node under the mouse, null
        // below the last node.
        w->TreeViewEndDrag(w->TreeView, target);
    };
    const std::string root = LanguageText(9909079);

    // A folder onto a thermogram: before it, at its level.
    w->TreeView->setCurrentItem(w->RootNode);
    Add(w, "G", rtFolder);
    // Adding G set the flag; it is cleared so that the check below sees the effect of the drop
    // alone.
    w->Modified = false;
    drop("G", NodeNamed(w, "T"));
    EXPECT_EQ(TreeShape(w), (Shape{"0:0:" + root, "1:128:F", "2:128:G", "2:2:T", "1:32:N"}));
    EXPECT_TRUE(w->Modified);
    EXPECT_EQ(w->TreeView->Selected(), NodeNamed(w, "G"));
    // An item onto a folder: its last child.
    drop("N", NodeNamed(w, "G"));
    EXPECT_EQ(TreeShape(w), (Shape{"0:0:" + root, "1:128:F", "2:128:G", "3:32:N", "2:2:T"}));
    // A folder onto its own subtree: unchanged.
    auto before = TreeShape(w);
    drop("F", NodeNamed(w, "N"));
    EXPECT_EQ(TreeShape(w), before);
    // Below the last node: relative to the top visible node, the root; the
    // subtree moves along.
    drop("G", nullptr);
    EXPECT_EQ(TreeShape(w), (Shape{"0:0:" + root, "1:128:F", "2:2:T", "1:128:G", "2:32:N"}));
    // The drop of F into its own subtree was ignored silently; it raised no message.
    EXPECT_TRUE(services.Boxes.empty());

    // Refused: the root, and a drop into another project's tree.
    drop("", NodeNamed(w, "F"));
    w->TreeView->setCurrentItem(NodeNamed(w, "T"));
    w->TreeViewEndDrag(other->TreeView, NodeNamed(other, "F"));
    // The root has its own message and so has the foreign tree, in the order of the two attempts.
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{LanguageText(9920209), LanguageText(9920199)}));
    EXPECT_EQ(TreeShape(other), (Shape{"0:0:" + root, "1:128:F", "2:2:T", "1:32:N"}));

    // The hover text names the node under the mouse.
    EXPECT_TRUE(w->TreeViewDragOver(other->TreeView, NodeNamed(w, "F")));
    EXPECT_EQ(w->RDateTimePanel->text().toStdString(), LanguageText(9909249) + " F");
    // With no tree and no node the answer is false and the hover text is cleared, so no old name
    // stays in the panel.
    EXPECT_FALSE(w->TreeViewDragOver(nullptr, nullptr));
    EXPECT_EQ(w->RDateTimePanel->text().toStdString(), "");
}

TEST_F(ProjectTreeTest, CopyAndPasteBetweenTwoProjectWindows)
{
    std::string name = dir.File("sample.vpr");
    ASSERT_TRUE(SampleProject::Write(name));
    TMDIChild* source = Open(name);
    TMDIChild* target = MakeProject();
    TTreeNode* sequence = NodeNamed(source, "IR000002");
    ASSERT_TRUE(sequence);
    source->TreeView->setCurrentItem(sequence);
    source->PCopyItemClick();
    ASSERT_TRUE(services.HasRecordBlock());
    // The clipboard block is exactly the record's serialized element, with nothing added around
    // it.
    EXPECT_EQ(*services.RecordBlock(), ElementBytes(*sequence->Record()));
    EXPECT_FALSE(source->Modified);

    target->TreeView->setCurrentItem(NodeNamed(target, "F"));
    target->PPasteItemClick();
    target->PPasteItemClick();
    EXPECT_TRUE(services.Boxes.empty());
    TTreeNode* folder = NodeNamed(target, "F");
    // T was there before, so two pastes make three children, the copies at positions 1 and 2.
    ASSERT_EQ(folder->ChildCount(), 3);
    for (int i : {1, 2}) {
        auto* pasted = folder->Child(i);
        EXPECT_EQ(NodeText(pasted), "IR000002");
        // Each paste builds a record of its own: a different object with the same bytes.
        EXPECT_NE(pasted->Record(), sequence->Record());
        EXPECT_EQ(ElementBytes(*pasted->Record()), ElementBytes(*sequence->Record()));
    }
    EXPECT_TRUE(target->Modified);

    // Cut moves the item out of the source.
    TTreeNode* notes = NodeNamed(source, "Inspection notes");
    source->TreeView->setCurrentItem(notes);
    // The bytes are taken before the cut, because afterwards the node is gone from the source tree
    // and must not be used.
    auto notesBytes = ElementBytes(*notes->Record());
    source->PCutItemClick();
    EXPECT_EQ(NodeNamed(source, "Inspection notes"), nullptr);
    EXPECT_TRUE(source->Modified);
    EXPECT_EQ(*services.RecordBlock(), notesBytes);
}

TEST_F(ProjectTreeTest, ForeignOrDamagedClipboardBlocksAreRefused)
{
    TMDIChild* w = MakeProject();
    const std::vector<byte> good = ElementBytes(*NodeNamed(w, "N")->Record());
    // The element still states its old length, and the four bytes resize appends lie beyond its
    // end.
    std::vector<byte> padded = good;
    padded.resize(good.size() + 4);
    // A well-formed element, but a project root cannot be an item inside another project.
    std::vector<byte> project = ElementBytes(*w->RootNode->Record());
    std::vector<byte> otherTag = good;
    otherTag[0] = 0x82;
    std::vector<byte> longer = good;
    // The length field at byte 4 now claims 100 bytes more than the whole block holds.
    TagStoreU32(longer.data() + 4, std::uint32_t(good.size() + 100));
    struct Case {
        const char* name;
        std::vector<byte> block;
    } cases[] = {
        {"empty", {}},
        {"foreign bytes", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}},
        {"truncated", std::vector<byte>(good.begin(), good.end() - 12)},
        {"inner length beyond the block", longer},
        {"block longer than its element", padded},
        {"another tag", otherTag},
        {"a project root", project},
        {"header only", std::vector<byte>(good.begin(), good.begin() + 8)},
    };
    const int nodes = w->TreeView->NodeCount();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, since exactly one message is expected: PasteRecordFromClipboard
        // refuses quietly and the menu command reports it.
        services.Boxes.clear();
        services.SetRecordBlock(c.block);
        EXPECT_EQ(w->PasteRecordFromClipboard(), nullptr);
        w->PPasteItemClick();
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{LanguageText(9920359)});
        EXPECT_EQ(w->TreeView->NodeCount(), nodes);
    }
    // The unaltered block is accepted, so the refusals above come from the alterations and not
    // from the record itself.
    services.SetRecordBlock(good);
    EXPECT_NE(w->PasteRecordFromClipboard(), nullptr);
    EXPECT_FALSE(w->CopyRecordToClipboard(nullptr));
}

TEST_F(ProjectTreeTest, CloseQuestionOnlyForChangedProjects)
{
    // Unchanged: closes without a question.
    TMDIChild* w = MakeProject();
    // QPointer becomes null when the object is deleted. Close only marks the window as released;
    // the deletion waits until Flush delivers it.
    QPointer<TMDIChild> alive(w);
    w->Close();
    EXPECT_TRUE(w->Released());
    EXPECT_TRUE(services.Boxes.empty());
    Flush();
    EXPECT_TRUE(alive.isNull());

    w = MakeProject();
    alive = w;
    w->Modified = true;
    services.Answers = {IDCANCEL};
    w->Close();
    EXPECT_FALSE(w->Released());
    ASSERT_EQ(services.Boxes.size(), 1u);
    EXPECT_EQ(services.Boxes[0].text, LanguageText(9920129));
    EXPECT_EQ(services.Boxes[0].flags, unsigned(MB_YESNOCANCEL | MB_ICONQUESTION));
    // Yes on a project without a file asks for a name; cancelling keeps it.
    services.Answers = {IDYES};
    w->Close();
    EXPECT_FALSE(w->Released());
    // Yes led to a file dialog. No name was scripted for it, which counts as cancelling, so the
    // window stays open and changed.
    EXPECT_EQ(services.FileDialogsAsked.size(), 1u);
    // Yes with a name saves and closes.
    services.Answers = {IDYES};
    services.FileAnswers.push_back({{dir.File("saved.vpr")}, 1});
    w->Close();
    EXPECT_TRUE(w->Released());
    EXPECT_TRUE(FileExists(dir.File("saved.vpr")));
    Flush();
    EXPECT_TRUE(alive.isNull());

    // No: closes without saving.
    w = MakeProject();
    w->Modified = true;
    services.Answers = {IDNO};
    // CloseQuery gives the answer without closing, so the same window can serve for the loading
    // check.
    EXPECT_TRUE(w->CloseQuery());
    // A window whose load is running closes only once the load has ended.
    w->Loading = true;
    EXPECT_FALSE(w->CloseQuery());
    // Set back before TearDown deletes the window.
    w->Loading = false;
}

TEST_F(ProjectTreeTest, DoubleClickOpensAThermogramsParametersAndNothingForOtherItems)
{
    TMDIChild* w = MakeProject();
    w->resize(600, 400);
    std::vector<std::string> edited;
    // Stands in for the parameters dialog: it notes the name it was given, changes it, and returns
    // true as if OK had been pressed.
    WindowRegistry.Main.RecordParams = [&edited](VRecordInfo& info) {
        edited.push_back(info.Name.Text());
        info.Name.Set("T renamed");
        return true;
    };
    // T lies inside F, and an item in a collapsed folder has no rectangle to click on.
    w->TreeView->expandAll();
    auto doubleClick = [w](const std::string& name) {
        TTreeNode* node = NodeNamed(w, name);
        ASSERT_TRUE(node);
        // Lets pending layout work finish, so the rectangle matches what the viewport shows.
        QApplication::processEvents();
        // The press and release of the first click, then the second click's.
        const QPoint at = w->TreeView->visualItemRect(node).center();
        QTest::mouseClick(w->TreeView->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(w->TreeView->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    };
    doubleClick("N");
    EXPECT_TRUE(edited.empty());
    EXPECT_FALSE(w->Modified);
    doubleClick("T");
    // The list holds the name as it was when the dialog opened; the new name reaches the record
    // because the hook returned true.
    EXPECT_EQ(edited, std::vector<std::string>{"T"});
    EXPECT_TRUE(w->Modified);
    EXPECT_EQ(w->GetSelectedItem()->Info.Name.Text(), "T renamed");
    // A folder only opens or closes.
    doubleClick("F");
    EXPECT_EQ(edited.size(), 1u);
}
