#pragma once
// The editor of the three user filter kernels (5 x 5 weights each). It
// works on its own copy: the caller copies the kernels in before showing it
// modally and takes them back only after OK.
#include "core/settings/Preferences.h"
#include "platform/forms/Form.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TEditFilterForm : public TForm {
public:
    static constexpr int KernelCount = TPreferences::UserFilterCount;
    static constexpr int MinWeight = -100;
    static constexpr int MaxWeight = 100;

    TEditFilterForm();

    // Components. Edits[tag] is the edit of element tag = 5 * row + column,
    // named K<column><row>Edit.
    QLabel* FilterLabel;
    QComboBox* FilterCB;
    QWidget* MatrixPanel;
    QLineEdit* Edits[FilterKernel::Size];
    QPushButton* OkBtn;
    QPushButton* ClearBtn;
    QPushButton* CancelBtn;

    FilterKernel Kernels[KernelCount];

    // The kernel shown, 0..2.
    int Selected() const;
    void Select(int kernel);

    void ApplyLanguage();
    void Refresh();
    void AnyEditExit(int tag);
    void ClearBtnClick();

protected:
    void FormCreate() override;
    void FormDestroy() override;
    void FormShow() override;
};

extern TEditFilterForm* EditFilterForm;
