// The record selection dialog over a project window's tree: thumbnails in
// time slices on a clock that moves with every thumbnail, the mirrored
// folders, the result in list order, and the choice through the registry.
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTreeView>

#include "core/records/QuirnRecord.h"
#include "core/settings/BuiltinPalettes.h"
#include "core/text/NumberFormat.h"
#include "platform/base/Clock.h"
#include "shell/SelectRecordForm.h"
#include "tests/shell/ShellFixture.h"
#include "tools/SampleProject.h"

namespace {

// Time moves 200 ms with every thumbnail the dialog has started.
class ThumbnailClock : public ClockSource {
public:
    TDateTime Now() override { return 0; }
    std::uint32_t TickCount() override { return 200u * std::uint32_t(SelectRecordForm->NextThumbnail); }
};

class SelectRecordTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(LanguageList.LoadFromFile(program.File("lang/QUIRN.lang.src"), false));
        AddBuiltinPalettes(Preferences);
        const std::string file = files.File("sample.vpr");
        ASSERT_TRUE(SampleProject::Write(file));
        window = new TMDIChild(false, file);
        window->Create();
        window->Show();
        QApplication::processEvents();
        // Three thermograms straight under the project, beside its folder
        // with the sample's two; the third without frames.
        window->TreeView->setCurrentItem(window->RootNode);
        const VQuirnRecord* still = Named("IR000001");
        ASSERT_TRUE(still);
        for (const char* name : {"R1", "R2", "R3"}) {
            auto copy = std::make_unique<VQuirnRecord>(*still);
            copy->Info.Name.Set(name);
            if (std::string(name) == "R3") copy->Frames.Clear();
            std::unique_ptr<VRecord> record = std::move(copy);
            ASSERT_TRUE(window->AddItem(record, false));
        }
    }
    void TearDown() override
    {
        SetClockSource(&services.Clock);
        if (SelectRecordForm) SelectRecordForm->Hide();
        delete window;
        ShellTest::TearDown();
    }

    VQuirnRecord* Named(const std::string& name) const
    {
        for (TTreeNode* n = window->TreeView->First(); n; n = TProjectTree::Next(n))
            if (n->Record() && n->Record()->Info.Name.Text() == name) return dynamic_cast<VQuirnRecord*>(n->Record());
        return nullptr;
    }
    std::vector<std::string> Listed() const
    {
        std::vector<std::string> names;
        for (int row = 0; row < SelectRecordForm->ListItems->rowCount(); ++row)
            names.push_back(SelectRecordForm->ItemText(row, 0).toStdString());
        return names;
    }
    void ShowDialog(bool showTree)
    {
        records.clear();
        SelectRecordForm->Records = &records;
        SelectRecordForm->SourceTree = window->TreeView;
        SelectRecordForm->MultiSelect = true;
        SelectRecordForm->ShowTree = showTree;
        SelectRecordForm->Show();
    }

    TMDIChild* window = nullptr;
    std::vector<VRecord*> records;
};

}  // namespace

TEST_F(SelectRecordTest, ThumbnailsFillInTimeSlicesAndTheResultKeepsListOrder)
{
    ShowDialog(false);
    TSelectRecordForm* f = SelectRecordForm;
    const std::vector<std::string> all = {"IR000001", "IR000002", "R1", "R2", "R3"};
    EXPECT_EQ(Listed(), all);
    for (int row = 0; row < 5; ++row) EXPECT_EQ(f->ItemImage(row), 0);
    EXPECT_FALSE(f->OkBtn->isEnabled());
    EXPECT_TRUE(f->TreeView->isHidden());

    ThumbnailClock clock;
    SetClockSource(&clock);
    f->TimerTick();
    EXPECT_EQ(f->NextThumbnail, 3);
    const int images[5] = {1, 2, 3, 0, 0};
    for (int row = 0; row < 5; ++row) EXPECT_EQ(f->ItemImage(row), images[row]) << row;
    EXPECT_EQ(f->ItemText(1, 5).toStdString(), std::to_string(SampleProject::SequenceFrames));
    EXPECT_EQ(f->ItemText(0, 3).toStdString(), "384 x 288");
    EXPECT_EQ(f->ItemText(0, 1).toStdString(), DateTimeToText(Named("IR000001")->Info.DateTime, 2));
    EXPECT_EQ(f->ItemText(0, 6).toStdString(), "384 x 288");
    EXPECT_EQ(f->ItemText(1, 6).toStdString(), "none");
    EXPECT_TRUE(f->ItemText(3, 5).isEmpty());
    f->TimerTick();
    EXPECT_EQ(f->NextThumbnail, 5);
    EXPECT_EQ(f->ItemImage(3), 4);
    // Without frames: the placeholder, a frame count of 0 and no detector size.
    EXPECT_EQ(f->ItemImage(4), 0);
    EXPECT_EQ(f->ItemText(4, 5).toStdString(), "0");
    EXPECT_TRUE(f->ItemText(4, 3).isEmpty());
    EXPECT_EQ(f->LgImageList->Count(), 5);
    EXPECT_EQ(f->SmImageList->Count(), 5);

    // Selected in reverse, returned in list order.
    f->SetItemSelected(3, true);
    f->SetItemSelected(1, true);
    EXPECT_TRUE(f->OkBtn->isEnabled());
    f->OkBtnClick();
    EXPECT_EQ(records, (std::vector<VRecord*>{Named("IR000002"), Named("R2")}));

    // Very large thumbnails start the filling anew.
    f->VeryLargeCB->click();
    EXPECT_EQ(f->NextThumbnail, 0);
    EXPECT_EQ(f->LgImageList->Width(), 196);
    EXPECT_EQ(f->LgImageList->Count(), 1);
    f->InvertBtnClick();
    f->InvertBtnClick();
    f->AllBtnClick();
    f->InvertBtnClick();
    EXPECT_FALSE(f->OkBtn->isEnabled());
}

// The Details view: every column as wide as its header and its longest
// text, so that nothing shows cut.
TEST_F(SelectRecordTest, DetailsColumnsShowTheirHeadersAndTextsWhole)
{
    ShowDialog(false);
    TSelectRecordForm* f = SelectRecordForm;
    f->StyleTabSet->setCurrentIndex(2);
    // The scripted clock stands still: one tick fills every row.
    f->TimerTick();
    ASSERT_EQ(f->NextThumbnail, f->ListItems->rowCount());
    QApplication::processEvents();
    QTreeView* details = f->DetailsView;
    const QFontMetrics metrics = details->fontMetrics();
    for (int c = 0; c < TSelectRecordForm::ColumnCount; ++c) {
        const QString header = f->ListItems->horizontalHeaderItem(c)->text();
        EXPECT_GE(details->columnWidth(c), details->header()->sectionSizeHint(c)) << header.toStdString();
        for (int row = 0; row < f->ListItems->rowCount(); ++row)
            EXPECT_GT(details->columnWidth(c), metrics.horizontalAdvance(f->ItemText(row, c)))
                << header.toStdString() << ": " << f->ItemText(row, c).toStdString();
    }
}

TEST_F(SelectRecordTest, WithTheTreeOnlyTheChosenFolderIsListedAtAnyDepth)
{
    // A chain of folders deeper than sixteen levels under the sample folder.
    TTreeNode* folder = window->FindNode(Named("IR000001"))->Parent();
    window->TreeView->setCurrentItem(folder);
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(window->AddFolderItem());
    TTreeNode* deepest = window->TreeView->Selected();
    ASSERT_EQ(deepest->Level(), 21);
    std::unique_ptr<VRecord> deep = std::make_unique<VQuirnRecord>(*Named("IR000001"));
    deep->Info.Name.Set("Deep");
    ASSERT_TRUE(window->AddItem(deep, true));

    // Shown from the root: the project node and its direct thermograms.
    window->TreeView->setCurrentItem(window->RootNode);
    ShowDialog(true);
    TSelectRecordForm* f = SelectRecordForm;
    EXPECT_FALSE(f->TreeView->isHidden());
    EXPECT_EQ(Listed(), (std::vector<std::string>{"R1", "R2", "R3"}));
    int depth = 0;
    for (QTreeWidgetItem* item = f->TreeView->topLevelItem(0); item && item->childCount() > 0; item = item->child(0))
        ++depth;
    EXPECT_EQ(depth, 21);

    // Shown from the deep thermogram: its folder is chosen and listed.
    f->Hide();
    window->TreeView->setCurrentItem(window->FindNode(Named("Deep")));
    ShowDialog(true);
    EXPECT_EQ(f->TreeView->currentItem()->text(0).toStdString(), NodeText(deepest).toStdString());
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Deep"}));

    // The sample folder lists its own two; the tree off lists all six.
    QTreeWidgetItem* sample = f->TreeView->topLevelItem(0)->child(0);
    f->TreeView->setCurrentItem(sample);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"IR000001", "IR000002"}));
    f->ShowTreeCB->click();
    EXPECT_FALSE(f->ShowTree);
    EXPECT_EQ(Listed().size(), 6u);
}

TEST_F(SelectRecordTest, ChoiceThroughTheRegistryWithTheGlobalTimerRunning)
{
    Start(12);
    ASSERT_TRUE(WindowRegistry.Main.SelectRecords);
    window->TreeView->setCurrentItem(window->RootNode);
    window->RefreshMenu();
    EXPECT_TRUE(window->MenuItem("PRemoveSelectedItem")->isEnabled());

    int ticks = 0;
    bool answer = true;
    WindowRegistry.SetTickOperation(TickWindow::AlarmMessage, nullptr, [&] {
        if (!SelectRecordForm->Visible() || ++ticks < 3) return;
        // Filled by the ticks before this one.
        EXPECT_EQ(SelectRecordForm->NextThumbnail, 5);
        if (answer) {
            SelectRecordForm->SetItemSelected(4, true);
            SelectRecordForm->SetItemSelected(0, true);
            SelectRecordForm->OkBtn->click();
        } else {
            SelectRecordForm->CancelBtn->click();
        }
    });
    services.Ticks.Allow(10);
    const auto chosen = WindowRegistry.Main.SelectRecords(*window, RecordChoiceFlags{false, true, false});
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, (std::vector<VRecord*>{Named("IR000001"), Named("R3")}));
    EXPECT_FALSE(SelectRecordForm->Records);

    ticks = 0;
    answer = false;
    services.Ticks.Allow(10);
    EXPECT_FALSE(WindowRegistry.Main.SelectRecords(*window, RecordChoiceFlags{true, false, false}));
    EXPECT_TRUE(SelectRecordForm->AllBtn->isHidden());
}

TEST(SelectRecordSizes, KilobytesAreGroupedAndTruncated)
{
    EXPECT_EQ(TSelectRecordForm::SizeText(1536000, 1200000), "1 500 KB / 1 171 KB");
    EXPECT_EQ(TSelectRecordForm::SizeText(1023, 0), "0 KB / 0 KB");
    EXPECT_EQ(TSelectRecordForm::SizeText(-5, 2147483647), "0 KB / 2 097 151 KB");
}
