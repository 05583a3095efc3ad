#pragma once
// The AVI export dialog: the selected sequence of the active project window
// rendered frame by frame in false colour, with its areas and extreme
// markers, into a video of 60 frames per second at a chosen recording rate
// or by the recording's own timing.
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>

#include <cstdint>
#include <string>

#include "output/VideoCompressors.h"
#include "platform/forms/Form.h"

class TBitmap;
class TMDIChild;
class TPaintBox;
class VQuirnRecord;

class TExportAviForm : public TForm {
public:
    TExportAviForm();

    // Components.
    QLabel* OutFileLabel;
    QPushButton* OutFilePanel;
    QPushButton* OutFileBtn;
    QLabel* CompressorLabel;
    QComboBox* CompressorCB;
    QLabel* CompressorPanel;
    QLabel* FreqLabel;
    QComboBox* FrameRateCB;
    QLabel* QualityLabel;
    // A slider, not a scroll bar: a scroll bar's handle at rest hardly
    // shows against its groove.
    QSlider* QualityScrollBar;
    QLabel* QualityWorstLabel;
    QLabel* QualityMediumLabel;
    QLabel* QualityBestLabel;
    TPaintBox* PreviewPaintBox;
    QPushButton* ExportBtn;
    QPushButton* CancelBtn;
    QProgressBar* ProgressBar;
    // Says where the last export went, until the next one starts.
    QLabel* DoneLabel;
    FileDialogOptions AviSaveDialog;

    // Dialog state, kept for the run.
    bool Exporting = false;
    bool RecordedTiming = true;
    int FrameRateIndex = 0;
    int CompressorIndex = 0;
    int Quality = 100;
    std::string OutFileName;
    VVideoCompressorList CompressorList;

    void ApplyLanguage();
    void Refresh();
    void OutFileBtnClick();
    void OutFilePanelClick() { OutFileBtnClick(); }
    void CompressorCBChange();
    void FrameRateCBChange();
    void QualityScrollBarChange();
    void PreviewPaintBoxPaint();
    void ExportBtnClick();
    // Asks a running export to stop after its current video frame.
    void RequestStop() { stopRequested_ = true; }

    // Called after every video frame of an export, before the message pump
    // (a test's or a screenshot's look at the running export).
    std::function<void(std::int64_t frame, std::int64_t frames)> OnVideoFrame;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The export proper; the message of a failure, 0 when it ended well.
    int Export(TMDIChild* child, VQuirnRecord* record);
    // The system's reason for the failure of the last export's file; 0 none.
    int fileError_ = 0;
    bool stopRequested_ = false;
    bool closeAfterExport_ = false;
    const TBitmap* preview_ = nullptr;
    std::string doneFile_;
    // The file's name in its panel and the export's end in its label, cut in
    // the middle to the room they have: a long name never widens the window.
    void ShowNames();
};

extern TExportAviForm* ExportAviForm;
