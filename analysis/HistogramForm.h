#pragma once
// The histogram window: the temperature distribution of an image or an area
// as bars over an interval split into equal ranges. Modal; it shows what
// the project window's histogram command (or the print preview) handed to
// its holder and changes only that record's settings.
#include "analysis/GraphWindow.h"
#include "view/GraphData.h"

class QLineEdit;
class QToolButton;
class QWidget;

class THistogramForm : public TGraphWindow {
public:
    THistogramForm();

    // Components (the frame's are TGraphWindow's).
    QToolButton* FullBtn;
    QToolButton* PaletteBtn;
    QToolButton* GridBtn;
    QToolButton* ExportBtn;
    TPaintBox* HistPaintBox;
    QWidget* Panel1;
    QLineEdit* StartEdit;
    QLineEdit* StopEdit;
    QLineEdit* RangesEdit;
    QToolButton* RangesDownBtn;
    QToolButton* RangesUpBtn;

    // Where the project window hands over the record and its description;
    // installed as WindowRegistry.Histogram while the window exists.
    VHistogramHolder Data;
    VHistogramRecord* Record() const { return Data.Record.get(); }

    void ApplyLanguage() override;
    void RefreshButtons() override;

    void AnyEditExit(QLineEdit* edit);
    void FullBtnClick();
    void PaletteBtnClick();
    void GridBtnClick();
    void RangesDownBtnClick();
    void RangesUpBtnClick();
    void ExportBtnClick();

protected:
    void Register(bool on) override;
    void FormResize() override;
};

extern THistogramForm* HistogramForm;
