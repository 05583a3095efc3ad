#pragma once
// The options of the text export of temperatures, kept for the whole run,
// and the File menu's export command that shows them and runs the export
// over the active project window.
#include "output/TextExport.h"
#include "platform/forms/Form.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TExportTextForm : public TForm {
public:
    TExportTextForm();

    QGroupBox* SourceGB;
    QRadioButton *SourceSelectedRB, *SourceListRB, *SourceAllRB;
    QGroupBox* RangeGB;
    QRadioButton *RangeFullRB, *RangeAreaRB;
    QGroupBox* ContentsGB;
    QRadioButton *ContentsPointsRB, *ContentsStatRB;
    QGroupBox* FilterGB;
    QCheckBox *LoLimitValidCB, *HiLimitValidCB;
    QLineEdit *FilterLoLimitEdit, *FilterHiLimitEdit;
    QLabel *FilterLoUnitLabel, *FilterHiUnitLabel;
    QPushButton* GetFromPaletteBtn;
    QPushButton* ExportBtn;
    QPushButton* CancelBtn;

    TextExportOptions Options;
    // Set by the caller before every showing: the project window has a
    // selected area, so "Active area" may be chosen.
    bool AreaAvailable = false;

    void ApplyLanguage();
    void RefreshControls();
    void SourceAnyRBClick(int tag);
    void RangeAnyRBClick(int tag);
    void ContentsAnyRBClick(int tag);
    void LoLimitValidCBClick();
    void HiLimitValidCBClick();
    // The limit typed in the display unit, kept in degrees Celsius within
    // -20..1500; a text that is no number leaves the limit as it was.
    void FilterAnyEditExit(QLineEdit* edit);
    void GetFromPaletteBtnClick();

    // File > Export to text file: for the active project window's selected
    // thermogram, behind the password lock; the options, then the file.
    void FileExportTextItemClick();

protected:
    void FormCreate() override;
    void FormDestroy() override;
    void FormShow() override;

private:
    // The limits' captions and the filter's hint name what they are
    // compared with: codes or temperatures, in the unit last captioned.
    void ApplyLimitCaptions(byte unit);

    byte captionUnit_ = 0;
    bool updating_ = false;
};

extern TExportTextForm* ExportTextForm;
