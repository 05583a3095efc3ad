#pragma once
// The area-calibration dialog: the user states the true temperature of the
// selected area, and the difference from the measured one becomes an offset
// of raw codes that the area-calibration command adds to the thermogram or
// to a copy of it. The caller sets the record and both temperatures before
// every showing; whether to work on a copy stays the user's last choice.
#include "platform/forms/Form.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class VQuirnRecord;

class TAreaCalibrateForm : public TForm {
public:
    TAreaCalibrateForm();

    QWidget* ClientPanel;
    QLabel *AreaLabel, *AreaPanel;
    QLabel *TempLabel, *TempMeasPanel;
    QLabel* RealTempLabel;
    QLineEdit* TempRealEdit;
    QLabel *Unit1Label, *Unit2Label;
    QCheckBox* MakeCopyCB;
    QPushButton* OkBtn;
    QPushButton* CancelBtn;

    VQuirnRecord* Record = nullptr;
    float MeasuredTemp = 0;  // degrees Celsius
    float RealTemp = 0;      // degrees Celsius
    int RawOffset = 0;

    void ApplyLanguage();
    void Refresh();
    void TempRealEditExit();
    // (code of real - code of measured) x emissivity x transmission of the
    // record, toward zero; 0 without a record.
    int ComputeRawOffset(float measured, float real) const;

protected:
    void FormCreate() override;
    void FormDestroy() override;
    void FormShow() override { Refresh(); }
};

extern TAreaCalibrateForm* AreaCalibrateForm;
