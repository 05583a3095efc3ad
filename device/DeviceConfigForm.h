#pragma once
// A camera's factory configuration: its device parameters and, for every
// range, lens and resolution it was configured for, the calibration and the
// correction data (gains, offsets, bad pixels). Loaded from and saved to
// *.vdeviceconfig files, registered in a folder tree by serial number, and
// shown when the camera window has read a configuration out of a camera.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>

#include "core/device/DeviceConfig.h"
#include "platform/forms/Form.h"
#include "platform/forms/PaintBox.h"
#include "platform/forms/Services.h"
#include "platform/gfx/Bitmap.h"

class TDeviceConfigForm : public TForm {
public:
    TDeviceConfigForm();
    ~TDeviceConfigForm() override;

    QPushButton *LoadBtn, *SaveBtn, *RegisterBtn, *ClearBtn, *CancelBtn;
    QTabWidget* PageControl;
    QWidget *DeviceParamsSheet, *RangeConfigSheet;
    QTableWidget *DeviceStringGrid, *RangesStringGrid, *LensesStringGrid, *ImgResStringGrid;
    QPushButton* DeviceEdit;
    QComboBox *RangeComboBox, *LensComboBox, *ImgResComboBox;
    QTabWidget* RangePageControl;
    QWidget *CalibTabSheet, *TabSheet1;
    QTableWidget* RangeStringGrid;
    QPushButton* CalibEditBtn;
    TPaintBox *CalibPaintBox, *PixelsMapPaintBox, *PixelsZoomPaintBox;
    QRadioButton *ViewTypeGainRB, *ViewTypeOffsetRB;
    QLabel *GainXPanel, *GainYPanel, *GainValuePanel, *OffsetValuePanel;
    QComboBox* PaletteComboBox;
    QLineEdit *GainMinEdit, *GainMaxEdit, *OffsetMinEdit, *OffsetMaxEdit;
    QPushButton *GainAutoBtn, *OffsetAutoBtn;
    QTableWidget* BPTableStringGrid;
    FileDialogOptions OpenDialog, SaveDialog;

    // Reset at every showing.
    byte ViewType = 0;  // 0 gains, 1 offsets
    int PaletteIndex = 5;
    int GainMin = 0, GainMax = 32767, OffsetMin = 0, OffsetMax = 16383;
    TBitmap MapBitmap, ZoomBitmap;
    TPoint MousePos;
    VMeasureConfig Selection;
    // What the window shows; kept between showings.
    VDeviceConfig DeviceConfig;

    // Service menu: empties the configuration, lets the user load a file and
    // shows the window modally unless it is showing.
    void Execute();
    // A configuration read out of a camera: it replaces the window's and is
    // shown modally (refreshed when the window is showing already).
    void ShowReceived(const VDeviceConfig& config);

    void LoadBtnClick();
    void SaveBtnClick();
    void ClearBtnClick();
    void RegisterBtnClick();
    void DeviceEditClick();
    void CalibEditBtnClick();
    void AnyComboBoxChange(QComboBox* box);
    void PaletteComboBoxChange();
    void AnyViewTypeRBClick(byte tag);
    void GainAutoBtnClick();
    void OffsetAutoBtnClick();
    void PixelsMapPaintBoxMouseMove(int x, int y);

    void RefreshDeviceParams();
    void RefreshRangeConfig();
    void RefreshPixelsMap();
    void RefreshPixelsZoom();
    // The first range configuration of the selection; null without one.
    VRangeConfig* GetSelectedRange();
    // The window keeps its designed texts.
    void ApplyLanguage() {}

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormDestroy() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LoadStep();
    void DrawMap();
    void DrawZoom();
    void CalibPaintBoxPaint();
    void PixelsMapPaintBoxPaint();
    void PixelsZoomPaintBoxPaint();
    void RefreshBadPixels(const VRangeConfig* range);
};

// Where a configuration of this serial is registered below root, and its
// file name there at time t: "234_56" and "234_56 yymmdd-hhnnss.vdeviceconfig".
std::string RegistrationFolderName(std::int32_t serial);
std::string RegistrationFileName(std::int32_t serial, TDateTime t);

extern TDeviceConfigForm* DeviceConfigForm;
