// The project window's form, its life from creation to close, the refresh
// entry and the File menu's saving for one window.
#include "view/MDIChild.h"

#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/text/LanguageList.h"
#include "core/text/Log.h"
#include "platform/base/Files.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Services.h"


namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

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
    BuildScanPage();

    Splitter1->addWidget(Panel1);
    Splitter1->addWidget(Notebook);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({208, 523});

    BuildTreePopupMenu();

    Bind(TreeView, &QTreeWidget::currentItemChanged, this,
         [this](QTreeWidgetItem* current, QTreeWidgetItem*) { TreeViewChange(TreeView->Node(current)); });
    Bind(TreeView, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        TreeViewEdited(TreeView->Node(item), item->text(0).toStdString());
    });
    Bind(TreeView, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int) { TreeViewDblClick(); });
    TreeView->setContextMenuPolicy(Qt::CustomContextMenu);
    Bind(TreeView, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        Refresh(rfMenu);
        TreePopupMenu->popup(TreeView->viewport()->mapToGlobal(at));
    });
}

void TMDIChild::BuildTreePopupMenu()
{
    TreePopupMenu = new QMenu(this);
    auto add = [this](QMenu* menu, const char* caption, void (TMDIChild::*handler)()) {
        QAction* item = menu->addAction(caption);
        Bind(item, &QAction::triggered, this, [this, handler](bool) { (this->*handler)(); });
        return item;
    };
    PRenameItem = add(TreePopupMenu, "Rename", &TMDIChild::PRenameItemClick);
    PRenameItem->setShortcut(Qt::Key_F2);
    PRemoveItem = add(TreePopupMenu, "Remove", &TMDIChild::PRemoveItemClick);
    TreePopupMenu->addSeparator();
    PCreateFolderItem = add(TreePopupMenu, "Create Folder", &TMDIChild::PCreateFolderItemClick);
    PAddItem = TreePopupMenu->addMenu("Add");
    PAddPlainTextItem = add(PAddItem, "Text", &TMDIChild::PAddPlainTextItemClick);
    PAddRichTextItem = add(PAddItem, "Rich Text", &TMDIChild::PAddRichTextItemClick);
    PAddFileLinkItem = add(PAddItem, "File", &TMDIChild::PAddFileLinkItemClick);
    TreePopupMenu->addSeparator();
    PCutItem = add(TreePopupMenu, "Cut", &TMDIChild::PCutItemClick);
    PCopyItem = add(TreePopupMenu, "Copy", &TMDIChild::PCopyItemClick);
    PPasteItem = add(TreePopupMenu, "Paste", &TMDIChild::PPasteItemClick);
    TreePopupMenu->addSeparator();
    PSortByItem = TreePopupMenu->addMenu("Sort By");
    const std::pair<const char*, std::uint8_t> sorts[] = {{"None", 0}, {"Name", 1}, {"Date", 2}};
    QAction** sortItems[] = {&PSortNoneItem, &PSortNameItem, &PSortDateItem};
    for (int i = 0; i < 3; ++i) {
        QAction* item = PSortByItem->addAction(sorts[i].first);
        item->setCheckable(true);
        std::uint8_t type = sorts[i].second;
        Bind(item, &QAction::triggered, this, [this, type](bool) { PSortTypeItemClick(type); });
        *sortItems[i] = item;
    }
    PSortByItem->addSeparator();
    PSortReverseItem = add(PSortByItem, "Reverse", &TMDIChild::PSortReverseItemClick);
    PSortReverseItem->setCheckable(true);
    // The shortcuts work while the tree has the focus.
    TreeView->addActions({PRenameItem});
    PRenameItem->setShortcutContext(Qt::WidgetShortcut);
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
    bool canClose = true;
    FormCloseQuery(canClose);
    return canClose;
}

void TMDIChild::FormCloseQuery(bool& canClose)
{
    // Events are processed during a load; a close arriving then would free
    // the tree under the loader.
    if (Loading) {
        canClose = false;
        return;
    }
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

void TMDIChild::FormDestroy()
{
    editedPlainNode = nullptr;
    editedRichNode = nullptr;
    RootNode = nullptr;
    // The nodes go before the items they show.
    BulkUpdate = true;
    TreeView->clear();
    Document.Clear();
}

void TMDIChild::Refresh(unsigned flags)
{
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

void TMDIChild::RefreshPage()
{
    WriteLog("MDIChild->RefreshPage()");
    TTreeNode* node = TreeView->Selected();
    QWidget* page = EmptyPage;
    switch (node ? node->Type() : std::uint16_t(rtNone)) {
    case rtProject: page = ProjectPage; break;
    case rtQuirn: page = ScanPage; break;
    case rtPlainText: page = TextPage; break;
    case rtRichText: page = RichTextPage; break;
    case rtFileLink: page = FilePage; break;
    default: break;
    }
    Notebook->setCurrentWidget(page);
    if (page == ScanPage) RefreshSequenceBar();
}

void TMDIChild::RefreshMenu()
{
    WriteLog("MDIChild->RefreshMenu()");
    SetCaption(Modified ? FileName + " *" : FileName);
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) frame->setWindowTitle(windowTitle());

    TTreeNode* node = TreeView->Selected();
    bool item = node != nullptr;
    // The project root stays where it is.
    bool movable = item && node->Type() != rtProject;
    PRenameItem->setEnabled(item);
    PRemoveItem->setEnabled(movable);
    PCreateFolderItem->setEnabled(item);
    PAddItem->setEnabled(item);
    for (QAction* a : {PAddPlainTextItem, PAddRichTextItem, PAddFileLinkItem}) a->setEnabled(item);
    PCutItem->setEnabled(movable);
    PCopyItem->setEnabled(movable);
    PPasteItem->setEnabled(Services().Clipboard().HasRecordBlock());
    PSortNoneItem->setChecked(SortType == 0);
    PSortNameItem->setChecked(SortType == 1);
    PSortDateItem->setChecked(SortType == 2);
    PSortReverseItem->setChecked(SortReverse);
}

void TMDIChild::ApplyLanguage()
{
    auto text = [](int id) { return Q(LanguageText(id)); };
    TreeView->setToolTip(text(9901016));
    RDateTimePanel->setToolTip(text(9901026));
    struct ItemText {
        QAction* item;
        int id;
    };
    const ItemText items[] = {
        {PRenameItem, 9910101},          {PRemoveItem, 9910201},       {PCreateFolderItem, 9910401},
        {PAddItem->menuAction(), 9910501}, {PAddPlainTextItem, 9910511}, {PAddRichTextItem, 9910521},
        {PAddFileLinkItem, 9910531},     {PCutItem, 9910611},          {PCopyItem, 9910621},
        {PPasteItem, 9910631},           {PSortByItem->menuAction(), 9910801}, {PSortNoneItem, 9910811},
        {PSortNameItem, 9910821},        {PSortDateItem, 9910831},     {PSortReverseItem, 9910841},
    };
    for (const auto& t : items) {
        t.item->setText(text(t.id));
        t.item->setStatusTip(text(t.id + 1));
    }
    ApplyViewLanguage();
}

void TMDIChild::Save()
{
    // A project still being read is not written anywhere.
    if (Loading) return;
    if (HasFile && FileExists(FileName))
        SaveProject(FileName);
    else
        SaveAs();
}

void TMDIChild::SaveAs()
{
    if (Loading) return;
    FileDialogOptions options;
    options.Title = LanguageText(122207);
    options.Filter = LanguageText(122217);
    options.DefaultExt = "vpr";
    options.FileName = FileName;
    options.OverwritePrompt = true;
    FileDialogResult result = Services().Dialogs().SaveFile(options);
    if (result.Accepted()) SaveProject(result.Files.front());
}
