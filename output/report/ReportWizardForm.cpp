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
#include "platform/forms/Services.h"
#include "platform/forms/PaintBox.h"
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

constexpr int HistogramImage = 11;
constexpr int LineGraphImage = 12;
constexpr int TextStep = 5410009;
constexpr int PhaseTexts[6] = {5410019, 5410029, 5410069, 5410039, 5410049, 5410059};
constexpr int TextFinished = 5411009;
constexpr int TextFailed = 5412009;
// Failure texts of sub-steps 1..5: start, template, prepare, fill, save.
constexpr int TextStepFailed = 5412019;
constexpr int TextNoTemplate = 5413019;
constexpr int TextNoReport = 5413029;
constexpr int TextNotOpened = 5413039;
constexpr int TextNotPrinted = 5413049;
constexpr int TextThermogram = 5423019;
constexpr int TextWholeImage = 5423029;
constexpr int TextHistogram = 5423039;
constexpr int TextLineGraph = 5423049;
constexpr const char* NoRemainingTime = "----------";

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string Text(int id) { return LanguageText(id); }

// The generation holds the event loop between ticks, so a changed text is
// drawn at once; an unchanged one is left alone.
void ShowAtOnce(QLabel* label, const QString& text)
{
    if (label->text() == text) return;
    label->setText(text);
    label->repaint();
}

// "h:nn:ss" of a span in days, whole seconds; negative spans count as 0.
std::string HoursText(double days)
{
    const long long seconds = std::llround(std::max(days, 0.0) * 86400000.0) / 1000;
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

}  // namespace

TReportNode::TReportNode(VQuirnRecord* record) : record_(record)
{
    setText(0, Q(record->Info.Name.Text()));
    setIcon(0, TreeIcon(record->Info.GetIconIndex()));
}

TReportNode::TReportNode(std::unique_ptr<VRecord> extra) : Extra(std::move(extra)) {}

VRecord* TReportNode::Data() const { return record_ ? static_cast<VRecord*>(record_) : Extra.get(); }

TReportWizardForm::TReportWizardForm()
{
    setObjectName("ReportWizardForm");
    SetCaption("Report Wizard");
    DocumentFactory = [] { return report::MakeLibreOfficeDocument(); };
    StepLabel = new QLabel(this);
    QFont bold = StepLabel->font();
    bold.setBold(true);
    StepLabel->setFont(bold);
    PhaseLabel = new QLabel(this);
    Notebook = new QStackedWidget(this);

    auto fileBox = [](QWidget* page) {
        auto* box = new TPaintBox(page);
        box->setMinimumHeight(24);
        box->setCursor(Qt::PointingHandCursor);
        return box;
    };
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
        grid->setRowStretch(row, 1);
    }

    MakePage = new QWidget;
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
        grid->setColumnStretch(2, 1);
        grid->setRowStretch(8, 1);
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

    for (QWidget* page : {FilesPage, SourcePage, ExtraPage, InfoPage, MakePage, FinishPage}) Notebook->addWidget(page);

    BackBtn = new QPushButton("<< Back", this);
    NextBtn = new QPushButton("Next >>", this);
    CancelBtn = new QPushButton("Cancel", this);
    CloseBtn = new QPushButton("Close", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {BackBtn, NextBtn, CancelBtn, CloseBtn}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(StepLabel);
    layout->addWidget(PhaseLabel);
    layout->addWidget(Notebook, 1);
    layout->addLayout(buttons);
    resize(600, 400);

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
    Bind(CancelBtn, &QPushButton::clicked, this, [this](bool) { SetModalResult(mrCancel); });
    Bind(CloseBtn, &QPushButton::clicked, this, [this](bool) { CloseBtnClick(); });
    Bind(OpenReportBtn, &QPushButton::clicked, this, [this](bool) { OpenReportBtnClick(); });
    Bind(PrintReportBtn, &QPushButton::clicked, this, [this](bool) { PrintReportBtnClick(); });
    Bind(EditBtn, &QPushButton::clicked, this, [this](bool) { EditBtnClick(); });
    const std::pair<QRadioButton*, int> sources[] = {
        {SourceAllRB, 1}, {SourceListRB, 2}, {SourceSelectedRB, 3}, {SourceMarkedRB, 4}};
    for (auto [button, tag] : sources)
        Bind(button, &QRadioButton::clicked, this, [this, tag = tag](bool) { SourceAnyRBClick(tag); });
    Bind(QuirnTreeView, &QTreeWidget::currentItemChanged, this,
         [this](QTreeWidgetItem*, QTreeWidgetItem*) { QuirnTreeViewChange(); });
    Bind(QuirnTreeView, &QTreeWidget::itemDoubleClicked, this,
         [this](QTreeWidgetItem*, int) { TreeMenuEditItemClick(); });
    Bind(QuirnTreeView, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (QTreeWidgetItem* item = QuirnTreeView->itemAt(at)) QuirnTreeView->setCurrentItem(item);
        TreeMenu->popup(QuirnTreeView->viewport()->mapToGlobal(at));
    });
    Bind(TreeMenuEditItem, &QAction::triggered, this, [this](bool) { TreeMenuEditItemClick(); });
    Bind(TreeMenuRemoveItem, &QAction::triggered, this, [this](bool) { TreeMenuRemoveItemClick(); });
}

TReportWizardForm::~TReportWizardForm()
{
    // The plan works on the document: it goes first.
    plan_.reset();
    document_.reset();
}

void TReportWizardForm::FormCreate()
{
    WindowRegistry.SetLanguageWindow(LanguageWindow::ReportWizard, this, [this] { ApplyLanguage(); });
    WindowRegistry.SetTickOperation(TickWindow::ReportWizard, this, [this] { MakeReportStep(); });
    ApplyLanguage();
}

void TReportWizardForm::FormDestroy()
{
    WindowRegistry.SetTickOperation(TickWindow::ReportWizard, this, nullptr);
    ClearTree();
    ReleaseDocument();
    ReportTempBuffer.reset();
}

void TReportWizardForm::ShowText(QLabel* label, int id) { label->setText(Q(Text(id))); }

void TReportWizardForm::ApplyLanguage()
{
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
    for (int k = 0; k < 5; ++k) ShowText(GStepLabel[k], 5405015 + 10 * k);
    QuirnTreeView->setToolTip(Q(Text(5409016)));
    PreviewPaintBox->setToolTip(Q(Text(5409026)));
    const std::pair<QLineEdit*, int> edits[] = {
        {LocationEdit, 5404016}, {OperatorEdit, 5404026}, {DocIdEdit, 5404035}, {ObjTypeEdit, 5404045}};
    for (auto [edit, id] : edits) edit->setToolTip(Q(Text(id)));
    TreeMenuAddHistItem->setTitle(Q(Text(5409211)));
    TreeMenuAddHistItem->menuAction()->setStatusTip(Q(Text(5409212)));
    TreeMenuAddLineItem->setTitle(Q(Text(5409221)));
    TreeMenuAddLineItem->menuAction()->setStatusTip(Q(Text(5409222)));
    TreeMenuEditItem->setText(Q(Text(5409231)));
    TreeMenuEditItem->setStatusTip(Q(Text(5409232)));
    TreeMenuRemoveItem->setText(Q(Text(5409241)));
    TreeMenuRemoveItem->setStatusTip(Q(Text(5409242)));
    TmpOpenDialog.Title = Text(5407017);
    TmpOpenDialog.Filter = Text(5407027);
    RepSaveDialog.Title = Text(5408017);
    RepSaveDialog.Filter = Text(5408027);
    if (isVisible()) Refresh();
}

// ---- the record list ----

TReportNode* TReportWizardForm::RecordNode(int i) const
{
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
    if (!node || j < 0 || j >= node->childCount()) return nullptr;
    return static_cast<TReportNode*>(node->child(j))->Data();
}

TReportNode* TReportWizardForm::SelectedNode() const { return static_cast<TReportNode*>(QuirnTreeView->currentItem()); }

void TReportWizardForm::ClearTree()
{
    // Deleting the nodes frees the graphs they own.
    QuirnTreeView->clear();
}

// ---- pages ----

void TReportWizardForm::Refresh()
{
    WriteLog("ReportWizardForm->Refresh()");
    Notebook->setCurrentIndex(Page);
    bool next = true;
    switch (Page) {
    case 0:
        TmpFilePaintBox->Invalidate();
        RepFilePaintBox->Invalidate();
        next = !TemplateFileName.empty() && !ReportFileName.empty();
        break;
    case 1: {
        const std::pair<QRadioButton*, int> radios[] = {
            {SourceAllRB, 1}, {SourceListRB, 2}, {SourceSelectedRB, 3}, {SourceMarkedRB, 4}};
        for (auto [radio, tag] : radios) radio->setChecked(tag == Source);
        next = RecordCount() > 0;
        break;
    }
    case 2: ShowSelectedItem(); break;
    case 3:
        DocIdEdit->setText(Q(DocId));
        ObjTypeEdit->setText(Q(ObjType));
        LocationEdit->setText(Q(Location));
        OperatorEdit->setText(Q(Operator));
        break;
    case 4:
        DocId = DocIdEdit->text().toStdString();
        ObjType = ObjTypeEdit->text().toStdString();
        Location = LocationEdit->text().toStdString();
        Operator = OperatorEdit->text().toStdString();
        for (int k = 0; k < 5; ++k) DrawStepMark(GStepImage[k], GStepLabel[k], k + 1);
        break;
    case 5: {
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
    PhaseLabel->setText(Q(Text(PhaseTexts[std::min<int>(Page, 5)])));
    BackBtn->setVisible(Page >= 1 && Page <= 3);
    NextBtn->setVisible(Page <= 3 && next);
    CancelBtn->setVisible(Page <= 4 || !ErrorText.empty());
    CloseBtn->setVisible(Page == 5 && ErrorText.empty());
}

void TReportWizardForm::NextBtnClick()
{
    if (Page > 3) return;
    ++Page;
    Refresh();
}

void TReportWizardForm::BackBtnClick()
{
    // There is no way back from the generation.
    if (Page == 0 || Page > 3) return;
    --Page;
    Refresh();
}

void TReportWizardForm::FormShow()
{
    ProjectWindow = WindowRegistry.Main.ActiveProjectWindow ? WindowRegistry.Main.ActiveProjectWindow() : nullptr;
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
    if (!e->spontaneous()) RunGuarded([this] { FormHide(); });
}

void TReportWizardForm::FormHide()
{
    ClearTree();
    ReleaseDocument();
    ReportTempBuffer.reset();
}

void TReportWizardForm::ReleaseDocument()
{
    plan_.reset();
    if (document_) document_->Close();
    document_.reset();
    stepRunning_ = false;
}

// ---- the files page ----

namespace {

void PaintFileBox(TPaintBox* box, const std::string& path, int emptyText)
{
    TCanvas* canvas = box->Canvas();
    TRect rect = canvas->ClipRect();
    canvas->Brush.SetColor(clBtnFace);
    canvas->FillRect(rect);
    canvas->Brush.Style = bsClear;
    canvas->Font.Name = "MS Sans Serif";
    canvas->Font.SetSize(8);
    if (path.empty()) {
        canvas->Font.Color = clRed;
        canvas->DrawText(LanguageText(emptyText), rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    } else {
        canvas->Font.Color = clWindowText;
        TRect inner(rect.left + 4, rect.top, rect.right - 4, rect.bottom);
        canvas->DrawText(path, inner, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_PATH_ELLIPSIS | DT_NOPREFIX);
    }
}

}  // namespace

void TReportWizardForm::TmpFilePaintBoxPaint() { PaintFileBox(TmpFilePaintBox, TemplateFileName, TextNoTemplate); }

void TReportWizardForm::RepFilePaintBoxPaint() { PaintFileBox(RepFilePaintBox, ReportFileName, TextNoReport); }

void TReportWizardForm::TmpFileBtnClick()
{
    FileDialogOptions options = TmpOpenDialog;
    options.FileName = TemplateFileName;
    FileDialogResult result = Services().Dialogs().OpenFiles(options);
    if (result.Accepted()) TemplateFileName = result.Files.front();
    Refresh();
}

void TReportWizardForm::RepFileBtnClick()
{
    FileDialogOptions options = RepSaveDialog;
    options.FileName = ReportFileName.empty() ? std::string("nowy.doc") : ReportFileName;
    FileDialogResult result = Services().Dialogs().SaveFile(options);
    if (result.Accepted()) ReportFileName = result.Files.front();
    Refresh();
}

// ---- the source page ----

void TReportWizardForm::SourceAnyRBClick(int tag)
{
    Source = byte(tag);
    if (!ProjectWindow) {
        Refresh();
        return;
    }
    std::vector<VQuirnRecord*> records;
    auto thermogram = [](VRecord* r) { return r && r->Info.Type == rtQuirn ? dynamic_cast<VQuirnRecord*>(r) : nullptr; };
    switch (tag) {
    case 1:
    case 4:
        for (TTreeNode* n = ProjectWindow->TreeView->First(); n; n = TProjectTree::Next(n))
            if (VQuirnRecord* r = thermogram(n->Record()); r && (tag == 1 || r->Info.InReport)) records.push_back(r);
        break;
    case 2:
        if (auto chosen = ProjectWindow->SelectRecords(false))
            for (VRecord* r : *chosen)
                if (VQuirnRecord* q = thermogram(r)) records.push_back(q);
        break;
    case 3:
        if (VQuirnRecord* r = ProjectWindow->GetSelectedRecord()) records.push_back(r);
        break;
    default: break;
    }
    // A new list: the graphs hung under the old one go.
    ClearTree();
    for (VQuirnRecord* r : records) QuirnTreeView->addTopLevelItem(new TReportNode(r));
    Refresh();
}

// ---- the extras page ----

void TReportWizardForm::ShowSelectedItem()
{
    TReportNode* node = SelectedNode();
    VRecord* data = node ? node->Data() : nullptr;
    PreviewPanel->setVisible(data != nullptr);
    TreeMenuAddHistItem->clear();
    TreeMenuAddLineItem->clear();
    auto* record = dynamic_cast<VQuirnRecord*>(data);
    if (record) {
        // The whole image first, then every area but points; lines only for line graphs.
        auto add = [this](QMenu* menu, int tag, const std::string& caption, bool histogram) {
            QAction* item = menu->addAction(Q(caption));
            item->setData(tag);
            Bind(item, &QAction::triggered, this, [this, tag, histogram](bool) {
                if (histogram)
                    TreeMenuAddHistItemClick(tag);
                else
                    TreeMenuAddLineItemClick(tag);
            });
        };
        add(TreeMenuAddHistItem, -1, Text(TextWholeImage), true);
        for (int i = 0; i < record->Areas.InUse(); ++i) {
            const VArea* area = record->Areas.GetArea(i);
            if (!area) continue;
            if (area->Kind != AREA_POINT) add(TreeMenuAddHistItem, i, area->GetDescription(), true);
            if (area->Kind == AREA_LINE) add(TreeMenuAddLineItem, i, area->GetDescription(), false);
        }
    }
    TreeMenuAddHistItem->menuAction()->setVisible(!TreeMenuAddHistItem->isEmpty());
    TreeMenuAddLineItem->menuAction()->setVisible(!TreeMenuAddLineItem->isEmpty());
    const bool extra = data && !record;
    TreeMenuEditItem->setVisible(extra);
    EditBtn->setEnabled(extra);
    TreeMenuRemoveItem->setVisible(true);
    if (!data) return;

    VQuirnRecord* owner = record;
    if (!owner && node->parent()) owner = dynamic_cast<VQuirnRecord*>(static_cast<TReportNode*>(node->parent())->Data());
    RecordNameLabel->setText(owner ? Q(owner->Info.Name.Text()) : QString());
    if (record) {
        ShowText(ObjectTypeLabel, TextThermogram);
        ShowText(AreaDescLabel, TextWholeImage);
        const VFrame* frame = record->GetCurrentFrame();
        if (frame && record->GetTempBuffer(ReportTempBuffer.get(), 0)) {
            PreviewBitmap.SetSize(frame->Width, frame->Height);
            DrawThermogram(&PreviewBitmap, record, ReportTempBuffer.get(), 0);
        } else {
            PreviewBitmap.SetSize(4, 3);
            ClearBitmap(&PreviewBitmap, TColor(NoValuePixel));
        }
    } else {
        PreviewBitmap.SetSize(std::max(PreviewPaintBox->Width() - 4, 8), std::max(PreviewPaintBox->Height() - 4, 8));
        ClearBitmap(&PreviewBitmap, clWhite);
        TCanvas* canvas = PreviewBitmap.Canvas();
        canvas->Font.Name = "Small Fonts";
        canvas->Font.SetSize(7);
        const TRect all(0, 0, PreviewBitmap.Width(), PreviewBitmap.Height());
        if (auto* h = dynamic_cast<VHistogramRecord*>(data)) {
            ShowText(ObjectTypeLabel, TextHistogram);
            AreaDescLabel->setText(Q(h->Area.GetDescription()));
            DrawHistogram(canvas, &all, h);
        } else if (auto* l = dynamic_cast<VLineGraphRecord*>(data)) {
            ShowText(ObjectTypeLabel, TextLineGraph);
            AreaDescLabel->setText(Q(l->Area.GetDescription()));
            DrawLineGraph(canvas, &all, l);
        }
    }
    PreviewPaintBox->Invalidate();
}

void TReportWizardForm::PreviewPaintBoxPaint()
{
    TCanvas* canvas = PreviewPaintBox->Canvas();
    const TRect box(0, 0, PreviewPaintBox->Width(), PreviewPaintBox->Height());
    canvas->Brush.SetColor(clBtnFace);
    canvas->FillRect(box);
    StretchDrawFit(canvas, TRect(2, 2, box.right - 2, box.bottom - 2), &PreviewBitmap, true);
    canvas->Brush.SetColor(clBlack);
    canvas->FrameRect(box);
    canvas->Brush.SetColor(clWhite);
    canvas->FrameRect(TRect(1, 1, box.right - 1, box.bottom - 1));
}

void TReportWizardForm::AddExtra(std::unique_ptr<VRecord> extra, const std::string& text, int image)
{
    TReportNode* parent = SelectedNode();
    if (!parent) return;
    auto* node = new TReportNode(std::move(extra));
    node->setText(0, Q(text));
    node->setIcon(0, TreeIcon(image));
    parent->addChild(node);
    parent->setExpanded(true);
    Refresh();
}

void TReportWizardForm::TreeMenuAddHistItemClick(int tag)
{
    TReportNode* node = SelectedNode();
    auto* record = node ? dynamic_cast<VQuirnRecord*>(node->Data()) : nullptr;
    if (!record) return;
    const VArea* area = tag >= 0 ? record->Areas.GetArea(tag) : nullptr;
    if (tag >= 0 && !area) return;
    auto histogram = std::make_unique<VHistogramRecord>(record, area);
    const std::string text = Text(TextHistogram) + ": " + histogram->Area.GetDescription();
    AddExtra(std::move(histogram), text, HistogramImage);
}

void TReportWizardForm::TreeMenuAddLineItemClick(int tag)
{
    TReportNode* node = SelectedNode();
    auto* record = node ? dynamic_cast<VQuirnRecord*>(node->Data()) : nullptr;
    const VArea* area = record && tag >= 0 ? record->Areas.GetArea(tag) : nullptr;
    if (!area || area->Kind != AREA_LINE) return;
    auto line = std::make_unique<VLineGraphRecord>(record, area);
    const std::string text = Text(TextLineGraph) + ": " + line->Area.GetDescription();
    AddExtra(std::move(line), text, LineGraphImage);
}

void TReportWizardForm::EditExtra(TReportNode* node)
{
    // The graph window shows the extra in place of its own record, which
    // it gets back afterwards; it cannot print from here.
    PrintPrefs& prefs = Preferences.PrintPrefs;
    const byte graphChanged = prefs.GraphChanged;
    auto lend = [&](auto& holderRecord, std::string& title, const std::function<void()>& show) {
        using Graph = typename std::remove_reference_t<decltype(holderRecord)>::element_type;
        auto own = std::move(holderRecord);
        std::string ownTitle = std::move(title);
        holderRecord.reset(static_cast<Graph*>(node->Extra.release()));
        title = node->text(0).toStdString();
        struct Restore {
            std::function<void()> fn;
            ~Restore() { fn(); }
        } restore{[&] {
            node->Extra = std::move(holderRecord);
            holderRecord = std::move(own);
            title = std::move(ownTitle);
            prefs.GraphChanged = graphChanged;
        }};
        prefs.GraphChanged = 0;
        show();
    };
    if (dynamic_cast<VHistogramRecord*>(node->Extra.get())) {
        if (WindowRegistry.Histogram && WindowRegistry.Main.HistogramWindow)
            lend(WindowRegistry.Histogram->Record, WindowRegistry.Histogram->Title, WindowRegistry.Main.HistogramWindow);
    } else if (dynamic_cast<VLineGraphRecord*>(node->Extra.get())) {
        if (WindowRegistry.LineProfile && WindowRegistry.Main.LineWindow)
            lend(WindowRegistry.LineProfile->Profile, WindowRegistry.LineProfile->Title, WindowRegistry.Main.LineWindow);
    }
}

void TReportWizardForm::TreeMenuEditItemClick()
{
    TReportNode* node = SelectedNode();
    if (node && node->Extra) EditExtra(node);
    Refresh();
}

void TReportWizardForm::TreeMenuRemoveItemClick()
{
    // A record's node takes its graphs with it.
    if (TReportNode* node = SelectedNode(); node && node->Data()) delete node;
    Refresh();
}

// ---- generation ----

void TReportWizardForm::DrawStepMark(QLabel* image, QLabel* label, int step)
{
    const int icon = Step > step ? 4 : Step == step ? 0 : 1;
    TBitmap mark;
    const TImageList* boxes = WindowRegistry.Main.Boxes;
    if (boxes && boxes->GetBitmap(icon, &mark))
        image->setPixmap(QPixmap::fromImage(mark.Image()));
    else
        image->clear();
    SetFontColour(label, Step >= step ? clWindowText : clGrayText);
    image->repaint();
    label->repaint();
}

void TReportWizardForm::ShowProgress(int percent)
{
    percent = std::clamp(percent, 0, 100);
    // Called for every record, most often with what is shown already. The
    // bar draws itself at once when its look changes, and only then.
    ProgressBar->setValue(percent);
    const TDateTime now = Now();
    ShowAtOnce(GTime1Panel, Q(HoursText(now - StartTime)));
    // The rate of the steps after the template was opened tells the rest.
    ShowAtOnce(GTime2Panel, percent <= 20 ? QString(NoRemainingTime)
                                          : Q(HoursText((now - TemplateTime) * (100 - percent) / (percent - 16))));
}

void TReportWizardForm::NextStep(int percent)
{
    ++Step;
    ShowProgress(percent);
    Refresh();
}

void TReportWizardForm::Finish(const std::string& errorText)
{
    ErrorText = errorText;
    Page = 5;
    Refresh();
}

bool TReportWizardForm::StartStep()
{
    switch (Step) {
    case 1: {
        if (!ReportTempBuffer) return false;
        document_ = DocumentFactory ? DocumentFactory() : nullptr;
        if (!document_) return false;
        document_->OnProgress = [this](int percent) { ShowProgress(percent); };
        document_->OnPhase = [](const std::string& label, long long ms) {
            WriteLog(label + std::to_string(ms) + " ms");
        };
        plan_ = std::make_unique<report::VReportPlan>(*document_, ProjectWindow, *ReportTempBuffer);
        plan_->TempIcons = WindowRegistry.Main.TempIcons;
        plan_->TemplateFileName = TemplateFileName;
        plan_->ReportFileName = ReportFileName;
        plan_->Texts = {DocId, ObjType, Location, Operator};
        for (int i = 0; i < RecordCount(); ++i) {
            report::ReportRecord r;
            r.Record = GetRecord(i);
            for (int j = 0; j < ExtraCount(i); ++j) r.Extras.push_back(GetExtra(i, j));
            plan_->Records.push_back(std::move(r));
        }
        return plan_->StartWord();
    }
    case 2: return plan_ && plan_->LoadTemplate();
    case 3: return plan_ && plan_->PrepareReport();
    case 4: return plan_ && plan_->FillReport();
    case 5: return plan_ && plan_->SaveReport();
    default: return false;
    }
}

void TReportWizardForm::StepEnded(bool succeeded, const std::string& error)
{
    if (!succeeded) {
        if (!error.empty()) WriteLog("ReportWizardForm->MakeReportStep(): " + error);
        const std::string userError = document_ ? document_->UserError() : std::string();
        Finish(userError.empty() ? Text(TextStepFailed + 10 * (Step - 1)) : userError);
        return;
    }
    switch (Step) {
    case 1: NextStep(5); break;
    case 2:
        TemplateTime = Now();
        NextStep(10);
        break;
    case 3: NextStep(50); break;
    case 4: NextStep(100); break;
    case 5: Finish(std::string()); break;
    default: break;
    }
}

void TReportWizardForm::MakeReportStep()
{
    if (Page != 4) return;
    if (stepRunning_) {
        // A running step is only watched: the next starts at a later tick.
        std::string error;
        const report::StepState state = document_->State(&error);
        if (state == report::StepState::Running) {
            // The elapsed time goes on while the word processor starts or works.
            ShowProgress(ProgressBar->value());
            return;
        }
        stepRunning_ = false;
        StepEnded(state == report::StepState::Done, error);
        Refresh();
        return;
    }
    if (Step == 0) {
        StartTime = Now();
        NextStep(0);
    } else if (Step <= 5) {
        if (!StartStep()) {
            StepEnded(false, std::string());
        } else {
            std::string error;
            const report::StepState state = document_->State(&error);
            if (state == report::StepState::Running)
                stepRunning_ = true;
            else
                StepEnded(state == report::StepState::Done, error);
        }
    } else {
        return;
    }
    Refresh();
}

// ---- the finish page ----

// Opening and printing close the word processor themselves; the document is
// then let go without a second Close. When no program of the desktop takes
// the report, the user is told where it lies.
void TReportWizardForm::OpenReportBtnClick()
{
    plan_.reset();
    const bool handedOver = document_ && document_->OpenResult();
    document_.reset();
    if (!handedOver) NotHandedOver(TextNotOpened);
    SetModalResult(mrYes);
}

void TReportWizardForm::PrintReportBtnClick()
{
    plan_.reset();
    const bool handedOver = document_ && document_->PrintResult();
    document_.reset();
    if (!handedOver) NotHandedOver(TextNotPrinted);
    SetModalResult(mrYes);
}

void TReportWizardForm::NotHandedOver(int text)
{
    WriteLog("ReportWizardForm: no program took the report " + ReportFileName);
    Services().Messages().MessageBox(Text(text) + "\n" + ReportFileName, "QUIRN", MB_OK | MB_ICONEXCLAMATION);
}

void TReportWizardForm::CloseBtnClick()
{
    ReleaseDocument();
    SetModalResult(mrOk);
}
