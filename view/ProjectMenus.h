#pragma once
// The project window's pop-up menus as data: every item with its place,
// design caption, language id, command and the rules of its enabled and
// checked state over a snapshot of the window. The window builds its menus
// from the table, and RefreshMenu applies the rules; nothing else sets an
// item's state.
#include <cstdint>
#include <string>
#include <vector>

class TMDIChild;

// What the rules read of the window, taken once per refresh.
struct MenuSnapshot {
    std::uint16_t ItemType = 0xFFFF;  // record type of the selected item; 0xFFFF: none
    bool Record = false;              // the selected item is a thermogram
    bool InReport = false;
    bool Area = false;  // the record has a selected area
    int AreaKind = -1;
    bool AreaVisible = false;
    int AreaCount = 0;
    int SelectedArea = -1;
    int NodeCount = 0;
    int FrameCount = 0;
    int CurrentFrame = -1;
    int WindowState = 2;
    int WorkAreaKind = -1;       // the kind of the area being created
    int PaletteId = -1;          // the record's palette id
    bool PaletteExists = false;  // ... is one of the preferences' palettes
    bool FotoData = false;
    bool AudioSamples = false;
    bool ClipboardRecord = false;  // the clipboard holds a project item
    int SortType = 0;
    bool SortReverse = false;

    bool Item() const { return ItemType != 0xFFFF; }
    bool Movable() const { return Item() && ItemType != 0; }
    bool Seq() const { return FrameCount > 1; }
    bool Playing() const { return WindowState == 6; }
    bool Areas() const { return AreaCount > 0; }
};

using MenuRule = bool (*)(const MenuSnapshot&);
// Runs the item's command on the window; tag is the item's Tag.
using MenuCommand = void (*)(TMDIChild&, int tag);

// Family: the pattern of the radio items that a refresh adds to its parent
// (one per palette or area), not an item itself.
enum class MenuKind : std::uint8_t {
    Item,
    Submenu,
    Check,
    Radio,
    Separator,
    Family
};

enum class MenuPlace : std::uint8_t {
    Tree,
    View,
    Area
};

// A dialog of another window that an item's command runs; the item stays
// disabled until that window installs it (WindowRegistry.Main).
enum class MenuDialog : std::uint8_t {
    None,
    RecordChoice,
    CameraFilesChoice,
    UserCorrection,
    ScanDetails,
    LineLength,
    EditArea,
    AreaCalibrate,
    FireAnalysis,
    ImageMerge,
    MeasureParams,
    HistogramWindow,
    LineWindow,
    TrendWindow,
    // The record choice, then the trend window.
    TrendOverRecords,
    DataTable,
    RecordParams,
    CalibEditor,
    FramesRange,
    // The calibration editor, then the trend window and its export.
    CalibChange,
    // The trend window's averages.
    TrendAverages
};

struct MenuItemDef {
    const char* Name;    // component name; empty for a separator
    const char* Parent;  // the submenu it sits in; null: the menu itself
    MenuPlace Menu;
    MenuKind Kind;
    const char* Caption;  // design caption, shown until a language applies
    int TextId;           // caption id (hint id + 1); 0: design text only
    int Tag;
    MenuCommand Command;  // null: the command is not connected, so the item stays disabled
    MenuRule Enabled;     // null: not changed by the refresh
    MenuRule Checked;     // null: not checked
    bool Visible = true;
    MenuDialog Needs = MenuDialog::None;
};

// Every item of the tree, view and area pop-up menus, each after its submenu.
const std::vector<MenuItemDef>& ProjectMenuItems();

// An item's state as the rules give it, before the command column: the
// enabled rule (true when there is none) and the checked rule.
struct MenuItemState {
    bool Enabled;
    bool Checked;
};
MenuItemState EvaluateMenuItem(const MenuItemDef& item, const MenuSnapshot& state);
const MenuItemDef* FindMenuItem(const std::string& name);
// The item's command can run: it is connected, with the dialog it needs.
bool MenuCommandPresent(const MenuItemDef& item);

// One language assignment of the window: component, property, text id.
enum class TextProperty : std::uint8_t {
    Hint,
    Caption,
    MenuCaption,
    Cell,
    DialogTitle,
    DialogFilter
};
struct WindowText {
    const char* Component;
    TextProperty Property;
    int TextId;
    int Row = 0;  // Cell: the row of column 0
};
// The window's texts in the order ApplyLanguage assigns them, the menu
// items' captions and hints included (their hint is the caption id + 1,
// PFindQM2FilesItem takes its caption id for both).
const std::vector<WindowText>& ProjectWindowTexts();
