/*
 * Lets the user enter or change one measuring area by kind, coordinates and emissivity. The
 * function installed by FormCreate fills Area, Bounds and Mode, shows the dialog and copies Area
 * back only on OK. Each handler changes Area, or the pending polygon point, and then calls
 * RefreshParams, which rewrites the controls from that state. The slots_ table links each
 * coordinate edit to a kind and a position in Area.Values, so one handler serves the edits of all
 * pages. Since the kinds share Values, switching the kind reinterprets the same numbers.
 */
#include "analysis/EditAreaForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>

#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <cstring>

#include "analysis/ToolForm.h"
#include "core/text/LanguageList.h"
#include "core/text/Log.h"
#include "core/text/NameTables.h"
#include "core/text/NumberFormat.h"
#include "core/text/NumericHelpers.h"
#include "platform/forms/CaptionFit.h"
#include "platform/forms/EditCommit.h"
#include "platform/forms/Guard.h"
#include "view/WindowRegistry.h"

TEditAreaForm* EditAreaForm = nullptr;

namespace {

constexpr int kKindCount = 7;  // point .. polygon
constexpr int kFormWidth = 260;
constexpr int kNotebookTop = 58;
// Range to which EmisEditExit limits a typed emissivity.
constexpr float kEmisLowest = 0.05f;
constexpr float kEmisHighest = 1.0f;
// Slot indices of the polygon page's point.
constexpr int kPolygonX = -1, kPolygonY = -2;

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Widened before subtracting, because the difference of two int values can exceed int: 2147483647
// and -1 are 2147483648 apart.
long long Distance(int a, int b) { return std::llabs((long long)a - b); }

// Follows the rows on the page: one for a point, two for most kinds, and the vertex list for a
// polygon. RefreshParams takes off 58 above and 33 below, which leaves the page 25, 49 or 139
// pixels.
int ClientHeight(int kind)
{
    if (kind == AREA_POINT) return 116;
    return kind == AREA_POLYGON ? 230 : 140;
}

}  // namespace

// Decides whether OK is available and is asked again when OK is clicked. A line needs an extent of
// 2 in one direction, a rectangle in both: corners (0,0) and (2,0) make a complete line but an
// incomplete rectangle. An unlisted kind counts as incomplete.
bool AreaComplete(const VArea& area)
{
    const int* v = area.Values;
    switch (area.Kind) {
    case AREA_POINT: return true;
    case AREA_LINE: return Distance(v[0], v[2]) >= 2 || Distance(v[1], v[3]) >= 2;
    case AREA_RECTANGLE: return Distance(v[0], v[2]) >= 2 && Distance(v[1], v[3]) >= 2;
    case AREA_SQUARE:
    case AREA_CIRCLE: return v[2] >= 2;
    case AREA_ELLIPSE: return v[2] >= 2 && v[3] >= 2;
    case AREA_POLYGON: return area.VertexCount() >= 3;
    default: return false;
    }
}

// Number of entries in Values that the kind reads. A polygon of five points turned into a line
// therefore goes back with a count of 4 instead of 10. Line, rectangle and ellipse take the
// default of 4.
int AreaValueCount(const VArea& area)
{
    switch (area.Kind) {
    case AREA_POINT: return 2;
    case AREA_SQUARE:
    case AREA_CIRCLE: return 3;
    case AREA_POLYGON: return 2 * area.VertexCount();
    case AREA_FULLFRAME: return 0;
    default: return 4;
    }
}

TEditAreaForm::TEditAreaForm()
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    auto label = [](QWidget* parent, const char* name, const char* text, int x, int y) {
        auto* l = new QLabel(text, parent);
        l->setObjectName(name);
        l->setGeometry(x, y + 3, 30, 16);
        return l;
    };
    auto edit = [](QWidget* parent, const char* name, int x, int y) {
        auto* e = new QLineEdit(parent);
        e->setObjectName(name);
        e->setGeometry(x, y, 64, 22);
        return e;
    };

    TypeLabel = new QLabel("Type:", this);
    TypeLabel->setObjectName("TypeLabel");
    TypeLabel->setGeometry(8, 11, 70, 16);
    AreaTypeCB = new QComboBox(this);
    AreaTypeCB->setObjectName("AreaTypeCB");
    AreaTypeCB->setGeometry(84, 8, 120, 22);
    EmisCB = new QCheckBox(this);
    EmisCB->setObjectName("EmisCB");
    EmisCB->setGeometry(8, 34, 18, 18);
    EmisLabel = new QLabel("Emissivity:", this);
    EmisLabel->setObjectName("EmisLabel");
    EmisLabel->setGeometry(28, 35, 70, 16);
    EmisEdit = new QLineEdit(this);
    EmisEdit->setObjectName("EmisEdit");
    EmisEdit->setGeometry(104, 32, 64, 22);

    Notebook = new QStackedWidget(this);
    Notebook->setObjectName("Notebook");
    Notebook->setGeometry(0, kNotebookTop, kFormWidth, 140);
    // Pages are numbered in the order they are added, and RefreshParams uses the area's kind as
    // the page number. The calls below must therefore stay in the order of the kind values.
    auto page = [this](const char* name) {
        auto* p = new QWidget(Notebook);
        p->setObjectName(name);
        Notebook->addWidget(p);
        return p;
    };
    // Two columns of label and edit; a coordinate pair shares a row.
    constexpr int c0 = 8, e0 = 40, c1 = 120, e1 = 152, r0 = 0, r1 = 24;
    QWidget* p = page("PointPage");
    label(p, "PointXLabel", "X=", c0, r0);
    PointXEdit = edit(p, "PointXEdit", e0, r0);
    label(p, "PointYLabel", "Y=", c1, r0);
    PointYEdit = edit(p, "PointYEdit", e1, r0);
    p = page("LinePage");
    label(p, "LineX0Label", "X0=", c0, r0);
    LineX0Edit = edit(p, "LineX0Edit", e0, r0);
    label(p, "LineY0Label", "Y0=", c1, r0);
    LineY0Edit = edit(p, "LineY0Edit", e1, r0);
    label(p, "LineX1Label", "X1=", c0, r1);
    LineX1Edit = edit(p, "LineX1Edit", e0, r1);
    label(p, "LineY1Label", "Y1=", c1, r1);
    LineY1Edit = edit(p, "LineY1Edit", e1, r1);
    p = page("RectanglePage");
    label(p, "RectangleX0Label", "X0=", c0, r0);
    RectangleX0Edit = edit(p, "RectangleX0Edit", e0, r0);
    label(p, "RectangleY0Label", "Y0=", c1, r0);
    RectangleY0Edit = edit(p, "RectangleY0Edit", e1, r0);
    label(p, "RectangleX1Label", "X1=", c0, r1);
    RectangleX1Edit = edit(p, "RectangleX1Edit", e0, r1);
    label(p, "RectangleY1Label", "Y1=", c1, r1);
    RectangleY1Edit = edit(p, "RectangleY1Edit", e1, r1);
    p = page("SquarePage");
    label(p, "SquareXLabel", "X=", c0, r0);
    SquareXEdit = edit(p, "SquareXEdit", e0, r0);
    label(p, "SquareYLabel", "Y=", c1, r0);
    SquareYEdit = edit(p, "SquareYEdit", e1, r0);
    label(p, "SquareALabel", "A=", c0, r1);
    SquareAEdit = edit(p, "SquareAEdit", e0, r1);
    p = page("EllipsePage");
    label(p, "EllipseX0Label", "X=", c0, r0);
    EllipseX0Edit = edit(p, "EllipseX0Edit", e0, r0);
    label(p, "EllipseY0Label", "Y=", c1, r0);
    EllipseY0Edit = edit(p, "EllipseY0Edit", e1, r0);
    label(p, "EllipseDHLabel", "DX=", c0, r1);
    EllipseDHEdit = edit(p, "EllipseDHEdit", e0, r1);
    label(p, "EllipseDVLabel", "DY=", c1, r1);
    EllipseDVEdit = edit(p, "EllipseDVEdit", e1, r1);
    p = page("CirclePage");
    label(p, "CircleX0Label", "X=", c0, r0);
    CircleX0Edit = edit(p, "CircleX0Edit", e0, r0);
    label(p, "CircleY0Label", "Y=", c1, r0);
    CircleY0Edit = edit(p, "CircleY0Edit", e1, r0);
    label(p, "CircleDLabel", "D=", c0, r1);
    CircleDEdit = edit(p, "CircleDEdit", e0, r1);
    p = page("PolygonPage");
    label(p, "PolygonXLabel", "X=", c0, r0);
    PolygonXEdit = edit(p, "PolygonXEdit", e0, r0);
    label(p, "PolygonYLabel", "Y=", c1, r0);
    PolygonYEdit = edit(p, "PolygonYEdit", e1, r0);
    PolygonListBox = new QListWidget(p);
    PolygonListBox->setObjectName("PolygonListBox");
    PolygonListBox->setGeometry(c0, r1, 140, 100);
    PolyPointAddBtn = new QPushButton("Add", p);
    PolyPointAddBtn->setObjectName("PolyPointAddBtn");
    PolyPointAddBtn->setGeometry(156, r1, 75, 25);
    PolyPointRemBtn = new QPushButton("Remove", p);
    PolyPointRemBtn->setObjectName("PolyPointRemBtn");
    PolyPointRemBtn->setGeometry(156, r1 + 30, 75, 25);

    OkBtn = new QPushButton("OK", this);
    OkBtn->setObjectName("OkBtn");
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");
    SetCaption("Area");

    // Ties each edit to the kind whose page it is on and to its index in Area.Values. Slots of one
    // kind must stay together and in this order, because ApplyLanguage derives the hint numbers
    // from their sequence.
    slots_ = {
        {PointXEdit, AREA_POINT, 0},
        {PointYEdit, AREA_POINT, 1},
        {LineX0Edit, AREA_LINE, 0},
        {LineY0Edit, AREA_LINE, 1},
        {LineX1Edit, AREA_LINE, 2},
        {LineY1Edit, AREA_LINE, 3},
        {RectangleX0Edit, AREA_RECTANGLE, 0},
        {RectangleY0Edit, AREA_RECTANGLE, 1},
        {RectangleX1Edit, AREA_RECTANGLE, 2},
        {RectangleY1Edit, AREA_RECTANGLE, 3},
        {SquareXEdit, AREA_SQUARE, 0},
        {SquareYEdit, AREA_SQUARE, 1},
        {SquareAEdit, AREA_SQUARE, 2},
        {EllipseX0Edit, AREA_ELLIPSE, 0},
        {EllipseY0Edit, AREA_ELLIPSE, 1},
        {EllipseDHEdit, AREA_ELLIPSE, 2},
        {EllipseDVEdit, AREA_ELLIPSE, 3},
        {CircleX0Edit, AREA_CIRCLE, 0},
        {CircleY0Edit, AREA_CIRCLE, 1},
        {CircleDEdit, AREA_CIRCLE, 2},
        {PolygonXEdit, AREA_POLYGON, kPolygonX},
        {PolygonYEdit, AREA_POLYGON, kPolygonY},
    };
    // The lambda captures the edit pointer by value, since s ends with each pass. RefreshParams
    // clears the modified flags, so leaving an edit the user has not typed in does nothing.
    for (const EditSlot& s : slots_) {
        QLineEdit* e = s.edit;
        OnCommit(e, [this, e] {
            if (e->isModified()) AnyEditExit(e);
        });
    }
    OnCommit(EmisEdit, [this] {
        if (EmisEdit->isModified()) EmisEditExit();
    });
    // activated and clicked are sent for user actions and not for the setCurrentIndex and
    // setChecked calls in RefreshParams, so a redraw does not come back as a change.
    Bind(AreaTypeCB, &QComboBox::activated, this, [this](int) { AreaTypeCBChange(); });
    Bind(EmisCB, &QCheckBox::clicked, this, [this](bool) { EmisCBClick(); });
    Bind(PolyPointAddBtn, &QPushButton::clicked, this, [this](bool) { PolyPointAddBtnClick(); });
    Bind(PolyPointRemBtn, &QPushButton::clicked, this, [this](bool) { PolyPointRemBtnClick(); });
    Bind(PolygonListBox, &QListWidget::itemClicked, this, [this](QListWidgetItem*) { PolygonListBoxClick(); });
    Bind(OkBtn, &QPushButton::clicked, this, [this](bool) {
        // An incomplete area leaves the dialog open.
        if (!AreaComplete(Area)) return;
        // A kind chosen after another keeps the other's count: the area
        // goes back with exactly the coordinates its kind reads.
        Area.Count = AreaValueCount(Area);
        SetModalResult(mrOk);
    });
    Bind(CancelBtn, &QPushButton::clicked, this, [this](bool) { SetModalResult(mrCancel); });
}

void TEditAreaForm::FormCreate()
{
    WindowRegistry.SetLanguageWindow(LanguageWindow::EditArea, this, [this] { ApplyLanguage(); });
    FillKinds();
    RememberedEmis = 1.0f;
    // The dialog works on its own copy, so Cancel leaves the caller's area as it was. That copy
    // outlives the showing, including edits that were cancelled, and is what the next new area
    // begins with.
    WindowRegistry.Main.EditArea = [this](VArea& area, const TRect& image, bool edit) {
        Mode = edit ? 1 : 0;
        Bounds = image;
        // A new area starts from the last one entered or edited.
        if (edit) Area = area;
        if (ShowModal() != mrOk) return false;
        area = Area;
        return true;
    };
}

void TEditAreaForm::FormDestroy() { WindowRegistry.Main.EditArea = nullptr; }

void TEditAreaForm::FormShow()
{
    RefreshParams();
    RefreshPolygon();
}

// The names are read again on each call, so ApplyLanguage uses this to renew the list. While
// updating_ is set, AreaTypeCBChange returns without touching the area.
void TEditAreaForm::FillKinds()
{
    updating_ = true;
    AreaTypeCB->clear();
    for (int i = 0; i < kKindCount; ++i) AreaTypeCB->addItem(QString::fromUtf8(AreaKindNames[i]));
    AreaTypeCB->setCurrentIndex(0);
    updating_ = false;
}

void TEditAreaForm::ApplyLanguage()
{
    SetCaption(LanguageText(1200005));
    OkBtn->setText(Q(LanguageText(1201013)));
    CancelBtn->setText(Q(LanguageText(1201023)));
    TypeLabel->setText(Q(LanguageText(1202015)));
    AreaTypeCB->setToolTip(Q(LanguageText(1202016)));
    EmisCB->setToolTip(Q(LanguageText(1202026)));
    EmisLabel->setText(Q(LanguageText(1202035)));
    EmisEdit->setToolTip(Q(LanguageText(1202036)));
    // Hints by page: 1211016 for the point's X, then 10 apart within a page
    // and 1000 apart between pages.
    int page = -1, item = 0;
    for (const EditSlot& s : slots_) {
        // Counts the position within a kind and restarts at 1 when the kind changes. For the
        // polygon's Y, kind 6 and item 2, the hint is 1211006 + 6000 + 20 = 1217026, and the list
        // box follows with 1217036.
        item = s.kind == page ? item + 1 : 1;
        page = s.kind;
        s.edit->setToolTip(Q(LanguageText(1211006 + 1000 * s.kind + 10 * item)));
    }
    PolygonListBox->setToolTip(Q(LanguageText(1217036)));
    PolyPointAddBtn->setText(Q(LanguageText(1217043)));
    PolyPointAddBtn->setToolTip(Q(LanguageText(1217044)));
    PolyPointRemBtn->setText(Q(LanguageText(1217053)));
    PolyPointRemBtn->setToolTip(Q(LanguageText(1217054)));
    FillKinds();
}

// Brings the page, size, texts and button states in line with Area. It reads the list's current
// row but does not fill the list; that is the work of RefreshPolygon.
void TEditAreaForm::RefreshParams()
{
    WriteLog("EditAreaForm->RefreshParams()");
    updating_ = true;
    const int kind = Area.Kind;
    // A kind outside the list shows the first page with nothing selected in the combo box, instead
    // of indexing a page that does not exist.
    const bool known = kind >= 0 && kind < kKindCount;
    Notebook->setCurrentIndex(known ? kind : 0);
    Notebook->setToolTip(Q(LanguageText(1211006 + 1000 * (known ? kind : 0))));

    // FLT_MAX means that the area has no emissivity of its own; the box is then cleared and the
    // edit left empty.
    const bool own = Area.Emissivity != FLT_MAX;
    EmisCB->setVisible(true);
    EmisCB->setChecked(own);
    TToolForm::SetEditState(EmisEdit, own);
    EmisEdit->setText(own ? Q(FloatToText(Area.Emissivity, 3)) : QString());

    AreaTypeCB->setCurrentIndex(known ? kind : -1);
    // The kind can be chosen for a new area but is fixed when an existing one is edited.
    AreaTypeCB->setEnabled(Mode == 0);

    const int height = ClientHeight(kind);
    Notebook->setFixedHeight(height - kNotebookTop - 33);
    OkBtn->setGeometry(kFormWidth - 164, height - 31, 75, 25);
    CancelBtn->setGeometry(kFormWidth - 83, height - 31, 75, 25);
    setFixedSize(kFormWidth, height);
    FitCaptions(*this);

    // Covers the hidden pages too, so a page shown after a change of kind already holds the
    // current numbers.
    for (const EditSlot& s : slots_) {
        // The polygon markers are negative and must be tested first, or they would index in front
        // of Values.
        const int value = s.index == kPolygonX ? PolygonX : s.index == kPolygonY ? PolygonY : Area.Values[s.index];
        s.edit->setText(QString::number(value));
        s.edit->setModified(false);
    }

    PolygonListBox->setEnabled(Area.ValueCount() >= 1);
    // A vertex takes two entries, so adding needs at least two free places.
    PolyPointAddBtn->setEnabled(Area.ValueCount() <= VArea::MaxValues - 2);
    // Depends on the list's current row, so handlers that rebuild the list do so before calling
    // RefreshParams.
    PolyPointRemBtn->setEnabled(PolygonListBox->currentRow() >= 0);
    OkBtn->setEnabled(AreaComplete(Area));
    updating_ = false;
}

// Rebuilds the list with lines such as "1) 10,20" and selects the last vertex. With no vertices
// the row becomes -1, which means no selection.
void TEditAreaForm::RefreshPolygon()
{
    WriteLog("EditAreaForm->RefreshPolygon()");
    PolygonListBox->clear();
    for (int i = 0; i < Area.VertexCount(); ++i)
        PolygonListBox->addItem(QString("%1) %2,%3").arg(i + 1).arg(Area.Values[2 * i]).arg(Area.Values[2 * i + 1]));
    PolygonListBox->setCurrentRow(PolygonListBox->count() - 1);
}

// A rectangle with X1 = 50 turned into a circle shows D = 50, as both read entry 2. The choice is
// ignored when an existing area is edited.
void TEditAreaForm::AreaTypeCBChange()
{
    if (updating_) return;
    const int index = AreaTypeCB->currentIndex();
    // The coordinates stay; the new kind reads them its own way.
    if (Mode == 0 && index >= 0 && index < kKindCount) Area.Kind = static_cast<signed char>(index);
    RefreshParams();
    RefreshPolygon();
}

// Finds the slot of the edit, parses the text, limits the number to the image and stores it;
// RefreshParams then shows the value actually kept. Text that is no integer is refused and changes
// nothing.
void TEditAreaForm::AnyEditExit(QLineEdit* edit)
{
    const auto slot = std::find_if(slots_.begin(), slots_.end(), [edit](const EditSlot& s) { return s.edit == edit; });
    int v = 0;
    if (slot == slots_.end()) return;
    if (!TryTextToInt(edit->text().toStdString(), v)) return RefuseText(edit);
    const int width = Bounds.right - Bounds.left, height = Bounds.bottom - Bounds.top;
    // From index 2 on, square, circle and ellipse hold sizes, while line and rectangle hold a
    // second point. The negative polygon markers fall on the coordinate side.
    const bool size = slot->index >= 2 && slot->kind != AREA_LINE && slot->kind != AREA_RECTANGLE;
    if (!size) {
        // Coordinates: x at even indices and the polygon point's x.
        const bool x = slot->index == kPolygonX || (slot->index >= 0 && slot->index % 2 == 0);
        // Right and bottom are exclusive, so in an image 320 wide starting at 0 a typed x of 400
        // becomes 319.
        v = x ? ClampInt(v, Bounds.left, Bounds.right - 1) : ClampInt(v, Bounds.top, Bounds.bottom - 1);
    } else if (slot->kind == AREA_SQUARE) {
        // The lower limit comes first, so the image size wins if the two conflict. In a 320 by 240
        // image, 300 becomes 240 and 1 becomes 2.
        v = std::min({std::max(v, 2), width, height});
    } else if (slot->kind == AREA_ELLIPSE) {
        // Each diameter has its own limit: in a 320 by 240 image, 300 is kept for DX but cut to
        // 240 for DY.
        v = std::min(std::max(v, 2), slot->index == 2 ? width : height);
    } else {
        // A circle's diameter has no lower bound here; OK stays disabled below 2.
        v = std::min({v, width, height});
    }
    if (slot->index == kPolygonX)
        PolygonX = v;
    else if (slot->index == kPolygonY)
        PolygonY = v;
    else
        Area.Values[slot->index] = v;
    RefreshParams();
}

// Toggles on what Area holds, not on the state of the check box. Switching off remembers the
// value, so 0.85 comes back when the box is ticked again; before that, FormCreate's 1.0 applies.
void TEditAreaForm::EmisCBClick()
{
    if (updating_) return;
    if (Area.Emissivity != FLT_MAX) {
        RememberedEmis = Area.Emissivity;
        Area.Emissivity = FLT_MAX;
    } else {
        Area.Emissivity = RememberedEmis;
    }
    RefreshParams();
}

void TEditAreaForm::EmisEditExit()
{
    float typed = 0;
    // Without an emissivity of its own the area must not gain one from leftover text, so the edit
    // is just redrawn.
    if (Area.Emissivity == FLT_MAX) return RefreshParams();
    if (!TryTextToFloat(EmisEdit->text().toStdString(), typed)) return RefuseText(EmisEdit);
    // A typed 1.2 becomes 1 and a typed 0 becomes 0.05.
    Area.Emissivity = ClampFloat(typed, kEmisLowest, kEmisHighest);
    RefreshParams();
}

// Appends the pending point behind the last vertex. With three vertices n is 6, so the point goes
// into entries 6 and 7 and the count becomes 8. A full array is left as it is.
void TEditAreaForm::PolyPointAddBtnClick()
{
    const int n = 2 * Area.VertexCount();
    if (n > VArea::MaxValues - 2) return;
    Area.Values[n] = PolygonX;
    Area.Values[n + 1] = PolygonY;
    Area.Count = n + 2;
    // Refills the list first: its new current row decides whether RefreshParams enables Remove.
    RefreshPolygon();
    RefreshParams();
}

void TEditAreaForm::PolyPointRemBtnClick()
{
    const int r = PolygonListBox->currentRow();
    const int n = Area.VertexCount();
    if (r < 0 || r >= n) return;
    // Closes the gap by moving the later vertices down one pair; the ranges can overlap, hence
    // memmove. Removing row 1 of 4 moves four ints from entry 4 to entry 2, and removing the last
    // vertex moves none.
    std::memmove(Area.Values + 2 * r, Area.Values + 2 * (r + 1), sizeof(int) * std::size_t(2 * (n - r - 1)));
    Area.Count = 2 * (n - 1);
    RefreshPolygon();
    RefreshParams();
}

// Selecting a vertex updates the Remove button; it does not load the point into the X and Y edits.
void TEditAreaForm::PolygonListBoxClick() { RefreshParams(); }
