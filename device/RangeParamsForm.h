#pragma once
// One entry of a camera's range table: which measuring range and lens, and
// its temperature limits typed in the user's unit.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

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
    // While OK is disabled: what the entry still lacks.
    QLabel* MissingLabel;
    QPushButton *OkBtn, *CancelBtn;

    // Set by the caller before every showing; the entry is taken back on OK.
    bool NewMode = false;  // range and lens may be chosen
    int LensCount = 1, RangeCount = 1;
    VDeviceParams::RangeInfo Range = ResetRangeInfo();
    // For a new entry: whether the table holds its range and lens already.
    // OK then says so and the dialog stays open with what the user typed.
    std::function<bool(const VDeviceParams::RangeInfo&)> Defined;

    void AnyComboBoxChange(QComboBox* box);
    void AnyEditExit(QLineEdit* edit);
    void RefreshControls();

protected:
    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;
};

extern TRangeParamsForm* RangeParamsForm;
