/*
 * Asks for a length in a modal dialog and gives it back in millimetres, or nothing when the user
 * cancels. FormCreate puts a callback into WindowRegistry; calling it stores the given length,
 * shows the dialog and returns the stored length after OK. Length is the reference value: typed
 * text is converted into it, and Refresh turns it back into text in the current unit.
 */
#include "analysis/SetDistanceSampleForm.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/text/LanguageList.h"
#include "core/text/NumberFormat.h"
#include "core/text/NumericHelpers.h"
#include "core/text/Units.h"
#include "platform/forms/EditCommit.h"
#include "platform/forms/Guard.h"
#include "view/WindowRegistry.h"

TSetDistanceSampleForm* SetDistanceSampleForm = nullptr;

namespace {

constexpr float kShortest = 0.1f;      // mm
constexpr float kLongest = 100000.0f;  // mm
// Unit codes serve as combo box indexes and as indexes into LengthUnitNames, so their order must
// agree.
constexpr int kUnitCount = 5;          // mm .. ft; pixels are no length here

}  // namespace

TSetDistanceSampleForm::TSetDistanceSampleForm()
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    LengthLabel = new QLabel("Length:", this);
    LengthLabel->setObjectName("LengthLabel");
    LengthLabel->setGeometry(12, 16, 56, 16);
    LengthEdit = new QLineEdit(this);
    LengthEdit->setObjectName("LengthEdit");
    LengthEdit->setGeometry(72, 12, 96, 22);
    UnitComboBox = new QComboBox(this);
    UnitComboBox->setObjectName("UnitComboBox");
    UnitComboBox->setGeometry(176, 12, 64, 22);
    for (int i = 0; i < kUnitCount; ++i) UnitComboBox->addItem(QString::fromUtf8(LengthUnitNames[i]));
    OkBtn = new QPushButton("OK", this);
    OkBtn->setObjectName("OkBtn");
    OkBtn->setGeometry(84, 48, 75, 25);
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");
    CancelBtn->setGeometry(166, 48, 75, 25);
    setFixedSize(252, 84);
    SetCaption("Enter line length");

    // Only typed text is read back: the shown text is rounded to 3 decimals
    // of the unit and would round the length itself.
    OnCommit(LengthEdit, [this] {
        if (LengthEdit->isModified()) LengthEditExit();
    });
    Bind(UnitComboBox, &QComboBox::activated, this, [this](int) { RunGuarded([this] { UnitComboBoxChange(); }); });
    Bind(OkBtn, &QPushButton::clicked, this, [this](bool) {
        // The typed length counts even when Enter was never pressed.
        RunGuarded([this] {
            if (LengthEdit->isModified()) LengthEditExit();
            SetModalResult(mrOk);
        });
    });
    Bind(CancelBtn, &QPushButton::clicked, this, [this](bool) { SetModalResult(mrCancel); });
}

void TSetDistanceSampleForm::FormCreate()
{
    WindowRegistry.SetLanguageWindow(LanguageWindow::SetDistanceSample, this, [this] { ApplyLanguage(); });
    WindowRegistry.Main.LineLength = [this](float millimetres) -> std::optional<float> {
        // Stored before ShowModal, because FormShow fills the edit from it. It is not clamped
        // here, so a length confirmed without editing comes back exactly as it was given.
        Length = millimetres;
        if (ShowModal() != mrOk) return std::nullopt;
        return Length;
    };
}

// The callback holds this form's address, so it must go when the form does.
void TSetDistanceSampleForm::FormDestroy() { WindowRegistry.Main.LineLength = nullptr; }

void TSetDistanceSampleForm::ApplyLanguage()
{
    SetCaption(LanguageText(5300005));
    LengthLabel->setText(QString::fromStdString(LanguageText(5301015)));
    LengthEdit->setToolTip(QString::fromStdString(LanguageText(5301016)));
    CancelBtn->setText(QString::fromStdString(LanguageText(5301023)));
    const QSignalBlocker quiet(UnitComboBox);
    UnitComboBox->clear();
    for (int i = 0; i < kUnitCount; ++i) UnitComboBox->addItem(QString::fromUtf8(LengthUnitNames[i]));
    // clear() drops the selection, so the unit in use is chosen again once the names are back.
    UnitComboBox->setCurrentIndex(Unit);
}

void TSetDistanceSampleForm::Refresh()
{
    const QSignalBlocker quiet(UnitComboBox);
    UnitComboBox->setCurrentIndex(Unit);
    // setText also clears the edit's modified flag, so this rounded text is not read back by a
    // later commit or OK.
    LengthEdit->setText(QString::fromStdString(FloatToText(ConvertLength(Length, luMillimetre, Unit), 3)));
    OkBtn->setEnabled(true);
}

void TSetDistanceSampleForm::LengthEditExit()
{
    float typed = 0;
    if (!TryTextToFloat(LengthEdit->text().toStdString(), typed)) return RefuseText(LengthEdit);
    // Clamped after the conversion, so the limits are the same in any unit: with metres chosen,
    // 500 becomes 500000 mm and is cut to 100000 mm, which is 100 m.
    Length = ClampFloat(ConvertLength(typed, Unit, luMillimetre), kShortest, kLongest);
    Refresh();
}

void TSetDistanceSampleForm::UnitComboBoxChange()
{
    const int index = UnitComboBox->currentIndex();
    if (index >= 0 && index < kUnitCount) Unit = byte(index);
    Refresh();
}
