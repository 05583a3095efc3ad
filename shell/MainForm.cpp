#include "shell/MainForm.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWindow>
#include <QVBoxLayout>

#include <algorithm>

#include "analysis/PaletteForm.h"
#include "analysis/ShowParamsForm.h"
#include "analysis/VoiceMemoForm.h"
#include "camera/QM2ConnectForm.h"
#include "core/settings/Preferences.h"
#include "core/text/Globals.h"
#include "core/text/LanguageList.h"
#include "core/text/Log.h"
#include "platform/base/Exception.h"
#include "platform/base/Folders.h"
#include "platform/forms/Application.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Services.h"
#include "platform/forms/StatusBar.h"
#include "shell/AboutForm.h"
#include "shell/CoolBar.h"
#include "shell/FileViewForm.h"
#include "shell/HandOver.h"
#include "shell/ProgramIcon.h"
#include "view/MDIChild.h"
#include "view/PasswordGate.h"
#include "view/TextExportDialog.h"
#include "view/draw/PaletteImages.h"

TMainForm* MainForm = nullptr;
bool StartupFailed = false;
int GlobalTickCount = 0;

TMainForm::TMainForm()
{
    resize(921, 600);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    MainMenu = new QMenuBar(this);
    layout->setMenuBar(MainMenu);
    MainCoolBar = new TCoolBar(this);
    MainCoolBar->setObjectName("MainCoolBar");
    layout->addWidget(MainCoolBar);
    BuildMenus();

    ClientArea = new QMdiArea(this);
    layout->addWidget(ClientArea, 1);

    StatusBar = new TStatusBar(this);
    StatusBar->AddPanel(320, TStatusBar::Alignment::Left);
    StatusBar->AddPanel(320, TStatusBar::Alignment::Center, true);
    StatusBar->AddPanel(50, TStatusBar::Alignment::Right);
    layout->addWidget(StatusBar);

    AddBuiltinPaletteImages(&PaletteImageList);
    AddMainIcons(IconsImageList);
    AddTemperatureIcons(TempImageList);
    AddBoxIcons(BoxesImageList);

    GlobalTimer.SetEnabled(false);
    GlobalTimer.SetInterval(50);
    GlobalTimer.OnTimer = [this] { GlobalTimerTimer(); };

    // The menus and the tool windows follow the active project window,
    // whichever road made it active: an open, a close, a failed load that
    // closed its window, a click or a switch from the Window menu.
    Bind(ClientArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow*) {
        FollowDocumentFolder();
        RefreshMenu();
        WindowRegistry.RefreshRecordWindows(RecordRefreshOrder::ActiveWindowChange);
    });
    // Another top-level window of the program became active (a tool window,
    // the camera window, the main window again).
    Bind(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
        if (window && !StartupFailed && Started) ActiveFormChange();
    });
    StatusBar->OnDrawPanel = [this](QImage& surface, int panel, const TRect& rect) {
        if (panel == 1) DrawStatusPanel(surface, rect);
    };
}

TMainForm::~TMainForm()
{
    // The project windows going with the area must not call back into a
    // window that is half gone.
    QObject::disconnect(ClientArea, nullptr, this, nullptr);
}

void TMainForm::FormCreate()
{
    CanClose = true;
    Started = false;
    FirstTickDone = false;
    NewFileCounter = 0;
    Progress = -1;
    ProgramFolder = ProgramDirectory();
    FollowSettingsLanguage();
    SetCaption("QUIRN " + GetVersionText());
    // Every window without an icon of its own shows the program's.
    QApplication::setWindowIcon(ProgramIcon());
    // Centred on the screen.
    TPoint screen = Services().System().ScreenSize();
    move(std::max(0, (screen.x - width()) / 2), std::max(0, (screen.y - height()) / 2));
    setAcceptDrops(true);
    Services().SetProgressHandler([this](int percent) { SetProgress(percent); });
    WindowRegistry.Main.AskPassword = [this] { return AskPassword(); };
    WindowRegistry.Main.RefreshOpenedFile = [this] { RefreshOpenedFile(); };
    WindowRegistry.Main.RefreshMenu = [this] { RefreshMenu(); };
    WindowRegistry.Main.RefreshAll = [this] { RefreshAll(); };
    WindowRegistry.Main.SetStatusText = [this](const std::string& text) { SetStatusText(text); };
    WindowRegistry.Main.TempIcons = &TempImageList;
    WindowRegistry.Main.ActiveProjectWindow = [this] { return ActiveProjectWindow(); };
    WindowRegistry.Main.ProjectWindows = [this] { return ProjectWindows(); };
    WindowRegistry.Main.FileNew = [this]() -> TMDIChild* {
        const std::size_t before = ProjectWindows().size();
        FileNewItemClick();
        const std::vector<TMDIChild*> after = ProjectWindows();
        return after.size() > before ? after.back() : nullptr;
    };
    WindowRegistry.Main.ProjectsMemorySize = [this] {
        std::int32_t memory = 0;
        GetAllProjectTotals(&memory, nullptr, nullptr, nullptr);
        return std::int64_t(memory);
    };
    UpdateOutputList = [] {
        if (QM2ConnectForm) QM2ConnectForm->UpdateOutputList();
    };
    WindowRegistry.Main.Icons = &IconsImageList;
    WindowRegistry.Main.Boxes = &BoxesImageList;
    const FileDialogOptions exportDefaults = DefaultTextExportDialog();
    ExportSaveDialog.FileName = exportDefaults.FileName;
    ExportSaveDialog.DefaultExt = exportDefaults.DefaultExt;
    WindowRegistry.Main.ExportSaveDialog = &ExportSaveDialog;
    handOver_ = std::make_unique<HandOverServer>([this](const std::string& text) { HandOverText(text); });
    if (!handOver_->Listen()) WriteLog("MainForm: the hand-over socket could not be opened");
}

void TMainForm::FormDestroy()
{
    handOver_.reset();
    WindowRegistry.Clear();
    Services().SetProgressHandler(nullptr);
}

void TMainForm::OpenHandOver()
{
    if (handOver_) handOver_->Open();
}

void TMainForm::StopHandOver()
{
    if (handOver_) handOver_->Stop();
}

std::size_t TMainForm::HandOversWaiting() const { return handOver_ ? handOver_->Waiting() : 0; }

void TMainForm::ApplicationHint(const std::string& hint) { StatusBar->SetPanelText(0, hint); }

void TMainForm::HandOverText(const std::string& text)
{
    const std::optional<std::vector<std::string>> files = HandOverTextFiles(text);
    // Restored and raised for every hand-over, whatever it holds.
    Show();
    ShowInFront();
    if (!files) return;
    // Another process may hand over files only past the password lock.
    if (!PassPasswordGate(GuardedAction::Open)) {
        AfterFilesOpened();
        return;
    }
    // The box comes from the event loop, so the hand-overs that follow are
    // taken meanwhile and their names join it.
    OpenFileList(*files, TellWhen::Later);
}

void TMainForm::DropFiles(const std::vector<std::string>& names)
{
    // One question for the whole set.
    if (PassPasswordGate(GuardedAction::Open))
        OpenFileList(names);
    else
        AfterFilesOpened();
}

void TMainForm::AfterFilesOpened()
{
    RefreshMenu();
    if (UpdateOutputList) UpdateOutputList();
}

void TMainForm::OpenFileList(const std::vector<std::string>& names, TellWhen when)
{
    // The names that are open already and those that failed are told in
    // one message for the whole list, however long it is.
    std::vector<std::string> open, failed;
    // A list may arrive while a file of another one loads; that one's
    // gatherer comes back afterwards.
    auto previous = std::move(WindowRegistry.Main.OpenFailed);
    WindowRegistry.Main.OpenFailed = [&failed](const std::string& fileName, const std::string& reason) {
        failed.push_back(reason.empty() ? fileName : fileName + "\n" + reason);
    };
    for (const auto& name : names) {
        // Empty names (only line breaks and blanks) are no files.
        if (name.find_first_not_of(" \t\r\n") == std::string::npos) continue;
        if (IsFileOpen(name, false))
            open.push_back(name);
        else
            RunGuarded([&] { OpenFile(name, false); });
    }
    WindowRegistry.Main.OpenFailed = std::move(previous);
    // A drop or a hand-over comes while another window may be in front.
    ShowInFront();
    if (when == TellWhen::Later)
        openFailures_.TellLater(open, failed);
    else
        openFailures_.Tell(open, failed);
    AfterFilesOpened();
}

void TMainForm::dragEnterEvent(QDragEnterEvent* e)
{
    if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* e)
{
    std::vector<std::string> names;
    for (const QUrl& url : e->mimeData()->urls())
        if (url.isLocalFile()) names.push_back(url.toLocalFile().toStdString());
    e->acceptProposedAction();
    RunGuarded([&] { DropFiles(names); });
}

void TMainForm::ServiceShowFileItemClick()
{
    FileDialogResult result = Services().Dialogs().OpenFiles(OpenFileDialog);
    if (!result.Accepted() || !FileViewForm) return;
    FileViewForm->FileName = result.Files.front();
    FileViewForm->ShowModal();
}

void TMainForm::FormCloseQuery(bool& canClose)
{
    if (StartupFailed) {
        canClose = true;
        return;
    }
    canClose = CanClose;
    // Loads run below this handler, giving way to its event: each stops,
    // and the close comes back when the last has ended (OpenFile) to ask
    // what a close asks.
    bool loading = false;
    if (canClose)
        for (TMDIChild* window : ProjectWindows()) loading = window->StopLoading() || loading;
    if (loading) {
        closeAfterLoads_ = true;
        canClose = false;
        return;
    }
    // A recording is stopped only with the user's yes: its frames then
    // reach their project before that is asked to save, and a Cancel there
    // keeps the program with the recording ended, as agreed.
    if (canClose && QM2ConnectForm && QM2ConnectForm->IsRecording()) {
        if (Services().Messages().MessageBox(LanguageText(123239), "QUIRN", MB_YESNO | MB_ICONQUESTION) != IDYES) {
            canClose = false;
            return;
        }
        QM2ConnectForm->EndRecordingForExit();
    }
    // Every project window may refuse (unsaved changes kept, a load running).
    for (TMDIChild* window : ProjectWindows())
        if (canClose && !window->CloseQuery()) canClose = false;
}

void TMainForm::FormClose(TCloseAction&)
{
    // A start from now on opens its files itself.
    StopHandOver();
    if (StartupFailed) return;
    CanClose = false;
    if (Preferences.GeneralPrefs.SaveToolWinPos) SaveWindowLayout();
    // The camera window's next tick ends its link, inside the exit splash.
    if (QM2ConnectForm) QM2ConnectForm->ShutdownRequest = true;
    if (AboutForm) {
        AboutForm->ExitMode = true;
        // The timer keeps ticking inside: the exit splash saves the settings
        // and closes itself.
        AboutForm->ShowModal();
    }
}

void TMainForm::SetProgress(int percent)
{
    const int shown = percent < 0 ? -1 : percent > 100 ? 100 : percent;
    // Long work reports for every item it takes, mostly with the percentage
    // shown already, and each paint waits for the display: the bar is
    // painted only when what it shows changes.
    if (shown == Progress) return;
    Progress = shown;
    StatusBar->Repaint();
}

void TMainForm::SetStatusText(const std::string& text)
{
    StatusText = text;
    StatusBar->Repaint();
}
