/*
 * Lists a thermogram's areas and shows the figures of the chosen one. List row 0 stands for the
 * whole image and row k for area k - 1, so a selection of -1 in the record matches row 0.
 * RefreshRecord brings the window in line with the record, rebuilding the rows before the details,
 * which read the current row. Clicks go the other way: the event filter first notes whether the
 * press hit the mark column, then the click handler either stores the new selection through
 * RefreshChild or runs a visibility command of the project window. RowDelegate hands the painting
 * of rows back to the form.
 */
#include "analysis/SelectAreaForm.h"

#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cfloat>
#include <tuple>
#include <utility>

#include "analysis/ShowParamsForm.h"
#include "core/records/QuirnRecord.h"
#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "core/text/Log.h"
#include "core/text/NumberFormat.h"
#include "core/text/Units.h"
#include "platform/base/Numeric.h"
#include "platform/forms/Guard.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Graphics.h"
#include "platform/gfx/ImageList.h"
#include "view/MDIChild.h"
#include "view/WindowRegistry.h"

TSelectAreaForm* SelectAreaForm = nullptr;

namespace {

constexpr int kLayoutEntry = 2;
constexpr int kItemHeight = 13;
// The mark column, in list pixels.
constexpr int kMarkLeft = 3, kMarkRight = 18;
// Box marks: hidden, visible, all visible, some visible.
constexpr int kMarkHidden = 0, kMarkVisible = 2, kMarkAll = 8, kMarkSome = 9;

QString Q(const std::string& s) { return QString::fromStdString(s); }

// ColorToRGB comes first because system colours such as clWindow are passed in here. The lowest
// byte of the result is red, so 0x0000FF gives QColor(255, 0, 0).
QColor ToQColor(TColor colour)
{
    const TColor c = ColorToRGB(colour);
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// Replaces a code outside 0 to count - 1 by 0, so that a bad stored preference cannot index past
// the unit names: with a count of 6, code 5 stays and code 6 becomes 0.
byte Unit(byte code, byte count) { return code < count ? code : 0; }

// The clamp keeps a damaged Count from driving the loops over areas below zero or past MaxAreas.
int AreaCount(const VAreasList& areas) { return std::clamp(areas.Count, 0, VAreasList::MaxAreas); }

class RowDelegate : public QStyledItemDelegate {
public:
    RowDelegate(TSelectAreaForm* form) : QStyledItemDelegate(form), form_(form) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        RunGuarded([&] {
            form_->AreasListBoxDrawItem(painter, option.rect, index.row(),
                                        option.state.testFlag(QStyle::State_Selected));
        });
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return QSize(option.rect.width(), kItemHeight);
    }

private:
    TSelectAreaForm* form_;
};

QLabel* ValuePanel(QWidget* parent, const char* name, int x, int y, int w)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setGeometry(x, y, w, 18);
    return l;
}

// The label starts one pixel lower and is two pixels shorter than a ValuePanel given the same y,
// which centres it on the panel's 18 pixels.
QLabel* Label(QWidget* parent, const char* name, const char* text, int x, int y, int w)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(x, y + 1, w, 16);
    return l;
}

}  // namespace

std::string AreaPerimeterText(const VArea& area, float scale, byte lengthUnit)
{
    if (area.Kind == AREA_POINT) return {};
    // In pixels the scale does not count: the area's own pixel lengths.
    if (lengthUnit == luPixel) return LengthToText(area.GetPerimeter(1.0f), luPixel, -1, false);
    // The scale enters here through GetPerimeter, so the length handed to LengthToText is in
    // millimetres.
    return LengthToText(area.GetPerimeter(scale), lengthUnit, -1, false);
}

std::string AreaSurfaceText(const VArea& area, float scale, byte lengthUnit)
{
    if (area.Kind == AREA_POINT || area.Kind == AREA_LINE) return {};
    if (lengthUnit == luPixel) return LengthToText(area.GetAreaSize(1.0f), luPixel, -1, false);
    // Square millimetres to square units: one factor here, the other in LengthToText.
    const float f = ConvertLength(1.0f, luMillimetre, lengthUnit);
    // For a unit of 10 mm the factor f is 0.1: 500 square millimetres become 50 here, and
    // LengthToText applies the second 0.1 to reach 5. Dropping either step would leave the surface
    // wrong by one factor of the unit.
    return LengthToText(area.GetAreaSize(scale) * f, lengthUnit, -1, false);
}

// Without areas no row gets a mark, not even row 0. A row past the last area, which a list not yet
// refreshed can still hold, yields -1 as well.
int AreaRowMark(const VQuirnRecord& record, int row)
{
    const int n = AreaCount(record.Areas);
    if (n == 0) return -1;
    if (row >= 1) {
        const VArea* area = record.Areas.GetArea(row - 1);
        if (!area) return -1;
        return area->Visible ? kMarkVisible : kMarkHidden;
    }
    int visible = 0;
    for (int i = 0; i < n; ++i) visible += record.Areas.GetArea(i)->Visible ? 1 : 0;
    // With three areas, three visible give kMarkAll, one or two give kMarkSome and none gives
    // kMarkHidden. The case of no areas has already returned, so 0 == 0 cannot pass for all
    // visible.
    return visible == n ? kMarkAll : visible > 0 ? kMarkSome : kMarkHidden;
}

TSelectAreaForm::TSelectAreaForm()
{
    ClientPanel = new QWidget(this);
    ClientPanel->setObjectName("ClientPanel");
    ClientPanel->setGeometry(0, 0, 298, 136);
    AreasListBox = new QListWidget(ClientPanel);
    AreasListBox->setObjectName("AreasListBox");
    AreasListBox->setGeometry(4, 4, 290, 128);
    // Holds because RowDelegate's sizeHint gives the same height for every row; rows of differing
    // height would need this switched off.
    AreasListBox->setUniformItemSizes(true);
    AreasListBox->setItemDelegate(new RowDelegate(this));
    // The filter sits on the viewport because that is the widget which receives the list's mouse
    // presses, with x counted from its left edge, as the mark column expects.
    AreasListBox->viewport()->installEventFilter(this);

    RightPanel = new QWidget(this);
    RightPanel->setObjectName("RightPanel");
    RightPanel->setGeometry(298, 0, 90, 136);
    auto button = [this](const char* name, const char* text, int y) {
        auto* b = new QPushButton(text, RightPanel);
        b->setObjectName(name);
        b->setGeometry(4, y, 82, 23);
        return b;
    };
    UnselectBtn = button("UnselectBtn", "Unselect", 4);
    AddBtn = button("AddBtn", "Add...", 30);
    EditBtn = button("EditBtn", "Edit...", 56);
    RemoveBtn = button("RemoveBtn", "Remove", 82);
    RemAllBtn = button("RemAllBtn", "Rem.All", 108);

    DetailsPanel = new QWidget(this);
    DetailsPanel->setObjectName("DetailsPanel");
    DetailsPanel->setGeometry(0, 136, 388, 66);
    QWidget* d = DetailsPanel;
    EmisLabel = Label(d, "EmisLabel", "Emissivity:", 4, 2, 64);
    EmisPanel = ValuePanel(d, "EmisPanel", 70, 2, 56);
    PerimLabel = Label(d, "PerimLabel", "Perimeter:", 4, 23, 64);
    PerimPanel = ValuePanel(d, "PerimPanel", 70, 23, 56);
    PerimUnitLabel = Label(d, "PerimUnitLabel", "", 129, 23, 44);
    AreaLabel = Label(d, "AreaLabel", "   Area:", 4, 44, 64);
    AreaPanel = ValuePanel(d, "AreaPanel", 70, 44, 56);
    AreaUnitLabel = Label(d, "AreaUnitLabel", "", 129, 44, 44);
    TMinLabel = Label(d, "TMinLabel", "Minimum:", 174, 2, 64);
    TMinPanel = ValuePanel(d, "TMinPanel", 238, 2, 56);
    TMinUnitLabel = Label(d, "TMinUnitLabel", "", 297, 2, 22);
    PosMinPanel = ValuePanel(d, "PosMinPanel", 320, 2, 64);
    TMaxLabel = Label(d, "TMaxLabel", "Maximum:", 174, 23, 64);
    TMaxPanel = ValuePanel(d, "TMaxPanel", 238, 23, 56);
    TMaxUnitLabel = Label(d, "TMaxUnitLabel", "", 297, 23, 22);
    PosMaxPanel = ValuePanel(d, "PosMaxPanel", 320, 23, 64);
    TAvgLabel = Label(d, "TAvgLabel", "Average:", 174, 44, 64);
    TAvgPanel = ValuePanel(d, "TAvgPanel", 238, 44, 56);
    TAvgUnitLabel = Label(d, "TAvgUnitLabel", "", 297, 44, 22);
    // The width is the list panel's 298 plus the button panel's 90; the height is 136 plus 66 for
    // the details and two spare pixels. Moving a panel means changing this too, as nothing here is
    // laid out automatically.
    setFixedSize(388, 204);
    SetCaption("Selected Areas");

    Bind(AreasListBox, &QListWidget::clicked, this, [this](const QModelIndex&) { AreasListBoxClick(); });
    Bind(AreasListBox, &QListWidget::doubleClicked, this, [this](const QModelIndex&) { AreasListBoxDblClick(); });
    Bind(AddBtn, &QPushButton::clicked, this, [this](bool) { AddBtnClick(); });
    Bind(EditBtn, &QPushButton::clicked, this, [this](bool) { EditBtnClick(); });
    Bind(UnselectBtn, &QPushButton::clicked, this, [this](bool) { UnselectBtnClick(); });
    Bind(RemoveBtn, &QPushButton::clicked, this, [this](bool) { RemoveBtnClick(); });
    Bind(RemAllBtn, &QPushButton::clicked, this, [this](bool) { RemAllBtnClick(); });
}

void TSelectAreaForm::FormCreate()
{
    WindowRegistry.SetLanguageWindow(LanguageWindow::SelectArea, this, [this] { ApplyLanguage(); });
    WindowRegistry.SetRecordRefresh(RecordWindow::SelectArea, [this] { RefreshRecord(); });
    WindowRegistry.SetLayoutWindow(kLayoutEntry, this);
}

// The refresh hook captures this form and must not outlive it. The layout entry is emptied only
// while it still points here, so another window registered under the same number keeps its place.
void TSelectAreaForm::FormDestroy()
{
    WindowRegistry.SetRecordRefresh(RecordWindow::SelectArea, {});
    if (WindowRegistry.LayoutWindow(kLayoutEntry) == this) WindowRegistry.SetLayoutWindow(kLayoutEntry, nullptr);
}

void TSelectAreaForm::ApplyLanguage()
{
    SetCaption(LanguageText(1000005));
    // Each button takes two consecutive texts: its caption at the listed id and its tooltip at the
    // next, so UnselectBtn uses 1001013 and 1001014.
    const std::pair<QPushButton*, int> buttons[] = {
        {UnselectBtn, 1001013}, {AddBtn, 1001023}, {RemoveBtn, 1001033}, {RemAllBtn, 1001043}, {EditBtn, 1001053}};
    for (const auto& [b, id] : buttons) {
        b->setText(Q(LanguageText(id)));
        b->setToolTip(Q(LanguageText(id + 1)));
    }
    // The caption goes on the label but the hint on the value panel beside it, so both ids are
    // listed. RefreshDetails sets PerimLabel again, since its caption depends on the kind of the
    // selected area.
    const std::tuple<QLabel*, QLabel*, int, int> values[] = {
        {TMinLabel, TMinPanel, 1002035, 1002036},   {TMaxLabel, TMaxPanel, 1002045, 1002046},
        {TAvgLabel, TAvgPanel, 1002055, 1002056},   {EmisLabel, EmisPanel, 1002065, 1002065},
        {PerimLabel, PerimPanel, 1002095, 1002096}, {AreaLabel, AreaPanel, 1002085, 1002086}};
    for (const auto& [label, panel, caption, hint] : values) {
        label->setText(Q(LanguageText(caption)));
        panel->setToolTip(Q(LanguageText(hint)));
    }
    AreasListBox->setToolTip(Q(LanguageText(1003016)));
}

// Sets child even when the result is null, as a project window may have no thermogram selected. A
// non-null result implies a non-null child, which is why the button handlers test only the record.
VQuirnRecord* TSelectAreaForm::Record(TMDIChild** child)
{
    TMDIChild* active = ActiveProjectWindow();
    if (child) *child = active;
    return active ? active->GetSelectedRecord() : nullptr;
}

void TSelectAreaForm::RefreshRecord()
{
    WriteTrace("SelectAreaForm->RefreshRecord()");
    TMDIChild* child = ActiveProjectWindow();
    const GeneralPrefs& general = Preferences.GeneralPrefs;
    const QString temperature = child ? QString::fromUtf8(ShownUnitSymbol(child->ValueUnit())) : QString();
    for (QLabel* l : {TMinUnitLabel, TMaxUnitLabel, TAvgUnitLabel}) l->setText(temperature);
    const QString length = QString::fromUtf8(LengthUnitNames[Unit(general.DistUnit, 6)]);
    PerimUnitLabel->setText(length);
    AreaUnitLabel->setText(length + "^2");
    RefreshAreas();
    RefreshDetails();
    // The marks are not part of the item texts, so a change of visibility alone would leave the
    // items untouched and the old marks on screen without this repaint.
    AreasListBox->viewport()->update();
}

void TSelectAreaForm::RefreshAreas()
{
    WriteTrace("SelectAreaForm->RefreshAreas()");
    VQuirnRecord* record = Record();
    AreasListBox->setEnabled(true);
    QPalette palette = AreasListBox->palette();
    palette.setColor(QPalette::Base, ToQColor(record ? clWindow : clBtnFace));
    AreasListBox->setPalette(palette);
    // Keeps the list's own signals quiet while code changes its rows and current row, up to the
    // end of the method.
    const QSignalBlocker quiet(AreasListBox);
    if (!record) {
        AreasListBox->clear();
        return;
    }
    // One more than the areas, for the whole-image row: three areas need four rows. Only the
    // surplus or shortfall is removed or added, at the end of the list.
    const int rows = AreaCount(record->Areas) + 1;
    while (AreasListBox->count() > rows) delete AreasListBox->takeItem(AreasListBox->count() - 1);
    while (AreasListBox->count() < rows) AreasListBox->addItem(QString());
    for (int k = 0; k < rows; ++k) {
        const QString text = k == 0 ? Q(LanguageText(1004019))
                                    : QString::number(k) + ") " + Q(record->Areas.GetArea(k - 1)->GetDescription());
        // Unchanged rows stay as they are, so a refresh does not flicker.
        QListWidgetItem* item = AreasListBox->item(k);
        if (item->text() != text) item->setText(text);
    }
    // Selected is used only when GetSelected confirms an area behind it; otherwise -1 leads to row
    // 0. Area 2 leads to row 3.
    const int selected = record->Areas.GetSelected() ? record->Areas.Selected : -1;
    AreasListBox->setCurrentRow(selected + 1);
}

// Draws on two sources: perimeter, surface and the Edit and Remove buttons follow the record's
// selection, while emissivity and Unselect follow the list's current row. Callers therefore bring
// the two into agreement first, as RefreshAreas and RefreshChild do.
void TSelectAreaForm::RefreshDetails()
{
    WriteTrace("SelectAreaForm->RefreshDetails()");
    const byte lu = Unit(Preferences.GeneralPrefs.DistUnit, 6);
    TMDIChild* child = nullptr;
    VQuirnRecord* record = Record(&child);
    const VArea* selected = record ? record->Areas.GetSelected() : nullptr;
    const VStatistics statistics = child ? child->Statistics : VStatistics();
    const int k = AreasListBox->currentRow();
    const int n = AreasListBox->count();
    // Row k stands for area k - 1; the last row is n - 1.
    const bool inRange = record && k >= 0 && k < n;

    std::string emissivity;
    if (inRange) {
        // Row 0 has no area, and FLT_MAX marks an area without an emissivity of its own; in both
        // cases the record's general emissivity is shown.
        const VArea* area = k >= 1 ? record->Areas.GetArea(k - 1) : nullptr;
        emissivity =
            FloatToText(area && area->Emissivity != FLT_MAX ? area->Emissivity : record->MeasureParams.Emis, 3);
    }
    EmisPanel->setText(Q(emissivity));
    SetFontColour(DetailsPanel, inRange ? clBtnText : clGrayText);

    PerimLabel->setText(Q(LanguageText(selected && selected->Kind == AREA_LINE ? 1002105 : 1002095)));
    const float scale = record ? record->MeasureParams.Scale : 1.0f;
    PerimPanel->setText(selected ? Q(AreaPerimeterText(*selected, scale, lu)) : QString());
    AreaPanel->setText(selected ? Q(AreaSurfaceText(*selected, scale, lu)) : QString());

    // Also protects the lambda below: values is true only with a record, hence with a child, so
    // child is dereferenced only after that test. Otherwise the statistics fields stay blank.
    const bool values = inRange && statistics.Valid;
    auto value = [&](float v) -> QString {
        if (!values) return {};
        if (const byte unit = child->ValueUnit(); unit != tuCodes) return Q(TemperatureToText(v, unit, -1, false));
        return QString::number(TruncToInt(v));
    };
    TMinPanel->setText(value(statistics.Min));
    TMaxPanel->setText(value(statistics.Max));
    TAvgPanel->setText(value(statistics.Average));
    auto position = [&](TPoint p) { return values ? QString("%1,%2").arg(p.x).arg(p.y) : QString(); };
    PosMinPanel->setText(position(statistics.MinPos));
    PosMaxPanel->setText(position(statistics.MaxPos));

    AddBtn->setEnabled(record != nullptr);
    EditBtn->setEnabled(selected != nullptr);
    RemoveBtn->setEnabled(selected != nullptr);
    RemAllBtn->setEnabled(record && AreaCount(record->Areas) > 0);
    // Row 0 already means that nothing is selected, so there is nothing to undo there.
    UnselectBtn->setEnabled(record && k > 0);
}

// Carries the list's current row into the record. Selected is written before any refresh, because
// the details and the other windows read it from the record; row 0 stores -1.
void TSelectAreaForm::RefreshChild()
{
    WriteTrace("SelectAreaForm->RefreshChild()");
    TMDIChild* child = nullptr;
    VQuirnRecord* record = Record(&child);
    if (!child) return;
    const int k = AreasListBox->currentRow();
    // Equality is allowed, since the whole-image row shifts the last area to the row numbered as
    // the count.
    if (!record || k < 0 || k > AreaCount(record->Areas)) return;
    record->Areas.Selected = k - 1;
    RefreshDetails();
    child->Refresh(rfAll);
    if (ShowParamsForm) ShowParamsForm->RefreshRecord();
    if (WindowRegistry.Main.RefreshMenu) WindowRegistry.Main.RefreshMenu();
}

// Both edges count: x = 3 and x = 18 hit the column, 19 does not. The row text starts at 20, so a
// press on it selects instead of switching visibility.
void TSelectAreaForm::AreasListBoxMouseDown(int x) { IconColumn = x >= kMarkLeft && x <= kMarkRight; }

void TSelectAreaForm::AreasListBoxClick()
{
    TMDIChild* child = nullptr;
    VQuirnRecord* record = Record(&child);
    if (!record) return;
    if (!IconColumn) {
        RefreshChild();
        return;
    }
    const int k = AreasListBox->currentRow();
    const int n = AreaCount(record->Areas);
    if (k < 0 || k > n) return;
    // The project window's commands take no row, so the clicked one is made the selection before
    // they are called.
    record->Areas.Selected = k - 1;
    // No marks are drawn without areas, so a click in their column is treated as a plain
    // selection.
    if (n == 0) {
        RefreshChild();
        return;
    }
    if (k >= 1) {
        child->VAreasVisibleItemClick();
        return;
    }
    // A single visible area is enough to hide them all; with one of three visible, the first click
    // on row 0 hides everything and the next one shows all three.
    bool anyVisible = false;
    for (int i = 0; i < n; ++i) anyVisible = anyVisible || record->Areas.GetArea(i)->Visible;
    if (anyVisible)
        child->VAreasHideAllItemClick();
    else
        child->VAreasShowAllItemClick();
}

// The second press arrives as a double-click event, which eventFilter does not look at, so
// IconColumn still tells where the first press fell. On a mark it counts as one more click rather
// than opening the editor.
void TSelectAreaForm::AreasListBoxDblClick()
{
    if (!Record()) return;
    if (IconColumn)
        AreasListBoxClick();
    else
        EditBtnClick();
}

// As in the handlers below, the record is fetched again, because the enabled state of the button
// dates from the last refresh and the active window may have changed since.
void TSelectAreaForm::AddBtnClick()
{
    TMDIChild* child = nullptr;
    if (Record(&child)) child->VAreasEnterAreaItemClick();
}

void TSelectAreaForm::EditBtnClick()
{
    TMDIChild* child = nullptr;
    if (Record(&child)) child->VAreasEditSelectedItemClick();
}

void TSelectAreaForm::UnselectBtnClick()
{
    TMDIChild* child = nullptr;
    if (Record(&child)) child->VAreasUnselectItemClick();
}

void TSelectAreaForm::RemoveBtnClick()
{
    TMDIChild* child = nullptr;
    if (Record(&child)) child->VAreasRemoveItemClick();
}

void TSelectAreaForm::RemAllBtnClick()
{
    TMDIChild* child = nullptr;
    if (Record(&child)) child->VAreasRemoveAllItemClick();
}

// Asks the record for the mark at each painting instead of storing it in the item, so a plain
// repaint of the viewport is enough to show changed visibility.
void TSelectAreaForm::AreasListBoxDrawItem(QPainter* painter, const QRect& rect, int row, bool selected)
{
    const QPalette& palette = AreasListBox->palette();
    painter->fillRect(rect, selected ? palette.highlight() : palette.base());
    painter->setPen(selected ? palette.highlightedText().color() : palette.text().color());
    const QListWidgetItem* item = AreasListBox->item(row);
    const QRect text(rect.left() + 20, rect.top(), rect.width() - 20, rect.height());
    painter->drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, item ? item->text() : QString());
    const VQuirnRecord* record = Record();
    const TImageList* boxes = WindowRegistry.Main.Boxes;
    const int mark = record ? AreaRowMark(*record, row) : -1;
    TBitmap picture(1, 1);
    // The one-pixel picture is only a holder for GetBitmap to fill; nothing is drawn when the
    // image list is absent, the row has no mark or the fetch fails.
    if (boxes && mark >= 0 && boxes->GetBitmap(mark, &picture))
        painter->drawImage(rect.left() + 5, rect.top() + 1, picture.Image());
}

bool TSelectAreaForm::eventFilter(QObject* watched, QEvent* event)
{
    // The press comes before the list's clicked signal, so IconColumn is up to date when
    // AreasListBoxClick reads it. The event is only observed and then passed on, which leaves the
    // list to select the row as usual.
    if (watched == AreasListBox->viewport() && event->type() == QEvent::MouseButtonPress)
        AreasListBoxMouseDown(static_cast<QMouseEvent*>(event)->position().toPoint().x());
    return TToolForm::eventFilter(watched, event);
}
