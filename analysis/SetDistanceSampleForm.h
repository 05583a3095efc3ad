#pragma once
// The line-length dialog: the true length of a line drawn over an object of
// known size, typed in a length unit of the user's choice and kept in
// millimetres. The project window's line-length command sets the length,
// shows the dialog modally and turns the confirmed length into the
// record's scale; the unit chosen stays for the next showing.
#include "platform/base/Types.h"
#include "platform/forms/Form.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TSetDistanceSampleForm : public TForm {
public:
    TSetDistanceSampleForm();

    QLabel* LengthLabel;
    QLineEdit* LengthEdit;
    QComboBox* UnitComboBox;
    QPushButton* OkBtn;
    QPushButton* CancelBtn;

    // Length unit code: 0 mm, 1 cm, 2 m, 3 in., 4 ft.
    byte Unit = 0;
    // Millimetres, 0.1..100000 once edited.
    float Length = 0;

    void ApplyLanguage();
    void Refresh();
    void LengthEditExit();
    void UnitComboBoxChange();

protected:
    void FormCreate() override;
    void FormDestroy() override;
    void FormShow() override { Refresh(); }
};

extern TSetDistanceSampleForm* SetDistanceSampleForm;
