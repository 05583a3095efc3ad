/*
 * Builds the calibration dialog and keeps its widgets in step with one VCalib and a list of
 * points. A static table describes the field edits, and the constructor, the redisplay and the
 * commit handler all use it by the same row index. A committed entry is parsed, held to its bounds
 * and stored in Calib, after which the edits are rewritten from Calib. The point commands change
 * Points and PointCount, then refresh grid, controls and curve in that order. FormCreate publishes
 * a function that copies a calibration in, runs the dialog and copies it out only after OK.
 */
#include "device/CalibParamsForm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include "core/text/NumberFormat.h"
#include "core/text/Units.h"
#include "device/CalibPointForm.h"
#include "device/CalibRecalc.h"
#include "device/RecalcCalibParamsForm.h"
#include "platform/base/Numeric.h"
#include "platform/base/StringList.h"
#include "platform/forms/EditCommit.h"
#include "platform/forms/Guard.h"
#include "view/WindowRegistry.h"

TCalibParamsForm* CalibParamsForm = nullptr;

namespace {

// Temperature sends a float through TemperatureToText and Fixed through FloatToText. Integer marks
// the rows with an intField, but FieldText recognises those by the member pointer, not by this
// value.
enum class Shown {
    Integer,
    Temperature,  // degrees Celsius with one decimal
    Fixed
};

// Where an edit sits.
enum Panel {
    // Edits on this panel are for display: RefreshControls disables them and AnyEditExit stores
    // nothing from them.
    pRange,
    pLimits,  // the range temperatures, voltages and NucLevel
    pReference,
    pAtmosphere,
    pMethod1,
    pMethod2
};

// One edit of the calibration's fields: what it shows and how an entry is
// held to its bounds (strictly below low gives lowValue, strictly above
// high gives highValue).
struct FieldRow {
    // Also the stem of the widget names: "TMin" gives "TMinEdit" and "TMinUnitLabel", which
    // FieldEdit and UnitLabel search for.
    const char* name;
    Panel panel;
    // Exactly one of floatField and intField is set and the other is null. The code tests intField
    // to tell which kind of row it has.
    float VCalib::*floatField;
    std::int32_t VCalib::*intField;
    Shown shown;
    int digits;
    // The replacement can differ from the bound. TMin above 1500 becomes 1495 and TMax below -20
    // becomes -15, which leaves 5 degrees to the outermost value of the other limit.
    float low, lowValue, high, highValue;
    const char* unit;
};

constexpr const char* kVolt = "V";
constexpr const char* kDegree = "°C";

// Makes a row for a float field. Leaving out the unit gives a null pointer, and the constructor
// then creates no unit label.
constexpr FieldRow F(const char* name, Panel panel, float VCalib::*f, Shown shown, int digits, float low,
                     float lowValue, float high, float highValue, const char* unit = nullptr)
{
    return {name, panel, f, nullptr, shown, digits, low, lowValue, high, highValue, unit};
}
// Makes a row for an integer field, where each bound is its own replacement: a NucLevel of 40000
// becomes 32768.
constexpr FieldRow I(const char* name, Panel panel, std::int32_t VCalib::*f, float low, float high)
{
    return {name, panel, nullptr, f, Shown::Integer, 0, low, low, high, high, nullptr};
}
// Makes a row for a Method.2 coefficient with bounds symmetric about zero, so 2500 becomes 2000
// and -2500 becomes -2000 unless the row passes a wider bound.
constexpr FieldRow Coefficient(const char* name, float VCalib::*f, float bound = 2000)
{
    return F(name, pMethod2, f, Shown::Fixed, 6, -bound, -bound, bound, bound);
}

// Row order matters twice. It is the order in which edits fill their panel's grid, and a row's
// index is also the index of its controls in fields_. The coefficients are listed family by family
// within each order (Cal, Fpa, Sht, Cas), so that the four-column grid shows one family per
// column.
const FieldRow kFields[] = {
    I("Range", pRange, &VCalib::Range, 0, 0),
    I("Lens", pRange, &VCalib::Lens, 0, 0),
    F("VFid0", pLimits, &VCalib::VFid0, Shown::Fixed, 3, 0, 0, 5.52f, 5.52f, kVolt),
    F("VSkim0", pLimits, &VCalib::VSkim0, Shown::Fixed, 3, 0, 0, 5.52f, 5.52f, kVolt),
    F("TMin", pLimits, &VCalib::TMin, Shown::Temperature, 1, -20, -20, 1500, 1495, kDegree),
    F("TMax", pLimits, &VCalib::TMax, Shown::Temperature, 1, -20, -15, 1500, 1500, kDegree),
    I("NucLevel", pLimits, &VCalib::NucLevel, 0, 32768),
    F("TLen0", pReference, &VCalib::TLen0, Shown::Temperature, 1, 0, 0, 50, 50, kDegree),
    F("TSht0", pReference, &VCalib::TSht0, Shown::Temperature, 1, 0, 0, 50, 50, kDegree),
    F("TOpt0", pReference, &VCalib::TOpt0, Shown::Temperature, 1, 0, 0, 50, 50, kDegree),
    F("TCas0", pReference, &VCalib::TCas0, Shown::Temperature, 1, 0, 0, 50, 50, kDegree),
    F("TFpa0", pReference, &VCalib::TFpa0, Shown::Temperature, 1, 0, 0, 50, 50, kDegree),
    F("TLenC", pReference, &VCalib::TLenC, Shown::Fixed, 1, -10, -10, 10, 10, kDegree),
    F("TShtC", pReference, &VCalib::TShtC, Shown::Fixed, 1, -10, -10, 10, 10, kDegree),
    F("TOptC", pReference, &VCalib::TOptC, Shown::Fixed, 1, -10, -10, 10, 10, kDegree),
    F("TCasC", pReference, &VCalib::TCasC, Shown::Fixed, 1, -10, -10, 10, 10, kDegree),
    F("TFpaC", pReference, &VCalib::TFpaC, Shown::Fixed, 1, -10, -10, 10, 10, kDegree),
    F("AAtm", pAtmosphere, &VCalib::AAtm, Shown::Fixed, 3, -10, -10, 10, 10),
    F("BAtm", pAtmosphere, &VCalib::BAtm, Shown::Fixed, 3, -10, -10, 10, 10),
    F("PLen", pMethod1, &VCalib::PLen, Shown::Fixed, 3, 0.05f, 0.05f, 1, 1),
    F("AFpa", pMethod1, &VCalib::AFpa, Shown::Fixed, 3, -10, -10, 10, 10),
    F("ALen", pMethod1, &VCalib::ALen, Shown::Fixed, 3, 0, 0, 100, 100),
    F("AOpt", pMethod1, &VCalib::AOpt, Shown::Fixed, 3, -2, -2, 2, 2),
    F("ACas", pMethod1, &VCalib::ACas, Shown::Fixed, 3, 0, 0, 10, 10),
    F("ASht", pMethod1, &VCalib::ASht, Shown::Fixed, 3, 0, 0, 1, 1),
    F("AAmb", pMethod1, &VCalib::AAmb, Shown::Fixed, 3, 0, 0, 1, 1),
    Coefficient("CCal0", &VCalib::CCal0),
    Coefficient("CFpa0", &VCalib::CFpa0),
    Coefficient("CSht0", &VCalib::CSht0),
    Coefficient("CCas0", &VCalib::CCas0, 5000),
    Coefficient("CCal1", &VCalib::CCal1),
    Coefficient("CFpa1", &VCalib::CFpa1),
    Coefficient("CSht1", &VCalib::CSht1),
    Coefficient("CCas1", &VCalib::CCas1),
    Coefficient("CCal2", &VCalib::CCal2),
    Coefficient("CFpa2", &VCalib::CFpa2),
    Coefficient("CSht2", &VCalib::CSht2),
    Coefficient("CCas2", &VCalib::CCas2),
    Coefficient("CCal3", &VCalib::CCal3),
    Coefficient("CFpa3", &VCalib::CFpa3),
    Coefficient("CSht3", &VCalib::CSht3),
    Coefficient("CCas3", &VCalib::CCas3),
};
// Derived from the table, so a new row is picked up by every loop over the fields without another
// change.
constexpr int kFieldCount = int(sizeof kFields / sizeof kFields[0]);

// The fields a pasted text of 27 lines fills, in line order (NucLevel first).
float VCalib::* const kPasteFields[] = {
    &VCalib::TFpa0, &VCalib::TLen0, &VCalib::TOpt0, &VCalib::TSht0, &VCalib::TCas0, &VCalib::TFpaC,
    &VCalib::TLenC, &VCalib::TOptC, &VCalib::TShtC, &VCalib::TCasC, &VCalib::CCal0, &VCalib::CCal1,
    &VCalib::CCal2, &VCalib::CCal3, &VCalib::CFpa0, &VCalib::CFpa1, &VCalib::CFpa2, &VCalib::CFpa3,
    &VCalib::CSht0, &VCalib::CSht1, &VCalib::CSht2, &VCalib::CSht3, &VCalib::CCas0, &VCalib::CCas1,
    &VCalib::CCas2, &VCalib::CCas3,
};
// One line for NucLevel, which is an integer and cannot be in the float list, plus 26 float fields
// makes 27.
constexpr int kPasteLines = 1 + int(sizeof kPasteFields / sizeof kPasteFields[0]);

// Formats a field for its edit. An integer without a value gives empty text instead of the digits
// of NoCalibInt; temperatures are formatted in Celsius without a unit, because the unit has its
// own label.
std::string FieldText(const VCalib& c, const FieldRow& row)
{
    if (row.intField) {
        const std::int32_t v = c.*row.intField;
        return v == NoCalibInt ? std::string() : std::to_string(v);
    }
    const float v = c.*row.floatField;
    return row.shown == Shown::Temperature ? TemperatureToText(v, tuCelsius, row.digits, false)
                                           : FloatToText(v, row.digits);
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Creates a push button whose object name is the given component name. The caller still has to put
// it in a layout and connect it.
QPushButton* Button(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

}  // namespace

TCalibParamsForm::TCalibParamsForm()
{
    setObjectName("CalibParamsForm");
    SetCaption("Calibration Parameters");
    const FileDialogOptions calibFiles{"", "BRAQcam calibration files (*.vcalib)|*.vcalib|All files|*", 1, "", "",
                                       "vcalib"};
    CalibOpenDialog = CalibSaveDialog = calibFiles;
    // The options were copied from the save dialog's, and an overwrite question makes no sense
    // when opening a file.
    CalibOpenDialog.OverwritePrompt = false;
    ExportSaveDialog.DefaultExt = "csv";
    ImportOpenDialog.OverwritePrompt = false;

    GraphPanel = new QWidget(this);
    GraphImage = new TPaintBox(GraphPanel);
    GraphImage->setObjectName("GraphImage");
    GraphImage->setFixedSize(420, 480);
    // The paint box has no drawing of its own; each paint request is passed to DrawCurve.
    GraphImage->OnPaint = [this] { DrawCurve(); };
    (new QVBoxLayout(GraphPanel))->addWidget(GraphImage);

    CalibPanel = new QWidget(this);
    RangePanel = new QWidget(CalibPanel);
    RangeP3Panel = new QWidget(CalibPanel);
    RangeP1Panel = new QWidget(CalibPanel);
    RangeP2Panel = new QWidget(CalibPanel);
    auto* reference = new QWidget(CalibPanel);
    ModelComboBox = new QComboBox(RangeP3Panel);
    ModelComboBox->setObjectName("ModelComboBox");
    ModelComboBox->addItems({"Model 1", "Model 2"});
    auto* modelRow = new QHBoxLayout(RangeP3Panel);
    modelRow->setContentsMargins(0, 0, 0, 0);
    modelRow->addWidget(new QLabel("Calibration Model:", RangeP3Panel));
    modelRow->addWidget(ModelComboBox);
    modelRow->addStretch();

    Notebook = new QStackedWidget(CalibPanel);
    auto* method1 = new QWidget;
    method1->setObjectName("Method.1");
    auto* method2 = new QWidget;
    method2->setObjectName("Method.2");
    // Page order is tied to the model number: RefreshControls shows page Model - 1, so method1
    // must be added first.
    Notebook->addWidget(method1);
    Notebook->addWidget(method2);

    // The edits of the field table, in grids of label, edit and unit.
    auto* method1Fields = new QWidget(method1);
    // Indexed by Panel, so the order here must match the enumerators; a swap would put edits on
    // the wrong panel.
    QWidget* parents[] = {RangePanel, RangeP1Panel, reference, RangeP2Panel, method1Fields, method2};
    QGridLayout* grids[6];
    for (int p = 0; p < 6; ++p) {
        grids[p] = new QGridLayout(parents[p]);
        grids[p]->setContentsMargins(0, 0, 0, 0);
        grids[p]->setHorizontalSpacing(4);
        grids[p]->setVerticalSpacing(2);
    }
    // Counts the edits already placed on each panel, which gives the next free cell of that
    // panel's grid.
    int placed[6] = {};
    for (const FieldRow& row : kFields) {
        QWidget* parent = parents[row.panel];
        auto* edit = new QLineEdit(parent);
        edit->setObjectName(Q(std::string(row.name) + "Edit"));
        edit->setFixedWidth(row.panel == pMethod2 ? 90 : 64);
        // Read-only fields in the 3D light colour.
        if (row.panel == pRange) edit->setStyleSheet("background: #e3e3e3");
        QLabel* unit = nullptr;
        if (row.unit) {
            unit = new QLabel(parent);
            unit->setObjectName(Q(std::string(row.name) + "UnitLabel"));
        }
        // Two label-edit-unit columns, the coefficients four (one per family).
        const int columns = row.panel == pMethod2 ? 4 : row.panel == pMethod1 ? 1 : 2;
        const int at = placed[row.panel]++;
        // Each logical column takes three grid columns for label, edit and unit. CSht1 is the
        // seventh coefficient, so at is 6 and, with four columns, r is 1 and c is 6: its label is
        // in grid column 6 and its edit in 7.
        const int r = at / columns, c = (at % columns) * 3;
        grids[row.panel]->addWidget(new QLabel(Q(std::string(row.name) + "="), parent), r, c, Qt::AlignRight);
        grids[row.panel]->addWidget(edit, r, c + 1);
        if (unit) grids[row.panel]->addWidget(unit, r, c + 2);
        // Pushed once per table row in table order, also when unit is null. This keeps fields_[i]
        // the controls of kFields[i], on which all later lookups rely.
        fields_.push_back({edit, unit});
        // One handler serves all the edits; it gets the edit itself and finds the table row by
        // comparing pointers.
        OnCommit(edit, [this, edit] { AnyEditExit(edit); });
    }
    CopyFormClipboardBtn = Button(method2, "CopyFormClipboardBtn", "Pobierz ze schowka");
    // The 16 coefficients fill rows 0 to 3, so the button goes to row 5 with row 4 left empty, and
    // the stretch in row 6 takes the spare height.
    grids[pMethod2]->addWidget(CopyFormClipboardBtn, placed[pMethod2] / 4 + 1, 0, 1, 6, Qt::AlignLeft);
    grids[pMethod2]->setRowStretch(placed[pMethod2] / 4 + 2, 1);

    CalibStringGrid = new QTableWidget(method1);
    CalibStringGrid->setObjectName("CalibStringGrid");
    CalibStringGrid->setColumnCount(3);
    CalibStringGrid->verticalHeader()->hide();
    CalibStringGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    CalibStringGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells cannot be typed into; points change only through the commands, so the grid never holds
    // data that Points lacks.
    CalibStringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    CalibStringGrid->horizontalHeader()->setStretchLastSection(true);
    CalibNewBtn = Button(method1, "CalibNewBtn", "New point");
    CalibEditBtn = Button(method1, "CalibEditBtn", "Edit point");
    CalibRemoveBtn = Button(method1, "CalibRemoveBtn", "Remove point");
    CalibClearBtn = Button(method1, "CalibClearBtn", "Clear table");
    CalibImportBtn = Button(method1, "CalibImportBtn", "Import table...");
    CalibExportBtn = Button(method1, "CalibExportBtn", "Export table...");
    RecalcTableBtn = Button(method1, "RecalcTableBtn", "Recalc table...");
    CalibMakeBtn = Button(method1, "CalibMakeBtn", "Make calib.");
    auto* pointButtons = new QVBoxLayout;
    for (QPushButton* b : {CalibNewBtn, CalibEditBtn, CalibRemoveBtn, CalibClearBtn, CalibImportBtn, CalibExportBtn,
                           RecalcTableBtn, CalibMakeBtn})
        pointButtons->addWidget(b);
    pointButtons->addStretch();
    auto* pointsRow = new QHBoxLayout;
    pointsRow->addWidget(CalibStringGrid, 1);
    pointsRow->addLayout(pointButtons);
    auto* method1Layout = new QVBoxLayout(method1);
    method1Layout->setContentsMargins(0, 4, 0, 0);
    auto* method1Top = new QHBoxLayout;
    method1Top->addWidget(method1Fields);
    method1Top->addStretch();
    method1Layout->addLayout(method1Top);
    method1Layout->addLayout(pointsRow, 1);

    auto* calibLayout = new QVBoxLayout(CalibPanel);
    calibLayout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : {RangePanel, RangeP3Panel, RangeP1Panel, reference, RangeP2Panel}) calibLayout->addWidget(w);
    calibLayout->addWidget(Notebook, 1);

    auto* Panel1 = new QWidget(this);
    LoadBtn = Button(Panel1, "LoadBtn", "Load...");
    SaveBtn = Button(Panel1, "SaveBtn", "Save...");
    ImportBtn = Button(Panel1, "ImportBtn", "Import...");
    ExportBtn = Button(Panel1, "ExportBtn", "Export...");
    Button1 = Button(Panel1, "Button1", "Button1");
    CopyCB = new QCheckBox("Copy parameters", Panel1);
    CopyCB->setObjectName("CopyCB");
    OkBtn = Button(Panel1, "OkBtn", "OK");
    CancelBtn = Button(Panel1, "CancelBtn", "Cancel");
    auto* bottom = new QHBoxLayout(Panel1);
    bottom->setContentsMargins(0, 0, 0, 0);
    // The casts give the braced list a single element type; buttons and a check box together would
    // not let the compiler deduce one.
    for (QWidget* w : {(QWidget*)LoadBtn, (QWidget*)SaveBtn, (QWidget*)ImportBtn, (QWidget*)ExportBtn,
                       (QWidget*)Button1, (QWidget*)CopyCB})
        bottom->addWidget(w);
    bottom->addStretch();
    bottom->addWidget(OkBtn);
    bottom->addWidget(CancelBtn);

    auto* top = new QHBoxLayout;
    top->addWidget(GraphPanel);
    top->addWidget(CalibPanel, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(Panel1);

    // Connects a button to a member handler and runs that handler inside RunGuarded, so every
    // command connected this way gets the same guard.
    const auto on = [this](QPushButton* b, void (TCalibParamsForm::*handler)()) {
        QObject::connect(b, &QPushButton::clicked, [this, handler] { RunGuarded([this, handler] { (this->*handler)(); }); });
    };
    on(CalibNewBtn, &TCalibParamsForm::CalibNewBtnClick);
    on(CalibEditBtn, &TCalibParamsForm::CalibEditBtnClick);
    on(CalibRemoveBtn, &TCalibParamsForm::CalibRemoveBtnClick);
    on(CalibClearBtn, &TCalibParamsForm::CalibClearBtnClick);
    on(CalibImportBtn, &TCalibParamsForm::CalibImportBtnClick);
    on(CalibExportBtn, &TCalibParamsForm::CalibExportBtnClick);
    on(RecalcTableBtn, &TCalibParamsForm::RecalcTableBtnClick);
    on(CalibMakeBtn, &TCalibParamsForm::CalibMakeBtnClick);
    on(CopyFormClipboardBtn, &TCalibParamsForm::CopyFormClipboardBtnClick);
    on(LoadBtn, &TCalibParamsForm::LoadBtnClick);
    on(SaveBtn, &TCalibParamsForm::SaveBtnClick);
    on(ImportBtn, &TCalibParamsForm::ImportBtnClick);
    on(ExportBtn, &TCalibParamsForm::ExportBtnClick);
    on(Button1, &TCalibParamsForm::Button1Click);
    on(OkBtn, &TCalibParamsForm::OkBtnClick);
    // Only closes the dialog. The edits made so far stay in this form's Calib, but EditCalib does
    // not hand them to the caller.
    QObject::connect(CancelBtn, &QPushButton::clicked, [this] { SetModalResult(mrCancel); });
    // The clicked signal comes from the user and not from setChecked, so RefreshControls can set
    // the box without calling this handler again.
    QObject::connect(CopyCB, &QCheckBox::clicked, [this] { RunGuarded([this] { CopyCBClick(); }); });
    // For the same reason activated is used here: setCurrentIndex in RefreshControls does not emit
    // it.
    QObject::connect(ModelComboBox, &QComboBox::activated, [this] { RunGuarded([this] { ModelComboBoxChange(); }); });
    // Edit and Remove follow the chosen row.
    QObject::connect(CalibStringGrid, &QTableWidget::currentCellChanged, [this] { RunGuarded([this] { RefreshControls(); }); });
}

// Starts with no points and registers the dialog for the main window's use through WindowRegistry.
void TCalibParamsForm::FormCreate()
{
    PointCount = 0;
    CalibStringGrid->setHorizontalHeaderLabels({"Index", "Temp", "ADC"});
    // Works on a copy: calib and copyParams are written only after OK, and on any other result the
    // caller's values stay as they were and false is returned. Points and CopyParams are not reset
    // here, so they carry over from one call to the next.
    WindowRegistry.Main.EditCalib = [this](VCalib& calib, bool& copyParams) {
        Calib = calib;
        if (ShowModal() != mrOk) return false;
        calib = Calib;
        copyParams = CopyParams;
        return true;
    };
}

// The registered function captures this form, so it must be withdrawn before the form goes away.
void TCalibParamsForm::FormDestroy() { WindowRegistry.Main.EditCalib = nullptr; }

// EditCalib replaces Calib just before showing the dialog, so everything is redrawn from the new
// data here.
void TCalibParamsForm::FormShow() { RefreshAll(); }

// The grid comes first because RefreshControls reads its current row to enable Edit and Remove,
// and the grid's signals are blocked while it is rebuilt, so no handler would correct the buttons
// afterwards.
void TCalibParamsForm::RefreshAll()
{
    RefreshPointsGrid();
    RefreshControls();
    DrawCurve();
}

QLineEdit* TCalibParamsForm::FieldEdit(const std::string& name) const
{
    for (int i = 0; i < kFieldCount; ++i)
        if (name == std::string(kFields[i].name) + "Edit") return fields_[std::size_t(i)].edit;
    return nullptr;
}

// Gives null also for an existing field that has no unit, such as "AAtmUnitLabel", so callers must
// check the result.
QLabel* TCalibParamsForm::UnitLabel(const std::string& name) const
{
    for (int i = 0; i < kFieldCount; ++i)
        if (name == std::string(kFields[i].name) + "UnitLabel") return fields_[std::size_t(i)].unit;
    return nullptr;
}

// Gives the index of the chosen point or -1. The check against PointCount matters for an empty
// table, whose one blank row can be current without standing for a point.
int TCalibParamsForm::SelectedPoint() const
{
    const int row = CalibStringGrid->currentRow();
    return row >= 0 && row < PointCount ? row : -1;
}

void TCalibParamsForm::RefreshControls()
{
    // A model other than 1 or 2 clears the combo box with index -1 and leaves the notebook on its
    // present page.
    ModelComboBox->setCurrentIndex(Calib.Model == 1 || Calib.Model == 2 ? Calib.Model - 1 : -1);
    if (Calib.Model == 1 || Calib.Model == 2) Notebook->setCurrentIndex(Calib.Model - 1);
    for (int i = 0; i < kFieldCount; ++i) {
        const FieldRow& row = kFields[i];
        QLineEdit* edit = fields_[std::size_t(i)].edit;
        if (row.panel == pRange) edit->setEnabled(false);
        // Rewriting the text from Calib shows what was really stored: 40000 typed in NucLevel
        // comes back as 32768.
        edit->setText(Q(FieldText(Calib, row)));
        // The comparison is between pointers, not texts. It works because the rows with degrees
        // all take kDegree itself; a row with its own "°C" literal might not match.
        if (QLabel* unit = fields_[std::size_t(i)].unit)
            unit->setText(row.unit == kDegree ? QString::fromUtf8(TemperatureUnitNames[tuCelsius]) : row.unit);
    }
    const bool point = SelectedPoint() >= 0;
    // New stops at 256 points, the size of Points.
    CalibNewBtn->setEnabled(PointCount < MaxCalibPoints);
    CalibEditBtn->setEnabled(point);
    CalibRemoveBtn->setEnabled(point);
    CalibClearBtn->setEnabled(PointCount > 0);
    CalibExportBtn->setEnabled(PointCount > 0);
    CalibImportBtn->setEnabled(true);
    // Recalculating and making the table both need at least two points.
    RecalcTableBtn->setEnabled(PointCount > 1);
    CalibMakeBtn->setEnabled(PointCount > 1);
    CopyCB->setChecked(CopyParams);
}

void TCalibParamsForm::RefreshPointsGrid()
{
    // Without the blocker, rebuilding the rows could emit currentCellChanged and run
    // RefreshControls on a half-filled grid.
    const QSignalBlocker block(CalibStringGrid);
    // Read before the row count changes, then clamped to the new range below. With five points and
    // row 4 chosen, removing that point leaves four and the choice moves to row 3; a current row
    // of -1 becomes 0.
    const int current = CalibStringGrid->currentRow();
    CalibStringGrid->clearContents();
    // An empty table keeps one blank row, so that there is still a cell to make current.
    CalibStringGrid->setRowCount(PointCount > 0 ? PointCount : 1);
    for (int i = 0; i < PointCount; ++i) {
        // The index shown is the position in Points counted from 0, so the numbers after a removed
        // point move down by one.
        const std::string cells[] = {std::to_string(i), TemperatureToText(Points[i].Temp, tuCelsius, 1, false),
                                     std::to_string(Points[i].ADC)};
        for (int c = 0; c < 3; ++c) CalibStringGrid->setItem(i, c, new QTableWidgetItem(Q(cells[c])));
    }
    // A row stays chosen, as in a grid whose first row is always selected.
    CalibStringGrid->setCurrentCell(PointCount > 0 ? std::clamp(current, 0, PointCount - 1) : 0, 0);
}

// Takes over a committed edit: find its row, parse the text, hold the value to the bounds, store
// it, keep TMin below TMax, then redisplay. A sender that is not a field edit is ignored.
void TCalibParamsForm::AnyEditExit(QObject* sender)
{
    int index = -1;
    for (int i = 0; i < kFieldCount; ++i)
        if (fields_[std::size_t(i)].edit == sender) index = i;
    if (index < 0) return;
    const FieldRow& row = kFields[index];
    // After trimming, an entry of spaces alone counts as empty.
    const std::string text = fields_[std::size_t(index)].edit->text().trimmed().toStdString();
    // Empty text leaves this value in place, so clearing a float field stores "no value".
    float value = NoCalibFloat;
    if (row.panel == pRange) {
        // Read-only: the range and lens come with the calibration.
    } else if (!text.empty() && !TryTextToFloat(text, value)) {
        // Leaves before anything is stored, so Calib keeps its earlier value.
        return RefuseText(fields_[std::size_t(index)].edit);
    } else {
        // NoCalibFloat is the largest float and would exceed any high bound; without this test a
        // cleared field would turn into highValue.
        if (value != NoCalibFloat) {
            if (value < row.low)
                value = row.lowValue;
            else if (value > row.high)
                value = row.highValue;
        }
        if (row.intField) {
            // The fraction is cut off; nothing entered is 0.
            Calib.*row.intField = value == NoCalibFloat ? 0 : TruncToInt(value);
        } else {
            Calib.*row.floatField = value;
        }
        // The limits keep a gap of 5 degrees; a cleared limit takes its
        // place below or above the other one.
        if (row.floatField == &VCalib::TMin && Calib.TMax != NoCalibFloat &&
            (Calib.TMin == NoCalibFloat || Calib.TMin >= Calib.TMax))
            Calib.TMin = Calib.TMax - 5;
        // Works as for TMin, in the other direction: with TMin at 20, clearing TMax or entering 15
        // gives 25. For TMin with TMax at 100, entering 1600 is first held to 1495 and then
        // becomes 95. If the other limit has no value, nothing is adjusted.
        if (row.floatField == &VCalib::TMax && Calib.TMin != NoCalibFloat &&
            (Calib.TMax == NoCalibFloat || Calib.TMax <= Calib.TMin))
            Calib.TMax = Calib.TMin + 5;
    }
    RefreshControls();
    DrawCurve();
}

// Combo index 0 is model 1 and index 1 is model 2; the refresh then turns the notebook to the
// matching page.
void TCalibParamsForm::ModelComboBoxChange()
{
    const int model = ModelComboBox->currentIndex() + 1;
    if (model != Calib.Model) Calib.Model = std::int8_t(model);
    RefreshControls();
    DrawCurve();
}

// The choice is only remembered here; EditCalib passes it to the caller after OK.
void TCalibParamsForm::CopyCBClick()
{
    CopyParams = CopyCB->isChecked();
    RefreshControls();
}

void TCalibParamsForm::CalibNewBtnClick()
{
    if (PointCount >= MaxCalibPoints || !CalibPointForm) return;
    // Only the index is set. The point dialog keeps the values it held last, so a new point starts
    // from those.
    CalibPointForm->Index = PointCount;
    // The point is stored at the old count and the count grows only after OK, so cancelling leaves
    // the table unchanged.
    if (CalibPointForm->ShowModal() == mrOk) Points[PointCount++] = CalibPointForm->Point;
    RefreshAll();
}

void TCalibParamsForm::CalibEditBtnClick()
{
    const int index = SelectedPoint();
    if (index < 0 || !CalibPointForm) return;
    CalibPointForm->Index = index;
    // The dialog edits a copy, which is written back only after OK. The copy also carries the
    // shutter, optics and case temperatures, which therefore survive a change of Temp or ADC
    // alone.
    CalibPointForm->Point = Points[index];
    if (CalibPointForm->ShowModal() == mrOk) Points[index] = CalibPointForm->Point;
    RefreshAll();
}

void TCalibParamsForm::CalibRemoveBtnClick()
{
    const int index = SelectedPoint();
    if (index < 0) return;
    // Closes the gap by moving later points down one place. Removing index 1 of five copies 2..4
    // onto 1..3. The ranges overlap, which std::copy allows because the target starts before the
    // source.
    std::copy(Points + index + 1, Points + PointCount, Points + index);
    --PointCount;
    RefreshAll();
}

void TCalibParamsForm::CalibClearBtnClick()
{
    // Entries stay in the array; PointCount alone says how many are in use.
    PointCount = 0;
    RefreshAll();
}

// Replaces the points with the 256 entries of the calibration's table. Entry i becomes a point
// with that temperature and ADC i * 256, so the last one has 65280, and the three camera
// temperatures are set to 25.
void TCalibParamsForm::Button1Click()
{
    PointCount = MaxCalibPoints;
    for (int i = 0; i < MaxCalibPoints; ++i) Points[i] = {Calib.Table[i], i * 256, 25.0f, 25.0f, 25.0f};
    RefreshAll();
}

// Fills NucLevel and 26 float fields from clipboard text, one value per line. A different number
// of lines, or no text at all, shows an error and leaves Calib unchanged.
void TCalibParamsForm::CopyFormClipboardBtnClick()
{
    TStringList lines;
    lines.SetText(Services().Clipboard().Text().value_or(std::string()));
    if (lines.Count() != kPasteLines) {
        Services().Messages().MessageBox("ERROR", "QUIRN", MB_OK | MB_ICONSTOP);
        return;
    }
    float values[kPasteLines];
    for (int i = 0; i < kPasteLines; ++i)
        if (!TryTextToFloat(lines[i], values[i])) values[i] = NoCalibFloat;
    // The "no value" mark must be translated before the conversion, since the largest float does
    // not fit in an integer.
    Calib.NucLevel = values[0] == NoCalibFloat ? NoCalibInt : TruncToInt(values[0]);
    // Index 0 was NucLevel, so the field list is one behind: values[1] goes to TFpa0 and
    // values[26] to CCas3.
    for (int i = 1; i < kPasteLines; ++i) Calib.*kPasteFields[i - 1] = values[i];
    RefreshAll();
}

void TCalibParamsForm::RecalcTableBtnClick()
{
    if (!RecalcCalibParamsForm) return;
    if (RecalcCalibParamsForm->ShowModal() == mrOk) {
        // An empty message means success. The refresh below runs in either case, also after a
        // cancel.
        const std::string message = RecalcCalibPoints(Points, PointCount, RecalcCalibParamsForm->Values);
        if (!message.empty()) Services().Messages().MessageBox(message, "QUIRN", MB_OK | MB_ICONSTOP);
    }
    RefreshAll();
}
