#pragma once
// The dialog that shows and edits one calibration point: its index (read
// only), the black-body temperature and the raw signal, which "Pobierz z
// kamery" measures on the connected camera. Captions are fixed.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "device/CalibPoint.h"
#include "platform/forms/Form.h"

class TCalibPointForm : public TForm {
public:
    TCalibPointForm();

    // Components.
    QLabel* IndexPanel;
    QLineEdit* TempEdit;
    QLabel* TempUnitLabel;
    QLineEdit* ADCEdit;
    QPushButton *BitBtn1, *OkBtn, *CancelBtn;

    int Index = 0;
    CalibPoint Point;

    void RefreshControls();
    void AnyEditExit(QLineEdit* edit);
    void BitBtn1Click();

protected:
    void FormCreate() override;
    void FormShow() override;
};

extern TCalibPointForm* CalibPointForm;
