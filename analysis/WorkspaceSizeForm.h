#pragma once
// The size of the image merge workspace: one of twelve presets or a custom
// size within 640..6400 x 480..4800. The size stays between uses.
#include <array>

#include "analysis/MergeGeometry.h"
#include "platform/forms/Form.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TWorkspaceSizeForm : public TForm {
public:
    TWorkspaceSizeForm();

    std::array<QRadioButton*, WorkspacePresetCount> WRadioButtons;  // W1RadioButton .. W12RadioButton
    QRadioButton* WCustomRadioButton;
    QLabel* WidthLabel;
    QLineEdit* WidthEdit;
    QLabel* HeightLabel;
    QLineEdit* HeightEdit;
    QPushButton* OkBtn;
    QPushButton* CancelBtn;

    // 0..11 a preset, WorkspaceCustom a typed size.
    int Preset = 9;
    int WorkspaceWidth = 2560, WorkspaceHeight = 1920;

    void ApplyLanguage();
    // A radio button by its tag (0..11, or WorkspaceCustom).
    void RadioButtonClick(int tag);
    void WidthEditExit();
    void HeightEditExit();

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    void UpdateControls();
    // False: the text is no whole number and the value stays.
    static bool ReadEdit(QLineEdit* edit, int& value, int minimum, int maximum);
};

extern TWorkspaceSizeForm* WorkspaceSizeForm;
