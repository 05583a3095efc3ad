#pragma once
// The trend graph window: how the statistics of a list of thermograms or
// the frames of a sequence change, with the external sensors, the lamps and
// the camera temperatures, over the entry index or over time. Modal; it
// shows what the project window's trend command (or the print preview)
// handed to its holder, with settings of its own. ExportText and
// GetAverages work without a person on the settings as they stand.
#include <array>
#include <string>

#include "analysis/GraphWindow.h"
#include "core/settings/TrendSettings.h"
#include "view/GraphData.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;
class TStringList;

class TTrendGraphForm : public TGraphWindow {
public:
    static constexpr int SeriesCount = VTrendSettings::SeriesCount;

    TTrendGraphForm();

    // Components (the frame's are TGraphWindow's).
    QToolButton* ZoomInBtn;
    QToolButton* ZoomOutBtn;
    QToolButton* FullBtn;
    QToolButton* ShowPointBtn;
    QToolButton* ShowLineBtn;
    QToolButton* ShowGridBtn;
    QToolButton* ExportTextBtn;
    TPaintBox* TrendPaintBox;
    QWidget* BottomPanel;
    QLineEdit* FirstEdit;
    QLabel* FirstUnitLabel;
    QLineEdit* LastEdit;
    QLabel* LastUnitLabel;
    QCheckBox* TimeScaleCB;
    QWidget* RightPanel;
    QWidget* RightTopPanel;
    QWidget* RightExternalPanel;
    QWidget* RightServicePanel;
    QWidget* RightLampPanel;
    QLineEdit* StopEdit;
    QLineEdit* StartEdit;
    // One legend row per series, in the settings' order (minimum, maximum,
    // average, ext A, ext B, lamp 1, lamp 2, TFpa .. TRmt).
    std::array<QLabel*, SeriesCount> SeriesLabels;
    std::array<QLabel*, SeriesCount> SeriesShapes;
    std::array<QCheckBox*, SeriesCount> SeriesBoxes;

    // Installed as WindowRegistry.Trend while the window exists.
    VTrendHolder Data;
    VTrendSettings Settings;
    // Taken as the start of the next showing and given back when it ends
    // (the print preview's own settings); null: none.
    VTrendSettings* Preset = nullptr;

    void ApplyLanguage() override;
    // The settings from the data as a showing takes them, the time scale
    // checked; what ExportText and GetAverages use.
    void LoadData();
    void RefreshButtons() override;

    // The export of entries First..Last into fileName, replacing it; false
    // when it cannot be written (what was written stays).
    bool ExportText(const std::string& fileName);
    // Appends the average of each entry First..Last with one decimal; false,
    // adding nothing, without a list.
    bool GetAverages(TStringList* list);

    void AnyTempEditExit(QLineEdit* edit);
    void ZoomBtnClick(bool in);
    void FullBtnClick();
    void ShowPointBtnClick();
    void ShowLineBtnClick();
    void ShowGridBtnClick();
    void ShowAnyCBClick(int series);
    void TimeScaleCBClick();
    void ExportTextBtnClick();

protected:
    void Register(bool on) override;
    void FormResize() override;

private:
    // The preset's limits, entry range, switches and series over the
    // loaded settings, kept inside the data.
    void ApplyPreset();
    int Count() const { return int(Data.Entries.size()); }
};

extern TTrendGraphForm* TrendGraphForm;
