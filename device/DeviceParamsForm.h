#pragma once
// The device parameters editor: a camera's serials, versions, manufacture
// date, visible-camera origin, shutter time, lenses and measuring ranges,
// and their own file (*.vdevinfo). The caller puts the parameters into
// DeviceParams, shows the dialog modally and on OK takes them back.
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "core/device/DeviceParams.h"
#include "platform/forms/Form.h"
#include "platform/forms/Services.h"

class TDeviceParamsForm : public TForm {
public:
    TDeviceParamsForm();

    QLineEdit *Serial1MaskEdit, *Serial2MaskEdit, *FpaSerialMaskEdit, *SoftwareMaskEdit, *HardwareMaskEdit,
        *ManufactMaskEdit, *CamX0MaskEdit, *CamY0MaskEdit, *ShutterTimeMaskEdit;
    QPushButton* TodayBtn;
    QTableWidget* LensesStringGrid;
    QPushButton *LensNewBtn, *LensRemoveBtn, *LensEditBtn;
    QTableWidget* RangesStringGrid;
    QPushButton *RangeNewBtn, *RangeRemoveBtn, *RangeEditBtn;
    QPushButton *LoadBtn, *SaveBtn, *OkBtn, *CancelBtn;
    FileDialogOptions DeviceOpenDialog, DeviceSaveDialog;

    // What the dialog edits; kept between showings.
    VDeviceParams DeviceParams;

    void AnyMaskEditExit(QLineEdit* edit);
    void TodayBtnClick();
    void LensNewBtnClick();
    void LensRemoveBtnClick();
    void LensEditBtnClick();
    void RangeNewBtnClick();
    void RangeRemoveBtnClick();
    void RangeEditBtnClick();
    void LoadBtnClick();
    void SaveBtnClick();
    void RefreshLenses();
    void RefreshRanges();
    void RefreshControls();
    // The dialog keeps its designed texts.
    void ApplyLanguage() {}

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    // Range entries in use (the leading valid ones).
    int RangeEntries() const { return DeviceParams.GetRangesCount(); }
    void RemoveRangeEntry(int index);
};

// The text of a date edit (year, month and day in this order, separated by
// the user's short-date separator) and back; false for a text that is no
// date.
std::string ManufactDateText(TDateTime date);
bool ParseManufactDate(const std::string& text, TDateTime& date);

extern TDeviceParamsForm* DeviceParamsForm;
