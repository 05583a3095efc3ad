#pragma once
// The switches of the password lock, edited on a working copy that only a
// confirmed OK writes back: with a password stored OK asks for it, without
// one OK sets a new one, so no switch changes without knowing the password.
#include "core/settings/SecurityPrefs.h"
#include "platform/forms/Form.h"

class QCheckBox;
class QPushButton;

class TSecurityForm : public TForm {
public:
    TSecurityForm();

    QWidget* Panel1;
    QWidget* Panel2;
    QPushButton* OkBtn;
    QPushButton* CancelBtn;
    QWidget* Notebook;
    QCheckBox* Run1CB;
    QCheckBox* Save1CB;
    QCheckBox* StartScan1CB;
    QCheckBox* Print1CB;
    QCheckBox* Export1CB;
    QCheckBox* Open1CB;
    QCheckBox* New1CB;

    SecurityPrefs Security;
    bool Refreshing = false;

    void ApplyLanguage();
    void Refresh();
    void AnyCBClick(QCheckBox* box);
    void OkBtnClick();

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    // The boxes in the order of the switches, run at the top.
    QCheckBox* boxes_[7];
};

extern TSecurityForm* SecurityForm;
