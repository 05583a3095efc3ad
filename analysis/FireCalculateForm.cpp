#include "analysis/FireCalculateForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <utility>

#include "core/settings/Preferences.h"
#include "core/text/NumberFormat.h"
#include "platform/base/TextCodec.h"
#include "platform/forms/EditCommit.h"
#include "platform/forms/Guard.h"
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
    auto label = [this](const char* text, int x, int y, int w) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setGeometry(x, y + 3, w, 16);
        return l;
    };
    auto edit = [this](const char* name, int y, int w = 100) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setGeometry(172, y, w, 22);
        return e;
    };
    auto panel = [this](const char* name, int y) {
        auto* p = new QLabel(this);
        p->setObjectName(name);
        p->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        p->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        p->setGeometry(172, y, 100, 22);
        return p;
    };
    label("Nazwa substancji:", 12, 12, 156);
    NameEdit = edit("NameEdit", 12, 160);
    const std::pair<const char*, const char*> inputs[] = {{"Masa:", "[kg]"},
                                                          {"Gęstość:", "[kg/m^3]"},
                                                          {"Ciepło spalania:", "[J/kg]"},
                                                          {"Szybkość spalania:", "[m/s]"},
                                                          {"Powierzchnia paleniska:", "[m^2]"}};
    const char* inputNames[] = {"MassEdit", "DensityEdit", "HeatEdit", "SpeedEdit", "AreaEdit"};
    QLineEdit** inputEdits[] = {&MassEdit, &DensityEdit, &HeatEdit, &SpeedEdit, &AreaEdit};
    int y = 44;
    for (int i = 0; i < 5; ++i, y += 28) {
        label(inputs[i].first, 12, y, 156);
        *inputEdits[i] = edit(inputNames[i], y);
        label(inputs[i].second, 278, y, 60);
    }
    y += 8;
    const std::pair<const char*, const char*> results[] = {
        {"Czas spalania:", "[s]"}, {"Średnia moc spalania:", "[W]"}, {"Całkowita energia spalania:", "[J]"}};
    const char* resultNames[] = {"TimePanel", "PowerPanel", "EnergyPanel"};
    QLabel** resultPanels[] = {&TimePanel, &PowerPanel, &EnergyPanel};
    for (int i = 0; i < 3; ++i, y += 28) {
        label(results[i].first, 12, y, 156);
        *resultPanels[i] = panel(resultNames[i], y);
        label(results[i].second, 278, y, 60);
    }
    y += 8;
    CalcBtn = new QPushButton("Przelicz", this);
    CalcBtn->setObjectName("CalcBtn");
    CalcBtn->setGeometry(12, y, 90, 25);
    OkBtn = new QPushButton("OK", this);
    OkBtn->setObjectName("OkBtn");
    OkBtn->setGeometry(150, y, 90, 25);
    CancelBtn = new QPushButton("Anuluj", this);
    CancelBtn->setObjectName("CancelBtn");
    CancelBtn->setGeometry(246, y, 90, 25);
    setFixedSize(348, y + 37);
    SetCaption("Kalkulator pożarowy");

    // Only typed text is read back: the shown numbers keep 4 digits and
    // would round the stored ones.
    for (QLineEdit* e : {NameEdit, MassEdit, DensityEdit, HeatEdit, SpeedEdit, AreaEdit})
        OnCommit(e, [this, e] {
            if (e->isModified()) AnyEditExit(e);
        });
    // The buttons take what was typed even when no edit was left.
    Bind(CalcBtn, &QPushButton::clicked, this, [this](bool) {
        CommitTyped();
        CalcBtnClick();
    });
    Bind(OkBtn, &QPushButton::clicked, this, [this](bool) {
        CommitTyped();
        SetModalResult(mrOk);
    });
    Bind(CancelBtn, &QPushButton::clicked, this, [this](bool) { SetModalResult(mrCancel); });
}

void TFireCalculateForm::FormCreate()
{
    WindowRegistry.SetMainCommand("ToolsFireCalculateItem", [this] { ToolsFireCalculateItemClick(); });
}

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
        WriteTextField(Prefs.Substance, FireCalcPrefs::SubstanceSize, CutUtf8(text, FireCalcPrefs::SubstanceSize - 1));
    } else {
        float* target = edit == MassEdit      ? &Prefs.Mass
                        : edit == DensityEdit ? &Prefs.Density
                        : edit == HeatEdit    ? &Prefs.HeatOfCombustion
                        : edit == SpeedEdit   ? &Prefs.BurningSpeed
                                              : &Prefs.HearthArea;
        float typed = 0;
        if (TryTextToFloat(text, typed)) {
            *target = std::max(typed, kSmallest);
            Prefs.ClearResults();
        }
    }
    RefreshControls();
}

void TFireCalculateForm::CalcBtnClick()
{
    if (!Prefs.Calculate()) Services().Messages().MessageBox("Nieprawidłowe dane !", "QUIRN", MB_OK | MB_ICONSTOP);
    RefreshControls();
}
