/*
 * Shows the page to be printed on a drawing of the printer's paper, exports it as a bitmap, or
 * reports back that it should be printed. Showing the form reads the paper size first and then,
 * with Recompute set, asks the active project window for the graph of the print type and copies
 * that graph's settings. Painting and exporting share DrawPage, so both follow the same layout.
 * Edit data runs the other way: the kept settings go into the graph, its window runs, and the
 * result is kept again. Trend settings reach the page through a pointer in PageGraphs, which must
 * not outlive the form.
 */
#include "output/PrintPreviewForm.h"

#include <QHBoxLayout>
#include <QPushButton>

#include <algorithm>
#include <exception>
#include <optional>

#include "core/records/QuirnRecord.h"
#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "output/PicturePropertiesForm.h"
#include "output/PreviewSheet.h"
#include "output/PrintedPage.h"
#include "platform/base/Bmp.h"
#include "platform/base/UserInterface.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Printer.h"
#include "platform/gfx/Bitmap.h"
#include "view/GraphData.h"
#include "view/MDIChild.h"
#include "view/WindowRegistry.h"
#include "view/draw/CanvasHelpers.h"

TPrintPreviewForm* PrintPreviewForm = nullptr;

namespace {

// Pixels kept for the button strip; resizeEvent takes them off the height left for the paint box.
constexpr int kBottomHeight = 36;
constexpr int kSaveFailedText = 3210019;

QString Q(const std::string& s) { return QString::fromStdString(s); }

TMDIChild* ActiveWindow()
{
    // Null when the main window has not set the callback, so callers test the result before using
    // it.
    return WindowRegistry.Main.ActiveProjectWindow ? WindowRegistry.Main.ActiveProjectWindow() : nullptr;
}

// The shown part of a graph taken over onto a graph built afresh: kept
// inside the new full limits, at least gap wide, else the full limits.
void TakeLimits(float lower, float upper, float fullLower, float fullUpper, float gap, float& toLower,
                float& toUpper)
{
    lower = std::max(lower, fullLower);
    upper = std::min(upper, fullUpper);
    // Limits that no longer overlap have crossed here: 10..20 against new full limits 30..60
    // becomes 30..20, a width of -10, so 30..60 is used. An old 20..50 becomes 30..50 and stays.
    if (upper - lower < gap) {
        lower = fullLower;
        upper = fullUpper;
    }
    toLower = lower;
    toUpper = upper;
}

}  // namespace

TPrintPreviewForm::TPrintPreviewForm()
{
    setWindowFlags(Qt::Dialog);
    setObjectName("PrintPreviewForm");
    SetCaption("Print preview");
    PreviewPaintBox = new TPaintBox(this);
    PreviewPaintBox->setObjectName("PreviewPaintBox");
    PreviewPaintBox->OnPaint = [this] { PreviewPaintBoxPaint(); };
    BottomPanel = new QWidget(this);
    BottomPanel->setObjectName("BottomPanel");
    auto* row = new QHBoxLayout(BottomPanel);
    row->setContentsMargins(6, 4, 6, 4);
    auto button = [this, row](const char* name, const char* caption) {
        auto* b = new QPushButton(caption, BottomPanel);
        b->setObjectName(name);
        row->addWidget(b);
        return b;
    };
    PrintBtn = button("PrintBtn", "Print");
    PrintBtn->setDefault(true);
    SaveBitmapBtn = button("SaveBitmapBtn", "Save bitmap");
    EditDataBtn = button("EditDataBtn", "Edit data");
    // The stretch goes in before Cancel, which pushes that button to the right edge, away from the
    // other three.
    row->addStretch();
    CancelBtn = button("CancelBtn", "Cancel");
    Bind(PrintBtn, &QPushButton::clicked, this, [this](bool) { PrintBtnClick(); });
    Bind(SaveBitmapBtn, &QPushButton::clicked, this, [this](bool) { SaveBitmapBtnClick(); });
    Bind(EditDataBtn, &QPushButton::clicked, this, [this](bool) { EditDataBtnClick(); });
    Bind(CancelBtn, &QPushButton::clicked, this, [this](bool) { SetModalResult(mrCancel); });
}

void TPrintPreviewForm::FormCreate()
{
    WindowRegistry.SetLanguageWindow(LanguageWindow::PrintPreview, this, [this] { ApplyLanguage(); });
    // The form takes seven eighths of the screen height and is three quarters as wide as high: a
    // screen of 1080 pixels gives 945 by 708.
    const int height = Services().System().ScreenSize().y * 7 / 8;
    resize(height * 3 / 4, height);
}

void TPrintPreviewForm::FormDestroy()
{
    // The page drawing holds a bare pointer to a member of this form. It is cleared before the
    // member goes, but left alone if it points to other settings by now.
    if (PageGraphs.TrendSettings == &TrendSettings) PageGraphs.TrendSettings = nullptr;
}

void TPrintPreviewForm::ApplyLanguage()
{
    SetCaption(LanguageText(3200005));
    const struct {
        QPushButton* Button;
        int Id;
    } buttons[] = {{PrintBtn, 3201013}, {SaveBitmapBtn, 3201023}, {EditDataBtn, 3201033}, {CancelBtn, 3201043}};
    for (const auto& b : buttons) {
        b.Button->setText(Q(LanguageText(b.Id)));
        // A button's hint has the number after its caption; Cancel has no hint.
        if (b.Button != CancelBtn) b.Button->setToolTip(Q(LanguageText(b.Id + 1)));
    }
    PreviewPaintBox->setToolTip(Q(LanguageText(3202016)));
}

void TPrintPreviewForm::resizeEvent(QResizeEvent* event)
{
    TForm::resizeEvent(event);
    BottomPanel->setGeometry(0, height() - kBottomHeight, width(), kBottomHeight);
    // A form lower than the button strip would give a negative height, so it stops at 0.
    PreviewPaintBox->setGeometry(0, 0, width(), std::max(height() - kBottomHeight, 0));
}

void TPrintPreviewForm::FormShow()
{
    // Starts as false, so that a missing printer or an exception leaves the buttons disabled and
    // the sheet undrawn.
    PageReady = false;
    // RebuildGraph appends to this list, so it has to be empty before that call.
    TrendRecords.clear();
    try {
        if (const std::optional<PrinterCaps> caps = Printer().CurrentPrinter()) {
            PaperWidth = caps->HorzSize;
            PaperHeight = caps->VertSize;
            // A printer that reports a zero paper side counts as none, since no sheet can be laid
            // out from it.
            PageReady = PaperWidth > 0 && PaperHeight > 0;
        }
    } catch (const std::exception&) {
        PageReady = false;
    }
    const PrintPrefs& prefs = Preferences.PrintPrefs;
    if (prefs.Recompute) RebuildGraph();
    for (QPushButton* b : {PrintBtn, SaveBitmapBtn, EditDataBtn}) b->setEnabled(PageReady);
    // Print type 1 is the image view: it has no graph settings, and EditDataBtnClick has no case
    // for it.
    EditDataBtn->setVisible(prefs.Recompute && prefs.PrintType != 1);
    PreviewPaintBox->Invalidate();
    PreviewPaintBox->update();
}

void TPrintPreviewForm::FormClose(TCloseAction&)
{
    // The chosen records belong to the project, which may change once the
    // preview is closed.
    TrendRecords.clear();
}

void TPrintPreviewForm::RebuildGraph()
{
    TMDIChild* window = ActiveWindow();
    if (!window) return;
    const PrintPrefs& prefs = Preferences.PrintPrefs;
    // Range 3 is the selected area; ranges 1 and 2 both ask for the whole image here.
    const bool wholeImage = prefs.DataRange != 3;
    switch (prefs.PrintType) {
    case 2:
        if (window->ShowHistogram(wholeImage) && WindowRegistry.Histogram) {
            HistogramSettings = WindowRegistry.Histogram->Record->Settings;
        } else {
            // Without a histogram the scale becomes 0 to 100 in 10 ranges; the other settings keep
            // their values from before.
            HistogramSettings.RangeLow = 0.0f;
            HistogramSettings.RangeHigh = 100.0f;
            HistogramSettings.Ranges = 10;
        }
        break;
    case 3: {
        const std::optional<std::vector<VRecord*>> chosen = window->SelectRecords(true);
        // When no choice comes back, TrendRecords stays empty, and EditDataBtnClick then opens no
        // trend window.
        if (!chosen) return;
        // The selection can hold other kinds of records; the cast drops those that are not
        // thermograms.
        for (VRecord* record : *chosen)
            if (auto* thermogram = dynamic_cast<VQuirnRecord*>(record)) TrendRecords.push_back(thermogram);
        if (window->ShowTrend(wholeImage, &TrendRecords) && WindowRegistry.Trend) {
            StartTrendSettings(*WindowRegistry.Trend, TrendSettings);
        } else {
            TrendSettings.LowerLimit = 0.0f;
            TrendSettings.UpperLimit = 100.0f;
            TrendSettings.First = 0;
            // With no entries Last becomes -1, which lies below First and so makes an empty range.
            TrendSettings.Last = WindowRegistry.Trend ? int(WindowRegistry.Trend->Entries.size()) - 1 : -1;
        }
        // A pointer, not a copy: later changes to TrendSettings reach the page without another
        // assignment. FormDestroy takes it back.
        PageGraphs.TrendSettings = &TrendSettings;
        break;
    }
    case 4:
        if (window->ShowLine() && WindowRegistry.LineProfile) {
            LineSettings = WindowRegistry.LineProfile->Profile->Settings;
        } else {
            LineSettings.ChartLow = 0.0f;
            LineSettings.ChartHigh = 100.0f;
        }
        break;
    default: break;
    }
}

void TPrintPreviewForm::PreviewPaintBoxPaint()
{
    TCanvas* canvas = PreviewPaintBox->Canvas();
    const int w = PreviewPaintBox->Width(), h = PreviewPaintBox->Height();
    canvas->Brush.SetColor(cl3DLight);
    canvas->FillRect(TRect(0, 0, w, h));
    // The background is filled before this test, so without a printer the box shows a plain area
    // instead of old drawing.
    if (!PageReady) return;
    const std::optional<PreviewSheet> sheet =
        LayOutPreviewSheet(w, h, PaperWidth, PaperHeight, Preferences.PrintPrefs);
    if (!sheet) return;
    const TRect& s = sheet->Sheet;
    const TRect& p = sheet->Page;
    canvas->Pen = TPen();
    canvas->Brush.SetColor(clWhite);
    // Drawn one pixel larger on each side, so the outline lies round the sheet and not on it.
    canvas->Rectangle(s.left - 1, s.top - 1, s.right + 1, s.bottom + 1);
    canvas->Brush.SetColor(clGray);
    // The shadow is two grey bars 8 pixels thick, right and below. They start 6 pixels in from the
    // sheet's corners, which makes the sheet look raised.
    canvas->FillRect(TRect(s.right + 1, s.top + 6, s.right + 9, s.bottom + 2));
    canvas->FillRect(TRect(s.left + 6, s.bottom + 1, s.right + 9, s.bottom + 9));
    canvas->Brush.SetColor(clRed);
    // Marks the printable page area from one pixel outside. It belongs to the screen view: the
    // exported bitmap is drawn without it.
    canvas->FrameRect(TRect(p.left - 1, p.top - 1, p.right + 1, p.bottom + 1));
    // The frame left a red brush; DrawPage should start with white.
    canvas->Brush.SetColor(clWhite);
    DrawPage(canvas, p);
}

// Nothing is printed here. The result ends the modal run, and the properties dialog passes mrOk on
// as its own.
void TPrintPreviewForm::PrintBtnClick() { SetModalResult(mrOk); }

void TPrintPreviewForm::SaveBitmapBtnClick()
{
    if (!PageReady || !PicturePropertiesForm) return;
    const PrintPrefs& prefs = Preferences.PrintPrefs;
    PicturePropertiesForm->KeepAspect = 1;
    // Multiplying by 1.0 avoids whole-number division: a page of 180 by 240 mm gives 0.75, not 0.
    // A height of 0 gives 1.
    PicturePropertiesForm->AspectRatio = prefs.PageHeight > 0 ? float(prefs.PageWidth * 1.0 / prefs.PageHeight) : 1.0f;
    PicturePropertiesForm->ShowAttachments = 0;
    if (PicturePropertiesForm->ShowModal() != mrOk) return;
    FileDialogOptions dialog;
    dialog.Title = "Export Picture To File";
    dialog.FileName = "export";
    dialog.DefaultExt = "bmp";
    dialog.Filter = "Bitmaps (*.bmp)|*.bmp";
    const FileDialogResult chosen = Services().Dialogs().SaveFile(dialog);
    if (!chosen.Accepted()) return;
    bool saved = false;
    try {
        const PictureSettings& size = PicturePropertiesForm->Settings;
        TBitmap bitmap(size.Width, size.Height);
        ClearBitmap(&bitmap, clWhite);
        DrawPage(bitmap.Canvas(), TRect(0, 0, size.Width, size.Height));
        // A false result and an exception, such as from a bitmap too large to create, both end in
        // the one message below.
        saved = SaveBmpFile(chosen.Files.front(), ToBmpImage(bitmap), 16);
    } catch (const std::exception&) {
        saved = false;
    }
    if (!saved) Services().Messages().MessageBox(LanguageText(kSaveFailedText), "QUIRN", MB_OK | MB_ICONSTOP);
}

void TPrintPreviewForm::EditDataBtnClick()
{
    PrintPrefs& prefs = Preferences.PrintPrefs;
    TMDIChild* window = ActiveWindow();
    if (!PageReady || !prefs.Recompute || !window) return;
    const bool wholeImage = prefs.DataRange != 3;
    // The graph window opened from here cannot print: the preview prints.
    switch (prefs.PrintType) {
    case 2: {
        prefs.GraphChanged = 0;
        if (!WindowRegistry.Histogram || !window->ShowHistogram(wholeImage)) break;
        VHistogramSettings& s = WindowRegistry.Histogram->Record->Settings;
        // ShowHistogram has just set up the graph, so the user's kept limits are fitted to its new
        // colour range before the window opens, with a width of at least 2.
        TakeLimits(HistogramSettings.RangeLow, HistogramSettings.RangeHigh, s.ColorRangeLow, s.ColorRangeHigh, 2.0f,
                   s.RangeLow, s.RangeHigh);
        // Keeps the count usable whatever was kept before: 1 becomes 2, and 100 becomes 64.
        s.Ranges = std::clamp(HistogramSettings.Ranges, 2, 64);
        s.Grid = HistogramSettings.Grid;
        if (WindowRegistry.Main.HistogramWindow) WindowRegistry.Main.HistogramWindow();
        // Read after the window call, so that the user's changes there become the preview's copy.
        HistogramSettings = WindowRegistry.Histogram->Record->Settings;
        break;
    }
    case 3:
        if (TrendRecords.empty()) break;
        prefs.GraphChanged = 0;
        if (!window->ShowTrend(wholeImage, &TrendRecords)) break;
        // The trend window gets the preview's own settings by pointer, so unlike the other two
        // cases nothing is copied before or after.
        if (WindowRegistry.Main.TrendWindow) WindowRegistry.Main.TrendWindow(&TrendSettings);
        PageGraphs.TrendSettings = &TrendSettings;
        break;
    case 4: {
        prefs.GraphChanged = 0;
        if (!WindowRegistry.LineProfile || !window->ShowLine()) break;
        VLineGraphRecord& profile = *WindowRegistry.LineProfile->Profile;
        VLineGraphSettings& s = profile.Settings;
        TakeLimits(LineSettings.ChartLow, LineSettings.ChartHigh, s.ColorRangeLow, s.ColorRangeHigh, 1.0f, s.ChartLow,
                   s.ChartHigh);
        // The kept section is used if it has at least two points and fits the new profile. With a
        // Count of 100, 10..50 is taken over, while 10..120 is dropped and the profile keeps its
        // own section.
        if (LineSettings.FirstIndex >= 0 && LineSettings.FirstIndex < LineSettings.LastIndex &&
            LineSettings.LastIndex < profile.Count) {
            s.FirstIndex = LineSettings.FirstIndex;
            s.LastIndex = LineSettings.LastIndex;
        }
        s.DrawCurve = LineSettings.DrawCurve;
        s.DrawMarks = LineSettings.DrawMarks;
        s.Grid = LineSettings.Grid;
        if (WindowRegistry.Main.LineWindow) WindowRegistry.Main.LineWindow();
        LineSettings = WindowRegistry.LineProfile->Profile->Settings;
        break;
    }
    default: break;
    }
    // Reached from each case, also after an early break, so the page is redrawn even if no window
    // was opened.
    PreviewPaintBox->Invalidate();
    PreviewPaintBox->update();
}
