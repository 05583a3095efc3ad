// The notebook's pages as the selected item chooses them: the project
// summary, the thermogram page's sequence bar, and the date panel.
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

#include "core/records/QuirnRecord.h"
#include "core/text/Log.h"
#include "core/text/NumberFormat.h"
#include "platform/forms/Guard.h"
#include "platform/forms/PaintBox.h"
#include "platform/gfx/Graphics.h"
#include "view/MDIChild.h"
#include "view/draw/CanvasHelpers.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The sequence bar's frame buttons: the panel each sits in, when it is
// enabled and what it runs. The step buttons frame the slider in the scroll
// panel; remove and copy come before the frame counter in the frame panel.
struct SequenceButton {
    QToolButton* TMDIChild::*Button;
    QWidget* TMDIChild::*Panel;
    const char* Name;
    const char* Glyph;
    MenuRule Enabled;
    MenuCommand Command;
};

const SequenceButton kSequenceButtons[] = {
    {&TMDIChild::SeqPrevBtn, &TMDIChild::SeqScrollPanel, "SeqPrevBtn", "\u25C0",
     [](const MenuSnapshot& s) { return !s.Playing() && s.CurrentFrame > 0; },
     [](TMDIChild& w, int) { w.VImageSequencePreviousItemClick(); }},
    {&TMDIChild::SeqNextBtn, &TMDIChild::SeqScrollPanel, "SeqNextBtn", "\u25B6",
     [](const MenuSnapshot& s) { return !s.Playing() && s.CurrentFrame < s.FrameCount - 1; },
     [](TMDIChild& w, int) { w.VImageSequenceNextItemClick(); }},
    {&TMDIChild::SeqDeleteBtn, &TMDIChild::SeqFramePanel, "SeqDeleteBtn", "\u2715",
     [](const MenuSnapshot& s) { return !s.Playing(); },
     [](TMDIChild& w, int) { w.VImageSequenceRemoveItemClick(); }},
    {&TMDIChild::SeqCopyBtn, &TMDIChild::SeqFramePanel, "SeqCopyBtn", "\u2750",
     [](const MenuSnapshot& s) { return !s.Playing(); },
     [](TMDIChild& w, int) { w.VImageSequenceCopySelItemClick(); }},
};

// The path cut to width in its folder first, so the file's own name shows
// whole; a name too long for the width on its own is all the row shows, cut
// in its middle.
QString ElidedPath(const QFontMetrics& metrics, const QString& path, int width)
{
    if (metrics.horizontalAdvance(path) <= width) return path;
    const qsizetype slash = path.lastIndexOf('/');
    const QString name = path.mid(slash + 1);
    const int folderRoom = width - metrics.horizontalAdvance(name);
    const QString cutFolder = QString(QChar(0x2026)) + "/";
    if (slash < 0 || folderRoom < metrics.horizontalAdvance(cutFolder))
        return metrics.elidedText(name, Qt::ElideMiddle, width);
    // The two parts measured apart may come out wider together: the folder
    // gives up a pixel more until the whole fits.
    for (int room = folderRoom; room >= metrics.horizontalAdvance(cutFolder); --room) {
        const QString text = metrics.elidedText(path.left(slash + 1), Qt::ElideMiddle, room) + name;
        if (metrics.horizontalAdvance(text) <= width) return text;
    }
    return metrics.elidedText(name, Qt::ElideMiddle, width);
}

// The file name row: the path as its column has room for it, whole in the
// cell's hint. The values' column takes what the viewport leaves beside the
// names' column; the header works that out only later, after the viewport's
// size changed.
void ShowFileName(QTableWidget* grid, const QString& path)
{
    QTableWidgetItem* cell = grid->item(0, 1);
    const int column = std::max(grid->horizontalHeader()->minimumSectionSize(),
                                grid->viewport()->width() - grid->columnWidth(0));
    // The cell draws its text inside these margins, and inside the grid's
    // line at its right; text wider than that the cell cuts at its end.
    const int margins = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
    const int gridLine = grid->showGrid() ? 1 : 0;
    cell->setText(ElidedPath(grid->fontMetrics(), path, column - gridLine - margins));
    cell->setToolTip(path);
}

// The names' column as planned for English.
constexpr int kNamesWidth = 128;

}  // namespace

void TMDIChild::BuildProjectPage()
{
    auto* layout = new QVBoxLayout(ProjectPage);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ProjectSummaryPanel = new QLabel(ProjectPage);
    ProjectSummaryPanel->setObjectName("ProjectSummaryPanel");
    ProjectSummaryPanel->setFixedHeight(25);
    ProjectSummaryPanel->setAlignment(Qt::AlignCenter);
    ProjectSummaryPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    QFont bold = ProjectSummaryPanel->font();
    bold.setBold(true);
    ProjectSummaryPanel->setFont(bold);
    layout->addWidget(ProjectSummaryPanel);

    ProjectStringGrid = new QTableWidget(5, 2, ProjectPage);
    ProjectStringGrid->setObjectName("ProjectStringGrid");
    ProjectStringGrid->horizontalHeader()->hide();
    ProjectStringGrid->verticalHeader()->hide();
    ProjectStringGrid->setColumnWidth(0, kNamesWidth);
    // The values' column fills what the window leaves it, never more: a
    // wider one would hide the end of a long file name past the edge.
    ProjectStringGrid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    for (int row = 0; row < 5; ++row) {
        ProjectStringGrid->setRowHeight(row, 17);
        for (int col = 0; col < 2; ++col) {
            auto* cell = new QTableWidgetItem;
            cell->setFlags(Qt::ItemIsEnabled);
            if (col == 0) cell->setBackground(ProjectStringGrid->palette().button());
            ProjectStringGrid->setItem(row, col, cell);
        }
    }
    // Shown, never edited: the grid takes no focus.
    ProjectStringGrid->setFocusPolicy(Qt::NoFocus);
    ProjectStringGrid->setSelectionMode(QAbstractItemView::NoSelection);
    ProjectStringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(ProjectStringGrid, 1);
    // Every size change of the row's cell: the window's, a scroll bar's (both
    // through the viewport, seen by eventFilter), the names' column's.
    ProjectStringGrid->viewport()->installEventFilter(this);
    Bind(ProjectStringGrid->horizontalHeader(), &QHeaderView::sectionResized, this,
         [this](int, int, int) { FitFileNameRow(); });
    // A name in a longer language widens the names' column, at least as
    // planned; the file name row follows through the header's resize.
    Bind(ProjectStringGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        const QAbstractItemView* view = ProjectStringGrid;
        if (item->column() == 0) ProjectStringGrid->setColumnWidth(0, std::max(kNamesWidth, view->sizeHintForColumn(0)));
    });
}

void TMDIChild::FitFileNameRow() { ShowFileName(ProjectStringGrid, ProjectStringGrid->item(0, 1)->toolTip()); }

void TMDIChild::BuildSequenceScroll(QWidget* bar)
{
    SeqScrollPanel = new QWidget(bar);
    SeqScrollPanel->setObjectName("SeqScrollPanel");
    // The two step buttons and a strip of the progress bar between them.
    SeqScrollPanel->setMinimumWidth(2 * (23 + 1) + 24);
    // The frame panel's layout holds the counter and the time already.
    auto* frames = static_cast<QBoxLayout*>(SeqFramePanel->layout());
    int framesAt = 0;
    for (const SequenceButton& b : kSequenceButtons) {
        QWidget* panel = this->*b.Panel;
        auto* button = new QToolButton(panel);
        button->setObjectName(b.Name);
        button->setText(Q(b.Glyph));
        button->setAutoRaise(true);
        button->setFixedSize(23, 23);
        this->*b.Button = button;
        if (panel == SeqFramePanel) frames->insertWidget(framesAt++, button);
        if (b.Command) {
            const MenuCommand command = b.Command;
            Bind(button, &QToolButton::clicked, this, [this, command](bool) { command(*this, 0); });
        }
    }
    SeqPaintBox = new TPaintBox(SeqScrollPanel);
    SeqPaintBox->setObjectName("SeqPaintBox");
    SeqPaintBox->OnPaint = [this] { SeqPaintBoxPaint(); };
    SeqScrollPanel->installEventFilter(this);
}

void TMDIChild::SeqScrollPanelResize()
{
    const int w = SeqScrollPanel->width(), h = SeqScrollPanel->height();
    const int top = (h - SeqPrevBtn->height()) / 2;
    SeqPrevBtn->move(1, top);
    SeqNextBtn->move(w - 1 - SeqNextBtn->width(), top);
    const int left = SeqPrevBtn->x() + SeqPrevBtn->width() + 1;
    const int right = SeqNextBtn->x() - 1;
    SeqPaintBox->setGeometry(left, top, std::max(0, right - left), SeqPrevBtn->height());
}

namespace {

// The width a layout gives the widget at least.
int LeastWidth(const QWidget* w) { return w->minimumWidth() > 0 ? w->minimumWidth() : w->minimumSizeHint().width(); }

// The least width of a panel's laid-out widgets that are not hidden.
int LeastWidth(const QWidget* panel, const std::vector<QWidget*>& hidden)
{
    const QLayout* layout = panel->layout();
    int width = 0, count = 0;
    for (int i = 0; i < layout->count(); ++i) {
        QWidget* w = layout->itemAt(i)->widget();
        if (!w || std::find(hidden.begin(), hidden.end(), w) != hidden.end()) continue;
        width += LeastWidth(w);
        ++count;
    }
    return width + std::max(0, count - 1) * layout->spacing();
}

}  // namespace

// The bar's own least width is that of the step buttons alone, so a narrow
// window squeezes the bar instead of overlapping its neighbours; the bar
// then drops whole controls, least needed first, until the rest fits: no
// control lies on another, and no text shows cut (a cut counter would read
// as another frame).
void TMDIChild::FitSequenceBar()
{
    QWidget* const order[] = {SeqTimePanel, SeqSpeedFreqCB, SeqCopyBtn, SeqDeleteBtn,
                              SeqPosPanel,  SeqStopBtn,     SeqPlayBtn};
    const auto* bar = Panel2->layout();
    const QMargins margins = bar->contentsMargins();
    const int room = Panel2->width() - margins.left() - margins.right();
    std::vector<QWidget*> hidden;
    auto needed = [&] {
        return LeastWidth(SeqButtonsPanel, hidden) + LeastWidth(SeqScrollPanel) + LeastWidth(SeqFramePanel, hidden) +
               2 * bar->spacing();
    };
    for (QWidget* w : order) {
        if (needed() <= room) break;
        hidden.push_back(w);
    }
    for (QWidget* w : order) {
        const bool show = std::find(hidden.begin(), hidden.end(), w) == hidden.end();
        if (w->isVisibleTo(w->parentWidget()) != show) w->setVisible(show);
    }
}

void TMDIChild::SeqPaintBoxPaint()
{
    TCanvas* canvas = SeqPaintBox->Canvas();
    const TRect all(0, 0, SeqPaintBox->Width(), SeqPaintBox->Height());
    const VQuirnRecord* record = GetSelectedRecord();
    if (record && record->Frames.GetCount() > 1) {
        DrawProgressBar(canvas, TColor(0xFF0000), all, record->Frames.GetCurrentIndex(), record->Frames.GetCount() - 1);
    } else {
        canvas->Brush.SetColor(clBtnFace);
        canvas->Brush.Style = bsSolid;
        canvas->FillRect(all);
    }
}

void TMDIChild::RefreshPage()
{
    WriteTrace("MDIChild->RefreshPage()");
    const TTreeNode* node = TreeView->Selected();
    const VRecord* item = node ? node->Record() : nullptr;
    Notebook->setVisible(item != nullptr);
    if (!item) return;
    RDateTimePanel->setText(Q(DateTimeToText(item->Info.DateTime, 0)));
    switch (item->Info.Type) {
    case rtProject:
        Notebook->setCurrentWidget(ProjectPage);
        RefreshProject();
        break;
    case rtQuirn:
        Notebook->setCurrentWidget(ScanPage);
        RefreshThermogram();
        break;
    case rtPlainText:
        Notebook->setCurrentWidget(TextPage);
        RefreshPlainText();
        break;
    case rtRichText:
        Notebook->setCurrentWidget(RichTextPage);
        RefreshRichText();
        break;
    case rtFileLink:
        Notebook->setCurrentWidget(FilePage);
        RefreshFileLink();
        break;
    default: Notebook->setCurrentWidget(EmptyPage); break;
    }
}

void TMDIChild::RefreshProject()
{
    WriteTrace("MDIChild->RefreshProject()");
    std::int32_t memory = 0, stored = 0, nodes = 0, thermograms = 0;
    GetProjectTotals(&memory, &stored, &nodes, &thermograms);
    const std::string values[5] = {std::string(), IntToGroupedStr(unsigned(memory)) + " B",
                                   IntToGroupedStr(unsigned(stored)) + " B", std::to_string(nodes),
                                   std::to_string(thermograms)};
    ShowFileName(ProjectStringGrid, Q(FileName));
    for (int row = 1; row < 5; ++row) ProjectStringGrid->item(row, 1)->setText(Q(values[row]));
}

void TMDIChild::RefreshThermogram()
{
    WriteTrace("MDIChild->RefreshThermogram()");
    const VQuirnRecord* record = GetSelectedRecord();
    if (!record) return;
    RefreshSequenceBar();
    const MenuSnapshot state = TakeMenuSnapshot();
    const bool sequence = state.Seq();
    if (SeqScrollPanel->isVisibleTo(Panel2) != sequence) SeqScrollPanel->setVisible(sequence);
    if (!sequence) return;
    // Setting a palette resolves it against the application's, costly
    // on every frame of a playback: only a change of colour is set.
    QPalette palette = SeqSpeedFreqCB->palette();
    const QColor base =
        state.Playing() ? palette.color(QPalette::Midlight) : QApplication::palette().color(QPalette::Base);
    if (palette.color(QPalette::Base) != base) {
        palette.setColor(QPalette::Base, base);
        SeqSpeedFreqCB->setPalette(palette);
    }
    for (const SequenceButton& b : kSequenceButtons) (this->*b.Button)->setEnabled(b.Command && b.Enabled(state));
    SeqPaintBox->Invalidate();
}
