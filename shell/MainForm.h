#pragma once
// The main window: the multiple-document frame with the menus, the status
// bar and the one global timer that paces all periodic work of the program.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/forms/Form.h"
#include "platform/sys/Process.h"
#include "shell/OpenFailureBox.h"
#include "view/draw/BoxIcons.h"
#include "view/draw/MainIcons.h"
#include "view/draw/PaletteImages.h"
#include "view/draw/TemperatureIcons.h"

class HandOverServer;
class QAction;
class QToolBar;
class TCoolBar;
struct MainItemDef;
struct MainMenuFacts;
class TMDIChild;
class QLabel;
class TStatusBar;

class TMainForm : public TForm {
public:
    TMainForm();
    ~TMainForm() override;

    // Components.
    QMenuBar* MainMenu;
    QMenu* FileItem;
    QAction* FileNewItem;
    QAction* FileOpenItem;
    QAction* FileCloseItem;
    QAction* FileSaveItem;
    QAction* FileSaveAsItem;
    QAction* FilePrintItem;
    QAction* FileExportAviItem;
    QAction* NFL0Item;
    QAction* NFL1Item;
    QAction* FileExitItem;
    QMenu* ViewItem;
    QAction* ViewPaletteParamsItem;
    QAction* ViewShowParamsItem;
    QAction* ViewVoiceMemoItem;
    QMenu* DeviceItem;
    QAction* DeviceQM2WindowItem;
    QMenu* OptionsItem;
    QMenu* OptionsLanguageItem;
    QMenu* WindowItem;
    QMenu* HelpItem;
    QAction* HelpAboutItem;
    // The tool-bar area: twelve bands, one per menu, in MainBandNames order,
    // and its pop-up menu.
    TCoolBar* MainCoolBar;
    QMenu* CoolbarPopupMenu;
    QMenu* ServiceItem;
    QAction* ServiceShowFileItem;
    QMdiArea* ClientArea;
    // The file dialogs; ApplyLanguage sets their titles and filters.
    FileDialogOptions OpenDialog;
    FileDialogOptions SaveDialog;
    FileDialogOptions ExportSaveDialog;
    FileDialogOptions ExportSavePictureDialog;
    FileDialogOptions OpenFileDialog;
    FileDialogOptions ConfigOpenDialog;
    TStatusBar* StatusBar;
    TTimer GlobalTimer;
    // One 256 x 8 picture per built-in palette, colour k in column k.
    TImageList PaletteImageList{PaletteImageWidth, PaletteImageHeight};
    // The cursor, minimum, maximum and average icons and the external
    // supply's, for the camera and palette windows.
    TImageList IconsImageList{MainIconSize, MainIconSize};
    // The min/max markers of the project windows: 0 the minimum, 1 the maximum.
    TImageList TempImageList{TemperatureIconWidth, TemperatureIconHeight};
    // The marks of the areas list and of the report wizard's steps.
    TImageList BoxesImageList{BoxIconSize, BoxIconSize};

    // Fields.
    bool CanClose = true;
    bool Started = false;
    bool FirstTickDone = false;
    int NewFileCounter = 0;
    int Progress = -1;
    std::string StatusText;

    // Start-up, timer and shutdown.
    void GlobalTimerTimer();
    // 1 correct password, 2 cancelled, 3 wrong.
    int AskPassword();
    void LoadWindowLayout();
    void SaveWindowLayout();

    // Outside entries: files handed over by another process (the hand-over
    // text) and files dropped from the desktop.
    void HandOverText(const std::string& text);
    // Hand-overs are taken once the start-up checks passed, and refused
    // from the moment the program closes.
    void OpenHandOver();
    void StopHandOver();
    std::size_t HandOversWaiting() const;
    void DropFiles(const std::vector<std::string>& names);
    void ApplicationHint(const std::string& hint);

    // Status bar and progress.
    void SetProgress(int percent);
    void SetStatusText(const std::string& text);

    // Opening files: every road goes through IsFileOpen and OpenFile.
    // IsFileOpen compares full canonical paths, case-sensitively as the
    // file system does, and tells the user when the file is open already
    // (unless tell is false).
    bool IsFileOpen(const std::string& fileName, bool tell = true);
    // Creates a project window for the file (loaded when it first shows)
    // or for a new project named fileName.
    void OpenFile(const std::string& fileName, bool isNew);
    // The open project windows in the order they were opened, and the
    // active one (null without any).
    std::vector<TMDIChild*> ProjectWindows() const;
    TMDIChild* ActiveProjectWindow() const;

    // File menu.
    void FileNewItemClick();
    void FileOpenItemClick();
    void FileCloseItemClick();
    void FileSaveItemClick();
    void FileSaveAsItemClick();
    // Print options, then the print dialog (cancelling it goes back to the
    // options), then the page of the selected thermogram.
    void FilePrintItemClick();
    // The print options dialog, modally: its modal result.
    int ShowPrintProperties();
    void FileExportAviItemClick();
    // The report wizard over the active project window, with the template
    // path the settings keep; any end but Cancel keeps its template path.
    void FileGenerateReportItemClick();
    // Pictures of chosen thermograms, one bitmap file each, named after the
    // chosen file and the record; fullImage false: of their selected areas.
    void ExportPictures(bool fullImage);
    void FileExportBitmapSFItemClick() { ExportPictures(true); }
    void FileExportBitmapSAItemClick() { ExportPictures(false); }
    void FileRecentItemClick(QAction* item);
    void FileExitItemClick();
    // Rebuilds the recent-file items between NFL0Item and NFL1Item.
    void RefreshOpenedFile();
    void FollowDocumentFolder();
    std::vector<QAction*> RecentItems;

    // Every item, button and band of the main menu table by component name
    // (MainMenuTable.h); null for an unknown name.
    QAction* MenuItem(const std::string& name) const;
    QAction* ToolButton(const std::string& name) const;
    QToolBar* Band(int position) const;
    QMenu* Submenu(const std::string& name) const;
    // What RefreshMenu reads, taken afresh.
    MainMenuFacts TakeMenuFacts() const;
    // Where the Tools menu's desktop programs were found: PATH is searched
    // once, not on every menu refresh, and again after it changes.
    mutable TProgramFinder DesktopTools;
    // Runs an item's command as a click on it would (Sender's Tag = tag):
    // forwarders reach the active project window, or nothing without one.
    void RunMenuItem(const MainItemDef& item, int tag);
    // The item's command can run now: it is the main window's own, its
    // project-window command is connected, or its window installed it.
    bool CommandPresent(const MainItemDef& item) const;

    // Tool windows: index 0..6 in layout order, 7 the camera window.
    void ShareMenuKeys();
    void ToolWindowToggle(int index);
    void ViewVoiceMemoItemClick() { ToolWindowToggle(6); }
    void DeviceQM2WindowItemClick() { ToolWindowToggle(7); }
    void ViewArangeWindowsItemClick();
    // Brings the main window with its projects forward and active when the
    // command came from the camera window or a tool window (which stay above
    // it); every road that opens projects ends with it.
    void ShowInFront();
    // The tool-window layout in that work area; an empty area stands for
    // the work area of the main window's screen.
    void ArrangeToolWindows(const TRect& area);
    // Where that layout puts the tool windows (layout entries 1..7), at
    // their present sizes, the photo window's picture at 320 x 240, none
    // smaller than its minimum size.
    std::vector<TRect> ArrangedToolWindows(const TRect& area) const;
    // The work area of the main window's screen, where the tool windows go.
    TRect ToolWindowArea() const;
    // The part of the client area's visible rectangle (in the area's own
    // coordinates) that new, tiled and cascaded project windows take: clear
    // of the tool windows and the camera window where that leaves room.
    QRect ProjectWindowRoom() const;
    // The shown tool windows and camera window over the client area, in the
    // area's own coordinates.
    std::vector<QRect> ProjectWindowCovers() const;
    // The main window's menus and tool bars, and its status bar, on the
    // screen, across the whole area when the window is maximised; none
    // while it is hidden.
    std::vector<TRect> MainBars(const TRect& area) const;
    // The one rule of the windows' places, kept after every change that may
    // break it (a start, Arrange, a language change, a window shown or
    // grown, a work area changed): every shown window inside its work area,
    // and the tool windows clear of each other where there is room, else
    // where they cover least, never over Image View or Measure. Windows the
    // tool-window layout is placing keep its places.
    void KeepWindowsPlaced();
    // KeepWindowsPlaced once from the event loop, for a burst of changes.
    void QueuePlacement();
    void AreasAddAnyBtnClick(int tag);
    // The settings dialog; on OK the new language, if any, then a refresh of all.
    void OptionsSettingsItemClick();
    void OptionsCustomizeItemClick();
    void OptionsShowUnitBtnClick();
    void OptionsShowDistUnitBtnClick();
    void OptionsShowDrawUnitBtnClick();
    void OptionsShowUnitAnyItemClick(int tag);
    void OptionsShowDistUnitAnyItemClick(int tag);
    void OptionsShowDrawUnitAnyItemClick(int tag);
    void ToolsDesktopItemClick(int tool);
    void WindowCascadeItemClick();
    // The project windows' items at the end of the Window menu, made anew
    // each time it opens.
    void RefreshWindowList();
    // A file name or window title as a menu item shows it: a long one cut in
    // its middle, so its start and end show, and its ampersands as such.
    QString MenuEntryText(const QString& text) const;
    void WindowTileItemClick();
    void WindowArrangeItemClick();
    void WindowMinimizeItemClick();
    void WindowRestoreItemClick();
    // The manual's file in the program folder.
    std::string ManualFile() const;
    void HelpManualItemClick();
    void HelpHomePageItemClick();
    void HelpContactItemClick();
    void HelpAboutItemClick();
    void HelpShortcutsItemClick();
    // Security menu: the lock's switches, the password itself.
    void SecurityApplicationLevelItemClick();
    void SecurityApplicationPasswordItemClick();
    void SecurityApplicationDeleteItemClick();
    void ServiceUseDefaultSettingsItemClick();
    void TBAnyToolbarItemClick(int tag);
    // The four totals of every project window summed; null pointers are skipped.
    void GetAllProjectTotals(std::int32_t* memorySize, std::int32_t* storedSize, std::int32_t* nodeCount,
                             std::int32_t* thermogramCount) const;
    // The active window changed: menus, the tool windows, the camera window's list.
    void ActiveFormChange();

    // Service menu: a file chosen in the open dialog shown in the file
    // structure viewer.
    void ServiceShowFileItemClick();
    // The built-in palettes' pictures as "palette1.bmp".. in a chosen folder.
    void savepalettestobitmaps1Click();

    void ApplyLanguage();
    void OptionsLanguageAnyItemClick(QAction* item);
    void RefreshMenu();
    // The tool windows, then every project window, after a change they may
    // all show; the menus are left to RefreshMenu.
    void RefreshAll();

    // The start-up password question; installed by the password window. With
    // none installed a stored password cannot be confirmed: the answer is
    // "cancelled", so every guarded action stays shut.
    std::function<int()> PasswordQuestion;

    // The camera window's list of output projects; installed by that window.
    std::function<void()> UpdateOutputList;

    // Files named on the command line (set by the program entry).
    std::vector<std::string> CommandLine;

    std::string ClockText() const;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;
    void FormClose(TCloseAction& action) override;
    void FormDestroy() override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    // Follows the main window and the planned tool windows as the window
    // manager frames, maximises and maps them.
    bool eventFilter(QObject* watched, QEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    // The stored rectangle of a layout loaded while the window was
    // maximised, taken when it leaves that state.
    std::optional<TRect> restoreBounds_;
    // The tool windows the layout places (layout entries 1..7) follow its
    // plan until each has been shown and framed by the window manager: the
    // plan changes as the main window is maximised and framed, and a
    // window's own frame is known only once it is mapped, which a slow
    // machine or window manager delays.
    void PlanToolWindows(const std::vector<int>& entries, const TRect& area);
    void FollowPlan();
    void QueuePlan();
    std::vector<int> plannedEntries_;
    TRect planArea_;
    bool planQueued_ = false;
    bool placementQueued_ = false;
    // Where the program put each tool window's top-left: one found
    // elsewhere was moved by the user, and stays over the main window's
    // bars when he left it there.
    struct ProgramPlaces {
        // The places asked for, the latest last. The window manager answers
        // moves late and out of their order, so a window may pass through
        // earlier ones on its way to the latest (see StalePlace).
        std::vector<TPoint> asked;
        // Answers at an earlier place since the window was last at the
        // latest: a manager that refuses a place would answer for ever.
        int lateAnswers = 0;
        // Back from its maximised state to where the manager keeps its
        // normal place: no place of the user's until the program places it
        // or the rule has seen it at its normal size. The manager tells the
        // state before the size: until then the window is still restoring.
        bool restored = false;
        QSize maximisedSize;
    };
    std::map<const TForm*, ProgramPlaces> programPlaces_;
    void PlaceToolWindow(TForm* w, const TRect& r);
    void NoteProgramPlace(const TForm* w, const TPoint& at);
    bool MovedByUser(const TForm* w) const;
    std::optional<TRect> StalePlace(const TForm* w) const;
    bool Restoring(const TForm* w) const;
    // Notes what the window manager did to a tool window on its own
    // account: true where the placement rule should look at it again.
    bool FollowWindowManager(const TForm* w, const QEvent* e);
    // The tool windows, the camera window and the screens' work areas
    // report their changes to KeepWindowsPlaced from the first showing on.
    void WatchPlacement();
    void FirstTickWork();
    void BuildMenus();
    void AddBuiltinPaletteList();
    void RefreshDynamicSubmenus(const MainMenuFacts& facts);
    std::map<std::string, QAction*> menuItems_, buttons_;
    // Each entry of MainMenuItems()'s item and tool button, null where it has
    // none: the refresh of every playback frame looks none up by name.
    std::vector<std::pair<QAction*, QAction*>> itemActions_;
    std::map<std::string, QMenu*> submenus_;
    // The Window menu's separator and project window items.
    std::vector<QAction*> windowList_;
    void DrawStatusPanel(QImage& surface, const TRect& rect);
    void AfterFilesOpened();
    // One file by a command (New, Open, a recent file), in front afterwards.
    void OpenFileInFront(const std::string& fileName, bool isNew);
    enum class TellWhen {
        Now,
        Later
    };
    void OpenFileList(const std::vector<std::string>& names, TellWhen when = TellWhen::Now);
    std::unique_ptr<HandOverServer> handOver_;
    OpenFailureBox openFailures_{this};
    bool shown_ = false;
    // A close stopped the loads running below it and comes back when they
    // have ended.
    bool closeAfterLoads_ = false;
};

extern TMainForm* MainForm;
// Set when the language file could not be loaded: the next tick ends the program.
extern bool StartupFailed;
extern int GlobalTickCount;
