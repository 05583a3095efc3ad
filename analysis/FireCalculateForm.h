#pragma once
// The fire calculator: burning time, mean power and total energy of a
// hearth from the mass, density, heat of combustion and burning speed of its
// substance and its area. From the main menu it works on the settings' block
// (written back on OK); from the fire analysis window on what it holds.
#include "core/settings/FireCalcPrefs.h"
#include "platform/forms/Form.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TFireCalculateForm : public TForm {
public:
    TFireCalculateForm();

    QLineEdit* NameEdit;
    QLineEdit* MassEdit;
    QLineEdit* DensityEdit;
    QLineEdit* HeatEdit;
    QLineEdit* SpeedEdit;
    QLineEdit* AreaEdit;
    QLabel* TimePanel;
    QLabel* PowerPanel;
    QLabel* EnergyPanel;
    QPushButton* CalcBtn;
    QPushButton* OkBtn;
    QPushButton* CancelBtn;

    ::FireCalcPrefs Prefs;

    void RefreshControls();
    void AnyEditExit(QLineEdit* edit);
    void CalcBtnClick();
    // The main menu's command: the settings' block in, and back on OK.
    void ToolsFireCalculateItemClick();

protected:
    void FormCreate() override;
    void FormDestroy() override;
    void FormShow() override { RefreshControls(); }

private:
    // Every edit with typed text, as if it had been left.
    void CommitTyped();
};

extern TFireCalculateForm* FireCalculateForm;
