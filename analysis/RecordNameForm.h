#pragma once
// The name of the record that the image merge creates. The name stays
// between uses; "OK" is enabled only while it is not empty.
#include <string>

#include "platform/forms/Form.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TRecordNameForm : public TForm {
public:
    TRecordNameForm();

    QLabel* NameLabel;
    QLineEdit* NameEdit;
    QPushButton* OkBtn;
    QPushButton* CancelBtn;

    std::string Name;

    void ApplyLanguage();
    // Leaving the edit or Enter in it: the text becomes the name.
    void NameEditExit();

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    void UpdateControls();
};

extern TRecordNameForm* RecordNameForm;
