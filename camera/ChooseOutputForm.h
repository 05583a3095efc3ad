#pragma once
// The choice of the project window that receives records from the camera:
// one of the open projects by its file name, or a new one. The chosen name
// is kept between showings while its project stays open.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <string>

#include "platform/forms/Form.h"
#include "view/MDIChild.h"

class TChooseOutputForm : public TForm {
public:
    TChooseOutputForm();

    // Components.
    QLabel* OutputLabel;
    QComboBox* OutputComboBox;
    QCheckBox* CreateNewCheckBox;
    QPushButton* OkBtn;
    QPushButton* CancelBtn;

    bool CreateNew = false;  // a new project window instead of an open one
    std::string OutputName;  // file name of the chosen project window
    // The chosen project window after OK; null when none could be had (a
    // refused File New, a window closed meanwhile). Not owned.
    QPointer<TMDIChild> Output;

    void UpdateControls();
    void OutputComboBoxChange();
    void CreateNewCheckBoxClick();
    void OkBtnClick();
    void ApplyLanguage();

protected:
    void FormCreate() override;
    void FormShow() override;
};

extern TChooseOutputForm* ChooseOutputForm;
