/*
 * Builds the wizard's widgets, gives them their texts and moves the user through the pages. The
 * fields hold the state: a handler changes a field such as Page, Source or a file name and calls
 * Refresh, which brings the visible page, its controls and the four bottom buttons in line. The
 * tree on the extras page doubles as the list of the report's records, read through GetRecord and
 * GetExtra. FormCreate hooks the form to language changes and to the timer tick that drives the
 * generation; FormShow starts a fresh run and FormHide ends it, letting go of the tree, the
 * document and the temperature buffer.
 */
#include "output/report/ReportWizardForm.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "core/records/ChartRecords.h"
#include "core/records/QuirnRecord.h"
#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "core/text/Log.h"
#include "core/thermal/TempBuffer.h"
#include "output/report/LibreOfficeDocument.h"
#include "output/report/ReportPlan.h"
#include "platform/base/Clock.h"
#include "platform/forms/Guard.h"
#include "platform/forms/PaintBox.h"
#include "platform/forms/Services.h"
#include "platform/forms/WidgetColour.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/ImageList.h"
#include "view/GraphData.h"
#include "view/MDIChild.h"
#include "view/WindowRegistry.h"
#include "view/draw/CanvasHelpers.h"
#include "view/draw/HistogramChart.h"
#include "view/draw/LineGraph.h"
#include "view/draw/Thermogram.h"

TReportWizardForm* ReportWizardForm = nullptr;

namespace {

// The word put before the page number: Refresh adds Page + 1 and a colon, so page 0 shows as 1.
constexpr int TextStep = 5410009;
// Indexed by Page, one caption for each of the six pages. The ids do not rise with the index: page
// 2 has 5410069, and page 3 goes on with 5410039.
constexpr int PhaseTexts[6] = {5410019, 5410029, 5410069, 5410039, 5410049, 5410059};
constexpr int TextFinished = 5411009;
constexpr int TextFailed = 5412009;

// Reads the string as UTF-8; toStdString in Refresh turns the edited texts back the same way.
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string Text(int id) { return LanguageText(id); }

}  // namespace

// Keeps a plain pointer, so the node has to go before the project window frees the record. Extra
// stays null here, and TreeMenuEditItemClick tells a record from a graph by that.
TReportNode::TReportNode(VQuirnRecord* record) : record_(record)
{
    setText(0, Q(record->Info.Name.Text()));
    setIcon(0, TreeIcon(record->Info.GetIconIndex()));
}

// Text and icon are left unset: AddExtra fills them in, as they depend on the kind of graph.
TReportNode::TReportNode(std::unique_ptr<VRecord> extra) : Extra(std::move(extra)) {}

// A graph's node gives null while EditExtra has lent its graph to the graph window, so the result
// has to be tested.
VRecord* TReportNode::Data() const { return record_ ? static_cast<VRecord*>(record_) : Extra.get(); }

// The captions set here are English defaults that stay until ApplyLanguage replaces them. The
// widgets have Qt parents that delete them, which is why the raw pointers need no cleanup in the
// destructor.
TReportWizardForm::TReportWizardForm()
{
    setObjectName("ReportWizardForm");
    SetCaption("Report Wizard");
    // A function and not a ready document, as more than one may be needed: ReportFolderTaken makes
    // a short-lived one for its check.
    DocumentFactory = [] { return report::MakeLibreOfficeDocument(); };
    StepLabel = new QLabel(this);
    QFont bold = StepLabel->font();
    bold.setBold(true);
    StepLabel->setFont(bold);
    PhaseLabel = new QLabel(this);
    Notebook = new QStackedWidget(this);

    // The box that shows a file name works as a button too: its OnClick below opens the same
    // dialog as the button beside it, hence the hand cursor.
    auto fileBox = [](QWidget* page) {
        auto* box = new TPaintBox(page);
        box->setMinimumHeight(24);
        box->setCursor(Qt::PointingHandCursor);
        return box;
    };
    // The pages are made without a parent; Notebook->addWidget takes them over further down.
    FilesPage = new QWidget;
    TmpFileLabel = new QLabel("Template File:", FilesPage);
    TmpFilePaintBox = fileBox(FilesPage);
    TmpFileBtn = new QPushButton("...", FilesPage);
    RepFileLabel = new QLabel("Report File:", FilesPage);
    RepFilePaintBox = fileBox(FilesPage);
    RepFileBtn = new QPushButton("...", FilesPage);
    for (QPushButton* b : {TmpFileBtn, RepFileBtn}) b->setFixedWidth(32);
    {
        auto* grid = new QGridLayout(FilesPage);
        grid->addWidget(TmpFileLabel, 0, 0, 1, 2);
        grid->addWidget(TmpFilePaintBox, 1, 0);
        grid->addWidget(TmpFileBtn, 1, 1);
        grid->addWidget(RepFileLabel, 2, 0, 1, 2);
        grid->addWidget(RepFilePaintBox, 3, 0);
        grid->addWidget(RepFileBtn, 3, 1);
        // The empty last row takes the spare height, which keeps the rows above together at the
        // top.
        grid->setRowStretch(4, 1);
    }

    SourcePage = new QWidget;
    SourceLabel = new QLabel("Choose range of data:", SourcePage);
    SourceAllRB = new QRadioButton("All images in current file", SourcePage);
    SourceListRB = new QRadioButton("Build list of images", SourcePage);
    SourceSelectedRB = new QRadioButton("Only selected image", SourcePage);
    SourceMarkedRB = new QRadioButton("Images added to report", SourcePage);
    {
        auto* column = new QVBoxLayout(SourcePage);
        column->addWidget(SourceLabel);
        // Qt will not uncheck the checked button of an exclusive group, so with exclusivity on,
        // Source 0 (nothing chosen yet) could not be shown when the wizard opens a second time.
        for (QRadioButton* b : {SourceAllRB, SourceListRB, SourceSelectedRB, SourceMarkedRB}) {
            // Checked only by Refresh, from Source.
            b->setAutoExclusive(false);
            column->addWidget(b);
        }
        column->addStretch(1);
    }

    ExtraPage = new QWidget;
    ExtraDescPanel = new QLabel("Right-click a record to hang graphs under it.", ExtraPage);
    ExtraDescPanel->setWordWrap(true);
    QuirnTreeView = new QTreeWidget(ExtraPage);
    QuirnTreeView->setHeaderHidden(true);
    // This policy makes the tree send customContextMenuRequested, so the handler below can select
    // the node under the pointer before the menu opens.
    QuirnTreeView->setContextMenuPolicy(Qt::CustomContextMenu);
    QuirnTreeView->setMinimumWidth(200);
    PreviewPanel = new QWidget(ExtraPage);
    PreviewPaintBox = new TPaintBox(PreviewPanel);
    PreviewPaintBox->setFixedSize(264, 200);
    NameLabel = new QLabel("Record Name:", PreviewPanel);
    RecordNameLabel = new QLabel(PreviewPanel);
    TypeLabel = new QLabel("Object Type:", PreviewPanel);
    ObjectTypeLabel = new QLabel(PreviewPanel);
    AreaLabel = new QLabel("Area:", PreviewPanel);
    AreaDescLabel = new QLabel(PreviewPanel);
    EditBtn = new QPushButton("Edit...", PreviewPanel);
    {
        auto* grid = new QGridLayout(PreviewPanel);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->addWidget(PreviewPaintBox, 0, 0, 1, 2);
        grid->addWidget(NameLabel, 1, 0);
        grid->addWidget(RecordNameLabel, 1, 1);
        grid->addWidget(TypeLabel, 2, 0);
        grid->addWidget(ObjectTypeLabel, 2, 1);
        grid->addWidget(AreaLabel, 3, 0);
        grid->addWidget(AreaDescLabel, 3, 1);
        grid->addWidget(EditBtn, 4, 1, Qt::AlignRight);
        grid->setRowStretch(5, 1);
        grid->setColumnStretch(1, 1);
        auto* row = new QHBoxLayout;
        row->addWidget(QuirnTreeView, 1);
        row->addWidget(PreviewPanel);
        auto* column = new QVBoxLayout(ExtraPage);
        column->addWidget(ExtraDescPanel);
        column->addLayout(row, 1);
    }
    // The two submenus start empty: ShowSelectedItem fills them from the selected record's areas
    // and hides one that has nothing to offer.
    TreeMenu = new QMenu(this);
    TreeMenuAddHistItem = TreeMenu->addMenu("Add histogram");
    TreeMenuAddLineItem = TreeMenu->addMenu("Add line graph");
    TreeMenuEditItem = TreeMenu->addAction("Edit...");
    TreeMenuRemoveItem = TreeMenu->addAction("Remove");

    InfoPage = new QWidget;
    DocIdLabel = new QLabel("Document Id:", InfoPage);
    DocIdEdit = new QLineEdit(InfoPage);
    ObjTypeLabel = new QLabel("Object Type:", InfoPage);
    ObjTypeEdit = new QLineEdit(InfoPage);
    LocationLabel = new QLabel("Name / Location:", InfoPage);
    LocationEdit = new QLineEdit(InfoPage);
    OperatorLabel = new QLabel("Operator:", InfoPage);
    OperatorEdit = new QLineEdit(InfoPage);
    {
        auto* grid = new QGridLayout(InfoPage);
        int row = 0;
        for (auto [label, edit] : {std::pair{DocIdLabel, DocIdEdit}, std::pair{ObjTypeLabel, ObjTypeEdit},
                                   std::pair{LocationLabel, LocationEdit}, std::pair{OperatorLabel, OperatorEdit}}) {
            grid->addWidget(label, row, 0);
            grid->addWidget(edit, row++, 1);
        }
        // After the four pairs row is 4, the first free row, so the stretch lands below the last
        // edit.
        grid->setRowStretch(row, 1);
    }

    MakePage = new QWidget;
    // The order is that of the generation's steps: row k stands for step k + 1 in DrawStepMark,
    // and ApplyLanguage numbers its texts in the same order.
    const char* stepCaptions[5] = {"Running word processor", "Opening template file", "Preparing report",
                                   "Creating report", "Saving report"};
    GTime1Label = new QLabel("Elapsed time:", MakePage);
    GTime1Panel = new QLabel(MakePage);
    GTime2Label = new QLabel("Remaining time:", MakePage);
    GTime2Panel = new QLabel(MakePage);
    for (QLabel* panel : {GTime1Panel, GTime2Panel}) {
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setAlignment(Qt::AlignCenter);
        panel->setMinimumWidth(96);
    }
    ProgressBar = new QProgressBar(MakePage);
    ProgressBar->setRange(0, 100);
    GPhaseLabel = new QLabel(MakePage);
    GPhaseLabel->setWordWrap(true);
    {
        auto* grid = new QGridLayout(MakePage);
        for (int k = 0; k < 5; ++k) {
            GStepImage[k] = new QLabel(MakePage);
            GStepImage[k]->setFixedSize(11, 11);
            GStepLabel[k] = new QLabel(stepCaptions[k], MakePage);
            grid->addWidget(GStepImage[k], k, 0);
            grid->addWidget(GStepLabel[k], k, 1, 1, 2);
        }
        grid->addWidget(GTime1Label, 5, 1);
        grid->addWidget(GTime1Panel, 5, 2, Qt::AlignLeft);
        grid->addWidget(GTime2Label, 6, 1);
        grid->addWidget(GTime2Panel, 6, 2, Qt::AlignLeft);
        grid->addWidget(ProgressBar, 7, 0, 1, 3);
        grid->addWidget(GPhaseLabel, 8, 0, 1, 3);
        grid->setColumnStretch(2, 1);
        grid->setRowStretch(9, 1);
    }

    FinishPage = new QWidget;
    FinishLabel = new QLabel(FinishPage);
    FinishLabel->setFont(bold);
    ErrorLabel = new QLabel(FinishPage);
    ErrorLabel->setWordWrap(true);
    OpenReportBtn = new QPushButton("Open in word processor", FinishPage);
    PrintReportBtn = new QPushButton("Print from word processor", FinishPage);
    {
        auto* column = new QVBoxLayout(FinishPage);
        column->addWidget(FinishLabel);
        column->addWidget(ErrorLabel);
        column->addWidget(OpenReportBtn, 0, Qt::AlignLeft);
        column->addWidget(PrintReportBtn, 0, Qt::AlignLeft);
        column->addStretch(1);
    }

    // The order gives the pages their numbers. Refresh hands Page straight to setCurrentIndex, so
    // FilesPage has to come first, as 0, and FinishPage last, as 5.
    for (QWidget* page : {FilesPage, SourcePage, ExtraPage, InfoPage, MakePage, FinishPage}) Notebook->addWidget(page);

    BackBtn = new QPushButton("<< Back", this);
    NextBtn = new QPushButton("Next >>", this);
    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");
    CloseBtn = new QPushButton("Close", this);
    CloseBtn->setObjectName("CloseBtn");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // The four buttons share one row; Refresh decides which of them show on a page.
    for (QPushButton* b : {BackBtn, NextBtn, CancelBtn, CloseBtn}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(StepLabel);
    layout->addWidget(PhaseLabel);
    layout->addWidget(Notebook, 1);
    layout->addLayout(buttons);
    resize(600, 400);

    // ApplyLanguage later replaces the titles and filters, while the default extension and the
    // overwrite question stay as set here.
    TmpOpenDialog.Title = "Select template file";
    TmpOpenDialog.Filter = "Document Templates (*.doc;*.docx;*.odt)|*.doc;*.docx;*.odt";
    TmpOpenDialog.DefaultExt = "doc";
    TmpOpenDialog.OverwritePrompt = false;
    RepSaveDialog.Title = "Enter file name to save report";
    RepSaveDialog.Filter = "Documents (*.doc;*.docx;*.odt)|*.doc;*.docx;*.odt";
    RepSaveDialog.DefaultExt = "doc";
    RepSaveDialog.OverwritePrompt = true;

    TmpFilePaintBox->OnPaint = [this] { TmpFilePaintBoxPaint(); };
    RepFilePaintBox->OnPaint = [this] { RepFilePaintBoxPaint(); };
    PreviewPaintBox->OnPaint = [this] { PreviewPaintBoxPaint(); };
    TmpFilePaintBox->OnClick = [this] { TmpFileBtnClick(); };
    RepFilePaintBox->OnClick = [this] { RepFileBtnClick(); };
    PreviewPaintBox->OnDblClick = [this] { TreeMenuEditItemClick(); };
    Bind(TmpFileBtn, &QPushButton::clicked, this, [this](bool) { TmpFileBtnClick(); });
    Bind(RepFileBtn, &QPushButton::clicked, this, [this](bool) { RepFileBtnClick(); });
    Bind(BackBtn, &QPushButton::clicked, this, [this](bool) { BackBtnClick(); });
    Bind(NextBtn, &QPushButton::clicked, this, [this](bool) { NextBtnClick(); });
    // Nothing is released here: FormHide does that when the form hides, whichever button closed
    // it.
    Bind(CancelBtn, &QPushButton::clicked, this, [this](bool) { SetModalResult(mrCancel); });
    Bind(CloseBtn, &QPushButton::clicked, this, [this](bool) { CloseBtnClick(); });
    Bind(OpenReportBtn, &QPushButton::clicked, this, [this](bool) { OpenReportBtnClick(); });
    Bind(PrintReportBtn, &QPushButton::clicked, this, [this](bool) { PrintReportBtnClick(); });
    Bind(EditBtn, &QPushButton::clicked, this, [this](bool) { EditBtnClick(); });
    // The numbers are the values of Source. Refresh has the same table for checking the buttons,
    // and the two have to agree.
    const std::pair<QRadioButton*, int> sources[] = {
        {SourceAllRB, 1}, {SourceListRB, 2}, {SourceSelectedRB, 3}, {SourceMarkedRB, 4}};
    // The lambda copies tag under its own name because C++17 does not let it capture a structured
    // binding directly.
    for (auto [button, tag] : sources)
        Bind(button, &QRadioButton::clicked, this, [this, tag = tag](bool) { SourceAnyRBClick(tag); });
    // The signal's arguments are ignored: ShowSelectedItem asks the tree for its current item and
    // copes with there being none.
    Bind(QuirnTreeView, &QTreeWidget::currentItemChanged, this,
         [this](QTreeWidgetItem*, QTreeWidgetItem*) { QuirnTreeViewChange(); });
    Bind(QuirnTreeView, &QTreeWidget::itemDoubleClicked, this,
         [this](QTreeWidgetItem*, int) { TreeMenuEditItemClick(); });
    Bind(QuirnTreeView, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // Selecting the node runs ShowSelectedItem, which rebuilds the submenus before the menu
        // appears. A right click on empty space keeps the old selection, and the menu then acts on
        // that.
        if (QTreeWidgetItem* item = QuirnTreeView->itemAt(at)) QuirnTreeView->setCurrentItem(item);
        // For a scrolling view the signal gives the point in the viewport's coordinates, so the
        // viewport does the mapping and not the tree.
        TreeMenu->popup(QuirnTreeView->viewport()->mapToGlobal(at));
    });
    Bind(TreeMenuEditItem, &QAction::triggered, this, [this](bool) { TreeMenuEditItemClick(); });
    Bind(TreeMenuRemoveItem, &QAction::triggered, this, [this](bool) { TreeMenuRemoveItemClick(); });
}

// Defined here and not in the header, where VReportPlan and VTempBuffer are only declared:
// unique_ptr needs the complete types to delete them.
TReportWizardForm::~TReportWizardForm()
{
    // The plan works on the document: it goes first.
    plan_.reset();
    document_.reset();
}

// Both callbacks capture this. The last call puts the texts in place once, without waiting for a
// change of language.
void TReportWizardForm::FormCreate()
{
    WindowRegistry.SetLanguageWindow(LanguageWindow::ReportWizard, this, [this] { ApplyLanguage(); });
    WindowRegistry.SetTickOperation(TickWindow::ReportWizard, this, [this] { MakeReportStep(); });
    ApplyLanguage();
}

void TReportWizardForm::FormDestroy()
{
    // The tick goes first, so that MakeReportStep cannot be called on a document that is being
    // released. The steps after it also work when FormHide has already emptied everything.
    WindowRegistry.SetTickOperation(TickWindow::ReportWizard, this, nullptr);
    ClearTree();
    ReleaseDocument();
    ReportTempBuffer.reset();
}

void TReportWizardForm::ShowText(QLabel* label, int id) { label->setText(Q(Text(id))); }

void TReportWizardForm::ApplyLanguage()
{
    // With a negative Language the constructor's English captions stay.
    if (Preferences.Language < 0) return;
    SetCaption(Text(5400005));
    const std::pair<QPushButton*, int> buttons[] = {{BackBtn, 5401013}, {NextBtn, 5401023}, {CancelBtn, 5401033},
                                                    {CloseBtn, 5401043}, {EditBtn, 5409063}, {OpenReportBtn, 5406013},
                                                    {PrintReportBtn, 5406023}};
    for (auto [button, id] : buttons) button->setText(Q(Text(id)));
    EditBtn->setToolTip(Q(Text(5409064)));
    const std::pair<QLabel*, int> labels[] = {
        {TmpFileLabel, 5402015}, {RepFileLabel, 5402025},   {SourceLabel, 5403015},   {NameLabel, 5409035},
        {TypeLabel, 5409045},    {AreaLabel, 5409055},      {ExtraDescPanel, 5409305}, {LocationLabel, 5404015},
        {OperatorLabel, 5404025}, {DocIdLabel, 5404035},    {ObjTypeLabel, 5404045},   {GTime1Label, 5405115},
        {GTime2Label, 5405125}};
    for (auto [label, id] : labels) ShowText(label, id);
    const std::pair<QRadioButton*, int> radios[] = {
        {SourceMarkedRB, 5403055}, {SourceAllRB, 5403025}, {SourceListRB, 5403035}, {SourceSelectedRB, 5403045}};
    for (auto [radio, id] : radios) radio->setText(Q(Text(id)));
    // The step texts lie ten apart: k = 0 gives 5405015 and k = 4 gives 5405055.
    for (int k = 0; k < 5; ++k) ShowText(GStepLabel[k], 5405015 + 10 * k);
    QuirnTreeView->setToolTip(Q(Text(5409016)));
    PreviewPaintBox->setToolTip(Q(Text(5409026)));
    const std::pair<QLineEdit*, int> edits[] = {
        {LocationEdit, 5404016}, {OperatorEdit, 5404026}, {DocIdEdit, 5404035}, {ObjTypeEdit, 5404045}};
    for (auto [edit, id] : edits) edit->setToolTip(Q(Text(id)));
    TreeMenuAddHistItem->setTitle(Q(Text(5409211)));
    // In the parent menu a submenu is represented by its menuAction, so the status tip belongs
    // there and not on the QMenu.
    TreeMenuAddHistItem->menuAction()->setStatusTip(Q(Text(5409212)));
    TreeMenuAddLineItem->setTitle(Q(Text(5409221)));
    TreeMenuAddLineItem->menuAction()->setStatusTip(Q(Text(5409222)));
    TreeMenuEditItem->setText(Q(Text(5409231)));
    TreeMenuEditItem->setStatusTip(Q(Text(5409232)));
    TreeMenuRemoveItem->setText(Q(Text(5409241)));
    TreeMenuRemoveItem->setStatusTip(Q(Text(5409242)));
    // The click handlers copy these options when they open a dialog, so the next one opened has
    // the new texts.
    TmpOpenDialog.Title = Text(5407017);
    TmpOpenDialog.Filter = Text(5407027);
    RepSaveDialog.Title = Text(5408017);
    RepSaveDialog.Filter = Text(5408027);
    // The step line, the page caption and the finish texts are composed in Refresh. A hidden form
    // can wait, as FormShow calls Refresh itself.
    if (isVisible()) Refresh();
}

// ---- the record list ----

TReportNode* TReportWizardForm::RecordNode(int i) const
{
    // The cast holds because the tree gets nothing but TReportNode items, from SourceAnyRBClick
    // and AddExtra. An index out of range gives null, from which GetRecord and GetExtra make null
    // and ExtraCount makes 0.
    return i >= 0 && i < QuirnTreeView->topLevelItemCount() ? static_cast<TReportNode*>(QuirnTreeView->topLevelItem(i))
                                                             : nullptr;
}

int TReportWizardForm::RecordCount() const { return QuirnTreeView->topLevelItemCount(); }

VQuirnRecord* TReportWizardForm::GetRecord(int i) const
{
    TReportNode* node = RecordNode(i);
    return node ? dynamic_cast<VQuirnRecord*>(node->Data()) : nullptr;
}

int TReportWizardForm::ExtraCount(int i) const
{
    TReportNode* node = RecordNode(i);
    return node ? node->childCount() : 0;
}

VRecord* TReportWizardForm::GetExtra(int i, int j) const
{
    TReportNode* node = RecordNode(i);
    // child(j) gives null for a bad index and Data() is called on the result at once, so j is
    // tested first. A record with two graphs takes j = 0 and j = 1.
    if (!node || j < 0 || j >= node->childCount()) return nullptr;
    return static_cast<TReportNode*>(node->child(j))->Data();
}

// Null when the tree has no current item; callers test for it.
TReportNode* TReportWizardForm::SelectedNode() const { return static_cast<TReportNode*>(QuirnTreeView->currentItem()); }

// The records themselves stay with the project window, as their nodes hold plain pointers. An
// empty tree is fine.
void TReportWizardForm::ClearTree()
{
    // Deleting the nodes frees the graphs they own.
    QuirnTreeView->clear();
}

// ---- pages ----

void TReportWizardForm::Refresh()
{
    // Has to follow a change of Page or of a field shown on the current page, as neither the
    // notebook nor the controls watch the fields.
    WriteLog("ReportWizardForm->Refresh()");
    Notebook->setCurrentIndex(Page);
    // Whether the page is complete enough for Next. Pages 2 and 3 ask for nothing, so the value
    // stays true there.
    bool next = true;
    switch (Page) {
    case 0:
        TmpFilePaintBox->Invalidate();
        RepFilePaintBox->Invalidate();
        // FormShow clears the report's name but not the template's, so a second run needs just a
        // new report name.
        next = !TemplateFileName.empty() && !ReportFileName.empty();
        break;
    case 1: {
        const std::pair<QRadioButton*, int> radios[] = {
            {SourceAllRB, 1}, {SourceListRB, 2}, {SourceSelectedRB, 3}, {SourceMarkedRB, 4}};
        // With Source 0 no tag matches and the four buttons are off.
        for (auto [radio, tag] : radios) radio->setChecked(tag == Source);
        // A source that yields no thermogram leaves the list empty, and the user cannot go on
        // until another choice fills it.
        next = RecordCount() > 0;
        break;
    }
    case 2: ShowSelectedItem(); break;
    case 3:
        // Page 3 loads the edits from the fields and page 4 stores them back. FormShow leaves the
        // fields alone, so the texts are offered again in the next run.
        DocIdEdit->setText(Q(DocId));
        ObjTypeEdit->setText(Q(ObjType));
        LocationEdit->setText(Q(Location));
        OperatorEdit->setText(Q(Operator));
        break;
    case 4:
        // Repeating this on page 4 changes nothing, since the edits are on a hidden page by then
        // and keep their texts.
        DocId = DocIdEdit->text().toStdString();
        ObjType = ObjTypeEdit->text().toStdString();
        Location = LocationEdit->text().toStdString();
        Operator = OperatorEdit->text().toStdString();
        for (int k = 0; k < 5; ++k) DrawStepMark(GStepImage[k], GStepLabel[k], k + 1);
        break;
    case 5: {
        // An empty ErrorText is the mark of success; it also picks the buttons below and the
        // choice between Cancel and Close.
        const bool failed = !ErrorText.empty();
        FinishLabel->setText(Q(Text(failed ? TextFailed : TextFinished)));
        SetFontColour(FinishLabel, failed ? clRed : clGreen);
        ErrorLabel->setVisible(failed);
        ErrorLabel->setText(Q(ErrorText));
        OpenReportBtn->setVisible(!failed);
        PrintReportBtn->setVisible(!failed);
        break;
    }
    default: break;
    }
    StepLabel->setText(Q(Text(TextStep) + " " + std::to_string(Page + 1) + ":"));
    // The cap keeps the index inside the table. The type is spelled out because Page is a byte and
    // 5 an int, from which std::min cannot deduce one type.
    PhaseLabel->setText(Q(Text(PhaseTexts[std::min<int>(Page, 5)])));
    // Page 0 has nothing before it, and from page 4 on the generation has begun. BackBtnClick
    // tests the same bounds.
    BackBtn->setVisible(Page >= 1 && Page <= 3);
    NextBtn->setVisible(Page <= 3 && next);
    // On page 5 exactly one of Cancel and Close shows: Close after success, Cancel after a
    // failure.
    CancelBtn->setVisible(Page <= 4 || !ErrorText.empty());
    CloseBtn->setVisible(Page == 5 && ErrorText.empty());
}

void TReportWizardForm::NextBtnClick()
{
    // Page 4 is as far as the user goes by Next; leaving it is up to the generation.
    if (Page > 3) return;
    // Checked before Page changes, so a refused folder leaves the user on the files page with both
    // names kept.
    if (Page == 0 && !ReportFolderTaken()) return;
    ++Page;
    Refresh();
}

// The user learns of a folder that cannot take the report while still
// choosing its file, not after the remaining pages; the generation checks
// again, as the folder may change meanwhile.
bool TReportWizardForm::ReportFolderTaken()
{
    // Made just for this question and dropped on return; document_, which belongs to the
    // generation, is not touched.
    const std::unique_ptr<report::ReportDocument> document = DocumentFactory ? DocumentFactory() : nullptr;
    // Without a document there is nobody to ask, and the empty string lets the user pass.
    const std::string fault = document ? document->ReportFolderFault(ReportFileName) : std::string();
    if (fault.empty()) return true;
    Services().Messages().MessageBox(fault, "QUIRN", MB_OK | MB_ICONEXCLAMATION);
    return false;
}

void TReportWizardForm::BackBtnClick()
{
    // There is no way back from the generation.
    if (Page == 0 || Page > 3) return;
    // The tree is left alone: the graphs hung under the records survive going back until a source
    // is clicked again.
    --Page;
    Refresh();
}

// Puts the run back to its start: page, step, source, error, report name, progress and tree. The
// template's name and the four document texts stay from the last run.
void TReportWizardForm::FormShow()
{
    // The hook may be unset and may also give no window. ProjectWindow is null in both cases, and
    // the code that uses it here and in SourceAnyRBClick tests for that.
    ProjectWindow = WindowRegistry.Main.ActiveProjectWindow ? WindowRegistry.Main.ActiveProjectWindow() : nullptr;
    // Counts the thermograms flagged InReport over the whole project tree, passing over nodes
    // without a record. With none, the marked source would give an empty list, so its button is
    // disabled.
    int marked = 0;
    if (ProjectWindow)
        for (TTreeNode* n = ProjectWindow->TreeView->First(); n; n = TProjectTree::Next(n))
            if (n->Record() && n->Record()->Info.Type == rtQuirn && n->Record()->Info.InReport) ++marked;
    Page = Step = Source = 0;
    ErrorText.clear();
    SourceMarkedRB->setEnabled(marked >= 1);
    SourceSelectedRB->setEnabled(ProjectWindow && ProjectWindow->GetSelectedRecord());
    stepRunning_ = false;
    ProgressBar->setValue(0);
    GTime1Panel->clear();
    GTime2Panel->clear();
    ReportFileName.clear();
    ClearTree();
    // The previews and the generation share one buffer, held while shown.
    if (!ReportTempBuffer) ReportTempBuffer = std::make_unique<VTempBuffer>();
    Refresh();
}

void TReportWizardForm::hideEvent(QHideEvent* e)
{
    TForm::hideEvent(e);
    // A spontaneous hide comes from the window system, for example on minimising, and must not end
    // the run. A hide made by the program does.
    if (!e->spontaneous()) RunGuarded([this] { FormHide(); });
}

// Frees the graphs, the document and the buffer as soon as the dialog is gone instead of keeping
// them until the form is destroyed. ErrorText and the file names stay until the next FormShow.
void TReportWizardForm::FormHide()
{
    ClearTree();
    ReleaseDocument();
    ReportTempBuffer.reset();
}

// May run twice in a row, as when FormDestroy follows FormHide: the second call finds document_
// null and skips Close.
void TReportWizardForm::ReleaseDocument()
{
    // The word processor ends before the plan's folder goes, so nothing of
    // it writes there any more.
    if (document_) document_->Close();
    plan_.reset();
    document_.reset();
    // Both flags describe work on the document just dropped, so they fall with it.
    stepRunning_ = false;
    SetPrinting(false);
}
