/*
 * Collects six calibration values in Values through a modal dialog. Each committed edit goes to
 * AnyEditExit, which parses the text, bounds it and stores it in the one matching field, or stores
 * the "no value" marker for an empty text. RefreshControls then rewrites every field from Values
 * and enables OK only when Values is complete. Nothing resets Values here, so a new showing starts
 * from the last entries.
 */
#include "device/RecalcCalibParamsForm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/text/NumberFormat.h"
#include "core/text/Units.h"
#include "platform/base/Numeric.h"
#include "platform/forms/EditCommit.h"

TRecalcCalibParamsForm* RecalcCalibParamsForm = nullptr;

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Always Celsius, whatever unit the user prefers; AnyEditExit likewise stores typed temperatures
// without converting them.
QString TempText(float celsius) { return Q(TemperatureToText(celsius, tuCelsius, 1, false)); }

// The marker shows as an empty field, and AnyEditExit turns an empty field back into the marker,
// so an unset value survives a refresh.
QString IntText(std::int32_t v) { return v == NoCalibInt ? QString() : QString::number(v); }

// An entry held to low..high: strictly below low gives lowValue, above high gives highValue.
float Bounded(float v, float low, float lowValue, float high, float highValue)
{
    return v < low ? lowValue : v > high ? highValue : v;
}

}  // namespace

TRecalcCalibParamsForm::TRecalcCalibParamsForm()
{
    setObjectName("RecalcCalibParamsForm");
    SetCaption("Recalc Calib Params");
    TempLabel = new QLabel(this);
    ADCLabel = new QLabel("ADC result", this);
    TUnitLabel = new QLabel(this);
    // Makes one entry field and binds its commit. The pointer is captured by value because the
    // local variable is gone by the time the user types, and AnyEditExit uses it to tell the
    // fields apart.
    const auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setFixedWidth(80);
        OnCommit(e, [this, e] { AnyEditExit(e); });
        return e;
    };
    Temp1Edit = edit("Temp1Edit");
    ADC1Edit = edit("ADC1Edit");
    Temp2Edit = edit("Temp2Edit");
    ADC2Edit = edit("ADC2Edit");
    TAmbEdit = edit("TAmbEdit");
    EmisEdit = edit("EmisEdit");
    OkBtn = new QPushButton("OK", this);
    OkBtn->setObjectName("OkBtn");
    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");

    auto* grid = new QGridLayout;
    grid->addWidget(TempLabel, 0, 1);
    grid->addWidget(ADCLabel, 0, 2);
    grid->addWidget(new QLabel("First calibration point:", this), 1, 0);
    grid->addWidget(Temp1Edit, 1, 1);
    grid->addWidget(ADC1Edit, 1, 2);
    grid->addWidget(new QLabel("Second calibration point:", this), 2, 0);
    grid->addWidget(Temp2Edit, 2, 1);
    grid->addWidget(ADC2Edit, 2, 2);
    grid->addWidget(new QLabel("Ambient temperature:", this), 3, 0);
    grid->addWidget(TAmbEdit, 3, 1);
    grid->addWidget(TUnitLabel, 3, 2);
    grid->addWidget(new QLabel("Black body emissivity:", this), 4, 0);
    grid->addWidget(EmisEdit, 4, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    QObject::connect(OkBtn, &QPushButton::clicked, [this] { SetModalResult(mrOk); });
    QObject::connect(CancelBtn, &QPushButton::clicked, [this] { SetModalResult(mrCancel); });
}

// The unit captions are fixed to match TempText, which formats in Celsius only.
void TRecalcCalibParamsForm::FormCreate()
{
    TempLabel->setText("Temp. [°C]");
    TUnitLabel->setText("°C");
}

void TRecalcCalibParamsForm::FormShow() { RefreshControls(); }

void TRecalcCalibParamsForm::RefreshControls()
{
    Temp1Edit->setText(TempText(Values.T1));
    ADC1Edit->setText(IntText(Values.ADC1));
    Temp2Edit->setText(TempText(Values.T2));
    ADC2Edit->setText(IntText(Values.ADC2));
    TAmbEdit->setText(TempText(Values.TAmb));
    EmisEdit->setText(Q(FloatToText(Values.Emis, 3)));
    // Checked after every commit, so clearing a single field disables OK again.
    OkBtn->setEnabled(Values.Complete());
}

void TRecalcCalibParamsForm::AnyEditExit(QLineEdit* edit)
{
    // Trimming makes a field of blanks count as empty, which clears the value instead of being
    // refused as a bad number.
    const std::string text = edit->text().trimmed().toStdString();
    const bool empty = text.empty();
    float v = 0;
    // A refused text returns before any field is touched, so the earlier value stays.
    if (!empty && !TryTextToFloat(text, v)) return RefuseText(edit);
    // The number is bounded before it is cut to an integer, which keeps the conversion in range:
    // 70000 gives 65535, -3 gives 0 and 1234.9 gives 1234.
    const auto signal = [&](std::int32_t& field) {
        field = empty ? NoCalibInt : TruncToInt(Bounded(v, 0, 0, 65535, 65535));
    };
    // Values outside the range move to the nearer end: a first temperature of 2000 becomes 1500,
    // and an emissivity of 0.05 becomes 0.1.
    const auto value = [&](float& field, float low, float high) {
        field = empty ? NoCalibFloat : Bounded(v, low, low, high, high);
    };
    if (edit == Temp1Edit)
        value(Values.T1, -20, 1500);
    else if (edit == ADC1Edit)
        signal(Values.ADC1);
    else if (edit == Temp2Edit)
        value(Values.T2, -20, 1500);
    else if (edit == ADC2Edit)
        signal(Values.ADC2);
    else if (edit == TAmbEdit)
        value(Values.TAmb, -20, 100);
    else if (edit == EmisEdit)
        value(Values.Emis, 0.1f, 1);
    // Shows the stored value in place of the typed one, for example after bounding.
    RefreshControls();
}
