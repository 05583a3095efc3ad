/*
 * Runs the modal choice of thermograms from one project. FormCreate hands the project windows a
 * callable that points Records at a local vector, sets the inputs and shows the form. FormShow
 * then mirrors the project's folders, and TreeViewChange fills *Records and has RefreshView build
 * one list row per record, with a placeholder picture. TimerTick later replaces the placeholders
 * and fills the detail columns in slices, going by NextThumbnail. Row i of ListItems stands for
 * (*Records)[i] throughout, until OkBtnClick cuts *Records down to the selected rows as the
 * result.
 */
#include "shell/SelectRecordForm.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QPixmap>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

#include "core/records/QuirnRecord.h"
#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "core/text/Log.h"
#include "core/text/NumberFormat.h"
#include "platform/base/Clock.h"
#include "platform/forms/Guard.h"
#include "platform/gfx/Canvas.h"
#include "view/MDIChild.h"
#include "view/WindowRegistry.h"
#include "view/draw/Thumbnail.h"

TSelectRecordForm* SelectRecordForm = nullptr;

namespace {

// The 4 extra pixels are two on each side, the width of the frame that DrawPlaceholder leaves
// around its inner rectangle.
constexpr int SmallWidth = ThumbnailIconWidth + 4, SmallHeight = ThumbnailIconHeight + 4;
constexpr int LargeWidth = ThumbnailSmallWidth + 4, LargeHeight = ThumbnailSmallHeight + 4;
constexpr int VeryLargeWidth = ThumbnailLargeWidth + 4, VeryLargeHeight = ThumbnailLargeHeight + 4;
// Data key under which the first cell of a row keeps its image index; the index is good for both
// the large and the small image list.
constexpr int ImageRole = Qt::UserRole + 1;

struct Column {
    int TextId;
    const char* Caption;
    int Width;
};
// The position here is the model column. DetailTexts returns its texts in this same order from
// column 1 on, so a column moved or added here has to be moved or added there too.
constexpr Column kColumns[TSelectRecordForm::ColumnCount] = {
    {1403105, "Name", 164},      {1403115, "Date", 68},
    {1403125, "Time", 56},       {1403135, "Detector", 64},
    {1403145, "Rectangle", 100}, {1403155, "Frames", 48},
    {1403165, "Photo", 64},      {1403175, "Voice Memo", 80},
    {1403185, "Areas", 52},      {1403195, "Size: memory / file", 136}};

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Widens the column, never narrows it, so that its header and the text
// show whole (the first column's beside its thumbnail).
void FitColumn(QTreeView* view, int column, const QString& text)
{
    // Space around the text: with a focus margin of 2 this is 2 * 2 + 8 = 12 pixels, and in column
    // 0 with icons 40 wide it is 12 + 44 = 56.
    const int cellMargin = 2 * view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 8 +
                           (column == 0 ? view->iconSize().width() + 4 : 0);
    // The header's own hint is part of the maximum, so an empty text fits the column to its header
    // alone, as ApplyLanguage uses it.
    const int needed =
        std::max(view->header()->sectionSizeHint(column), view->fontMetrics().horizontalAdvance(text) + cellMargin);
    if (needed > view->columnWidth(column)) view->setColumnWidth(column, needed);
}

// Negative sizes count as 0 and the division drops the rest: 2047 bytes give "1 KB", 1023 bytes
// give "0 KB".
std::string KiloBytes(int bytes) { return IntToGroupedStr(unsigned(std::max(bytes, 0)) / 1024) + " KB"; }

// Columns 1..9 of a thermogram; the frame's columns stay empty without one.
std::vector<std::string> DetailTexts(const VQuirnRecord& r)
{
    // Null for a record without a current frame; the detector and window texts then stay empty
    // while the other columns are still filled.
    const VFrame* f = r.GetCurrentFrame();
    const std::string detector = f ? std::to_string(f->Width) + " x " + std::to_string(f->Height) : "";
    std::string window;
    if (f) {
        // Appended piece by piece: GCC 12 misreads a literal-first
        // concatenation as an overlapping copy.
        window.append("(").append(std::to_string(f->Left)).append(",").append(std::to_string(f->Top));
        window.append(")->(").append(std::to_string(f->Right)).append(",").append(std::to_string(f->Bottom));
        window.append(")");
    }
    // Nine texts, one for each column after the name; TimerTick reads the text of column c at
    // index c - 1.
    return {DateTimeToText(r.Info.DateTime, 2),
            DateTimeToText(r.Info.DateTime, 3),
            detector,
            window,
            std::to_string(r.Frames.GetCount()),
            r.Foto.HasData() ? detector : LanguageText(1405019),
            r.Audio.HasSamples() ? SamplesToTimeText(r.Audio.GetSampleCount(), r.Audio.GetSampleRate())
                                 : LanguageText(1405019),
            std::to_string(r.Areas.Count),
            TSelectRecordForm::SizeText(r.GetSize(), r.GetTagSize())};
}

}  // namespace

std::string TSelectRecordForm::SizeText(int memoryBytes, int storedBytes)
{
    return KiloBytes(memoryBytes) + " / " + KiloBytes(storedBytes);
}

// Builds the widgets and connects them, but makes no image lists; those come in FormCreate. The
// captions given here are placeholders that ApplyLanguage replaces.
TSelectRecordForm::TSelectRecordForm()
{
    setObjectName("SelectRecordForm");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    ViewPanel = new QWidget(this);
    ViewPanel->setObjectName("ViewPanel");
    auto* view = new QHBoxLayout(ViewPanel);
    view->setContentsMargins(0, 0, 0, 0);
    Splitter1 = new QSplitter(Qt::Horizontal, ViewPanel);
    Splitter1->setObjectName("Splitter1");
    TreeView = new QTreeWidget(Splitter1);
    TreeView->setObjectName("TreeView");
    TreeView->setHeaderHidden(true);
    View2Panel = new QWidget(Splitter1);
    View2Panel->setObjectName("View2Panel");
    auto* list = new QVBoxLayout(View2Panel);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    ListItems = new QStandardItemModel(0, ColumnCount, this);
    ListView = new QListView(View2Panel);
    ListView->setObjectName("ListView");
    ListView->setModel(ListItems);
    DetailsView = new QTreeView(View2Panel);
    DetailsView->setObjectName("DetailsView");
    DetailsView->setModel(ListItems);
    // Has to follow both setModel calls: setting a model gives a view a selection model of its
    // own, and a shared one must belong to the same model. From here on a row selected in one view
    // is selected in the other.
    DetailsView->setSelectionModel(ListView->selectionModel());
    DetailsView->setRootIsDecorated(false);
    DetailsView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (QAbstractItemView* v : std::initializer_list<QAbstractItemView*>{ListView, DetailsView}) {
        v->setStyleSheet("background-color: #E8F8E8;");
        // Whole rows are needed because ItemSelected asks isRowSelected, which is true only when
        // the row is selected in all its columns, not just in the one ListView shows.
        v->setSelectionBehavior(QAbstractItemView::SelectRows);
        list->addWidget(v, 1);
        Bind(v, &QAbstractItemView::doubleClicked, this, [this](auto&&...) { ListViewDblClick(); });
    }
    StyleTabSet = new QTabBar(View2Panel);
    StyleTabSet->setObjectName("StyleTabSet");
    StyleTabSet->setShape(QTabBar::RoundedSouth);
    // The order matters: StyleTabSetChange and RefreshButtons tell the tabs apart by index, 0 and
    // 1 for ListView and 2 for DetailsView.
    for (const char* tab : {"Large Icons", "Small Icons", "Details"}) StyleTabSet->addTab(tab);
    list->addWidget(StyleTabSet);
    Splitter1->addWidget(TreeView);
    Splitter1->addWidget(View2Panel);
    Splitter1->setSizes({176, 600});
    view->addWidget(Splitter1);
    layout->addWidget(ViewPanel, 1);

    BottomPanel = new QWidget(this);
    BottomPanel->setObjectName("BottomPanel");
    auto* bottom = new QHBoxLayout(BottomPanel);
    ShowTreeCB = new QCheckBox("Show project tree", BottomPanel);
    ShowTreeCB->setObjectName("ShowTreeCB");
    VeryLargeCB = new QCheckBox("Very large icons", BottomPanel);
    VeryLargeCB->setObjectName("VeryLargeCB");
    Bottom2Panel = new QWidget(BottomPanel);
    Bottom2Panel->setObjectName("Bottom2Panel");
    auto* buttons = new QHBoxLayout(Bottom2Panel);
    buttons->setContentsMargins(0, 0, 0, 0);
    AllBtn = new QPushButton("All", Bottom2Panel);
    InvertBtn = new QPushButton("Invert", Bottom2Panel);
    OkBtn = new QPushButton("OK", Bottom2Panel);
    CancelBtn = new QPushButton("Cancel", Bottom2Panel);
    CancelBtn->setObjectName("CancelBtn");
    for (auto [button, name] : {std::pair{AllBtn, "AllBtn"}, std::pair{InvertBtn, "InvertBtn"},
                                std::pair{OkBtn, "OkBtn"}, std::pair{CancelBtn, "CancelBtn"}}) {
        button->setObjectName(name);
        buttons->addWidget(button);
    }
    bottom->addWidget(ShowTreeCB);
    bottom->addWidget(VeryLargeCB);
    bottom->addStretch(1);
    bottom->addWidget(Bottom2Panel);
    layout->addWidget(BottomPanel);

    // The handlers are connected after the widgets are filled. Adding the first tab makes it
    // current, and StyleTabSetChange would then use the image lists while they are still null.
    Bind(TreeView, &QTreeWidget::currentItemChanged, this,
         [this](QTreeWidgetItem* node, QTreeWidgetItem*) { TreeViewChange(node); });
    Bind(ListView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this](auto&&...) {
        // Selection changes that arrive while RefreshButtons is running are dropped, so it does
        // not start itself again.
        if (!UpdatingButtons) RefreshButtons();
    });
    Bind(AllBtn, &QPushButton::clicked, this, [this](auto&&...) { AllBtnClick(); });
    Bind(InvertBtn, &QPushButton::clicked, this, [this](auto&&...) { InvertBtnClick(); });
    Bind(OkBtn, &QPushButton::clicked, this, [this](auto&&...) {
        // The result must be in *Records before the modal loop ends, because the callable in
        // FormCreate returns the vector right after ShowModal.
        OkBtnClick();
        SetModalResult(mrOk);
    });
    Bind(CancelBtn, &QPushButton::clicked, this, [this](auto&&...) { SetModalResult(mrCancel); });
    Bind(ShowTreeCB, &QCheckBox::clicked, this, [this](auto&&...) { ShowTreeCBClick(); });
    Bind(VeryLargeCB, &QCheckBox::clicked, this, [this](auto&&...) { VeryLargeCBClick(); });
    Bind(StyleTabSet, &QTabBar::currentChanged, this, [this](int tab) { StyleTabSetChange(tab); });
}

// Sets up what lasts as long as the form: image lists, bitmaps with their row pointers, column
// widths, and the callbacks in WindowRegistry. The image lists must exist before the form is
// shown, since RefreshView clears and reads them.
void TSelectRecordForm::FormCreate()
{
    WindowRegistry.SetLanguageWindow(LanguageWindow::SelectRecord, this, [this] { ApplyLanguage(); });
    LgImageList = std::make_unique<TImageList>(LargeWidth, LargeHeight);
    SmImageList = std::make_unique<TImageList>(SmallWidth, SmallHeight);
    LargeBitmap.SetSize(LargeWidth, LargeHeight);
    SmallBitmap.SetSize(SmallWidth, SmallHeight);
    BuildRows(LargeBitmap, LargeRows);
    BuildRows(SmallBitmap, SmallRows);
    const TPoint screen = Services().System().ScreenSize();
    // Four fifths of the screen each way: 1920 x 1080 gives 1536 x 864.
    resize(screen.x * 4 / 5, screen.y * 4 / 5);
    for (int c = 0; c < ColumnCount; ++c) DetailsView->setColumnWidth(c, kColumns[c].Width);
    ApplyLanguage();
    // The selection is made by the project window that asks.
    WindowRegistry.Main.SelectRecords = [this](TMDIChild& window,
                                               RecordChoiceFlags flags) -> std::optional<std::vector<VRecord*>> {
        std::vector<VRecord*> records;
        Records = &records;
        // The tree belongs to the asking window and is only borrowed while the form is open.
        // VeryLarge is not among the inputs, so it keeps its state from one showing to the next.
        SourceTree = window.TreeView;
        MultiSelect = flags.Second;
        ShowTree = flags.Third;
        const int result = ShowModal();
        // The vector is a local, so the pointer must not outlive this call. A null Records also
        // tells TimerTick, TreeViewChange and OkBtnClick that no choice is in progress.
        Records = nullptr;
        SourceTree = nullptr;
        SourceNode = nullptr;
        // Cancelling gives nullopt rather than an empty vector, and whatever TreeViewChange had
        // gathered is thrown away.
        if (result != mrOk) return std::nullopt;
        return records;
    };
    WindowRegistry.SetTickOperation(TickWindow::SelectRecord, this, [this] { TimerTick(); });
}

// The callbacks capture this, so the tick and the record choice are withdrawn before the form goes
// away. The row vectors hold bare pointers into the bitmaps and own nothing.
void TSelectRecordForm::FormDestroy()
{
    WindowRegistry.SetTickOperation(TickWindow::SelectRecord, nullptr, {});
    WindowRegistry.Main.SelectRecords = nullptr;
    LargeRows.clear();
    SmallRows.clear();
}

void TSelectRecordForm::ApplyLanguage()
{
    SetCaption(LanguageText(1400005));
    const struct {
        QAbstractButton* button;
        int id;
    } buttons[] = {{OkBtn, 1401013},     {CancelBtn, 1401023},  {AllBtn, 1401033},
                   {InvertBtn, 1401043}, {ShowTreeCB, 1401113}, {VeryLargeCB, 1401123}};
    for (const auto& b : buttons) {
        b.button->setText(Q(LanguageText(b.id)));
        // A tooltip has the number after its caption: 1401013 is the text of OK and 1401014 its
        // hint.
        b.button->setToolTip(Q(LanguageText(b.id + 1)));
    }
    TreeView->setToolTip(Q(LanguageText(1402016)));
    ListView->setToolTip(Q(LanguageText(1403016)));
    DetailsView->setToolTip(Q(LanguageText(1403016)));
    StyleTabSet->setToolTip(Q(LanguageText(1404016)));
    // The tab texts are ten apart: 1404105, 1404115 and 1404125.
    for (int tab = 0; tab < 3; ++tab) StyleTabSet->setTabText(tab, Q(LanguageText(1404105 + 10 * tab)));
    QStringList headers;
    for (const Column& c : kColumns) headers << Q(LanguageText(c.TextId));
    ListItems->setHorizontalHeaderLabels(headers);
    // Fits the new headers only. Columns widened for a longer language or text stay wide, as
    // FitColumn never narrows.
    for (int c = 0; c < ColumnCount; ++c) FitColumn(DetailsView, c, QString());
}

// Caches the address of each pixel row for DrawThumbnail. The pointers go with the bitmap's
// current size, so this must run again after each SetSize.
void TSelectRecordForm::BuildRows(TBitmap& bitmap, std::vector<std::uint32_t*>& rows)
{
    rows.resize(std::size_t(bitmap.Height()));
    for (int y = 0; y < bitmap.Height(); ++y) rows[std::size_t(y)] = bitmap.ScanLine(y);
}

// Prepares the form for the inputs just set: selection mode, a fresh copy of the folder tree, and
// the folder to start in. The source tree is read but not changed.
void TSelectRecordForm::FormShow()
{
    AllBtn->setVisible(MultiSelect);
    InvertBtn->setVisible(MultiSelect);
    for (QAbstractItemView* v : std::initializer_list<QAbstractItemView*>{ListView, DetailsView})
        v->setSelectionMode(MultiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    SourceNode = SourceTree ? SourceTree->currentItem() : nullptr;
    {
        // Keeps clearing and filling the tree from calling TreeViewChange on a half-built copy; it
        // is called once at the end instead.
        const QSignalBlocker quiet(TreeView);
        TreeView->clear();
        ListItems->removeRows(0, ListItems->rowCount());
        QTreeWidgetItem* select = nullptr;
        // The node last added for each level; a tree of any depth is mirrored.
        std::vector<QTreeWidgetItem*> levels;
        // The levels vector relies on this walk reaching a parent before its children.
        for (TTreeNode* n = SourceTree ? SourceTree->First() : nullptr; n; n = TProjectTree::Next(n)) {
            const VRecord* record = n->Record();
            if (!record) continue;
            const int level = n->Level();
            const std::uint16_t type = record->Info.Type;
            if (type == rtProject || type == rtFolder) {
                // A folder at level 2 hangs under levels[1]. Where no such entry exists, or it is
                // null, the item becomes a top-level one.
                QTreeWidgetItem* parent =
                    level > 0 && std::size_t(level - 1) < levels.size() ? levels[std::size_t(level - 1)] : nullptr;
                auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(TreeView);
                item->setText(0, Q(record->Info.Name.Text()));
                item->setIcon(0, TreeIcon(record->Info.GetIconIndex()));
                // The record's address is the link back to the source tree; TreeViewChange looks
                // for the node with the same record.
                item->setData(0, Qt::UserRole, QVariant::fromValue<quintptr>(quintptr(record)));
                // Also cuts off deeper entries: after a folder at level 3, one at level 1 leaves
                // two entries, so later nodes cannot attach to the finished branch. A skipped
                // level is filled with null.
                levels.resize(std::size_t(level) + 1);
                levels[std::size_t(level)] = item;
            }
            if (n != SourceNode) continue;
            // Picks the folder that matches the project window's current node: the root for a
            // level 0 node, a folder for itself, and for anything else the folder above it. A
            // thermogram at level 2 therefore selects levels[1].
            if (level == 0)
                select = levels.empty() ? nullptr : levels[0];
            else if (type == rtFolder)
                select = levels[std::size_t(level)];
            else if (std::size_t(level - 1) < levels.size())
                select = levels[std::size_t(level - 1)];
        }
        if (select) TreeView->setCurrentItem(select);
        TreeView->expandAll();
    }
    // Needed even when nothing was selected, because the signal was blocked and *Records and the
    // list still have to be filled.
    TreeViewChange(TreeView->currentItem());
}

// Gathers the thermograms to offer into *Records and rebuilds the list from them. The old
// selection is lost, since the rows are made anew. With the tree shown but no node chosen, the
// list ends up empty.
void TSelectRecordForm::TreeViewChange(QTreeWidgetItem* node)
{
    if (!Records) return;
    Records->clear();
    TreeView->setVisible(ShowTree);
    // Without the tree the thermograms of the whole project are offered, in tree order.
    if (SourceTree && !ShowTree) {
        for (TTreeNode* n = SourceTree->First(); n; n = TProjectTree::Next(n))
            if (n->Record() && n->Type() == rtQuirn) Records->push_back(n->Record());
    } else if (SourceTree && node) {
        // The address serves only for the comparison below and is not read through.
        const auto* record = reinterpret_cast<const VRecord*>(node->data(0, Qt::UserRole).value<quintptr>());
        for (TTreeNode* n = SourceTree->First(); n; n = TProjectTree::Next(n)) {
            if (n->Record() != record) continue;
            // Direct children only; thermograms in subfolders appear when their own folder is
            // chosen.
            for (int i = 0; i < n->ChildCount(); ++i) {
                TTreeNode* child = n->Child(i);
                if (child->Record() && child->Type() == rtQuirn) Records->push_back(child->Record());
            }
            break;
        }
    }
    RefreshView();
    // Comes after RefreshView because the OK button depends on the selection in the new rows.
    RefreshButtons();
}

void TSelectRecordForm::RefreshView()
{
    WriteLog("SelectScanForm->RefreshView()");
    // Starts the filling over, so the next ticks begin again at row 0.
    NextThumbnail = 0;
    // Must come before the rows, which take image 0, the placeholder, from the new lists.
    PrepareImageLists();
    ListItems->removeRows(0, ListItems->rowCount());
    if (Records)
        for (const VRecord* record : *Records) {
            QList<QStandardItem*> row;
            // A cell is made for each column although only the name is known yet; TimerTick writes
            // into these cells without checking that they exist.
            for (int c = 0; c < ColumnCount; ++c) {
                auto* item = new QStandardItem(c == 0 ? Q(record->Info.Name.Text()) : QString());
                if (c == 0) FitColumn(DetailsView, 0, item->text());
                item->setEditable(false);
                if (c > 0) item->setTextAlignment(Qt::AlignCenter);
                row << item;
            }
            ListItems->appendRow(row);
            SetItemImage(ListItems->rowCount() - 1, 0);
        }
    // The large image list has just been replaced, perhaps in another size, so the views must take
    // over the icon sizes again.
    StyleTabSetChange(StyleTabSet->currentIndex());
}

// Draws a grey box with a diagonal cross, scaled to the bitmap. At 60 x 60 the first stroke runs
// from (19, 20) to (40, 40).
void TSelectRecordForm::DrawPlaceholder(TBitmap& bitmap)
{
    TCanvas* c = bitmap.Canvas();
    const int w = bitmap.Width(), h = bitmap.Height();
    c->Pen.Color = clWhite;
    c->Brush.Style = bsSolid;
    c->Brush.SetColor(0x808080);
    c->Rectangle(0, 0, w, h);
    c->Pen.Color = 0xE0E0E0;
    c->Brush.SetColor(0xE0E0E0);
    // Starting two pixels in leaves the white outline and a dark grey line of the first rectangle
    // visible.
    c->Rectangle(2, 2, w - 2, h - 2);
    c->Pen.Color = 0xC0C0C0;
    c->Pen.Width = 2;
    c->MoveTo(w / 3 - 1, h / 3);
    c->LineTo(2 * w / 3, 2 * h / 3);
    c->MoveTo(2 * w / 3 - 1, h / 3);
    c->LineTo(w / 3, 2 * h / 3);
    // The bitmap is used again, and the outlines of the next placeholder are meant for a pen one
    // pixel wide.
    c->Pen.Width = 1;
}

void TSelectRecordForm::PrepareImageLists()
{
    const int w = VeryLarge ? VeryLargeWidth : LargeWidth, h = VeryLarge ? VeryLargeHeight : LargeHeight;
    // A new list rather than a cleared one, because VeryLarge may have changed the image size; the
    // small size is fixed.
    LgImageList = std::make_unique<TImageList>(w, h);
    SmImageList->Clear();
    // The row pointers are rebuilt together with the resize, or DrawThumbnail would get rows of
    // the former size.
    if (LargeBitmap.Width() != w || LargeBitmap.Height() != h) {
        LargeBitmap.SetSize(w, h);
        BuildRows(LargeBitmap, LargeRows);
    }
    DrawPlaceholder(LargeBitmap);
    DrawPlaceholder(SmallBitmap);
    // The placeholder becomes image 0 of both lists. From here the lists must grow in step,
    // because a row keeps a single index for the two.
    SmImageList->Add(&SmallBitmap);
    LgImageList->Add(&LargeBitmap);
}

// Fills in details and thumbnails for as many rows as fit in the time slice, then leaves the rest
// to the next tick, so the form stays usable with many records. Does nothing once NextThumbnail
// has passed the last record.
void TSelectRecordForm::TimerTick()
{
    if (!Records || NextThumbnail >= int(Records->size())) return;
    const std::uint32_t start = GetTickCount();
    // One frame of the largest image, reused for every record of this tick.
    const int capacity = VFrame::MaxPixels;
    std::unique_ptr<float[]> temperatures(new float[std::size_t(capacity)]);
    while (GetTickCount() - start < TickSliceMs && NextThumbnail < int(Records->size())) {
        const int row = NextThumbnail;
        // Advanced before the work, so a record left by one of the continue statements below is
        // not tried again on the next tick.
        ++NextThumbnail;
        const auto* record = dynamic_cast<const VQuirnRecord*>((*Records)[std::size_t(row)]);
        if (!record) continue;
        const std::vector<std::string> details = DetailTexts(*record);
        for (int c = 1; c < ColumnCount; ++c) {
            const QString text = Q(details[std::size_t(c - 1)]);
            ListItems->item(row, c)->setText(text);
            FitColumn(DetailsView, c, text);
        }
        // A record without frames keeps the placeholder.
        if (!record->GetCurrentFrame() || !record->GetTempArray(temperatures.get(), capacity)) continue;
        // Stays zero throughout if the record's palette is not found.
        std::uint32_t palette[PaletteEntry::ColourCount] = {};
        const std::uint16_t id = std::uint16_t(record->ViewParams.PaletteId);
        if (const PaletteEntry* entry = Preferences.GetPalette(id))
            for (int i = 0; i < PaletteEntry::ColourCount; ++i) {
                // Swaps the red and blue bytes, as TColor has red lowest and the bitmap rows take
                // it highest: 0x102030 becomes 0x302010.
                const TColor c = entry->Colours[i];
                palette[i] = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
            }
        // DrawThumbnail reads the record only.
        if (!DrawThumbnail(LargeRows.data(), SmallRows.data(), palette, temperatures.get(),
                           const_cast<VQuirnRecord*>(record), VeryLarge))
            continue;
        // Both bitmaps are added for each drawn record, so the index returned by the large list is
        // valid in the small one too. A record that failed above adds to neither.
        SmImageList->Add(&SmallBitmap);
        SetItemImage(row, LgImageList->Add(&LargeBitmap));
    }
}

// Gives a row the image of that index in both sizes and remembers the index for ItemImage. A row
// that does not exist is ignored.
void TSelectRecordForm::SetItemImage(int row, int image)
{
    QStandardItem* item = ListItems->item(row, 0);
    if (!item) return;
    item->setData(image, ImageRole);
    QIcon icon;
    TBitmap picture;
    // One icon carries both pixmaps, and Qt picks the one that suits the icon size of the view, so
    // a change of tab needs no new icons.
    if (LgImageList->GetBitmap(image, &picture)) icon.addPixmap(QPixmap::fromImage(picture.Image()));
    if (SmImageList->GetBitmap(image, &picture)) icon.addPixmap(QPixmap::fromImage(picture.Image()));
    item->setIcon(icon);
}

// Gives 0 while the row still shows the placeholder and -1 for a row that does not exist.
int TSelectRecordForm::ItemImage(int row) const
{
    const QStandardItem* item = ListItems->item(row, 0);
    return item ? item->data(ImageRole).toInt() : -1;
}

QString TSelectRecordForm::ItemText(int row, int column) const
{
    const QStandardItem* item = ListItems->item(row, column);
    return item ? item->text() : QString();
}

bool TSelectRecordForm::ItemSelected(int row) const
{
    return ListView->selectionModel()->isRowSelected(row, QModelIndex());
}

// The Rows flag extends the change from the first cell to the whole row, without which
// ItemSelected would not see it.
void TSelectRecordForm::SetItemSelected(int row, bool selected)
{
    const QModelIndex index = ListItems->index(row, 0);
    ListView->selectionModel()->select(
        index, (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) | QItemSelectionModel::Rows);
}

// Brings the buttons into line with the state: the check boxes follow ShowTree and VeryLarge, and
// OK is enabled only with at least one row selected. The focus goes to the view that the current
// tab shows.
void TSelectRecordForm::RefreshButtons()
{
    WriteLog("SelectScanForm->RefreshButtons()");
    UpdatingButtons = true;
    int selected = 0;
    for (int row = 0; row < ListItems->rowCount(); ++row) selected += ItemSelected(row);
    ShowTreeCB->setChecked(ShowTree);
    VeryLargeCB->setChecked(VeryLarge);
    OkBtn->setEnabled(selected > 0);
    (StyleTabSet->currentIndex() == 2 ? static_cast<QWidget*>(DetailsView) : ListView)->setFocus();
    UpdatingButtons = false;
}

void TSelectRecordForm::ListViewDblClick()
{
    // OK is disabled while no row is selected, so a double click then does not close the form with
    // an empty result.
    if (!OkBtn->isEnabled()) return;
    OkBtnClick();
    SetModalResult(mrOk);
}

void TSelectRecordForm::AllBtnClick()
{
    {
        // Without the block each row would run RefreshButtons, which itself counts the rows: 100
        // rows would mean 100 counts of 100.
        const QSignalBlocker quiet(ListView->selectionModel());
        for (int row = 0; row < ListItems->rowCount(); ++row) SetItemSelected(row, true);
    }
    // The views did not hear of the change either, so they have to be told to repaint.
    ListView->viewport()->update();
    DetailsView->viewport()->update();
    RefreshButtons();
}

void TSelectRecordForm::InvertBtnClick()
{
    {
        const QSignalBlocker quiet(ListView->selectionModel());
        // A row's state is read just before that same row is flipped, so the order of the rows
        // does not matter.
        for (int row = 0; row < ListItems->rowCount(); ++row) SetItemSelected(row, !ItemSelected(row));
    }
    ListView->viewport()->update();
    DetailsView->viewport()->update();
    RefreshButtons();
}

// Shows the view for the tab and takes the icon sizes from the current image lists. RefreshView
// calls it too, after the lists were rebuilt.
void TSelectRecordForm::StyleTabSetChange(int tab)
{
    DetailsView->setVisible(tab == 2);
    ListView->setVisible(tab != 2);
    if (tab == 0) {
        ListView->setViewMode(QListView::IconMode);
        ListView->setIconSize(QSize(LgImageList->Width(), LgImageList->Height()));
    } else if (tab == 1) {
        // Small icons run down the view and continue in a further column when the height is used
        // up.
        ListView->setViewMode(QListView::ListMode);
        ListView->setFlow(QListView::TopToBottom);
        ListView->setWrapping(true);
        ListView->setIconSize(QSize(SmImageList->Width(), SmImageList->Height()));
    }
    DetailsView->setIconSize(QSize(SmImageList->Width(), SmImageList->Height()));
    ListView->setResizeMode(QListView::Adjust);
}

void TSelectRecordForm::ShowTreeCBClick()
{
    if (UpdatingButtons) return;
    // The flag is the master and the box follows it in RefreshButtons, which TreeViewChange ends
    // with.
    ShowTree = !ShowTree;
    TreeViewChange(TreeView->currentItem());
}

void TSelectRecordForm::VeryLargeCBClick()
{
    if (UpdatingButtons) return;
    VeryLarge = !VeryLarge;
    // Takes the long way through TreeViewChange, as the new size needs new image lists; the
    // thumbnails are drawn again from the first row and the selection is dropped.
    TreeViewChange(TreeView->currentItem());
}

// Replaces *Records by the selected ones in list order: with rows 0 and 2 of three selected, two
// records remain. Afterwards rows and records no longer match, so the form has to be closed right
// after this.
void TSelectRecordForm::OkBtnClick()
{
    if (!Records) return;
    std::vector<VRecord*> chosen;
    for (int row = 0; row < int(Records->size()); ++row)
        if (ItemSelected(row)) chosen.push_back((*Records)[std::size_t(row)]);
    *Records = std::move(chosen);
}
