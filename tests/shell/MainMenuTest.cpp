// The main window's menus and tool bars: the state rules over a matrix of
// situations, routing to the active project window, the unit commands, the
// tool-window layout and the tool-bar bands.
#include <sys/stat.h>
#include <unistd.h>
#include <QMenu>
#include <QProcess>
#include <QToolBar>

#include <cctype>
#include <map>
#include <chrono>
#include <set>
#include <thread>

#include "camera/CameraWindowPlace.h"
#include "core/records/Area.h"
#include "core/records/QuirnRecord.h"
#include "core/settings/BuiltinPalettes.h"
#include "shell/CoolBar.h"
#include "shell/FramesRangeForm.h"
#include "shell/MainMenuTable.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SearchPath.h"
#include "tests/support/WhenModal.h"
#include "tools/SampleProject.h"
#include "view/ProjectMenus.h"

namespace {

// One row of the state matrix. The set function changes a default MainMenuFacts, then each listed
// item name is looked up and judged: on and off against Enabled, checked and unchecked against
// Checked. An item in none of the lists is not looked at, so a row names just what its situation
// is about.
struct StateCase {
    const char* name;
    void (*set)(MainMenuFacts&);
    std::set<std::string> on;   // enabled (or checked, for checked)
    std::set<std::string> off;  // disabled (or unchecked)
    // The two check lists have defaults so that a row can stop after its off list; a row that
    // needs just unchecked must still give a checked list, as the order is positional.
    std::set<std::string> checked = {};
    std::set<std::string> unchecked = {};
};

// Base facts for one window with a record selected; ItemType 2 goes with a record here, 0 with the
// project item. The current frame counts from zero, so the last of three frames is 2. Area,
// palette, photo and playing facts stay at their defaults, and a row sets them after this call.
void Thermogram(MainMenuFacts& f, int frames, int current)
{
    f.Window = true;
    f.WindowCount = 1;
    f.Project.ItemType = 2;
    f.Project.Record = true;
    f.Project.NodeCount = 3;
    f.Project.FrameCount = frames;
    f.Project.CurrentFrame = current;
}

// A single frame with the second of two areas selected, since SelectedArea counts from zero. The
// index, the Area flag and the kind are separate facts that nothing here keeps in step, so a case
// that sets one has to set the others to match.
void WithArea(MainMenuFacts& f, int kind)
{
    Thermogram(f, 1, 0);
    f.Project.AreaCount = 2;
    f.Project.SelectedArea = 1;
    f.Project.Area = true;
    f.Project.AreaKind = kind;
    f.Project.AreaVisible = true;
}

// The lambdas capture nothing, which is what lets them convert to the plain function pointer in
// StateCase. Each row starts from fresh facts, so rows don't depend on their order, and
// neighbouring rows often differ in a single fact to show which one decides.
const StateCase kCases[] = {
    {"no project window",
     [](MainMenuFacts&) {},
     {"FileItem", "EditItem", "ImageItem", "ServiceItem", "FileNewItem", "FileOpenItem", "FileExitItem",
      "OptionsShowUnit2Item", "OptionsShowDistUnitItem", "ViewArangeWindowsItem", "HelpAboutItem"},
     {"FileCloseItem", "FileSaveItem", "EditCopyItem", "EditPasteItem", "ViewScanViewZoomInItem", "ProjectRenameRItem",
      "AreasAddPointItem", "AreasRemoveAllFromImagesItem", "ImageSequencePlayItem", "WindowCascadeItem",
      "SecurityApplicationPasswordItem", "ViewPaletteEditItem", "ImageDataAverageItem"},
     {"OptionsShowUnit1Item", "OptionsShowDistUnit1Item", "OptionsShowDrawUnit1Item"},
     {"AreasAddPointItem", "ProjectAddToReportItem", "AreasVisibleItem", "TBFileToolbarItem"}},
    {"project item selected",
     [](MainMenuFacts& f) {
         // Two windows are counted although one would do for Window, and the selected node is the
         // project itself with no Record set. That separates the commands that need a window, such
         // as closing or renaming, from those that need a record, such as copying.
         f.Window = true;
         f.WindowCount = 2;
         f.Project.ItemType = 0;
         f.Project.NodeCount = 1;
     },
     {"FileCloseItem", "ProjectRenameRItem", "ProjectEditParamsItem", "WindowTileItem", "AreasRemoveAllFromImagesItem",
      "ImageDataAverageItem"},
     {"EditCopyItem", "EditCutItem", "ProjectRemoveRItem", "ViewScanViewZoomInItem", "ProjectShowImagesItem",
      "FileExportTextItem"}},
    {"still thermogram",
     [](MainMenuFacts& f) { Thermogram(f, 1, 0); },
     {"EditCopyItem", "ViewScanViewZoomInItem", "AreasAddPolygonItem", "FileExportTextItem", "ProjectShowImagesItem",
      "ImageDetailsItem"},
     {"FileExportAviItem", "ImageSequenceItem", "ImageSequencePlayItem", "AreasSelectItem", "AreasUnselectItem",
      "ImageFotoSaveItem", "ImageAudioPlayItem", "ServiceImageSequenceNETDItem"}},
    {"two frames at the first, stopped",
     [](MainMenuFacts& f) { Thermogram(f, 2, 0); },
     {"FileExportAviItem", "ImageSequenceItem", "ImageSequencePlayItem", "ImageSequenceNextItem",
      "ToolsFireAnalysysItem"},
     {"ImageSequenceStopItem", "ImageSequencePreviousItem", "ServiceImageSequenceNETDItem",
      "ImageTrendSequenceAreaItem"}},
    {"three frames at the last, stopped",
     [](MainMenuFacts& f) { Thermogram(f, 3, 2); },
     {"ImageSequencePreviousItem"},
     {"ImageSequenceNextItem", "ImageSequenceStopItem", "ServiceImageSequenceNETDItem"}},
    // The NETD of a sequence is taken over the selected area.
    {"three frames, an area selected",
     [](MainMenuFacts& f) {
         // The same frames and position as in the row before, where the NETD item is off; the area
         // facts are the one difference, so they alone turn it on. Thermogram comes first and the
         // area facts are added to it.
         Thermogram(f, 3, 2);
         f.Project.Area = true;
         f.Project.AreaCount = 1;
         f.Project.SelectedArea = 0;
     },
     {"ServiceImageSequenceNETDItem"},
     {}},
    {"three frames playing",
     [](MainMenuFacts& f) {
         // Frame 1 of three has a neighbour on both sides, so Previous and Next are off here
         // because the sequence plays (WindowState 6), not because it stands at an end.
         Thermogram(f, 3, 1);
         f.Project.WindowState = 6;
     },
     {"ImageSequenceStopItem", "ImageSequenceItem"},
     {"ImageSequencePlayItem", "ImageSequencePreviousItem", "ImageSequenceNextItem", "ImageSequenceRemoveItem",
      "ToolsFireAnalysysItem"}},
    {"line area",
     [](MainMenuFacts& f) { WithArea(f, AREA_LINE); },
     {"AreasSampleItem", "ImageShowLineItem", "AreasSelectItem", "AreasRemoveAllItem", "ImageHistogramAreaItem",
      "FileExportBitmapSAItem"},
     {"AreasReduceImageItem"},
     {"AreasVisibleItem"}},
    {"rectangle area",
     [](MainMenuFacts& f) { WithArea(f, AREA_RECTANGLE); },
     {"AreasReduceImageItem"},
     {"AreasSampleItem", "ImageShowLineItem"}},
    {"photo and memo",
     [](MainMenuFacts& f) {
         Thermogram(f, 1, 0);
         // One record carries the photo, the memo and the report mark. The first two turn on their
         // save, play and remove items; the report mark shows as a check, not as an enabled state.
         f.Project.FotoData = f.Project.AudioSamples = f.Project.InReport = true;
     },
     {"ImageFotoSaveItem", "ImageFotoRemoveItem", "ImageAudioPlayItem", "ImageAudioRemoveItem"},
     {},
     {"ProjectAddToReportItem"}},
    {"palette 999",
     [](MainMenuFacts& f) {
         Thermogram(f, 1, 0);
         // This row and the next differ only in the id: with an existing palette, 999 leaves the
         // edit item off and 1000 turns it on. Together they fix the boundary, so an off-by-one in
         // the rule fails one of them.
         f.Project.PaletteId = 999;
         f.Project.PaletteExists = true;
     },
     {},
     {"ViewPaletteEditItem"}},
    {"palette 1000",
     [](MainMenuFacts& f) {
         Thermogram(f, 1, 0);
         f.Project.PaletteId = 1000;
         f.Project.PaletteExists = true;
     },
     {"ViewPaletteEditItem"},
     {}},
    {"missing user palette",
     [](MainMenuFacts& f) {
         Thermogram(f, 1, 0);
         // The id lies above the boundary of 1000, but PaletteExists keeps its default. The id
         // alone is therefore not enough to turn on editing.
         f.Project.PaletteId = 1500;
     },
     {},
     {"ViewPaletteEditItem"}},
    {"password and clipboard, no window",
     [](MainMenuFacts& f) {
         // No Window is set, so the record on the clipboard can't be pasted, while the password
         // items turn on without any project window. The next row adds the window and paste turns
         // on.
         f.PasswordSet = true;
         f.Project.ClipboardRecord = true;
     },
     {"SecurityApplicationPasswordItem", "SecurityApplicationDeleteItem"},
     {"EditPasteItem"}},
    {"record block on the clipboard",
     [](MainMenuFacts& f) {
         // A window and a record on the clipboard are enough for pasting: no item, record or node
         // count is set.
         f.Window = true;
         f.Project.ClipboardRecord = true;
     },
     {"EditPasteItem"},
     {}},
    {"drawing a rectangle, units and bands",
     [](MainMenuFacts& f) {
         // The unit facts count from zero and the item names from one: temperature 2 checks Unit3,
         // distance 3 checks DistUnit4, image 1 checks DrawUnit2. The unchecked list holds the
         // first items of the temperature and distance groups and neighbours of the band and tool
         // window that are set, to catch a rule that checks too much.
         Thermogram(f, 1, 0);
         f.Project.WindowState = 3;
         f.Project.WorkAreaKind = AREA_RECTANGLE;
         f.TemperatureUnit = 2;
         f.DistanceUnit = 3;
         f.ImageUnit = 1;
         f.BandVisible[5] = true;
         f.ToolVisible[6] = true;
     },
     {},
     {},
     {"AreasAddRectangleItem", "OptionsShowUnit3Item", "OptionsShowDistUnit4Item", "OptionsShowDrawUnit2Item",
      "TBAreasToolbarItem", "ViewVoiceMemoItem"},
     {"AreasAddPointItem", "OptionsShowUnit1Item", "OptionsShowDistUnit1Item", "TBImageToolbarItem",
      "ViewPaletteParamsItem"}},
};

}  // namespace

TEST(MainMenuRules, StateMatrix)
{
    for (const StateCase& c : kCases) {
        // Adds the row's name to each failure below, as the assertions themselves name just the
        // menu item.
        SCOPED_TRACE(c.name);
        MainMenuFacts facts;
        c.set(facts);
        // An unknown name falls back to disabled and unchecked, which would satisfy the off and
        // unchecked lists. The EXPECT_TRUE inside the lookup is what makes a misspelt name fail
        // there too.
        auto state = [&facts](const std::string& name) {
            const MainItemDef* item = FindMainItem(name);
            EXPECT_TRUE(item) << name;
            return item ? EvaluateMainItem(*item, facts) : MenuItemState{false, false};
        };
        for (const auto& name : c.on) EXPECT_TRUE(state(name).Enabled) << name;
        for (const auto& name : c.off) EXPECT_FALSE(state(name).Enabled) << name;
        for (const auto& name : c.checked) EXPECT_TRUE(state(name).Checked) << name;
        for (const auto& name : c.unchecked) EXPECT_FALSE(state(name).Checked) << name;
    }
}

// Checks the table against itself and against the project window's table. Items are tied together
// by name strings, which the compiler can't check, so a renamed item shows up here and not as a
// command that does nothing.
TEST(MainMenuRules, EveryForwarderNamesAProjectWindowItemAndEveryButtonHasABand)
{
    std::set<std::string> names;
    for (const MainItemDef& item : MainMenuItems()) {
        // A row may have an empty name, and such rows may repeat. For the rest, insert gives false
        // in second when the name is already in the set.
        if (*item.Name) {
            EXPECT_TRUE(names.insert(item.Name).second) << item.Name << " twice";
        }
        if (item.Parent) {
            EXPECT_TRUE(FindMainItem(item.Parent)) << item.Name;
        }
        // Forward is looked up in the project window's items, while Parent above is looked up in
        // the main menu's own.
        if (item.Forward) {
            EXPECT_TRUE(FindMenuItem(item.Forward)) << item.Name << " -> " << item.Forward;
        }
        if (item.Texts & txButton) {
            EXPECT_GE(ItemBand(item), 0) << item.Name;
        }
    }
}

// An ampersand in a caption marks the letter after it, or stands doubled for
// itself: a single one before a blank shows as an underlined gap, and the
// sign is lost.
TEST(MainMenuRules, EveryAmpersandMarksALetterOrStandsDoubled)
{
    // A caption may be null and then counts as empty. In "A && &B" the first ampersand finds its
    // twin and both are skipped; the third is followed by B and passes. A lone ampersand at the
    // end fails because no character follows it. The cast keeps bytes above 127 from reaching
    // isalnum as negative values, which is undefined.
    auto check = [](const char* name, const char* caption) {
        const std::string c = caption ? caption : "";
        for (std::size_t i = 0; i < c.size(); ++i) {
            if (c[i] != '&') continue;
            if (i + 1 < c.size() && c[i + 1] == '&') {
                ++i;
                continue;
            }
            EXPECT_TRUE(i + 1 < c.size() && std::isalnum(static_cast<unsigned char>(c[i + 1]))) << name << ": " << c;
        }
    };
    for (const MainItemDef& item : MainMenuItems()) check(item.Name, item.Caption);
    for (const MenuItemDef& item : ProjectMenuItems()) check(item.Name, item.Caption);
}

// Starts the program for each test and gives the steps most tests share: OpenSample brings up a
// project window, Select picks a node and refreshes the main menu, Enabled reads the state the
// menu item has at that moment, and Run carries out a command by its table row. A test that
// changes a record or a registry entry directly has to call RefreshMenu before it reads the menu
// again.
class MainMenuTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        Start(12);
    }
    // A missing item is reported as a failure and then counts as off, so an expectation that an
    // item is off can't pass on a wrong name.
    bool Enabled(const std::string& name) const
    {
        QAction* item = MainForm->MenuItem(name);
        EXPECT_TRUE(item) << name;
        return item && item->isEnabled();
    }
    // Writes the sample into the test's own folder and opens it from there. It uses EXPECT because
    // googletest's ASSERT macros return without a value and so can't stand in a function that
    // returns one. The events are processed so that what opening the window has queued is handled
    // before the test goes on.
    TMDIChild* OpenSample()
    {
        const std::string file = files.File("sample.vpr");
        EXPECT_TRUE(SampleProject::Write(file));
        MainForm->OpenFile(file, false);
        TMDIChild* w = MainForm->ActiveProjectWindow();
        EXPECT_TRUE(w);
        QApplication::processEvents();
        return w;
    }
    // Walks the whole tree without stopping at a match, so of several nodes with one name the last
    // is selected; if none matches, the selection stays as it was. The result is the record of
    // whatever is selected then, which is why tests check it.
    VQuirnRecord* Select(TMDIChild* w, const std::string& name)
    {
        for (TTreeNode* n = w->TreeView->First(); n; n = TProjectTree::Next(n))
            if (NodeText(n).toStdString() == name) w->TreeView->setCurrentItem(n);
        MainForm->RefreshMenu();
        return w->GetSelectedRecord();
    }
    // Calls the handler directly and not through the menu's action, so whether the item is enabled
    // is not asked. A negative tag means the one in the table; a test passes its own for entries
    // built at run time, such as a palette id. A failed ASSERT leaves only this helper, not the
    // test.
    void Run(const std::string& name, int tag = -1)
    {
        const MainItemDef* item = FindMainItem(name);
        ASSERT_TRUE(item) << name;
        MainForm->RunMenuItem(*item, tag < 0 ? item->Tag : tag);
    }
};

// Alt and a letter reach one item of a menu: no two items of one menu, as
// the language shows them, mark the same letter.
TEST_F(MainMenuTest, NoTwoItemsOfAMenuMarkTheSameLetter)
{
    // Clashes are gathered in one string, so that a failure lists every pair at once instead of
    // stopping at the first.
    std::string clashes;
    for (QMenu* menu : MainForm->findChildren<QMenu*>()) {
        std::map<QChar, QString> marked;
        for (QAction* a : menu->actions()) {
            const QString text = a->text();
            // Looks for the first single ampersand. A doubled one is stepped over by searching on
            // from i + 2: in "A && &B" the search goes from 2 to 5 and finds B. Letters are
            // compared in lower case, as Alt makes no difference between cases. Submenus are not
            // followed here, since findChildren gives each of them its own turn.
            for (qsizetype i = text.indexOf('&'); i >= 0 && i + 1 < text.size(); i = text.indexOf('&', i + 2)) {
                if (text[i + 1] == '&') continue;
                const QChar letter = text[i + 1].toLower();
                if (marked.count(letter))
                    clashes += (menu->title() + ": " + marked[letter] + " / " + text + "\n").toStdString();
                marked[letter] = text;
                break;
            }
        }
    }
    EXPECT_EQ(clashes, "");
}

TEST_F(MainMenuTest, WithoutAProjectWindowOnlyTheWindowFreeCommandsAreOn)
{
    MainForm->RefreshMenu();
    for (const char* name : {"FileItem", "ProjectItem", "FileNewItem", "FileOpenItem", "FileExitItem",
                             "OptionsSettingsItem", "OptionsCustomizeItem", "HelpAboutItem", "HelpHomePageItem"})
        EXPECT_TRUE(Enabled(name)) << name;
    for (const char* name : {"FileCloseItem", "EditCopyItem", "ImageSequencePlayItem", "WindowCascadeItem"})
        EXPECT_FALSE(Enabled(name)) << name;
    EXPECT_TRUE(MainForm->ToolButton("FileNewBtn")->isEnabled());
    EXPECT_FALSE(MainForm->ToolButton("FileSaveBtn")->isEnabled());
    // A tool window shows without a project window.
    EXPECT_TRUE(Enabled("ViewFilterBrowserItem"));
    // Always on, with or without the manual in the program folder.
    EXPECT_TRUE(Enabled("HelpManualItem"));
    // The palette list is filled from the preferences even without a window, but with no record
    // there is no palette in use, so no entry is checked. The rfind from position 0 compared with
    // 0 tests that the first label begins with "1) ".
    QMenu* palettes = MainForm->Submenu("ViewPaletteSelectItem");
    ASSERT_EQ(palettes->actions().size(), int(Preferences.Palettes.size()));
    ASSERT_GT(palettes->actions().size(), 0);
    EXPECT_EQ(palettes->actions()[0]->text().toStdString().rfind("1) ", 0), 0u);
    for (QAction* entry : palettes->actions()) EXPECT_FALSE(entry->isChecked());
    EXPECT_TRUE(MainForm->Submenu("AreasSelectItem")->actions().isEmpty());
    // The unit buttons show the unit symbols.
    EXPECT_EQ(MainForm->ToolButton("OptionsShowUnitBtn")->text().toStdString(), "°C");
    EXPECT_EQ(MainForm->ToolButton("OptionsShowDistUnitBtn")->text().toStdString(), "mm");
    EXPECT_EQ(MainForm->ToolButton("OptionsShowDrawUnitBtn")->text().toStdString(), "px");
}

TEST_F(MainMenuTest, RefreshFollowsTheSelectedThermogramAndItsSubmenus)
{
    TMDIChild* w = OpenSample();
    VQuirnRecord* still = Select(w, "IR000001");
    ASSERT_TRUE(still);
    ASSERT_GT(still->Areas.Count, 0);
    EXPECT_TRUE(Enabled("EditCopyItem"));
    EXPECT_TRUE(Enabled("ViewScanViewZoomInItem"));
    EXPECT_TRUE(MainForm->ToolButton("ViewScanViewZoomInBtn")->isEnabled());
    // Area commands follow the project window's; one whose dialog is not
    // built stays off.
    EXPECT_TRUE(Enabled("AreasUnselectItem"));
    EXPECT_TRUE(Enabled("AreasEnterAreaItem"));
    // Takes the dialog's hook away to see the item go off, and puts it back because the registry
    // is shared by the whole program. The project window refreshes before the main window, since
    // the main item takes its state from the project window's.
    const auto editArea = WindowRegistry.Main.EditArea;
    WindowRegistry.Main.EditArea = nullptr;
    w->RefreshMenu();
    MainForm->RefreshMenu();
    EXPECT_FALSE(Enabled("AreasEnterAreaItem"));
    WindowRegistry.Main.EditArea = editArea;
    QMenu* areas = MainForm->Submenu("AreasSelectItem");
    ASSERT_EQ(areas->actions().size(), still->Areas.Count);
    EXPECT_EQ(areas->actions()[0]->text().toStdString(), "1) " + still->Areas.GetArea(0)->GetDescription());
    for (int i = 0; i < areas->actions().size(); ++i)
        EXPECT_EQ(areas->actions()[i]->isChecked(), i == still->Areas.Selected);
    // The entries are kept from refresh to refresh and follow the record:
    // one fewer after a removal, the check on the newly selected area, and
    // an entry, clicked, selects its area.
    ASSERT_GE(still->Areas.Count, 2);
    // With three areas, say, the deletion leaves two entries: the last has index 1, which is
    // areaCount - 2, and its label starts with "2) ", which is areaCount - 1. The deletion and the
    // new selection are made on the record itself, so the submenu follows only at the RefreshMenu
    // after them.
    const int areaCount = still->Areas.Count;
    QAction* firstArea = areas->actions()[0];
    ASSERT_TRUE(still->Areas.Delete(areaCount - 1));
    still->Areas.Selected = 0;
    MainForm->RefreshMenu();
    ASSERT_EQ(areas->actions().size(), areaCount - 1);
    // Compares the pointers: the same QAction must still be there, not a new one with the same
    // text.
    EXPECT_EQ(areas->actions()[0], firstArea);
    for (int i = 0; i < areas->actions().size(); ++i) EXPECT_EQ(areas->actions()[i]->isChecked(), i == 0) << i;
    areas->actions().back()->trigger();
    EXPECT_EQ(still->Areas.Selected, areaCount - 2);
    MainForm->RefreshMenu();
    EXPECT_TRUE(areas->actions().back()->isChecked());
    EXPECT_FALSE(areas->actions()[0]->isChecked());
    EXPECT_EQ(areas->actions().back()->text().toStdString(),
              std::to_string(areaCount - 1) + ") " + still->Areas.GetArea(areaCount - 2)->GetDescription());
    // Each entry carries its palette's id as data. Counting the checked ones makes the test fail
    // on two checks as well as on none.
    int checkedPalettes = 0;
    for (QAction* entry : MainForm->Submenu("ViewPaletteSelectItem")->actions())
        if (entry->isChecked()) {
            ++checkedPalettes;
            EXPECT_EQ(entry->data().toInt(), still->ViewParams.PaletteId);
        }
    EXPECT_EQ(checkedPalettes, 1);

    // The language item follows the index, none for one out of range.
    QMenu* languages = MainForm->OptionsLanguageItem;
    ASSERT_EQ(languages->actions().size(), 1);
    // The file holds one language, so -1 and 1 lie just outside the valid range on either side.
    // The index goes back to 0 afterwards, where the entry must be checked again.
    for (int language : {-1, 1}) {
        Preferences.Language = language;
        MainForm->RefreshMenu();
        EXPECT_FALSE(languages->actions()[0]->isChecked()) << language;
    }
    Preferences.Language = 0;
    MainForm->RefreshMenu();
    EXPECT_TRUE(languages->actions()[0]->isChecked());

    // Another item: the area submenu empties.
    Select(w, "Sample project");
    EXPECT_TRUE(areas->actions().isEmpty());
}

TEST_F(MainMenuTest, ForwardersReachTheActiveProjectWindowAndNothingWithoutOne)
{
    // Without a project window no forwarder does anything.
    for (const MainItemDef& item : MainMenuItems())
        if (item.Forward) MainForm->RunMenuItem(item, item.Tag);
    EXPECT_TRUE(services.Boxes.empty());
    EXPECT_FALSE(services.HasRecordBlock());

    TMDIChild* w = OpenSample();
    VQuirnRecord* sequence = Select(w, "IR000002");
    ASSERT_TRUE(sequence);
    ASSERT_GT(sequence->Frames.GetCount(), 2);
    const int frame = sequence->Frames.GetCurrentIndex();
    // Steps toward a side that has a frame: in a sequence of 36, index 35 has no next one, so the
    // test goes back from there. Either way the index must change.
    Run(frame + 1 < sequence->Frames.GetCount() ? "ImageSequenceNextItem" : "ImageSequencePreviousItem");
    EXPECT_NE(sequence->Frames.GetCurrentIndex(), frame);
    Run("EditCopyItem");
    EXPECT_TRUE(services.HasRecordBlock());
    const int nodes = w->TreeView->NodeCount();
    Run("ProjectCreateFolderRItem");
    EXPECT_EQ(w->TreeView->NodeCount(), nodes + 1);
    // The palette entry carries the palette id as its Tag.
    Select(w, "IR000002");
    // Passes the palette's id, not its place in the list, as the tag. The sequence is selected
    // again first because a folder was created in between and the command acts on the selected
    // record.
    const int other = Preferences.Palettes[1].Id;
    Run("ViewPaletteSelectAnyItem", other);
    EXPECT_EQ(sequence->ViewParams.PaletteId, other);
}

TEST_F(MainMenuTest, ServiceCalibrationItemsRunTheActiveWindowsCommands)
{
    TMDIChild* w = OpenSample();
    VQuirnRecord* still = Select(w, "IR000001");
    ASSERT_TRUE(still);
    ASSERT_GT(still->Areas.Count, 0);
    still->Areas.Selected = 0;
    w->Refresh(rfAll);
    MainForm->RefreshMenu();
    // Both begin with the folder choice, here cancelled.
    for (const char* name : {"ServiceImageChangeCalibItem", "ServiceImageScanCalibItem"}) {
        EXPECT_TRUE(Enabled(name)) << name;
        // Queues one answer for the folder question. The queue being empty after the run shows
        // that the command got as far as asking, and the check of Modified at the end shows that a
        // cancelled choice changes nothing in the project.
        services.FolderAnswers.push_back("");
        Run(name);
        EXPECT_TRUE(services.FolderAnswers.empty()) << name;
    }
    // An index of -1 means that no area is selected. It is set on the record directly, so the
    // window and then the menu have to be refreshed before the item's state is read.
    still->Areas.Selected = -1;
    w->Refresh(rfAll);
    MainForm->RefreshMenu();
    EXPECT_FALSE(Enabled("ServiceImageScanCalibItem"));
    EXPECT_FALSE(w->Modified);
}

// Service > Image > Calculate NETD from sequence in the main menu asks for
// the frames as the project window's own item does, in a window captioned
// with what they are for; without a selected area it is off.
TEST_F(MainMenuTest, SequenceNetdFromTheMainMenuAsksForTheFrames)
{
    TMDIChild* w = OpenSample();
    ASSERT_TRUE(Select(w, "IR000002"));
    QAction* item = MainForm->MenuItem("ServiceImageSequenceNETDItem");
    ASSERT_TRUE(item->isEnabled());
    std::vector<int> asked;
    std::string caption;
    // The handler is set up before the trigger, because trigger doesn't return until the dialog is
    // closed. It copies the dialog's values out while the dialog is open and then cancels. If the
    // dialog never came up, asked would stay empty and differ from the expected first frame 0,
    // count 36 of 36 frames.
    WhenModal(FramesRangeForm, [&asked, &caption] {
        asked = {FramesRangeForm->First, FramesRangeForm->Count, FramesRangeForm->FrameCount};
        caption = FramesRangeForm->Caption();
        FramesRangeForm->CancelBtn->click();
    });
    item->trigger();
    EXPECT_EQ(asked, (std::vector<int>{0, 36, 36}));
    EXPECT_EQ(caption, LanguageText(9920889));
    EXPECT_FALSE(FramesRangeForm->Visible());

    MainForm->MenuItem("AreasUnselectItem")->trigger();
    ASSERT_EQ(w->GetSelectedArea(), nullptr);
    MainForm->RefreshMenu();
    EXPECT_FALSE(item->isEnabled());
}

TEST_F(MainMenuTest, CommandsOfOtherWindowsRunOnceInstalled)
{
    TMDIChild* w = OpenSample();
    Select(w, "IR000001");
    // The export dialog's own command goes first: the item is off without one.
    EXPECT_TRUE(Enabled("FileExportTextItem"));
    WindowRegistry.SetMainCommand("FileExportTextItem", nullptr);
    MainForm->RefreshMenu();
    EXPECT_FALSE(Enabled("FileExportTextItem"));
    int printed = 0;
    // The command holds a reference to the local counter, so it is removed again below before the
    // test ends. The tool button must run the same command as the menu item, and just once.
    WindowRegistry.SetMainCommand("FileExportTextItem", [&printed] { ++printed; });
    MainForm->RefreshMenu();
    EXPECT_TRUE(Enabled("FileExportTextItem"));
    EXPECT_TRUE(MainForm->ToolButton("FileExportTextBtn")->isEnabled());
    MainForm->ToolButton("FileExportTextBtn")->trigger();
    EXPECT_EQ(printed, 1);
    WindowRegistry.SetMainCommand("FileExportTextItem", nullptr);
    MainForm->RefreshMenu();
    EXPECT_FALSE(Enabled("FileExportTextItem"));
}

TEST_F(MainMenuTest, UnitButtonsCycleAndUnitItemsTakeOnlyTheirRange)
{
    int refreshes = 0;
    WindowRegistry.SetRecordRefresh(RecordWindow::Palette, [&refreshes] { ++refreshes; });
    GeneralPrefs& g = Preferences.GeneralPrefs;
    // Stepping on from the last unit wraps: distance 4 goes to 0, and so does temperature 2. A
    // stored value beyond the range is accepted too: distance 7 goes on to 1, as it would from 0,
    // and image unit 5 goes to 0.
    g.DistUnit = 7;
    MainForm->OptionsShowDistUnitBtnClick();
    EXPECT_EQ(g.DistUnit, 1);
    g.DistUnit = 4;
    MainForm->OptionsShowDistUnitBtnClick();
    EXPECT_EQ(g.DistUnit, 0);
    g.TempUnit = 2;
    MainForm->OptionsShowUnitBtnClick();
    EXPECT_EQ(g.TempUnit, 0);
    MainForm->OptionsShowUnitBtnClick();
    EXPECT_EQ(g.TempUnit, 1);
    EXPECT_EQ(MainForm->ToolButton("OptionsShowUnitBtn")->text().toStdString(), "K");
    g.ImageUnit = 5;
    MainForm->OptionsShowDrawUnitBtnClick();
    EXPECT_EQ(g.ImageUnit, 0);
    // One refresh for each click so far: two for distance, two for temperature and one for the
    // drawing unit.
    EXPECT_EQ(refreshes, 5);
    // Out of range: nothing changes, nothing refreshes.
    MainForm->OptionsShowUnitAnyItemClick(3);
    MainForm->OptionsShowDistUnitAnyItemClick(-1);
    MainForm->OptionsShowDrawUnitAnyItemClick(2);
    EXPECT_EQ(g.TempUnit, 1);
    EXPECT_EQ(g.DistUnit, 0);
    EXPECT_EQ(g.ImageUnit, 0);
    EXPECT_EQ(refreshes, 5);
    MainForm->MenuItem("OptionsShowDistUnit4Item")->trigger();
    EXPECT_EQ(g.DistUnit, 3);
    EXPECT_TRUE(MainForm->MenuItem("OptionsShowDistUnit4Item")->isChecked());
    EXPECT_EQ(MainForm->MenuItem("OptionsShowDistUnit4Item")->text().toStdString(), "in. " + LanguageText(108541));
    EXPECT_EQ(refreshes, 6);
    // The refresh callback refers to a local counter, so it must not stay registered after this
    // test.
    WindowRegistry.SetRecordRefresh(RecordWindow::Palette, nullptr);
}

TEST_F(MainMenuTest, ToolWindowLayoutFollowsTheScreenAndDefaultsLayOutForTheSmallScreen)
{
    std::vector<std::unique_ptr<TForm>> tools;
    // About the sizes of the program's windows.
    const QSize sizes[] = {{210, 306}, {392, 208}, {200, 140}, {204, 159}, {186, 168}, {344, 400}, {220, 120}};
    // Layout indexes for tool windows start at 1, while tools and sizes start at 0; sizes needs an
    // entry for each index up to WindowLayoutCount - 1. The windows are held by pointer, so the
    // references taken below stay valid and the registry's addresses don't move as the vector
    // grows.
    for (int i = 1; i < WindowLayoutCount; ++i) {
        tools.push_back(std::make_unique<TForm>());
        tools.back()->resize(sizes[i - 1]);
        WindowRegistry.SetLayoutWindow(i, tools.back().get());
    }
    TForm& palette = *tools[0];
    TForm& selectArea = *tools[1];
    services.Screen = {1280, 1024};
    MainForm->ViewArangeWindowsItemClick();
    for (auto& t : tools) EXPECT_TRUE(t->Visible());
    EXPECT_EQ(palette.BoundsRect().top, 130);
    // The palette window stands 4 pixels from the right edge: with bounds 210 wide its left is
    // 1280 - 210 - 4 = 1066. The area window follows 2 pixels below it, so bounds 306 high put its
    // top at 130 + 306 + 2 = 438.
    EXPECT_EQ(palette.BoundsRect().left, 1280 - palette.BoundsRect().Width() - 4);
    EXPECT_EQ(selectArea.BoundsRect().top, 130 + palette.BoundsRect().Height() + 2);
    // The view settings' bottom edge is level with the palette window's.
    EXPECT_EQ(tools[2]->BoundsRect().bottom, palette.BoundsRect().bottom);
    EXPECT_TRUE(MainForm->MenuItem("ViewPaletteParamsItem")->isChecked());
    // On the small screen the top row starts at 20, under the main window's
    // menus and tool bars where they reach lower.
    const int smallTop = std::max(20, MainBarsBottom(MainForm) + 2);
    services.Screen = {1024, 768};
    MainForm->ViewArangeWindowsItemClick();
    EXPECT_EQ(palette.BoundsRect().top, smallTop);

    // The screen is wide here, yet the default settings must lay the windows out for 1024: with
    // bounds 210 wide the palette's left is 810. The temperature unit is changed first so that its
    // return to 0 shows the preferences were reset as well.
    services.Screen = {1920, 1080};
    Preferences.GeneralPrefs.TempUnit = 2;
    MainForm->ServiceUseDefaultSettingsItemClick();
    EXPECT_EQ(palette.BoundsRect().top, smallTop);
    EXPECT_EQ(palette.BoundsRect().left, 1024 - palette.BoundsRect().Width() - 4);
    EXPECT_EQ(Preferences.GeneralPrefs.TempUnit, 0);
    // One language in the file: the first, so the texts stay.
    EXPECT_EQ(Preferences.Language, 0);
    EXPECT_EQ(MainForm->FileItem->title().toStdString(), LanguageText(101001));
    EXPECT_FALSE(Preferences.Palettes.empty());

    // The toggle counts the tool windows from 0, unlike the layout indexes above, where the
    // palette window is 1. Menu item and button must both follow the window.
    MainForm->ToolWindowToggle(0);
    EXPECT_FALSE(palette.Visible());
    EXPECT_FALSE(MainForm->MenuItem("ViewPaletteParamsItem")->isChecked());
    EXPECT_FALSE(MainForm->ToolButton("ViewPaletteParamsBtn")->isChecked());
    // The registry keeps plain pointers, and the windows are destroyed when the test ends, so each
    // is taken out first.
    for (int i = 1; i < WindowLayoutCount; ++i) WindowRegistry.SetLayoutWindow(i, nullptr);
}

TEST_F(MainMenuTest, DefaultSettingsAskForTheStoredPassword)
{
    AnsiString password = "secret";
    ASSERT_TRUE(Preferences.SecurityPrefs.SetPassword(password));
    Preferences.GeneralPrefs.TempUnit = 2;
    // Neither answer may reset the settings or drop the password. The box list is read after both
    // rounds and holds a single message, so just one of the two answers tells the user something.
    for (int answer : {2, 3}) {
        MainForm->PasswordQuestion = [answer] { return answer; };
        MainForm->ServiceUseDefaultSettingsItemClick();
        EXPECT_EQ(Preferences.GeneralPrefs.TempUnit, 2);
        EXPECT_TRUE(Preferences.SecurityPrefs.HasPassword());
    }
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{LanguageText(1304019)});
    // Answer 1 lets the reset through, and the stored password goes with the other settings.
    MainForm->PasswordQuestion = [] { return 1; };
    MainForm->ServiceUseDefaultSettingsItemClick();
    EXPECT_EQ(Preferences.GeneralPrefs.TempUnit, 0);
    EXPECT_FALSE(Preferences.SecurityPrefs.HasPassword());
}

TEST_F(MainMenuTest, ToolBarItemsToggleTheirBandsAndOthersDoNothing)
{
    QToolBar* areas = MainForm->Band(5);
    ASSERT_EQ(areas->objectName().toStdString(), "AreasToolBar");
    QAction* item = MainForm->MenuItem("TBAreasToolbarItem");
    EXPECT_EQ(item->text().toStdString(), LanguageText(120601));
    EXPECT_TRUE(item->isChecked());
    item->trigger();
    EXPECT_TRUE(areas->isHidden());
    EXPECT_FALSE(item->isChecked());
    // The tag is one more than the band's index: 7 hides Band(6). Tags 0, -4 and 13 have no band,
    // and the loop over all bands shows that nothing but 5 and 6 is hidden. It asks isHidden,
    // which tells of a band hidden on its own account, whatever the state of the window around it.
    MainForm->TBAnyToolbarItemClick(7);
    EXPECT_TRUE(MainForm->Band(6)->isHidden());
    EXPECT_EQ(MainForm->Band(6)->objectName().toStdString(), "ImageToolBar");
    for (int tag : {0, 13, -4}) MainForm->TBAnyToolbarItemClick(tag);
    for (int i = 0; i < MainBandCount; ++i) EXPECT_EQ(MainForm->Band(i)->isHidden(), i == 5 || i == 6) << i;
    item->trigger();
    EXPECT_FALSE(areas->isHidden());
    MainForm->MenuItem("TBCustomizeToolbarItem")->trigger();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{LanguageText(123149)});
}

TEST_F(MainMenuTest, DesktopToolsStartTheFirstProgramFoundAndAreOffWithoutOne)
{
    const char* oldPath = std::getenv("PATH");
    // Copied into a string because setenv may make the pointer from getenv invalid.
    const std::string saved = oldPath ? oldPath : "";
    // The search path will hold this folder alone, so no desktop program of the machine can be
    // found. For the same reason the script below calls mv by its full path. It writes its
    // arguments to one file and then renames it, so the test never reads a half-written result.
    TempDir bin;
    ::setenv("PATH", bin.Path().c_str(), 1);
    MainForm->RefreshMenu();
    EXPECT_FALSE(Enabled("ToolsCalculatorItem"));
    EXPECT_FALSE(Enabled("ToolsNotepadItem"));
    EXPECT_FALSE(MainForm->ToolButton("ToolsWordPadBtn")->isEnabled());
    // A second choice of the list, as a script that leaves its arguments behind.
    bin.Write("libreoffice", "#!/bin/sh\necho \"$@\" > \"" + bin.File("ran.tmp") + "\"; /bin/mv \"" +
                                 bin.File("ran.tmp") + "\" \"" + bin.File("ran") + "\"\n");
    ::chmod(bin.File("libreoffice").c_str(), 0755);
    MainForm->RefreshMenu();
    EXPECT_TRUE(Enabled("ToolsWordPadItem"));
    MainForm->MenuItem("ToolsWordPadItem")->trigger();
    std::string ran;
    // The program runs on its own, so its result is polled: up to 500 times 10 ms, about five
    // seconds, ending at the first text read.
    for (int i = 0; i < 500 && ran.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ran = bin.Read("ran");
    }
    EXPECT_EQ(ran, "--writer\n");
    ::setenv("PATH", saved.c_str(), 1);
}

// A LibreOffice built without windows (its program folder holds no plug-in for
// a window system) would only run hidden: Tools > WordPad starts nothing and
// says so, naming the office found.
TEST_F(MainMenuTest, WordPadStartsNoOfficeWithoutWindowsAndSaysSo)
{
    TempDir office;
    ::mkdir(office.File("program").c_str(), 0755);
    ::mkdir(office.File("bin").c_str(), 0755);
    office.Write("program/soffice.bin", "");
    office.Write("program/soffice", "#!/bin/sh\necho \"$@\" > \"" + office.File("ran") + "\"\n");
    ::chmod(office.File("program/soffice").c_str(), 0755);
    // The search finds the link in bin, while the program folder to be examined lies where the
    // link points. The message must name the path that was found, not the link's target.
    ASSERT_EQ(::symlink(office.File("program/soffice").c_str(), office.File("bin/libreoffice").c_str()), 0);
    ScopedSearchPath path(office.File("bin"));
    MainForm->RefreshMenu();
    ASSERT_TRUE(Enabled("ToolsWordPadItem"));
    MainForm->MenuItem("ToolsWordPadItem")->trigger();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{LanguageText(123249) + "\n" + office.File("bin/libreoffice")});
    // Gives a wrongly started script time to leave its file; checked at once, the file could be
    // absent merely because the script had not got that far.
    Pump(200);
    EXPECT_FALSE(FileExists(office.File("ran")));
}

TEST_F(MainMenuTest, MenuRefreshesLookForDesktopToolsOnlyAfterPathChanges)
{
    const char* oldPath = std::getenv("PATH");
    const std::string saved = oldPath ? oldPath : "";
    TempDir one, two;
    ::setenv("PATH", one.Path().c_str(), 1);
    MainForm->RefreshMenu();
    // The count is taken after the first refresh under the new path, so that refresh's own
    // searches don't enter the comparison.
    const int searches = MainForm->DesktopTools.Searches();
    for (int i = 0; i < 5; ++i) MainForm->RefreshMenu();
    EXPECT_EQ(MainForm->DesktopTools.Searches(), searches);
    EXPECT_FALSE(Enabled("ToolsCalculatorItem"));

    two.Write("xcalc", "#!/bin/sh\nexit 0\n");
    ::chmod(two.File("xcalc").c_str(), 0755);
    ::setenv("PATH", (one.Path() + ":" + two.Path()).c_str(), 1);
    MainForm->RefreshMenu();
    EXPECT_TRUE(Enabled("ToolsCalculatorItem"));
    EXPECT_FALSE(Enabled("ToolsNotepadItem"));
    EXPECT_EQ(MainForm->DesktopTools.Searches(), searches + 3) << "once for each of the three tools";
    ::setenv("PATH", saved.c_str(), 1);
}

TEST_F(MainMenuTest, HelpOpensTheManualWhenPresentAndTotalsSumEveryWindow)
{
    // Without the manual nothing opens, and the user is told where it was expected.
    MainForm->ToolButton("HelpManualBtn")->trigger();
    EXPECT_TRUE(services.Opened.empty());
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{LanguageText(9906037) + "\n" + MainForm->ManualFile()});
    ForceDirectories(program.File("Manual"));
    program.Write("Manual/QUIRN_Manual.pdf", "%PDF-1.4\n");
    MainForm->RefreshMenu();
    ASSERT_TRUE(Enabled("HelpManualItem"));
    MainForm->ToolButton("HelpManualBtn")->trigger();
    // The test's services note what would be opened instead of opening it, with the kind of thing
    // in front of the path.
    EXPECT_EQ(services.Opened, std::vector<std::string>{"document:" + MainForm->ManualFile()});
    EXPECT_EQ(MainForm->ManualFile(), program.File("Manual/QUIRN_Manual.pdf"));

    // Starts at -1 so that a result of 0 must have been written by the call. A null pointer stands
    // for a total that is not wanted.
    std::int32_t items = -1;
    MainForm->GetAllProjectTotals(nullptr, nullptr, &items, nullptr);
    EXPECT_EQ(items, 0);
    MainForm->FileNewItemClick();
    MainForm->FileNewItemClick();
    std::int32_t memory = 0, stored = 0, records = 0;
    MainForm->GetAllProjectTotals(&memory, &stored, &items, &records);
    std::int32_t one = 0;
    MainForm->ProjectWindows()[0]->GetProjectTotals(nullptr, nullptr, &one, nullptr);
    // Both windows hold a new, empty project, so the sum must be twice the count of the first one.
    EXPECT_EQ(items, 2 * one);
    MainForm->RefreshMenu();
    EXPECT_TRUE(Enabled("WindowCascadeItem"));
    MainForm->WindowMinimizeItemClick();
    for (TMDIChild* window : MainForm->ProjectWindows())
        EXPECT_TRUE(qobject_cast<QMdiSubWindow*>(window->parentWidget())->isMinimized());
    MainForm->WindowRestoreItemClick();
    for (TMDIChild* window : MainForm->ProjectWindows())
        EXPECT_FALSE(qobject_cast<QMdiSubWindow*>(window->parentWidget())->isMinimized());
}

// The build renders docs/manual.md into the program folder, where Help >
// Manual looks for it.
TEST(Manual, TheBuiltManualIsAPdfOfEveryChapter)
{
    const std::string manual = ExtractFilePath(QUIRN_BIN) + "Manual/QUIRN_Manual.pdf";
    ASSERT_TRUE(FileExists(manual)) << manual;
    QProcess text;
    // The "-" makes pdftotext write to its standard output. If the tool is not installed the
    // process never starts and waitForFinished gives false, so the test fails rather than passing
    // unchecked.
    text.start("pdftotext", {QString::fromStdString(manual), "-"});
    ASSERT_TRUE(text.waitForFinished(30000));
    ASSERT_EQ(text.exitCode(), 0);
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    for (const char* chapter :
         {"Getting started with the sample project", "Palettes and the colour scale", "Areas and measurement",
          "Analysis windows", "Printing", "Exports", "Reports", "The camera window and the camera", "Settings",
          "The password lock", "Keyboard shortcuts", "camsim --model 71"})
        EXPECT_TRUE(out.contains(chapter)) << chapter;
}
