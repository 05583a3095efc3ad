#pragma once
// The calibration editor: one calibration of one measuring range (limits,
// detector voltages, reference temperatures, compensation coefficients and
// the 256-entry table) and a table of up to 256 calibration points from
// which the table is made. Callers copy a calibration into Calib, show the
// dialog modally and take Calib (and CopyParams) back after OK. Its
// captions are fixed: it has no language texts.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>

#include <string>
#include <vector>

#include "core/thermal/Calib.h"
#include "device/CalibPoint.h"
#include "platform/forms/Form.h"
#include "platform/forms/PaintBox.h"
#include "platform/forms/Services.h"

class TCalibParamsForm : public TForm {
public:
    TCalibParamsForm();

    // Components.
    QWidget* GraphPanel;
    TPaintBox* GraphImage;
    QWidget* CalibPanel;
    QWidget *RangePanel, *RangeP1Panel, *RangeP2Panel, *RangeP3Panel;
    QComboBox* ModelComboBox;
    QStackedWidget* Notebook;  // pages "Method.1" and "Method.2"
    QTableWidget* CalibStringGrid;
    QPushButton *CalibNewBtn, *CalibEditBtn, *CalibRemoveBtn, *CalibClearBtn, *CalibImportBtn, *CalibExportBtn,
        *RecalcTableBtn, *CalibMakeBtn, *CopyFormClipboardBtn;
    QPushButton *LoadBtn, *SaveBtn, *ImportBtn, *ExportBtn, *Button1, *OkBtn, *CancelBtn;
    QCheckBox* CopyCB;
    FileDialogOptions CalibOpenDialog, CalibSaveDialog, ExportSaveDialog, ImportOpenDialog;
    // An edit of the calibration's fields by its component name
    // ("TMinEdit"), and a unit label ("TMinUnitLabel"); null for another name.
    QLineEdit* FieldEdit(const std::string& name) const;
    QLabel* UnitLabel(const std::string& name) const;

    VCalib Calib;
    int PointCount = 0;
    CalibPoint Points[MaxCalibPoints];
    bool CopyParams = false;

    void RefreshControls();
    void RefreshPointsGrid();
    void DrawCurve();

    // Handlers.
    void AnyEditExit(QObject* sender);
    void ModelComboBoxChange();
    void CopyCBClick();
    void CalibNewBtnClick();
    void CalibEditBtnClick();
    void CalibRemoveBtnClick();
    void CalibClearBtnClick();
    void Button1Click();
    void CopyFormClipboardBtnClick();
    void RecalcTableBtnClick();
    // The table and file commands (CalibFiles.cpp).
    void CalibMakeBtnClick();
    void CalibExportBtnClick();
    void CalibImportBtnClick();
    void ExportBtnClick();
    void ImportBtnClick();
    void SaveBtnClick();
    void LoadBtnClick();
    void OkBtnClick();

    // Where OK writes the table file: "qm3_calib.bin" in the user folder.
    static std::string TableFileName();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormDestroy() override;

private:
    struct FieldControls {
        QLineEdit* edit;
        QLabel* unit;
    };
    void RefreshAll();
    int SelectedPoint() const;
    std::vector<FieldControls> fields_;  // by the field table's rows
};

extern TCalibParamsForm* CalibParamsForm;
