#include "shell/MainForm.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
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
#include "shell/FileViewForm.h"
#include "shell/HandOver.h"
#include "shell/ProgramIcon.h"
#include "view/MDIChild.h"
#include "view/draw/PaletteImages.h"

TMainForm* MainForm = nullptr;
bool StartupFailed = false;
int GlobalTickCount = 0;

namespace {

std::string Text(int id) { return LanguageText(id); }

}  // namespace

TMainForm::TMainForm()
{
    resize(921, 600);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    MainMenu = new QMenuBar(this);
    layout->setMenuBar(MainMenu);
    FileItem = MainMenu->addMenu("File");
    BuildFileMenu();
    ViewItem = MainMenu->addMenu("View");
    auto toolWindowItem = [this](const char* caption, Qt::Key key) {
        QAction* item = ViewItem->addAction(caption);
        item->setShortcut(QKeySequence(Qt::CTRL | key));
        item->setCheckable(true);
        return item;
    };
    ViewPaletteItem = toolWindowItem("Colour palette", Qt::Key_F1);
    ViewShowParamsItem = toolWindowItem("Image view", Qt::Key_F3);
    ViewVoiceMemoItem = toolWindowItem("Voice memo", Qt::Key_F7);
    DeviceItem = MainMenu->addMenu("Devices");
    DeviceQM2WindowItem = DeviceItem->addAction("Camera");
    DeviceQM2WindowItem->setCheckable(true);
    OptionsItem = MainMenu->addMenu("Options");
    OptionsLanguageItem = OptionsItem->addMenu("Language");
    WindowItem = MainMenu->addMenu("Window");
    HelpItem = MainMenu->addMenu("Help");
    HelpAboutItem = HelpItem->addAction("About");
    ServiceItem = MainMenu->addMenu("Service");
    ServiceShowFileItem = ServiceItem->addAction("Show file structure...");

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

    GlobalTimer.SetEnabled(false);
    GlobalTimer.SetInterval(50);
    GlobalTimer.OnTimer = [this] { GlobalTimerTimer(); };

    // The File menu and the tool windows follow the active project window,
    // whichever road made it active: an open, a close, a failed load that
    // closed its window, a click or a switch from the Window menu.
    Bind(ClientArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow*) {
        RefreshMenu();
        WindowRegistry.RefreshRecordWindows(RecordRefreshOrder::ActiveWindowChange);
    });
    Bind(ViewPaletteItem, &QAction::triggered, this, [this](bool) { ToggleToolWindow(PaletteForm); });
    Bind(ViewShowParamsItem, &QAction::triggered, this, [this](bool) { ToggleToolWindow(ShowParamsForm); });
    Bind(ViewVoiceMemoItem, &QAction::triggered, this,
         [this](bool) { RunGuarded([this] { ViewVoiceMemoItemClick(); }); });
    Bind(DeviceQM2WindowItem, &QAction::triggered, this,
         [this](bool) { RunGuarded([this] { DeviceQM2WindowItemClick(); }); });
    Bind(HelpAboutItem, &QAction::triggered, this, [](bool) {
        if (AboutForm) AboutForm->ShowModal();
    });
    Bind(ServiceShowFileItem, &QAction::triggered, this, [this](bool) { ServiceShowFileItemClick(); });
    // Menu hints go to the first status panel.
    for (QMenu* menu : {FileItem, ViewItem, DeviceItem, OptionsItem, WindowItem, HelpItem, ServiceItem})
        Bind(menu, &QMenu::hovered, this, [this](QAction* a) { ApplicationHint(a->statusTip().toStdString()); });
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
    WindowRegistry.Main.Icons = &IconsImageList;
    handOver_ = std::make_unique<HandOverServer>([this](const std::string& text) { HandOverText(text); });
    if (!handOver_->Listen()) WriteLog("MainForm: the hand-over socket could not be opened");
}

void TMainForm::FormDestroy()
{
    handOver_.reset();
    WindowRegistry.Clear();
    Services().SetProgressHandler(nullptr);
}

void TMainForm::ApplicationHint(const std::string& hint) { StatusBar->SetPanelText(0, hint); }

void TMainForm::HandOverText(const std::string& text)
{
    auto lines = SplitHandOverText(text);
    // Restored and raised for every hand-over, whatever it holds.
    if (isMinimized()) showNormal();
    Show();
    activateWindow();
    if (lines.empty() || lines[0] != kOpenFileListHeader) return;
    // Another process may hand over files only past the password lock.
    const auto& security = Preferences.SecurityPrefs;
    if (security.AskOnOpen && security.HasPassword()) {
        int result = AskPassword();
        if (result == 3) Services().Messages().MessageBox(Text(123079), "QUIRN", MB_OK | MB_ICONSTOP);
        if (result != 1) {
            AfterFilesOpened();
            return;
        }
    }
    OpenFileList(std::vector<std::string>(lines.begin() + 1, lines.end()));
}

void TMainForm::DropFiles(const std::vector<std::string>& names)
{
    int result = 1;
    const auto& security = Preferences.SecurityPrefs;
    if (security.AskOnOpen && security.HasPassword()) {
        result = AskPassword();
        if (result == 3) Services().Messages().MessageBox(Text(123079), "QUIRN", MB_OK | MB_ICONSTOP);
    }
    if (result == 1)
        OpenFileList(names);
    else
        AfterFilesOpened();
}

void TMainForm::AfterFilesOpened()
{
    RefreshMenu();
    if (UpdateOutputList) UpdateOutputList();
}

void TMainForm::OpenFileList(const std::vector<std::string>& names)
{
    // The names that are open already and those that failed are told in
    // one message for the whole list, however long it is.
    std::vector<std::string> open, failed;
    WindowRegistry.Main.OpenFailed = [&failed](const std::string& fileName, const std::string&) {
        failed.push_back(fileName);
    };
    for (const auto& name : names) {
        // Empty names (only line breaks and blanks) are no files.
        if (name.find_first_not_of(" \t\r\n") == std::string::npos) continue;
        if (IsFileOpen(name, false))
            open.push_back(name);
        else
            RunGuarded([&] { OpenFile(name, false); });
    }
    WindowRegistry.Main.OpenFailed = nullptr;
    auto lines = [](const std::vector<std::string>& list) {
        std::string text;
        for (const auto& name : list) text += (text.empty() ? "" : "\n") + name;
        return text;
    };
    std::string message;
    if (!open.empty()) message = Text(123089) + lines(open);
    if (!failed.empty()) message += (message.empty() ? "" : "\n\n") + Text(123099) + lines(failed);
    if (!message.empty()) Services().Messages().MessageBox(message, "QUIRN", MB_OK | MB_ICONSTOP);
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

void TMainForm::ToggleToolWindow(TForm* window)
{
    RunGuarded([this, window] {
        if (window) window->SetVisible(!window->Visible());
        RefreshMenu();
    });
}

void TMainForm::ViewVoiceMemoItemClick() { ToggleToolWindow(VoiceMemoForm); }

void TMainForm::DeviceQM2WindowItemClick()
{
    if (QM2ConnectForm) QM2ConnectForm->SetVisible(!QM2ConnectForm->Visible());
    RefreshMenu();
}

void TMainForm::ServiceShowFileItemClick()
{
    FileDialogOptions options;
    options.Title = Text(122507);
    options.Filter = Text(122517);
    FileDialogResult result = Services().Dialogs().OpenFiles(options);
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
    // Every project window may refuse (unsaved changes kept, a load running).
    for (TMDIChild* window : ProjectWindows())
        if (canClose && !window->CloseQuery()) canClose = false;
}

void TMainForm::FormClose(TCloseAction&)
{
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
    Progress = percent < 0 ? -1 : percent > 100 ? 100 : percent;
    StatusBar->Repaint();
}

void TMainForm::SetStatusText(const std::string& text)
{
    StatusText = text;
    StatusBar->Repaint();
}
