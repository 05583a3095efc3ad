/*
 * Loads a whole tagged file into memory and lets the user walk its elements in a tree, with labels
 * and a word-by-word dump for the current one. Showing the form reads the file into View, builds
 * the tree from View's nodes and then refreshes the right-hand side. Tree items carry nothing but
 * a file offset, and labels, row count and cell texts are worked out from View through that offset
 * when needed. A change of element, word size or number base ends in ShowSelectedElement, which
 * sizes and repaints the grid, and the grid then asks back for its cells. Closing empties both the
 * tree and View, while the word size and number base stay.
 */
#include "shell/FileViewForm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <vector>

#include "core/tags/Tags.h"
#include "platform/base/Files.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Services.h"
#include "platform/gfx/Canvas.h"
#include "shell/DrawGrid.h"

TFileViewForm* FileViewForm = nullptr;

namespace {

// The item data slot that holds an element's offset in the file. BuildTree writes it through
// AddElementNode and SelectedElement reads it back; it is the sole link from a tree node to View.
constexpr int NodeOffsetRole = Qt::UserRole;

// Makes one of the bold value fields of the info panel. Its text can be selected with the mouse,
// so that an id or offset can be copied out.
QLabel* ValueLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace

TFileViewForm::TFileViewForm()
{
    setObjectName("FileViewForm");
    SetCaption("File structure");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(850, 606);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setChildrenCollapsible(false);
    FileTreeView = new QTreeWidget(Splitter1);
    FileTreeView->setHeaderHidden(true);
    FileTreeView->setUniformRowHeights(true);
    RecordPanel = new QWidget(Splitter1);
    // The tree starts 217 pixels wide and the record panel gets the other 633; the stretch factor
    // hands extra width to the record panel.
    Splitter1->setSizes({217, 850 - 217});
    Splitter1->setStretchFactor(1, 1);

    InfoPanel = new QWidget(RecordPanel);
    InfoPanel->setFixedHeight(70);
    auto* info = new QGridLayout(InfoPanel);
    info->setContentsMargins(8, 6, 8, 6);
    info->setHorizontalSpacing(10);
    TagNameLabel = ValueLabel(InfoPanel);
    TagIdLabel = ValueLabel(InfoPanel);
    SizeHexLabel = ValueLabel(InfoPanel);
    SizeDecLabel = ValueLabel(InfoPanel);
    OffsetHexLabel = ValueLabel(InfoPanel);
    OffsetDecLabel = ValueLabel(InfoPanel);
    info->addWidget(new QLabel("Tag Name:", InfoPanel), 0, 0);
    info->addWidget(TagNameLabel, 0, 1);
    info->addWidget(new QLabel("Tag Id:", InfoPanel), 1, 0);
    info->addWidget(TagIdLabel, 1, 1);
    info->addWidget(new QLabel("Size:", InfoPanel), 0, 2);
    info->addWidget(SizeHexLabel, 0, 3);
    info->addWidget(SizeDecLabel, 0, 4);
    info->addWidget(new QLabel("Offset:", InfoPanel), 1, 2);
    info->addWidget(OffsetHexLabel, 1, 3);
    info->addWidget(OffsetDecLabel, 1, 4);
    Button1 = new QPushButton("Save tree...", InfoPanel);
    info->addWidget(Button1, 0, 6, 2, 1, Qt::AlignVCenter);
    info->setColumnMinimumWidth(1, 150);
    info->setColumnMinimumWidth(3, 90);
    info->setColumnMinimumWidth(4, 80);
    // The empty column 5 takes up the spare width, which pushes the button in column 6 to the
    // right edge.
    info->setColumnStretch(5, 1);

    PageControl1 = new QTabWidget(RecordPanel);
    InfoSheet = new QWidget;
    MemorySheet = new QWidget;
    PageControl1->addTab(InfoSheet, "Info");
    PageControl1->addTab(MemorySheet, "Memory");
    PageControl1->setCurrentWidget(MemorySheet);

    Panel1 = new QWidget(MemorySheet);
    HexRadioButton = new QRadioButton("HEX", Panel1);
    UDecRadioButton = new QRadioButton("DEC unsigned", Panel1);
    SDecRadioButton = new QRadioButton("DEC signed", Panel1);
    NumberBaseGroup = new QButtonGroup(this);
    // The button ids are the values of NumberBase themselves, so AnyRadioButtonClick can store the
    // id it is given. The order of the word size tabs matches WordSize in the same way; reordering
    // either set changes what the stored numbers mean.
    NumberBaseGroup->addButton(HexRadioButton, 0);
    NumberBaseGroup->addButton(UDecRadioButton, 1);
    NumberBaseGroup->addButton(SDecRadioButton, 2);
    auto* radios = new QHBoxLayout(Panel1);
    radios->setContentsMargins(6, 4, 6, 4);
    radios->setSpacing(16);
    for (QRadioButton* b : {HexRadioButton, UDecRadioButton, SDecRadioButton}) radios->addWidget(b);
    radios->addStretch();

    DrawGrid = new TDrawGrid(MemorySheet);
    DrawGrid->DefaultRowHeight = 15;
    WordSizeTabSet = new QTabBar(MemorySheet);
    WordSizeTabSet->setShape(QTabBar::RoundedSouth);
    WordSizeTabSet->setDrawBase(false);
    for (const char* caption : {"8-bit", "16-bit", "32-bit"}) WordSizeTabSet->addTab(caption);
    auto* memory = new QVBoxLayout(MemorySheet);
    memory->setContentsMargins(2, 2, 2, 2);
    memory->setSpacing(0);
    memory->addWidget(Panel1);
    memory->addWidget(DrawGrid, 1);
    memory->addWidget(WordSizeTabSet);

    auto* record = new QVBoxLayout(RecordPanel);
    record->setContentsMargins(0, 0, 0, 0);
    record->setSpacing(0);
    record->addWidget(InfoPanel);
    record->addWidget(PageControl1, 1);

    BottomPanel = new QWidget(this);
    BottomPanel->setFixedHeight(37);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Splitter1, 1);
    layout->addWidget(BottomPanel);

    // The handlers are bound after all widgets exist. Adding the first tab above already makes the
    // tab bar emit currentChanged, which therefore does not reach WordSizeTabSetChange during
    // construction.
    Bind(FileTreeView, &QTreeWidget::currentItemChanged, this,
         [this](QTreeWidgetItem*, QTreeWidgetItem*) { FileTreeViewChange(); });
    Bind(WordSizeTabSet, &QTabBar::currentChanged, this, [this](int index) { WordSizeTabSetChange(index); });
    Bind(NumberBaseGroup, &QButtonGroup::idClicked, this, [this](int tag) { AnyRadioButtonClick(tag); });
    Bind(Button1, &QPushButton::clicked, this, [this](bool) { Button1Click(); });
    DrawGrid->OnDrawCell = [this](int column, int row, const TRect& rect, TCanvas& canvas) {
        DrawGridDrawCell(column, row, rect, canvas);
    };
}

void TFileViewForm::FormCreate()
{
    WordSize = 0;
    NumberBase = 0;
}

void TFileViewForm::FormShow()
{
    // Centres the window: on a 1920 by 1080 screen it lands at (535, 237). The lower limit of 0
    // keeps the top-left corner visible on a screen smaller than the form.
    TPoint screen = Services().System().ScreenSize();
    move(std::max(0, (screen.x - width()) / 2), std::max(0, (screen.y - height()) / 2));
    {
        // Without the blocker, restoring the remembered tab could run WordSizeTabSetChange and
        // refresh the display before the file is loaded. The call at the end of this method does
        // that refresh once.
        const QSignalBlocker blockTabs(WordSizeTabSet);
        WordSizeTabSet->setCurrentIndex(WordSize);
    }
    // No blocker is needed here, because idClicked answers to clicks and not to setChecked.
    if (QAbstractButton* button = NumberBaseGroup->button(NumberBase)) button->setChecked(true);

    // A file that cannot be opened, or one too large for the viewer, shows
    // an empty tree; a read that fails part way shows what was read.
    std::string bytes;
    if (!FileName.empty() && FileExists(FileName)) ReadFileToString(FileName, bytes, TagFileMaxSize);
    View.Load(std::move(bytes));
    BuildTree();
    ShowSelectedElement();
}

// Turns the flat node list, in which parents come before their children, into nested items. For
// levels 0, 1, 2, 1 the fourth node cuts parents back to one entry, so it hangs under the root and
// not under the third. This relies on a level being at most one deeper than the level before it,
// and on a single root, as just the first item is handed to the view.
void TFileViewForm::BuildTree()
{
    FileTreeView->clear();
    const auto& nodes = View.Nodes();
    if (nodes.empty()) return;
    // Built detached and added at once: a large file's tree costs no
    // per-node update of the view. parents[level] is the node of the latest
    // element at that level.
    std::vector<QTreeWidgetItem*> parents;
    QTreeWidgetItem* top = nullptr;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const auto level = std::size_t(nodes[i].Level);
        // Drops the entries at this level and deeper, so that back() is the parent one level up.
        parents.resize(level);
        QTreeWidgetItem* item = AddElementNode(level == 0 ? nullptr : parents.back(), i);
        if (!top) top = item;
        parents.push_back(item);
    }
    // The tree widget takes ownership of the root here, and with it of all the items below.
    FileTreeView->addTopLevelItem(top);
    top->setExpanded(true);
}

// With a parent the new item is appended to its children at once. Without one it belongs to no
// tree until the caller adds it, as BuildTree does with the root.
QTreeWidgetItem* TFileViewForm::AddElementNode(QTreeWidgetItem* parent, std::size_t index)
{
    const TagFileNode& node = View.Nodes()[index];
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem;
    item->setText(0, QString::fromLatin1(TagName(View.Tag(node.Offset))));
    item->setData(0, NodeOffsetRole, QVariant::fromValue<qulonglong>(node.Offset));
    return item;
}

// The offset is checked against View again on each call, since the tree and View are not replaced
// in the same step: FormShow loads the new file before BuildTree removes the old items. Returning
// an optional keeps an element at offset 0 apart from no selection.
std::optional<std::size_t> TFileViewForm::SelectedElement() const
{
    const QTreeWidgetItem* item = FileTreeView->currentItem();
    if (!item) return std::nullopt;
    const auto offset = std::size_t(item->data(0, NodeOffsetRole).toULongLong());
    if (!View.Element(offset)) return std::nullopt;
    return offset;
}

// Brings columns, labels and rows in line with the current element and WordSize. With no element
// the labels become blank and the grid keeps two rows.
void TFileViewForm::ShowSelectedElement()
{
    const std::optional<std::size_t> element = SelectedElement();
    const int columns = TagFileColumnCount(WordSize);
    DrawGrid->SetColCount(columns);
    for (int c = 0; c < columns; ++c) DrawGrid->SetColWidth(c, TagFileColumnWidth(WordSize, c));
    const TagFileLabels labels = element ? TagFileElementLabels(View, *element) : TagFileLabels{};
    TagNameLabel->setText(QString::fromStdString(labels.TagName));
    TagIdLabel->setText(QString::fromStdString(labels.TagId));
    SizeHexLabel->setText(QString::fromStdString(labels.SizeHex));
    SizeDecLabel->setText(QString::fromStdString(labels.SizeDec));
    OffsetHexLabel->setText(QString::fromStdString(labels.OffsetHex));
    OffsetDecLabel->setText(QString::fromStdString(labels.OffsetDec));
    const std::int64_t rows = element ? TagFileRowCount(View.PayloadShown(*element)) : 2;
    // The count is limited while still 64 bits wide, as narrowing a larger number to int would
    // change its value.
    DrawGrid->SetRowCount(int(std::min<std::int64_t>(rows, INT_MAX)));
    DrawGrid->Repaint();
}

void TFileViewForm::FileTreeViewChange()
{
    // Scrolls back to the start of the dump, so a newly chosen element is not shown at the
    // position left by the previous one. Changing the word size or number base does not reset the
    // position here.
    DrawGrid->SetTopRow(1);
    ShowSelectedElement();
}

void TFileViewForm::WordSizeTabSetChange(int index)
{
    // A tab bar reports -1 when it has no current tab. Such an index must not get into WordSize,
    // which selects the column layout.
    if (index < 0 || index > 2) return;
    WordSize = index;
    ShowSelectedElement();
}

void TFileViewForm::AnyRadioButtonClick(int tag)
{
    if (tag < 0 || tag > 2) return;
    NumberBase = tag;
    // The layout depends on WordSize alone, so what this refresh changes for a new number base is
    // the text of the repainted cells.
    ShowSelectedElement();
}

// Called by the grid for a cell to paint. It looks the selection up afresh instead of keeping a
// payload pointer, which would dangle once View loads another file or is cleared. Without an
// element it passes a null payload with length 0.
void TFileViewForm::DrawGridDrawCell(int column, int row, const TRect& rect, TCanvas& canvas)
{
    const std::optional<std::size_t> element = SelectedElement();
    const byte* payload = element ? TagGetPayload(View.Element(*element)) : nullptr;
    const std::size_t n = element ? View.PayloadShown(*element) : 0;
    const TagFileCell cell = TagFileDumpCell(payload, n, WordSize, NumberBase, column, row);
    // A grey cell is just filled; its text is not drawn.
    if (cell.Grey) {
        canvas.Brush.SetColor(TColor(0xC0C0C0));
        canvas.FillRect(rect);
        return;
    }
    canvas.Font.Name = cell.Narrow ? "Arial Narrow" : "Courier New";
    canvas.Font.Height = -11;
    canvas.Brush.Style = bsClear;
    TRect inner(rect.left + 2, rect.top, rect.right - 2, rect.bottom);
    const unsigned align = cell.Align == TagFileAlign::Right ? DT_RIGHT : DT_CENTER;
    // DT_NOPREFIX keeps an ampersand in the text column as a character instead of turning it into
    // an underline.
    canvas.DrawText(cell.Text, inner, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | align);
}

void TFileViewForm::Button1Click()
{
    FileDialogOptions options;
    options.Title = "Save the element tree";
    options.Filter = "Text files (*.txt)|*.txt|All files|*";
    options.DefaultExt = "txt";
    // The whole file name is kept and the new extension added behind it, so data.bin suggests
    // data.bin.txt and the source file's own name is not proposed.
    options.FileName = ExtractFileName(FileName) + ".txt";
    const FileDialogResult result = Services().Dialogs().SaveFile(options);
    if (!result.Accepted()) return;
    const std::string& target = result.Files.front();
    if (!WriteFileReplacing(target, View.TreeText()))
        Services().Messages().MessageBox("The element tree could not be saved: " + target, "QUIRN",
                                         MB_OK | MB_ICONSTOP);
}

// Runs on closing and again on destruction; the second run finds nothing left to empty. The tree
// goes first so that no item outlives the element its offset refers to, and clearing View lets go
// of the file's contents while the form is hidden.
void TFileViewForm::Release()
{
    FileTreeView->clear();
    View.Clear();
}

void TFileViewForm::FormClose(TCloseAction&) { Release(); }

void TFileViewForm::FormDestroy() { Release(); }
