#pragma once
// How windows make themselves known to one another. The main window installs
// what project windows ask of it; every other window installs its entries
// when it is built and removes them when it goes. Callers run whatever is
// installed, in the fixed orders below; a window not built yet is skipped.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "core/settings/PreferenceBlocks.h"

class TBitmap;
struct FileDialogOptions;
class TForm;
class TImageList;
class TMDIChild;
class VArea;
class VCalib;
class VMeasureParams;
class VQuirnRecord;
class VRecord;
class VRecordInfo;
struct TRect;
struct VHistogramHolder;
struct VLineHolder;
struct VTrendHolder;
struct VTrendSettings;

// What the area-calibration dialog answers: the signed offset of the raw
// samples and whether a corrected copy is to be made.
struct AreaCalibration {
    int Offset = 0;
    bool MakeCopy = false;
};

// What the user-correction dialog answers: the offset of the tab shown when
// OK was pressed, and nothing of the other tab's value. A temperature offset
// is a difference in kelvins (degrees Celsius), whatever unit it was typed in.
struct UserCorrectionChoice {
    bool Temperature = false;  // the Temperature tab: Kelvins, else RawCodes
    float Kelvins = 0;
    int RawCodes = 0;
};

// The three option switches of the record-choice dialog: Second lets the
// user choose several records, Third shows the project's folders and lists
// one folder; First changes nothing in the dialog.
struct RecordChoiceFlags {
    bool First = false, Second = false, Third = false;
};

// Windows that follow the active project window's selected record, in the
// order a project window's refresh calls them.
enum class RecordWindow {
    ShowParams,
    Palette,
    Measure,
    FotoPreview,
    VoiceMemo,
    SelectArea,
    FilterBrowser,
    Count
};

// The orders in which the record windows refresh: a project window's
// refresh, the main window when the active window changes, and the main
// window's refresh of everything.
enum class RecordRefreshOrder {
    ProjectWindow,
    ActiveWindowChange,
    RefreshAll
};

// Windows with periodic work on the main window's global timer, in tick order.
enum class TickWindow {
    DataTable,
    SelectRecord,
    GetTemp,
    ReportWizard,
    VoiceMemo,
    ImageMerge,
    DeviceSettings,
    SDFilesBrowser,
    Recording,
    QM2Connect,
    AlarmMessage,
    Count
};
// The window's global name ("DataTableForm").
const char* TickWindowName(TickWindow window);
// False for the windows ticked while hidden too.
bool TickOnlyWhileVisible(TickWindow window);

// The windows with texts of their own, in the order the main window has
// them re-text themselves after a language change (project windows follow).
// Windows without texts of their own have no entry.
enum class LanguageWindow {
    Environment,
    About,
    EditPalette,
    Palette,
    SelectArea,
    ShowParams,
    EditArea,
    Security,
    SelectRecord,
    FilterBrowser,
    EditFilter,
    PictureProperties,
    Histogram,
    ShowLine,
    TrendGraph,
    PrintPreview,
    PrintProperties,
    CustomToolBar,
    ScanDetails,
    ExportText,
    DataTable,
    UserCorrection,
    GetTemp,
    AreaCalibrate,
    Shortcuts,
    SetDistanceSample,
    ReportWizard,
    QM2Connect,
    MeasureParams,
    DeviceParams,
    Measure,
    FotoPreview,
    VoiceMemo,
    ExportAvi,
    FireAnalysys,
    CamFilesSelect,
    ImageMerge,
    RecordName,
    ImageAdjust,
    WorkspaceSize,
    DeviceConfig,
    RecordParams,
    RecordParamEdit,
    Alarms,
    DeviceSettings,
    Cursors,
    SDFilesBrowser,
    ChooseOutput,
    Recording,
    AlarmMessage,
    Count
};

// What a project window asks of the main window. Without them a stored
// password cannot be confirmed (the answer is "cancelled") and the refreshes
// do nothing.
struct TMainWindowHooks {
    // 1 correct, 2 cancelled, 3 wrong.
    std::function<int()> AskPassword;
    // Rebuilds the recent-file items of the File menu.
    std::function<void()> RefreshOpenedFile;
    // Recomputes the main menu and tool bar.
    std::function<void()> RefreshMenu;
    // When set, a window whose file cannot be loaded hands the file's name
    // and why it is no project (empty when that is not the reason) here
    // instead of showing a message: the main window tells the failures of
    // several files at once in one message.
    std::function<void(const std::string& fileName, const std::string& reason)> OpenFailed;
    // The status bar's text; empty clears it.
    std::function<void(const std::string& text)> SetStatusText;
    // The record-choice dialog over the window's tree: the chosen records in
    // the dialog's order (the project keeps owning them), or nothing when
    // cancelled. Without it every choice counts as cancelled.
    std::function<std::optional<std::vector<VRecord*>>(TMDIChild& window, RecordChoiceFlags flags)> SelectRecords;
    // The read-only details of one thermogram, shown modally. Without it the
    // details command does nothing.
    std::function<void(const VQuirnRecord& record)> ShowScanDetails;
    // The camera-file choice over what a folder search found: leaves in names
    // the files to add; false when cancelled. Without it a search adds nothing.
    std::function<bool(const std::string& folder, std::vector<std::string>& names)> SelectCameraFiles;
    // The active project window, null when there is none or the active
    // child is no project window. Without it no window is active.
    std::function<TMDIChild*()> ActiveProjectWindow;
    // The open project windows in the main window's order. Without it no
    // project is open.
    std::function<std::vector<TMDIChild*>()> ProjectWindows;
    // Refreshes the tool windows and then every project window with
    // rfRefreshAll, after a change that other windows may show.
    std::function<void()> RefreshAll;
    // The user-correction dialog: the offset of the tab it showed, or
    // nothing when cancelled.
    std::function<std::optional<UserCorrectionChoice>()> UserCorrection;
    // The line-length dialog, opened on a length in millimetres: the length
    // the user confirmed (0.1..100000 mm), or nothing when cancelled.
    std::function<std::optional<float>(float millimetres)> LineLength;
    // The area editor over an image rectangle: a new area (edit false) or
    // a change of area; false when cancelled, area then unchanged.
    std::function<bool(VArea& area, const TRect& image, bool edit)> EditArea;
    // The area-calibration dialog for record and the area's measured
    // temperature, or nothing when cancelled.
    std::function<std::optional<AreaCalibration>(VQuirnRecord& record, float measured)> AreaCalibrate;
    // The fire analysis of a sequence, shown modally.
    std::function<void(VQuirnRecord& record)> FireAnalysis;
    // The image merge window over the active project window, shown modally.
    std::function<void()> ImageMerge;
    // The palette editor on one palette entry (colours, name, identifier),
    // modal: true after OK with the edited entry written back, false when
    // cancelled (entry unchanged). palettes is the list the entry belongs to
    // (or will join); an identifier that another palette of it uses is
    // refused. Without it no palette can be edited and the settings dialog's
    // New, Copy and Edit buttons stay disabled.
    std::function<bool(PaletteEntry& entry, const std::vector<PaletteEntry>& palettes)> EditPalette;
    // The filter-matrix editor on the three user kernels, modal: true after
    // OK with the kernels written back, false when cancelled. Without it the
    // settings dialog's filter button stays disabled.
    std::function<bool(FilterKernel (&kernels)[3])> EditFilterKernels;
    // The icons of the min/max markers that each new window draws with;
    // none: the windows draw no markers.
    const TImageList* TempIcons = nullptr;
    // The main window's icon list (view/draw/MainIcons.h); none before the
    // main window exists.
    const TImageList* Icons = nullptr;
    // The main window's box marks (view/draw/BoxIcons.h); none before the
    // main window exists.
    const TImageList* Boxes = nullptr;
    // The measurement-parameters dialog over a copy of a record's
    // parameters; false when cancelled, params then unchanged.
    std::function<bool(VMeasureParams& params)> MeasureParams;
    // The histogram, line-profile and trend windows over what their holders
    // hold, shown modally; installed by those windows. The trend window
    // starts from settings when given (limits, entry range, switches and
    // series, kept inside the data) and gives them back as the user left them.
    std::function<void()> HistogramWindow;
    std::function<void()> LineWindow;
    std::function<void(VTrendSettings* settings)> TrendWindow;
    // The main window's save dialog of text exports; none before the main
    // window exists (the exports then use the same design options).
    const FileDialogOptions* ExportSaveDialog = nullptr;
    // The data table of a thermogram's current frame, shown modally.
    std::function<void(VQuirnRecord& record)> DataTable;
    // The record-parameters dialog over a copy of an item's header: false
    // when cancelled, info then unchanged.
    std::function<bool(VRecordInfo& info)> RecordParams;
    // The File New command: a new project window, or none when the password
    // lock refused it. Without it no project can be made.
    std::function<TMDIChild*()> FileNew;
    // The bytes all open project windows hold in memory. Without it: 0.
    std::function<std::int64_t()> ProjectsMemorySize;
    // The calibration editor, modal over a copy of a calibration: true after
    // OK with the calibration written back and copyParams set to the
    // editor's "Copy parameters" box; false when cancelled, both unchanged.
    // Without it no calibration can be edited.
    std::function<bool(VCalib& calib, bool& copyParams)> EditCalib;
    // The frame-range dialog over a sequence of frameCount frames, opened on
    // first and count under the caption the caller gives: false when
    // cancelled, both then unchanged.
    std::function<bool(const std::string& caption, int& first, int& count, int frameCount)> FramesRange;
    // The trend window's text export of what it holds, with the settings the
    // user last left it with; false when the file cannot be written.
    std::function<bool(const std::string& fileName)> TrendExportText;
    // The trend window's averages of all its entries, one decimal in the
    // display unit, appended as a fresh showing lists them, without showing
    // the window.
    std::function<void(std::vector<std::string>& lines)> TrendAverages;
};

// What a record window shows its values from, as bytes to compare: values
// appended one by one (never whole structures, whose padding is undefined).
class TWindowInputs {
public:
    template <typename T>
        requires std::is_arithmetic_v<T> || std::is_pointer_v<T> || std::is_enum_v<T>
    TWindowInputs& operator<<(T value)
    {
        bytes_.append(reinterpret_cast<const char*>(&value), sizeof value);
        return *this;
    }
    friend bool operator==(const TWindowInputs&, const TWindowInputs&) = default;

private:
    std::string bytes_;
};

class TWindowRegistry {
public:
    TMainWindowHooks Main;

    // An empty function removes the window's entry. With inputs, a project
    // window's refresh (the ProjectWindow order, run for every frame of a
    // playback) leaves the window alone while its inputs are the same as at
    // its last refresh through here; the other orders always refresh it.
    void SetRecordRefresh(RecordWindow window, std::function<void()> refreshRecord,
                          std::function<TWindowInputs()> inputs = {});
    void RefreshRecordWindows(RecordRefreshOrder order = RecordRefreshOrder::ProjectWindow);

    // The voice-memo panel's play command: shows the panel when hidden and
    // plays the selected record's memo. Installed by the panel.
    std::function<void()> PlayVoiceMemo;
    // The measurement panel's read-out of the cursor, run by a project window
    // on every mouse move over its thermogram. Installed by the panel.
    std::function<void()> RefreshCursor;

    // The full-screen preview, installed by its window: whether it is
    // visible, and an image with its zoom code (0 whole, 1 centre half,
    // 2 centre quarter) to fit to the screen and paint at once. The camera
    // window hands it every live frame while it is visible.
    std::function<bool()> ScreenPreviewVisible;
    // Shows or hides it (the camera window's full-screen button).
    std::function<void(bool visible)> ScreenPreviewSetVisible;
    std::function<void(const TBitmap& image, byte zoomCode)> ScreenPreviewShow;

    // `window` decides visibility for the windows ticked only while visible;
    // an empty operation removes the entry.
    void SetTickOperation(TickWindow window, TForm* form, std::function<void()> operation);
    void RunTickOperations();

    // A window joins the language change with one call when it is built:
    // SetLanguageWindow(LanguageWindow::X, this, [this] { ApplyLanguage(); }).
    // The entry goes by itself when the form is destroyed.
    void SetLanguageWindow(LanguageWindow window, TForm* form, std::function<void()> applyLanguage);
    // Every installed window's language routine, in LanguageWindow order,
    // each window then grown to its captions.
    void ApplyLanguageWindows();

    // The windows whose position the settings keep, layout entries
    // 1..WindowLayoutCount - 1 (entry 0 is the main window).
    void SetLayoutWindow(int entry, TForm* window);
    TForm* LayoutWindow(int entry) const;

    // Main-menu commands that other windows carry out (printing, exports,
    // dialogs), by the item's component name ("FilePrintItem"). The item
    // stays disabled until its command is installed; an empty function
    // removes it.
    void SetMainCommand(const std::string& item, std::function<void()> command);
    const std::function<void()>* MainCommand(const std::string& item) const;

    // Where the histogram, trend and line-profile windows take their data
    // (view/GraphData.h); null until the window installs its holder, and the
    // project window's graph commands hand over nothing without one.
    VHistogramHolder* Histogram = nullptr;
    VTrendHolder* Trend = nullptr;
    VLineHolder* LineProfile = nullptr;

    // Forgets every entry (the main window going, a test ending).
    void Clear();

private:
    struct TickSlot {
        TForm* form = nullptr;
        std::function<void()> operation;
    };
    struct RecordSlot {
        std::function<void()> refresh;
        std::function<TWindowInputs()> inputs;
        std::optional<TWindowInputs> shown;  // the inputs at the last refresh
    };
    std::array<RecordSlot, std::size_t(RecordWindow::Count)> recordWindows_;
    std::array<TickSlot, std::size_t(TickWindow::Count)> tickWindows_;
    std::array<TickSlot, std::size_t(LanguageWindow::Count)> languageWindows_;
    std::array<TForm*, WindowLayoutCount> layoutWindows_{};
    std::map<std::string, std::function<void()>> mainCommands_;
};

extern TWindowRegistry WindowRegistry;
