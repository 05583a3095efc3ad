#pragma once
// A whole bad row or column of correction data; the caller adds it after OK.
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "platform/forms/Form.h"

class TAddBadLineForm : public TForm {
public:
    TAddBadLineForm();

    QLineEdit* LineEdit;
    QRadioButton *TypeRowRadioButton, *TypeColumnRadioButton;
    QPushButton *OkBtn, *CancelBtn;

    byte LineType = 0;  // 0 row, 1 column; kept between showings
    int Line = 0;       // from 0; kept between showings
    int ImageWidth = 0, ImageHeight = 0;  // set by the caller before every showing

    void AnyRadioButtonClick(byte type);
    void LineEditExit();
    void OkBtnClick();
    void RefreshControls();

protected:
    void FormShow() override;

private:
    void ClampLine(int line);
};

extern TAddBadLineForm* AddBadLineForm;
