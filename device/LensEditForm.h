#pragma once
// Chooses a lens name: one of three preset lenses or a name of one's own.
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <string>

#include "platform/forms/Form.h"

class TLensEditForm : public TForm {
public:
    TLensEditForm();

    QRadioButton *Lens1RadioButton, *Lens2RadioButton, *Lens3RadioButton, *Lens4RadioButton;
    QLineEdit* LensNameEdit;
    QPushButton *OkBtn, *CancelBtn;

    // -1 nothing chosen, 0..2 a preset lens, 3 the name of the edit.
    int LensIndex = -1;
    // Handed in before showing and out on OK; kept between showings.
    std::string LensName = "Lens Name";

    void AnyRadioButtonClick(int tag);
    void RefreshControls();
    void OkBtnClick();

protected:
    void FormShow() override;

private:
    QRadioButton* Button(int tag) const;
};

extern TLensEditForm* LensEditForm;
