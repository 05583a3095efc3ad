#pragma once
// The user-correction dialog: a constant offset for every raw code of the
// thermograms the raw-correction command chose, typed or set on a scroll
// bar. Its Raw Data tab gives a code offset, its Temperature tab a
// temperature offset that the command turns into each thermogram's code
// offset; OK hands back the value of the tab shown, never the other's. The
// values and the tab stay from one showing to the next.
#include "platform/base/Types.h"
#include "platform/forms/Form.h"
#include "view/WindowRegistry.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QTabBar;

class TUserCorrectionForm : public TForm {
public:
    TUserCorrectionForm();

    QTabBar* TabControl;
    QLabel* CorrectionLabel;
    QLabel* UnitLabel;
    QLineEdit* CorrectionEdit;
    QScrollBar* CorrectionSB;
    QLabel* ScaleLabels[5];  // S1Label .. S5Label
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    float TempCorrection = 0;  // -100..100 in the user's temperature unit
    int RawCorrection = 0;     // -20000..20000
    byte Mode = 0;             // 0 Temperature tab, 1 Raw Data tab

    // What OK hands back: the shown tab's value, a temperature as kelvins.
    UserCorrectionChoice Choice() const;

    void ApplyLanguage();
    void Refresh();
    void TabControlChange();
    void CorrectionEditExit();
    void CorrectionSBChange();

protected:
    void FormCreate() override;
    void FormDestroy() override;
    void FormShow() override { Refresh(); }

private:
    bool updating_ = false;
};

extern TUserCorrectionForm* UserCorrectionForm;
