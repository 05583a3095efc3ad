#pragma once
// The print preview: the printed page on a sheet of the printer's paper.
// With the recompute flag of the print settings (the File menu's print) it
// builds the graph of the print type from the active project window when
// shown, and lets the user change that graph in its window ("Edit data");
// it saves the page as a bitmap and confirms printing ("Print"). It keeps
// its own copies of the graph settings for the run.
#include <vector>

#include "core/records/ChartRecords.h"
#include "core/settings/TrendSettings.h"
#include "platform/forms/Form.h"
#include "platform/forms/PaintBox.h"

class QPushButton;
class QWidget;
class VQuirnRecord;

class TPrintPreviewForm : public TForm {
public:
    TPrintPreviewForm();

    // Components.
    TPaintBox* PreviewPaintBox;
    QWidget* BottomPanel;
    QPushButton* PrintBtn;
    QPushButton* SaveBitmapBtn;
    QPushButton* EditDataBtn;
    QPushButton* CancelBtn;

    // A printer exists; its paper in whole millimetres.
    bool PageReady = false;
    int PaperWidth = 0, PaperHeight = 0;
    // The graph settings the preview keeps between its showings.
    VHistogramSettings HistogramSettings;
    VLineGraphSettings LineSettings;
    VTrendSettings TrendSettings;
    // The thermograms of the trend, chosen at the showing (the project owns
    // them); empty outside a showing.
    std::vector<VQuirnRecord*> TrendRecords;

    void ApplyLanguage();
    void PrintBtnClick();
    void SaveBitmapBtnClick();
    void EditDataBtnClick();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(TCloseAction& action) override;
    void FormDestroy() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void PreviewPaintBoxPaint();
    void RebuildGraph();
};

extern TPrintPreviewForm* PrintPreviewForm;
