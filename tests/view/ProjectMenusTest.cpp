// The project window's texts and the state of its pop-up menu items.
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QTableWidget>

#include <fstream>
#include <set>

#include "core/settings/BuiltinPalettes.h"
#include "tests/view/ProjectWindowSupport.h"
#include "view/ProjectMenus.h"
#include "tests/support/SourceDir.h"

namespace {

// Loads a language source of entries "T<n>" for every id but the missing ones.
void LoadNumberedLanguage(const std::string& folder, const std::set<int>& missing)
{
    // Two ids are seeded by hand because the speed list's expected texts are built from them. The
    // set makes it harmless if the table names them as well.
    std::set<int> ids = {9920609, 9920619};
    for (const WindowText& t : ProjectWindowTexts()) {
        ids.insert(t.TextId);
        // A menu caption takes its hint from the next id, so a caption with id 100 also needs an
        // entry for 101.
        if (t.Property == TextProperty::MenuCaption) ids.insert(t.TextId + 1);
    }
    std::string source = "#Numbers\r\n";
    // Ids in missing are left out of the source altogether, so a lookup finds no entry at all,
    // which is not the same as finding an empty one.
    for (int id : ids)
        if (!missing.count(id)) source += std::to_string(id) + ":\r\nT" + std::to_string(id) + "\r\n";
    const std::string name = folder + "/numbers.lang.src";
    // Binary mode keeps each "\r\n" as written on every platform. The unnamed stream is destroyed
    // at the end of the statement, which flushes and closes the file before it is loaded.
    std::ofstream(name, std::ios::binary) << source;
    // A failed ASSERT leaves this helper only. The calling test is marked as failed but carries
    // on.
    ASSERT_TRUE(LanguageList.LoadFromFile(name, false));
}

// Loads the language source of the source tree over the numbered one, since LanguageList outlives
// a single test and later ones would otherwise read "T<n>" texts.
void LoadEnglishAgain()
{
    ASSERT_TRUE(LanguageList.LoadFromFile(std::string(QuirnSourceDir()) + "/lang/QUIRN.lang.src", false));
}

// Must spell an id just as LoadNumberedLanguage writes it: T(113161) is "T113161".
std::string T(int id) { return "T" + std::to_string(id); }

}  // namespace

// With each text carrying its own id, a component tied to the wrong id shows the wrong number. The
// loop runs over the same table that the language source was made from.
TEST_F(ProjectWindowTest, ApplyLanguageShowsEveryTextIdAndLeavesMissingOnesEmpty)
{
    // The window is opened before the numbered language is loaded, so ApplyLanguage has to replace
    // texts that are already showing, and to clear those whose id is missing.
    TMDIChild* w = Open("Project1", true);
    const std::set<int> missing = {9910101, 9907016, 9902035, 9915027};
    LoadNumberedLanguage(dir.Path(), missing);
    w->ApplyLanguage();

    int menuItems = 0;
    for (const WindowText& t : ProjectWindowTexts()) {
        const std::string want = missing.count(t.TextId) ? std::string() : T(t.TextId);
        SCOPED_TRACE(std::string(t.Component) + " " + std::to_string(t.TextId));
        switch (t.Property) {
        case TextProperty::Hint: {
            // The table's Component is matched against the Qt object name, so renaming a widget
            // without changing the table ends the test here.
            auto* widget = w->findChild<QWidget*>(t.Component);
            ASSERT_TRUE(widget);
            EXPECT_EQ(widget->toolTip().toStdString(), want);
            break;
        }
        case TextProperty::Caption: {
            // Labels and buttons share no base class with a text(), so both lookups are tried and
            // whichever finds the component supplies the text.
            auto* label = w->findChild<QLabel*>(t.Component);
            auto* button = w->findChild<QAbstractButton*>(t.Component);
            ASSERT_TRUE(label || button);
            EXPECT_EQ((label ? label->text() : button->text()).toStdString(), want);
            break;
        }
        case TextProperty::MenuCaption: {
            ++menuItems;
            QAction* item = w->MenuItem(t.Component);
            ASSERT_TRUE(item);
            EXPECT_EQ(item->text().toStdString(), want);
            // PFindQM2FilesItem uses one id for both caption and hint; the other items take the
            // hint from the id after the caption. Hints are compared without asking whether they
            // are missing, so an id put into missing must not be the hint of a menu item.
            const int hint = std::string(t.Component) == "PFindQM2FilesItem" ? t.TextId : t.TextId + 1;
            EXPECT_EQ(item->statusTip().toStdString(), T(hint));
            break;
        }
        // The grid's first column holds the row titles, so a cell text needs only its row from the
        // table.
        case TextProperty::Cell: EXPECT_EQ(w->ProjectStringGrid->item(t.Row, 0)->text().toStdString(), want); break;
        // Dialog texts are not shown by a widget that could be looked up, so they are compared by
        // hand after the loop.
        case TextProperty::DialogTitle:
        case TextProperty::DialogFilter: break;
        }
    }
    // The loop would also pass over a shortened table, so the number of menu captions is pinned.
    // It has to be changed together with the menu entries of the table.
    EXPECT_EQ(menuItems, 121);
    EXPECT_EQ(w->RichTextOpenDialog.Title, T(9915017));
    EXPECT_EQ(w->RichTextOpenDialog.Filter, "");
    EXPECT_EQ(w->QM2OpenDialog.Filter, T(9915107));
    // Design texts stay; the Service > Image items read as the main menu's.
    EXPECT_EQ(w->MenuItem("VServiceFunc1Item")->text().toStdString(), "Func.1 (export data to .csv)");
    // The numbered source holds only ids derived from the table plus the two seeded ones, so this
    // text can appear only if the table carries 113161 as a text or as a hint.
    EXPECT_EQ(w->MenuItem("VServiceImageSequenceNETDItem")->text().toStdString(), T(113161));
    EXPECT_EQ(w->ImageDisplayTypeRB[5]->text().toStdString(), "RAW-REF+4096");
    // The speed list: real time and the rates 15 to 0.01.
    ASSERT_EQ(w->SeqSpeedFreqCB->count(), 13);
    // Entry 0 is a text on its own. Entries 1 to 12 join a fixed rate to one shared text, so the
    // language changes only what follows the number.
    EXPECT_EQ(w->SeqSpeedFreqCB->itemText(0).toStdString(), T(9920609));
    EXPECT_EQ(w->SeqSpeedFreqCB->itemText(1).toStdString(), "15 " + T(9920619));
    EXPECT_EQ(w->SeqSpeedFreqCB->itemText(12).toStdString(), "0.01 " + T(9920619));
    LoadEnglishAgain();
}

namespace {

// One row of the rule table: a menu state and what the rules must give for it. The enabled and
// disabled lists are samples, and an item in neither is not tested for that state.
struct RuleCase {
    const char* what;
    MenuSnapshot state;
    std::vector<std::string> enabled;   // these are enabled
    std::vector<std::string> disabled;  // these are not
    // Unlike the two lists above, this one is complete: an item that has a check rule and is not
    // named here must be unchecked. PSortNoneItem is added by the loop.
    std::vector<std::string> checked;
};

// Snapshot of a selected record with images, in a tree of three nodes and with an existing
// palette. The current frame counts from 0, so Record(2, 1) stands on the last of two frames.
MenuSnapshot Record(int frames, int current = 0)
{
    MenuSnapshot s;
    s.ItemType = 2;
    s.Record = true;
    s.NodeCount = 3;
    s.FrameCount = frames;
    s.CurrentFrame = current;
    s.PaletteId = 1;
    s.PaletteExists = true;
    return s;
}

// Takes the snapshot by value, so the caller's state stays as it was. SelectedArea counts from 0:
// 1 is the second of the two areas. In the cases below kind 1 is a line and kind 2 a rectangle.
MenuSnapshot WithArea(MenuSnapshot s, int kind, bool visible = true)
{
    s.Area = true;
    s.AreaKind = kind;
    s.AreaVisible = visible;
    s.AreaCount = 2;
    s.SelectedArea = 1;
    return s;
}

}  // namespace

// The rules are evaluated on plain snapshots, without a window. Most states are copied from a
// simpler one and changed in a few fields, so a failure points to the rule that reads those
// fields.
TEST(ProjectMenuRules, TheRuleTableOverTheEdgeCases)
{
    MenuSnapshot none;
    // One node and four nodes, both with nothing selected, show that Remove All, Show Images and
    // Full Expand depend on the number of nodes and not on a selection.
    none.NodeCount = 1;
    MenuSnapshot noneMany = none;
    noneMany.NodeCount = 4;
    MenuSnapshot root;
    root.ItemType = 0;
    root.NodeCount = 3;
    MenuSnapshot folder = root;
    folder.ItemType = 128;
    // Built from root and not from Record, so no frame count is set: the audio items must follow
    // the audio flag without any image.
    MenuSnapshot memo = root;
    memo.ItemType = 2;
    memo.Record = true;
    memo.AudioSamples = true;
    memo.InReport = true;
    MenuSnapshot photo = Record(1);
    photo.FotoData = true;
    // Standing on frame 1 makes the Previous item a real test: it would be enabled here if the
    // playing state did not switch it off.
    MenuSnapshot playing = Record(2, 1);
    playing.WindowState = 6;
    // The palette's Edit item is tested on both sides of its limit: off at 999, on at 1000, and
    // off again at 1001 because that palette does not exist.
    MenuSnapshot palette999 = Record(1), palette1000 = Record(1), paletteGone = Record(1);
    palette999.PaletteId = 999;
    palette1000.PaletteId = 1000;
    paletteGone.PaletteId = 1001;
    paletteGone.PaletteExists = false;
    // The ellipse item is checked from the window state and the kind of area being added together,
    // with no area selected yet.
    MenuSnapshot adding = Record(1);
    adding.WindowState = 3;
    adding.WorkAreaKind = 4;
    MenuSnapshot sortedByDate = root;
    sortedByDate.SortType = 2;
    sortedByDate.SortReverse = true;
    // Differs from the "no item" state only in the clipboard flag, so Paste turning on can come
    // from nothing else.
    MenuSnapshot clip = none;
    clip.ClipboardRecord = true;
    MenuSnapshot three = Record(3, 1);
    // The pair differs only in the area, which shows that three frames alone do not enable the
    // NETD item.
    MenuSnapshot threeArea = three;
    threeArea.Area = true;
    threeArea.AreaCount = 1;
    threeArea.SelectedArea = 0;

    // An empty enabled or disabled list tests nothing, while an empty checked list demands that no
    // item is checked, apart from PSortNoneItem in an unsorted state.
    const RuleCase cases[] = {
        {"no item",
         none,
         {"PAddQM2FilesItem", "PSortByItem"},
         {"PRenameItem", "PEditParamsItem", "PRemoveItem", "PCreateFolderItem", "PAddItem", "PAddPlainTextItem",
          "PCutItem", "PCopyItem", "PPasteItem", "PRemoveAllItem", "PShowImagesItem", "PFullExpandItem"},
         {}},
        {"no item, more nodes",
         noneMany,
         {"PRemoveAllItem", "PRemoveSelectedItem", "PShowImagesItem", "PFullExpandItem", "PFullCollapseItem"},
         {"PRenameItem"},
         {}},
        {"root",
         root,
         {"PRenameItem", "PEditParamsItem", "PCreateFolderItem", "PAddItem", "PAddRichTextItem"},
         {"PRemoveItem", "PCutItem", "PCopyItem", "PAddToReportItem"},
         {}},
        {"folder", folder, {"PRemoveItem", "PCutItem", "PCopyItem"}, {"PAddToReportItem"}, {}},
        {"clipboard", clip, {"PPasteItem"}, {}, {}},
        {"sorted", sortedByDate, {}, {}, {"PSortDateItem", "PSortReverseItem"}},
        {"one frame",
         Record(1),
         {"VViewZoomInItem", "VPaletteSelectItem", "VImageFotoLoadItem", "VImageHistogramFullItem",
          "VImageTrendFullItem", "VAreasAddItem", "VAreasEnterAreaItem", "VAreasRemoveAllFromImagesItem",
          "VServiceImageEditCalibItem", "VImageRawCorrectionItem"},
         {"VImageSequenceItem", "VImageSequencePlayItem", "VImageSequenceStopItem", "VImageSequencePreviousItem",
          "VImageSequenceNextItem", "VImageSequenceRemoveItem", "VImageTrendSequenceItem", "VToolsFireAnalysysItem",
          "VImageFotoSaveItem", "VImageAudioPlayItem", "VViewZoomAreaItem", "VAreasSelectItem", "VAreasUnselectItem",
          "VImageTrendAreaItem", "VServiceImageSequenceNETDItem", "VServiceImageChangeCalibItem"},
         {}},
        {"two frames at the first",
         Record(2, 0),
         {"VImageSequenceItem", "VImageSequencePlayItem", "VImageSequenceNextItem", "VImageSequenceCopyAllItem",
          "VToolsFireAnalysysItem", "VImageTrendSequenceFullItem"},
         {"VImageSequencePreviousItem", "VImageSequenceStopItem", "VServiceImageSequenceNETDItem"},
         {}},
        {"three frames in the middle",
         three,
         {"VImageSequencePreviousItem", "VImageSequenceNextItem"},
         {"VServiceImageSequenceNETDItem"},
         {}},
        // The NETD of a sequence is taken over the selected area.
        {"three frames, an area selected", threeArea, {"VServiceImageSequenceNETDItem"}, {}, {}},
        {"playing",
         playing,
         {"VImageSequenceStopItem", "VImageSequenceItem"},
         {"VImageSequencePlayItem", "VImageSequencePreviousItem", "VImageSequenceNextItem", "VImageSequenceCopySelItem",
          "VImageSequenceCopyAllItem", "VImageSequenceRemoveItem", "VToolsFireAnalysysItem",
          "VImageTrendSequenceFullItem"},
         {}},
        {"line area",
         WithArea(Record(1), 1),
         {"VImageShowLineItem", "VAreasSampleItem", "VAreasUnselectItem", "VViewZoomAreaItem", "VAreasCalibrateItem",
          "VImageTrendAreaItem", "VServiceImageChangeCalibItem", "VAreasSelectItem", "VAreasCopyAllItem"},
         {"VAreasReduceImageItem"},
         {"VAreasVisibleItem"}},
        {"hidden rectangle area",
         WithArea(Record(1), 2, false),
         {"VAreasReduceImageItem", "VAreasVisibleItem"},
         {"VImageShowLineItem", "VAreasSampleItem"},
         {}},
        {"photo", photo, {"VImageFotoSaveItem", "VImageFotoRemoveItem"}, {"VImageAudioPlayItem"}, {}},
        {"memo and report",
         memo,
         {"VImageAudioPlayItem", "VImageAudioRemoveItem", "PAddToReportItem"},
         {"VImageFotoSaveItem"},
         {"PAddToReportItem"}},
        {"palette 999", palette999, {}, {"VPaletteEditItem"}, {}},
        {"palette 1000", palette1000, {"VPaletteEditItem"}, {}, {}},
        {"palette 1001 not in the settings", paletteGone, {}, {"VPaletteEditItem"}, {}},
        {"adding an ellipse", adding, {}, {}, {"VAreasAddEllipseItem"}},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::set<std::string> checked(c.checked.begin(), c.checked.end());
        // An unsorted tree marks PSortNoneItem in every such state. Adding it here saves repeating
        // it in each row but "sorted".
        if (c.state.SortType == 0) checked.insert("PSortNoneItem");
        for (const MenuItemDef& item : ProjectMenuItems()) {
            // Items without a check rule are skipped. The others are compared in both directions,
            // so a mark too many fails as well as a mark too few.
            if (!item.Checked) continue;
            EXPECT_EQ(EvaluateMenuItem(item, c.state).Checked, checked.count(item.Name) > 0) << item.Name;
        }
        for (const std::string& name : c.enabled) {
            const MenuItemDef* item = FindMenuItem(name);
            // A misspelt item name must stop the test here, since the pointer is dereferenced on
            // the next line.
            ASSERT_TRUE(item) << name;
            EXPECT_TRUE(EvaluateMenuItem(*item, c.state).Enabled) << name;
        }
        for (const std::string& name : c.disabled) {
            const MenuItemDef* item = FindMenuItem(name);
            ASSERT_TRUE(item) << name;
            EXPECT_FALSE(EvaluateMenuItem(*item, c.state).Enabled) << name;
        }
    }
}

TEST_F(ProjectWindowTest, MenusFollowTheSelectionCommandsAndPalettes)
{
    // The palettes have to be in Preferences before the window opens and fills its menu, as the
    // later steps read at least three of them.
    AddBuiltinPalettes(Preferences);
    const std::string name = dir.File("sample.vpr");
    ASSERT_TRUE(SampleProject::Write(name));
    TMDIChild* w = Open(name);

    // No item: the tree menu's items that need one are off, the notebook hidden.
    w->TreeView->setCurrentItem(nullptr);
    w->Refresh(rfAll);
    EXPECT_FALSE(w->Notebook->isVisibleTo(w));
    EXPECT_FALSE(w->PRenameItem->isEnabled());
    // Remove All needs nodes, not a selection.
    EXPECT_TRUE(w->MenuItem("PRemoveAllItem")->isEnabled());

    TTreeNode* still = nullptr;
    // Walks the whole tree in tree order without stopping, so if the name occurred twice the last
    // node would be used.
    for (TTreeNode* n = w->TreeView->First(); n; n = TProjectTree::Next(n))
        if (NodeText(n) == "IR000001") still = n;
    ASSERT_TRUE(still);
    // No Refresh follows here: selecting the node must by itself bring up the notebook and enable
    // the items.
    w->TreeView->setCurrentItem(still);
    EXPECT_TRUE(w->Notebook->isVisibleTo(w));
    EXPECT_TRUE(w->PRenameItem->isEnabled());
    EXPECT_TRUE(w->PCutItem->isEnabled());
    // A rule that holds does not enable an item whose command is not connected.
    EXPECT_FALSE(w->MenuItem("VImageDataTableItem")->isEnabled());
    EXPECT_TRUE(w->MenuItem("VImageItem")->isEnabled());

    // One radio item per palette, "n) name", tagged with the id.
    QMenu* palettes = w->MenuItem("VPaletteSelectItem")->menu();
    ASSERT_EQ(palettes->actions().size(), Preferences.PaletteCount());
    QAction* third = palettes->actions()[2];
    EXPECT_TRUE(third->text().startsWith("3) "));
    EXPECT_EQ(third->data().toInt(), Preferences.Palettes[2].Id);
    int checked = 0;
    // Each isChecked() adds 0 or 1, so the sum shows that exactly one palette is marked.
    for (QAction* a : palettes->actions()) checked += a->isChecked();
    EXPECT_EQ(checked, 1);
    // Taken before the addition, the count is also the index of the new palette: with 10 palettes
    // the new one is index 10, reads "11) Mine" and is deleted as 10.
    const int count = Preferences.PaletteCount();
    TColor colours[256] = {};
    ASSERT_TRUE(Preferences.AddPalette(colours, "Mine", 1000));
    w->Refresh(rfMenu);
    // The same QMenu pointer is read again after each Refresh, so the menu must be refilled in
    // place; replacing it would leave the pointer stale.
    ASSERT_EQ(palettes->actions().size(), count + 1);
    EXPECT_EQ(palettes->actions().back()->text().toStdString(), std::to_string(count + 1) + ") Mine");
    ASSERT_TRUE(Preferences.DeletePalette(count));
    w->Refresh(rfMenu);
    EXPECT_EQ(palettes->actions().size(), count);

    // The areas of the record, each by its description.
    QMenu* areas = w->MenuItem("VAreasSelectItem")->menu();
    EXPECT_EQ(areas->actions().size(), w->GetSelectedRecord()->Areas.Count);
    // Guards the access to the first action, and keeps the comparison above from passing as 0
    // equal to 0.
    ASSERT_FALSE(areas->actions().isEmpty());
    EXPECT_EQ(areas->actions()[0]->text().toStdString(),
              "1) " + w->GetSelectedRecord()->Areas.GetArea(0)->GetDescription());

    // The caption follows Modified.
    w->Modified = true;
    // A refresh of the menu alone is enough to bring the caption up to date; rfAll is not needed
    // for the " *".
    w->Refresh(rfMenu);
    EXPECT_EQ(w->Caption(), name + " *");
}
