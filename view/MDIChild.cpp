// The project window's form, its life from creation to close, the refresh
// entry and the File menu's saving for one window.
#include "view/MDIChild.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/records/QuirnRecord.h"
#include "core/text/LanguageList.h"
#include "core/text/Log.h"
#include "platform/base/Files.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Services.h"
#include "view/ProjectDisposal.h"

namespace {

QWidget* MakePage(QStackedWidget* notebook, const char* name)
{
    auto* page = new QWidget(notebook);
    page->setObjectName(name);
    notebook->addWidget(page);
    return page;
}

}  // namespace

TMDIChild::TMDIChild(bool isNew, const std::string& fileName, QWidget* parent)
    : TForm(parent), FileName(fileName), WindowState(isNew ? wsNewProject : wsLoadProject)
{
    setObjectName("MDIChild");
    resize(734, 473);
    TempIcons = WindowRegistry.Main.TempIcons;
    BuildForm();
}

TMDIChild::~TMDIChild()
{
    // A window deleted without closing (its MDI area going away) frees its
    // project here; Destroy runs FormDestroy once.
    Destroy();
}

void TMDIChild::BuildForm()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setHandleWidth(3);
    Splitter1->setChildrenCollapsible(false);
    layout->addWidget(Splitter1);

    Panel1 = new QWidget(Splitter1);
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);
    TreeView = new TProjectTree(this);
    panelLayout->addWidget(TreeView, 1);
    RDateTimePanel = new QLabel(Panel1);
    RDateTimePanel->setObjectName("RDateTimePanel");
    RDateTimePanel->setFixedHeight(27);
    RDateTimePanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panelLayout->addWidget(RDateTimePanel);

    // Pages in their fixed order; their content belongs to the view, text
    // and link halves of the window.
    Notebook = new QStackedWidget(Splitter1);
    ProjectPage = MakePage(Notebook, "ProjectPage");
    ScanPage = MakePage(Notebook, "ScanPage");
    TextPage = MakePage(Notebook, "TextPage");
    RichTextPage = MakePage(Notebook, "RichTextPage");
    FilePage = MakePage(Notebook, "FilePage");
    EmptyPage = MakePage(Notebook, "EmptyPage");
    Notebook->setCurrentWidget(EmptyPage);
    BuildProjectPage();
    BuildScanPage();
    BuildTextPage();
    BuildRichTextPage();
    BuildFilePage();

    Splitter1->addWidget(Panel1);
    Splitter1->addWidget(Notebook);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({208, 523});

    BuildPopupMenus();

    Bind(TreeView->selectionModel(), &QItemSelectionModel::currentChanged, this,
         [this](const QModelIndex& current, const QModelIndex&) {
             TreeViewChanging();
             TreeViewChange(TreeView->Node(current));
         });
    TreeView->Model()->Renamed = [this](TTreeNode* node, const std::string& text) { TreeViewEdited(node, text); };
    Bind(TreeView, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex&) { TreeViewDblClick(); });
    TreeView->setContextMenuPolicy(Qt::CustomContextMenu);
    Bind(TreeView, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        Refresh(rfMenu);
        TreePopupMenu->popup(TreeView->viewport()->mapToGlobal(at));
    });
}

void TMDIChild::FormCreate()
{
    RootNode = nullptr;
    Modified = false;
    ImageCounter = 0;
    SortType = 0;
    SortReverse = false;
    editedPlainNode = nullptr;
    editedRichNode = nullptr;
    CreateView();
    FillFontNames();
    InitRuler();
    RichTextSelectionChange();
}

void TMDIChild::FormShow()
{
    if (shown_) return;
    shown_ = true;
    bool ok = false;
    if (WindowState == wsNewProject)
        ok = NewProject();
    else if (WindowState == wsLoadProject)
        ok = LoadProject(FileName);
    WindowState = ok ? wsIdle : wsFailed;
    // A load that a close stopped ends in that close.
    if (WindowState == wsFailed) {
        Close();
        return;
    }
    ApplyLanguage();
    Refresh(rfAll);
}

bool TMDIChild::CloseQuery()
{
    if (released_) return true;
    // The program's end waits for no command: it is refused.
    if (LongCommand) return false;
    bool canClose = true;
    FormCloseQuery(canClose);
    return canClose;
}

void TMDIChild::FormCloseQuery(bool& canClose)
{
    // Events are processed during a load; a close arriving then would free
    // the tree under the loader. The load stops instead, and the window
    // closes when it has ended (FormShow).
    if (StopLoading()) {
        canClose = false;
        return;
    }
    // A long command runs below this close: the close comes back at its end.
    if (LongCommand) {
        closeAfterCommand_ = true;
        canClose = false;
        return;
    }
    WritePendingEdits();
    if (WindowState == wsFailed || !Modified) {
        canClose = true;
        return;
    }
    int answer = Services().Messages().MessageBox(LanguageText(9920129), "QUIRN", MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDYES) {
        Save();
        canClose = !Modified;
    } else {
        canClose = answer == IDNO;
    }
}

void TMDIChild::FormClose(TCloseAction& action)
{
    action = TCloseAction::caFree;
    released_ = true;
    // The window goes with its MDI frame; deferred, as the close may come
    // from inside one of the window's own handlers.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->deleteLater();
    else
        deleteLater();
}

TMDIChild::LongWork::LongWork(TMDIChild& window)
    : window_(window), pacer_(std::chrono::milliseconds(25), StepsBetweenEventPasses),
      treeHadFocus_(window.TreeView->hasFocus())
{
    pacer_.Due();
    window_.LongCommand = true;
    window_.TreeView->setEnabled(false);
}

TMDIChild::LongWork::~LongWork()
{
    window_.TreeView->setEnabled(true);
    if (treeHadFocus_) window_.TreeView->setFocus();
    window_.LongCommand = false;
    if (window_.closeAfterCommand_) {
        window_.closeAfterCommand_ = false;
        // After the command's own end, which may still refresh the window.
        QMetaObject::invokeMethod(&window_, [w = &window_] { w->Close(); }, Qt::QueuedConnection);
    }
}

void TMDIChild::LongWork::Pass(std::int64_t done)
{
    if (pacer_.Due(done)) QCoreApplication::processEvents();
}

void TMDIChild::FormDestroy()
{
    editedPlainNode = nullptr;
    editedRichNode = nullptr;
    RootNode = nullptr;
    // The items leave the view in one reset, to be freed a slice at a time.
    BulkUpdate = true;
    ProjectDisposal::Take(TreeView->Model()->TakeAll());
}

void TMDIChild::NoteSavedSettingsChange()
{
    if (Busy()) return;
    const VQuirnRecord* record = GetSelectedRecord();
    std::string bytes;
    if (record) {
        bytes.resize(std::size_t(record->ViewParams.GetTagSize() + record->MeasureParams.GetTagSize()));
        auto* at = reinterpret_cast<byte*>(bytes.data());
        const int view = record->ViewParams.MakeTag(at, record->ViewParams.GetTagSize());
        record->MeasureParams.MakeTag(at + view, int(bytes.size()) - view);
    }
    if (record && record == settingsRecord_ && bytes != settingsBytes_) Modified = true;
    settingsRecord_ = record;
    settingsBytes_ = std::move(bytes);
}

void TMDIChild::Refresh(unsigned flags)
{
    NoteSavedSettingsChange();
    ForEachRefreshStep(flags, [this](RefreshStep step) {
        switch (step) {
        case RefreshStep::TempBuffer: RefreshTempBuffer(); break;
        case RefreshStep::ImageBitmap: RefreshImageBitmap(); break;
        case RefreshStep::ViewBitmap: RefreshViewBitmap(); break;
        case RefreshStep::View: RefreshView(); break;
        case RefreshStep::Overlays: RefreshOverlays(); break;
        case RefreshStep::Page: RefreshPage(); break;
        case RefreshStep::Menu: RefreshMenu(); break;
        case RefreshStep::ToolWindows: RefreshToolWindows(); break;
        case RefreshStep::MainMenu:
            if (WindowRegistry.Main.RefreshMenu) WindowRegistry.Main.RefreshMenu();
            break;
        }
    });
}

void TMDIChild::Save()
{
    // A project still being read is not written anywhere.
    if (TellStillLoading()) return;
    WritePendingEdits();
    if (HasFile && FileExists(FileName))
        SaveProject(FileName);
    else
        SaveAs();
}

void TMDIChild::SaveAs()
{
    if (TellStillLoading()) return;
    WritePendingEdits();
    FileDialogOptions options;
    options.Title = LanguageText(122207);
    options.Filter = LanguageText(122217);
    options.DefaultExt = "vpr";
    options.FileName = FileName;
    options.OverwritePrompt = true;
    FileDialogResult result = Services().Dialogs().SaveFile(options);
    if (result.Accepted()) SaveProject(result.Files.front());
}
