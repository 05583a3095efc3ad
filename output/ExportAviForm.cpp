/*
 * Lets the user choose a target file, an encoder, a quality and a timing, then renders the
 * selected record's frames one by one into an AVI file. The handlers write the dialog's state
 * fields and call Refresh, which sets the controls from those fields. ExportBtnClick runs Export
 * in the calling thread; Export pumps messages itself, so the window stays alive and handlers can
 * run in the middle of an export. Exporting guards against that re-entry, and stopRequested_
 * carries a wish to stop into the frame loop. ExportBtnClick restores the record's current frame
 * and reports the outcome.
 */
#include "output/ExportAviForm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <memory>
#include <vector>

#include "core/records/QuirnRecord.h"
#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "core/text/Log.h"
#include "core/text/Units.h"
#include "core/thermal/Statistics.h"
#include "core/thermal/TempBuffer.h"
#include "output/AviSchedule.h"
#include "output/AviWriter.h"
#include "output/DibSection.h"
#include "platform/base/Clock.h"
#include "platform/base/Files.h"
#include "platform/base/UserInterface.h"
#include "platform/forms/Guard.h"
#include "platform/forms/PaintBox.h"
#include "platform/gfx/Canvas.h"
#include "view/MDIChild.h"
#include "view/WindowRegistry.h"
#include "view/draw/CanvasHelpers.h"
#include "view/draw/Overlays.h"
#include "view/draw/Thermogram.h"

TExportAviForm* ExportAviForm = nullptr;

namespace {

std::string Text(int id) { return LanguageText(id); }

// The rate as the user reads it: the shortest text that gives the float back.
std::string RateText(float rate)
{
    // to_chars writes no terminating zero, so the string is built from the range it filled. A rate
    // of 12.5 gives "12.5", with a point whatever the locale.
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, rate);
    return std::string(buffer, result.ptr);
}

// Text numbers. Export returns one of the failure numbers as its result and 0 for no failure, so
// none of those may be 0.
constexpr int TextNoOutputFile = 6004019;
constexpr int TextExported = 6004079;
constexpr int TextOpenFailed = 6004029;
constexpr int TextFormatFailed = 6004039;
constexpr int TextFrameFailed = 6004049;
constexpr int TextTooLarge = 6004059;
constexpr int TextPreviousKept = 6004069;

}  // namespace

TExportAviForm::TExportAviForm()
{
    setObjectName("ExportAviForm");
    SetCaption("Export to AVI file");
    OutFileLabel = new QLabel("Output file:", this);
    OutFilePanel = new QPushButton(this);
    OutFilePanel->setStyleSheet("text-align: left; padding: 2px 6px;");
    OutFileBtn = new QPushButton("...", this);
    OutFileBtn->setFixedWidth(32);
    CompressorLabel = new QLabel("Encoder:", this);
    CompressorCB = new QComboBox(this);
    CompressorPanel = new QLabel("- - -", this);
    CompressorPanel->setFrameShape(QFrame::Panel);
    CompressorPanel->setFrameShadow(QFrame::Sunken);
    CompressorPanel->setAlignment(Qt::AlignCenter);
    CompressorPanel->setMinimumWidth(56);
    FreqLabel = new QLabel("Frame rate:", this);
    FrameRateCB = new QComboBox(this);
    QualityLabel = new QLabel("Image quality:", this);
    QualityScrollBar = new QSlider(Qt::Horizontal, this);
    QualityScrollBar->setObjectName("QualityScrollBar");
    QualityScrollBar->setRange(0, 100);
    QualityScrollBar->setPageStep(10);
    QualityScrollBar->setTickPosition(QSlider::TicksBelow);
    QualityScrollBar->setTickInterval(10);
    QualityScrollBar->setValue(100);
    QualityWorstLabel = new QLabel("worst", this);
    QualityMediumLabel = new QLabel("medium", this);
    QualityMediumLabel->setAlignment(Qt::AlignCenter);
    QualityBestLabel = new QLabel("best", this);
    QualityBestLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    PreviewPaintBox = new TPaintBox(this);
    PreviewPaintBox->setFixedSize(128, 96);
    ExportBtn = new QPushButton("Export", this);
    ExportBtn->setDefault(true);
    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");
    ProgressBar = new QProgressBar(this);
    ProgressBar->setRange(0, 100);
    ProgressBar->setVisible(false);
    DoneLabel = new QLabel(this);
    DoneLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The names take the room the window has; their size asks for none.
    OutFilePanel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    OutFilePanel->setMinimumWidth(160);

    auto* grid = new QGridLayout;
    grid->addWidget(OutFileLabel, 0, 0);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(OutFilePanel, 1);
    fileRow->addWidget(OutFileBtn);
    grid->addLayout(fileRow, 0, 1, 1, 2);
    grid->addWidget(CompressorLabel, 1, 0);
    grid->addWidget(CompressorCB, 1, 1);
    grid->addWidget(CompressorPanel, 1, 2);
    grid->addWidget(FreqLabel, 2, 0);
    grid->addWidget(FrameRateCB, 2, 1, 1, 2);
    grid->addWidget(QualityLabel, 3, 0);
    grid->addWidget(QualityScrollBar, 3, 1, 1, 2);
    auto* scale = new QHBoxLayout;
    scale->addWidget(QualityWorstLabel);
    scale->addWidget(QualityMediumLabel, 1);
    scale->addWidget(QualityBestLabel);
    grid->addLayout(scale, 4, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    auto* top = new QHBoxLayout;
    top->addWidget(PreviewPaintBox, 0, Qt::AlignTop);
    top->addLayout(grid, 1);
    auto* buttons = new QHBoxLayout;
    // The progress bar and the label of the finished export share this place: Refresh shows the
    // bar while an export runs and the label only after one, so they are not visible together.
    buttons->addWidget(ProgressBar, 1);
    buttons->addWidget(DoneLabel, 1);
    buttons->addStretch();
    buttons->addWidget(ExportBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addStretch(1);
    layout->addLayout(buttons);
    // The lists are as wide as their longest entry, so the window grows with
    // them rather than cut an encoder's name.
    for (QComboBox* list : {CompressorCB, FrameRateCB}) {
        list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        list->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    }
    resize(470, 200);

    AviSaveDialog.Title = "Select AVI file";
    AviSaveDialog.Filter = "AVI Files|*.avi";
    AviSaveDialog.DefaultExt = "avi";
    AviSaveDialog.OverwritePrompt = true;

    PreviewPaintBox->OnPaint = [this] { PreviewPaintBoxPaint(); };
    Bind(OutFileBtn, &QPushButton::clicked, this, [this](bool) { OutFileBtnClick(); });
    Bind(OutFilePanel, &QPushButton::clicked, this, [this](bool) { OutFilePanelClick(); });
    // activated comes only from the user's choice, not from setCurrentIndex, so Refresh can set
    // both lists without calling their handlers. The slider's valueChanged also comes from
    // setValue, which is why Refresh blocks it there. The bindings follow the setup above, so the
    // slider's first value calls no handler.
    Bind(CompressorCB, &QComboBox::activated, this, [this](int) { CompressorCBChange(); });
    Bind(FrameRateCB, &QComboBox::activated, this, [this](int) { FrameRateCBChange(); });
    Bind(QualityScrollBar, &QSlider::valueChanged, this, [this](int) { QualityScrollBarChange(); });
    Bind(ExportBtn, &QPushButton::clicked, this, [this](bool) { ExportBtnClick(); });
    Bind(CancelBtn, &QPushButton::clicked, this, [this](bool) { SetModalResult(mrCancel); });
}

void TExportAviForm::FormCreate()
{
    WindowRegistry.SetLanguageWindow(LanguageWindow::ExportAvi, this, [this] { ApplyLanguage(); });
    // The state is set before ApplyLanguage below, whose Refresh reads it.
    Exporting = false;
    RecordedTiming = true;
    FrameRateIndex = 0;
    CompressorIndex = 0;
    Quality = 100;
    OutFileName.clear();
    // English until the language is applied.
    FrameRateCB->clear();
    FrameRateCB->addItem("Recorded timing");
    // The table of rates ends with a 0. The entry for the recorded timing comes first, so rate i
    // stands at item i + 1.
    for (int i = 0; AviFrameRates[i] != 0; ++i)
        FrameRateCB->addItem(QString::fromStdString(RateText(AviFrameRates[i]) + " fps"));
    ApplyLanguage();
}

void TExportAviForm::ApplyLanguage()
{
    // With no language chosen the English texts of the constructor and FormCreate stay.
    if (Preferences.Language < 0) return;
    SetCaption(Text(6000005));
    ExportBtn->setText(QString::fromStdString(Text(6001013)));
    CancelBtn->setText(QString::fromStdString(Text(6001023)));
    CompressorLabel->setText(QString::fromStdString(Text(6002105)));
    CompressorCB->setToolTip(QString::fromStdString(Text(6002106)));
    CompressorPanel->setToolTip(QString::fromStdString(Text(6002116)));
    QualityLabel->setText(QString::fromStdString(Text(6002205)));
    QualityScrollBar->setToolTip(QString::fromStdString(Text(6002206)));
    QualityWorstLabel->setText(QString::fromStdString(Text(6002215)));
    QualityMediumLabel->setText(QString::fromStdString(Text(6002225)));
    QualityBestLabel->setText(QString::fromStdString(Text(6002235)));
    OutFileLabel->setText(QString::fromStdString(Text(6002305)));
    OutFilePanel->setToolTip(QString::fromStdString(Text(6002306)));
    OutFileBtn->setToolTip(QString::fromStdString(Text(6002316)));
    FreqLabel->setText(QString::fromStdString(Text(6002405)));
    FrameRateCB->setToolTip(QString::fromStdString(Text(6002406)));
    AviSaveDialog.Title = Text(6003017);
    AviSaveDialog.Filter = Text(6003027);
    AviSaveDialog.DefaultExt = Text(6003037);
    if (FrameRateCB->count() > 0) FrameRateCB->setItemText(0, QString::fromStdString(Text(6004109)));
    // Only items that exist are renamed, so FormCreate fills the list before it calls this.
    for (int i = 0; i < AviFrameRateCount && i + 1 < FrameRateCB->count(); ++i)
        FrameRateCB->setItemText(i + 1, QString::fromStdString(RateText(AviFrameRates[i]) + " " + Text(6004119)));
    Refresh();
}

void TExportAviForm::FormShow()
{
    // The last export was told when it ended; a new showing starts afresh.
    doneFile_.clear();
    CompressorList.Build();
    CompressorCB->clear();
    for (int i = 0; i < CompressorList.Count(); ++i)
        CompressorCB->addItem(QString::fromStdString(CompressorList.GetItem(i)->Description));
    // The index is kept from the last showing and the list is built anew, so it may now lie past
    // the end. With three encoders an index of 5 becomes 2; with none it becomes -1 and then 0,
    // and Refresh copes with an entry that is null.
    if (CompressorIndex >= CompressorList.Count()) CompressorIndex = CompressorList.Count() - 1;
    if (CompressorIndex < 0) CompressorIndex = 0;
    Refresh();
}

void TExportAviForm::Refresh()
{
    WriteLog("ExportAviForm->Refresh()");
    const VVideoCompressor* entry = CompressorList.GetItem(CompressorIndex);
    CompressorPanel->setText(entry ? QString::fromStdString(FourCCText(entry->Handler)) : QString("- - -"));
    if (CompressorIndex < CompressorCB->count()) CompressorCB->setCurrentIndex(CompressorIndex);
    FrameRateCB->setCurrentIndex(RecordedTiming ? 0 : FrameRateIndex + 1);
    {
        // Without the blocker a changed value would call QualityScrollBarChange, which calls
        // Refresh again from within itself.
        const QSignalBlocker quiet(QualityScrollBar);
        QualityScrollBar->setValue(Quality);
    }
    // CancelBtn is left out of this list on purpose of use: it stays enabled while an export runs.
    const bool idle = !Exporting;
    for (QWidget* w : std::initializer_list<QWidget*>{OutFilePanel, OutFileBtn, CompressorCB, FrameRateCB, ExportBtn})
        w->setEnabled(idle);
    // The slider is open only for an encoder whose flags say that it takes a quality.
    QualityScrollBar->setEnabled(idle && entry && (entry->Flags & VIDCF_QUALITY));
    ProgressBar->setVisible(Exporting);
    DoneLabel->setVisible(!Exporting && !doneFile_.empty());
    // The names are cut to the room the boxes have once laid out.
    if (layout()) layout()->activate();
    ShowNames();
    PreviewPaintBox->Invalidate();
}

void TExportAviForm::ShowNames()
{
    const QString file = QString::fromStdString(OutFileName.empty() ? Text(TextNoOutputFile) : OutFileName);
    OutFilePanel->setToolTip(file);
    // The 16 pixels taken off hold the 6 pixels of padding on either side and 4 more: a panel 160
    // wide leaves 144 for the name. The maximum keeps the room from going below 0. The whole name
    // stays readable in the tooltip.
    OutFilePanel->setText(
        OutFilePanel->fontMetrics().elidedText(file, Qt::ElideMiddle, std::max(0, OutFilePanel->width() - 16)));
    const QString done = QString::fromStdString(doneFile_.empty() ? std::string() : Text(TextExported) + " " + doneFile_);
    DoneLabel->setToolTip(done);
    DoneLabel->setText(DoneLabel->fontMetrics().elidedText(done, Qt::ElideMiddle, std::max(0, DoneLabel->width())));
}

void TExportAviForm::resizeEvent(QResizeEvent* event)
{
    TForm::resizeEvent(event);
    // Cutting the names anew here cannot start another round of layout, because both widgets
    // ignore the width of their text.
    ShowNames();
}

void TExportAviForm::OutFileBtnClick()
{
    // The name must not change under a running export: ExportBtnClick reads it again afterwards to
    // tell where the video went.
    if (Exporting) return;
    // A copy, so that the file name goes into this one call and AviSaveDialog keeps only its
    // general settings.
    FileDialogOptions options = AviSaveDialog;
    options.FileName = OutFileName;
    FileDialogResult result = Services().Dialogs().SaveFile(options);
    if (result.Accepted()) OutFileName = result.Files.front();
    Refresh();
}

void TExportAviForm::CompressorCBChange()
{
    // An empty list has the current index -1, which is kept as 0.
    CompressorIndex = std::max(CompressorCB->currentIndex(), 0);
    Refresh();
}

void TExportAviForm::FrameRateCBChange()
{
    const int item = FrameRateCB->currentIndex();
    // Item 0, or no item, means the recorded timing, and FrameRateIndex then keeps the last rate
    // chosen. Item 3 gives index 2, which Refresh turns back into item 3.
    RecordedTiming = item <= 0;
    if (item > 0) FrameRateIndex = std::min(item - 1, AviFrameRateCount - 1);
    Refresh();
}

void TExportAviForm::QualityScrollBarChange()
{
    Quality = QualityScrollBar->value();
    Refresh();
}

void TExportAviForm::PreviewPaintBoxPaint()
{
    // Dark grey, and the frame being written while an export runs.
    TCanvas* canvas = PreviewPaintBox->Canvas();
    const TRect box(0, 0, PreviewPaintBox->Width(), PreviewPaintBox->Height());
    canvas->Brush.SetColor(RgbColor(0x40, 0x40, 0x40));
    canvas->FillRect(box);
    if (Exporting && preview_) StretchDrawFit(canvas, box, preview_, false);
}

void TExportAviForm::FormCloseQuery(bool& canClose)
{
    // A running export is asked to stop; the window closes when it has.
    if (!Exporting) return;
    // Closing at once would destroy nothing yet but would hide a running loop, so the wish is
    // noted: Export sees stopRequested_ after its current video frame, and ExportBtnClick then
    // closes the window.
    stopRequested_ = true;
    closeAfterExport_ = true;
    canClose = false;
}

void TExportAviForm::ExportBtnClick()
{
    if (Exporting) return;
    TMDIChild* child = WindowRegistry.Main.ActiveProjectWindow ? WindowRegistry.Main.ActiveProjectWindow() : nullptr;
    VQuirnRecord* record = child ? child->GetSelectedRecord() : nullptr;
    if (!record || record->Frames.GetCount() < 2) return;
    WriteLog("ExportAviForm->ExportBtnClick()");

    // Export moves the record's current frame as it renders, so the index is kept here to be put
    // back.
    const int previous = record->Frames.GetCurrentIndex();
    doneFile_.clear();
    Exporting = true;
    // Cleared before messages are pumped below, so that a stop asked for during that pump is not
    // lost.
    stopRequested_ = closeAfterExport_ = false;
    ProgressBar->setValue(0);
    Refresh();
    ProcessMessages();
    int failure = 0;
    fileError_ = 0;
    // The target as it is before the export: a failure leaves it so.
    const bool hadFile = FileExists(OutFileName);
    try {
        failure = Export(child, record);
    } catch (const std::bad_alloc&) {
        // Memory can run out for the picture or the buffers. By now Export's locals are gone, so
        // preview_ is null again.
        failure = TextOpenFailed;
    }
    // The record shows the frame it showed before, whatever happened.
    record->Frames.SetCurrentIndex(previous);
    // Must come before Refresh, which enables the controls by it, and before the closing below,
    // which FormCloseQuery refuses while it is set.
    Exporting = false;
    // Export returns 0 for a stop too, so the flag is needed to tell a stopped export from a
    // finished one.
    if (!failure && !stopRequested_) doneFile_ = OutFileName;
    Refresh();
    if (failure) {
        std::string text = Text(failure);
        // Appended in steps: gcc 12 takes "\n" + a temporary for an
        // overflowing copy.
        if (fileError_ != 0) text.append("\n").append(SystemErrorText(fileError_));
        if (hadFile) text.append("\n").append(Text(TextPreviousKept));
        Services().Messages().MessageBox(text, "QUIRN", MB_OK | MB_ICONSTOP);
    }
    if (closeAfterExport_) {
        // The postponed close. SetModalResult ends a modal showing; a window shown otherwise is
        // closed directly.
        closeAfterExport_ = false;
        SetModalResult(mrCancel);
        if (!Modal()) Close();
    }
}

int TExportAviForm::Export(TMDIChild* child, VQuirnRecord* record)
{
    VVideoCompressor* entry = CompressorList.GetItem(CompressorIndex);
    // Set before SetFormat gets the entry below.
    if (entry) entry->Quality = Quality;

    VAviSchedule schedule;
    // The schedule maps video frames to record frames: from the time stamps of all frames, or from
    // their count and one fixed rate. n below counts video frames, not record frames.
    if (RecordedTiming) {
        std::vector<TDateTime> stamps;
        stamps.reserve(std::size_t(record->Frames.GetCount()));
        for (int i = 0; i < record->Frames.GetCount(); ++i) stamps.push_back(record->Frames.GetFrame(i)->DateTime);
        schedule = VAviSchedule::RecordedTiming(stamps);
    } else {
        schedule = VAviSchedule::FixedRate(record->Frames.GetCount(), AviFrameRates[FrameRateIndex]);
    }
    const std::int64_t n = schedule.VideoFrames();
    if (n < 1) return 0;

    // The frame current at the start gives the size of the whole video; picture, frame and the
    // size check all use it.
    const VFrame* first = record->GetCurrentFrame();
    const int width = first ? first->Width : 0, height = first ? first->Height : 0;
    // An uncompressed video's size is known now: too large a file is
    // refused before anything is written.
    if (IsUncompressed(entry) && VAviCreator::UncompressedFileSize(width, height, n) > VAviCreator::MaxFileSize)
        return TextTooLarge;

    auto buffer = std::make_unique<VTempBuffer>();
    TBitmap picture(width, height);
    VDibSection frame(width, height, 24);
    VAviCreator avi;
    // Declared after avi and so destroyed before it, which lets the destructor still read the
    // error. It covers each return below and an exception alike; in the last return Close has
    // already run when the error is read.
    struct KeepError {
        const VAviCreator& avi;
        int& error;
        ~KeepError() { error = avi.Error(); }
    } keepError{avi, fileError_};
    // The preview shows the picture only while it lives.
    preview_ = &picture;
    // Sets preview_ to null before picture is destroyed, on whichever way Export is left.
    // Otherwise a later repaint during an export could draw a bitmap that is gone.
    struct ClearPreview {
        const TBitmap*& link;
        ~ClearPreview() { link = nullptr; }
    } clearPreview{preview_};
    if (!avi.Open(OutFileName, AviMicroSecPerFrame)) return TextOpenFailed;
    if (!avi.SetFormat(&frame, entry)) return TextFormatFailed;
    // Space found once for the whole video costs less than page by page.
    avi.TryReserveFrames(n);

    const TRect whole(0, 0, width, height);
    // The window follows at most every UiInterval ms and at the last frame:
    // repainting it for every frame cost as much as writing the frame.
    constexpr std::uint32_t UiInterval = 100;
    // One interval in the past, so the first frame updates the window at once. The unsigned
    // difference below also holds when the tick count wraps: from 50 before the wrap to 20 after
    // it gives 70.
    std::uint32_t lastUi = GetTickCount() - UiInterval;
    bool previewStale = false;
    int k = 0, rendered = -1;
    for (std::int64_t j = 0; j < n; ++j) {
        // k goes back in as the place found for the video frame before. Successive video frames
        // may show the same record frame: for 0, 0, 0, 1 the picture is drawn at the first and the
        // fourth, while AddFrame is called for all four. The start value -1 makes the first one
        // draw.
        k = schedule.FrameAt(j, k);
        if (k != rendered) {
            record->Frames.SetCurrentIndex(k);
            VStatistics statistics;
            if (child->ConvertWithStatistics(*record, 0, *buffer, record->Areas.GetSelected(), statistics)) {
                DrawThermogram(&picture, record, buffer.get(), 0);
            } else {
                // A frame that cannot be converted is filled with one colour and still written, so
                // the video keeps its length.
                ClearBitmap(&picture, TColor(NoValuePixel));
            }
            const byte unit = ShownUnit(false, Preferences.GeneralPrefs.TempUnit);
            DrawAreas(picture.Canvas(), &whole, &whole, &record->Areas, unit);
            DrawMinMaxMarkers(picture.Canvas(), &whole, &whole, &statistics, 3, WindowRegistry.Main.TempIcons, unit);
            // The areas and markers are drawn into picture first, as this hands the finished
            // picture to the section that AddFrame takes.
            frame.Assign(picture);
            rendered = k;
            previewStale = true;
        }
        if (!avi.AddFrame(&frame)) return TextFrameFailed;
        const std::uint32_t now = GetTickCount();
        if (now - lastUi >= UiInterval || j + 1 == n) {
            lastUi = now;
            // Multiplied in 64 bits before the division: video frame 50 of 200 gives 25.
            ProgressBar->setValue(int(j * 100 / n));
            if (previewStale) PreviewPaintBox->Invalidate();
            previewStale = false;
            // Clicks and close requests arrive here, and stopRequested_ is tested right after,
            // before another frame is begun.
            ProcessMessages();
        }
        if (OnVideoFrame) OnVideoFrame(j, n);
        // A stop asked for keeps nothing: the target stays as it was.
        if (stopRequested_) return 0;
    }
    // Reached only with all frames added; a failure to finish the file counts like a failed frame.
    return avi.Close() ? 0 : TextFrameFailed;
}
