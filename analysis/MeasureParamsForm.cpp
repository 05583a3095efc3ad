/*
 * Runs the modal editing of one set of measurement parameters. The function that FormCreate places
 * in WindowRegistry.Main fills Params, shows the window and hands Params back when the result is
 * mrOk. While the window is open, Params in stored units is the one source of truth: AnyEditExit
 * parses, converts and limits a committed text into it, and RefreshParams then rewrites the edits
 * from it. The controls are built once with English texts; ApplyLanguage replaces these and lets
 * Arrange compute the layout again.
 */
#include "analysis/MeasureParamsForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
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
#include "platform/forms/TitleBar.h"
#include "view/WindowRegistry.h"

TMeasureParamsForm* MeasureParamsForm = nullptr;

namespace {

// The ranges a loaded thermogram's values are kept in too.
constexpr float kEmisLowest = VMeasureParams::EmisLowest, kEmisHighest = VMeasureParams::EmisHighest;
// Metres. The limits apply to the stored unit, so a typed value has to be converted before it is
// clamped.
constexpr float kDistLowest = VMeasureParams::DistLowest, kDistHighest = VMeasureParams::DistHighest;
constexpr float kTempLowest = VMeasureParams::TempLowest, kTempHighest = VMeasureParams::TempHighest;
// A fraction, not the percentage that the edit shows.
constexpr float kHumLowest = VMeasureParams::HumLowest, kHumHighest = VMeasureParams::HumHighest;

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A preference outside 0..2 falls back to Celsius, because the result is used as an index into
// TemperatureUnitNames.
byte TempUnit() { return Preferences.GeneralPrefs.TempUnit < 3 ? Preferences.GeneralPrefs.TempUnit : byte(tuCelsius); }
// A distance in pixels means nothing: the distance is typed in millimetres then.
byte DistanceUnit() { return Preferences.GeneralPrefs.DistUnit < luPixel ? Preferences.GeneralPrefs.DistUnit : 0; }

}  // namespace

// Creates the controls with their final y positions only; x positions and widths depend on the
// texts and come from Arrange.
TMeasureParamsForm::TMeasureParamsForm()
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    // Builds the caption and edit of one row and returns the edit, the caption going out through
    // the label pointer. The caption sits 3 pixels lower because Arrange makes it 16 high beside
    // an edit of 22: (22 - 16) / 2 = 3.
    auto row = [this](const char* labelName, const char* text, const char* editName, int y, QLabel** label) {
        *label = new QLabel(text, this);
        (*label)->setObjectName(labelName);
        (*label)->move(8, y + 3);
        auto* e = new QLineEdit(this);
        e->setObjectName(editName);
        e->move(0, y);
        return e;
    };
    auto unit = [this](const char* name, int y) {
        auto* l = new QLabel(this);
        l->setObjectName(name);
        l->move(0, y + 3);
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
    OkBtn = new QPushButton("OK", this);
    OkBtn->setObjectName("OkBtn");
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");
    SetCaption("Measurement parameters");
    // Has to come after all the controls are created, as it reads the texts and positions of them.
    Arrange();

    for (QLineEdit* e : {EmisEdit, DistEdit, TAmbEdit, TAtmEdit, RHumEdit})
        OnCommit(e, [this, e] {
            // An edit that was left without typing is skipped. Otherwise the rounded display text
            // would be read back and replace the more exact stored value.
            if (e->isModified()) AnyEditExit(e);
        });
    Bind(DefaultBtn, &QPushButton::clicked, this, [this](bool) { DefaultBtnClick(); });
    Bind(OkBtn, &QPushButton::clicked, this, [this](bool) { SetModalResult(mrOk); });
    Bind(CancelBtn, &QPushButton::clicked, this, [this](bool) { SetModalResult(mrCancel); });
}

// Lays the window out from the current texts, so it must run again after any caption changes. Of
// the old geometry it keeps just the y of the edits and unit labels.
void TMeasureParamsForm::Arrange()
{
    const QFontMetrics metrics = fontMetrics();
    int labels = 0;
    for (QLabel* label : {EmisLabel, DistLabel, TAmbLabel, TAtmLabel, RHumLabel})
        labels = std::max(labels, metrics.horizontalAdvance(label->text()));
    // Every unit a unit label may show.
    int units = metrics.horizontalAdvance(RHumUnitLabel->text());
    // All units are measured, not just the current ones, because RefreshParams changes the unit
    // texts without a new layout.
    for (const char* name : TemperatureUnitNames)
        units = std::max(units, metrics.horizontalAdvance("[" + QString::fromUtf8(name) + "]"));
    for (const char* name : LengthUnitNames)
        units = std::max(units, metrics.horizontalAdvance("[" + QString::fromUtf8(name) + "]"));
    // Margin, captions, gap, then the 72-pixel edit and another gap. With captions 120 wide, editX
    // is 134 and unitX is 212.
    const int editX = 8 + labels + 6, unitX = editX + 72 + 6;
    int buttons = 0;
    // The three buttons share one width: the widest text plus 16 pixels of padding, but at least
    // 75.
    for (QPushButton* button : {DefaultBtn, OkBtn, CancelBtn})
        buttons = std::max({buttons, 75, metrics.horizontalAdvance(button->text()) + 16});
    // The widest of the rows, the button line and the title decides. With unitX 212, units of 40
    // and buttons of 75, the rows need 260 and the buttons 256. The 15 is the 7-pixel gap between
    // OK and Cancel plus 8 between Default and OK.
    const int width = std::max({unitX + units + 8, 8 + 3 * buttons + 15 + 8, TitleBarWidth(*this)});
    const std::tuple<QLabel*, QLineEdit*, QLabel*> rows[] = {{EmisLabel, EmisEdit, nullptr},
                                                             {DistLabel, DistEdit, DistUnitLabel},
                                                             {TAmbLabel, TAmbEdit, TAmbUnitLabel},
                                                             {TAtmLabel, TAtmEdit, TAtmUnitLabel},
                                                             {RHumLabel, RHumEdit, RHumUnitLabel}};
    for (const auto& [label, edit, unit] : rows) {
        label->resize(labels, 16);
        edit->setGeometry(editX, edit->y(), 72, 22);
        // Emissivity has no unit, so its row carries a null pointer here.
        if (unit) unit->setGeometry(unitX, unit->y(), units, 16);
    }
    DefaultBtn->setGeometry(8, 146, buttons, 25);
    CancelBtn->setGeometry(width - 8 - buttons, 146, buttons, 25);
    // Placed relative to Cancel, which therefore has to be positioned first.
    OkBtn->setGeometry(CancelBtn->x() - 7 - buttons, 146, buttons, 25);
    setFixedSize(width, 180);
}

void TMeasureParamsForm::FormCreate()
{
    WindowRegistry.SetLanguageWindow(LanguageWindow::MeasureParams, this, [this] { ApplyLanguage(); });
    // Takes the caller's parameters by reference and writes to them only after OK. Any other
    // result returns false and leaves them untouched, although Params may have been edited by
    // then.
    WindowRegistry.Main.MeasureParams = [this](VMeasureParams& params) {
        // Must precede ShowModal, since FormShow fills the edits from Params.
        Params = params;
        if (ShowModal() != mrOk) return false;
        params = Params;
        return true;
    };
}

// The registered function captures this form, so it must not outlive it.
void TMeasureParamsForm::FormDestroy() { WindowRegistry.Main.MeasureParams = nullptr; }

void TMeasureParamsForm::ApplyLanguage()
{
    SetCaption(LanguageText(5600005));
    DefaultBtn->setText(Q(LanguageText(5601013)));
    DefaultBtn->setToolTip(Q(LanguageText(5601014)));
    OkBtn->setText(Q(LanguageText(5601023)));
    CancelBtn->setText(Q(LanguageText(5601033)));
    // Each number is the caption's text id, and the edit's tooltip is the id after it: 5602015 is
    // the emissivity caption and 5602016 its hint.
    const std::tuple<QLabel*, QLineEdit*, int> rows[] = {{EmisLabel, EmisEdit, 5602015},
                                                         {DistLabel, DistEdit, 5602025},
                                                         {TAmbLabel, TAmbEdit, 5602035},
                                                         {TAtmLabel, TAtmEdit, 5602045},
                                                         {RHumLabel, RHumEdit, 5602055}};
    for (const auto& [label, edit, id] : rows) {
        label->setText(Q(LanguageText(id)));
        edit->setToolTip(Q(LanguageText(id + 1)));
    }
    // The new captions have other widths, so the columns and the window are measured again.
    Arrange();
}

// Writes Params into the edits in the display units. The units are read from the preferences on
// each call, so a changed preference shows the next time the window opens.
void TMeasureParamsForm::RefreshParams()
{
    WriteLog("MeasureParamsForm->RefreshParams()");
    const byte tu = TempUnit(), lu = DistanceUnit();
    EmisEdit->setText(Q(FloatToText(Params.Emis, 3)));
    // FLT_MAX stands for an unknown distance and shows as an empty edit; it is tested first
    // because multiplying it would overflow. LengthToText is given millimetres, so 1.5 m goes in
    // as 1500.
    DistEdit->setText(Params.Dist == FLT_MAX ? QString() : Q(LengthToText(Params.Dist * 1000.0f, lu, -1, false)));
    DistUnitLabel->setText("[" + QString::fromUtf8(LengthUnitNames[lu]) + "]");
    TAmbEdit->setText(Q(TemperatureToText(Params.TAmb, tu, 1, false)));
    TAtmEdit->setText(Q(TemperatureToText(Params.TAtm, tu, 1, false)));
    const QString temperature = "[" + QString::fromUtf8(TemperatureUnitNames[tu]) + "]";
    TAmbUnitLabel->setText(temperature);
    TAtmUnitLabel->setText(temperature);
    // Shown as a whole percentage, 0.5 as 50, and left empty when unknown.
    RHumEdit->setText(Params.RHum == FLT_MAX ? QString() : Q(FloatToText(Params.RHum * 100.0f, 0)));
    // Text set by the program must not count as typed, or the commit handler would read it back.
    for (QLineEdit* e : {EmisEdit, DistEdit, TAmbEdit, TAtmEdit, RHumEdit}) e->setModified(false);
}

// Text that does not parse is refused before Params is touched, so the previous value survives.
void TMeasureParamsForm::AnyEditExit(QLineEdit* edit)
{
    float v = 0;
    if (!TryTextToFloat(edit->text().toStdString(), v)) {
        return RefuseText(edit);
    } else if (edit == EmisEdit) {
        Params.Emis = ClampFloat(v, kEmisLowest, kEmisHighest);
    } else if (edit == DistEdit) {
        const float metres = ClampFloat(ConvertLength(v, DistanceUnit(), luMetre), kDistLowest, kDistHighest);
        // The pixel grows with the distance; without a known old distance
        // there is nothing to grow from.
        const float old = Params.Dist;
        // Scale follows the distance in proportion: going from 1 m to 2.5 m multiplies it by 2.5.
        // The ratio uses the limited new value, and the test for old > 0 also keeps a zero from
        // being divided by.
        if (old > 0 && old != FLT_MAX && Params.Scale != FLT_MAX) Params.Scale *= metres / old;
        Params.Dist = metres;
    } else if (edit == TAmbEdit || edit == TAtmEdit) {
        // Limiting in Celsius gives the same bounds whichever unit was typed; 68 degrees
        // Fahrenheit is stored as 20.
        const float celsius = ClampFloat(ConvertTemperature(v, TempUnit(), tuCelsius), kTempLowest, kTempHighest);
        (edit == TAmbEdit ? Params.TAmb : Params.TAtm) = celsius;
    } else if (edit == RHumEdit) {
        // A typed 45 becomes 0.45 before the limits are applied.
        Params.RHum = ClampFloat(v * 0.01f, kHumLowest, kHumHighest);
    }
    // Shows the value as it was really stored, after limiting and rounding, and clears the
    // modified marks.
    RefreshParams();
}

// Sets the defaults in stored units: 1 m, 20 degrees Celsius and 50 % humidity. They go into the
// copy, so Cancel still discards them.
void TMeasureParamsForm::DefaultBtnClick()
{
    Params.Emis = 0.95f;
    Params.Dist = 1.0f;
    Params.TAmb = 20.0f;
    Params.TAtm = 20.0f;
    Params.RHum = 0.5f;
    RefreshParams();
}
