#pragma once
// The fire analysis window: averages a thermogram sequence over a moving
// window of frames, computes the radiated power of every averaged image and
// the energy of the whole fire, shows the averaged image on show with a
// temperature or heat-flux histogram and the power over time, and saves both
// as text files. Shown modally for one record, which it only reads; the
// results live until it closes. Its palette and display sub-range are its
// own copy of the record's view parameters.
#include "analysis/FireAnalysis.h"
#include "core/records/ChartRecords.h"
#include "core/records/ViewParams.h"
#include "platform/base/Types.h"
#include "platform/forms/Form.h"
#include "platform/forms/PaintBox.h"
#include "platform/forms/Services.h"
#include "platform/gfx/Bitmap.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollBar;
class QToolButton;
class VQuirnRecord;
struct ThermogramSource;

class TFireAnalysysForm : public TForm {
public:
    TFireAnalysysForm();

    QGroupBox* ThermogramGroupBox;
    QGroupBox* HistogramGroupBox;
    QGroupBox* PaletteGroupBox;
    QGroupBox* GraphGroupBox;
    QGroupBox* FrameGroupBox;
    QGroupBox* AvgGroupBox;
    QGroupBox* HistParamsGroupBox;
    QGroupBox* PowerGroupBox;
    TPaintBox* AvgPaintBox;
    TPaintBox* HistPaintBox;
    TPaintBox* GraphPaintBox;
    TPaintBox* PalettePaintBox;
    QScrollBar* FrameIdxScrollBar;
    QLabel* FrameIdxLabel;
    QLabel* AvgWindowLabel;
    QLabel* AvgNewLabel;
    QLabel* AvgCurrentLabel;
    QLineEdit* AvgWindowEdit;
    QLabel* AvgWindowPanel;
    QPushButton* AvgRecalcBtn;
    QLabel* HistTypeLabel;
    QComboBox* HistTypeComboBox;
    QLabel* HistTMinLabel;
    QLineEdit* HistTMinEdit;
    QLabel* HistTMinUnitLabel;
    QLabel* HistTMaxLabel;
    QLineEdit* HistTMaxEdit;
    QLabel* HistTMaxUnitLabel;
    QLabel* HistRangesLabel;
    QLineEdit* HistRangesEdit;
    QPushButton* HistSaveBtn;
    QLabel* PowerNewLabel;
    QLabel* PowerCurrentLabel;
    QLabel* BackTempLabel;
    QLineEdit* BackTempEdit;
    QLabel* BackTempPanel;
    QLabel* BackTempUnitLabel;
    QLabel* RadiationLabel;
    QLineEdit* RadiationEdit;
    QLabel* RadiationPanel;
    QLabel* RadiationUnitLabel;
    QLabel* ScaleLabel;
    QLineEdit* ScaleEdit;
    QLabel* ScalePanel;
    QLabel* EnergyLabel;
    QLabel* EnergyPanel;
    QLabel* EnergyUnitLabel;
    QPushButton* FireCalculateBtn;
    QPushButton* PowerSaveBtn;
    QPushButton* PowerRecalcBtn;
    QToolButton* PalettePrevBtn;
    QLabel* PaletteLabel;
    QToolButton* PaletteNextBtn;
    QProgressBar* ProgressBar;
    QPushButton* CloseBtn;

    // The record analysed (the project window owns it), null between showings.
    VQuirnRecord* Record = nullptr;
    FireAnalysis Analysis;
    FireParams Current, New;
    int ImageIndex = 0;
    bool Busy = false;
    VViewParams View;
    VHistogramSettings TempHistogram;
    FluxHistogramSettings FluxHistogram;
    TBitmap AvgBitmap, HistBitmap, GraphBitmap, PaletteBitmap;
    byte MousePart = 0, DragMode = 0;
    float DragStartMin = 0, DragStartMax = 0;
    int DragStartRow = 0;
    TPoint MousePos;

    void ApplyLanguage();
    // Hands the record over and shows the window modally.
    void ShowFor(VQuirnRecord& record);

    bool ComputeAverages();
    bool ComputePower();
    void RefreshControls();
    void DrawPalette();
    void DrawCharts();
    // The averaged image in the thermogram box: as it is when it has the
    // box's size, else scaled to fit the box in proportion, centred.
    void DrawAveragedImage(const VTempTableEx& image, const ThermogramSource& source);

    void AnyEditExit(QLineEdit* edit);
    void HistTypeComboBoxChange();
    void AvgRecalcBtnClick();
    void PowerRecalcBtnClick();
    void FireCalculateBtnClick();
    void HistSaveBtnClick();
    void PowerSaveBtnClick();
    void FrameIdxScrollBarChange();
    void PaletteAnyBtnClick(bool next);
    void PalettePaintBoxMouseDown(int x, int y);
    void PalettePaintBoxMouseMove(int x, int y);
    void PalettePaintBoxMouseUp();
    void PalettePaintBoxDblClick();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;
    void FormClose(TCloseAction& action) override;
    void FormDestroy() override;

private:
    void FreeResults();
    // The largest window width the record allows.
    int WindowLimit() const;
    void ShowProgress(int percent);
    void SaveText(const std::string& text);
};

extern TFireAnalysysForm* FireAnalysysForm;
