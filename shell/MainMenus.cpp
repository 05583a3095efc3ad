// The main window's menus, tool bars and tool-bar pop-up menu built from
// their table, their state at every refresh, and the commands that are the
// main window's own.
#include <QAction>
#include <QActionGroup>
#include <QContextMenuEvent>
#include <QMdiSubWindow>
#include <QPointer>
#include <QToolBar>

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

#include "camera/QM2ConnectForm.h"
#include "core/records/Area.h"
#include "core/records/QuirnRecord.h"
#include "core/settings/Preferences.h"
#include "core/text/Globals.h"
#include "core/text/LanguageList.h"
#include "core/text/Log.h"
#include "core/text/Units.h"
#include "platform/base/Files.h"
#include "platform/base/TextCodec.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Services.h"
#include "platform/sys/Process.h"
#include "platform/sys/WordProcessor.h"
#include "shell/AboutForm.h"
#include "shell/CoolBar.h"
#include "shell/MainButtonIcons.h"
#include "shell/MainForm.h"
#include "shell/MainMenuTable.h"
#include "shell/MdiTile.h"
#include "view/DesktopOpen.h"
#include "view/MDIChild.h"
#include "view/WindowRegistry.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A fixed-size symbol field as a string (the temperature symbols fill all four bytes).
template <std::size_t n>
std::string Symbol(const char (&field)[n])
{
    // strnlen stops at the first zero or at the end of the array, whichever comes first, so a
    // symbol with no terminating zero is not read past its field.
    return std::string(field, strnlen(field, n));
}

}  // namespace

// The parent submenu's name picks the unit table and the item's Tag is the index into it. An item
// under OptionsShowDistUnitItem with Tag 4 gives LengthUnitNames[4]; Tag 5, a negative Tag,
// another parent or no parent falls through to the empty string.
std::string UnitItemSymbol(const MainItemDef& item)
{
    const std::string parent = item.Parent ? item.Parent : "";
    if (parent == "OptionsShowUnitItem" && item.Tag >= 0 && item.Tag < 3) return Symbol(TemperatureUnitNames[item.Tag]);
    if (parent == "OptionsShowDistUnitItem" && item.Tag >= 0 && item.Tag < 5) return Symbol(LengthUnitNames[item.Tag]);
    if (parent == "OptionsShowDrawUnitItem" && item.Tag >= 0 && item.Tag < 2) return Symbol(ImageUnitNames[item.Tag]);
    return {};
}

namespace {

// The tool window of a layout entry, or the camera window.
TForm* ToolWindow(int index)
{
    // Indexes 0 to 6 stand for layout entries 1 to 7, hence the + 1 below; 7 is the camera window.
    // The result can be null, and callers have to test it.
    if (index == CameraToolWindow) return QM2ConnectForm;
    return WindowRegistry.LayoutWindow(index + 1);
}

// The keys of the main menu: the ones the keyboard shortcuts window lists,
// and Ctrl+A and Ctrl+F7, which it leaves out.
const std::pair<const char*, QKeyCombination> kMainShortcuts[] = {
    {"HelpManualItem", QKeyCombination(Qt::Key_F1)},
    {"ProjectRenameRItem", QKeyCombination(Qt::Key_F2)},
    {"ProjectShowImagesItem", QKeyCombination(Qt::Key_F5)},
    {"ViewPaletteParamsItem", Qt::CTRL | Qt::Key_F1},
    {"ViewSelectedAreaItem", Qt::CTRL | Qt::Key_F2},
    {"ViewShowParamsItem", Qt::CTRL | Qt::Key_F3},
    {"ViewFilterBrowserItem", Qt::CTRL | Qt::Key_F4},
    {"ViewMeasureItem", Qt::CTRL | Qt::Key_F5},
    {"ViewFotoPreviewItem", Qt::CTRL | Qt::Key_F6},
    {"ViewVoiceMemoItem", Qt::CTRL | Qt::Key_F7},
    {"ViewScanView1To1Item", Qt::CTRL | Qt::Key_1},
    {"ViewScanViewFullItem", Qt::CTRL | Qt::Key_2},
    {"ViewScanViewCenterItem", Qt::CTRL | Qt::Key_3},
    {"EditCopyItem", Qt::CTRL | Qt::Key_C},
    {"EditCutItem", Qt::CTRL | Qt::Key_X},
    {"EditPasteItem", Qt::CTRL | Qt::Key_V},
    {"FileNewItem", Qt::CTRL | Qt::Key_N},
    {"FileOpenItem", Qt::CTRL | Qt::Key_O},
    {"FileSaveItem", Qt::CTRL | Qt::Key_S},
    {"FilePrintItem", Qt::CTRL | Qt::Key_P},
    {"FileExportTextItem", Qt::CTRL | Qt::Key_T},
    {"FileExportAviItem", Qt::CTRL | Qt::Key_A},
    {"FileGenerateReportItem", Qt::CTRL | Qt::Key_R},
    {"FileExitItem", Qt::ALT | Qt::Key_F4},
};

}  // namespace

// Runs in a fixed order: the bands first, since the table loop puts buttons on them, then the
// actions, then the pairs in itemActions_, and last the shortcuts and the named members, which
// look up what the loop has registered.
void TMainForm::BuildMenus()
{
    CoolbarPopupMenu = new QMenu(this);
    CoolbarPopupMenu->setObjectName("CoolbarPopupMenu");
    // The bands are added in the order of MainBandNames because ItemBand, the visibility facts and
    // the tool-bar toggle all address a band by its position.
    for (int i = 0; i < MainBandCount; ++i) {
        auto* band = new QToolBar(MainCoolBar);
        band->setObjectName(MainBandNames[i]);
        band->setIconSize(QSize(MainButtonIconSize, MainButtonIconSize));
        band->setToolButtonStyle(Qt::ToolButtonIconOnly);
        MainCoolBar->AddBand(band);
    }
    MainCoolBar->OnContextMenu = [this](const QPoint& at) { CoolbarPopupMenu->popup(at); };

    for (const MainItemDef& def : MainMenuItems()) {
        const MainItemDef* item = &def;
        // at() throws when the parent submenu is not registered yet, so the table has to list a
        // submenu before the items inside it.
        QMenu* parent = def.Parent ? submenus_.at(def.Parent) : nullptr;
        // Stays null for a main-menu row without a parent. Only a submenu row may be like that, as
        // it attaches itself to MainMenu; a separator or a plain item needs a parent or the pop-up
        // menu.
        QMenu* container = parent ? parent : def.Place == MainPlace::CoolBar ? CoolbarPopupMenu : nullptr;
        QAction* action = nullptr;
        switch (def.Kind) {
        // A family row stands for entries made at run time by RefreshDynamicSubmenus, so it gets
        // no action of its own and MenuItem returns null for it.
        case MenuKind::Family: continue;
        case MenuKind::Separator:
            action = container->addSeparator();
            // Unnamed separators are not registered, as they would all share the empty key.
            if (*def.Name) menuItems_[def.Name] = action;
            continue;
        case MenuKind::Submenu: {
            QMenu* menu = parent ? parent->addMenu(def.Caption) : MainMenu->addMenu(def.Caption);
            menu->setObjectName(def.Name);
            Bind(menu, &QMenu::hovered, this, [this](QAction* a) { ApplicationHint(a->statusTip().toStdString()); });
            submenus_[def.Name] = menu;
            action = menu->menuAction();
            break;
        }
        default:
            action = container->addAction(def.Caption);
            // Radio items are not joined in an action group here: which one is ticked comes from
            // the Checked rules at each refresh, not from Qt.
            action->setCheckable(def.Kind == MenuKind::Check || def.Kind == MenuKind::Radio);
            // The handler keeps a pointer to the table row, so the table must stay in place and
            // unchanged as long as the menus exist.
            Bind(action, &QAction::triggered, this, [this, item](bool) { RunMenuItem(*item, item->Tag); });
            break;
        }
        action->setObjectName(def.Name);
        menuItems_[def.Name] = action;
        // The button is a second action beside the menu item, not the same one shown twice. Its
        // enabled and checked state therefore has to be set separately, which RefreshMenu does
        // through itemActions_.
        if (def.Texts & txButton) {
            QToolBar* band = Band(ItemBand(def));
            auto* button = new QAction(MainButtonIcon(ButtonName(def)), def.Caption, band);
            button->setObjectName(Q(ButtonName(def)));
            button->setCheckable(def.Kind == MenuKind::Check || def.Kind == MenuKind::Radio);
            band->addAction(button);
            buttons_[ButtonName(def)] = button;
            // The shape buttons carry the shape code + 1 as their Tag.
            if (def.Parent && std::strcmp(def.Parent, "AreasAddItem") == 0)
                Bind(button, &QAction::triggered, this, [this, item](bool) { AreasAddAnyBtnClick(item->Tag + 1); });
            else
                Bind(button, &QAction::triggered, this, [this, item](bool) { RunMenuItem(*item, item->Tag); });
        }
    }
    // One pair is stored for every table row, families and separators included, with null where a
    // row has no action or button. This keeps index i here equal to row i of the table, which
    // RefreshMenu relies on.
    for (const MainItemDef& def : MainMenuItems())
        itemActions_.emplace_back(MenuItem(def.Name), ToolButton(ButtonName(def)));
    // The lookup is used without a null test: each name in kMainShortcuts must be a table row that
    // has an action.
    for (const auto& [name, key] : kMainShortcuts) MenuItem(name)->setShortcut(QKeySequence(key));
    NFL1Item = MenuItem("NFL1Item");
    NFL1Item->setVisible(false);
    // A lock per project file is not offered.
    Submenu("SecurityFileItem")->menuAction()->setVisible(false);

    // A submenu is registered under its name twice: Submenu gives the QMenu itself, while MenuItem
    // gives the action that opens it from its parent.
    FileItem = Submenu("FileItem");
    FileNewItem = MenuItem("FileNewItem");
    FileOpenItem = MenuItem("FileOpenItem");
    FileCloseItem = MenuItem("FileCloseItem");
    FileSaveItem = MenuItem("FileSaveItem");
    FileSaveAsItem = MenuItem("FileSaveAsItem");
    FilePrintItem = MenuItem("FilePrintItem");
    FileExportAviItem = MenuItem("FileExportAviItem");
    NFL0Item = MenuItem("NFL0Item");
    FileExitItem = MenuItem("FileExitItem");
    ViewItem = Submenu("ViewItem");
    ViewPaletteParamsItem = MenuItem("ViewPaletteParamsItem");
    ViewShowParamsItem = MenuItem("ViewShowParamsItem");
    ViewVoiceMemoItem = MenuItem("ViewVoiceMemoItem");
    DeviceItem = Submenu("DeviceItem");
    DeviceQM2WindowItem = MenuItem("DeviceQM2WindowItem");
    OptionsItem = Submenu("OptionsItem");
    OptionsLanguageItem = Submenu("OptionsLanguageItem");
    WindowItem = Submenu("WindowItem");
    // The window list is rebuilt just before the menu opens, so titles and the tick are current
    // without following each window as it opens, closes or is renamed.
    Bind(WindowItem, &QMenu::aboutToShow, this, [this] { RefreshWindowList(); });
    HelpItem = Submenu("HelpItem");
    HelpAboutItem = MenuItem("HelpAboutItem");
    ServiceItem = Submenu("ServiceItem");
    ServiceShowFileItem = MenuItem("ServiceShowFileItem");
}

// The main menu's keys work from every tool window and the camera window as
// from the main window: each such window carries the keyed actions too, so
// its shortcuts see them, while a focused edit field still takes the keys it
// handles itself (Ctrl+C in a text box). A modal window blocks them all.
void TMainForm::ShareMenuKeys()
{
    for (int i = 0; i < MainToolWindowCount; ++i) {
        TForm* window = ToolWindow(i);
        // A window that does not exist yet is skipped and has no menu keys until this runs again.
        // The windows share the actions rather than copies, so an item disabled by RefreshMenu is
        // disabled for its key everywhere.
        if (!window) continue;
        for (const auto& [name, key] : kMainShortcuts) window->addAction(MenuItem(name));
    }
}

// Gives null for a name without an action. The pairs in itemActions_ depend on that for family
// rows and unnamed separators.
QAction* TMainForm::MenuItem(const std::string& name) const
{
    auto it = menuItems_.find(name);
    return it == menuItems_.end() ? nullptr : it->second;
}

QAction* TMainForm::ToolButton(const std::string& name) const
{
    auto it = buttons_.find(name);
    return it == buttons_.end() ? nullptr : it->second;
}

QToolBar* TMainForm::Band(int position) const { return MainCoolBar->BandAt(position); }

QMenu* TMainForm::Submenu(const std::string& name) const
{
    auto it = submenus_.find(name);
    return it == submenus_.end() ? nullptr : it->second;
}

MainMenuFacts TMainForm::TakeMenuFacts() const
{
    MainMenuFacts f;
    f.WindowCount = int(ClientArea->subWindowList().size());
    if (TMDIChild* window = ActiveProjectWindow()) {
        f.Window = true;
        f.Project = window->TakeMenuSnapshot();
    }
    f.PasswordSet = Preferences.SecurityPrefs.HasPassword();
    f.TemperatureUnit = Preferences.GeneralPrefs.TempUnit;
    f.DistanceUnit = Preferences.GeneralPrefs.DistUnit;
    f.ImageUnit = Preferences.GeneralPrefs.ImageUnit;
    for (int i = 0; i < MainToolWindowCount; ++i) {
        TForm* window = ToolWindow(i);
        f.ToolPresent[std::size_t(i)] = window != nullptr;
        f.ToolVisible[std::size_t(i)] = window && window->Visible();
    }
    // isHidden tells whether the band itself was hidden. isVisible would also be false for every
    // band while the main window is not shown, and would clear all the ticks.
    for (int i = 0; i < MainBandCount; ++i) f.BandVisible[std::size_t(i)] = !Band(i)->isHidden();
    for (int tool = 0; tool < 3; ++tool) {
        std::vector<std::string> names;
        // Only the first entry, the program, counts for the search; the rest are its arguments. No
        // candidate vector may be empty.
        for (const auto& args : DesktopToolCandidates(DesktopTool(tool))) names.push_back(args[0]);
        f.DesktopToolFound[std::size_t(tool)] = !DesktopTools.Find(names).empty();
    }
    return f;
}

// Asks for the three sources of a command in the same order as RunMenuItem, and the two must stay
// in step. A submenu counts as present so that it can be opened. Whether a project window is open
// is not asked here; that is left to the Enabled rules.
bool TMainForm::CommandPresent(const MainItemDef& item) const
{
    if (item.Kind == MenuKind::Submenu || item.Command) return true;
    if (item.Forward) {
        const MenuItemDef* target = FindMenuItem(item.Forward);
        return target && MenuCommandPresent(*target);
    }
    return WindowRegistry.MainCommand(item.Name) != nullptr;
}

// The tag is passed apart from the item because one family row serves many entries: a palette
// entry sends its palette id, an area entry its index. A forwarded command goes to the project
// window that is active at the moment of the click and does nothing without one. A command found
// by name in WindowRegistry receives no tag.
void TMainForm::RunMenuItem(const MainItemDef& item, int tag)
{
    if (item.Command) {
        item.Command(*this, tag);
    } else if (item.Forward) {
        TMDIChild* window = ActiveProjectWindow();
        const MenuItemDef* target = FindMenuItem(item.Forward);
        if (window && target && MenuCommandPresent(*target) && target->Command) target->Command(*window, tag);
    } else if (const auto* command = WindowRegistry.MainCommand(item.Name)) {
        (*command)();
    }
}

// Takes the facts once, applies each row's rules to them, writes the result to the item and its
// button, then updates what the table cannot hold: the unit symbols, the language tick and the
// run-time submenus. Commands that change a setting or a window's visibility call this afterwards.
void TMainForm::RefreshMenu()
{
    WriteTrace("MainForm->RefreshMenu()");
    const MainMenuFacts facts = TakeMenuFacts();
    const std::vector<MainItemDef>& defs = MainMenuItems();
    for (std::size_t i = 0; i < defs.size(); ++i) {
        const MainItemDef& def = defs[i];
        if (def.Kind == MenuKind::Family || def.Kind == MenuKind::Separator) continue;
        const MenuItemState state = EvaluateMainItem(def, facts);
        const bool enabled = state.Enabled && CommandPresent(def);
        const auto [item, button] = itemActions_[i];
        for (QAction* action : {item, button}) {
            if (!action) continue;
            // A submenu's button runs its own command (the unit buttons).
            action->setEnabled(action == button && def.Kind == MenuKind::Submenu ? state.Enabled : enabled);
            // Setting the tick from code does not emit triggered, so a refresh never runs the
            // item's command.
            if (action->isCheckable()) action->setChecked(state.Checked);
        }
    }
    // The button's text is the symbol of the current unit. A stored value beyond the table, such
    // as 3 here, gives an empty text instead of a read past the array. The settings hold the units
    // as bytes, so only the upper bound needs a test.
    ToolButton("OptionsShowUnitBtn")
        ->setText(Q(facts.TemperatureUnit < 3 ? Symbol(TemperatureUnitNames[facts.TemperatureUnit]) : ""));
    ToolButton("OptionsShowDistUnitBtn")
        ->setText(Q(facts.DistanceUnit < 5 ? Symbol(LengthUnitNames[facts.DistanceUnit]) : ""));
    ToolButton("OptionsShowDrawUnitBtn")
        ->setText(Q(facts.ImageUnit < 2 ? Symbol(ImageUnitNames[facts.ImageUnit]) : ""));
    const auto languages = OptionsLanguageItem->actions();
    // An entry's position in the submenu is taken as its language number, so the entries must
    // stand in the order that Preferences.Language counts.
    for (int i = 0; i < languages.size(); ++i) languages[i]->setChecked(i == Preferences.Language);
    RefreshDynamicSubmenus(facts);
}

// The palette submenu keeps one radio item per palette of the settings,
// added and removed at the end; the area submenu is built anew.
void TMainForm::RefreshDynamicSubmenus(const MainMenuFacts& facts)
{
    // Looked up once and kept for the life of the program. Both rows must exist in the table,
    // since the results are dereferenced untested.
    static const MainItemDef& paletteFamily = *FindMainItem("ViewPaletteSelectAnyItem");
    static const MainItemDef& areaFamily = *FindMainItem("AreasSelectAnyItem");
    QMenu* palettes = Submenu("ViewPaletteSelectItem");
    const int n = int(Preferences.Palettes.size());
    // Entries are added or removed only for the difference in number: with 5 entries and 7
    // palettes two are added, with 3 palettes two are deleted. Deleting an action also takes it
    // out of the menu, which is what ends the second loop.
    while (palettes->actions().size() < n) {
        QAction* entry = palettes->addAction("");
        entry->setCheckable(true);
        // The handler reads the entry's data when clicked instead of capturing an id now, because
        // the same action may be relabelled for another palette at a later refresh.
        Bind(entry, &QAction::triggered, this,
             [this, entry](bool) { RunMenuItem(paletteFamily, entry->data().toInt()); });
    }
    while (palettes->actions().size() > n) delete palettes->actions().back();
    const bool present = CommandPresent(paletteFamily);
    for (int i = 0; i < n; ++i) {
        const PaletteEntry& palette = Preferences.Palettes[std::size_t(i)];
        QAction* entry = palettes->actions()[i];
        // The data is the palette's Id, which the command receives and the tick is compared with;
        // the number in the label is only the position counted from 1.
        entry->setData(int(palette.Id));
        entry->setText(Q(std::to_string(i + 1) + ") " + ReadTextField(palette.Name, PaletteEntry::NameSize)));
        entry->setChecked(facts.Record() && facts.Project.PaletteId == palette.Id);
        // Each entry depends only on the command being present. The rule on the facts is applied
        // to the submenu's own item in RefreshMenu.
        entry->setEnabled(present);
    }

    // Kept like the palettes' and relabelled: playback refreshes the menu
    // on every frame.
    QMenu* areas = Submenu("AreasSelectItem");
    TMDIChild* window = ActiveProjectWindow();
    // Without a record this is null, the count stays 0 and the loops below empty the submenu.
    VQuirnRecord* record = facts.Record() && window ? window->GetSelectedRecord() : nullptr;
    // Counting stops at the first missing area, so every index below count can be dereferenced
    // when the labels are made. With Areas.Count 4 and nothing at index 2, two entries are shown.
    int count = 0;
    while (record && count < record->Areas.Count && record->Areas.GetArea(count)) ++count;
    while (areas->actions().size() < count) {
        QAction* entry = areas->addAction("");
        entry->setCheckable(true);
        Bind(entry, &QAction::triggered, this, [this, entry](bool) { RunMenuItem(areaFamily, entry->data().toInt()); });
    }
    while (areas->actions().size() > count) delete areas->actions().back();
    const bool areaPresent = CommandPresent(areaFamily);
    for (int i = 0; i < count; ++i) {
        QAction* entry = areas->actions()[i];
        // The command gets the index counted from 0, while the label counts from 1: area 0 reads
        // "1) " and its description.
        entry->setData(i);
        entry->setText(Q(std::to_string(i + 1) + ") " + record->Areas.GetArea(i)->GetDescription()));
        entry->setChecked(i == record->Areas.Selected);
        entry->setEnabled(areaPresent);
    }
}

// Brings everything that depends on the active window up to date: the menu, the record windows
// and, if a handler is set, the output list.
void TMainForm::ActiveFormChange()
{
    RefreshMenu();
    WindowRegistry.RefreshRecordWindows();
    if (UpdateOutputList) UpdateOutputList();
}

// Each result pointer may be null, and that total is then not stored. Without project windows the
// totals are 0.
void TMainForm::GetAllProjectTotals(std::int32_t* memorySize, std::int32_t* storedSize, std::int32_t* nodeCount,
                                    std::int32_t* thermogramCount) const
{
    // Summed wide and held at the largest 32-bit value, as each window's are.
    std::int64_t sums[4] = {};
    for (TMDIChild* window : ProjectWindows()) {
        std::int32_t t[4] = {};
        window->GetProjectTotals(&t[0], &t[1], &t[2], &t[3]);
        for (int i = 0; i < 4; ++i) sums[i] += t[i];
    }
    std::int32_t* out[4] = {memorySize, storedSize, nodeCount, thermogramCount};
    // Two windows with 2,000,000,000 each add up to 4,000,000,000, which is stored as
    // 2,147,483,647; a plain 32-bit sum would overflow.
    for (int i = 0; i < 4; ++i)
        if (out[i]) *out[i] = std::int32_t(std::min<std::int64_t>(sums[i], INT32_MAX));
}

void TMainForm::ToolWindowToggle(int index)
{
    // The command hides the window only when it is seen: a hidden,
    // minimised or covered one comes forward instead.
    if (TForm* window = ToolWindow(index)) window->SetVisible(!window->InFront());
    // Needed for the tick of the window's item, which follows the visibility read in
    // TakeMenuFacts.
    RefreshMenu();
}

// Takes the shape code + 1 that the buttons send and runs the matching menu item, so button and
// item share one command. Tag 1 picks items[0], AreasAddPointItem, which then runs with its own
// Tag. The order of the names is therefore part of the meaning of the tag.
void TMainForm::AreasAddAnyBtnClick(int tag)
{
    static const char* const items[] = {"AreasAddPointItem",  "AreasAddLineItem",    "AreasAddRectangleItem",
                                        "AreasAddSquareItem", "AreasAddEllipseItem", "AreasAddCircleItem",
                                        "AreasAddPolygonItem"};
    if (tag < 1 || tag > 7) return;
    const MainItemDef& item = *FindMainItem(items[tag - 1]);
    RunMenuItem(item, item.Tag);
}

void TMainForm::OptionsCustomizeItemClick()
{
    Services().Messages().MessageBox(LanguageText(123149), "QUIRN", MB_OK | MB_ICONINFORMATION);
}

void TMainForm::OptionsShowUnitBtnClick()
{
    byte& unit = Preferences.GeneralPrefs.TempUnit;
    // Steps 0, 1, 2 and back to 0; a stored value above 2 also returns to 0.
    unit = unit == 0 ? 1 : unit == 1 ? 2 : 0;
    RefreshAll();
    RefreshMenu();
}

void TMainForm::OptionsShowDistUnitBtnClick()
{
    byte& unit = Preferences.GeneralPrefs.DistUnit;
    // Steps 0 to 4 and then back to 0. A stored value above 4, say 7, goes to 1 rather than 0.
    unit = unit < 4 ? byte(unit + 1) : unit == 4 ? 0 : 1;
    RefreshAll();
    RefreshMenu();
}

void TMainForm::OptionsShowDrawUnitBtnClick()
{
    byte& unit = Preferences.GeneralPrefs.ImageUnit;
    // Switches between 0 and 1; any other stored value becomes 0.
    unit = unit == 0 ? 1 : 0;
    RefreshAll();
    RefreshMenu();
}

void TMainForm::OptionsShowUnitAnyItemClick(int tag)
{
    // A tag outside the table leaves the setting as it is and refreshes nothing. The check also
    // keeps the conversion to a byte from turning a negative tag into a large unit number.
    if (tag < 0 || tag > 2) return;
    Preferences.GeneralPrefs.TempUnit = byte(tag);
    RefreshAll();
    RefreshMenu();
}

void TMainForm::OptionsShowDistUnitAnyItemClick(int tag)
{
    // The five length units, 0 to 4, are also counted in UnitItemSymbol, RefreshMenu and the
    // button's cycle; a change in their number has to reach all of these.
    if (tag < 0 || tag > 4) return;
    Preferences.GeneralPrefs.DistUnit = byte(tag);
    RefreshAll();
    RefreshMenu();
}

void TMainForm::OptionsShowDrawUnitAnyItemClick(int tag)
{
    if (tag < 0 || tag > 1) return;
    Preferences.GeneralPrefs.ImageUnit = byte(tag);
    RefreshAll();
    RefreshMenu();
}

void TMainForm::ToolsDesktopItemClick(int tool)
{
    // Checked before the cast, since the number is used as a DesktopTool from here on.
    if (tool < 0 || tool > 2) return;
    if (DesktopTool(tool) == DesktopTool::WordPad) {
        // An office without windows would only run hidden.
        std::string office;
        const std::vector<std::string> command = WordProcessorCommand(&office);
        // An empty command means there is nothing to start, and the user is told, with the text
        // returned in office on a second line if there is one. A command that fails to start is
        // only logged.
        if (command.empty())
            Services().Messages().MessageBox(LanguageText(123249) + (office.empty() ? "" : "\n" + office), "QUIRN",
                                             MB_OK | MB_ICONEXCLAMATION);
        else if (!StartProcess(command))
            WriteLog("MainForm: could not start " + command[0]);
        return;
    }
    // The first candidate found on the path decides: it is started, or its failure is logged, and
    // later ones are not tried. If none is found, nothing happens.
    for (const auto& args : DesktopToolCandidates(DesktopTool(tool)))
        if (!FindProgram({args[0]}).empty()) {
            if (!StartProcess(args)) WriteLog("MainForm: could not start " + args[0]);
            return;
        }
}

void TMainForm::WindowCascadeItemClick()
{
    CascadeSubWindows(ClientArea, ProjectWindowRoom(), ProjectWindowCovers());
}

// The Window menu ends with the open project windows in opening order, the
// active one ticked; choosing one brings it to the front, restored.
void TMainForm::RefreshWindowList()
{
    // Deleting an action also removes it from the menu. Only the entries made by the last rebuild
    // are in windowList_, so the fixed items of the Window menu stay.
    for (QAction* action : windowList_) delete action;
    windowList_.clear();
    const auto frames = ClientArea->subWindowList(QMdiArea::CreationOrder);
    // Leaving before the separator is added keeps the menu from ending in a line with nothing
    // below it.
    if (frames.isEmpty()) return;
    windowList_.push_back(WindowItem->addSeparator());
    int number = 0;
    for (QMdiSubWindow* frame : frames) {
        ++number;
        // The first nine are reached by their digit.
        QAction* action = WindowItem->addAction((number < 10 ? "&" : "") + QString::number(number) + " " +
                                                MenuEntryText(frame->windowTitle()));
        action->setCheckable(true);
        action->setChecked(frame == ClientArea->activeSubWindow());
        // The window can be gone by the time its entry is chosen. QPointer then turns null by
        // itself, where a plain pointer would dangle.
        Bind(action, &QAction::triggered, this, [this, target = QPointer<QMdiSubWindow>(frame)](bool) {
            if (!target) return;
            // Only a minimised window is restored; calling showNormal on a maximised one would
            // shrink it.
            if (target->isMinimized()) target->showNormal();
            ClientArea->setActiveSubWindow(target);
        });
        windowList_.push_back(action);
    }
}

QString TMainForm::MenuEntryText(const QString& text) const
{
    // Shortens to 200 pixels in the main window's font, cutting from the middle so that both ends
    // of the title stay readable. The ampersands are doubled afterwards, since a cut could
    // otherwise split a pair: "A&B" becomes "A&&B", which the menu shows as A&B instead of
    // underlining the B.
    QString shown = fontMetrics().elidedText(text, Qt::ElideMiddle, 200);
    return shown.replace('&', "&&");
}

void TMainForm::WindowTileItemClick() { TileSubWindows(ClientArea, ProjectWindowRoom()); }

// Minimised windows line up along the bottom of the area, in opening order.
void TMainForm::WindowArrangeItemClick()
{
    int x = 0;
    for (QMdiSubWindow* frame : ClientArea->subWindowList(QMdiArea::CreationOrder)) {
        if (!frame->isMinimized()) continue;
        // In an area 600 pixels high, a frame 30 high is put at y 570, and frames 160 wide get x
        // 0, 160, 320 and so on.
        frame->move(x, ClientArea->viewport()->height() - frame->height());
        x += frame->width();
    }
}

void TMainForm::WindowMinimizeItemClick()
{
    const auto frames = ClientArea->subWindowList(QMdiArea::CreationOrder);
    // Goes from the newest window to the oldest: the test uses the value before the decrement, so
    // three frames give 2, 1, 0, and an empty list gives no pass at all.
    for (auto i = frames.size(); i-- > 0;) frames[i]->showMinimized();
}

void TMainForm::WindowRestoreItemClick()
{
    // Applies to every window, so maximised ones return to their normal size too.
    for (QMdiSubWindow* frame : ClientArea->subWindowList(QMdiArea::CreationOrder)) frame->showNormal();
}

// The build renders docs/manual.md there.
std::string TMainForm::ManualFile() const { return ProgramFolder + "Manual/QUIRN_Manual.pdf"; }

void TMainForm::HelpManualItemClick() { OpenDocumentOrTell(ManualFile()); }

void TMainForm::HelpHomePageItemClick()
{
    // The about window holds the action behind its label, and the menu item only calls it; before
    // that window exists the item does nothing.
    if (AboutForm) AboutForm->WWWLabelClick();
}

void TMainForm::HelpContactItemClick()
{
    if (AboutForm) AboutForm->EMailLabelClick();
}

void TMainForm::HelpAboutItemClick()
{
    if (AboutForm) AboutForm->ShowModal();
}

void TMainForm::TBAnyToolbarItemClick(int tag)
{
    // Tags count the bands from 1: tag 1 is band 0 and tag 12 is band 11; 0 and 13 are turned away
    // below.
    const int position = tag - 1;
    if (position < 0 || position >= MainBandCount) return;
    QToolBar* band = Band(position);
    // Visible becomes what hidden was, which flips the band. Relayout then arranges the bands
    // anew, and RefreshMenu reads the new state for the pop-up menu's ticks.
    band->setVisible(band->isHidden());
    MainCoolBar->Relayout();
    RefreshMenu();
}
