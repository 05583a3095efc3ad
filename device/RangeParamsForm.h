#pragma once
// One entry of a camera's range table: which measuring range and lens, and
// its temperature limits typed in the user's unit.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/device/DeviceParams.h"
#include "platform/forms/Form.h"

// An entry not in use: no range, no lens, no temperatures.
VDeviceParams::RangeInfo ResetRangeInfo();

class TRangeParamsForm : public TForm {
public:
    TRangeParamsForm();

    QComboBox *RangeComboBox, *LensComboBox;
    QLineEdit *TMinEdit, *TMaxEdit;
    QLabel *TMinUnitLabel, *TMaxUnitLabel;
    QPushButton *OkBtn, *CancelBtn;

    // Set by the caller before every showing; the entry is taken back on OK.
    bool NewMode = false;  // range and lens may be chosen
    int LensCount = 1, RangeCount = 1;
    VDeviceParams::RangeInfo Range = ResetRangeInfo();

    void AnyComboBoxChange(QComboBox* box);
    void AnyEditExit(QLineEdit* edit);
    void RefreshControls();

protected:
    void FormShow() override;
};

extern TRangeParamsForm* RangeParamsForm;
