#pragma once
// The measurement-parameters dialog: emissivity, distance, ambient and
// atmosphere temperature and humidity of one thermogram, typed in the
// display units and kept in the stored units (metres, degrees Celsius, a
// fraction). It edits a copy; the project window's command copies the
// record's parameters in and, after OK, back.
#include "core/thermal/MeasureParams.h"
#include "platform/forms/Form.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TMeasureParamsForm : public TForm {
public:
    TMeasureParamsForm();

    QLabel *EmisLabel, *DistLabel, *TAmbLabel, *TAtmLabel, *RHumLabel;
    QLineEdit *EmisEdit, *DistEdit, *TAmbEdit, *TAtmEdit, *RHumEdit;
    QLabel *DistUnitLabel, *TAmbUnitLabel, *TAtmUnitLabel, *RHumUnitLabel;
    QPushButton* OkBtn;
    QPushButton* CancelBtn;
    QPushButton* DefaultBtn;

    VMeasureParams Params;

    void ApplyLanguage();
    void RefreshParams();
    // Reads the edit into Params, bounded; a text that is no number beeps.
    void AnyEditExit(QLineEdit* edit);
    void DefaultBtnClick();

protected:
    // The columns as wide as their longest text and the window as wide as
    // its title needs, so a caption of any language shows whole.
    void Arrange();
    void FormCreate() override;
    void FormDestroy() override;
    void FormShow() override { RefreshParams(); }
};

extern TMeasureParamsForm* MeasureParamsForm;
