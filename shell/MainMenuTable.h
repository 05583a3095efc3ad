#pragma once
// The main window's menus, tool buttons and tool-bar pop-up menu as data:
// every item with its place, design caption, text id, button, command and
// the rules of its enabled and checked state over the facts read once per
// refresh. The main window builds its menus and tool bars from the table and
// RefreshMenu applies the rules; nothing else sets an item's state.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/forms/Services.h"
#include "view/ProjectMenus.h"

class TMainForm;

// The tool windows in layout order (layout entries 1..7), then the camera window.
constexpr int MainToolWindowCount = 8;
constexpr int CameraToolWindow = 7;
// The bands of the tool-bar area, in their order.
constexpr int MainBandCount = 12;

// What the rules read, taken once at the start of a refresh.
struct MainMenuFacts {
    int WindowCount = 0;  // project windows open
    bool Window = false;  // one of them is active
    MenuSnapshot Project;  // the active project window's facts; defaults without one
    bool PasswordSet = false;
    int TemperatureUnit = 0, DistanceUnit = 0, ImageUnit = 0;
    std::array<bool, MainToolWindowCount> ToolPresent{};  // the window is built
    std::array<bool, MainToolWindowCount> ToolVisible{};
    std::array<bool, 3> DesktopToolFound{};  // by DesktopTool
    std::array<bool, MainBandCount> BandVisible{};

    bool Item() const { return Window && Project.Item(); }
    bool Thermogram() const { return Window && Project.ItemType == 2; }
    bool Record() const { return Window && Project.Record; }
    bool Area() const { return Record() && Project.Area; }
    bool Seq() const { return Record() && Project.Seq(); }
    bool Playing() const { return Window && Project.Playing(); }
};

using MainRule = bool (*)(const MainMenuFacts&);
// The main window's own command; tag is the item's Tag.
using MainCommand = void (*)(TMainForm&, int tag);

// Where an item sits: the main menu or the tool-bar pop-up menu.
enum class MainPlace : std::uint8_t {
    Menu,
    CoolBar
};

// Text flags: which texts an item takes from its text id.
enum MainTextFlags : std::uint8_t {
    txHint = 1,         // hint: id + 2
    txButton = 2,       // has a tool button; its hint is id + 4
    txButtonHint3 = 4,  // the button's hint is id + 3 instead
    txHintIsCaption = 8 // the hint is the caption's text (id + 1)
};

struct MainItemDef {
    const char* Name;    // component name; empty for a separator
    const char* Parent;  // the submenu it sits in; null: a top-level menu or the pop-up menu
    MainPlace Place;
    MenuKind Kind;
    const char* Caption;  // design caption, shown until a language applies
    int TextId;           // base id (caption id - 1); 0: design caption only
    std::uint8_t Texts;   // MainTextFlags
    int Tag;
    // The command: one of these three. Forward: the active project window's
    // item of that name runs (nothing without a project window). Command: the
    // main window's own. Neither: a command another window installs under
    // the item's name (WindowRegistry.SetMainCommand).
    const char* Forward;
    MainCommand Command;
    MainRule Enabled;  // null: always enabled
    MainRule Checked;  // null: not checked
};

// The main window's file dialogs, each with its base text id: the title is
// id + 7, the filter id + 17.
struct MainDialogDef {
    const char* Name;
    FileDialogOptions TMainForm::*Dialog;
    int TextId;
};
const std::vector<MainDialogDef>& MainFileDialogs();

// Every item of the main menu and the tool-bar pop-up menu, each after its submenu.
const std::vector<MainItemDef>& MainMenuItems();
const MainItemDef* FindMainItem(const std::string& name);
// The tool button's name: the item's with "Btn" in place of "Item".
std::string ButtonName(const MainItemDef& item);
// The band holding an item's button: its top-level menu's tool bar.
int ItemBand(const MainItemDef& item);

// The bands' component names in band order.
extern const char* const MainBandNames[MainBandCount];

// An item's state as the rules give it, before asking whether its command is present.
MenuItemState EvaluateMainItem(const MainItemDef& item, const MainMenuFacts& facts);

// The unit symbol that leads a unit item's caption; empty for other items.
std::string UnitItemSymbol(const MainItemDef& item);

// The desktop programs the Tools menu starts, first found on the path; each
// entry is an argument vector.
enum class DesktopTool : std::uint8_t {
    Calculator,
    Notepad,
    WordPad
};
const std::vector<std::vector<std::string>>& DesktopToolCandidates(DesktopTool tool);
