#pragma once
// The frame of a tool-bar properties dialog: OK, Cancel and Apply under an
// empty client area. Built and translated with the other windows; the tool
// bars themselves are switched from the tool-bar pop-up menu.
#include "platform/forms/Form.h"

class QPushButton;

class TCustomToolBarForm : public TForm {
public:
    TCustomToolBarForm();

    QWidget* Panel1;
    QWidget* Panel2;
    QPushButton* OkBtn;
    QPushButton* CancelBtn;
    QPushButton* ApplyBtn;

    void ApplyLanguage();

protected:
    void FormCreate() override;
};

extern TCustomToolBarForm* CustomToolBarForm;
