/*
 * Lets the user enter one calibration point by hand or take its signal and temperatures from the
 * camera dialog. The caller sets Index, and Point when editing, before showing the form, and reads
 * Point back after OK. Entries go into Point as they are committed, and RefreshControls then
 * rewrites the edits from it.
 */
#include "device/CalibPointForm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/text/NumberFormat.h"
#include "core/text/NumericHelpers.h"
#include "core/text/Units.h"
#include "device/CPointFromDeviceForm.h"
#include "platform/forms/EditCommit.h"
#include "platform/forms/Guard.h"

// Starts as null; the calibration editor tests it before opening the dialog.
TCalibPointForm* CalibPointForm = nullptr;

TCalibPointForm::TCalibPointForm()
{
    setObjectName("CalibPointForm");
    SetCaption("CalibPointForm");
    IndexPanel = new QLabel(this);
    QFont bold = IndexPanel->font();
    bold.setBold(true);
    IndexPanel->setFont(bold);
    TempEdit = new QLineEdit(this);
    TempUnitLabel = new QLabel(this);
    ADCEdit = new QLineEdit(this);
    BitBtn1 = new QPushButton("Pobierz z kamery", this);
    OkBtn = new QPushButton("OK", this);
    OkBtn->setObjectName("OkBtn");
    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Index:", this), 0, 0);
    grid->addWidget(IndexPanel, 0, 1);
    grid->addWidget(new QLabel("Temperature:", this), 1, 0);
    grid->addWidget(TempEdit, 1, 1);
    grid->addWidget(TempUnitLabel, 1, 2);
    grid->addWidget(new QLabel("ADC Value:", this), 2, 0);
    grid->addWidget(ADCEdit, 2, 1);
    grid->addWidget(BitBtn1, 2, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    for (QLineEdit* edit : {TempEdit, ADCEdit}) OnCommit(edit, [this, edit] { AnyEditExit(edit); });
    QObject::connect(BitBtn1, &QPushButton::clicked, [this] { RunGuarded([this] { BitBtn1Click(); }); });
    // Nothing is gathered here, because committed entries are already in Point.
    QObject::connect(OkBtn, &QPushButton::clicked, [this] { SetModalResult(mrOk); });
    QObject::connect(CancelBtn, &QPushButton::clicked, [this] { SetModalResult(mrCancel); });
}

void TCalibPointForm::FormCreate()
{
    Index = 0;
    TempUnitLabel->setText("°C");
}

void TCalibPointForm::FormShow() { RefreshControls(); }

void TCalibPointForm::RefreshControls()
{
    IndexPanel->setText(QString::number(Index));
    TempEdit->setText(QString::fromStdString(TemperatureToText(Point.Temp, tuCelsius, 1, false)));
    ADCEdit->setText(QString::number(Point.ADC));
}

// Parses the edit that was committed and clamps it: 2500 degrees becomes 2000 and an ADC of 70000
// becomes 65535. Text that does not parse is refused and Point keeps its value.
void TCalibPointForm::AnyEditExit(QLineEdit* edit)
{
    const std::string text = edit->text().toStdString();
    float temp = 0;
    int adc = 0;
    if (edit == TempEdit && TryTextToFloat(text, temp))
        Point.Temp = ClampFloat(temp, -100, 2000);
    else if (edit == ADCEdit && TryTextToInt(text, adc))
        Point.ADC = ClampInt(adc, 0, 65535);
    else
        return RefuseText(edit);
    // Shows the value as stored, after clamping.
    RefreshControls();
}

void TCalibPointForm::BitBtn1Click()
{
    // Cancelling the camera dialog leaves Point as it was.
    if (CPointFromDeviceForm && CPointFromDeviceForm->ShowModal() == mrOk) {
        const auto& r = CPointFromDeviceForm->Result;
        // The difference is signed and 16384 stands for zero: a difference of -100 gives 16284.
        // Temp is not touched and remains for the user to enter.
        Point.ADC = r.Difference + 16384;
        Point.TSht = r.TSht;
        Point.TOpt = r.TOpt;
        Point.TCas = r.TCas;
    }
    RefreshControls();
}
