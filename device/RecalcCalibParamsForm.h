#pragma once
// The dialog that collects the values of a recalculation of the points
// table: two fresh black-body points (temperature and signal), the ambient
// temperature and the black body's emissivity. OK is enabled once all six
// are set; they are kept between uses. Captions are fixed.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "device/CalibRecalc.h"
#include "platform/forms/Form.h"

class TRecalcCalibParamsForm : public TForm {
public:
    TRecalcCalibParamsForm();

    // Components.
    QLabel *TempLabel, *ADCLabel, *TUnitLabel;
    QLineEdit *Temp1Edit, *ADC1Edit, *Temp2Edit, *ADC2Edit, *TAmbEdit, *EmisEdit;
    QPushButton *OkBtn, *CancelBtn;

    RecalcValues Values;

    void RefreshControls();
    void AnyEditExit(QLineEdit* edit);

protected:
    void FormCreate() override;
    void FormShow() override;
};

extern TRecalcCalibParamsForm* RecalcCalibParamsForm;
