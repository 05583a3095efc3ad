// The table of the main window's menu items and tool buttons.
#include "shell/MainMenuTable.h"

#include <cstring>

#include "core/records/Area.h"
#include "core/settings/PreferenceBlocks.h"
#include "platform/sys/WordProcessor.h"
#include "shell/MainForm.h"

namespace {

using F = const MainMenuFacts&;

// The short conditions here share one signature, facts in and bool out, so that a table row can
// hold them in its Enabled or Checked column. They only read the facts, so they can be run as
// often as needed and in any order. This one asks just for a window, which is enough for commands
// such as Close, Save or Create folder.
bool W(F f) { return f.Window; }
// Paste needs both a window to receive the data and a clipboard record, so either one missing
// greys the entry out.
bool Paste(F f) { return f.Window && f.Project.ClipboardRecord; }
// Used for Rename and Edit parameters, which need a current item but, unlike Cut or Remove, do not
// ask whether it may be moved.
bool I(F f) { return f.Item(); }
// Stricter than I: Cut, Copy and Remove go through Movable(), so an item that can be renamed is
// not thereby open to being cut or removed. Window is tested first and ends the check when there
// is none.
bool I0(F f) { return f.Window && f.Project.Movable(); }
// Guards the zoom commands and the ones that add or enter an area. It is a separate fact from R,
// so do not swap the two when adding a row.
bool T(F f) { return f.Thermogram(); }
// The usual condition for commands that work on the current record, such as Print, Details and the
// flips and rotations.
bool R(F f) { return f.Record(); }
// Serves as the Checked column of "Add to report", whose Enabled column is R. Because Record() is
// tested here as well, the tick cannot stay on while the entry is disabled.
bool InReport(F f) { return f.Record() && f.Project.InReport; }
// User palettes (ids from 1000 on) that the settings hold can be edited.
bool EditablePalette(F f)
{
    // All three parts must hold. An id of 999 fails and 1000 passes the last test, but even 1000
    // is refused when PaletteExists is false, so an id that is no longer in the settings does not
    // enable the editor.
    return f.Record() && f.Project.PaletteExists && f.Project.PaletteId >= FirstUserPaletteId;
}
// Opens the sequence submenus and the AVI export whether or not the sequence is playing. The
// commands inside the submenus narrow this further with the conditions below.
bool Seq(F f) { return f.Seq(); }
// More than two means at least three frames: a count of 2 fails, 3 passes. The table uses this
// test only through Seq3Area.
bool Seq3(F f) { return f.Record() && f.Project.FrameCount > 2; }
// A sequence's NETD is taken over the selected area.
bool Seq3Area(F f) { return Seq3(f) && f.Area(); }
// Together with SeqPlaying this splits Seq in two: for a sequence exactly one of them is true, and
// without one both are false. Commands that copy, remove or step through frames use the idle half,
// so they are disabled during playback.
bool SeqIdle(F f) { return f.Seq() && !f.Playing(); }
// Enables Stop only. Since Play uses SeqIdle, the two entries are never enabled at the same time
// for the same facts.
bool SeqPlaying(F f) { return f.Seq() && f.Playing(); }
// Frames count from 0, so there is nothing before frame 0 and the entry is disabled there.
bool SeqPrevious(F f) { return SeqIdle(f) && f.Project.CurrentFrame > 0; }
// The last frame has the index FrameCount - 1. With 5 frames, frame 3 passes as 3 < 4, while frame
// 4 fails as 4 < 4 is false. With a single frame both this and SeqPrevious are false, so neither
// step is offered.
bool SeqNext(F f) { return SeqIdle(f) && f.Project.CurrentFrame < f.Project.FrameCount - 1; }
// For the sequence trend over the selected area. It adds the area to SeqIdle, so the entry is off
// during playback even when an area is selected.
bool SeqIdleArea(F f) { return SeqIdle(f) && f.Area(); }
// Saving and removing a photo need one to be there. Loading uses W instead, because it must be
// possible when the record has no photo yet.
bool Foto(F f) { return f.Record() && f.Project.FotoData; }
// A zero or null AudioSamples counts as no voice memo, which disables both Play and Remove.
bool Audio(F f) { return f.Record() && f.Project.AudioSamples; }
// Asks whether the record has areas at all, not whether one is selected. That is what commands on
// all areas need, such as Show all, Hide all and Remove all.
bool AR(F f) { return f.Record() && f.Project.AreaCount > 0; }
// For commands on the selected area. Compare AR, which is already true when areas exist but none
// is selected.
bool A(F f) { return f.Area(); }
// The tick of the "Selected" visibility entry. The entry is enabled by A, and the same Area() test
// here keeps it unticked when no area is selected.
bool VisibleArea(F f) { return f.Area() && f.Project.AreaVisible; }
// Line length and line graph make sense only for a line, so having an area selected is not enough.
bool LineArea(F f) { return f.Area() && f.Project.AreaKind == AREA_LINE; }
// Compares with one kind exactly. A square has its own kind, AREA_SQUARE, and so does not enable
// "Reduce image to area".
bool RectangleArea(F f) { return f.Area() && f.Project.AreaKind == AREA_RECTANGLE; }
// Looks at the whole project rather than the current item, so averaging, merging and removing
// areas from images stay available when no record is selected.
bool AnyNode(F f) { return f.Window && f.Project.NodeCount > 0; }
// Needs at least two nodes: with one node this is false although AnyNode is true. "Show all
// images" depends on it.
bool Nodes(F f) { return f.Window && f.Project.NodeCount > 1; }
// Changing and deleting the application password are offered only when one is set. The Level entry
// has no condition and remains available without a password.
bool Password(F f) { return f.PasswordSet; }
// Counts windows instead of testing Window, so arranging commands such as Cascade and Minimize all
// depend on there being some window, not on a current one.
bool Children(F f) { return f.WindowCount > 0; }
// The area kind is a template argument because a condition receives nothing but the facts. Each
// kind thus yields its own function with the common signature, and a row can name it directly, as
// in Adding<AREA_LINE>. The same method serves the templates that follow.
template <int kind>
bool Adding(F f)
{
    // WorkAreaKind holds one value, so at most one of the radio entries for adding areas is
    // marked, and none is while the window is in another state. The kind in a row's Checked column
    // must equal the one in its tag, or the mark would show on the wrong shape.
    return f.Window && f.Project.WindowState == 3 && f.Project.WorkAreaKind == kind;
}
// Gives the tick of a tool window entry. The index must be the same number as the row's tag, since
// ToolWindowToggle receives the tag while the tick is read from here. "Filters", for instance, has
// the tag 3 and ToolShown<3>. The index is not checked against the array's size.
template <int i>
bool ToolShown(F f) { return f.ToolVisible[i]; }
// Reads another array than ToolShown: this one decides whether the entry is enabled, the other
// whether it is ticked. A tool window that is present but hidden must stay enabled, or it could
// not be shown again from the menu.
template <int i>
bool ToolBuilt(F f) { return f.ToolPresent[i]; }
// Disables a tool's entry when no program was found for it. The index is the DesktopTool value as
// an int, and the same value is the row's tag, so the order of that enumeration ties the facts to
// the rows.
template <int i>
bool DesktopFound(F f) { return f.DesktopToolFound[i]; }
// The index counts from 0 while the tag of the same row counts from 1. The "Areas" row has the tag
// 6 and reads BandShown<5>. When a band is inserted, both numbers must move together in the rows
// after it.
template <int i>
bool BandShown(F f) { return f.BandVisible[i]; }
// Marks the radio entry whose code is the current unit: 0 Celsius, 1 Kelvin, 2 Fahrenheit. The
// code must match the row's tag, which is what the click handler receives. The function shares its
// name with the member of the facts, but f.TemperatureUnit still means the member.
template <int code>
bool TemperatureUnit(F f) { return f.TemperatureUnit == code; }
// The same scheme for distances, with codes from 0 for millimetres to 4 for feet. A code outside
// that range leaves all five entries unmarked.
template <int code>
bool DistanceUnit(F f) { return f.DistanceUnit == code; }
// Code 0 stands for pixels and 1 for the distance unit, so with 1 the sizes follow the choice made
// in the separate distance submenu.
template <int code>
bool ImageUnit(F f) { return f.ImageUnit == code; }

// Wraps a handler without parameters so that it has the same signature as a tagged one; the
// unnamed int drops the tag. A macro is used because the handler's name has to be written into the
// lambda's body. The lambda captures nothing and takes the form as an argument, so the table can
// be built without a form.
#define CMD(handler) [](TMainForm& m, int) { m.handler(); }
// Passes the row's tag on, which lets many rows share one handler. The tool window rows all call
// ToolWindowToggle and differ only in the number they hand over.
#define TAGGED(handler) [](TMainForm& m, int tag) { m.handler(tag); }

// Short names keep each row of the table on one line. Mn marks the rows of the main menu, CB those
// of the tool-bar pop-up menu at the end of the table.
constexpr MainPlace Mn = MainPlace::Menu, CB = MainPlace::CoolBar;
// Ck and Rd rows carry a Checked condition, the others leave that column null. The two Fam rows,
// under the palette and area Select submenus, have no caption, handler or condition of their own
// in the table.
constexpr MenuKind It = MenuKind::Item, Sub = MenuKind::Submenu, Ck = MenuKind::Check, Rd = MenuKind::Radio,
                   Sep = MenuKind::Separator, Fam = MenuKind::Family;
// Flag sets for the text column: H asks for a hint, HB for a hint and a button, N for neither.
// They are bit masks, so a row can add to them with |, as "Area calibration" does with txButton
// and txButtonHint3.
constexpr std::uint8_t H = txHint, HB = txHint | txButton, N = 0;

}  // namespace

// The position in this array is the band number used elsewhere: ItemBand returns it, BandShown
// takes it, and the pop-up rows hold it plus one as their tag. Reordering the names means changing
// all of those as well.
const char* const MainBandNames[MainBandCount] = {
    "FileToolBar",  "EditToolBar",    "ViewToolBar",     "DeviceToolBar", "ProjectToolBar", "AreasToolBar",
    "ImageToolBar", "OptionsToolBar", "SecurityToolBar", "ToolsToolBar",  "WindowToolBar",  "HelpToolBar"};

// Each row gives name, parent, place, kind, caption, text number, flags, tag, a further name,
// click handler, Enabled and Checked, filled in by position. A null parent makes a top-level row.
// Parents are linked by name, so renaming a row means renaming it in its children too. A row has
// either the further name or a handler, never both, and some have neither. The list is built on
// the first call and stays constant, which keeps pointers to its rows valid while the program
// runs.
const std::vector<MainItemDef>& MainMenuItems()
{
    // clang-format off
    static const std::vector<MainItemDef> items = {
        // File.
        {"FileItem", nullptr, Mn, Sub, "&File", 101000, H, 0, nullptr, nullptr, nullptr, nullptr},
        {"FileNewItem", "FileItem", Mn, It, "&New", 101100, HB, 0, nullptr, CMD(FileNewItemClick), nullptr, nullptr},
        {"FileOpenItem", "FileItem", Mn, It, "&Open...", 101200, HB, 0, nullptr, CMD(FileOpenItemClick), nullptr, nullptr},
        {"FileCloseItem", "FileItem", Mn, It, "&Close", 101300, H, 0, nullptr, CMD(FileCloseItemClick), W, nullptr},
        {"FileSaveItem", "FileItem", Mn, It, "&Save", 101400, HB, 0, nullptr, CMD(FileSaveItemClick), W, nullptr},
        {"FileSaveAsItem", "FileItem", Mn, It, "Save &as...", 101500, H, 0, nullptr, CMD(FileSaveAsItemClick), W, nullptr},
        {"", "FileItem", Mn, Sep, "", 0, N, 0, nullptr, nullptr, nullptr, nullptr},
        {"FilePrintItem", "FileItem", Mn, It, "&Print...", 101700, HB, 0, nullptr, CMD(FilePrintItemClick), R, nullptr},
        {"FileExportTextItem", "FileItem", Mn, It, "Export to &text...", 101800, HB, 0, nullptr, nullptr, R, nullptr},
        {"FileExportAviItem", "FileItem", Mn, It, "Export to A&VI file...", 101810, HB, 0, nullptr, CMD(FileExportAviItemClick), Seq, nullptr},
        {"FileExportBitmapItem", "FileItem", Mn, Sub, "Export to &graphic file", 101900, H, 0, nullptr, nullptr, W, nullptr},
        {"FileExportBitmapSFItem", "FileExportBitmapItem", Mn, It, "&Full image...", 101910, H, 0, nullptr, CMD(FileExportBitmapSFItemClick), R, nullptr},
        {"FileExportBitmapSAItem", "FileExportBitmapItem", Mn, It, "Selected &area...", 101920, H, 0, nullptr, CMD(FileExportBitmapSAItemClick), A, nullptr},
        {"FileGenerateReportItem", "FileItem", Mn, It, "Generate &report...", 101930, HB, 0, nullptr, CMD(FileGenerateReportItemClick), W, nullptr},
        {"NFL0Item", "FileItem", Mn, Sep, "", 0, N, 0, nullptr, nullptr, nullptr, nullptr},
        {"NFL1Item", "FileItem", Mn, Sep, "", 0, N, 0, nullptr, nullptr, nullptr, nullptr},
        {"FileExitItem", "FileItem", Mn, It, "E&xit", 101990, H, 0, nullptr, CMD(FileExitItemClick), nullptr, nullptr},

        // Edit.
        {"EditItem", nullptr, Mn, Sub, "&Edit", 102000, H, 0, nullptr, nullptr, nullptr, nullptr},
        {"EditCutItem", "EditItem", Mn, It, "Cu&t", 102100, HB, 0, "PCutItem", nullptr, I0, nullptr},
        {"EditCopyItem", "EditItem", Mn, It, "&Copy", 102200, HB, 0, "PCopyItem", nullptr, I0, nullptr},
        {"EditPasteItem", "EditItem", Mn, It, "&Paste", 102300, HB, 0, "PPasteItem", nullptr, Paste, nullptr},

        // View.
        {"ViewItem", nullptr, Mn, Sub, "&View", 103000, H, 0, nullptr, nullptr, nullptr, nullptr},
        {"ViewPaletteParamsItem", "ViewItem", Mn, Ck, "&Palette", 103100, HB, 0, nullptr, TAGGED(ToolWindowToggle), ToolBuilt<0>, ToolShown<0>},
        {"ViewSelectedAreaItem", "ViewItem", Mn, Ck, "&Areas", 103200, HB, 1, nullptr, TAGGED(ToolWindowToggle), ToolBuilt<1>, ToolShown<1>},
        {"ViewShowParamsItem", "ViewItem", Mn, Ck, "&View settings", 103300, HB, 2, nullptr, TAGGED(ToolWindowToggle), ToolBuilt<2>, ToolShown<2>},
        {"ViewFilterBrowserItem", "ViewItem", Mn, Ck, "&Filters", 103400, HB, 3, nullptr, TAGGED(ToolWindowToggle), ToolBuilt<3>, ToolShown<3>},
        {"ViewMeasureItem", "ViewItem", Mn, Ck, "&Measurements", 103450, HB, 4, nullptr, TAGGED(ToolWindowToggle), ToolBuilt<4>, ToolShown<4>},
        {"ViewFotoPreviewItem", "ViewItem", Mn, Ck, "P&hoto", 103460, HB, 5, nullptr, TAGGED(ToolWindowToggle), ToolBuilt<5>, ToolShown<5>},
        {"ViewVoiceMemoItem", "ViewItem", Mn, Ck, "V&oice memo", 103470, HB, 6, nullptr, TAGGED(ToolWindowToggle), ToolBuilt<6>, ToolShown<6>},
        {"ViewArangeWindowsItem", "ViewItem", Mn, It, "A&rrange tool windows", 103500, H, 0, nullptr, CMD(ViewArangeWindowsItemClick), nullptr, nullptr},
        {"", "ViewItem", Mn, Sep, "", 0, N, 0, nullptr, nullptr, nullptr, nullptr},
        {"ViewScanViewItem", "ViewItem", Mn, Sub, "&Image size", 103600, H, 0, nullptr, nullptr, W, nullptr},
        {"ViewScanViewZoomInItem", "ViewScanViewItem", Mn, It, "Zoom &in", 103610, HB, 0, "VViewZoomInItem", nullptr, T, nullptr},
        {"ViewScanViewZoomOutItem", "ViewScanViewItem", Mn, It, "Zoom &out", 103620, HB, 0, "VViewZoomOutItem", nullptr, T, nullptr},
        {"ViewScanView1To1Item", "ViewScanViewItem", Mn, It, "&1:1", 103630, HB, 0, "VViewZoom100Item", nullptr, T, nullptr},
        {"ViewScanViewFullItem", "ViewScanViewItem", Mn, It, "&Full", 103640, HB, 0, "VViewZoomFullItem", nullptr, T, nullptr},
        {"ViewScanViewCenterItem", "ViewScanViewItem", Mn, It, "&Center", 103650, HB, 0, "VViewZoomCenterItem", nullptr, T, nullptr},
        {"ViewPaletteItem", "ViewItem", Mn, Sub, "Pa&lette", 103700, H, 0, nullptr, nullptr, W, nullptr},
        {"ViewPaletteSelectItem", "ViewPaletteItem", Mn, Sub, "&Select", 103710, H, 0, nullptr, nullptr, R, nullptr},
        {"ViewPaletteSelectAnyItem", "ViewPaletteSelectItem", Mn, Fam, "", 0, N, 0, "VPaletteSelectAnyItem", nullptr, nullptr, nullptr},
        {"ViewPaletteEditItem", "ViewPaletteItem", Mn, It, "&Edit selected...", 103720, HB, 0, "VPaletteEditItem", nullptr, EditablePalette, nullptr},
        {"ViewPaletteAutoItem", "ViewPaletteItem", Mn, It, "&Adjust", 103730, HB, 0, "VPaletteAutoItem", nullptr, R, nullptr},
        {"ViewPaletteAutoGroupItem", "ViewPaletteItem", Mn, It, "Adjust &group...", 103740, H, 0, "VPaletteAutoGroupItem", nullptr, W, nullptr},
        {"ViewPaletteCopyItem", "ViewPaletteItem", Mn, It, "&Copy...", 103750, HB, 0, "VPaletteCopyItem", nullptr, R, nullptr},

        // Devices.
        {"DeviceItem", nullptr, Mn, Sub, "&Devices", 104000, H, 0, nullptr, nullptr, nullptr, nullptr},
        {"DeviceQM2WindowItem", "DeviceItem", Mn, Ck, "&Camera", 104300, HB, CameraToolWindow, nullptr, TAGGED(ToolWindowToggle), ToolBuilt<CameraToolWindow>, ToolShown<CameraToolWindow>},

        // Project.
        {"ProjectItem", nullptr, Mn, Sub, "&Project", 105000, H, 0, nullptr, nullptr, nullptr, nullptr},
        {"ProjectRenameRItem", "ProjectItem", Mn, It, "&Rename", 105100, H, 0, "PRenameItem", nullptr, I, nullptr},
        {"ProjectAddQM2FilesItem", "ProjectItem", Mn, It, "Add qm2/qm3 &file(s)...", 105110, H, 0, "PAddQM2FilesItem", nullptr, W, nullptr},
        {"ProjectFindQM2FilesItem", "ProjectItem", Mn, It, "&Search for qm2/qm3 files...", 105120, H, 0, "PFindQM2FilesItem", nullptr, W, nullptr},
        {"ProjectEditParamsItem", "ProjectItem", Mn, It, "Edit &parameters...", 105130, H, 0, "PEditParamsItem", nullptr, I, nullptr},
        {"ProjectAddToReportItem", "ProjectItem", Mn, Ck, "Add to rep&ort", 105140, H, 0, "PAddToReportItem", nullptr, R, InReport},
        {"", "ProjectItem", Mn, Sep, "", 0, N, 0, nullptr, nullptr, nullptr, nullptr},
        {"ProjectAddItem", "ProjectItem", Mn, Sub, "&Add", 105200, H, 0, nullptr, nullptr, W, nullptr},
        {"ProjectAddTextRItem", "ProjectAddItem", Mn, It, "&Text", 105210, HB, 0, "PAddPlainTextItem", nullptr, W, nullptr},
        {"ProjectAddRichTextRItem", "ProjectAddItem", Mn, It, "&Rich text", 105220, HB, 0, "PAddRichTextItem", nullptr, W, nullptr},
        {"ProjectAddFileRItem", "ProjectAddItem", Mn, It, "&File", 105230, HB, 0, "PAddFileLinkItem", nullptr, W, nullptr},
        {"ProjectCreateFolderRItem", "ProjectItem", Mn, It, "Create fol&der", 105300, HB, 0, "PCreateFolderItem", nullptr, W, nullptr},
        {"", "ProjectItem", Mn, Sep, "", 0, N, 0, nullptr, nullptr, nullptr, nullptr},
        {"ProjectRemoveRItem", "ProjectItem", Mn, It, "R&emove", 105400, HB, 0, "PRemoveItem", nullptr, I0, nullptr},
        {"ProjectRemoveAllItem", "ProjectItem", Mn, It, "Remove a&ll", 105500, HB, 0, "PRemoveAllItem", nullptr, W, nullptr},
        {"ProjectRemoveSelectedItem", "ProjectItem", Mn, It, "Remove selec&ted...", 105550, H, 0, "PRemoveSelectedItem", nullptr, W, nullptr},
        {"", "ProjectItem", Mn, Sep, "", 0, N, 0, nullptr, nullptr, nullptr, nullptr},
        {"ProjectShowImagesItem", "ProjectItem", Mn, It, "Show all &images", 105600, HB, 0, "PShowImagesItem", nullptr, Nodes, nullptr},

        // Areas.
        {"AreasItem", nullptr, Mn, Sub, "&Areas", 106000, H, 0, nullptr, nullptr, nullptr, nullptr},
        {"AreasSelectItem", "AreasItem", Mn, Sub, "&Select", 106100, H, 0, nullptr, nullptr, AR, nullptr},
        {"AreasSelectAnyItem", "AreasSelectItem", Mn, Fam, "", 0, N, 0, "VAreasSelectAnyItem", nullptr, nullptr, nullptr},
        {"AreasUnselectItem", "AreasItem", Mn, It, "&Unselect", 106200, HB, 0, "VAreasUnselectItem", nullptr, A, nullptr},
        {"AreasVisibilityItem", "AreasItem", Mn, Sub, "&Visibility", 106250, H, 0, nullptr, nullptr, AR, nullptr},
        {"AreasVisibleItem", "AreasVisibilityItem", Mn, Ck, "&Selected", 106260, H, 0, "VAreasVisibleItem", nullptr, A, VisibleArea},
        {"AreasShowAllItem", "AreasVisibilityItem", Mn, It, "Show &all", 106270, H, 0, "VAreasShowAllItem", nullptr, AR, nullptr},
        {"AreasHideAllItem", "AreasVisibilityItem", Mn, It, "&Hide all", 106280, H, 0, "VAreasHideAllItem", nullptr, AR, nullptr},
        {"AreasEditSelectedItem", "AreasItem", Mn, It, "&Edit selected...", 106300, HB, 0, "VAreasEditSelectedItem", nullptr, A, nullptr},
        {"AreasAddItem", "AreasItem", Mn, Sub, "&Add", 106400, H, 0, nullptr, nullptr, T, nullptr},
        {"AreasAddPointItem", "AreasAddItem", Mn, Rd, "&Point", 106410, HB, AREA_POINT, "VAreasAddPointItem", nullptr, T, Adding<AREA_POINT>},
        {"AreasAddLineItem", "AreasAddItem", Mn, Rd, "&Line", 106420, HB, AREA_LINE, "VAreasAddLineItem", nullptr, T, Adding<AREA_LINE>},
        {"AreasAddRectangleItem", "AreasAddItem", Mn, Rd, "&Rectangle", 106430, HB, AREA_RECTANGLE, "VAreasAddRectangleItem", nullptr, T, Adding<AREA_RECTANGLE>},
        {"AreasAddSquareItem", "AreasAddItem", Mn, Rd, "&Square", 106440, HB, AREA_SQUARE, "VAreasAddSquareItem", nullptr, T, Adding<AREA_SQUARE>},
        {"AreasAddEllipseItem", "AreasAddItem", Mn, Rd, "&Ellipse", 106450, HB, AREA_ELLIPSE, "VAreasAddEllipseItem", nullptr, T, Adding<AREA_ELLIPSE>},
        {"AreasAddCircleItem", "AreasAddItem", Mn, Rd, "&Circle", 106460, HB, AREA_CIRCLE, "VAreasAddCircleItem", nullptr, T, Adding<AREA_CIRCLE>},
        {"AreasAddPolygonItem", "AreasAddItem", Mn, Rd, "P&olygon", 106470, HB, AREA_POLYGON, "VAreasAddPolygonItem", nullptr, T, Adding<AREA_POLYGON>},
        {"", "AreasItem", Mn, Sep, "", 0, N, 0, nullptr, nullptr, nullptr, nullptr},
        {"AreasCalibrateItem", "AreasItem", Mn, It, "Area &calibration...", 106500, H | txButton | txButtonHint3, 0, "VAreasCalibrateItem", nullptr, A, nullptr},
        {"AreasSampleItem", "AreasItem", Mn, It, "Set line len&gth...", 106530, HB, 0, "VAreasSampleItem", nullptr, LineArea, nullptr},
        {"AreasReduceImageItem", "AreasItem", Mn, It, "Re&duce image to area", 106550, H, 0, "VAreasReduceImageItem", nullptr, RectangleArea, nullptr},
        {"AreasEnterAreaItem", "AreasItem", Mn, It, "E&nter area...", 106600, HB, 0, "VAreasEnterAreaItem", nullptr, T, nullptr},
        {"", "AreasItem", Mn, Sep, "", 0, N, 0, nullptr, nullptr, nullptr, nullptr},
        {"AreasRemoveItem", "AreasItem", Mn, It, "&Remove", 106700, HB, 0, "VAreasRemoveItem", nullptr, A, nullptr},
        {"AreasRemoveFromImagesItem", "AreasItem", Mn, It, "Remove from &images...", 106710, H, 0, "VAreasRemoveFromImagesItem", nullptr, A, nullptr},
        {"AreasRemoveAllItem", "AreasItem", Mn, It, "Remove a&ll", 106800, HB, 0, "VAreasRemoveAllItem", nullptr, AR, nullptr},
        {"AreasRemoveAllFromImagesItem", "AreasItem", Mn, It, "Remove all from i&mages...", 106810, H, 0, "VAreasRemoveAllFromImagesItem", nullptr, AnyNode, nullptr},
        {"", "AreasItem", Mn, Sep, "", 0, N, 0, nullptr, nullptr, nullptr, nullptr},
        {"AreasCopyItem", "AreasItem", Mn, Sub, "C&opy", 106900, H, 0, nullptr, nullptr, R, nullptr},
        {"AreasCopySelectedItem", "AreasCopyItem", Mn, It, "&Selected area...", 106910, HB, 0, "VAreasCopySelectedItem", nullptr, A, nullptr},
        {"AreasCopyAllItem", "AreasCopyItem", Mn, It, "&All areas...", 106920, HB, 0, "VAreasCopyAllItem", nullptr, AR, nullptr},

        // Image.
        {"ImageItem", nullptr, Mn, Sub, "&Image", 107000, H, 0, nullptr, nullptr, nullptr, nullptr},
        {"ImageMeasureParamsItem", "ImageItem", Mn, Sub, "&Measure params", 107050, H, 0, nullptr, nullptr, W, nullptr},
        {"ImageMeasureParamsEditItem", "ImageMeasureParamsItem", Mn, It, "&Edit...", 107060, H, 0, "VImageMeasureParamsEditItem", nullptr, R, nullptr},
        {"ImageMeasureParamsCopyItem", "ImageMeasureParamsItem", Mn, It, "&Copy...", 107070, H, 0, "VImageMeasureParamsCopyItem", nullptr, R, nullptr},
        {"ImageHistogramItem", "ImageItem", Mn, Sub, "&Histogram", 107100, H, 0, nullptr, nullptr, W, nullptr},
        {"ImageHistogramFullItem", "ImageHistogramItem", Mn, It, "&Full image...", 107110, HB, 0, "VImageHistogramFullItem", nullptr, R, nullptr},
        {"ImageHistogramAreaItem", "ImageHistogramItem", Mn, It, "&Selected area...", 107120, HB, 0, "VImageHistogramAreaItem", nullptr, A, nullptr},
        {"ImageTrendItem", "ImageItem", Mn, Sub, "&Trend graph", 107200, H, 0, nullptr, nullptr, W, nullptr},
        {"ImageTrendFullItem", "ImageTrendItem", Mn, It, "&Full image...", 107210, HB, 0, "VImageTrendFullItem", nullptr, R, nullptr},
        {"ImageTrendAreaItem", "ImageTrendItem", Mn, It, "&Selected area...", 107220, HB, 0, "VImageTrendAreaItem", nullptr, A, nullptr},
        {"ImageTrendSequenceItem", "ImageTrendItem", Mn, Sub, "S&equence", 107230, H, 0, nullptr, nullptr, Seq, nullptr},
        {"ImageTrendSequenceFullItem", "ImageTrendSequenceItem", Mn, It, "&Full image...", 107240, H, 0, "VImageTrendSequenceFullItem", nullptr, SeqIdle, nullptr},
        {"ImageTrendSequenceAreaItem", "ImageTrendSequenceItem", Mn, It, "&Selected area...", 107250, H, 0, "VImageTrendSequenceAreaItem", nullptr, SeqIdleArea, nullptr},
        {"ImageShowLineItem", "ImageItem", Mn, It, "&Line graph...", 107300, HB, 0, "VImageShowLineItem", nullptr, LineArea, nullptr},
        {"ImageDetailsItem", "ImageItem", Mn, It, "&Details...", 107400, HB, 0, "VImageDetailsItem", nullptr, R, nullptr},
        {"ImageDataTableItem", "ImageItem", Mn, It, "Data ta&ble...", 107500, H, 0, "VImageDataTableItem", nullptr, R, nullptr},
        {"", "ImageItem", Mn, Sep, "", 0, N, 0, nullptr, nullptr, nullptr, nullptr},
        {"ImageTransformItem", "ImageItem", Mn, Sub, "T&ransformation", 107520, H, 0, nullptr, nullptr, R, nullptr},
        {"ImageTransformFlipItem", "ImageTransformItem", Mn, Sub, "&Flip", 107530, H, 0, nullptr, nullptr, nullptr, nullptr},
        {"ImageTransformFlipHItem", "ImageTransformFlipItem", Mn, It, "&Horizontally", 107540, HB, 0, "VImageTransformFlipHItem", nullptr, R, nullptr},
        {"ImageTransformFlipVItem", "ImageTransformFlipItem", Mn, It, "&Vertically", 107550, HB, 0, "VImageTransformFlipVItem", nullptr, R, nullptr},
        {"ImageTransformRotateItem", "ImageTransformItem", Mn, Sub, "&Rotate", 107560, H, 0, nullptr, nullptr, nullptr, nullptr},
        {"ImageTransformRotateLItem", "ImageTransformRotateItem", Mn, It, "&Left", 107570, HB, 0, "VImageTransformRotateLItem", nullptr, R, nullptr},
        {"ImageTransformRotateRItem", "ImageTransformRotateItem", Mn, It, "&Right", 107580, HB, 0, "VImageTransformRotateRItem", nullptr, R, nullptr},
        {"ImageRawCorrectionItem", "ImageItem", Mn, It, "Ra&w data correction...", 107600, H, 0, "VImageRawCorrectionItem", nullptr, R, nullptr},
        {"ImageDataAverageItem", "ImageItem", Mn, It, "Image &averaging...", 107700, HB, 0, "VImageDataAverageItem", nullptr, AnyNode, nullptr},
        {"ImageMergeItem", "ImageItem", Mn, It, "Image m&erge...", 107750, H, 0, "VImageMergeItem", nullptr, AnyNode, nullptr},
        {"", "ImageItem", Mn, Sep, "", 0, N, 0, nullptr, nullptr, nullptr, nullptr},
        {"ImageAudioItem", "ImageItem", Mn, Sub, "&Voice memo", 107800, H, 0, nullptr, nullptr, W, nullptr},
        {"ImageAudioPlayItem", "ImageAudioItem", Mn, It, "&Play", 107810, H, 0, "VImageAudioPlayItem", nullptr, Audio, nullptr},
        {"ImageAudioRemoveItem", "ImageAudioItem", Mn, It, "&Remove", 107820, H, 0, "VImageAudioRemoveItem", nullptr, Audio, nullptr},
        {"ImageFotoItem", "ImageItem", Mn, Sub, "Ph&oto", 107830, H, 0, nullptr, nullptr, W, nullptr},
        {"ImageFotoLoadItem", "ImageFotoItem", Mn, It, "&Load from file...", 107840, H, 0, "VImageFotoLoadItem", nullptr, W, nullptr},
        {"ImageFotoSaveItem", "ImageFotoItem", Mn, It, "&Save to file...", 107850, H, 0, "VImageFotoSaveItem", nullptr, Foto, nullptr},
        {"ImageFotoRemoveItem", "ImageFotoItem", Mn, It, "&Remove", 107860, H, 0, "VImageFotoRemoveItem", nullptr, Foto, nullptr},
        {"ImageSequenceItem", "ImageItem", Mn, Sub, "&Sequence", 107900, H, 0, nullptr, nullptr, Seq, nullptr},
        {"ImageSequencePlayItem", "ImageSequenceItem", Mn, It, "&Play", 107910, H, 0, "VImageSequencePlayItem", nullptr, SeqIdle, nullptr},
        {"ImageSequenceStopItem", "ImageSequenceItem", Mn, It, "&Stop", 107920, H, 0, "VImageSequenceStopItem", nullptr, SeqPlaying, nullptr},
        {"ImageSequencePreviousItem", "ImageSequenceItem", Mn, It, "P&revious frame", 107930, H, 0, "VImageSequencePreviousItem", nullptr, SeqPrevious, nullptr},
        {"ImageSequenceNextItem", "ImageSequenceItem", Mn, It, "&Next frame", 107940, H, 0, "VImageSequenceNextItem", nullptr, SeqNext, nullptr},
        {"ImageSequenceCopySelItem", "ImageSequenceItem", Mn, It, "&Copy selected frame", 107950, H, 0, "VImageSequenceCopySelItem", nullptr, SeqIdle, nullptr},
        {"ImageSequenceCopyAllItem", "ImageSequenceItem", Mn, It, "Copy &all frames", 107960, H, 0, "VImageSequenceCopyAllItem", nullptr, SeqIdle, nullptr},
        {"ImageSequenceRemoveItem", "ImageSequenceItem", Mn, It, "R&emove frame", 107970, H, 0, "VImageSequenceRemoveItem", nullptr, SeqIdle, nullptr},

        // Options.
        {"OptionsItem", nullptr, Mn, Sub, "&Options", 108000, H, 0, nullptr, nullptr, nullptr, nullptr},
        {"OptionsSettingsItem", "OptionsItem", Mn, It, "&Settings...", 108100, HB, 0, nullptr, CMD(OptionsSettingsItemClick), nullptr, nullptr},
        {"OptionsCustomizeItem", "OptionsItem", Mn, It, "&Customize...", 108200, HB, 0, nullptr, CMD(OptionsCustomizeItemClick), nullptr, nullptr},
        {"OptionsLanguageItem", "OptionsItem", Mn, Sub, "&Language", 108300, H, 0, nullptr, nullptr, nullptr, nullptr},
        {"OptionsShowUnitItem", "OptionsItem", Mn, Sub, "&Temperature unit", 108400, HB, 0, nullptr, CMD(OptionsShowUnitBtnClick), nullptr, nullptr},
        {"OptionsShowUnit1Item", "OptionsShowUnitItem", Mn, Rd, "Celsius", 108410, N, 0, nullptr, TAGGED(OptionsShowUnitAnyItemClick), nullptr, TemperatureUnit<0>},
        {"OptionsShowUnit2Item", "OptionsShowUnitItem", Mn, Rd, "Kelvin", 108420, N, 1, nullptr, TAGGED(OptionsShowUnitAnyItemClick), nullptr, TemperatureUnit<1>},
        {"OptionsShowUnit3Item", "OptionsShowUnitItem", Mn, Rd, "Fahrenheit", 108430, N, 2, nullptr, TAGGED(OptionsShowUnitAnyItemClick), nullptr, TemperatureUnit<2>},
        {"OptionsShowDistUnitItem", "OptionsItem", Mn, Sub, "&Distance unit", 108500, HB, 0, nullptr, CMD(OptionsShowDistUnitBtnClick), nullptr, nullptr},
        {"OptionsShowDistUnit1Item", "OptionsShowDistUnitItem", Mn, Rd, "millimetres", 108510, N, 0, nullptr, TAGGED(OptionsShowDistUnitAnyItemClick), nullptr, DistanceUnit<0>},
        {"OptionsShowDistUnit2Item", "OptionsShowDistUnitItem", Mn, Rd, "centimetres", 108520, N, 1, nullptr, TAGGED(OptionsShowDistUnitAnyItemClick), nullptr, DistanceUnit<1>},
        {"OptionsShowDistUnit3Item", "OptionsShowDistUnitItem", Mn, Rd, "metres", 108530, N, 2, nullptr, TAGGED(OptionsShowDistUnitAnyItemClick), nullptr, DistanceUnit<2>},
        {"OptionsShowDistUnit4Item", "OptionsShowDistUnitItem", Mn, Rd, "inches", 108540, N, 3, nullptr, TAGGED(OptionsShowDistUnitAnyItemClick), nullptr, DistanceUnit<3>},
        {"OptionsShowDistUnit5Item", "OptionsShowDistUnitItem", Mn, Rd, "feet", 108550, N, 4, nullptr, TAGGED(OptionsShowDistUnitAnyItemClick), nullptr, DistanceUnit<4>},
        {"OptionsShowDrawUnitItem", "OptionsItem", Mn, Sub, "&Image unit", 108600, HB, 0, nullptr, CMD(OptionsShowDrawUnitBtnClick), nullptr, nullptr},
        {"OptionsShowDrawUnit1Item", "OptionsShowDrawUnitItem", Mn, Rd, "pixels", 108610, H, 0, nullptr, TAGGED(OptionsShowDrawUnitAnyItemClick), nullptr, ImageUnit<0>},
        {"OptionsShowDrawUnit2Item", "OptionsShowDrawUnitItem", Mn, Rd, "distance unit", 108620, H, 1, nullptr, TAGGED(OptionsShowDrawUnitAnyItemClick), nullptr, ImageUnit<1>},

        // Security.
        {"SecurityItem", nullptr, Mn, Sub, "&Security", 109000, H, 0, nullptr, nullptr, nullptr, nullptr},
        {"SecurityApplicationItem", "SecurityItem", Mn, Sub, "&Application", 109100, H, 0, nullptr, nullptr, nullptr, nullptr},
        {"SecurityApplicationLevelItem", "SecurityApplicationItem", Mn, It, "&Level...", 109110, H, 0, nullptr, CMD(SecurityApplicationLevelItemClick), nullptr, nullptr},
        {"SecurityApplicationPasswordItem", "SecurityApplicationItem", Mn, It, "&Change password...", 109120, H, 0, nullptr, CMD(SecurityApplicationPasswordItemClick), Password, nullptr},
        {"SecurityApplicationDeleteItem", "SecurityApplicationItem", Mn, It, "&Delete password", 109130, H, 0, nullptr, CMD(SecurityApplicationDeleteItemClick), Password, nullptr},
        {"SecurityFileItem", "SecurityItem", Mn, Sub, "&File", 109200, H, 0, nullptr, nullptr, nullptr, nullptr},
        {"SecurityFileLevelItem", "SecurityFileItem", Mn, It, "&Level...", 109210, H, 0, nullptr, nullptr, nullptr, nullptr},
        {"SecurityFilePasswordItem", "SecurityFileItem", Mn, It, "&Change password...", 109220, H, 0, nullptr, nullptr, nullptr, nullptr},
        {"SecurityFileDeleteItem", "SecurityFileItem", Mn, It, "&Delete password", 109230, H, 0, nullptr, nullptr, nullptr, nullptr},

        // Tools.
        {"ToolsItem", nullptr, Mn, Sub, "&Tools", 110000, H, 0, nullptr, nullptr, nullptr, nullptr},
        {"ToolsCalculatorItem", "ToolsItem", Mn, It, "&Calculator", 110200, HB, int(DesktopTool::Calculator), nullptr, TAGGED(ToolsDesktopItemClick), DesktopFound<int(DesktopTool::Calculator)>, nullptr},
        {"ToolsNotepadItem", "ToolsItem", Mn, It, "&Notepad", 110300, HB, int(DesktopTool::Notepad), nullptr, TAGGED(ToolsDesktopItemClick), DesktopFound<int(DesktopTool::Notepad)>, nullptr},
        {"ToolsWordPadItem", "ToolsItem", Mn, It, "&WordPad", 110400, HB, int(DesktopTool::WordPad), nullptr, TAGGED(ToolsDesktopItemClick), DesktopFound<int(DesktopTool::WordPad)>, nullptr},
        {"ToolsN1Item", "ToolsItem", Mn, Sep, "", 0, N, 0, nullptr, nullptr, nullptr, nullptr},
        {"ToolsFireAnalysysItem", "ToolsItem", Mn, It, "Fire &analysis...", 110500, H, 0, "VToolsFireAnalysysItem", nullptr, SeqIdle, nullptr},
        {"ToolsFireCalculateItem", "ToolsItem", Mn, It, "Fire calc&ulator...", 110600, H, 0, nullptr, nullptr, nullptr, nullptr},

        // Window.
        {"WindowItem", nullptr, Mn, Sub, "&Window", 111000, H, 0, nullptr, nullptr, nullptr, nullptr},
        {"WindowCascadeItem", "WindowItem", Mn, It, "&Cascade", 111100, HB, 0, nullptr, CMD(WindowCascadeItemClick), Children, nullptr},
        {"WindowTileItem", "WindowItem", Mn, It, "&Tile", 111200, HB, 0, nullptr, CMD(WindowTileItemClick), Children, nullptr},
        {"WindowArrangeItem", "WindowItem", Mn, It, "&Arrange icons", 111300, HB, 0, nullptr, CMD(WindowArrangeItemClick), Children, nullptr},
        {"WindowMinimizeItem", "WindowItem", Mn, It, "&Minimize all", 111400, HB, 0, nullptr, CMD(WindowMinimizeItemClick), Children, nullptr},
        {"WindowRestoreItem", "WindowItem", Mn, It, "&Restore all", 111500, HB, 0, nullptr, CMD(WindowRestoreItemClick), Children, nullptr},

        // Help.
        {"HelpItem", nullptr, Mn, Sub, "&Help", 112000, H, 0, nullptr, nullptr, nullptr, nullptr},
        {"HelpManualItem", "HelpItem", Mn, It, "&Manual", 112100, HB, 0, nullptr, CMD(HelpManualItemClick), nullptr, nullptr},
        {"HelpShortcutsItem", "HelpItem", Mn, It, "&Keyboard shortcuts...", 112700, H, 0, nullptr, CMD(HelpShortcutsItemClick), nullptr, nullptr},
        {"HelpHomePageItem", "HelpItem", Mn, It, "&Home page", 112400, HB, 0, nullptr, CMD(HelpHomePageItemClick), nullptr, nullptr},
        {"HelpContactItem", "HelpItem", Mn, It, "&Contact", 112500, HB, 0, nullptr, CMD(HelpContactItemClick), nullptr, nullptr},
        {"HelpAboutItem", "HelpItem", Mn, It, "&About...", 112600, H, 0, nullptr, CMD(HelpAboutItemClick), nullptr, nullptr},

        // Service.
        {"ServiceItem", nullptr, Mn, Sub, "S&ervice", 113000, H, 0, nullptr, nullptr, nullptr, nullptr},
        {"ServiceImageItem", "ServiceItem", Mn, Sub, "&Image", 113100, H, 0, nullptr, nullptr, nullptr, nullptr},
        {"ServiceImageNewImageItem", "ServiceImageItem", Mn, It, "New image...", 113130, H, 0, "VServiceImageNewImageItem", nullptr, W, nullptr},
        {"ServiceImageEditCalibItem", "ServiceImageItem", Mn, It, "Edit calib params...", 113110, H, 0, "VServiceImageEditCalibItem", nullptr, R, nullptr},
        {"ServiceImageCopyCalibItem", "ServiceImageItem", Mn, It, "Copy calib params...", 113120, txHintIsCaption, 0, "VServiceImageCopyCalibItem", nullptr, R, nullptr},
        {"ServiceImageChangeCalibItem", "ServiceImageItem", Mn, It, "Change calib && draw area trend (all frames)...", 113140, H, 0, "VServiceImageChangeCalibItem", nullptr, A, nullptr},
        {"ServiceImageScanCalibItem", "ServiceImageItem", Mn, It, "Scan AOpt and ACas (all frames)...", 113150, H, 0, "VServiceImageScanCalibItem", nullptr, A, nullptr},
        {"ServiceImageSequenceNETDItem", "ServiceImageItem", Mn, It, "Calculate NETD from sequence", 113160, H, 0, "VServiceImageSequenceNETDItem", nullptr, Seq3Area, nullptr},
        {"ServiceImageCreateSequenceItem", "ServiceImageItem", Mn, It, "Create sequence...", 113170, H, 0, "VServiceImageCreateSequenceItem", nullptr, W, nullptr},
        {"ServiceAreasItem", "ServiceItem", Mn, Sub, "&Areas", 113200, H, 0, nullptr, nullptr, nullptr, nullptr},
        {"ServiceAreasCalcNETDItem", "ServiceAreasItem", Mn, It, "Calculate NETD", 113310, H, 0, "VServiceAreasCalcNETDItem", nullptr, A, nullptr},
        {"", "ServiceItem", Mn, Sep, "", 0, N, 0, nullptr, nullptr, nullptr, nullptr},
        {"ServiceShowFileItem", "ServiceItem", Mn, It, "Show file structure...", 113500, H, 0, nullptr, CMD(ServiceShowFileItemClick), nullptr, nullptr},
        {"ServiceDeviceConfigItem", "ServiceItem", Mn, It, "Device configuration...", 113600, H, 0, nullptr, nullptr, nullptr, nullptr},
        {"ServiceUseDefaultSettingsItem", "ServiceItem", Mn, It, "Use default settings", 113800, H, 0, nullptr, CMD(ServiceUseDefaultSettingsItemClick), nullptr, nullptr},
        {"savepalettestobitmaps1", "ServiceItem", Mn, It, "Save palettes to bitmaps", 113700, H, 0, nullptr, CMD(savepalettestobitmaps1Click), nullptr, nullptr},

        // Tool-bar pop-up menu: Tag is the band's position + 1.
        {"TBFileToolbarItem", nullptr, CB, Ck, "File", 120100, H, 1, nullptr, TAGGED(TBAnyToolbarItemClick), nullptr, BandShown<0>},
        {"TBEditToolbarItem", nullptr, CB, Ck, "Edit", 120200, H, 2, nullptr, TAGGED(TBAnyToolbarItemClick), nullptr, BandShown<1>},
        {"TBViewToolbarItem", nullptr, CB, Ck, "View", 120300, H, 3, nullptr, TAGGED(TBAnyToolbarItemClick), nullptr, BandShown<2>},
        {"TBDeviceToolbarItem", nullptr, CB, Ck, "Devices", 120400, H, 4, nullptr, TAGGED(TBAnyToolbarItemClick), nullptr, BandShown<3>},
        {"TBProjectToolbarItem", nullptr, CB, Ck, "Project", 120500, H, 5, nullptr, TAGGED(TBAnyToolbarItemClick), nullptr, BandShown<4>},
        {"TBAreasToolbarItem", nullptr, CB, Ck, "Areas", 120600, H, 6, nullptr, TAGGED(TBAnyToolbarItemClick), nullptr, BandShown<5>},
        {"TBImageToolbarItem", nullptr, CB, Ck, "Special Toolbar", 120700, H, 7, nullptr, TAGGED(TBAnyToolbarItemClick), nullptr, BandShown<6>},
        {"TBOptionsToolbarItem", nullptr, CB, Ck, "Options", 120800, H, 8, nullptr, TAGGED(TBAnyToolbarItemClick), nullptr, BandShown<7>},
        {"TBSecurityToolbarItem", nullptr, CB, Ck, "Security", 120900, H, 9, nullptr, TAGGED(TBAnyToolbarItemClick), nullptr, BandShown<8>},
        {"TBToolsToolbarItem", nullptr, CB, Ck, "Tools", 121000, H, 10, nullptr, TAGGED(TBAnyToolbarItemClick), nullptr, BandShown<9>},
        {"TBWindowToolbarItem", nullptr, CB, Ck, "Window", 121100, H, 11, nullptr, TAGGED(TBAnyToolbarItemClick), nullptr, BandShown<10>},
        {"TBHelpToolbarItem", nullptr, CB, Ck, "Help", 121200, H, 12, nullptr, TAGGED(TBAnyToolbarItemClick), nullptr, BandShown<11>},
        {"", nullptr, CB, Sep, "", 0, N, 0, nullptr, nullptr, nullptr, nullptr},
        {"TBCustomizeToolbarItem", nullptr, CB, It, "Customize...", 121300, H, 0, nullptr, CMD(OptionsCustomizeItemClick), nullptr, nullptr},
    };
    // clang-format on
    return items;
}

#undef CMD
#undef TAGGED

// Lists the main form's file dialogs by name so that they can be handled in a loop instead of one
// by one. A dialog added to the form needs a row here to be included.
const std::vector<MainDialogDef>& MainFileDialogs()
{
    // The second column is a pointer to a member, not to a dialog. It has to be combined with a
    // TMainForm object to reach the actual dialog, so this table owns nothing and does not depend
    // on when the form is created.
    static const std::vector<MainDialogDef> dialogs = {
        {"OpenDialog", &TMainForm::OpenDialog, 122100},
        {"SaveDialog", &TMainForm::SaveDialog, 122200},
        {"ExportSaveDialog", &TMainForm::ExportSaveDialog, 122300},
        {"ExportSavePictureDialog", &TMainForm::ExportSavePictureDialog, 122400},
        {"OpenFileDialog", &TMainForm::OpenFileDialog, 122500},
        {"ConfigOpenDialog", &TMainForm::ConfigOpenDialog, 122600},
    };
    // The reference is to a static local built on the first call, so callers may keep it and need
    // not copy the list.
    return dialogs;
}

// Finds a row by its exact name, with upper and lower case distinct. The result points into the
// static table, so the caller must not delete it, and it stays valid after the call.
const MainItemDef* FindMainItem(const std::string& name)
{
    // The reference in the loop matters: the address returned is that of the row itself, not of a
    // copy that would end with the loop. The search runs from the top and stops at the first
    // match, so a name given to two rows would only ever find the earlier one.
    for (const MainItemDef& item : MainMenuItems())
        if (name == item.Name) return &item;
    // An unknown name is an ordinary result, not an error. Callers have to test for null before
    // using the row, as ItemBand does.
    return nullptr;
}

// Derives the name of a tool button from its menu item, so the table needs no column for it. The
// txButton flag is not looked at here: a name comes back even for a row without a button, and the
// caller has to decide whether there is one.
std::string ButtonName(const MainItemDef& item)
{
    // Works on a copy, since the table's own name must stay as it is for lookups.
    std::string name = item.Name;
    // Cuts a trailing "Item" only. "FileNewItem" has 11 characters, the last 4 match, and 7
    // remain: "FileNew". The length test comes first because the size is unsigned, and size() - 4
    // would wrap round to a huge number for a shorter name. It also keeps a name that is just
    // "Item" from becoming empty.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, "Item") == 0) name.resize(name.size() - 4);
    // "FileNew" becomes "FileNewBtn". A name that does not end in "Item" keeps its full length, so
    // "savepalettestobitmaps1" gives "savepalettestobitmaps1Btn".
    return name + "Btn";
}

// Finds the tool-bar band of an item by climbing to its top-level menu and looking up that menu's
// position. The result is an index into MainBandNames, or -1 when the item belongs to no band.
int ItemBand(const MainItemDef& item)
{
    // Must follow the order of MainBandNames entry by entry, as the index found here is used for
    // that array. If MainBandCount grows, a name has to be added here too: the missing entry would
    // be null, and strcmp must not be given a null pointer.
    static const char* const tops[MainBandCount] = {"FileItem",    "EditItem",    "ViewItem",     "DeviceItem",
                                                    "ProjectItem", "AreasItem",   "ImageItem",    "OptionsItem",
                                                    "SecurityItem", "ToolsItem",  "WindowItem",   "HelpItem"};
    // Starts at the item itself, so a top-level row such as "FileItem" skips the loop and gets its
    // own band, 0.
    const MainItemDef* top = &item;
    // "AreasAddPointItem" leads to "AreasAddItem" and then to "AreasItem", whose parent is null.
    // That name is at position 5, which is "AreasToolBar". The loop ends only because the parents
    // form no circle, so a row must never be placed below itself.
    while (top->Parent) {
        // Each step up searches the table from the top again. The cost is small for menus a few
        // levels deep, but it is worth knowing before calling this in a tight loop.
        const MainItemDef* parent = FindMainItem(top->Parent);
        // A parent name that matches no row gives -1 instead of a null pointer in the next round.
        // A misspelt parent in the table therefore shows up as an item without a band.
        if (!parent) return -1;
        top = parent;
    }
    // The text is compared, not the pointers, because equal string literals in different places
    // need not share one address.
    for (int i = 0; i < MainBandCount; ++i)
        if (std::strcmp(top->Name, tops[i]) == 0) return i;
    // Reached for items under "ServiceItem", which has no band, and for the rows of the tool-bar
    // pop-up menu, which have no parent and are not among the names above. Callers must check for
    // -1 before using the result as an index.
    return -1;
}

// Turns a row and the current facts into the state to show. It changes neither, so the same facts
// give the same state, and the caller is left to apply it to the menu or button.
MenuItemState EvaluateMainItem(const MainItemDef& item, const MainMenuFacts& facts)
{
    // A row without a condition is enabled and not checked. Only the row's own condition counts,
    // not its parent's: "ImageTransformFlipItem" has none and comes out enabled even when
    // "ImageTransformItem" above it is disabled. The braces fill the state by position, enabled
    // first and checked second.
    return {item.Enabled ? item.Enabled(facts) : true, item.Checked ? item.Checked(facts) : false};
}

// Gives the programs that can stand in for a desktop tool, each as a list of words with the
// program's name first. Nothing is searched for or started here. The reference is to a list that
// outlives the call.
const std::vector<std::vector<std::string>>& DesktopToolCandidates(DesktopTool tool)
{
    // Each candidate is a vector of its own, although it holds a single word here, because the
    // return type is shared with the word processors' list. Hence the double braces, which a new
    // entry needs as well.
    static const std::vector<std::vector<std::string>> calculator = {
        {"gnome-calculator"}, {"kcalc"}, {"mate-calc"}, {"galculator"}, {"qalculate-gtk"}, {"xcalc"}};
    // Plain text editors from several Linux desktops, so that an installation with only one of
    // them can still offer the Notepad entry.
    static const std::vector<std::vector<std::string>> notepad = {
        {"gnome-text-editor"}, {"gedit"}, {"kwrite"}, {"kate"}, {"mousepad"}, {"pluma"}, {"xed"}, {"featherpad"}};
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // here when a tool is added to DesktopTool.
    switch (tool) {
    case DesktopTool::Calculator: return calculator;
    case DesktopTool::Notepad: return notepad;
    // Leaves the switch to reach the shared list below. The case is written out so that WordPad is
    // visibly handled and not forgotten.
    case DesktopTool::WordPad: break;
    }
    // The word processors are kept in a list of their own, so a change there reaches this menu
    // entry without an edit here. A value outside the three named tools would end up with this
    // list too.
    return WordProcessorCandidates();
}
