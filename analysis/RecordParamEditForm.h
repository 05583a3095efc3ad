#pragma once
// The small dialog that edits one record parameter: a name (which may be
// locked) and a value. OK needs a name; Enter in either field accepts.
#include <string>

#include "platform/forms/Form.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TRecordParamEditForm : public TForm {
public:
    TRecordParamEditForm();

    QLabel* NameLabel;
    QLineEdit* NameEdit;
    QLabel* ValueLabel;
    QLineEdit* ValueEdit;
    QPushButton* OkBtn;
    QPushButton* CancelBtn;

    std::string Name, Value;
    bool NameEditable = true;

    // Edits name and value modally: true after OK with both written back,
    // false (both unchanged) when cancelled.
    bool Execute(std::string& name, std::string& value, bool nameEditable);

    void ApplyLanguage();
    void RefreshControls();
    // Leaving either field keeps its text.
    void AnyEditExit();

protected:
    void FormCreate() override;
    void FormShow() override;
};

extern TRecordParamEditForm* RecordParamEditForm;
