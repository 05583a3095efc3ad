#pragma once
// The alarm limits dialog: edits either the program's own limits (whose only
// output is the alarm window) or the camera's limits with its relay and
// sound outputs. Limits are typed in the user's temperature unit and kept
// in degrees Celsius.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <optional>
#include <string>

#include "core/device/Alarms.h"
#include "core/settings/PreferenceBlocks.h"
#include "platform/forms/Form.h"

class TAlarmsForm : public TForm {
public:
    TAlarmsForm();

    // Components.
    QLabel* AlarmsLowLimitLabel;
    QLineEdit* AlarmsLowLimitEdit;
    QLabel* AlarmsLowLimitUnitLabel;
    QLabel* AlarmsHighLimitLabel;
    QLineEdit* AlarmsHighLimitEdit;
    QLabel* AlarmsHighLimitUnitLabel;
    QLabel* AlarmsRelayLabel;
    QLabel* AlarmsSoundLabel;
    QLabel* AlarmsApplicationLabel;
    QCheckBox* AlarmsLowLimitRelayCB;
    QCheckBox* AlarmsLowLimitSoundCB;
    QCheckBox* AlarmsLowLimitApplicationCB;
    QCheckBox* AlarmsHighLimitRelayCB;
    QCheckBox* AlarmsHighLimitSoundCB;
    QCheckBox* AlarmsHighLimitApplicationCB;
    QPushButton* OkBtn;
    QPushButton* CancelBtn;

    // What the caller hands in and takes back on OK.
    bool CameraAlarms = false;  // edit the camera's limits, not the program's
    VAlarmsConfig CameraConfig;
    AlarmLimits ProgramLimits;

    // Every control from the members.
    void RefreshControls();
    void AlarmsAnyEditExit(QLineEdit* edit);
    void AlarmsAnyCBClick(QCheckBox* box);
    void ApplyLanguage();

protected:
    void FormShow() override;
};

// A limit as typed: a decimal number with "." or "," as its point, blanks
// around it allowed; nothing for any other text.
std::optional<float> ParseLimitText(const std::string& text);

extern TAlarmsForm* AlarmsForm;
