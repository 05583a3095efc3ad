/*
 * Edits one range entry in a modal dialog: the caller fills Range and the counts, the user picks
 * and types, and the result is read back from Range. Each commit goes through AnyComboBoxChange or
 * AnyEditExit, which change Range alone, and RefreshControls then rewrites the controls from it.
 * Limits are held in Celsius and converted only on the way in and out. A negative index or FLT_MAX
 * marks a value still missing, and OK stays disabled while one is left.
 */
#include "device/RangeParamsForm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>
#include <cfloat>

#include "core/settings/Preferences.h"
#include "core/text/NumberFormat.h"
#include "core/text/Units.h"
#include "platform/forms/EditCommit.h"
#include "platform/forms/Guard.h"

TRangeParamsForm* RangeParamsForm = nullptr;

namespace {

// The lower bound for a value below it, else the smaller of the value and
// the upper bound (also when the bounds cross).
float ClampLimit(float v, float low, float high) { return v < low ? low : std::min(v, high); }

byte Unit() { return Preferences.GeneralPrefs.TempUnit; }

}  // namespace

// These are the markers that RefreshControls tests for: a negative index and FLT_MAX both count as
// not yet given.
VDeviceParams::RangeInfo ResetRangeInfo() { return {-1, -1, FLT_MAX, FLT_MAX}; }

TRangeParamsForm::TRangeParamsForm()
{
    setObjectName("RangeParamsForm");
    SetCaption("Range Params");
    RangeComboBox = new QComboBox(this);
    LensComboBox = new QComboBox(this);
    TMinEdit = new QLineEdit(this);
    TMaxEdit = new QLineEdit(this);
    TMinUnitLabel = new QLabel(this);
    TMaxUnitLabel = new QLabel(this);
    MissingLabel = new QLabel(this);
    MissingLabel->setObjectName("MissingLabel");
    MissingLabel->setWordWrap(true);
    OkBtn = new QPushButton("OK", this);
    OkBtn->setObjectName("OkBtn");
    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Range:", this), 0, 0);
    grid->addWidget(RangeComboBox, 0, 1);
    grid->addWidget(new QLabel("Lens:", this), 1, 0);
    grid->addWidget(LensComboBox, 1, 1);
    grid->addWidget(new QLabel("Min. Temp.:", this), 2, 0);
    grid->addWidget(TMinEdit, 2, 1);
    grid->addWidget(TMinUnitLabel, 2, 2);
    grid->addWidget(new QLabel("Max. Temp.:", this), 3, 0);
    grid->addWidget(TMaxEdit, 3, 1);
    grid->addWidget(TMaxUnitLabel, 3, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(MissingLabel);
    layout->addLayout(buttons);

    // The activated signal comes only from a choice by the user, so setCurrentIndex in
    // RefreshControls does not call back into the handler.
    for (QComboBox* box : {RangeComboBox, LensComboBox})
        QObject::connect(box, &QComboBox::activated, [this, box] { RunGuarded([this, box] { AnyComboBoxChange(box); }); });
    for (QLineEdit* edit : {TMinEdit, TMaxEdit}) OnCommit(edit, [this, edit] { AnyEditExit(edit); });
    QObject::connect(OkBtn, &QPushButton::clicked, [this] { SetModalResult(mrOk); });
    QObject::connect(CancelBtn, &QPushButton::clicked, [this] { SetModalResult(mrCancel); });
}

// The lists are rebuilt at every showing because the caller may have changed the counts. Items
// read 1 to n while Range holds the zero-based position, so RangeIdx 2 shows as "3".
void TRangeParamsForm::FormShow()
{
    RangeComboBox->clear();
    for (int i = 1; i <= RangeCount; ++i) RangeComboBox->addItem(QString::number(i));
    LensComboBox->clear();
    for (int i = 1; i <= LensCount; ++i) LensComboBox->addItem(QString::number(i));
    RefreshControls();
}

void TRangeParamsForm::FormCloseQuery(bool& canClose)
{
    // Only OK on a new entry is checked; Cancel and the editing of an existing entry close freely.
    // Defined is tested before it is called, since calling an empty std::function throws.
    if (ModalResult() != mrOk || !NewMode || !Defined || !Defined(Range)) return;
    Services().Messages().MessageBox("Range already defined !", "QUIRN", MB_OK | MB_ICONSTOP);
    canClose = false;
}

void TRangeParamsForm::RefreshControls()
{
    // A unit number of 3 or more would read past the known names, so it falls back to the first
    // one.
    const QString symbol = QString::fromUtf8(TemperatureUnitNames[Unit() < 3 ? Unit() : 0]);
    TMinUnitLabel->setText(symbol);
    TMaxUnitLabel->setText(symbol);
    RangeComboBox->setEnabled(NewMode);
    LensComboBox->setEnabled(NewMode);
    // An index beyond the list leaves the box blank instead of selecting a wrong item.
    RangeComboBox->setCurrentIndex(Range.RangeIdx < RangeComboBox->count() ? Range.RangeIdx : -1);
    LensComboBox->setCurrentIndex(Range.LensIdx < LensComboBox->count() ? Range.LensIdx : -1);
    TMinEdit->setText(QString::fromStdString(TemperatureToText(Range.TMin, Unit(), 1, false)));
    TMaxEdit->setText(QString::fromStdString(TemperatureToText(Range.TMax, Unit(), 1, false)));
    // The hints are gathered from Range and not from the texts, so the message and the state of OK
    // always agree.
    QStringList missing;
    if (Range.RangeIdx < 0) missing << "Choose a range.";
    if (Range.LensIdx < 0) missing << "Choose a lens.";
    if (Range.TMin == FLT_MAX) missing << "Type the minimum temperature.";
    if (Range.TMax == FLT_MAX) missing << "Type the maximum temperature.";
    OkBtn->setEnabled(missing.isEmpty());
    MissingLabel->setText(missing.join(' '));
    MissingLabel->setVisible(!missing.isEmpty());
}

void TRangeParamsForm::AnyComboBoxChange(QComboBox* box)
{
    // The reference picks the field to change, so that one handler serves both boxes.
    std::int32_t& index = box == RangeComboBox ? Range.RangeIdx : Range.LensIdx;
    if (index != box->currentIndex()) index = box->currentIndex();
    RefreshControls();
}

void TRangeParamsForm::AnyEditExit(QLineEdit* edit)
{
    float typed = 0;
    // A text that is not a number leaves Range as it was.
    if (!TryTextToFloat(edit->text().toStdString(), typed)) return RefuseText(edit);
    // The bounds below are in Celsius, so the conversion must come first. The two limits stay at
    // least 10 degrees apart: with TMax at 150, a typed minimum of 145 becomes 140, and one of
    // -300 becomes -200.
    const float celsius = ConvertTemperature(typed, Unit(), tuCelsius);
    // While the other limit has no value, the far end of the scale stands
    // for it: a maximum typed first is kept, not dropped against the
    // marker, and a minimum typed first leaves room for a maximum.
    if (edit == TMinEdit)
        Range.TMin = ClampLimit(celsius, -200.0f, (Range.TMax == FLT_MAX ? 2000.0f : Range.TMax) - 10.0f);
    else
        Range.TMax = ClampLimit(celsius, (Range.TMin == FLT_MAX ? -200.0f : Range.TMin) + 10.0f, 2000.0f);
    // Writing the fields again shows the limit as it was stored, which may differ from what was
    // typed.
    RefreshControls();
}
