// The tree commands over many items: camera files added and searched,
// Remove All and Remove Selected through a scripted record choice, Add to
// Report, Cut with its picture between windows, and the sort kept as it is.
#include <QAbstractItemModel>

#include <filesystem>

#include "tests/view/ProjectWindowSupport.h"

namespace {

// Walks the tree from the first node with Next and returns the first one whose shown text matches,
// or null when none does. With duplicate names only the earliest in the walk is found, so the
// tests give the nodes they look up distinct names.
TTreeNode* NodeNamed(TMDIChild* w, const std::string& name)
{
    for (TTreeNode* n = w->TreeView->First(); n; n = TProjectTree::Next(n))
        if (NodeText(n).toStdString() == name) return n;
    return nullptr;
}

// Lists the direct children only, in tree order, so one comparison checks the membership and the
// sort order together.
std::vector<std::string> ChildNames(TTreeNode* node)
{
    std::vector<std::string> names;
    for (int i = 0; i < node->ChildCount(); ++i) names.push_back(NodeText(node->Child(i)).toStdString());
    return names;
}

// The picture the tree shows for a node.
QIcon Icon(TMDIChild* w, const TTreeNode* node)
{
    return qvariant_cast<QIcon>(w->TreeView->model()->data(w->TreeView->Model()->IndexOf(node), Qt::DecorationRole));
}

// Counts the sorts of a tree widget: each one rearranges the model's layout.
struct SortCounter {
    // Counting starts when the counter is built, so sorts made earlier are left out. The connected
    // lambda holds this, so the counter must stay where it was constructed.
    explicit SortCounter(TMDIChild* w)
    {
        QObject::connect(w->TreeView->model(), &QAbstractItemModel::layoutChanged, [this] { ++Count; });
    }
    int Count = 0;
};

}  // namespace

class TreeCommandsTest : public ProjectWindowTest {
protected:
    // A camera file: the header, then a thermogram of the sample project.
    std::string CameraFile(const std::string& name)
    {
        auto records = SampleProject::MakeRecords("/nowhere/list.txt");
        // dir.Write takes the name relative to the test folder, while the result is the full path
        // that a file dialog would hand back.
        dir.Write(name, "BRAQ QM3" + Element(*records[2], 2));
        return dir.File(name);
    }

    TMDIChild* NewProject()
    {
        TMDIChild* w = Open("Project1", true);
        w->TreeView->setCurrentItem(w->RootNode);
        return w;
    }

    // The new item's place follows the selection: after F is added, b and then a both end up
    // inside F. To add a sibling of F, select the root first. Every type other than rtFolder gives
    // a thermogram record.
    void Add(TMDIChild* w, const std::string& name, std::uint16_t type)
    {
        std::unique_ptr<VRecord> record;
        if (type == rtFolder)
            record = std::make_unique<VFolderRecord>();
        else
            record = std::make_unique<VQuirnRecord>();
        record->Info.Name.Set(name);
        ASSERT_TRUE(w->AddItem(record, true));
    }

    int menuRefreshes = 0;
    void CountRefreshes()
    {
        // This replaces the registry's menu hook and leaves menuRefreshes as it is, so a test that
        // measures a second command sets the counter back to 0 itself.
        WindowRegistry.Main.RefreshMenu = [this] { ++menuRefreshes; };
    }
};

TEST_F(TreeCommandsTest, AddingCameraFilesSelectsTheLastSortsOnceAndNamesTheUnreadable)
{
    TMDIChild* w = NewProject();
    // The sort by name is chosen before the counter is attached, so the count below covers only
    // what adding the files causes.
    w->PSortTypeItemClick(1);
    SortCounter sorts(w);
    const std::string broken = dir.File("m_broken.qm3");
    dir.Write("m_broken.qm3", "BRAQ QM3 but nothing more");
    // The file added last, a_last.qm2, sorts first. Selecting the last file added therefore gives
    // a different node from selecting the last one in the tree, and the unreadable file in the
    // middle shows that the rest are still added.
    services.FileAnswers.push_back({{CameraFile("z_first.qm3"), broken, CameraFile("a_last.qm2")}});
    services.ProgressSeen.clear();
    w->MenuItem("PAddQM2FilesItem")->trigger();

    ASSERT_EQ(services.FileDialogsAsked.size(), 1u);
    EXPECT_TRUE(services.FileDialogsAsked[0].MultiSelect);
    EXPECT_EQ(services.FileDialogsAsked[0].Title, LanguageText(9915097));
    EXPECT_EQ(ChildNames(w->RootNode), (std::vector<std::string>{"a_last.qm2", "z_first.qm3"}));
    EXPECT_EQ(w->TreeView->Selected(), NodeNamed(w, "a_last.qm2"));
    EXPECT_EQ(sorts.Count, 1);
    // After a starting 0, each of the three files reports i * 100 / 3, giving 0, 33 and 66, and -1
    // ends the display. The unreadable file counts as a step like the others.
    EXPECT_EQ(services.ProgressSeen, (std::vector<int>{0, 0, 33, 66, -1}));
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{LanguageText(9922049) + "\n" + broken}));
    EXPECT_TRUE(w->Modified);

    // Cancelled: nothing happens.
    services.Boxes.clear();
    // The single queued file answer was used up above, and a dialog without a queued answer counts
    // as cancelled.
    w->PAddQM2FilesItemClick();
    EXPECT_EQ(w->RootNode->ChildCount(), 2);
    EXPECT_TRUE(services.Boxes.empty());
}

// The command runs from the folder choice through a search of its subfolders to the
// SelectCameraFiles hook. The hook edits the list in place, and only the names it leaves are added
// to the project.
TEST_F(TreeCommandsTest, SearchForCameraFilesHandsTheFindsToTheChoice)
{
    TMDIChild* w = NewProject();
    std::filesystem::create_directories(dir.File("found/deeper"));
    CameraFile("found/one.qm2");
    CameraFile("found/deeper/two.QM3");
    // The ending .qm22 merely begins like a camera file's, so it must not be found, while the
    // upper case .QM3 above must be.
    dir.Write("found/other.qm22", "x");
    std::vector<std::string> status;
    WindowRegistry.Main.SetStatusText = [&](const std::string& text) { status.push_back(text); };
    w->RefreshMenu();
    // Without the choice the command cannot finish, so its item stays off.
    EXPECT_FALSE(w->MenuItem("PFindQM2FilesItem")->isEnabled());

    std::vector<std::string> offered;
    WindowRegistry.Main.SelectCameraFiles = [&](const std::string& folder, std::vector<std::string>& names) {
        EXPECT_EQ(folder, dir.File("found"));
        offered = names;
        names.erase(std::remove_if(names.begin(), names.end(),
                                   [](const std::string& n) { return n.find("one") != std::string::npos; }),
                    names.end());
        return true;
    };
    // Whether an item is enabled is worked out when the menu is refreshed, so installing the hook
    // shows only after this call.
    w->RefreshMenu();
    EXPECT_TRUE(w->MenuItem("PFindQM2FilesItem")->isEnabled());
    services.FolderAnswers.push_back(dir.File("found"));
    w->MenuItem("PFindQM2FilesItem")->trigger();
    // A directory walk has no fixed order, so the finds are sorted before they are compared.
    std::sort(offered.begin(), offered.end());
    EXPECT_EQ(offered, (std::vector<std::string>{dir.File("found/deeper/two.QM3"), dir.File("found/one.qm2")}));
    EXPECT_EQ(status, (std::vector<std::string>{LanguageText(9922019) + " " + dir.File("found"), ""}));
    EXPECT_EQ(ChildNames(w->RootNode), (std::vector<std::string>{"two.QM3"}));
    EXPECT_EQ(w->TreeView->Selected(), NodeNamed(w, "two.QM3"));

    // A folder without camera files, and a cancelled folder choice.
    services.FolderAnswers.push_back(dir.File("found/deeper/none"));
    // The first click uses the queued folder, which was never created, and reports that nothing
    // was found. The second has no answer left, counts as cancelled and stays silent, so exactly
    // one box is expected.
    w->PFindQM2FilesItemClick();
    w->PFindQM2FilesItemClick();
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{LanguageText(9922039)}));
    EXPECT_EQ(w->RootNode->ChildCount(), 1);
}

TEST_F(TreeCommandsTest, RemoveSelectedDeletesEachChosenNodeOnceAndRefreshesOnce)
{
    TMDIChild* w = NewProject();
    Add(w, "F", rtFolder);
    Add(w, "T", rtQuirn);
    // Adding F selected it, so T went inside it. Going back to the root makes U a sibling of F,
    // which lets the test see that F stays when its child goes.
    w->TreeView->setCurrentItem(w->RootNode);
    Add(w, "U", rtQuirn);
    w->RefreshMenu();
    EXPECT_FALSE(w->MenuItem("PRemoveSelectedItem")->isEnabled());
    EXPECT_FALSE(w->MenuItem("PShowImagesItem")->isEnabled());

    VRecord* t = NodeNamed(w, "T")->Record();
    VQuirnRecord foreign;
    std::vector<RecordChoiceFlags> asked;
    // T is named twice and foreign belongs to no tree, so the command must delete T once and pass
    // over the stranger. The list still holds T's record after the removal, so it has to be
    // replaced before the next click.
    std::optional<std::vector<VRecord*>> choice = std::vector<VRecord*>{t, &foreign, t};
    // The hook captures choice by reference, so each later assignment scripts the next answer. An
    // empty optional stands for a cancelled choice.
    WindowRegistry.Main.SelectRecords = [&](TMDIChild& window, RecordChoiceFlags flags) {
        EXPECT_EQ(&window, w);
        asked.push_back(flags);
        return choice;
    };
    w->RefreshMenu();
    EXPECT_TRUE(w->MenuItem("PRemoveSelectedItem")->isEnabled());
    CountRefreshes();
    services.ProgressSeen.clear();
    w->Modified = false;
    w->MenuItem("PRemoveSelectedItem")->trigger();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_FALSE(asked[0].First);
    EXPECT_TRUE(asked[0].Second && asked[0].Third);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{LanguageText(9923019)}));
    EXPECT_EQ(TreeShape(w), (std::vector<std::string>{"0:0:" + LanguageText(9909079), "1:128:F", "1:2:U"}));
    EXPECT_EQ(menuRefreshes, 1);
    // The tree holds four nodes, the root, F, T and U, so each one walked adds 25 percent between
    // the starting 0 and the closing -1.
    EXPECT_EQ(services.ProgressSeen, (std::vector<int>{0, 25, 50, 75, 100, -1})) << "once a percentage over the tree's walk";
    EXPECT_TRUE(w->Modified);

    // The root is never among what goes; a cancelled confirmation removes
    // nothing but still refreshes.
    choice = std::vector<VRecord*>{w->RootNode->Record()};
    w->PRemoveSelectedItemClick();
    EXPECT_EQ(w->TreeView->NodeCount(), 3);
    // A box without a queued answer counts as confirmed, as the first removal showed, so a refusal
    // has to be queued.
    services.Answers.push_back(IDCANCEL);
    choice = std::vector<VRecord*>{NodeNamed(w, "U")->Record()};
    menuRefreshes = 0;
    w->PRemoveSelectedItemClick();
    EXPECT_EQ(w->TreeView->NodeCount(), 3);
    EXPECT_EQ(menuRefreshes, 1);
    // A cancelled choice asks nothing.
    choice.reset();
    services.Boxes.clear();
    w->PRemoveSelectedItemClick();
    EXPECT_TRUE(services.Boxes.empty());

    // Show All Images browses and selects the first chosen record.
    choice = std::vector<VRecord*>{NodeNamed(w, "U")->Record(), NodeNamed(w, "F")->Record()};
    // The choice lists U before F although F comes first in the tree, so this tells the first
    // chosen record from the first one met in a walk.
    w->PShowImagesItemClick();
    EXPECT_TRUE(asked.back().First && !asked.back().Second && !asked.back().Third);
    EXPECT_EQ(w->TreeView->Selected(), NodeNamed(w, "U"));

    // Remove All keeps the root, after its confirmation.
    services.Answers.push_back(IDCANCEL);
    w->PRemoveAllItemClick();
    EXPECT_EQ(w->TreeView->NodeCount(), 3);
    // No answer is queued this time, so the confirmation goes through and the root alone remains.
    w->MenuItem("PRemoveAllItem")->trigger();
    EXPECT_EQ(TreeShape(w), (std::vector<std::string>{"0:0:" + LanguageText(9909079)}));
    EXPECT_EQ(BoxTexts().back(), LanguageText(9920159));
}

TEST_F(TreeCommandsTest, CutThermogramLeavesBlockAndPictureAndPastesAtTheSelection)
{
    const std::string name = dir.File("sample.vpr");
    ASSERT_TRUE(SampleProject::Write(name));
    // The file's bytes are kept so that the block on the clipboard can be looked up in them: a cut
    // thermogram must have the same bytes as its element in the saved project.
    const std::string saved = FileBytes(name);
    TMDIChild* source = Open(name);
    TMDIChild* target = NewProject();
    Add(target, "F", rtFolder);

    TTreeNode* node = NodeNamed(source, "IR000001");
    ASSERT_TRUE(node);
    source->TreeView->setCurrentItem(node);
    // The bytes, and the picture size below, are copied out before the cut, because the node
    // leaves the tree with it and the record and frame pointers must not be used afterwards.
    const std::vector<byte> bytes = ElementBytes(*node->Record());
    const VFrame* frame = static_cast<VQuirnRecord*>(node->Record())->GetCurrentFrame();
    ASSERT_TRUE(frame);
    const QSize size(frame->Width, frame->Height);
    source->MenuItem("PCutItem")->trigger();
    EXPECT_EQ(NodeNamed(source, "IR000001"), nullptr);
    ASSERT_TRUE(services.RecordBlock());
    const std::vector<byte> block = *services.RecordBlock();
    EXPECT_EQ(block, bytes);
    EXPECT_NE(saved.find(std::string(block.begin(), block.end())), std::string::npos);
    ASSERT_TRUE(services.Image());
    EXPECT_EQ(services.Image()->size(), size);

    // Selecting refreshes the menu, which now offers Paste.
    target->TreeView->setCurrentItem(target->RootNode);
    target->TreeView->setCurrentItem(NodeNamed(target, "F"));
    ASSERT_TRUE(target->PPasteItem->isEnabled());
    target->PPasteItem->trigger();
    TTreeNode* pasted = NodeNamed(target, "IR000001");
    ASSERT_TRUE(pasted);
    // The selected folder becomes the parent of the pasted node, which is then selected itself.
    EXPECT_EQ(pasted->Parent(), NodeNamed(target, "F"));
    EXPECT_EQ(target->TreeView->Selected(), pasted);
    EXPECT_EQ(ElementBytes(*pasted->Record()), bytes);

    // A text has no picture.
    source->TreeView->setCurrentItem(NodeNamed(source, "Inspection notes"));
    source->PCopyItemClick();
    EXPECT_TRUE(services.RecordBlock());
    // The picture left by the cut thermogram must be cleared, or it would remain on the clipboard
    // beside a text it does not belong to.
    EXPECT_FALSE(services.Image());
}

TEST_F(TreeCommandsTest, AddToReportExpandCollapseAndTheSortInUse)
{
    TMDIChild* w = NewProject();
    Add(w, "F", rtFolder);
    Add(w, "b", rtQuirn);
    Add(w, "a", rtQuirn);
    TTreeNode* node = NodeNamed(w, "a");
    w->TreeView->setCurrentItem(node);
    w->Modified = false;
    w->MenuItem("PAddToReportItem")->trigger();
    EXPECT_TRUE(node->Record()->Info.InReport);
    // Copies of a QIcon share their cache key, so equal keys mean the same icon without comparing
    // pixels. For this record the tree shows icon 10 while it is in the report and icon 1
    // otherwise.
    EXPECT_EQ(Icon(w, node).cacheKey(), TreeIcon(10).cacheKey());
    EXPECT_TRUE(w->MenuItem("PAddToReportItem")->isChecked());
    w->PAddToReportItemClick();
    EXPECT_FALSE(node->Record()->Info.InReport);
    EXPECT_EQ(Icon(w, node).cacheKey(), TreeIcon(1).cacheKey());
    // The flag was cleared before the two clicks and is still clear after them, unlike after the
    // choice of a sort order further down.
    EXPECT_FALSE(w->Modified);

    w->PFullCollapseItemClick();
    EXPECT_FALSE(w->TreeView->isExpanded(w->RootNode));
    w->PFullExpandItemClick();
    EXPECT_TRUE(w->TreeView->isExpanded(w->RootNode) && w->TreeView->isExpanded(NodeNamed(w, "F")));

    w->PSortTypeItemClick(1);
    // b was added before a, so this order can only come from the sort.
    EXPECT_EQ(ChildNames(NodeNamed(w, "F")), (std::vector<std::string>{"a", "b"}));
    SortCounter sorts(w);
    w->Modified = false;
    w->MenuItem("PSortNameItem")->trigger();
    // Choosing the order already in use must not rearrange the tree, yet it still marks the
    // project as modified. Only the change to the date order sorts, once.
    EXPECT_EQ(sorts.Count, 0);
    EXPECT_EQ(w->SortType, 1);
    EXPECT_TRUE(w->Modified);
    w->MenuItem("PSortDateItem")->trigger();
    EXPECT_EQ(sorts.Count, 1);
}
