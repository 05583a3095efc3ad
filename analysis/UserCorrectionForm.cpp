/*
 * Lets the user enter one correction, either as a temperature or in raw codes, and hands it to the
 * caller through a registry hook. Mode selects which of the two stored values the edit and the
 * scroll bar show and change; the other value is kept. Each input handler updates the value and
 * calls Refresh, which rewrites all controls from it. While Refresh runs, updating_ keeps the
 * controls' own signals from changing the values again.
 */
#include "analysis/UserCorrectionForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>

#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "core/text/Log.h"
#include "core/text/NumberFormat.h"
#include "core/text/NumericHelpers.h"
#include "core/text/Units.h"
#include "platform/base/Numeric.h"
#include "platform/forms/EditCommit.h"
#include "platform/forms/Guard.h"
#include "view/WindowRegistry.h"

TUserCorrectionForm* UserCorrectionForm = nullptr;

namespace {

constexpr float kTempLimit = 100.0f;
constexpr int kRawLimit = 20000;
// Raw codes per scroll-bar step.
constexpr int kRawStep = 200;

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

TUserCorrectionForm::TUserCorrectionForm()
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    TabControl = new QTabBar(this);
    TabControl->setObjectName("TabControl");
    TabControl->addTab("Temperature");
    TabControl->addTab("Raw Data");
    TabControl->setGeometry(8, 8, 304, 24);
    CorrectionLabel = new QLabel("Correction:", this);
    CorrectionLabel->setObjectName("CorrectionLabel");
    CorrectionLabel->setGeometry(16, 47, 80, 16);
    CorrectionEdit = new QLineEdit(this);
    CorrectionEdit->setObjectName("CorrectionEdit");
    CorrectionEdit->setGeometry(100, 44, 80, 22);
    UnitLabel = new QLabel(this);
    UnitLabel->setObjectName("UnitLabel");
    UnitLabel->setGeometry(186, 47, 40, 16);
    CorrectionSB = new QScrollBar(Qt::Horizontal, this);
    CorrectionSB->setObjectName("CorrectionSB");
    // One range serves both tabs: a step is one degree or kRawStep codes, and 100 * 200 = 20000
    // matches kRawLimit. Changing one of these numbers means changing the others.
    CorrectionSB->setRange(-100, 100);
    CorrectionSB->setGeometry(16, 78, 288, 17);
    // Five scale labels under the bar, "|" ticks between them.
    for (int i = 0; i < 5; ++i) {
        auto* l = new QLabel(this);
        l->setObjectName(QString("S%1Label").arg(i + 1));
        l->setAlignment(Qt::AlignCenter);
        // Labels are centred on ticks 72 pixels apart: the second runs from 58 to 118 around its
        // tick at 88. The outer two are shifted inwards by 30 to end flush with the bar, at 16 and
        // 304.
        l->setGeometry(16 + i * 72 - 30 + (i == 0 ? 30 : 0) - (i == 4 ? 30 : 0), 110, 60, 14);
        if (i == 0) l->setAlignment(Qt::AlignLeft);
        if (i == 4) l->setAlignment(Qt::AlignRight);
        ScaleLabels[i] = l;
        auto* tick = new QLabel("|", this);
        tick->setGeometry(16 + i * 72 - (i == 4 ? 2 : 0), 97, 4, 12);
    }
    OKBtn = new QPushButton("OK", this);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    OKBtn->setGeometry(148, 136, 75, 25);
    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");
    CancelBtn->setGeometry(230, 136, 75, 25);
    setFixedSize(320, 170);
    SetCaption("User correction");

    OnCommit(CorrectionEdit, [this] {
        // An edit that is merely left must not be read back: it shows the temperature rounded, and
        // committing that would change the stored value. Refresh resets the mark after each write.
        if (CorrectionEdit->isModified()) CorrectionEditExit();
    });
    Bind(TabControl, &QTabBar::currentChanged, this, [this](int) {
        // TabControlChange flips Mode instead of reading the tab index, so the change made by
        // Refresh itself must not get through.
        if (!updating_) TabControlChange();
    });
    Bind(CorrectionSB, &QScrollBar::valueChanged, this, [this](int) { CorrectionSBChange(); });
    Bind(OKBtn, &QPushButton::clicked, this, [this](bool) { SetModalResult(mrOk); });
    Bind(CancelBtn, &QPushButton::clicked, this, [this](bool) { SetModalResult(mrCancel); });
}

void TUserCorrectionForm::FormCreate()
{
    WindowRegistry.SetLanguageWindow(LanguageWindow::UserCorrection, this, [this] { ApplyLanguage(); });
    TempCorrection = 0;
    RawCorrection = 0;
    Mode = 0;
    // The hook runs the dialog and gives an empty result unless it ends with OK, so the caller can
    // tell a cancel from a correction of zero. It captures this window, and FormDestroy removes
    // it.
    WindowRegistry.Main.UserCorrection = [this]() -> std::optional<UserCorrectionChoice> {
        if (ShowModal() != mrOk) return std::nullopt;
        return Choice();
    };
}

UserCorrectionChoice TUserCorrectionForm::Choice() const
{
    UserCorrectionChoice choice;
    choice.Temperature = Mode == 0;
    if (choice.Temperature) {
        // A difference: a Fahrenheit degree is 5/9 of a kelvin, with no zero shift.
        const bool fahrenheit = Preferences.GeneralPrefs.TempUnit == tuFahrenheit;
        // An entry of 18 Fahrenheit degrees gives 18 / 1.8 = 10 kelvins. Other units pass through
        // unchanged.
        choice.Kelvins = fahrenheit ? TempCorrection / 1.8f : TempCorrection;
    } else {
        choice.RawCodes = RawCorrection;
    }
    return choice;
}

void TUserCorrectionForm::FormDestroy() { WindowRegistry.Main.UserCorrection = nullptr; }

void TUserCorrectionForm::ApplyLanguage()
{
    SetCaption(LanguageText(4600005));
    updating_ = true;
    TabControl->setTabText(0, Q(LanguageText(4603015)));
    TabControl->setTabText(1, Q(LanguageText(4603025)));
    updating_ = false;
    TabControl->setToolTip(Q(LanguageText(4600006)));
    OKBtn->setText(Q(LanguageText(4601013)));
    CancelBtn->setText(Q(LanguageText(4601023)));
    CorrectionLabel->setText(Q(LanguageText(4602015)));
}

void TUserCorrectionForm::Refresh()
{
    WriteLog("UserCorrectionForm->Refresh()");
    updating_ = true;
    TabControl->setCurrentIndex(Mode);
    // A stored unit outside the table falls back to Celsius, because the value is used as an index
    // on the next line.
    const byte tu = Preferences.GeneralPrefs.TempUnit < 3 ? Preferences.GeneralPrefs.TempUnit : byte(tuCelsius);
    const QString unit = QString::fromUtf8(TemperatureUnitNames[tu]);
    UnitLabel->setText(unit);
    if (Mode == 0) {
        CorrectionEdit->setText(Q(FloatToText(TempCorrection, 1)));
        // The bar holds whole steps: a correction of 2.7 puts it at 2 while the edit keeps 2.7.
        // Without updating_, the bar's signal would write the 2 back over the value.
        CorrectionSB->setValue(TruncToInt(TempCorrection));
        UnitLabel->setVisible(true);
        const char* const scale[] = {"-100", "-50", "0", "+50", "+100"};
        for (int i = 0; i < 5; ++i) ScaleLabels[i]->setText(i == 2 ? QString(scale[i]) : scale[i] + unit);
    } else {
        CorrectionEdit->setText(QString::number(RawCorrection));
        // Integer division drops the rest, so 350 codes put the bar at 1, with the exact number
        // still in the edit.
        CorrectionSB->setValue(RawCorrection / kRawStep);
        UnitLabel->setVisible(false);
        const char* const scale[] = {"-20000", "-10000", "0", "+10000", "+20000"};
        for (int i = 0; i < 5; ++i) ScaleLabels[i]->setText(scale[i]);
    }
    CorrectionEdit->setModified(false);
    updating_ = false;
}

void TUserCorrectionForm::TabControlChange()
{
    // With two tabs, each change means the other one. QTabBar signals a change of index, not a
    // click on the current tab, so Mode stays in step.
    Mode = Mode == 0 ? 1 : 0;
    Refresh();
}

// Reads the edit in the units of the current tab and clamps the result: 25000 raw codes become
// 20000. Text that is not a number leaves the stored value as it was. The closing Refresh shows
// the clamped number and moves the bar.
void TUserCorrectionForm::CorrectionEditExit()
{
    const std::string text = CorrectionEdit->text().toStdString();
    bool number = false;
    if (Mode == 1) {
        int v = 0;
        number = TryTextToInt(text, v);
        if (number) RawCorrection = ClampInt(v, -kRawLimit, kRawLimit);
    } else {
        float v = 0;
        number = TryTextToFloat(text, v);
        if (number) TempCorrection = ClampFloat(v, -kTempLimit, kTempLimit);
    }
    if (!number) return RefuseText(CorrectionEdit);
    Refresh();
}

void TUserCorrectionForm::CorrectionSBChange()
{
    if (updating_) return;
    if (Mode == 1)
        RawCorrection = CorrectionSB->value() * kRawStep;
    else
        TempCorrection = float(CorrectionSB->value());
    Refresh();
}
