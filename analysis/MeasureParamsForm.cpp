#include "analysis/MeasureParamsForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cfloat>
#include <tuple>

#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "core/text/Log.h"
#include "core/text/NumberFormat.h"
#include "core/text/NumericHelpers.h"
#include "core/text/Units.h"
#include "platform/forms/EditCommit.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Services.h"
#include "view/WindowRegistry.h"

TMeasureParamsForm* MeasureParamsForm = nullptr;

namespace {

constexpr float kEmisLowest = 0.05f, kEmisHighest = 1.0f;
constexpr float kDistLowest = 0.1f, kDistHighest = 10000.0f;  // metres
constexpr float kTempLowest = -20.0f, kTempHighest = 65.0f;
constexpr float kHumLowest = 0.05f, kHumHighest = 0.95f;

QString Q(const std::string& s) { return QString::fromStdString(s); }

byte TempUnit() { return Preferences.GeneralPrefs.TempUnit < 3 ? Preferences.GeneralPrefs.TempUnit : byte(tuCelsius); }
// A distance in pixels means nothing: the distance is typed in millimetres then.
byte DistanceUnit() { return Preferences.GeneralPrefs.DistUnit < luPixel ? Preferences.GeneralPrefs.DistUnit : 0; }

}  // namespace

TMeasureParamsForm::TMeasureParamsForm()
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    auto row = [this](const char* labelName, const char* text, const char* editName, int y, QLabel** label) {
        *label = new QLabel(text, this);
        (*label)->setObjectName(labelName);
        (*label)->setGeometry(8, y + 3, 120, 16);
        auto* e = new QLineEdit(this);
        e->setObjectName(editName);
        e->setGeometry(132, y, 72, 22);
        return e;
    };
    auto unit = [this](const char* name, int y) {
        auto* l = new QLabel(this);
        l->setObjectName(name);
        l->setGeometry(210, y + 3, 44, 16);
        return l;
    };
    EmisEdit = row("EmisLabel", "Emissivity:", "EmisEdit", 8, &EmisLabel);
    DistEdit = row("DistLabel", "Distance:", "DistEdit", 34, &DistLabel);
    DistUnitLabel = unit("DistUnitLabel", 34);
    TAmbEdit = row("TAmbLabel", "Ambient temperature:", "TAmbEdit", 60, &TAmbLabel);
    TAmbUnitLabel = unit("TAmbUnitLabel", 60);
    TAtmEdit = row("TAtmLabel", "Atmosphere temperature:", "TAtmEdit", 86, &TAtmLabel);
    TAtmUnitLabel = unit("TAtmUnitLabel", 86);
    RHumEdit = row("RHumLabel", "Relative humidity:", "RHumEdit", 112, &RHumLabel);
    RHumUnitLabel = unit("RHumUnitLabel", 112);
    RHumUnitLabel->setText("[%RH]");
    DefaultBtn = new QPushButton("Default", this);
    DefaultBtn->setObjectName("DefaultBtn");
    DefaultBtn->setGeometry(8, 146, 75, 25);
    OkBtn = new QPushButton("OK", this);
    OkBtn->setObjectName("OkBtn");
    OkBtn->setDefault(true);
    OkBtn->setGeometry(98, 146, 75, 25);
    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");
    CancelBtn->setGeometry(180, 146, 75, 25);
    setFixedSize(262, 180);
    SetCaption("Measurement parameters");

    for (QLineEdit* e : {EmisEdit, DistEdit, TAmbEdit, TAtmEdit, RHumEdit})
        OnCommit(e, [this, e] {
            if (e->isModified()) AnyEditExit(e);
        });
    Bind(DefaultBtn, &QPushButton::clicked, this, [this](bool) { DefaultBtnClick(); });
    Bind(OkBtn, &QPushButton::clicked, this, [this](bool) { SetModalResult(mrOk); });
    Bind(CancelBtn, &QPushButton::clicked, this, [this](bool) { SetModalResult(mrCancel); });
}

void TMeasureParamsForm::FormCreate()
{
    WindowRegistry.SetLanguageWindow(LanguageWindow::MeasureParams, this, [this] { ApplyLanguage(); });
    WindowRegistry.Main.MeasureParams = [this](VMeasureParams& params) {
        Params = params;
        if (ShowModal() != mrOk) return false;
        params = Params;
        return true;
    };
}

void TMeasureParamsForm::FormDestroy() { WindowRegistry.Main.MeasureParams = nullptr; }

void TMeasureParamsForm::ApplyLanguage()
{
    SetCaption(LanguageText(5600005));
    DefaultBtn->setText(Q(LanguageText(5601013)));
    DefaultBtn->setToolTip(Q(LanguageText(5601014)));
    OkBtn->setText(Q(LanguageText(5601023)));
    CancelBtn->setText(Q(LanguageText(5601033)));
    const std::tuple<QLabel*, QLineEdit*, int> rows[] = {{EmisLabel, EmisEdit, 5602015},
                                                         {DistLabel, DistEdit, 5602025},
                                                         {TAmbLabel, TAmbEdit, 5602035},
                                                         {TAtmLabel, TAtmEdit, 5602045},
                                                         {RHumLabel, RHumEdit, 5602055}};
    for (const auto& [label, edit, id] : rows) {
        label->setText(Q(LanguageText(id)));
        edit->setToolTip(Q(LanguageText(id + 1)));
    }
}

void TMeasureParamsForm::RefreshParams()
{
    WriteLog("MeasureParamsForm->RefreshParams()");
    const byte tu = TempUnit(), lu = DistanceUnit();
    EmisEdit->setText(Q(FloatToText(Params.Emis, 3)));
    DistEdit->setText(Params.Dist == FLT_MAX ? QString() : Q(LengthToText(Params.Dist * 1000.0f, lu, -1, false)));
    DistUnitLabel->setText("[" + QString::fromUtf8(LengthUnitNames[lu]) + "]");
    TAmbEdit->setText(Q(TemperatureToText(Params.TAmb, tu, 1, false)));
    TAtmEdit->setText(Q(TemperatureToText(Params.TAtm, tu, 1, false)));
    const QString temperature = "[" + QString::fromUtf8(TemperatureUnitNames[tu]) + "]";
    TAmbUnitLabel->setText(temperature);
    TAtmUnitLabel->setText(temperature);
    RHumEdit->setText(Params.RHum == FLT_MAX ? QString() : Q(FloatToText(Params.RHum * 100.0f, 0)));
    for (QLineEdit* e : {EmisEdit, DistEdit, TAmbEdit, TAtmEdit, RHumEdit}) e->setModified(false);
}

void TMeasureParamsForm::AnyEditExit(QLineEdit* edit)
{
    float v = 0;
    if (!TryTextToFloat(edit->text().toStdString(), v)) {
        Services().System().Beep();
    } else if (edit == EmisEdit) {
        Params.Emis = ClampFloat(v, kEmisLowest, kEmisHighest);
    } else if (edit == DistEdit) {
        const float metres = ClampFloat(ConvertLength(v, DistanceUnit(), luMetre), kDistLowest, kDistHighest);
        // The pixel grows with the distance; without a known old distance
        // there is nothing to grow from.
        const float old = Params.Dist;
        if (old > 0 && old != FLT_MAX && Params.Scale != FLT_MAX) Params.Scale *= metres / old;
        Params.Dist = metres;
    } else if (edit == TAmbEdit || edit == TAtmEdit) {
        const float celsius = ClampFloat(ConvertTemperature(v, TempUnit(), tuCelsius), kTempLowest, kTempHighest);
        (edit == TAmbEdit ? Params.TAmb : Params.TAtm) = celsius;
    } else if (edit == RHumEdit) {
        Params.RHum = ClampFloat(v * 0.01f, kHumLowest, kHumHighest);
    }
    RefreshParams();
}

void TMeasureParamsForm::DefaultBtnClick()
{
    Params.Emis = 0.95f;
    Params.Dist = 1.0f;
    Params.TAmb = 20.0f;
    Params.TAtm = 20.0f;
    Params.RHum = 0.5f;
    RefreshParams();
}
