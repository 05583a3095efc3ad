#pragma once
// The password question: no buttons, Enter moves to the next edit or ends
// with OK, closing the window cancels. The caller sets Mode before showing:
// 0 asks for the password, 1 sets a new one (new, confirmation), 2 changes it
// (current, new, confirmation). It takes its texts at every showing.
#include "platform/base/Types.h"
#include "platform/forms/Form.h"

class QLabel;
class QLineEdit;

class TPasswordForm : public TForm {
public:
    TPasswordForm();

    QWidget* Panel1;
    QLabel* Pass1Label;
    QLabel* Pass2Label;
    QLabel* Pass3Label;
    QLineEdit* Pass1Edit;
    QLineEdit* Pass2Edit;
    QLineEdit* Pass3Edit;

    byte Mode = 0;

    // Enter in one of the edits.
    void PassEditEnter(QLineEdit* edit);

protected:
    // Becomes the main window's password question.
    void FormCreate() override;
    void FormDestroy() override;
    void FormShow() override;

private:
    void Row(int row, QLabel*& label, QLineEdit*& edit);
};

extern TPasswordForm* PasswordForm;
