// The File menu: new, open, close, save and exit, the recent files, and the
// two operations every road into a project goes through (IsFileOpen,
// OpenFile).
#include <QAction>
#include <QApplication>
#include <QMdiSubWindow>
#include <QMenu>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "core/records/QuirnRecord.h"
#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "core/text/Log.h"
#include "output/ExportAviForm.h"
#include "output/PrintPropertiesForm.h"
#include "output/PrintedPage.h"
#include "output/report/ReportWizardForm.h"
#include "platform/base/Files.h"
#include "platform/base/TextCodec.h"
#include "platform/forms/FramePresses.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Hourglass.h"
#include "platform/forms/MdiTitleStyle.h"
#include "platform/forms/Printer.h"
#include "platform/forms/Services.h"
#include "shell/MainForm.h"
#include "shell/MdiTile.h"
#include "view/MDIChild.h"
#include "view/PasswordGate.h"

namespace {

std::string Text(int id) { return LanguageText(id); }

// The full path with ".", ".." and links resolved as far as the path exists.
std::string CanonicalPath(const std::string& name)
{
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(name, error);
    if (error) return name;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
    return error ? path.lexically_normal().string() : canonical.string();
}

}  // namespace

std::vector<TMDIChild*> TMainForm::ProjectWindows() const
{
    std::vector<TMDIChild*> windows;
    for (QMdiSubWindow* frame : ClientArea->subWindowList(QMdiArea::CreationOrder))
        if (auto* window = dynamic_cast<TMDIChild*>(frame->widget()); window && !window->Released())
            windows.push_back(window);
    return windows;
}

TMDIChild* TMainForm::ActiveProjectWindow() const
{
    QMdiSubWindow* frame = ClientArea->currentSubWindow();
    auto* window = frame ? dynamic_cast<TMDIChild*>(frame->widget()) : nullptr;
    return window && !window->Released() ? window : nullptr;
}

bool TMainForm::IsFileOpen(const std::string& fileName, bool tell)
{
    const std::string wanted = CanonicalPath(fileName);
    for (TMDIChild* window : ProjectWindows()) {
        // A new project's name is a title, not a file.
        if (!window->HasFile && window->WindowState != wsLoadProject) continue;
        if (CanonicalPath(window->FileName) == wanted) {
            if (tell) Services().Messages().MessageBox(Text(123089) + fileName, "QUIRN", MB_OK | MB_ICONSTOP);
            return true;
        }
    }
    return false;
}

void TMainForm::OpenFile(const std::string& fileName, bool isNew)
{
    WriteLog("MainForm->OpenFile(): " + fileName + (isNew ? " (new)" : ""));
    // The program is on its way out: the rest of a list of files waits for
    // no load.
    if (closeAfterLoads_) return;
    THourglass hourglass(this);
    try {
        auto* window = new TMDIChild(isNew, fileName);
        window->Create();
        QMdiSubWindow* frame = ClientArea->addSubWindow(window);
        // The close box takes the first click, wherever the pointer was.
        AimPressesAtTheirPoint(frame);
        DrawTitleFromTheLeft(frame);
        // The area's frames draw the style's generic icon unless given one.
        frame->setWindowIcon(QApplication::windowIcon());
        // Ctrl+F4 belongs to the main menu (the filter window), not to the
        // frame's own Close.
        if (QMenu* menu = frame->systemMenu())
            for (QAction* action : menu->actions()) {
                QList<QKeySequence> keys = action->shortcuts();
                if (keys.removeAll(QKeySequence(Qt::CTRL | Qt::Key_F4)) > 0) action->setShortcuts(keys);
            }
        // Placed at its size, which the area's own placing did not know.
        frame->setGeometry(NewProjectPlace(ClientArea, ProjectWindowRoom(), ProjectWindowCovers(), QSize(940, 600)));
        // The window loads its file or makes its project when it first shows.
        frame->show();
        // A close that stopped this load goes on once no load runs below it.
        const std::vector<TMDIChild*> windows = ProjectWindows();
        if (closeAfterLoads_ &&
            std::none_of(windows.begin(), windows.end(), [](const TMDIChild* w) { return w->Loading; })) {
            closeAfterLoads_ = false;
            QMetaObject::invokeMethod(this, [this] { Close(); }, Qt::QueuedConnection);
        }
    } catch (const std::exception& e) {
        // Load failures are told by the window; this is a failure to build it.
        WriteLog(std::string("MainForm->OpenFile(): ") + e.what());
    }
}

void TMainForm::FileNewItemClick()
{
    if (!PassPasswordGate(GuardedAction::New)) return;
    ++NewFileCounter;
    OpenFileInFront(Text(123069) + std::to_string(NewFileCounter), true);
}

void TMainForm::FileOpenItemClick()
{
    if (!PassPasswordGate(GuardedAction::Open)) return;
    FileDialogResult result = Services().Dialogs().OpenFiles(OpenDialog);
    if (!result.Accepted()) return;
    const std::string& name = result.Files.front();
    if (IsFileOpen(name)) return;
    OpenFileInFront(name, false);
}

void TMainForm::OpenFileInFront(const std::string& fileName, bool isNew)
{
    OpenFile(fileName, isNew);
    ShowInFront();
    AfterFilesOpened();
}

void TMainForm::ShowInFront()
{
    if (!isVisible()) return;
    if (isMinimized()) BringBack();
    raise();
    activateWindow();
}

int TMainForm::ShowPrintProperties() { return PrintPropertiesForm ? PrintPropertiesForm->ShowModal() : mrCancel; }

void TMainForm::FilePrintItemClick()
{
    TMDIChild* window = ActiveProjectWindow();
    if (!window || !window->GetSelectedRecord()) return;
    if (!PassPasswordGate(GuardedAction::Print)) return;
    Preferences.PrintPrefs.PrintType = 1;
    Preferences.PrintPrefs.Recompute = 1;
    while (ShowPrintProperties() == mrOk) {
        if (!Printer().PrintDialog()) continue;
        bool printed;
        {
            THourglass hourglass(this);
            printed = PrintPage();
        }
        if (!printed) Services().Messages().MessageBox(Text(3311029), "QUIRN", MB_OK | MB_ICONSTOP);
        return;
    }
}

void TMainForm::FileRecentItemClick(QAction* item)
{
    int index = item ? item->data().toInt() : -1;
    if (index < 0 || index >= TPreferences::RecentFileCount) return;
    const std::string name(Preferences.RecentFiles[index],
                           strnlen(Preferences.RecentFiles[index], TPreferences::RecentFileSize));
    if (name.empty()) return;
    if (!PassPasswordGate(GuardedAction::Open)) return;
    bool exists;
    {
        THourglass hourglass(this);
        exists = FileExists(name);
    }
    if (!exists) {
        Services().Messages().MessageBox(Text(123209), "QUIRN", MB_OK | MB_ICONSTOP);
        return;
    }
    if (IsFileOpen(name)) return;
    OpenFileInFront(name, false);
}

void TMainForm::FileCloseItemClick()
{
    if (TMDIChild* window = ActiveProjectWindow()) window->Close();
}

void TMainForm::FileSaveItemClick()
{
    if (TMDIChild* window = ActiveProjectWindow()) window->Save();
}

void TMainForm::FileSaveAsItemClick()
{
    if (TMDIChild* window = ActiveProjectWindow()) window->SaveAs();
}

void TMainForm::FileExitItemClick() { Close(); }

// File dialogs start in the active project's folder (a save may have moved it).
void TMainForm::FollowDocumentFolder()
{
    const TMDIChild* window = ActiveProjectWindow();
    Services().SetDocumentFolder(window && window->HasFile ? ExtractFilePath(window->FileName) : std::string());
}

void TMainForm::RefreshOpenedFile()
{
    WriteLog("MainForm->RefreshOpenedFile()");
    FollowDocumentFolder();
    for (QAction* item : RecentItems) {
        FileItem->removeAction(item);
        item->deleteLater();
    }
    RecentItems.clear();
    for (int i = 0; i < TPreferences::RecentFileCount; ++i) {
        const std::string path(Preferences.RecentFiles[i],
                               strnlen(Preferences.RecentFiles[i], TPreferences::RecentFileSize));
        if (path.empty()) break;
        auto* item = new QAction(QString("&%1  %2").arg(i + 1).arg(MenuEntryText(QString::fromStdString(path))), FileItem);
        item->setStatusTip(QString::fromStdString(Text(123219) + ": " + path));
        item->setData(i);
        Bind(item, &QAction::triggered, this, [this, item](bool) { FileRecentItemClick(item); });
        FileItem->insertAction(NFL1Item, item);
        RecentItems.push_back(item);
    }
    NFL1Item->setVisible(!RecentItems.empty());
}

void TMainForm::FileExportAviItemClick()
{
    TMDIChild* window = ActiveProjectWindow();
    VQuirnRecord* record = window ? window->GetSelectedRecord() : nullptr;
    if (!record || record->Frames.GetCount() < 2 || !ExportAviForm) return;
    if (!PassPasswordGate(GuardedAction::ExportAvi)) return;
    ExportAviForm->ShowModal();
}

void TMainForm::FileGenerateReportItemClick()
{
    if (!ActiveProjectWindow() || !ReportWizardForm) return;
    if (!PassPasswordGate(GuardedAction::Report)) return;
    ReportWizardForm->TemplateFileName =
        ReadTextField(Preferences.ReportTemplateName, TPreferences::ReportTemplateSize);
    if (ReportWizardForm->ShowModal() != mrCancel)
        WriteTextField(Preferences.ReportTemplateName, TPreferences::ReportTemplateSize,
                       ReportWizardForm->TemplateFileName);
}
