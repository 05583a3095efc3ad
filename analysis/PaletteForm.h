#pragma once
// The palette window: how the active project window's selected thermogram
// is coloured. It edits the record's view parameters in place (palette,
// display sub-range on the scale, display mode with the photo, transparency,
// limits and isotherm) and holds nothing between refreshes: every handler
// takes the active project window and its thermogram anew, changes the
// record and refreshes the project window with every step, which refreshes
// this window again.
#include <string>

#include "analysis/ToolForm.h"
#include "platform/base/Types.h"
#include "platform/forms/PaintBox.h"
#include "platform/gfx/Bitmap.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSlider;
class QToolButton;
class VCalib;
class VQuirnRecord;
class VViewParams;

// What the three edits of the window store, in degrees Celsius, for a text
// typed in the display unit. False: the text is no number and nothing
// changed. An empty limit edit stores no value; an empty isotherm edit
// changes nothing.
enum class PaletteEdit {
    LimitHigh,
    LimitLow,
    IsoRange
};
bool ApplyPaletteEdit(PaletteEdit edit, const std::string& text, byte unit, const VCalib& calibration,
                      VViewParams& view);
// The isotherm width in the display unit: a temperature difference.
AnsiString IsoRangeText(float celsius, byte unit);

// A drag on the scale: the sub-range for the mouse moved from startRow to
// row with the part grabbed; false when the part drags nothing.
bool DragSubRange(byte part, float startMin, float startMax, int startRow, int row, const VCalib& calibration,
                  VViewParams& view);

class TPaletteForm : public TToolForm {
public:
    TPaletteForm();

    // Components.
    TPaintBox* PalettePaintBox;
    QToolButton* PalPrevBtn;
    QLabel* PaletteLabel;
    QToolButton* PalNextBtn;
    QToolButton* PalAutoBtn;
    QRadioButton* InfraredRB;
    QRadioButton* MixingRB;
    QRadioButton* LimitRB;
    QRadioButton* RangeRB;
    QSlider* TransparencyTrackBar;
    QLabel* Transparency1Label;
    QLabel* Transparency0Label;
    QLineEdit* LimitHighEdit;
    QLineEdit* LimitLowEdit;
    QLineEdit* IsoRangeEdit;
    QLabel* LimitHighUnitLabel;
    QLabel* LimitLowUnitLabel;
    QLabel* IsoRangeUnitLabel;
    QLabel* LimitHighImage;
    QLabel* LimitLowImage;
    QCheckBox* IsoEnabledCB;
    QLabel* IsoColorPanel;

    // The drawn scale, 96 x 272.
    TBitmap ScaleBitmap;
    byte DragPart = 0;
    byte MousePart = 0;
    TPoint MousePos;
    float DragStartMin = 0, DragStartMax = 0;
    int DragStartRow = 0;

    void ApplyLanguage() override;
    void RefreshRecord() override;
    void RefreshChild();
    void RefreshPalette();

    void PalPrevBtnClick();
    void PalNextBtnClick();
    void PalAutoBtnClick();
    // Display mode 0, or 2 with mix type 0, 1 or 2.
    void ModeRBClick(int mode, int mixType);
    void TransparencyTrackBarChange();
    void IsoEnabledCBClick();
    void IsoColorPanelClick();
    void AnyEditExit(QLineEdit* edit);
    void PalettePaintBoxMouseDown(int x, int y);
    void PalettePaintBoxMouseMove(int x, int y);
    void PalettePaintBoxMouseUp();
    void PalettePaintBoxDblClick();

protected:
    void FormCreate() override;
    void FormDestroy() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The active project window's selected thermogram, or null.
    static VQuirnRecord* Record(TMDIChild** child = nullptr);
};

extern TPaletteForm* PaletteForm;
