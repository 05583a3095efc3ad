#pragma once
// The measurement panel: the measurement parameters of the active project
// window's selected thermogram and, live, the image point and the value
// under the mouse over that window's thermogram. It changes nothing itself:
// its button runs the project window's measurement-parameters command.
#include "analysis/ToolForm.h"

class QLabel;
class QToolButton;

class TMeasureForm : public TToolForm {
public:
    TMeasureForm();

    QLabel *CursXLabel, *CursXPanel, *CursYLabel, *CursYPanel;
    QLabel *TempLabel, *TempPanel, *TempUnitLabel;
    QLabel *EmisLabel, *EmisPanel;
    QLabel *DistLabel, *DistPanel, *DistUnitLabel;
    QLabel *TAmbLabel, *TAmbPanel, *TAmbUnitLabel;
    QLabel *TAtmLabel, *TAtmPanel, *TAtmUnitLabel;
    QLabel *RHumLabel, *RHumPanel, *RHumUnitLabel;
    QToolButton* EditBtn;

    void ApplyLanguage() override;
    void RefreshRecord() override;
    // The values' panels.
    QRect ReadingPart() const override;
    // The cursor's point and value; run on every mouse move over a thermogram.
    void RefreshCursor();
    void EditBtnClick();

protected:
    void FormCreate() override;
    void FormDestroy() override;
};

extern TMeasureForm* MeasureForm;
