/*
 * Edits a low and a high alarm limit, with the outputs each one triggers, for the camera or for
 * the program. CameraConfig and ProgramLimits hold the state and the controls only mirror it: a
 * committed edit or a clicked box changes a copy, stores it if it differs, and has RefreshControls
 * redraw everything from the members. CameraAlarms selects which limits the edits work on and must
 * be set before the dialog shows. OK and Cancel only set the modal result; Cancel does not undo
 * changes already made to the members, so the caller has to discard them.
 */
#include "camera/AlarmsForm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "core/text/Units.h"
#include "platform/base/Locale.h"
#include "platform/forms/EditCommit.h"
#include "platform/forms/Guard.h"
#include "view/WindowRegistry.h"

TAlarmsForm* AlarmsForm = nullptr;

namespace {

// The limits a thermal camera can be given, degrees Celsius.
constexpr float kLowest = -32.0f;
// The range applies to the program's limits as well.
constexpr float kHighest = 1800.0f;

// Alarm type bits of a camera limit.
constexpr int kRelay = 1;
// The bits add up: 0 is no output, 1 relay, 2 sound and 3 both.
constexpr int kSound = 2;

// Read afresh on each use, so showing and parsing follow the current preference.
byte Unit() { return Preferences.GeneralPrefs.TempUnit; }

QString Text(int id) { return QString::fromStdString(LanguageText(id)); }

}  // namespace

// Works on a trimmed copy: " -12,5 " becomes "-12.5" and gives -12.5. Empty or blank text gives
// nothing.
std::optional<float> ParseLimitText(const std::string& text)
{
    std::string s = text;
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return std::nullopt;
    s = s.substr(first, s.find_last_not_of(" \t") - first + 1);
    // Digits, one sign in front and one decimal point only: no hexadecimal,
    // exponent, infinity or NaN that strtod would also take.
    int points = 0, digits = 0;
    // Both separators become a point and are counted, so "1,234.5" has two and is refused below. A
    // sign passes only at index 0, which after trimming is the first visible character.
    for (std::size_t i = 0; i < s.size(); ++i) {
        char& c = s[i];
        if (c == ',' || c == '.') {
            c = '.';
            ++points;
        } else if (c >= '0' && c <= '9') {
            ++digits;
        } else if (!((c == '-' || c == '+') && i == 0)) {
            return std::nullopt;
        }
    }
    // Refuses a lone "-" or "."; ".5" and "5." pass, as one digit is enough.
    if (digits == 0 || points > 1) return std::nullopt;
    // The C locale's point, whatever the program's locale says.
    if (const char point = LocaleDecimalPoint(); point != '.')
        for (char& c : s)
            if (c == '.') c = point;
    // strtod sets errno on a range error but never clears it, so an old value would make a good
    // number look bad.
    errno = 0;
    // No end pointer is needed: the loop above has already checked every character.
    const double v = std::strtod(s.c_str(), nullptr);
    if (errno != 0 || !std::isfinite(v)) return std::nullopt;
    return float(v);
}

TAlarmsForm::TAlarmsForm()
{
    WindowRegistry.SetLanguageWindow(LanguageWindow::Alarms, this, [this] { ApplyLanguage(); });
    setObjectName("AlarmsForm");
    SetCaption("Alarms");
    AlarmsLowLimitLabel = new QLabel("Low Limit:", this);
    AlarmsLowLimitEdit = new QLineEdit(this);
    AlarmsLowLimitUnitLabel = new QLabel(this);
    AlarmsHighLimitLabel = new QLabel("High Limit:", this);
    AlarmsHighLimitEdit = new QLineEdit(this);
    AlarmsHighLimitUnitLabel = new QLabel(this);
    AlarmsRelayLabel = new QLabel("Relay", this);
    AlarmsSoundLabel = new QLabel("Sound", this);
    AlarmsApplicationLabel = new QLabel("Application", this);
    AlarmsLowLimitRelayCB = new QCheckBox(this);
    AlarmsLowLimitSoundCB = new QCheckBox(this);
    AlarmsLowLimitApplicationCB = new QCheckBox(this);
    AlarmsHighLimitRelayCB = new QCheckBox(this);
    AlarmsHighLimitSoundCB = new QCheckBox(this);
    AlarmsHighLimitApplicationCB = new QCheckBox(this);
    OkBtn = new QPushButton("OK", this);
    OkBtn->setObjectName("OkBtn");
    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");

    auto* grid = new QGridLayout;
    grid->addWidget(AlarmsRelayLabel, 0, 3);
    grid->addWidget(AlarmsSoundLabel, 0, 4);
    grid->addWidget(AlarmsApplicationLabel, 0, 5);
    grid->addWidget(AlarmsLowLimitLabel, 1, 0);
    grid->addWidget(AlarmsLowLimitEdit, 1, 1);
    grid->addWidget(AlarmsLowLimitUnitLabel, 1, 2);
    grid->addWidget(AlarmsLowLimitRelayCB, 1, 3);
    grid->addWidget(AlarmsLowLimitSoundCB, 1, 4);
    grid->addWidget(AlarmsLowLimitApplicationCB, 1, 5);
    grid->addWidget(AlarmsHighLimitLabel, 2, 0);
    grid->addWidget(AlarmsHighLimitEdit, 2, 1);
    grid->addWidget(AlarmsHighLimitUnitLabel, 2, 2);
    grid->addWidget(AlarmsHighLimitRelayCB, 2, 3);
    grid->addWidget(AlarmsHighLimitSoundCB, 2, 4);
    grid->addWidget(AlarmsHighLimitApplicationCB, 2, 5);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    for (QLineEdit* edit : {AlarmsLowLimitEdit, AlarmsHighLimitEdit})
        OnCommit(edit, [this, edit] { AlarmsAnyEditExit(edit); });
    // clicked comes from the user only, while toggled would also fire on the setChecked calls in
    // RefreshControls and run the handler again. All six boxes share one handler, which tells them
    // apart by pointer.
    for (QCheckBox* box : {AlarmsLowLimitRelayCB, AlarmsLowLimitSoundCB, AlarmsLowLimitApplicationCB,
                           AlarmsHighLimitRelayCB, AlarmsHighLimitSoundCB, AlarmsHighLimitApplicationCB})
        QObject::connect(box, &QCheckBox::clicked, [this, box] { RunGuarded([this, box] { AlarmsAnyCBClick(box); }); });
    QObject::connect(OkBtn, &QPushButton::clicked, [this] { SetModalResult(mrOk); });
    QObject::connect(CancelBtn, &QPushButton::clicked, [this] { SetModalResult(mrCancel); });
}

// Each show rebuilds the controls, so members set by the caller beforehand are what the user sees.
void TAlarmsForm::FormShow() { RefreshControls(); }

// Writes to the controls only and never to the members, so it can be called after any change.
void TAlarmsForm::RefreshControls()
{
    const byte unit = Unit();
    const float low = CameraAlarms ? CameraConfig.LowLimit : ProgramLimits.Low;
    const float high = CameraAlarms ? CameraConfig.HighLimit : ProgramLimits.High;
    AlarmsLowLimitEdit->setText(QString::fromStdString(TemperatureToText(low, unit, 1, false)));
    AlarmsHighLimitEdit->setText(QString::fromStdString(TemperatureToText(high, unit, 1, false)));
    // An unknown unit falls back to the first name instead of reading past the table.
    const QString symbol = QString::fromUtf8(TemperatureUnitNames[unit < 3 ? unit : 0]);
    AlarmsLowLimitUnitLabel->setText(symbol);
    AlarmsHighLimitUnitLabel->setText(symbol);
    const struct {
        QCheckBox* box;
        int type;
        int bit;
    } cameraBoxes[] = {{AlarmsLowLimitRelayCB, CameraConfig.LowType, kRelay},
                       {AlarmsLowLimitSoundCB, CameraConfig.LowType, kSound},
                       {AlarmsHighLimitRelayCB, CameraConfig.HighType, kRelay},
                       {AlarmsHighLimitSoundCB, CameraConfig.HighType, kSound}};
    for (const auto& b : cameraBoxes) {
        b.box->setEnabled(CameraAlarms);
        // Type 3 ticks both boxes of its limit, type 1 only the relay. Comparing whole values, not
        // testing bits, leaves both boxes clear for a type outside 1 to 3. With the program's
        // limits being edited, the camera boxes are disabled and clear.
        b.box->setChecked(CameraAlarms && (b.type == b.bit || b.type == (kRelay | kSound)));
    }
    AlarmsLowLimitApplicationCB->setEnabled(true);
    AlarmsHighLimitApplicationCB->setEnabled(true);
    // The application boxes show the program's types in both modes, even while the edits show the
    // camera's limits.
    AlarmsLowLimitApplicationCB->setChecked(ProgramLimits.LowType != 0);
    AlarmsHighLimitApplicationCB->setChecked(ProgramLimits.HighType != 0);
}

void TAlarmsForm::AlarmsAnyEditExit(QLineEdit* edit)
{
    const std::optional<float> typed = ParseLimitText(edit->text().toStdString());
    // Text that does not parse leaves the members as they were.
    if (!typed) return RefuseText(edit);
    // Converted first and clamped second, because the bounds are in degrees Celsius: 2000 typed in
    // Celsius is stored as 1800.
    const float celsius = std::clamp(ConvertTemperature(*typed, Unit(), tuCelsius), kLowest, kHighest);
    const bool low = edit == AlarmsLowLimitEdit;
    if (CameraAlarms) {
        VAlarmsConfig copy = CameraConfig;
        (low ? copy.LowLimit : copy.HighLimit) = celsius;
        // An equal value returns before the refresh, so "20,0" typed over a stored 20 keeps its
        // comma.
        if (copy == CameraConfig) return;
        CameraConfig = copy;
    } else {
        AlarmLimits copy = ProgramLimits;
        (low ? copy.Low : copy.High) = celsius;
        if (copy == ProgramLimits) return;
        ProgramLimits = copy;
    }
    // Rewrites the edit from the stored value, so the user sees a limit that was clamped.
    RefreshControls();
}

// For the camera, each type is split into relay and sound flags, the clicked one is replaced and
// the type is put together again. With LowType 3, clearing the low relay box leaves 0 + 2 = 2,
// sound only.
void TAlarmsForm::AlarmsAnyCBClick(QCheckBox* box)
{
    bool changed = false;
    if (CameraAlarms) {
        bool relayLow = CameraConfig.LowType == kRelay || CameraConfig.LowType == (kRelay | kSound);
        bool soundLow = CameraConfig.LowType == kSound || CameraConfig.LowType == (kRelay | kSound);
        bool relayHigh = CameraConfig.HighType == kRelay || CameraConfig.HighType == (kRelay | kSound);
        bool soundHigh = CameraConfig.HighType == kSound || CameraConfig.HighType == (kRelay | kSound);
        const bool on = box->isChecked();
        if (box == AlarmsLowLimitRelayCB) relayLow = on;
        if (box == AlarmsLowLimitSoundCB) soundLow = on;
        if (box == AlarmsHighLimitRelayCB) relayHigh = on;
        if (box == AlarmsHighLimitSoundCB) soundHigh = on;
        VAlarmsConfig copy = CameraConfig;
        // The sum is at most 3, so the narrowing cast loses nothing.
        copy.LowType = std::int8_t((relayLow ? kRelay : 0) + (soundLow ? kSound : 0));
        copy.HighType = std::int8_t((relayHigh ? kRelay : 0) + (soundHigh ? kSound : 0));
        if (!(copy == CameraConfig)) {
            CameraConfig = copy;
            changed = true;
        }
    }
    // Outside the camera branch, because the application boxes are enabled in both modes. A click
    // on a camera box leaves this copy equal, and nothing is stored.
    AlarmLimits copy = ProgramLimits;
    if (box == AlarmsLowLimitApplicationCB) copy.LowType = box->isChecked() ? 1 : 0;
    if (box == AlarmsHighLimitApplicationCB) copy.HighType = box->isChecked() ? 1 : 0;
    if (!(copy == ProgramLimits)) {
        ProgramLimits = copy;
        changed = true;
    }
    if (changed) RefreshControls();
}

// Replaces the constructor's English texts. The unit labels are left out, as RefreshControls sets
// them from the preference.
void TAlarmsForm::ApplyLanguage()
{
    SetCaption(LanguageText(7400005));
    OkBtn->setText(Text(7401013));
    CancelBtn->setText(Text(7401023));
    AlarmsLowLimitLabel->setText(Text(7402015));
    AlarmsLowLimitEdit->setToolTip(Text(7402016));
    AlarmsHighLimitLabel->setText(Text(7402025));
    AlarmsHighLimitEdit->setToolTip(Text(7402026));
    AlarmsRelayLabel->setText(Text(7403015));
    AlarmsSoundLabel->setText(Text(7403025));
    AlarmsApplicationLabel->setText(Text(7403035));
    AlarmsLowLimitRelayCB->setToolTip(Text(7404016));
    AlarmsLowLimitSoundCB->setToolTip(Text(7404026));
    AlarmsHighLimitRelayCB->setToolTip(Text(7404036));
    AlarmsHighLimitSoundCB->setToolTip(Text(7404046));
    AlarmsLowLimitApplicationCB->setToolTip(Text(7404056));
    AlarmsHighLimitApplicationCB->setToolTip(Text(7404066));
}
