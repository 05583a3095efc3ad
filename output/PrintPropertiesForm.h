#pragma once
// The print options: what the printed page shows and where it lies on the
// paper. Every control writes straight into the settings' print block and
// the dialog redraws itself from it.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/forms/Form.h"
#include "platform/gfx/Bitmap.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
struct PrintPrefs;

class TPrintPropertiesForm : public TForm {
public:
    TPrintPropertiesForm();
    ~TPrintPropertiesForm() override;

    // Components.
    QGroupBox* PrintTypeGB;
    QRadioButton* PrintTypeImageRB;       // Tag 1
    QRadioButton* PrintTypeHistogramRB;   // 2
    QRadioButton* PrintTypeTrendGraphRB;  // 3
    QRadioButton* PrintTypeLineGraphRB;   // 4
    QGroupBox* DataRangeGB;
    QRadioButton* DataRangeFullRB;  // 1
    QRadioButton* DataRangeRectRB;  // 2
    QRadioButton* DataRangeAreaRB;  // 3
    QGroupBox* ContentsGB;
    QCheckBox* ContentsPageHeaderCB;
    QCheckBox* ContentsFileNameCB;
    QCheckBox* ContentsImageInfoCB;
    QCheckBox* ContentsRecordDateCB;
    QCheckBox* ContentsPrintDateCB;
    QCheckBox* ContentsAreasTableCB;
    QCheckBox* ContentsPaletteCB;
    QCheckBox* ContentsCoordinatesCB;
    QCheckBox* ContentsAreasOutlinesCB;
    QCheckBox* ContentsExtremeCB;
    QCheckBox* ContentsPictureCB;
    QPushButton* ContentsLoadPictureBtn;
    QLabel* ContentsPictureImage;
    QCheckBox* ContentsInfoTextCB;
    QPlainTextEdit* ContentsInfoTextMemo;
    QPushButton* ContentsSelectAllBtn;
    QPushButton* ContentsUnselectAllBtn;
    QGroupBox* PageGB;
    QCheckBox* PageFullCB;
    QCheckBox* PageCenterCB;
    QGroupBox* MarginsGB;
    QLabel *MarginsLeftLabel, *MarginsTopLabel;
    QLineEdit* MarginsLeftEdit;
    QLineEdit* MarginsTopEdit;
    QGroupBox* SizeGB;
    QLabel *SizeWidthLabel, *SizeHeightLabel;
    QLineEdit* SizeWidthEdit;
    QLineEdit* SizeHeightEdit;
    QLabel* PrinterStaticText;
    QPushButton* PrintBtn;
    QPushButton* PreviewBtn;
    QPushButton* PrinterSetupBtn;
    QPushButton* CancelBtn;

    // Fields.
    // Set while a printer was read: the page controls may write back.
    bool Ready = false;
    int PaperWidth = 0, PaperHeight = 0;  // whole millimetres
    TBitmap LogoBitmap;
    bool LogoLoaded = false;
    // Shows the print preview and gives its modal result; the Preview
    // button is hidden while none is installed.
    std::function<int()> ShowPreview;

    void ApplyLanguage();
    void UpdatePrinterInfo();
    void Refresh();

    void PrintTypeAnyGBClick(int tag);
    void DataRangeAnyGBClick(int tag);
    // flag: the content flag's offset in the print block, 4..15.
    void ContensAnyCBClick(int flag, bool checked);
    void ContentsSelectAllBtnClick();
    void ContentsUnselectAllBtnClick();
    void ContentsLoadPictureBtnClick();
    void ContentsInfoTextMemoExit();
    void PageFullCBClick();
    void PageCenterCBClick();
    void MarginsAnyEditExit(QLineEdit* edit);
    void SizeAnyEditExit(QLineEdit* edit);
    void PrintBtnClick();
    void PreviewBtnClick();
    void PrinterSetupBtnClick();

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    QCheckBox* ContentBox(int flag) const;
    void LoadLogo();
    bool updating_ = false;
    // Cleared when the dialog goes: the edits lose the focus after that.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The content flag at offset 4..15 of the print block.
unsigned char& PrintContentFlag(PrintPrefs& prefs, int flag);

extern TPrintPropertiesForm* PrintPropertiesForm;
