// The table of the project window's pop-up menu items and of its language
// texts.
#include "core/records/Area.h"
#include "core/settings/PreferenceBlocks.h"
#include "view/MDIChild.h"
#include "view/ProjectMenus.h"

namespace {

using S = const MenuSnapshot&;

// Gives the same result in EvaluateMenuItem as a null Enabled; the table uses both forms for
// entries that are not greyed by any state.
bool Always(S) { return true; }
// Stands behind renaming, parameter editing, folder creation and the Add submenu with its entries.
// The condition itself lives in MenuSnapshot, so a change there moves all of these together.
bool Item(S s) { return s.Item(); }
// Remove, Cut and Copy share this test, so an item that cannot be cut cannot be removed or copied
// from the menu either.
bool Movable(S s) { return s.Movable(); }
// For entries that need a record but no area: Add to Report and the entries that edit or copy
// calib params.
bool Record(S s) { return s.Record; }
// A check mark, not an enabling test. It repeats the Record condition so that Add to Report cannot
// show as checked while it is disabled.
bool InReport(S s) { return s.Record && s.InReport; }
// For entries that act on one selected area. Compare Areas below, which guards the entries that
// act on the whole set, such as Show all and Remove all.
bool Area(S s) { return s.Area; }
// The kind is looked at only once an area is known to be there. The line length and line graph
// entries depend on this test, and other kinds of area leave them grey.
bool LineArea(S s) { return s.Area && s.AreaKind == AREA_LINE; }
// Matches AREA_RECTANGLE alone. A square is a kind of its own, AREA_SQUARE, so selecting one does
// not enable Reduce image to area.
bool RectangleArea(S s) { return s.Area && s.AreaKind == AREA_RECTANGLE; }
// The check mark of the Selected entry under Visibility. That entry is enabled by Area, so without
// an area it is both grey and unchecked.
bool VisibleArea(S s) { return s.Area && s.AreaVisible; }
// Guards the Select and Visibility submenus and the commands for all areas. The test is the
// snapshot's own and does not look at whether one area is selected here.
bool Areas(S s) { return s.Areas(); }
// Needs at least two nodes: a count of 1 gives false, 2 gives true. A project with a single node
// therefore has Remove All, the expand and collapse entries and the trend over records greyed.
bool Nodes(S s) { return s.NodeCount > 1; }
// The weaker form of Nodes, where a single node is enough. Remove all from images uses it, as it
// can work on one record as well as on many.
bool AnyNode(S s) { return s.NodeCount >= 1; }
// The trend of a selected area over the records needs both several nodes to run over and an area
// to measure, so either one missing greys it.
bool NodesArea(S s) { return s.NodeCount > 1 && s.Area; }
// Opens the Sequence submenus of Image and of Trend graph, whether or not the sequence is playing;
// their entries then test for playing themselves.
bool Seq(S s) { return s.Seq(); }
// Entries that read or change frames wait for playing to end: Play, copying and removing frames,
// the sequence trend and the fire analysis all go grey while the sequence runs.
bool SeqIdle(S s) { return s.Seq() && !s.Playing(); }
// The counterpart of SeqIdle: for a sequence one of the two holds, so Play and Stop are not
// enabled together, and without a sequence both are grey.
bool SeqPlaying(S s) { return s.Seq() && s.Playing(); }
// Built on SeqIdle, so a change to what counts as idle also reaches the sequence trend of the
// selected area.
bool SeqIdleArea(S s) { return SeqIdle(s) && s.Area; }
// Frames count from 0, so the first frame has no previous one and the entry goes grey there.
bool SeqPrevious(S s) { return SeqIdle(s) && s.CurrentFrame > 0; }
// The last frame has the index FrameCount - 1. With 10 frames the entry is enabled on indexes 0 to
// 8 and grey on 9, which keeps a step from leaving the sequence.
bool SeqNext(S s) { return SeqIdle(s) && s.CurrentFrame < s.FrameCount - 1; }
// Three frames are the least that pass: FrameCount 2 gives false, 3 gives true. Unlike the SeqIdle
// family it does not ask whether the sequence is playing.
bool Seq3(S s) { return s.FrameCount > 2; }
// A sequence's NETD is taken over the selected area.
bool Seq3Area(S s) { return Seq3(s) && s.Area; }
// The calibration change and the scan over all frames work on a record and measure inside an area,
// so both must be there.
bool RecordArea(S s) { return s.Record && s.Area; }
// Paste depends on a record held by the clipboard, not on the selected item, so it can be enabled
// when Cut and Copy are grey.
bool Clipboard(S s) { return s.ClipboardRecord; }
// User palettes (ids from 1000 on) that the preferences hold can be edited.
bool EditablePalette(S s) { return s.PaletteExists && s.PaletteId >= FirstUserPaletteId; }
// Enables saving and removing the photo. Loading one uses Always instead, as it has to work while
// there is none yet.
bool Foto(S s) { return s.FotoData; }
// Enables playing and removing the voice memo; its submenu stays open to the user even when both
// entries are grey.
bool Audio(S s) { return s.AudioSamples; }
// The values 0, 1 and 2 in these three tests must equal the tags of the None, Name and Date rows,
// because the rows' handlers pass that tag to PSortTypeItemClick as the sort type. A new sort
// order needs a new test and a row with the same number.
bool SortNone(S s) { return s.SortType == 0; }
bool SortName(S s) { return s.SortType == 1; }
bool SortDate(S s) { return s.SortType == 2; }
// Independent of the sort type, hence a check entry of its own beside the three radio entries:
// Date and Reverse can both be marked.
bool SortReverse(S s) { return s.SortReverse; }
// One template gives a separate test for each area kind. The table needs this because a Checked
// test receives only the snapshot and not the row's tag, so the kind has to be fixed when the row
// is written.
template <int kind>
bool AddingKind(S s)
{
    // WorkAreaKind counts only while an area is being created; in other window states none of the
    // Add entries is marked. During creation at most one is, the entry whose kind equals
    // WorkAreaKind.
    return s.WindowState == wsCreatingArea && s.WorkAreaKind == kind;
}

// Wraps a handler without arguments in the signature shared by the table's handlers, dropping the
// int. The name is pasted in as a member call, so a row naming a handler that TMDIChild lacks does
// not compile.
#define CMD(handler) [](TMDIChild& w, int) { w.handler(); }
// Here the int matters: it is the index of the area to select. The row itself carries the tag 0,
// so the index has to come from whoever calls the handler.
#define SELECT_AREA [](TMDIChild& w, int index) { w.VAreasSelectAnyItemClick(index); }
// The int is the area kind, taken from the row's tag. The tag and the template argument of
// AddingKind in the same row must name the same kind, or the mark would appear on another entry
// than the one chosen.
#define ADD_AREA [](TMDIChild& w, int kind) { w.VAreasAddAnyItemClick(kind); }

// Short names that keep a table row on one line. They tell which pop-up menu a row belongs to: the
// tree's, the view's, or the one shown while an area is being drawn.
constexpr MenuPlace T = MenuPlace::Tree, V = MenuPlace::View, A = MenuPlace::Area;
// The kinds of row. MenuKind::Family has no short name and is written out in the two rows that use
// it, for choosing a palette and for choosing an area.
constexpr MenuKind I = MenuKind::Item, M = MenuKind::Submenu, C = MenuKind::Check, R = MenuKind::Radio,
                   Sep = MenuKind::Separator;

}  // namespace

// Builds the table on the first call and returns the same one from then on, so references and
// pointers to its rows stay valid. A row gives name, parent (null at the top level), menu, kind,
// caption, text id, tag, handler, enabling test and check test. A parent stands before the rows
// that name it, and the parent is matched by its name, so renaming one means changing its children
// too. Separators have an empty name and no handler. A submenu's own test does not replace those
// of its entries.
const std::vector<MenuItemDef>& ProjectMenuItems()
{
    // clang-format off
    static const std::vector<MenuItemDef> items = {
        // Tree pop-up menu.
        {"PRenameItem", nullptr, T, I, "Rename", 9910101, 0, CMD(PRenameItemClick), Item, nullptr},
        {"PAddQM2FilesItem", nullptr, T, I, "Add qm2/qm3 File(s)...", 9910111, 0, CMD(PAddQM2FilesItemClick), Always, nullptr},
        {"PFindQM2FilesItem", nullptr, T, I, "Search for qm2/qm3 files...", 9910121, 0, CMD(PFindQM2FilesItemClick), nullptr, nullptr, true, MenuDialog::CameraFilesChoice},
        {"PEditParamsItem", nullptr, T, I, "Edit parameters...", 9910131, 0, CMD(PEditParamsItemClick), Item, nullptr, true, MenuDialog::RecordParams},
        {"PAddToReportItem", nullptr, T, C, "Add to Report", 9910141, 0, CMD(PAddToReportItemClick), Record, InReport},
        {"", nullptr, T, Sep, "", 0, 0, nullptr, nullptr, nullptr},
        {"PRemoveItem", nullptr, T, I, "Remove", 9910201, 0, CMD(PRemoveItemClick), Movable, nullptr},
        {"PRemoveAllItem", nullptr, T, I, "Remove All", 9910301, 0, CMD(PRemoveAllItemClick), Nodes, nullptr},
        {"PRemoveSelectedItem", nullptr, T, I, "Remove Selected...", 9910351, 0, CMD(PRemoveSelectedItemClick), Nodes, nullptr, true, MenuDialog::RecordChoice},
        {"", nullptr, T, Sep, "", 0, 0, nullptr, nullptr, nullptr},
        {"PCreateFolderItem", nullptr, T, I, "Create Folder", 9910401, 0, CMD(PCreateFolderItemClick), Item, nullptr},
        {"PAddItem", nullptr, T, M, "Add", 9910501, 0, nullptr, Item, nullptr},
        {"PAddPlainTextItem", "PAddItem", T, I, "Text", 9910511, 0, CMD(PAddPlainTextItemClick), Item, nullptr},
        {"PAddRichTextItem", "PAddItem", T, I, "Rich Text", 9910521, 0, CMD(PAddRichTextItemClick), Item, nullptr},
        {"PAddFileLinkItem", "PAddItem", T, I, "File", 9910531, 0, CMD(PAddFileLinkItemClick), Item, nullptr},
        {"PShowImagesItem", nullptr, T, I, "Show All Images", 9910551, 0, CMD(PShowImagesItemClick), Nodes, nullptr, true, MenuDialog::RecordChoice},
        {"", nullptr, T, Sep, "", 0, 0, nullptr, nullptr, nullptr},
        {"PCutItem", nullptr, T, I, "Cut", 9910611, 0, CMD(PCutItemClick), Movable, nullptr},
        {"PCopyItem", nullptr, T, I, "Copy", 9910621, 0, CMD(PCopyItemClick), Movable, nullptr},
        {"PPasteItem", nullptr, T, I, "Paste", 9910631, 0, CMD(PPasteItemClick), Clipboard, nullptr},
        {"", nullptr, T, Sep, "", 0, 0, nullptr, nullptr, nullptr},
        {"PFullExpandItem", nullptr, T, I, "Full Expand", 9910711, 0, CMD(PFullExpandItemClick), Nodes, nullptr},
        {"PFullCollapseItem", nullptr, T, I, "Full Collapse", 9910721, 0, CMD(PFullCollapseItemClick), Nodes, nullptr},
        {"PSortByItem", nullptr, T, M, "Sort By", 9910801, 0, nullptr, Always, nullptr},
        {"PSortNoneItem", "PSortByItem", T, R, "None", 9910811, 0, [](TMDIChild& w, int tag) { w.PSortTypeItemClick(std::uint8_t(tag)); }, nullptr, SortNone},
        {"PSortNameItem", "PSortByItem", T, R, "Name", 9910821, 1, [](TMDIChild& w, int tag) { w.PSortTypeItemClick(std::uint8_t(tag)); }, nullptr, SortName},
        {"PSortDateItem", "PSortByItem", T, R, "Date", 9910831, 2, [](TMDIChild& w, int tag) { w.PSortTypeItemClick(std::uint8_t(tag)); }, nullptr, SortDate},
        {"", "PSortByItem", T, Sep, "", 0, 0, nullptr, nullptr, nullptr},
        {"PSortReverseItem", "PSortByItem", T, C, "Reverse", 9910841, 0, CMD(PSortReverseItemClick), nullptr, SortReverse},

        // View pop-up menu: View.
        {"VViewItem", nullptr, V, M, "View", 9911001, 0, nullptr, Always, nullptr},
        {"VViewZoomInItem", "VViewItem", V, I, "Zoom in", 9911101, 0, CMD(VViewZoomInItemClick), Always, nullptr},
        {"VViewZoomOutItem", "VViewItem", V, I, "Zoom out", 9911201, 0, CMD(VViewZoomOutItemClick), Always, nullptr},
        {"VViewZoom100Item", "VViewItem", V, I, "1:1", 9911301, 0, CMD(VViewZoom100ItemClick), Always, nullptr},
        {"VViewZoomFullItem", "VViewItem", V, I, "Full", 9911401, 0, CMD(VViewZoomFullItemClick), Always, nullptr},
        {"VViewZoomCenterItem", "VViewItem", V, I, "Center", 9911501, 0, CMD(VViewZoomCenterItemClick), Always, nullptr},
        {"VViewZoomAreaItem", "VViewItem", V, I, "Selected area", 9911601, 0, CMD(VViewZoomAreaItemClick), Area, nullptr},
        // Palette.
        {"VPaletteItem", nullptr, V, M, "Palette", 9911701, 0, nullptr, Always, nullptr},
        {"VPaletteSelectItem", "VPaletteItem", V, M, "Select", 9911711, 0, nullptr, Always, nullptr},
        {"VPaletteSelectAnyItem", "VPaletteSelectItem", V, MenuKind::Family, "", 0, 0, [](TMDIChild& w, int tag) { w.VPaletteSelectAnyItemClick(tag); }, nullptr, nullptr},
        {"VPaletteEditItem", "VPaletteItem", V, I, "Edit selected...", 9911721, 0, CMD(VPaletteEditItemClick), EditablePalette, nullptr},
        {"VPaletteAutoItem", "VPaletteItem", V, I, "Adjust", 9911731, 0, CMD(VPaletteAutoItemClick), Always, nullptr},
        {"VPaletteAutoGroupItem", "VPaletteItem", V, I, "Adjust group...", 9911741, 0, CMD(VPaletteAutoGroupItemClick), Always, nullptr, true, MenuDialog::RecordChoice},
        {"VPaletteCopyItem", "VPaletteItem", V, I, "Copy...", 9911751, 0, CMD(VPaletteCopyItemClick), Always, nullptr, true, MenuDialog::RecordChoice},
        {"VPalettePreviousItem", "VPaletteItem", V, I, "Previous", 0, 0, CMD(VPalettePreviousItemClick), nullptr, nullptr, false},
        {"VPaletteNextItem", "VPaletteItem", V, I, "Next", 0, 0, CMD(VPaletteNextItemClick), nullptr, nullptr, false},
        // Areas.
        {"VAreasItem", nullptr, V, M, "Areas", 9912001, 0, nullptr, Always, nullptr},
        {"VAreasSelectItem", "VAreasItem", V, M, "Select", 9912101, 0, nullptr, Areas, nullptr},
        {"VAreasSelectAnyItem", "VAreasSelectItem", V, MenuKind::Family, "", 0, 0, SELECT_AREA, nullptr, nullptr},
        {"VAreasUnselectItem", "VAreasItem", V, I, "Unselect", 9912201, 0, CMD(VAreasUnselectItemClick), Area, nullptr},
        {"VAreasVisibilityItem", "VAreasItem", V, M, "Visibility", 9912251, 0, nullptr, Areas, nullptr},
        {"VAreasVisibleItem", "VAreasVisibilityItem", V, C, "Selected", 9912261, 0, CMD(VAreasVisibleItemClick), Area, VisibleArea},
        {"VAreasShowAllItem", "VAreasVisibilityItem", V, I, "Show all", 9912271, 0, CMD(VAreasShowAllItemClick), Areas, nullptr},
        {"VAreasHideAllItem", "VAreasVisibilityItem", V, I, "Hide all", 9912281, 0, CMD(VAreasHideAllItemClick), Areas, nullptr},
        {"VAreasAddItem", "VAreasItem", V, M, "Add", 9912301, 0, nullptr, Always, nullptr},
        {"VAreasAddPointItem", "VAreasAddItem", V, R, "Point", 9912311, AREA_POINT, ADD_AREA, nullptr, AddingKind<AREA_POINT>},
        {"VAreasAddLineItem", "VAreasAddItem", V, R, "Line", 9912321, AREA_LINE, ADD_AREA, nullptr, AddingKind<AREA_LINE>},
        {"VAreasAddRectangleItem", "VAreasAddItem", V, R, "Rectangle", 9912331, AREA_RECTANGLE, ADD_AREA, nullptr, AddingKind<AREA_RECTANGLE>},
        {"VAreasAddSquareItem", "VAreasAddItem", V, R, "Square", 9912341, AREA_SQUARE, ADD_AREA, nullptr, AddingKind<AREA_SQUARE>},
        {"VAreasAddEllipseItem", "VAreasAddItem", V, R, "Ellipse", 9912351, AREA_ELLIPSE, ADD_AREA, nullptr, AddingKind<AREA_ELLIPSE>},
        {"VAreasAddCircleItem", "VAreasAddItem", V, R, "Circle", 9912361, AREA_CIRCLE, ADD_AREA, nullptr, AddingKind<AREA_CIRCLE>},
        {"VAreasAddPolygonItem", "VAreasAddItem", V, R, "Polygon", 9912371, AREA_POLYGON, ADD_AREA, nullptr, AddingKind<AREA_POLYGON>},
        {"VAreasCopyItem", "VAreasItem", V, M, "Copy", 9912801, 0, nullptr, nullptr, nullptr},
        {"VAreasCopySelectedItem", "VAreasCopyItem", V, I, "Selected area...", 9912811, 0, CMD(VAreasCopySelectedItemClick), Area, nullptr, true, MenuDialog::RecordChoice},
        {"VAreasCopyAllItem", "VAreasCopyItem", V, I, "All areas...", 9912821, 0, CMD(VAreasCopyAllItemClick), Areas, nullptr, true, MenuDialog::RecordChoice},
        {"VAreasEnterAreaItem", "VAreasItem", V, I, "Enter area...", 9912401, 0, CMD(VAreasEnterAreaItemClick), Always, nullptr, true, MenuDialog::EditArea},
        {"VAreasEditSelectedItem", "VAreasItem", V, I, "Edit selected...", 9912501, 0, CMD(VAreasEditSelectedItemClick), Area, nullptr, true, MenuDialog::EditArea},
        {"", "VAreasItem", V, Sep, "", 0, 0, nullptr, nullptr, nullptr},
        {"VAreasRemoveItem", "VAreasItem", V, I, "Remove", 9912601, 0, CMD(VAreasRemoveItemClick), Area, nullptr},
        {"VAreasRemoveFromImagesItem", "VAreasItem", V, I, "Remove from images...", 9912611, 0, CMD(VAreasRemoveFromImagesItemClick), Area, nullptr, true, MenuDialog::RecordChoice},
        {"VAreasRemoveAllItem", "VAreasItem", V, I, "Remove all", 9912701, 0, CMD(VAreasRemoveAllItemClick), Areas, nullptr},
        {"VAreasRemoveAllFromImagesItem", "VAreasItem", V, I, "Remove all from images...", 9912711, 0, CMD(VAreasRemoveAllFromImagesItemClick), AnyNode, nullptr, true, MenuDialog::RecordChoice},
        {"", "VAreasItem", V, Sep, "", 0, 0, nullptr, nullptr, nullptr},
        {"VAreasCalibrateItem", "VAreasItem", V, I, "Area calibration ...", 9912901, 0, CMD(VAreasCalibrateItemClick), Area, nullptr, true, MenuDialog::AreaCalibrate},
        {"VAreasSampleItem", "VAreasItem", V, I, "Set line length...", 9912931, 0, CMD(VAreasSampleItemClick), LineArea, nullptr, true, MenuDialog::LineLength},
        {"VAreasReduceImageItem", "VAreasItem", V, I, "Reduce image to area", 9912951, 0, CMD(VAreasReduceImageItemClick), RectangleArea, nullptr},
        // Tools.
        {"VToolsItem", nullptr, V, M, "Tools", 9914201, 0, nullptr, nullptr, nullptr},
        {"VToolsFireAnalysysItem", "VToolsItem", V, I, "Fire Analysys", 9914211, 0, CMD(VToolsFireAnalysysItemClick), SeqIdle, nullptr, true, MenuDialog::FireAnalysis},
        // Image.
        {"VImageItem", nullptr, V, M, "Image", 9913001, 0, nullptr, Always, nullptr},
        {"VImageMeasureParamsItem", "VImageItem", V, M, "Measure params", 9913051, 0, nullptr, Always, nullptr},
        {"VImageMeasureParamsEditItem", "VImageMeasureParamsItem", V, I, "Edit...", 9913061, 0, CMD(VImageMeasureParamsEditItemClick), Always, nullptr, true, MenuDialog::MeasureParams},
        {"VImageMeasureParamsCopyItem", "VImageMeasureParamsItem", V, I, "Copy...", 9913071, 0, CMD(VImageMeasureParamsCopyItemClick), Always, nullptr, true, MenuDialog::RecordChoice},
        {"VImageSequenceItem", "VImageItem", V, M, "Sequence", 9914001, 0, nullptr, Seq, nullptr},
        {"VImageSequencePlayItem", "VImageSequenceItem", V, I, "Play", 9914011, 0, CMD(VImageSequencePlayItemClick), SeqIdle, nullptr},
        {"VImageSequenceStopItem", "VImageSequenceItem", V, I, "Stop", 9914021, 0, CMD(VImageSequenceStopItemClick), SeqPlaying, nullptr},
        {"VImageSequencePreviousItem", "VImageSequenceItem", V, I, "Previous frame", 9914031, 0, CMD(VImageSequencePreviousItemClick), SeqPrevious, nullptr},
        {"VImageSequenceNextItem", "VImageSequenceItem", V, I, "Next frame", 9914041, 0, CMD(VImageSequenceNextItemClick), SeqNext, nullptr},
        {"VImageSequenceCopySelItem", "VImageSequenceItem", V, I, "Copy selected frame", 9914051, 0, CMD(VImageSequenceCopySelItemClick), SeqIdle, nullptr},
        {"VImageSequenceCopyAllItem", "VImageSequenceItem", V, I, "Copy all frames", 9914061, 0, CMD(VImageSequenceCopyAllItemClick), SeqIdle, nullptr},
        {"VImageSequenceRemoveItem", "VImageSequenceItem", V, I, "Remove frame", 9914071, 0, CMD(VImageSequenceRemoveItemClick), SeqIdle, nullptr},
        {"VImageFotoItem", "VImageItem", V, M, "Photo", 9913851, 0, nullptr, Always, nullptr},
        {"VImageFotoLoadItem", "VImageFotoItem", V, I, "Load from file...", 9913861, 0, CMD(VImageFotoLoadItemClick), Always, nullptr},
        {"VImageFotoSaveItem", "VImageFotoItem", V, I, "Save to file...", 9913871, 0, CMD(VImageFotoSaveItemClick), Foto, nullptr},
        {"VImageFotoRemoveItem", "VImageFotoItem", V, I, "Remove", 9913881, 0, CMD(VImageFotoRemoveItemClick), Foto, nullptr},
        {"VImageAudioItem", "VImageItem", V, M, "Voice memo", 9913801, 0, nullptr, Always, nullptr},
        {"VImageAudioPlayItem", "VImageAudioItem", V, I, "Play", 9913811, 0, CMD(VImageAudioPlayItemClick), Audio, nullptr},
        {"VImageAudioRemoveItem", "VImageAudioItem", V, I, "Remove", 9913821, 0, CMD(VImageAudioRemoveItemClick), Audio, nullptr},
        {"", "VImageItem", V, Sep, "", 0, 0, nullptr, nullptr, nullptr},
        {"VImageHistogramItem", "VImageItem", V, M, "Histogram", 9913101, 0, nullptr, Always, nullptr},
        {"VImageHistogramFullItem", "VImageHistogramItem", V, I, "Full image...", 9913111, 0, CMD(VImageHistogramFullItemClick), Always, nullptr, true, MenuDialog::HistogramWindow},
        {"VImageHistogramAreaItem", "VImageHistogramItem", V, I, "Selected area...", 9913121, 0, CMD(VImageHistogramAreaItemClick), Area, nullptr, true, MenuDialog::HistogramWindow},
        {"VImageTrendItem", "VImageItem", V, M, "Trend graph", 9913201, 0, nullptr, Always, nullptr},
        {"VImageTrendFullItem", "VImageTrendItem", V, I, "Full image...", 9913211, 0, CMD(VImageTrendFullItemClick), Nodes, nullptr, true, MenuDialog::TrendOverRecords},
        {"VImageTrendAreaItem", "VImageTrendItem", V, I, "Selected area...", 9913221, 0, CMD(VImageTrendAreaItemClick), NodesArea, nullptr, true, MenuDialog::TrendOverRecords},
        {"VImageTrendSequenceItem", "VImageTrendItem", V, M, "Sequence", 9914101, 0, nullptr, Seq, nullptr},
        {"VImageTrendSequenceFullItem", "VImageTrendSequenceItem", V, I, "Full image...", 9914111, 0, CMD(VImageTrendSequenceFullItemClick), SeqIdle, nullptr, true, MenuDialog::TrendWindow},
        {"VImageTrendSequenceAreaItem", "VImageTrendSequenceItem", V, I, "Selected Area...", 9914121, 0, CMD(VImageTrendSequenceAreaItemClick), SeqIdleArea, nullptr, true, MenuDialog::TrendWindow},
        {"VImageShowLineItem", "VImageItem", V, I, "Line graph...", 9913301, 0, CMD(VImageShowLineItemClick), LineArea, nullptr, true, MenuDialog::LineWindow},
        {"VImageDataTableItem", "VImageItem", V, I, "Data table...", 9913501, 0, CMD(VImageDataTableItemClick), Always, nullptr, true, MenuDialog::DataTable},
        {"VImageDetailsItem", "VImageItem", V, I, "Details...", 9913401, 0, CMD(VImageDetailsItemClick), Always, nullptr, true, MenuDialog::ScanDetails},
        {"", "VImageItem", V, Sep, "", 0, 0, nullptr, nullptr, nullptr},
        {"VImageTransformItem", "VImageItem", V, M, "Transformation", 9913521, 0, nullptr, Always, nullptr},
        {"VImageTransformFlipItem", "VImageTransformItem", V, M, "Flip", 9913531, 0, nullptr, nullptr, nullptr},
        {"VImageTransformFlipHItem", "VImageTransformFlipItem", V, I, "Horizontally", 9913541, 0, CMD(VImageTransformFlipHItemClick), nullptr, nullptr},
        {"VImageTransformFlipVItem", "VImageTransformFlipItem", V, I, "Vertically", 9913551, 0, CMD(VImageTransformFlipVItemClick), nullptr, nullptr},
        {"VImageTransformRotateItem", "VImageTransformItem", V, M, "Rotate", 9913561, 0, nullptr, nullptr, nullptr},
        {"VImageTransformRotateLItem", "VImageTransformRotateItem", V, I, "Left", 9913571, 0, CMD(VImageTransformRotateLItemClick), nullptr, nullptr},
        {"VImageTransformRotateRItem", "VImageTransformRotateItem", V, I, "Right", 9913581, 0, CMD(VImageTransformRotateRItemClick), nullptr, nullptr},
        {"VImageRawCorrectionItem", "VImageItem", V, I, "Raw data correction...", 9913601, 0, CMD(VImageRawCorrectionItemClick), Always, nullptr, false, MenuDialog::UserCorrection},
        {"VImageDataAverageItem", "VImageItem", V, I, "Image averaging...", 9913701, 0, CMD(VImageDataAverageItemClick), Always, nullptr, true, MenuDialog::RecordChoice},
        {"VImageMergeItem", "VImageItem", V, I, "Image merge...", 9913751, 0, CMD(VImageMergeItemClick), Always, nullptr, true, MenuDialog::ImageMerge},
        // Service.
        {"VServiceItem", nullptr, V, M, "Service", 9913901, 0, nullptr, nullptr, nullptr},
        {"VServiceImageItem", "VServiceItem", V, M, "Image", 9913911, 0, nullptr, nullptr, nullptr},
        {"VServiceImageNewImageItem", "VServiceImageItem", V, I, "New image...", 113131, 0, CMD(VServiceImageNewImageItemClick), Always, nullptr, true, MenuDialog::RecordChoice},
        {"VServiceImageEditCalibItem", "VServiceImageItem", V, I, "Edit calib params...", 9913921, 0, CMD(VServiceImageCalibEditItemClick), Record, nullptr, true, MenuDialog::CalibEditor},
        {"VServiceImageCopyCalibItem", "VServiceImageItem", V, I, "Copy calib params...", 9913931, 0, CMD(VServiceImageCalibCopyItemClick), Record, nullptr, true, MenuDialog::RecordChoice},
        {"VServiceImageChangeCalibItem", "VServiceImageItem", V, I, "Change calib && draw area trend (all frames)...", 113141, 0, CMD(VServiceImageChangeCalibItemClick), RecordArea, nullptr, true, MenuDialog::CalibChange},
        {"VServiceImageScanCalibItem", "VServiceImageItem", V, I, "Scan AOpt and ACas (all frames)...", 113151, 0, CMD(VServiceImageScanCalibItemClick), RecordArea, nullptr, true, MenuDialog::TrendAverages},
        {"VServiceImageSequenceNETDItem", "VServiceImageItem", V, I, "Calculate NETD from sequence", 113161, 0, CMD(VServiceImageSequenceNETDItemClick), Seq3Area, nullptr, true, MenuDialog::FramesRange},
        {"VServiceImageCreateSequenceItem", "VServiceImageItem", V, I, "Create sequence...", 113171, 0, CMD(VServiceImageCreateSequenceItemClick), Always, nullptr, true, MenuDialog::RecordChoice},
        {"VServiceAreasItem", "VServiceItem", V, M, "Areas", 9913941, 0, nullptr, nullptr, nullptr},
        {"VServiceAreasCalcNETDItem", "VServiceAreasItem", V, I, "Calculate NETD", 9913951, 0, CMD(VServiceAreasCalcNETDItemClick), Always, nullptr},
        {"", "VServiceItem", V, Sep, "", 0, 0, nullptr, nullptr, nullptr},
        {"VServiceFunc1Item", "VServiceItem", V, I, "Func.1 (export data to .csv)", 0, 0, CMD(VServiceFunc1ItemClick), nullptr, nullptr},
        {"VServiceFunc2Item", "VServiceItem", V, I, "Func.2 (TCas <=> TOpt)", 0, 0, CMD(VServiceFunc2ItemClick), nullptr, nullptr},
        {"VServiceFunc3Item", "VServiceItem", V, I, "Func.3 (recalculate to NucLevel=16384)", 0, 0, CMD(VServiceFunc3ItemClick), nullptr, nullptr},
        {"VServiceFunc4Item", "VServiceItem", V, I, "Func.4", 0, 0, CMD(VServiceFunc4ItemClick), nullptr, nullptr},
        {"VServiceFunc5Item", "VServiceItem", V, I, "Func.5", 0, 0, CMD(VServiceFunc5ItemClick), nullptr, nullptr},

        // Area pop-up menu (while an area is being drawn).
        {"ACompleteItem", nullptr, A, I, "Complete", 9916011, 0, CMD(ACompleteItemClick), nullptr, nullptr},
        {"ABackItem", nullptr, A, I, "Back", 9916021, 0, CMD(ABackItemClick), nullptr, nullptr},
        {"ACancelItem", nullptr, A, I, "Cancel", 9916031, 0, CMD(ACancelItemClick), nullptr, nullptr},
    };
    // clang-format on
    return items;
}

#undef CMD
#undef ADD_AREA

// Ties the window's controls, menu entries and dialogs to the ids of their language texts. Ids for
// the rich text controls and the dialogs are computed from their order, and menu captions come
// from ProjectMenuItems; the others are written out.
const std::vector<WindowText>& ProjectWindowTexts()
{
    using P = TextProperty;
    // The list needs loops as well as fixed rows, so a lambda called on the spot fills it. It runs
    // once, on the first call; it must not lead back into ProjectWindowTexts, as the static is
    // still being initialised then.
    static const std::vector<WindowText> texts = [] {
        // A control may stand here more than once, with one row for each property: FileLinkOpenBtn
        // has a caption and a hint with different ids. Rows for P::Cell carry a fourth value, 0 to
        // 4, that tells the cells of the same grid apart.
        std::vector<WindowText> t = {
            {"TreeView", P::Hint, 9901016},
            {"RDateTimePanel", P::Hint, 9901026},
            {"ProjectSummaryPanel", P::Caption, 9902015},
            {"ProjectStringGrid", P::Hint, 9902016},
            {"ProjectStringGrid", P::Cell, 9902025, 0},
            {"ProjectStringGrid", P::Cell, 9902035, 1},
            {"ProjectStringGrid", P::Cell, 9902045, 2},
            {"ProjectStringGrid", P::Cell, 9902055, 3},
            {"ProjectStringGrid", P::Cell, 9902065, 4},
            {"ScanPaintBox", P::Hint, 9903016},
            {"SeqPlayBtn", P::Hint, 9903106},
            {"SeqStopBtn", P::Hint, 9903116},
            {"SeqPrevBtn", P::Hint, 9903126},
            {"SeqNextBtn", P::Hint, 9903136},
            {"SeqPaintBox", P::Hint, 9903146},
            {"SeqDeleteBtn", P::Hint, 9903156},
            {"SeqPosPanel", P::Hint, 9903166},
            {"SeqTimePanel", P::Hint, 9903176},
            {"SeqSpeedFreqCB", P::Hint, 9903186},
            {"SeqCopyBtn", P::Hint, 9903196},
            {"PlainTextMemo", P::Hint, 9905016},
            {"PlainTextOpenBtn", P::Hint, 9905024},
            {"PlainTextSaveBtn", P::Hint, 9905034},
            {"PlainTextCutBtn", P::Hint, 9905044},
            {"PlainTextCopyBtn", P::Hint, 9905054},
            {"PlainTextPasteBtn", P::Hint, 9905064},
            {"PlainTextFontColorBtn", P::Hint, 9905074},
            {"PlainTextBackColorBtn", P::Hint, 9905084},
            {"FileLinkPanel", P::Hint, 9906016},
            {"FileLinkNameLabel", P::Caption, 9906025},
            {"FileLinkNamePanel", P::Hint, 9906026},
            {"FileLinkNotExistsLabel", P::Caption, 9906036},
            {"FileLinkOpenBtn", P::Caption, 9906043},
            {"FileLinkOpenBtn", P::Hint, 9906044},
            {"FileLinkChangeBtn", P::Caption, 9906053},
            {"FileLinkChangeBtn", P::Hint, 9906054},
            {"FileLinkExplorerBtn", P::Caption, 9906063},
            {"FileLinkExplorerBtn", P::Hint, 9906064},
        };
        // The order is part of the data: a name's position decides its id in the loop below.
        // Inserting or moving a name shifts the ids of those after it, so they would show each
        // other's hints.
        const char* const rich[] = {"RichTextEdit",           "RichTextOpenBtn",       "RichTextSaveBtn",
                                    "RichTextPrintBtn",       "RichTextUndoBtn",       "RichTextCutBtn",
                                    "RichTextCopyBtn",        "RichTextPasteBtn",      "RichTextLeftAlignBtn",
                                    "RichTextCenterAlignBtn", "RichTextRightAlignBtn", "RichTextBulletsBtn",
                                    "RichTextBoldBtn",        "RichTextItalicBtn",     "RichTextUnderlineBtn",
                                    "RichTextFontColorBtn",   "RichTextBackColorBtn"};
        int id = 9907016;
        // The first step is 8 and the later ones 10: 9907016 for RichTextEdit, then 9907024,
        // 9907034 and so on up to 9907174 for RichTextBackColorBtn, the seventeenth name.
        for (const char* name : rich) {
            t.push_back({name, P::Hint, id});
            // The editor's hint ends in 6, the buttons' in 4.
            id += id == 9907016 ? 8 : 10;
        }
        // Written out because these ids end in 6 again: the loop leaves id at 9907184, while this
        // control needs 9907186.
        t.push_back({"RichTextFontNamesCB", P::Hint, 9907186});
        t.push_back({"RichTextFontSizeEdit", P::Hint, 9907196});
        t.push_back({"RichTextRulerPanel", P::Hint, 9907206});
        // Captions are taken from the menu table itself, so a new menu row with a text id gets its
        // translation without a second entry here.
        for (const MenuItemDef& item : ProjectMenuItems()) {
            // A text id of 0 marks rows without a language text: separators, the two family rows,
            // the previous and next palette entries and the numbered service functions.
            if (item.TextId == 0) continue;
            t.push_back({item.Name, P::MenuCaption, item.TextId});
        }
        // As with the rich text names, the order fixes the ids, so a new dialog belongs at the
        // end.
        const char* const dialogs[] = {"RichTextOpenDialog", "RichTextSaveDialog", "PlainTextOpenDialog",
                                       "PlainTextSaveDialog", "QM2OpenDialog"};
        // Starts a new range; the value left over from the rich text loop must not carry on here.
        id = 9915017;
        for (const char* name : dialogs) {
            // A dialog takes two ids, title and filter, 10 apart, and the next dialog starts 20
            // later. RichTextOpenDialog gets 9915017 and 9915027, RichTextSaveDialog 9915037 and
            // 9915047, and QM2OpenDialog, the fifth, 9915097 and 9915107.
            t.push_back({name, P::DialogTitle, id});
            t.push_back({name, P::DialogFilter, id + 10});
            id += 20;
        }
        return t;
    }();
    return texts;
}

// Works out the state of one row from the snapshot alone and changes nothing. The parent is not
// consulted: the Copy submenu under Areas has no test and comes out enabled even when both of its
// entries are grey.
MenuItemState EvaluateMenuItem(const MenuItemDef& item, const MenuSnapshot& state)
{
    // A missing test means enabled and unchecked, so the null has to be caught before the call.
    // For PSortNameItem with SortType 1 the missing Enabled gives true and SortName gives true, so
    // the entry is enabled and marked.
    return {item.Enabled ? item.Enabled(state) : true, item.Checked ? item.Checked(state) : false};
}

// Looks a row up by its exact name, including case, by walking the table from the start. The
// pointer leads into the static table, so the caller does not own it and may keep it.
const MenuItemDef* FindMenuItem(const std::string& name)
{
    for (const MenuItemDef& item : ProjectMenuItems())
        if (name == item.Name) return &item;
    // An unknown name is an ordinary outcome, not an error, so callers have to test for null
    // before using the row.
    return nullptr;
}
