/*
 * Builds a modal calculator dialog and keeps its widgets in step with one block, Prefs. Text typed
 * in an edit goes through AnyEditExit into Prefs, and RefreshControls then rewrites every edit and
 * panel from it, so the block and not the screen holds the exact values. The results come from
 * Prefs.Calculate, which the Przelicz button runs once pending text has been taken. The menu
 * command copies the settings into Prefs before the dialog opens, because showing it fills the
 * controls.
 */
#include "analysis/FireCalculateForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <span>
#include <utility>

#include "core/settings/Preferences.h"
#include "core/text/NumberFormat.h"
#include "platform/base/TextCodec.h"
#include "platform/forms/EditCommit.h"
#include "platform/forms/Guard.h"
#include "platform/forms/TitleBar.h"
#include "view/WindowRegistry.h"

TFireCalculateForm* FireCalculateForm = nullptr;

namespace {

// Inputs below this are taken as it: every divisor stays above zero.
constexpr float kSmallest = 1e-12f;

QString Number(float v) { return QString::fromStdString(FloatToExponentText(v, 4, 2)); }

}  // namespace

TFireCalculateForm::TFireCalculateForm()
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    const std::pair<const char*, const char*> inputs[] = {{"Masa:", "[kg]"},
                                                          {"Gęstość:", "[kg/m^3]"},
                                                          {"Ciepło spalania:", "[J/kg]"},
                                                          {"Szybkość spalania:", "[m/s]"},
                                                          {"Powierzchnia paleniska:", "[m^2]"}};
    const std::pair<const char*, const char*> results[] = {
        {"Czas spalania:", "[s]"}, {"Średnia moc spalania:", "[W]"}, {"Całkowita energia spalania:", "[J]"}};
    // The columns are as wide as their longest caption.
    const QFontMetrics metrics = fontMetrics();
    // This caption has no unit and so stands in neither table; its width is the starting value,
    // which the loop can only raise.
    int labels = metrics.horizontalAdvance(QString::fromUtf8("Nazwa substancji:")), units = 0;
    using Rows = std::span<const std::pair<const char*, const char*>>;
    // The arrays have different lengths, 5 and 3, and so different types; the spans give the loop
    // one type for both.
    for (const Rows rows : {Rows(inputs), Rows(results)})
        for (const auto& [text, unit] : rows) {
            labels = std::max(labels, metrics.horizontalAdvance(QString::fromUtf8(text)));
            units = std::max(units, metrics.horizontalAdvance(QString::fromUtf8(unit)));
        }
    // With captions 120 pixels wide the edits start at 136 and the units at 242, which is 6 pixels
    // past a 100 pixel edit.
    const int editX = 12 + labels + 4, unitX = editX + 106;
    // A width of 0 means the caption column's width; the unit labels pass their own. The drop of 3
    // pixels centres a 16 pixel label on a 22 pixel edit.
    auto label = [this, labels](const char* text, int x, int y, int w = 0) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setGeometry(x, y + 3, w > 0 ? w : labels, 16);
        return l;
    };
    auto edit = [this, editX](const char* name, int y, int w = 100) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setGeometry(editX, y, w, 22);
        return e;
    };
    auto panel = [this, editX](const char* name, int y) {
        auto* p = new QLabel(this);
        p->setObjectName(name);
        p->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        p->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        p->setGeometry(editX, y, 100, 22);
        return p;
    };
    label("Nazwa substancji:", 12, 12);
    NameEdit = edit("NameEdit", 12, 160);
    const char* inputNames[] = {"MassEdit", "DensityEdit", "HeatEdit", "SpeedEdit", "AreaEdit"};
    // The index ties caption, object name and field together, so this list, inputNames and inputs
    // must keep the same order.
    QLineEdit** inputEdits[] = {&MassEdit, &DensityEdit, &HeatEdit, &SpeedEdit, &AreaEdit};
    int y = 44;
    // The five rows stand at 44 to 156 and leave y at 184; the gap of 8 then puts the first result
    // at 192.
    for (int i = 0; i < 5; ++i, y += 28) {
        label(inputs[i].first, 12, y);
        *inputEdits[i] = edit(inputNames[i], y);
        label(inputs[i].second, unitX, y, units);
    }
    y += 8;
    const char* resultNames[] = {"TimePanel", "PowerPanel", "EnergyPanel"};
    QLabel** resultPanels[] = {&TimePanel, &PowerPanel, &EnergyPanel};
    for (int i = 0; i < 3; ++i, y += 28) {
        label(results[i].first, 12, y);
        *resultPanels[i] = panel(resultNames[i], y);
        label(results[i].second, unitX, y, units);
    }
    y += 8;
    SetCaption("Kalkulator pożarowy");
    // The widest of the unit column, the 160 pixel name edit and the title bar decides. OK and
    // Anuluj are placed back from this width, so they keep to the right edge however long the
    // captions are.
    const int width = std::max({unitX + units + 10, editX + 160 + 12, TitleBarWidth(*this)});
    CalcBtn = new QPushButton("Przelicz", this);
    CalcBtn->setObjectName("CalcBtn");
    CalcBtn->setGeometry(12, y, 90, 25);
    OkBtn = new QPushButton("OK", this);
    OkBtn->setObjectName("OkBtn");
    OkBtn->setGeometry(width - 12 - 90 - 6 - 90, y, 90, 25);
    CancelBtn = new QPushButton("Anuluj", this);
    CancelBtn->setObjectName("CancelBtn");
    CancelBtn->setGeometry(width - 12 - 90, y, 90, 25);
    setFixedSize(width, y + 37);

    // Only typed text is read back: the shown numbers keep 4 digits and
    // would round the stored ones.
    for (QLineEdit* e : {NameEdit, MassEdit, DensityEdit, HeatEdit, SpeedEdit, AreaEdit})
        OnCommit(e, [this, e] {
            // Qt sets this flag when the user edits and clears it in setText, so merely passing
            // through an edit stores nothing.
            if (e->isModified()) AnyEditExit(e);
        });
    // The buttons take what was typed even when no edit was left.
    Bind(CalcBtn, &QPushButton::clicked, this, [this](bool) {
        CommitTyped();
        CalcBtnClick();
    });
    Bind(OkBtn, &QPushButton::clicked, this, [this](bool) {
        // The menu command copies Prefs as soon as ShowModal returns, so pending text has to get
        // there before the dialog closes.
        CommitTyped();
        SetModalResult(mrOk);
    });
    Bind(CancelBtn, &QPushButton::clicked, this, [this](bool) { SetModalResult(mrCancel); });
}

void TFireCalculateForm::FormCreate()
{
    WindowRegistry.SetMainCommand("ToolsFireCalculateItem", [this] { ToolsFireCalculateItemClick(); });
}

// The registered command captures this form, so an empty one takes its place before the form goes.
void TFireCalculateForm::FormDestroy() { WindowRegistry.SetMainCommand("ToolsFireCalculateItem", {}); }

void TFireCalculateForm::ToolsFireCalculateItemClick()
{
    Prefs = Preferences.FireCalcPrefs;
    if (ShowModal() == mrOk) Preferences.FireCalcPrefs = Prefs;
}

void TFireCalculateForm::CommitTyped()
{
    for (QLineEdit* e : {NameEdit, MassEdit, DensityEdit, HeatEdit, SpeedEdit, AreaEdit})
        if (e->isModified()) AnyEditExit(e);
}

void TFireCalculateForm::RefreshControls()
{
    // Text not yet taken into Prefs is overwritten here, and setText marks the edits as
    // unmodified.
    NameEdit->setText(QString::fromUtf8(Prefs.Substance));
    const std::pair<QLineEdit*, float> inputs[] = {{MassEdit, Prefs.Mass},
                                                   {DensityEdit, Prefs.Density},
                                                   {HeatEdit, Prefs.HeatOfCombustion},
                                                   {SpeedEdit, Prefs.BurningSpeed},
                                                   {AreaEdit, Prefs.HearthArea}};
    for (const auto& [edit, value] : inputs) edit->setText(Number(value));
    const std::pair<QLabel*, float> results[] = {
        {TimePanel, Prefs.BurningTime}, {PowerPanel, Prefs.AveragePower}, {EnergyPanel, Prefs.TotalEnergy}};
    for (const auto& [panel, value] : results) panel->setText(Number(value));
}

void TFireCalculateForm::AnyEditExit(QLineEdit* edit)
{
    const std::string text = edit->text().toStdString();
    if (edit == NameEdit) {
        // The name is cut to one byte less than its field, which leaves room for the closing zero
        // that ends the text when it is read back.
        WriteTextField(Prefs.Substance, FireCalcPrefs::SubstanceSize, CutUtf8(text, FireCalcPrefs::SubstanceSize - 1));
    } else {
        // The hearth area is what remains when no other edit matches, so an added edit needs a
        // branch of its own.
        float* target = edit == MassEdit      ? &Prefs.Mass
                        : edit == DensityEdit ? &Prefs.Density
                        : edit == HeatEdit    ? &Prefs.HeatOfCombustion
                        : edit == SpeedEdit   ? &Prefs.BurningSpeed
                                              : &Prefs.HearthArea;
        // Parsing into a local keeps the stored value and the results as they were when the text
        // is refused. An accepted 0 or -5 is stored as 1e-12.
        float typed = 0;
        if (!TryTextToFloat(text, typed)) return RefuseText(edit);
        *target = std::max(typed, kSmallest);
        // The results belong to the inputs they were computed from, so any accepted number clears
        // them until the next calculation. A new name takes no part in it and leaves them.
        Prefs.ClearResults();
    }
    RefreshControls();
}

void TFireCalculateForm::CalcBtnClick()
{
    // The panels are refreshed after a failure too, so they show what Prefs holds then.
    if (!Prefs.Calculate()) Services().Messages().MessageBox("Nieprawidłowe dane !", "QUIRN", MB_OK | MB_ICONSTOP);
    RefreshControls();
}
