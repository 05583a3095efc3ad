/*
 * Turns a thermogram sequence into averaged images, fire power over time and total energy, and
 * draws them in one modal window. ShowFor lends a record, and FormShow copies its view parameters
 * and resets the display settings. Typed values collect in New, and the two Calculate buttons move
 * them to Current, the only set the computations read. Averages come first and power is derived
 * from them, so power is never computed without averages. Handlers change state and then call
 * RefreshControls, which rewrites the controls and redraws the bitmaps that the paint boxes copy.
 * Busy guards long runs, because progress reports let window messages through.
 */
#include "analysis/FireAnalysysForm.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>
#include <memory>
#include <new>

#include "analysis/FireCalculateForm.h"
#include "analysis/GetTempForm.h"
#include "analysis/PaletteForm.h"
#include "analysis/ToolForm.h"
#include "core/records/QuirnRecord.h"
#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "core/text/NumberFormat.h"
#include "core/text/NumericHelpers.h"
#include "core/text/Units.h"
#include "core/thermal/TempBuffer.h"
#include "platform/base/Files.h"
#include "platform/base/UserInterface.h"
#include "platform/forms/EditCommit.h"
#include "platform/forms/Guard.h"
#include "view/TextExportDialog.h"
#include "view/WindowRegistry.h"
#include "view/draw/CanvasHelpers.h"
#include "view/draw/FireCharts.h"
#include "view/draw/HistogramChart.h"
#include "view/draw/PaletteScale.h"
#include "view/draw/Thermogram.h"

TFireAnalysysForm* FireAnalysysForm = nullptr;

namespace {

// Bitmaps and their paint boxes share these sizes, so a paint handler can copy a bitmap to 0, 0
// without scaling or margins.
constexpr int kHistWidth = 520, kHistHeight = 230;
constexpr int kScaleWidth = 96, kScaleHeight = 272;
constexpr float kFluxHighest = 100000.0f;
// The narrowest histogram range, W/m^2 and degrees.
constexpr float kFluxGap = 1.0f;
constexpr float kTempGap = 2.0f;
// Bounds for the count typed in HistRangesEdit, whichever histogram is chosen: 1 becomes 2 and 500
// becomes 100.
constexpr int kFewestRanges = 2, kMostRanges = 100;
constexpr float kRadiationLowest = 1.0f, kRadiationHighest = 100.0f;  // per cent
constexpr float kScaleLowest = 0.001f, kScaleHighest = 1000.0f;
const char kNoData[] = "NO DATA";
// Shown when memory runs out in ComputeAverages or ComputePower. The text is fixed and does not go
// through LanguageText.
const char kMemoryMessage[] =
    "Błąd podczas rezerwacji pamięci dla wykonania obliczeń !\n"
    "Za mało dostęnej pamięci lub zbyt dużo obrazów w sekwencji";
constexpr int kSaveFailedText = 6109029;

// FLT_MAX marks a limit that was not set, so it must be tested for before the number is used as a
// temperature.
bool HasValue(float v) { return v != FLT_MAX; }

// fromStdString reads the bytes as UTF-8, so text passed through here has to be in that encoding.
QString Text(const AnsiString& s) { return QString::fromStdString(s); }

void SetPanelColour(QLabel* panel, TColor colour) { TToolForm::SetFontColour(panel, colour); }

}  // namespace

// Builds the whole window at fixed pixel positions and binds the handlers. Most captions given
// here are only initial: ApplyLanguage replaces them by text number, so a new caption needs an
// entry there too.
TFireAnalysysForm::TFireAnalysysForm()
    : AvgBitmap(FireImageWidth, FireImageHeight),
      HistBitmap(kHistWidth, kHistHeight),
      GraphBitmap(kHistWidth, kHistHeight),
      PaletteBitmap(kScaleWidth, kScaleHeight)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    // This helper and those after it give each widget a parent. Qt deletes children with their
    // parent, which is why no widget is deleted by hand.
    auto group = [this](const char* name, const char* caption, int x, int y, int w, int h) {
        auto* g = new QGroupBox(caption, this);
        g->setObjectName(name);
        g->setGeometry(x, y, w, h);
        return g;
    };
    auto paintBox = [](QWidget* parent, const char* name, int x, int y, int w, int h) {
        auto* b = new TPaintBox(parent);
        b->setObjectName(name);
        b->setGeometry(x, y, w, h);
        return b;
    };
    auto label = [](QWidget* parent, const char* name, const char* text, int x, int y, int w) {
        auto* l = new QLabel(QString::fromUtf8(text), parent);
        l->setObjectName(name);
        l->setGeometry(x, y, w, 18);
        return l;
    };
    auto edit = [](QWidget* parent, const char* name, int x, int y, int w) {
        auto* e = new QLineEdit(parent);
        e->setObjectName(name);
        e->setGeometry(x, y, w, 20);
        return e;
    };
    auto panel = [](QWidget* parent, const char* name, int x, int y, int w) {
        auto* p = new QLabel(parent);
        p->setObjectName(name);
        p->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        p->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        p->setGeometry(x, y, w, 20);
        return p;
    };
    auto button = [](QWidget* parent, const char* name, const char* text, int x, int y, int w) {
        auto* b = new QPushButton(text, parent);
        b->setObjectName(name);
        b->setGeometry(x, y, w, 25);
        return b;
    };

    ThermogramGroupBox = group("ThermogramGroupBox", "Thermogram", 8, 4, 400, 312);
    AvgPaintBox = paintBox(ThermogramGroupBox, "AvgPaintBox", 8, 18, FireImageWidth, FireImageHeight);
    PaletteGroupBox = group("PaletteGroupBox", "Palette", 412, 4, 112, 312);
    PalettePrevBtn = new QToolButton(PaletteGroupBox);
    PalettePrevBtn->setObjectName("PalettePrevBtn");
    PalettePrevBtn->setText("<");
    PalettePrevBtn->setGeometry(8, 16, 24, 18);
    PaletteLabel = label(PaletteGroupBox, "PaletteLabel", "", 36, 16, 40);
    PaletteLabel->setAlignment(Qt::AlignCenter);
    PaletteNextBtn = new QToolButton(PaletteGroupBox);
    PaletteNextBtn->setObjectName("PaletteNextBtn");
    PaletteNextBtn->setText(">");
    PaletteNextBtn->setGeometry(80, 16, 24, 18);
    PalettePaintBox = paintBox(PaletteGroupBox, "PalettePaintBox", 8, 36, kScaleWidth, kScaleHeight);
    // Without tracking, Qt reports moves only while a button is held, and PalettePaintBoxMouseMove
    // could not highlight the part under a resting pointer.
    PalettePaintBox->setMouseTracking(true);
    PalettePaintBox->OnMouseDown = [this](int x, int y) { PalettePaintBoxMouseDown(x, y); };
    PalettePaintBox->OnMouseMove = [this](int x, int y) { PalettePaintBoxMouseMove(x, y); };
    PalettePaintBox->OnMouseUp = [this] { PalettePaintBoxMouseUp(); };
    PalettePaintBox->OnDblClick = [this] { PalettePaintBoxDblClick(); };

    FrameGroupBox = group("FrameGroupBox", "Frame", 8, 320, 516, 46);
    FrameIdxScrollBar = new QScrollBar(Qt::Horizontal, FrameGroupBox);
    FrameIdxScrollBar->setObjectName("FrameIdxScrollBar");
    FrameIdxScrollBar->setGeometry(8, 20, 416, 18);
    FrameIdxLabel = label(FrameGroupBox, "FrameIdxLabel", "", 432, 20, 76);
    FrameIdxLabel->setAlignment(Qt::AlignCenter);

    // The box is 16 wider and 26 higher than its chart: 8 at each side, 18 above for the title and
    // 8 below. With a 520 by 230 chart that makes 536 by 256, so the graph box starts at 4 + 256 +
    // 4 = 264, which is kHistHeight + 34.
    HistogramGroupBox = group("HistogramGroupBox", "Histogram", 530, 4, kHistWidth + 16, kHistHeight + 26);
    HistPaintBox = paintBox(HistogramGroupBox, "HistPaintBox", 8, 18, kHistWidth, kHistHeight);
    GraphGroupBox = group("GraphGroupBox", "Graph of power", 530, kHistHeight + 34, kHistWidth + 16, kHistHeight + 26);
    GraphPaintBox = paintBox(GraphGroupBox, "GraphPaintBox", 8, 18, kHistWidth, kHistHeight);

    AvgGroupBox = group("AvgGroupBox", "Averaging parameters", 8, 370, 200, 126);
    AvgNewLabel = label(AvgGroupBox, "AvgNewLabel", "New", 100, 20, 46);
    AvgCurrentLabel = label(AvgGroupBox, "AvgCurrentLabel", "Current", 148, 20, 50);
    AvgWindowLabel = label(AvgGroupBox, "AvgWindowLabel", "Szerokość okna:", 8, 42, 90);
    AvgWindowEdit = edit(AvgGroupBox, "AvgWindowEdit", 100, 40, 44);
    AvgWindowPanel = panel(AvgGroupBox, "AvgWindowPanel", 148, 40, 44);
    AvgRecalcBtn = button(AvgGroupBox, "AvgRecalcBtn", "Calculate", 8, 90, 184);

    HistParamsGroupBox = group("HistParamsGroupBox", "Histogram parameters", 212, 370, 312, 126);
    HistTypeLabel = label(HistParamsGroupBox, "HistTypeLabel", "Histogram:", 8, 20, 80);
    HistTypeComboBox = new QComboBox(HistParamsGroupBox);
    HistTypeComboBox->setObjectName("HistTypeComboBox");
    HistTypeComboBox->setGeometry(92, 18, 130, 22);
    HistTypeComboBox->addItems({"Temperature", "Power"});
    HistTMinLabel = label(HistParamsGroupBox, "HistTMinLabel", "Minimum:", 8, 46, 80);
    HistTMinEdit = edit(HistParamsGroupBox, "HistTMinEdit", 92, 44, 64);
    HistTMinUnitLabel = label(HistParamsGroupBox, "HistTMinUnitLabel", "", 160, 46, 50);
    HistTMaxLabel = label(HistParamsGroupBox, "HistTMaxLabel", "Maximum:", 8, 70, 80);
    HistTMaxEdit = edit(HistParamsGroupBox, "HistTMaxEdit", 92, 68, 64);
    HistTMaxUnitLabel = label(HistParamsGroupBox, "HistTMaxUnitLabel", "", 160, 70, 50);
    HistRangesLabel = label(HistParamsGroupBox, "HistRangesLabel", "Ranges:", 8, 94, 80);
    HistRangesEdit = edit(HistParamsGroupBox, "HistRangesEdit", 92, 92, 64);
    HistSaveBtn = button(HistParamsGroupBox, "HistSaveBtn", "Save to file...", 212, 90, 92);

    PowerGroupBox = group("PowerGroupBox", "Fire power and energy", 8, 500, 516, 126);
    PowerNewLabel = label(PowerGroupBox, "PowerNewLabel", "New", 166, 16, 50);
    PowerCurrentLabel = label(PowerGroupBox, "PowerCurrentLabel", "Current", 220, 16, 56);
    BackTempLabel = label(PowerGroupBox, "BackTempLabel", "Temperatura tła:", 8, 38, 156);
    BackTempEdit = edit(PowerGroupBox, "BackTempEdit", 166, 36, 50);
    BackTempPanel = panel(PowerGroupBox, "BackTempPanel", 220, 36, 50);
    BackTempUnitLabel = label(PowerGroupBox, "BackTempUnitLabel", "", 274, 38, 28);
    RadiationLabel = label(PowerGroupBox, "RadiationLabel", "Radiation energy rate:", 8, 62, 156);
    RadiationEdit = edit(PowerGroupBox, "RadiationEdit", 166, 60, 50);
    RadiationPanel = panel(PowerGroupBox, "RadiationPanel", 220, 60, 50);
    RadiationUnitLabel = label(PowerGroupBox, "RadiationUnitLabel", "%", 274, 62, 28);
    ScaleLabel = label(PowerGroupBox, "ScaleLabel", "Scalling factor:", 8, 86, 156);
    ScaleEdit = edit(PowerGroupBox, "ScaleEdit", 166, 84, 50);
    ScalePanel = panel(PowerGroupBox, "ScalePanel", 220, 84, 50);
    EnergyLabel = label(PowerGroupBox, "EnergyLabel", "Total fire energy:", 304, 16, 150);
    EnergyPanel = panel(PowerGroupBox, "EnergyPanel", 304, 36, 170);
    EnergyUnitLabel = label(PowerGroupBox, "EnergyUnitLabel", "MJ", 480, 38, 30);
    FireCalculateBtn = button(PowerGroupBox, "FireCalculateBtn", "Fire calculator", 304, 62, 100);
    PowerSaveBtn = button(PowerGroupBox, "PowerSaveBtn", "Save to file...", 408, 62, 100);
    PowerRecalcBtn = button(PowerGroupBox, "PowerRecalcBtn", "Calculate", 304, 92, 204);

    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName("ProgressBar");
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);
    ProgressBar->setGeometry(530, 2 * kHistHeight + 110, 536, 20);
    CloseBtn = button(this, "CloseBtn", "Zamknij", 986, 2 * kHistHeight + 142, 80);
    setFixedSize(1074, 2 * kHistHeight + 176);
    SetCaption("Analiza pożaru");


    // Painting only copies a finished bitmap. The drawing happens in DrawPalette and DrawCharts,
    // so uncovering the window costs no recalculation, and a changed value stays invisible until
    // one of those two has run.
    AvgPaintBox->OnPaint = [this] { AvgPaintBox->Canvas()->Draw(0, 0, &AvgBitmap); };
    HistPaintBox->OnPaint = [this] { HistPaintBox->Canvas()->Draw(0, 0, &HistBitmap); };
    GraphPaintBox->OnPaint = [this] { GraphPaintBox->Canvas()->Draw(0, 0, &GraphBitmap); };
    PalettePaintBox->OnPaint = [this] { PalettePaintBox->Canvas()->Draw(0, 0, &PaletteBitmap); };

    // Only typed text is read back: the shown values are rounded.
    for (QLineEdit* e :
         {HistTMinEdit, HistTMaxEdit, HistRangesEdit, AvgWindowEdit, BackTempEdit, RadiationEdit, ScaleEdit})
        OnCommit(e, [this, e] {
            // In Qt setText clears the modified flag, so a value written by RefreshControls does
            // not count as typed.
            if (e->isModified()) AnyEditExit(e);
        });
    // The activated signal reports choices made by the user, so setCurrentIndex in FormShow and
    // ApplyLanguage does not lead to HistTypeComboBoxChange.
    Bind(HistTypeComboBox, &QComboBox::activated, this, [this](int) { HistTypeComboBoxChange(); });
    Bind(AvgRecalcBtn, &QPushButton::clicked, this, [this](bool) { AvgRecalcBtnClick(); });
    Bind(PowerRecalcBtn, &QPushButton::clicked, this, [this](bool) { PowerRecalcBtnClick(); });
    Bind(FireCalculateBtn, &QPushButton::clicked, this, [this](bool) { FireCalculateBtnClick(); });
    Bind(HistSaveBtn, &QPushButton::clicked, this, [this](bool) { HistSaveBtnClick(); });
    Bind(PowerSaveBtn, &QPushButton::clicked, this, [this](bool) { PowerSaveBtnClick(); });
    // Moves by the user only: the refresh sets the bar with its signals blocked.
    Bind(FrameIdxScrollBar, &QScrollBar::valueChanged, this, [this](int) { FrameIdxScrollBarChange(); });
    Bind(PalettePrevBtn, &QToolButton::clicked, this, [this](bool) { PaletteAnyBtnClick(false); });
    Bind(PaletteNextBtn, &QToolButton::clicked, this, [this](bool) { PaletteAnyBtnClick(true); });
    // A modal showing has to end through its modal result, which lets ShowModal return to ShowFor;
    // otherwise the window is simply closed.
    Bind(CloseBtn, &QPushButton::clicked, this, [this](bool) {
        if (Modal())
            SetModalResult(mrCancel);
        else
            Close();
    });
}

// Makes the window reachable: registers ApplyLanguage for language changes and installs the hook
// through which the main window's code opens an analysis. The bitmaps are cleared so that a paint
// before the first refresh shows the button-face colour.
void TFireAnalysysForm::FormCreate()
{
    WindowRegistry.SetLanguageWindow(LanguageWindow::FireAnalysys, this, [this] { ApplyLanguage(); });
    for (TBitmap* b : {&AvgBitmap, &HistBitmap, &GraphBitmap, &PaletteBitmap}) ClearBitmap(b, clBtnFace);
    WindowRegistry.Main.FireAnalysis = [this](VQuirnRecord& record) { ShowFor(record); };
}

// The hook holds a pointer to this form, so it has to go before the form does.
void TFireAnalysysForm::FormDestroy() { WindowRegistry.Main.FireAnalysis = nullptr; }

// Puts the texts of the chosen language on the controls by their numbers. Unit labels and values
// are left alone, since RefreshControls writes those.
void TFireAnalysysForm::ApplyLanguage()
{
    SetCaption(LanguageText(6100005));
    const std::pair<QGroupBox*, int> groups[] = {{ThermogramGroupBox, 6101005}, {HistogramGroupBox, 6102005},
                                                 {PaletteGroupBox, 6103005},    {GraphGroupBox, 6104005},
                                                 {FrameGroupBox, 6105005},      {AvgGroupBox, 6106005},
                                                 {HistParamsGroupBox, 6107005}, {PowerGroupBox, 6108005}};
    for (const auto& [g, id] : groups) g->setTitle(Text(LanguageText(id)));
    const std::pair<QWidget*, int> hints[] = {
        {PalettePrevBtn, 6103024}, {PaletteNextBtn, 6103034},   {FrameIdxScrollBar, 6105016}, {FrameIdxLabel, 6105026},
        {AvgWindowEdit, 6106026},  {AvgWindowPanel, 6106036},   {HistTMinEdit, 6107026},      {HistTMaxEdit, 6107046},
        {HistRangesEdit, 6107066}, {HistTypeComboBox, 6107076}, {BackTempEdit, 6108126},      {BackTempPanel, 6108136},
        {RadiationEdit, 6108226},  {RadiationPanel, 6108236},   {ScaleEdit, 6108326},         {ScalePanel, 6108336},
        {EnergyPanel, 6108426}};
    for (const auto& [w, id] : hints) w->setToolTip(Text(LanguageText(id)));
    const std::pair<QLabel*, int> labels[] = {
        {AvgWindowLabel, 6106015},    {AvgNewLabel, 6106045},     {AvgCurrentLabel, 6106055}, {HistTMinLabel, 6107015},
        {HistTMaxLabel, 6107035},     {HistRangesLabel, 6107055}, {HistTypeLabel, 6107075},   {PowerNewLabel, 6108015},
        {PowerCurrentLabel, 6108025}, {BackTempLabel, 6108115},   {RadiationLabel, 6108215},  {ScaleLabel, 6108315},
        {EnergyLabel, 6108415}};
    for (const auto& [l, id] : labels) l->setText(Text(LanguageText(id)));
    const std::pair<QPushButton*, int> buttons[] = {{AvgRecalcBtn, 6106113},     {HistSaveBtn, 6107115},
                                                    {FireCalculateBtn, 6108515}, {PowerSaveBtn, 6108525},
                                                    {PowerRecalcBtn, 6108535},   {CloseBtn, 6109013}};
    for (const auto& [b, id] : buttons) b->setText(Text(LanguageText(id)));
    // Refilling the list empties it first, which loses the selection and would send change
    // signals. The index is therefore saved and put back with signals blocked; a saved -1, meaning
    // nothing selected, becomes 0.
    const QSignalBlocker quiet(HistTypeComboBox);
    const int type = HistTypeComboBox->currentIndex();
    HistTypeComboBox->clear();
    HistTypeComboBox->addItems({Text(LanguageText(6107215)), Text(LanguageText(6107225))});
    HistTypeComboBox->setCurrentIndex(type < 0 ? 0 : type);
}

// Record must be set before ShowModal, because FormShow reads the calibration and view from it. It
// is only borrowed and is cleared afterwards, so the null tests in the other methods stop any
// later use.
void TFireAnalysysForm::ShowFor(VQuirnRecord& record)
{
    Record = &record;
    ShowModal();
    Record = nullptr;
}

// Without a record the limit is asked for 0 frames. The result serves as the upper bound of
// std::clamp with 2 as the lower one, so it must not be less than 2.
int TFireAnalysysForm::WindowLimit() const { return FireWindowLimit(Record ? Record->Frames.GetCount() : 0); }

// Starts each showing afresh: no results, first image, default histograms and the record's own
// view. Current is not reset, so the parameters of the last calculation carry over to the next
// record, and New starts as a copy of them with the window width fitted to this record's frame
// count.
void TFireAnalysysForm::FormShow()
{
    MousePart = DragMode = 0;
    ImageIndex = 0;
    FreeResults();
    if (Record) {
        const VCalib& calib = Record->Calib;
        View = Record->ViewParams;
        // If either end of the sub-range is unset, both are replaced by the calibration limits, so
        // a real number is never paired with the FLT_MAX marker.
        if (!HasValue(View.SubRangeMin) || !HasValue(View.SubRangeMax)) {
            View.SubRangeMin = calib.TMin;
            View.SubRangeMax = calib.TMax;
        }
        // RangeLow and RangeHigh are what the user edits. The ColorRange pair stays at the
        // calibration limits and bounds those edits in AnyEditExit.
        TempHistogram.ColorRangeLow = TempHistogram.RangeLow = calib.TMin;
        TempHistogram.ColorRangeHigh = TempHistogram.RangeHigh = calib.TMax;
    }
    TempHistogram.Ranges = 10;
    TempHistogram.Grid = 1;
    TempHistogram.TempUnit = Preferences.GeneralPrefs.TempUnit;
    FluxHistogram = FluxHistogramSettings{0.0f, 10000.0f, 10, 1};
    New = Current;
    New.Window = std::clamp(New.Window, 2, WindowLimit());
    {
        const QSignalBlocker quiet(HistTypeComboBox);
        HistTypeComboBox->setCurrentIndex(0);
    }
    ProgressBar->setValue(0);
    RefreshControls();
}

// A close request can arrive in the middle of a computation, since ShowProgress processes window
// messages.
void TFireAnalysysForm::FormCloseQuery(bool& canClose)
{
    // The computation still uses the tables a close would free.
    canClose = !Busy;
}

void TFireAnalysysForm::FormClose(TCloseAction&) { FreeResults(); }

// ImageIndex points into the averages, so it goes back to 0 together with them.
void TFireAnalysysForm::FreeResults()
{
    Analysis.Clear();
    ImageIndex = 0;
}

// Moves the bar and lets pending messages run, so the window keeps repainting during a long
// computation. Button clicks and other events can be handled inside this call too, which is why
// the handlers that compute or save test Busy first.
void TFireAnalysysForm::ShowProgress(int percent)
{
    ProgressBar->setValue(std::clamp(percent, 0, 100));
    ProcessMessages();
}

// Averages the frames with Current.Window. Frames are fetched one at a time through the callback,
// which reads each into the table it is given and reuses a single buffer. The result tells the
// caller whether to go on to the power; running out of memory drops all results, shows a message
// and returns false.
bool TFireAnalysysForm::ComputeAverages()
{
    if (!Record) return false;
    const VQuirnRecord& record = *Record;
    try {
        // Allocated inside the try block, so a failure to get the buffer itself ends in the same
        // message as a failure during averaging.
        auto buffer = std::make_unique<VTempBuffer>();
        FireImageSize(record, Analysis.Width, Analysis.Height);
        const bool done = Analysis.ComputeAverages(
            record.Frames.GetCount(), Current.Window,
            [&](int index, VTempTableEx& table) { return ReadFireFrame(record, index, *buffer, table); },
            [this](int percent) { ShowProgress(percent); });
        ProgressBar->setValue(0);
        return done;
    } catch (const std::bad_alloc&) {
        FreeResults();
        ProgressBar->setValue(0);
        Services().Messages().MessageBox(kMemoryMessage, "QUIRN", MB_OK | MB_ICONSTOP);
        return false;
    }
}

// Computes power and energy from the averages already held in Analysis, using Current and the area
// one pixel covers at the record's scale. When memory runs out only ClearPower is called, unlike
// in ComputeAverages, where everything is freed.
bool TFireAnalysysForm::ComputePower()
{
    if (!Record) return false;
    try {
        const bool done = Analysis.ComputePower(Current, FirePixelArea(Record->MeasureParams.Scale),
                                                [this](int percent) { ShowProgress(percent); });
        ProgressBar->setValue(0);
        return done;
    } catch (const std::bad_alloc&) {
        Analysis.ClearPower();
        ProgressBar->setValue(0);
        Services().Messages().MessageBox(kMemoryMessage, "QUIRN", MB_OK | MB_ICONSTOP);
        return false;
    }
}

// Takes over the window width alone. Background temperature, radiation rate and scale typed in New
// stay pending until PowerRecalcBtnClick, so the power computed here still uses the values in the
// Current column.
void TFireAnalysysForm::AvgRecalcBtnClick()
{
    if (Busy) return;
    Current.Window = std::clamp(New.Window, 2, WindowLimit());
    // Busy is set before the first refresh so that it disables the controls, and cleared before
    // the second so that it enables them and shows the new results. Turning either pair round
    // would leave the controls in the wrong state.
    Busy = true;
    RefreshControls();
    if (ComputeAverages()) ComputePower();
    Busy = false;
    RefreshControls();
}

// Recomputes only the power, with the three power parameters taken from New. The window width is
// not copied, so Current.Window keeps describing the averages that are really held.
void TFireAnalysysForm::PowerRecalcBtnClick()
{
    if (Busy || Analysis.Averages.empty()) return;
    Current.BackTemp = New.BackTemp;
    Current.Radiation = New.Radiation;
    Current.Scale = New.Scale;
    Busy = true;
    RefreshControls();
    ComputePower();
    Busy = false;
    RefreshControls();
}

void TFireAnalysysForm::FireCalculateBtnClick()
{
    if (FireCalculateForm) FireCalculateForm->ShowModal();
}

// Asks for a file name and writes the text there. A cancelled dialog ends quietly, while a failed
// write is reported.
void TFireAnalysysForm::SaveText(const std::string& text)
{
    const FileDialogResult chosen = Services().Dialogs().SaveFile(TextExportDialog());
    if (!chosen.Accepted()) return;
    if (!WriteFileReplacing(chosen.Files.front(), text))
        Services().Messages().MessageBox(LanguageText(kSaveFailedText), "QUIRN", MB_OK | MB_ICONSTOP);
}

// Saves the histogram of the image on show only, with the limits and range count of the type
// chosen in the list. Current is passed rather than New, so the file matches the results and not
// values typed since.
void TFireAnalysysForm::HistSaveBtnClick()
{
    if (Busy || Analysis.Averages.empty() || !Record) return;
    FireHistogramFile file;
    file.Type = HistTypeComboBox->currentIndex() == 1 ? 1 : 0;
    file.Low = file.Type == 1 ? FluxHistogram.Low : TempHistogram.RangeLow;
    file.High = file.Type == 1 ? FluxHistogram.High : TempHistogram.RangeHigh;
    file.Ranges = file.Type == 1 ? FluxHistogram.Ranges : TempHistogram.Ranges;
    file.TempUnit = Preferences.GeneralPrefs.TempUnit;
    file.LengthUnit = Preferences.GeneralPrefs.DistUnit;
    file.ScaleMillimetres = Record->MeasureParams.Scale;
    SaveText(FireHistogramText(*Analysis.Averages[std::size_t(ImageIndex)], Current, file));
}

void TFireAnalysysForm::PowerSaveBtnClick()
{
    if (Busy || Analysis.Power.empty()) return;
    SaveText(FirePowerText(Analysis.Power));
}

// Reads one committed field into the settings. Text that is not a number is refused and changes
// nothing; a number out of bounds is silently moved to the nearest allowed value, and the refresh
// at the end shows what was stored. Histogram fields act at once, while the others wait in New for
// a Calculate button.
void TFireAnalysysForm::AnyEditExit(QLineEdit* edit)
{
    const std::string text = edit->text().toStdString();
    const byte unit = Preferences.GeneralPrefs.TempUnit;
    const bool flux = HistTypeComboBox->currentIndex() == 1;
    // With no record, these bounds are wide enough to leave a background temperature as typed.
    const float tmin = Record ? Record->Calib.TMin : -FLT_MAX;
    const float tmax = Record ? Record->Calib.TMax : FLT_MAX;
    int whole = 0;
    float typed = 0;
    if (edit == HistRangesEdit || edit == AvgWindowEdit) {
        if (!TryTextToInt(text, whole)) return RefuseText(edit);
        if (edit == AvgWindowEdit)
            New.Window = std::clamp(whole, 2, WindowLimit());
        else
            (flux ? FluxHistogram.Ranges : TempHistogram.Ranges) = std::clamp(whole, kFewestRanges, kMostRanges);
    } else if (!TryTextToFloat(text, typed)) {
        return RefuseText(edit);
    } else {
        // Temperatures are kept in Celsius whatever unit is displayed. Flux, radiation and scale
        // have no temperature unit, so their branches use the typed number itself.
        const float celsius = ConvertTemperature(typed, unit, tuCelsius);
        if (edit == HistTMinEdit) {
            // The gap is applied after the bounds, so the lower limit stays below the upper one.
            // With High at 10000, typing 20000 is first kept as 20000 and then cut to 9999, while
            // typing -5 gives 0.
            if (flux)
                FluxHistogram.Low = std::min(ClampFloat(typed, 0.0f, kFluxHighest), FluxHistogram.High - kFluxGap);
            else
                TempHistogram.RangeLow =
                    std::min(ClampFloat(celsius, TempHistogram.ColorRangeLow, TempHistogram.ColorRangeHigh),
                             TempHistogram.RangeHigh - kTempGap);
        } else if (edit == HistTMaxEdit) {
            // Mirrors the lower limit, pushing upwards instead: with Low at 9000, typing 500 gives
            // 9001. The other limit is not moved, so to shift a range up the maximum has to be
            // entered first.
            if (flux)
                FluxHistogram.High = std::max(ClampFloat(typed, 0.0f, kFluxHighest), FluxHistogram.Low + kFluxGap);
            else
                TempHistogram.RangeHigh =
                    std::max(ClampFloat(celsius, TempHistogram.ColorRangeLow, TempHistogram.ColorRangeHigh),
                             TempHistogram.RangeLow + kTempGap);
        } else if (edit == BackTempEdit) {
            New.BackTemp = ClampFloat(celsius, tmin, tmax);
        } else if (edit == RadiationEdit) {
            // Typed in per cent but stored as a fraction: 35 becomes 0.35, and 0 is raised to 1
            // per cent, stored as 0.01.
            New.Radiation = 0.01f * ClampFloat(typed, kRadiationLowest, kRadiationHighest);
        } else if (edit == ScaleEdit) {
            New.Scale = ClampFloat(typed, kScaleLowest, kScaleHighest);
        }
    }
    // Marks the text as read, so another commit without typing is passed over.
    edit->setModified(false);
    RefreshControls();
}

void TFireAnalysysForm::HistTypeComboBoxChange() { RefreshControls(); }

// An unchanged position returns early and saves a full redraw.
void TFireAnalysysForm::FrameIdxScrollBarChange()
{
    const int position = FrameIdxScrollBar->value();
    if (position == ImageIndex) return;
    ImageIndex = position;
    RefreshControls();
}

// Steps through the palette list and wraps at both ends: with 5 palettes, next from index 4 gives
// 0 and previous from 0 gives 4. When the current palette is not in the list, the index is -1, so
// next starts at the first and previous at the last. Only this window's View changes.
void TFireAnalysysForm::PaletteAnyBtnClick(bool next)
{
    const int count = Preferences.PaletteCount();
    if (count == 0) return;
    // The range test comes before the cast to 16 bits, because a larger number would wrap onto
    // some other id: 65536 would look up palette 0.
    const int at =
        View.PaletteId >= 0 && View.PaletteId <= 0xFFFF ? Preferences.FindPalette(std::uint16_t(View.PaletteId)) : -1;
    const int index = next ? (at + 1) % count : (at <= 0 ? count - 1 : at - 1);
    View.PaletteId = Preferences.Palettes[std::size_t(index)].Id;
    RefreshControls();
}

// Brings every control in line with the state and then redraws all bitmaps. It is safe to call at
// any time, even without results or while Busy, and any method that changes state ends by calling
// it.
void TFireAnalysysForm::RefreshControls()
{
    const bool results = !Analysis.Averages.empty();
    const bool power = !Analysis.Power.empty();
    const int n = int(Analysis.Averages.size());
    // Must come before the drawing, since DrawCharts uses ImageIndex without a test of its own.
    // The inner max keeps the bounds in order when there are no images: n = 0 gives 0 to 0.
    ImageIndex = std::clamp(ImageIndex, 0, std::max(0, n - 1));
    const byte unit = Preferences.GeneralPrefs.TempUnit;
    const QString unitName = QString::fromUtf8(TemperatureUnitNames[unit < 3 ? unit : 0]);

    {
        // A shrinking range can move the bar's value and emit valueChanged, which would enter this
        // method again through FrameIdxScrollBarChange.
        const QSignalBlocker quiet(FrameIdxScrollBar);
        FrameIdxScrollBar->setRange(0, std::max(0, n - 1));
        FrameIdxScrollBar->setValue(ImageIndex);
    }
    FrameIdxScrollBar->setEnabled(results && !Busy);
    // Shown counting from one: index 0 of 25 images reads 1 / 25.
    FrameIdxLabel->setText(results ? QString("%1 / %2").arg(ImageIndex + 1).arg(n) : QString());

    const bool histogram = results && !Busy;
    HistTypeComboBox->setEnabled(histogram);
    for (QLineEdit* e : {HistTMinEdit, HistTMaxEdit, HistRangesEdit}) TToolForm::SetEditState(e, histogram);
    // The same three fields serve both histograms, so their text and units are rewritten for the
    // type chosen.
    if (HistTypeComboBox->currentIndex() == 1) {
        HistTMinEdit->setText(Text(FloatToText(FluxHistogram.Low, 1)));
        HistTMaxEdit->setText(Text(FloatToText(FluxHistogram.High, 1)));
        HistRangesEdit->setText(QString::number(FluxHistogram.Ranges));
        HistTMinUnitLabel->setText("W/m^2");
        HistTMaxUnitLabel->setText("W/m^2");
    } else {
        HistTMinEdit->setText(Text(TemperatureToText(TempHistogram.RangeLow, unit, 1, false)));
        HistTMaxEdit->setText(Text(TemperatureToText(TempHistogram.RangeHigh, unit, 1, false)));
        HistRangesEdit->setText(QString::number(TempHistogram.Ranges));
        HistTMinUnitLabel->setText(unitName);
        HistTMaxUnitLabel->setText(unitName);
    }
    HistSaveBtn->setEnabled(histogram);

    for (QLineEdit* e : {AvgWindowEdit, BackTempEdit, RadiationEdit, ScaleEdit}) TToolForm::SetEditState(e, !Busy);
    AvgWindowEdit->setText(QString::number(New.Window));
    BackTempEdit->setText(Text(TemperatureToText(New.BackTemp, unit, 1, false)));
    RadiationEdit->setText(Text(FloatToText(100.0f * New.Radiation, 1)));
    ScaleEdit->setText(Text(FloatToText(New.Scale, 3)));
    AvgWindowPanel->setText(QString::number(Current.Window));
    BackTempPanel->setText(Text(TemperatureToText(Current.BackTemp, unit, 1, false)));
    RadiationPanel->setText(Text(FloatToText(100.0f * Current.Radiation, 1)));
    ScalePanel->setText(Text(FloatToText(Current.Scale, 3)));
    // The Current column is greyed during a computation, when its values and the results on show
    // may not belong together yet.
    for (QLabel* p : {AvgWindowPanel, BackTempPanel, RadiationPanel, ScalePanel})
        SetPanelColour(p, Busy ? clGrayText : clWindowText);
    BackTempUnitLabel->setText(unitName);

    AvgRecalcBtn->setEnabled(!Busy);
    FireCalculateBtn->setEnabled(!Busy);
    // Power needs averages to work from, whereas the averaging button waits only for Busy to
    // clear.
    PowerRecalcBtn->setEnabled(results && !Busy);
    PowerSaveBtn->setEnabled(power && !Busy);
    CloseBtn->setEnabled(!Busy);

    DrawPalette();
    DrawCharts();
}

// Redraws the colour scale with the part under the mouse passed along for marking. An id outside
// 16 bits falls back to palette 0, and a palette that is not found is drawn without colours. The
// label shows the position in the list counting from one, or nothing when the id is not listed.
void TFireAnalysysForm::DrawPalette()
{
    ClearBitmap(&PaletteBitmap, clBtnFace);
    const bool known = View.PaletteId >= 0 && View.PaletteId <= 0xFFFF;
    const int index = known ? Preferences.FindPalette(std::uint16_t(View.PaletteId)) : -1;
    if (Record) {
        const PaletteEntry* entry = Preferences.GetPalette(known ? std::uint16_t(View.PaletteId) : 0);
        DrawPaletteScale(PaletteBitmap.Canvas(), entry ? entry->Colours : nullptr, &Record->Calib, &View, MousePart);
    }
    PaletteLabel->setText(index >= 0 ? QString::number(index + 1) : QString());
    PalettePaintBox->Invalidate();
    PalettePaintBox->update();
}

void TFireAnalysysForm::DrawAveragedImage(const VTempTableEx& image, const ThermogramSource& source)
{
    if (image.Width == AvgBitmap.Width() && image.Height == AvgBitmap.Height()) {
        DrawThermogramValues(&AvgBitmap, source, image.Temp.data(), image.Temp.size(), 0);
        return;
    }
    TBitmap full(image.Width, image.Height);
    DrawThermogramValues(&full, source, image.Temp.data(), image.Temp.size(), 0);
    // The smaller ratio makes the whole image fit. An image twice as wide as the box and just as
    // high gets 0.5, fills the width and leaves a quarter of the height free above and below.
    const double scale =
        std::min(double(AvgBitmap.Width()) / image.Width, double(AvgBitmap.Height()) / image.Height);
    // Truncation could bring the short side of a very narrow image to 0, so each side is at least
    // one pixel.
    const int w = std::max(1, int(image.Width * scale)), h = std::max(1, int(image.Height * scale));
    const int x = (AvgBitmap.Width() - w) / 2, y = (AvgBitmap.Height() - h) / 2;
    AvgBitmap.Canvas()->StretchDraw(TRect(x, y, x + w, y + h), &full);
}

// Redraws the averaged image, the histogram and the power graph, or a message in place of each one
// that has no data. ImageIndex must already be within the averages, which RefreshControls sees to.
void TFireAnalysysForm::DrawCharts()
{
    const bool results = !Analysis.Averages.empty() && Record;
    const bool power = !Analysis.Power.empty();
    const VTempTableEx* image = results ? Analysis.Averages[std::size_t(ImageIndex)].get() : nullptr;

    const TRect avgRect(0, 0, AvgBitmap.Width(), AvgBitmap.Height());
    if (image) {
        // The averaged image through the window's own palette and sub-range.
        ClearBitmap(&AvgBitmap, clBtnFace);
        ThermogramSource source;
        source.FrameWidth = image->Width;
        source.FrameHeight = image->Height;
        source.TMin = Record->Calib.TMin;
        source.TMax = Record->Calib.TMax;
        // A copy, so that forcing display mode 0 and switching isotherms off leaves View
        // untouched. The source keeps a pointer to it, so it has to live until DrawAveragedImage
        // returns.
        VViewParams infrared = View;
        infrared.DisplayMode = 0;
        infrared.IsoEnabled = false;
        source.View = &infrared;
        source.Palette = ThermogramPalette(View);
        DrawAveragedImage(*image, source);
    } else {
        DrawCenteredMessage(AvgBitmap.Canvas(), &avgRect, kNoData);
    }

    TCanvas* canvas = HistBitmap.Canvas();
    const TRect histRect(0, 0, HistBitmap.Width(), HistBitmap.Height());
    if (image) {
        canvas->Font.Name = "Small Fonts";
        canvas->Font.SetSize(7);
        canvas->Brush.SetColor(clBtnFace);
        canvas->FillRect(histRect);
        if (HistTypeComboBox->currentIndex() == 1) {
            // Flux is not stored but worked out from the temperatures at each redraw, with
            // Current, so the chart follows the last calculation and not values still waiting in
            // New.
            const std::vector<float> flux = FireFluxValues(*image, Current);
            DrawHeatFluxChart(canvas, &histRect, flux.data(), int(flux.size()), &View, &FluxHistogram);
        } else {
            // The record is created for as many values as the image has, so the copy below fits.
            // Its palette comes from View, because TempHistogram does not follow the palette
            // buttons.
            VHistogramRecord histogram(int(image->Temp.size()));
            std::copy(image->Temp.begin(), image->Temp.end(), histogram.Values.begin());
            histogram.Settings = TempHistogram;
            histogram.Settings.PaletteId = View.PaletteId;
            DrawHistogram(canvas, &histRect, &histogram);
        }
    } else {
        DrawCenteredMessage(canvas, &histRect, kNoData);
    }

    canvas = GraphBitmap.Canvas();
    const TRect graphRect(0, 0, GraphBitmap.Width(), GraphBitmap.Height());
    if (power) {
        canvas->Font.Name = "Small Fonts";
        canvas->Font.SetSize(7);
        canvas->Pen.Color = clRed;
        canvas->Brush.SetColor(clBtnFace);
        canvas->FillRect(graphRect);
        DrawFirePowerChart(canvas, &graphRect, Analysis.Power.data(), int(Analysis.Power.size()), ImageIndex);
    } else {
        DrawCenteredMessage(canvas, &graphRect, kNoData);
    }
    // The factor 0.001 turns the stored energy into the MJ named by the unit label: 2500 is shown
    // as 2.5.
    EnergyPanel->setText(power ? Text(FloatToText(0.001f * Analysis.Energy, 3)) : QString());

    for (TPaintBox* box : {AvgPaintBox, HistPaintBox, GraphPaintBox}) {
        box->Invalidate();
        box->update();
    }
}

// Decides what a press on the scale starts. A press on a limit's text or label opens the entry
// dialog at once and begins no drag; the range test relies on those parts having consecutive
// values. Any other part found starts a drag.
void TFireAnalysysForm::PalettePaintBoxMouseDown(int x, int y)
{
    MousePos = {x, y};
    if (!Record) return;
    const VCalib& calib = Record->Calib;
    MousePart = HitTestPaletteScale(&View, calib.TMin, calib.TMax, x, y);
    if (MousePart >= psLowText && MousePart <= psHighLabel) {
        PalettePaintBoxDblClick();
        return;
    }
    DragMode = MousePart;
    // Pressing the colour bar first widens the sub-range to the full calibration range. This
    // happens before the start values are saved below, so the drag begins from the widened range.
    if (DragMode == psColourBar && HasValue(calib.TMin) && HasValue(calib.TMax)) {
        View.SubRangeMin = calib.TMin;
        View.SubRangeMax = calib.TMax;
    }
    if (DragMode != psNothing) {
        DragStartMin = View.SubRangeMin;
        DragStartMax = View.SubRangeMax;
        DragStartRow = y;
    }
    RefreshControls();
}

// Without a drag it only tracks the part under the pointer, and redraws the scale just when that
// part changes.
void TFireAnalysysForm::PalettePaintBoxMouseMove(int x, int y)
{
    MousePos = {x, y};
    if (!Record) return;
    if (DragMode == psNothing) {
        const byte part = HitTestPaletteScale(&View, Record->Calib.TMin, Record->Calib.TMax, x, y);
        if (part != MousePart) {
            MousePart = part;
            DrawPalette();
        }
        return;
    }
    // The new range is worked out from the values and row saved at the press, not from the
    // previous move, so rounding does not build up during a drag.
    if (DragSubRange(DragMode, DragStartMin, DragStartMax, DragStartRow, y, Record->Calib, View)) RefreshControls();
}

void TFireAnalysysForm::PalettePaintBoxMouseUp()
{
    DragMode = psNothing;
    RefreshControls();
}

// Lets the user type the limit belonging to MousePart, which an earlier press or move has set. The
// three low parts select the lower limit and the remaining accepted ones the upper. It is also
// called directly from PalettePaintBoxMouseDown.
void TFireAnalysysForm::PalettePaintBoxDblClick()
{
    if (Record && GetTempForm && MousePart != psNothing && MousePart != psRangeBar) {
        const bool low = MousePart == psLowMarker || MousePart == psLowText || MousePart == psLowLabel;
        // MousePos is relative to the paint box, while the dialog is placed in screen coordinates.
        const QPoint at = PalettePaintBox->mapToGlobal(QPoint(MousePos.x, MousePos.y));
        GetTempForm->RequestedLeft = at.x();
        GetTempForm->RequestedTop = at.y();
        GetTempForm->SetScale(Record->Calib, std::nullopt);
        GetTempForm->Value = low ? View.SubRangeMin : View.SubRangeMax;
        if (GetTempForm->ShowModal() == mrOk && Record) {
            if (low)
                View.SetSubRangeMin(GetTempForm->Value, Record->Calib.TMin, Record->Calib.TMax);
            else
                View.SetSubRangeMax(GetTempForm->Value, Record->Calib.TMin, Record->Calib.TMax);
        }
    }
    // Both are cleared even if no dialog was shown, so moves that follow are not taken for a drag
    // still in progress.
    MousePart = DragMode = psNothing;
    RefreshControls();
}
