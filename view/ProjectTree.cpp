// The project tree: its view of the document's items, the operations that
// change them through the tree's model, the hand-over of records into it,
// the queries on it, and its events (selection, sort, rename,
// double click, drag and drop) and pop-up commands.
#include <QApplication>
#include <QCollator>
#include <QDrag>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPalette>

#include <array>
#include <optional>

#include "core/records/FileLinkRecord.h"
#include "core/records/ProjectRecord.h"
#include "core/records/QuirnRecord.h"
#include "core/records/TextRecords.h"
#include "core/text/LanguageList.h"
#include "core/text/Log.h"
#include "platform/base/Clock.h"
#include "platform/base/Files.h"
#include "platform/forms/Services.h"
#include "view/DesktopOpen.h"
#include "view/MDIChild.h"
#include "view/ProjectDisposal.h"

namespace {

// Drags between project trees carry no data of their own: the dragged node
// is the source tree's selected node.
constexpr const char* kTreeNodeMimeType = "application/x-quirn-tree-node";

int ShowError(int id) { return Services().Messages().MessageBox(LanguageText(id), "QUIRN", MB_OK | MB_ICONSTOP); }

TColor ToColor(const QColor& c) { return TColor(c.red() | (c.green() << 8) | (c.blue() << 16)); }

QPixmap DrawPage(const QColor& lines, bool link)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QColor(96, 96, 96));
    p.setBrush(Qt::white);
    p.drawRect(2, 0, 11, 15);
    p.setPen(lines);
    for (int y = 3; y < 13; y += 2) p.drawLine(4, y, 11, y);
    if (link) {
        p.setPen(QPen(QColor(0, 96, 192), 2));
        p.drawLine(6, 12, 12, 6);
        p.drawLine(9, 6, 12, 6);
        p.drawLine(12, 6, 12, 9);
    }
    return pixmap;
}

QPixmap DrawThermogramIcon(bool inReport)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    QLinearGradient g(0, 15, 15, 0);
    g.setColorAt(0.0, QColor(20, 0, 120));
    g.setColorAt(0.4, QColor(200, 0, 80));
    g.setColorAt(0.75, QColor(255, 160, 0));
    g.setColorAt(1.0, QColor(255, 255, 200));
    p.setPen(QColor(64, 64, 64));
    p.setBrush(g);
    p.drawRect(0, 2, 15, 11);
    if (inReport) {
        p.setPen(QPen(QColor(0, 160, 0), 2));
        p.drawLine(8, 11, 11, 14);
        p.drawLine(11, 14, 15, 8);
    }
    return pixmap;
}

// A report's graphs: bars of a histogram or the curve of a line profile.
QPixmap DrawGraphIcon(bool histogram)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QColor(96, 96, 96));
    p.setBrush(Qt::white);
    p.drawRect(0, 1, 15, 13);
    if (histogram) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 100, 200));
        const int heights[] = {4, 8, 10, 6, 3};
        for (int i = 0; i < 5; ++i) p.drawRect(2 + 2 * i + i / 2, 13 - heights[i], 2, heights[i]);
    } else {
        p.setPen(QPen(QColor(200, 40, 40), 1));
        p.drawPolyline(QPolygon({QPoint(2, 11), QPoint(5, 6), QPoint(8, 9), QPoint(11, 3), QPoint(13, 7)}));
    }
    return pixmap;
}

QPixmap DrawFolder(const QColor& colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(colour.darker(160));
    p.setBrush(colour);
    p.drawRect(0, 4, 15, 10);
    p.drawRect(0, 2, 6, 2);
    return pixmap;
}

}  // namespace

QIcon TreeIcon(int index)
{
    static std::array<QIcon, 13> icons;
    static bool made = false;
    if (!made) {
        made = true;
        icons[0] = DrawFolder(QColor(80, 140, 220));
        icons[1] = DrawThermogramIcon(false);
        icons[10] = DrawThermogramIcon(true);
        icons[3] = DrawPage(QColor(200, 40, 40), false);
        icons[4] = DrawPage(QColor(128, 128, 128), false);
        icons[8] = DrawPage(QColor(160, 160, 160), true);
        icons[9] = DrawFolder(QColor(240, 200, 80));
        icons[11] = DrawGraphIcon(true);
        icons[12] = DrawGraphIcon(false);
    }
    return index >= 0 && index < int(icons.size()) ? icons[std::size_t(index)] : QIcon();
}

// ---- the tree view ----

QString NodeText(const TTreeNode* node)
{
    return node && node->Record() ? QString::fromStdString(node->Record()->Info.Name.Text()) : QString();
}

TProjectTree::TProjectTree(TMDIChild* window) : window_(window), model_(new TProjectModel(window->Document, this))
{
    setObjectName("TreeView");
    setModel(model_);
    setHeaderHidden(true);
    setIndentation(19);
    setIconSize(QSize(16, 16));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::EditKeyPressed);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    // Every row is one line beside a 16-pixel picture: the view need not
    // measure each of a large project's rows to lay them out.
    setUniformRowHeights(true);
    // The rows of a large level come when the user reaches them
    // (FetchInView, moveCursor) or the program does (Reveal).
    model_->SetViewsFetch(false);
}

void TProjectTree::Expand(const std::vector<const TTreeNode*>& nodes)
{
    // While a layout waits, an expansion is only noted: one layout then
    // takes them all, instead of one per node. The nodes not announced yet
    // are, each level up to the last of them it holds.
    scheduleDelayedItemsLayout();
    model_->Reveal(nodes);
    for (const TTreeNode* node : nodes) expand(model_->IndexOf(node));
}

QModelIndex TProjectTree::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    if (action == MoveEnd) {
        const VProjectDocument& document = window_->Document;
        TTreeNode* last = document.TopCount() > 0 ? document.Top(document.TopCount() - 1) : nullptr;
        while (last && last->ChildCount() > 0 && isExpanded(last)) last = last->Child(last->ChildCount() - 1);
        if (last) return model_->Reveal(last);
    } else if (action == MoveDown || action == MoveNext) {
        FetchAfter(Selected());
    } else if (action == MovePageDown) {
        // The rows a page down reach at most a batch's end: one fetch.
        const int rows = viewport()->height() / std::max(1, sizeHintForRow(0)) + 1;
        QModelIndex index = currentIndex();
        for (int i = 0; index.isValid() && i <= rows; ++i, index = indexBelow(index))
            if (FetchAfter(Node(index))) break;
    }
    return QTreeView::moveCursor(action, modifiers);
}

bool TProjectTree::FetchAfter(const TTreeNode* node)
{
    // An open node's children follow it; otherwise its next sibling, or
    // that of the first parent it is not the last child of.
    if (!node || (node->ChildCount() > 0 && isExpanded(node))) return false;
    for (const TTreeNode* n = node; n; n = n->Parent()) {
        const TTreeNode* parent = n->Parent();
        const int shown = model_->Shown(parent);
        const int count = parent ? parent->ChildCount() : window_->Document.TopCount();
        if (n->Index() == shown - 1 && shown < count) {
            if (parent && !model_->IndexOf(parent).isValid()) return false;
            model_->FetchMore(parent);
            return true;
        }
        if (n->Index() < count - 1) return false;
    }
    return false;
}

void TProjectTree::verticalScrollbarValueChanged(int value)
{
    QTreeView::verticalScrollbarValueChanged(value);
    FetchInViewLater();
}

void TProjectTree::updateGeometries()
{
    QTreeView::updateGeometries();
    FetchInViewLater();
}

void TProjectTree::FetchInViewLater()
{
    if (fetchQueued_) return;
    fetchQueued_ = true;
    QMetaObject::invokeMethod(this, [this] { FetchInView(); }, Qt::QueuedConnection);
}

void TProjectTree::FetchInView()
{
    fetchQueued_ = false;
    // Every level whose last announced row shows, the view's last row's
    // and an open folder's above other nodes alike, which Qt's own fetch at
    // the scroll bar's end does not reach.
    const int bottom = viewport()->height();
    for (QModelIndex index = indexAt(QPoint(0, 0)); index.isValid() && visualRect(index).top() < bottom;
         index = indexBelow(index))
        if (FetchAfter(Node(index))) break;
}

void TProjectTree::keyboardSearch(const QString& search)
{
    TTreeNode* first = First();
    if (!first) return;
    TTreeNode* current = Selected();
    // Keys within the input interval of each other add to the search; a new
    // search starts below the current node.
    const bool timed = searchTime_.isValid();
    const qint64 since = timed ? searchTime_.restart() : 0;
    if (!timed) searchTime_.start();
    bool skip = false;
    if (search.isEmpty() || !timed || since > QApplication::keyboardInputInterval()) {
        searchText_ = search;
        skip = current != nullptr;
    } else {
        searchText_ += search;
    }
    // The same key again and again steps through the names it begins.
    const bool sameKey = searchText_.size() > 1 && searchText_.count(searchText_.back()) == searchText_.size();
    if (sameKey) skip = true;
    const QString text = sameKey ? QString(searchText_.front()) : searchText_;
    TTreeNode* start = current ? current : first;
    if (skip) {
        start = Below(start);
        if (!start) start = first;
    }
    TTreeNode* node = start;
    do {
        if (NodeText(node).startsWith(text, Qt::CaseInsensitive)) {
            setCurrentItem(node);
            return;
        }
        node = Below(node);
        if (!node) node = first;
    } while (node != start);
}

TTreeNode* TProjectTree::Below(const TTreeNode* node) const
{
    if (node->ChildCount() > 0 && isExpanded(node)) return node->Child(0);
    const VProjectDocument& document = window_->Document;
    for (; node; node = node->Parent()) {
        const TTreeNode* parent = node->Parent();
        const int next = node->Index() + 1;
        if (next < (parent ? parent->ChildCount() : document.TopCount()))
            return parent ? parent->Child(next) : document.Top(next);
    }
    return nullptr;
}

TTreeNode* TProjectTree::First() const { return window_->Document.First(); }

int TProjectTree::NodeCount(int most) const
{
    int count = 0;
    for (TTreeNode* n = First(); n && count < most; n = Next(n)) ++count;
    return count;
}

void TProjectTree::setCurrentItem(const TTreeNode* node)
{
    const QModelIndex index = model_->Reveal(node);
    if (index.isValid())
        setCurrentIndex(index);
    else
        selectionModel()->clear();
}

void TProjectTree::startDrag(Qt::DropActions)
{
    if (!Selected()) return;
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setData(kTreeNodeMimeType, QByteArray());
    drag->setMimeData(data);
    // The drop moves the node itself (TMDIChild::TreeViewEndDrag); nothing
    // is removed here whatever the drop answers.
    drag->exec(Qt::MoveAction);
}

TProjectTree* TProjectTree::DragSource(const QDropEvent* e) const
{
    auto* source = dynamic_cast<TProjectTree*>(e->source());
    return source && source->Tag == Tag ? source : nullptr;
}

void TProjectTree::dragEnterEvent(QDragEnterEvent* e)
{
    if (DragSource(e))
        e->acceptProposedAction();
    else
        e->ignore();
}

void TProjectTree::dragMoveEvent(QDragMoveEvent* e)
{
    TProjectTree* source = DragSource(e);
    TTreeNode* over = itemAt(e->position().toPoint());
    if (window_->TreeViewDragOver(source, over))
        e->acceptProposedAction();
    else
        e->ignore();
}

void TProjectTree::dragLeaveEvent(QDragLeaveEvent* e) { QTreeView::dragLeaveEvent(e); }

void TProjectTree::dropEvent(QDropEvent* e)
{
    TProjectTree* source = DragSource(e);
    if (!source) {
        e->ignore();
        return;
    }
    e->setDropAction(Qt::MoveAction);
    e->accept();
    TTreeNode* target = itemAt(e->position().toPoint());
    source->Window()->TreeViewEndDrag(this, target);
}

// ---- node operations ----

TTreeNode* TMDIChild::InsertNode(TTreeNode* parent, std::unique_ptr<VRecord> record, TTreeNode* before)
{
    return TreeView->Model()->Insert(parent, std::move(record), before);
}

void TMDIChild::RemoveNodes(const std::vector<TTreeNode*>& nodes)
{
    // What goes: each node once, none inside another that goes, the root never.
    std::vector<TTreeNode*> listed;
    listed.reserve(nodes.size());
    for (TTreeNode* node : nodes)
        if (node && node != RootNode) listed.push_back(node);
    std::optional<VChosenItems> going(std::in_place, listed);
    if (going->Empty()) return;

    // The selection leaves what goes first, by the usual road, so the pages
    // let go of their items: to the next sibling that stays, else the one
    // before, else the parent.
    TTreeNode* keep = TreeView->Selected();
    TTreeNode* top = nullptr;
    for (TTreeNode* n = keep; n; n = n->Parent())
        if (going->Chosen(n)) top = n;
    if (top) {
        TTreeNode* parent = top->Parent();
        const auto child = [&](int i) { return parent ? parent->Child(i) : Document.Top(i); };
        const int count = parent ? parent->ChildCount() : Document.TopCount();
        const int at = top->Index();
        keep = nullptr;
        for (int i = at + 1; i < count && !keep; ++i)
            if (!going->Chosen(child(i))) keep = child(i);
        for (int i = at - 1; i >= 0 && !keep; --i)
            if (!going->Chosen(child(i))) keep = child(i);
        if (!keep) keep = parent;
        const bool bulk = BulkUpdate;
        BulkUpdate = true;
        TreeView->setCurrentItem(keep);
        BulkUpdate = bulk;
        // An edit the selection change committed may have moved items.
        going.emplace(listed);
    }
    for (const VChosenItems::Siblings& siblings : going->ByParent())
        for (TTreeNode* node : siblings.Items) ForgetNode(node);
    ProjectDisposal::Take(TreeView->Model()->Take(*going));
}

bool TMDIChild::MoveNode(TTreeNode* node, TTreeNode* parent, TTreeNode* before)
{
    return TreeView->Model()->Move(node, parent, before);
}

TTreeNode* TMDIChild::SortedPlace(const TTreeNode* parent, const VRecord& record, const TTreeNode* node) const
{
    // A binary search over the siblings, node passed over where it is one:
    // the place after the last that does not come after the record.
    const int count = parent ? parent->ChildCount() : Document.TopCount();
    const auto child = [&](int i) { return parent ? parent->Child(i) : Document.Top(i); };
    const int skip = node && node->Parent() == parent ? node->Index() : count;
    const int siblings = count - (skip < count ? 1 : 0);
    const auto sibling = [&](int i) { return child(i < skip ? i : i + 1); };
    int low = 0, high = siblings;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (TreeViewCompare(record, *sibling(middle)->Record()) < 0)
            high = middle;
        else
            low = middle + 1;
    }
    return low < siblings ? sibling(low) : nullptr;
}

void TMDIChild::KeepInOrder(TTreeNode* node)
{
    if (SortType == 0 || !node) return;
    TTreeNode* parent = node->Parent();
    MoveNode(node, parent, SortedPlace(parent, *node->Record(), node));
}

// ---- hand-over and creation ----

bool TMDIChild::AddItem(std::unique_ptr<VRecord>& record, bool select)
{
    // While a load runs the document belongs to the loader.
    if (!record || Busy()) return false;
    TTreeNode* selected = TreeView->Selected();
    TTreeNode* parent = nullptr;
    if (!selected)
        parent = RootNode;
    else if (selected->Type() == rtFolder || selected->Type() == rtProject)
        parent = selected;
    else
        parent = selected->Parent();
    // A sorted tree places a new item in order among its siblings, which
    // are: it goes straight there, so that only rows up to it are told.
    TTreeNode* before = SortType != 0 && !sortDeferred_ ? SortedPlace(parent, *record) : nullptr;
    TTreeNode* node = InsertNode(parent, std::move(record), before);
    if (parent) TreeView->setExpanded(parent, true);
    // Modified before the selection, whose refresh writes the caption's "*".
    Modified = true;
    if (select)
        TreeView->setCurrentItem(node);
    else
        Refresh(rfMenu);
    return true;
}

bool TMDIChild::AddPlainTextItem()
{
    auto text = std::make_unique<VPlainTextRecord>();
    text->Info.DateTime = Now();
    text->Info.Name.Set(LanguageText(9909049));
    const QPalette palette = QApplication::palette();
    text->FontColor = ToColor(palette.color(QPalette::WindowText));
    text->BackColor = ToColor(palette.color(QPalette::Base));
    std::unique_ptr<VRecord> record = std::move(text);
    return AddItem(record, true);
}

bool TMDIChild::AddRichTextItem()
{
    auto text = std::make_unique<VRichTextRecord>();
    text->Info.DateTime = Now();
    text->Info.Name.Set(LanguageText(9909059));
    text->BackColor = ToColor(QApplication::palette().color(QPalette::Base));
    text->DataSize = 0;
    std::unique_ptr<VRecord> record = std::move(text);
    return AddItem(record, true);
}

bool TMDIChild::AddFolderItem()
{
    auto folder = std::make_unique<VFolderRecord>();
    folder->Info.DateTime = Now();
    folder->Info.Name.Set(LanguageText(9909019));
    std::unique_ptr<VRecord> record = std::move(folder);
    return AddItem(record, true);
}

bool TMDIChild::AddFileLinkItem(const std::string& fileName)
{
    auto link = std::make_unique<VFileLinkRecord>();
    link->Info.DateTime = Now();
    link->Info.Name.Set(ExtractFileName(fileName));
    link->FileName.Set(fileName);
    std::unique_ptr<VRecord> record = std::move(link);
    return AddItem(record, true);
}

// ---- queries ----

VRecord* TMDIChild::GetSelectedItem() const
{
    TTreeNode* node = TreeView->Selected();
    return node ? node->Record() : nullptr;
}

VQuirnRecord* TMDIChild::GetSelectedRecord() const
{
    VRecord* item = GetSelectedItem();
    return item && item->Info.Type == rtQuirn ? dynamic_cast<VQuirnRecord*>(item) : nullptr;
}

VArea* TMDIChild::GetSelectedArea() const
{
    VQuirnRecord* record = GetSelectedRecord();
    return record ? record->Areas.GetSelected() : nullptr;
}

TTreeNode* TMDIChild::FindNode(const VRecord* record) const
{
    return record ? Document.Find(record) : nullptr;
}

std::string TMDIChild::GetItemPath(const VRecord* record) const { return Document.ItemPath(record); }

void TMDIChild::GetProjectTotals(std::int32_t* memorySize, std::int32_t* storedSize, std::int32_t* nodeCount,
                                 std::int32_t* thermogramCount) const
{
    const VProjectTotals totals = Document.Totals();
    // The totals are 32-bit; a project beyond that reports the largest value.
    auto clamp = [](std::int64_t v) { return std::int32_t(v > INT32_MAX ? INT32_MAX : v); };
    if (memorySize) *memorySize = clamp(totals.MemorySize);
    if (storedSize) *storedSize = clamp(totals.StoredSize);
    if (nodeCount) *nodeCount = totals.ItemCount;
    if (thermogramCount) *thermogramCount = totals.ThermogramCount;
}

// ---- tree events ----

void TMDIChild::TreeViewChange(TTreeNode*)
{
    WriteLog("MDIChild->TreeViewChange()");
    editedRichNode = nullptr;
    editedPlainNode = nullptr;
    if (WindowState == wsPlaying) WindowState = wsIdle;
    if (BulkUpdate)
        RefreshPage();
    else
        Refresh(rfAll);
}

namespace {

const QCollator& TreeCollator()
{
    static const QCollator collator = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

// Names are collated with their case folded: not every collator's keys
// heed its case sensitivity, and the sort compares keys.
QString SortName(const VRecord& record) { return QString::fromStdString(record.Info.Name.Text()).toCaseFolded(); }

// The order of two items by their names' order (-1, 0, 1) and dates.
int SortOrder(std::uint8_t sortType, bool reverse, int text, double da, double db)
{
    text = text < 0 ? -1 : text > 0 ? 1 : 0;
    int result = 0;
    if (sortType == 2)
        result = da > db ? 1 : da < db ? -1 : text;
    else if (sortType == 1)
        result = text != 0 ? text : da < db ? 1 : da > db ? -1 : 0;
    return reverse ? -result : result;
}

}  // namespace

int TMDIChild::TreeViewCompare(const VRecord& a, const VRecord& b) const
{
    const int text = TreeCollator().compare(SortName(a), SortName(b));
    return SortOrder(SortType, SortReverse, text, a.Info.DateTime, b.Info.DateTime);
}

std::vector<std::uint32_t> TMDIChild::SortRanks(LongWork* work) const
{
    // Each name's collation key is made once; a sort of many items then
    // compares keys, not names. The items are sorted in runs, which are
    // merged, so that the work has event passes between its pieces.
    struct Entry {
        QCollatorSortKey key;
        double date;
        std::uint32_t at;
    };
    std::vector<Entry> entries;
    std::int64_t steps = 0;
    const auto pass = [&](std::int64_t more) {
        steps += more;
        if (work) work->Pass(steps);
    };
    for (const TTreeNode* n = TreeView->First(); n; n = TProjectTree::Next(n)) {
        const VRecord& record = *n->Record();
        entries.push_back({TreeCollator().sortKey(SortName(record)), record.Info.DateTime, std::uint32_t(entries.size())});
        pass(1);
    }
    const auto less = [this](const Entry& a, const Entry& b) {
        return SortOrder(SortType, SortReverse, a.key.compare(b.key), a.date, b.date) < 0;
    };
    constexpr std::size_t kRun = 1024;
    const std::size_t count = entries.size();
    for (std::size_t i = 0; i < count; i += kRun) {
        const std::size_t end = std::min(count, i + kRun);
        std::stable_sort(entries.begin() + std::ptrdiff_t(i), entries.begin() + std::ptrdiff_t(end), less);
        pass(std::int64_t(end - i) * 10);
    }
    for (std::size_t width = kRun; width < count; width *= 2)
        for (std::size_t i = 0; i + width < count; i += 2 * width) {
            const std::size_t end = std::min(count, i + 2 * width);
            std::inplace_merge(entries.begin() + std::ptrdiff_t(i), entries.begin() + std::ptrdiff_t(i + width),
                               entries.begin() + std::ptrdiff_t(end), less);
            pass(std::int64_t(end - i));
        }
    std::vector<std::uint32_t> ranks(count);
    for (std::size_t i = 0; i < count; ++i) ranks[entries[i].at] = std::uint32_t(i);
    return ranks;
}

void TMDIChild::TreeViewDblClick()
{
    VRecord* item = GetSelectedItem();
    if (!item) return;
    if (item->Info.Type == rtQuirn || item->Info.Type == rtQuirnOld) {
        PEditParamsItemClick();
        return;
    }
    if (item->Info.Type != rtFileLink) return;
    auto* link = dynamic_cast<VFileLinkRecord*>(item);
    std::string target = link ? link->FileName.Text() : std::string();
    // Through the desktop's document handler only: a linked program is never run.
    if (!target.empty()) OpenDocumentOrTell(target);
}

void TMDIChild::TreeViewEdited(TTreeNode* node, const std::string& text)
{
    if (!node || !node->Record()) return;
    VRecordInfo& info = node->Record()->Info;
    // Icon and text changes made by the program arrive here too.
    if (text == info.Name.Text()) return;
    info.Name.Set(text);
    // The view shows the name as kept, which may differ from the one typed.
    if (info.Name.Text() != text) TreeView->Model()->Changed(node);
    KeepInOrder(node);
    Modified = true;
    Refresh(rfAll);
}

bool TMDIChild::TreeViewDragOver(const TProjectTree* source, TTreeNode* over)
{
    RDateTimePanel->setText(over ? QString::fromStdString(LanguageText(9909249) + " ") + NodeText(over) : QString());
    return source && source->Tag == TreeView->Tag;
}

void TMDIChild::TreeViewEndDrag(TProjectTree* target, TTreeNode* targetNode)
{
    TTreeNode* dragged = TreeView->Selected();
    if (!target || Busy() || target->Window()->Busy()) return;
    if (!targetNode) {
        // Below the last node: the drop counts for the top visible node.
        targetNode = target->itemAt(QPoint(target->viewport()->width() / 2, 1));
        if (!targetNode) targetNode = target->First();
    }
    if (!dragged || !targetNode || !dragged->Record() || !targetNode->Record() || dragged == targetNode) return;
    if (target != TreeView) {
        ShowError(9920199);
        return;
    }
    if (dragged->Type() == rtProject) {
        ShowError(9920209);
        return;
    }
    for (TTreeNode* n = targetNode; n; n = n->Parent())
        if (n == dragged) return;

    BulkUpdate = true;
    // Onto a folder or root: its last child; onto another item: before it.
    // A sorted tree takes it to its place among them in one move.
    const bool into = targetNode->Type() == rtFolder || targetNode->Type() == rtProject;
    TTreeNode* parent = into ? targetNode : targetNode->Parent();
    TTreeNode* before = into ? nullptr : targetNode;
    if (SortType != 0) before = SortedPlace(parent, *dragged->Record(), dragged);
    MoveNode(dragged, parent, before);
    if (into) TreeView->setExpanded(targetNode, true);
    TreeView->setCurrentItem(dragged);
    BulkUpdate = false;
    Modified = true;
    Refresh(rfAll);
}

// ---- pop-up commands ----

void TMDIChild::PRenameItemClick()
{
    TTreeNode* node = TreeView->Selected();
    if (!node) return;
    // The key may come from a tool window: the editor takes the keyboard.
    TreeView->window()->activateWindow();
    TreeView->setFocus();
    TreeView->editItem(node);
}

void TMDIChild::PRemoveItemClick()
{
    TTreeNode* node = TreeView->Selected();
    if (!node || node == RootNode || Busy()) return;
    if (Services().Messages().MessageBox(LanguageText(9920149), "QUIRN", MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return;
    RemoveNodes({node});
    Modified = true;
    Refresh(rfAll);
}

void TMDIChild::PCreateFolderItemClick() { AddFolderItem(); }
void TMDIChild::PAddPlainTextItemClick() { AddPlainTextItem(); }
void TMDIChild::PAddRichTextItemClick() { AddRichTextItem(); }

void TMDIChild::PAddFileLinkItemClick()
{
    // The main window's file dialog texts.
    FileDialogOptions options;
    options.Title = LanguageText(122507);
    options.Filter = LanguageText(122517);
    FileDialogResult result = Services().Dialogs().OpenFiles(options);
    if (result.Accepted()) AddFileLinkItem(result.Files.front());
}

void TMDIChild::PCutItemClick()
{
    TTreeNode* node = TreeView->Selected();
    if (!node || node == RootNode || Busy()) return;
    WritePendingEdits();
    if (!CopyRecordToClipboard(node->Record())) {
        ShowError(9920349);
        return;
    }
    RemoveNodes({node});
    Modified = true;
    Refresh(rfAll);
}

void TMDIChild::PCopyItemClick()
{
    TTreeNode* node = TreeView->Selected();
    if (!node) return;
    WritePendingEdits();
    if (!CopyRecordToClipboard(node->Record())) ShowError(9920349);
    Refresh(rfAll);
}

void TMDIChild::PPasteItemClick()
{
    std::unique_ptr<VRecord> record = PasteRecordFromClipboard();
    if (!record)
        ShowError(9920359);
    else
        AddItem(record, true);
    Refresh(rfAll);
}

void TMDIChild::ApplySort(LongWork* work)
{
    // None keeps the order it finds.
    if (SortType == 0) return;
    // One change of the view's layout, keeping what is expanded and selected.
    TreeView->Model()->Arrange(SortRanks(work));
}

void TMDIChild::PSortTypeItemClick(std::uint8_t sortType)
{
    if (Busy()) return;
    // The sort in use is kept as it is: the tree is in its order already.
    const bool sorted = sortType != 0 && sortType == SortType;
    SortType = sortType <= 2 ? sortType : 0;
    if (!sorted && SortType != 0) {
        LongWork work(*this);
        ApplySort(&work);
    }
    Modified = true;
    Refresh(rfAll);
}

void TMDIChild::PSortReverseItemClick()
{
    if (Busy()) return;
    SortReverse = !SortReverse;
    if (SortType != 0) {
        LongWork work(*this);
        ApplySort(&work);
    }
    Refresh(rfAll);
}
