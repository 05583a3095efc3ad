/*
 * Edits the correction data of a camera image: a gain map, an offset map and a list of bad pixels.
 * Frames arrive from the camera window through the hook set by Connect, go to RawFrame and
 * History, and are averaged into two buffers from which the gains are computed. View selects a
 * pair of pictures, 2 * View on the left and 2 * View + 1 on the right, each with its own range
 * and bitmap. PixelClasses runs parallel to NucData by pixel index and must follow its size.
 * Handlers change the data first, then redraw through SetView or RefreshAll.
 */
#include "device/Nuc2PDataForm.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

#include "camera/QM2ConnectForm.h"
#include "core/settings/Preferences.h"
#include "core/tags/Tags.h"
#include "core/text/NumberFormat.h"
#include "core/text/NumericHelpers.h"
#include "device/AddBadLineForm.h"
#include "device/BadPixelEditForm.h"
#include "device/StringGrid.h"
#include "device/TagFile.h"
#include "platform/base/Numeric.h"
#include "platform/base/UserInterface.h"
#include "platform/forms/EditCommit.h"
#include "platform/forms/Guard.h"
#include "platform/gfx/Canvas.h"

TNUC2PDataForm* NUC2PDataForm = nullptr;

namespace {

// Fills the picture points that lie outside the map or frame being drawn.
constexpr std::uint32_t kGrey = 0x808080;
// The largest *.vnucinfo file read: above the largest correction data.
constexpr std::int64_t kMaxNucFile = std::int64_t(64) << 20;

// The tab order is the meaning of View, 0..2; kImageLabels is indexed by the same number, then by
// left and right side.
const char* const kTabs[] = {"Korekta", "Bufory", "Bieżący obraz"};
const char* const kImageLabels[][2] = {
    {"Mapa wzmocnień (gain)", "Mapa składowej stałej (offset)"},
    {"Dane surowe RAW - bufor A", "Dane surowe RAW - bufor B"},
    {"Dane surowe RAW bieżące (live)", "Bieżący podgląd obrazu (live)"},
};

void ErrorBox(const char* text) { Services().Messages().MessageBox(text, "QUIRN", MB_OK | MB_ICONSTOP); }

QLabel* Panel(QWidget* parent)
{
    auto* panel = new QLabel(parent);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setMinimumWidth(90);
    return panel;
}

// The fill is more than decoration: DrawPicture reads it back through ShapeColour, so the legend
// and the marked pixels cannot differ in colour.
QFrame* Shape(QWidget* parent, std::uint32_t rgb)
{
    auto* shape = new QFrame(parent);
    shape->setFixedSize(14, 14);
    shape->setFrameShape(QFrame::Box);
    shape->setAutoFillBackground(true);
    QPalette p = shape->palette();
    p.setColor(QPalette::Window, QColor::fromRgb(rgb));
    shape->setPalette(p);
    return shape;
}

// The mask drops the opaque alpha that rgb() puts in the top byte, 0xFF008000 becoming 0x008000.
std::uint32_t ShapeColour(const QFrame* shape) { return shape->palette().color(QPalette::Window).rgb() & 0xFFFFFF; }

// Limits are kept as fractions and shown in percent, 0.25 as 25; AnyEditExit divides by 100 on the
// way back.
std::string Percent(float fraction) { return FloatToText(fraction * 100.0f, 1); }

// Also false when there is no camera window, which leaves the editor usable for files.
bool Streaming() { return QM2ConnectForm && QM2ConnectForm->Streaming; }

// Colour index 0..255 of a value in min..max.
int Scale(std::int64_t value, const TNUC2PDataForm::Range& r)
{
    // In 0..16383 the value 8192 gives 8192 * 255 / 16383 = 127. Values outside the range take the
    // end colours. Max must lie above Min, or this divides by zero; DrawPicture checks that before
    // it calls. The 64-bit arithmetic keeps the product from overflowing.
    return int(std::clamp<std::int64_t>((value - r.Min) * 255 / (std::int64_t(r.Max) - r.Min), 0, 255));
}

}  // namespace

// Builds and connects the widgets only; bitmap sizes, ranges and limits are set in FormCreate.
TNUC2PDataForm::TNUC2PDataForm()
{
    setObjectName("NUC2PDataForm");
    SetCaption("NUC2PDataForm");

    TabControl = new QTabBar(this);
    for (const char* tab : kTabs) TabControl->addTab(QString::fromUtf8(tab));
    Image1Label = new QLabel(this);
    Image2Label = new QLabel(this);
    Image1 = new TPaintBox(this);
    Image2 = new TPaintBox(this);
    auto edit = [this] {
        auto* e = new QLineEdit(this);
        e->setMaximumWidth(70);
        return e;
    };
    Image1MinEdit = edit();
    Image1MaxEdit = edit();
    Image2MinEdit = edit();
    Image2MaxEdit = edit();
    Image1AutoBtn = new QPushButton("Auto", this);
    Image2AutoBtn = new QPushButton("Auto", this);
    auto button = [this](const char* caption) { return new QPushButton(QString::fromUtf8(caption), this); };
    ClearGainBtn = button("Domyślna mapa wzmocnień");
    Raw2BufferABtn = button("Kopiuj dane bieżace do bufora A");
    Raw2BufferBBtn = button("Kopiuj dane bieżące do bufora B");
    MakeGainBtn = button("Wyznacz mapę wzmocnień");
    SetOffsetBtn = button("Korekta offsetu wg bieżącego obrazu");
    BadPixelsStringGrid = NewStringGrid(this, 3, 2, 1);
    BadPixelsStringGrid->setColumnWidth(0, 50);
    BadPixelsStringGrid->setColumnWidth(1, 120);
    BadPixelsStringGrid->setColumnWidth(2, 120);
    BadPixelsStringGrid->setMinimumWidth(320);
    BPAddBtn = button("Dodaj piksel...");
    BLAddBtn = button("Dodaj linię...");
    BPEditBtn = button("Edytuj piksel..");
    BPRemoveBtn = button("Usuń piksel");
    BPClearBtn = button("Wyczyść tablicę");
    BPRemapBtn = button("Mapuj ponownie");
    MinSValueEdit = edit();
    MaxSValueEdit = edit();
    MaxSDevEdit = edit();
    MinDValueEdit = edit();
    MaxDValueEdit = edit();
    MaxDDevEdit = edit();
    MinSValueShape = Shape(this, 0x0000FF);
    MaxSValueShape = Shape(this, 0x804040);
    MaxSDevShape = Shape(this, 0xFF8040);
    MinDValueShape = Shape(this, 0x008000);
    MaxDValueShape = Shape(this, 0xFFFF00);
    MaxDDevShape = Shape(this, 0xFF00FF);
    ManuallyAddedShape = Shape(this, 0xFF0000);
    GenerateBtn = button("Uruchom generator");
    SendNUCBtn = button("Zaprogramuj urządzenie");
    SaveNucBtn = button("Zapisz konfigurację do FLASH");
    ShutterOpenBtn = button("Otwórz");
    ShutterCloseBtn = button("Zamknij");
    LiveStopBtn = button("Zatrzymaj transmisję");
    LiveStartBtn = button("Wznów transmisję");
    LoadBtn = button("Wczytaj z pliku...");
    SaveBtn = button("Zapisz do pliku...");
    CursorPanel = Panel(this);
    GainPanel = Panel(this);
    OffsetPanel = Panel(this);
    BufferAPanel = Panel(this);
    BufferBPanel = Panel(this);
    RawPanel = Panel(this);
    PreviewPanel = Panel(this);

    // Pictures with their labels and ranges.
    auto* pictures = new QHBoxLayout;
    const std::tuple<QLabel*, TPaintBox*, QLineEdit*, QLineEdit*, QPushButton*> sides[] = {
        {Image1Label, Image1, Image1MinEdit, Image1MaxEdit, Image1AutoBtn},
        {Image2Label, Image2, Image2MinEdit, Image2MaxEdit, Image2AutoBtn}};
    for (const auto& [label, image, minEdit, maxEdit, autoBtn] : sides) {
        image->setFixedSize(ImageWidth, ImageHeight);
        // Without tracking, Qt reports moves only while a mouse button is held, and the readout
        // would not follow the cursor.
        image->setMouseTracking(true);
        // Both pictures report their own coordinates to one handler, so the same point in either
        // gives the same readout.
        image->OnMouseMove = [this](int x, int y) { AnyImageMouseMove(x, y); };
        auto* range = new QHBoxLayout;
        range->addWidget(new QLabel("Min:", this));
        range->addWidget(minEdit);
        range->addWidget(new QLabel("Max:", this));
        range->addWidget(maxEdit);
        range->addWidget(autoBtn);
        range->addStretch();
        auto* column = new QVBoxLayout;
        column->addWidget(label);
        column->addWidget(image);
        column->addLayout(range);
        pictures->addLayout(column);
    }

    // Side column: bad pixels and the generator.
    auto* badPixels = new QGroupBox(QString::fromUtf8("Martwe piksele"), this);
    auto* bpLayout = new QGridLayout(badPixels);
    bpLayout->addWidget(BadPixelsStringGrid, 0, 0, 1, 2);
    QPushButton* bpButtons[] = {BPAddBtn, BLAddBtn, BPEditBtn, BPRemoveBtn, BPClearBtn, BPRemapBtn};
    // Two buttons to a row below the grid: k = 3 goes to row 2, column 1.
    for (int k = 0; k < 6; ++k) bpLayout->addWidget(bpButtons[k], 1 + k / 2, k % 2);
    auto* generator = new QGroupBox("Generator", this);
    auto* genLayout = new QGridLayout(generator);
    const std::tuple<const char*, QLineEdit*, QFrame*> limits[] = {
        {"Min. signal value:", MinSValueEdit, MinSValueShape}, {"Max. signal value:", MaxSValueEdit, MaxSValueShape},
        {"Max. signal dev.:", MaxSDevEdit, MaxSDevShape},      {"Min. sensitivty value:", MinDValueEdit, MinDValueShape},
        {"Max. sensivity value:", MaxDValueEdit, MaxDValueShape}, {"Max. sensivity dev.:", MaxDDevEdit, MaxDDevShape}};
    int row = 0;
    for (const auto& [caption, limitEdit, shape] : limits) {
        genLayout->addWidget(shape, row, 0);
        genLayout->addWidget(new QLabel(caption, generator), row, 1);
        genLayout->addWidget(limitEdit, row, 2);
        // The row advances in the last call, after the other three widgets have used it.
        genLayout->addWidget(new QLabel("%", generator), row++, 3);
    }
    genLayout->addWidget(ManuallyAddedShape, row, 0);
    genLayout->addWidget(new QLabel("Received / Manually Added", generator), row++, 1, 1, 3);
    genLayout->addWidget(GenerateBtn, row, 0, 1, 4);

    // Bottom row: correction, device and files, readout, bad pixels and the
    // generator.
    auto* correction = new QGroupBox("NUC", this);
    auto* corrLayout = new QVBoxLayout(correction);
    for (QPushButton* b : {ClearGainBtn, Raw2BufferABtn, Raw2BufferBBtn, MakeGainBtn, SetOffsetBtn})
        corrLayout->addWidget(b);
    auto* device = new QGroupBox(QString::fromUtf8("Urządzenie"), this);
    auto* devLayout = new QGridLayout(device);
    devLayout->addWidget(SendNUCBtn, 0, 0, 1, 2);
    devLayout->addWidget(SaveNucBtn, 1, 0, 1, 2);
    devLayout->addWidget(ShutterOpenBtn, 2, 0);
    devLayout->addWidget(ShutterCloseBtn, 2, 1);
    devLayout->addWidget(LiveStopBtn, 3, 0);
    devLayout->addWidget(LiveStartBtn, 3, 1);
    devLayout->addWidget(LoadBtn, 4, 0);
    devLayout->addWidget(SaveBtn, 4, 1);
    auto* readout = new QGroupBox("Info", this);
    auto* readLayout = new QGridLayout(readout);
    row = 0;
    for (auto [caption, panel] : {std::pair{"X,Y:", CursorPanel}, std::pair{"Gain:", GainPanel},
                                  std::pair{"Offset:", OffsetPanel}, std::pair{"A:", BufferAPanel},
                                  std::pair{"B:", BufferBPanel}, std::pair{"RAW:", RawPanel},
                                  std::pair{"Live:", PreviewPanel}}) {
        // Four entries to a column pair: RAW, number 5, has its label in row 1, column 2 and its
        // panel in column 3.
        readLayout->addWidget(new QLabel(caption, readout), row % 4, 2 * (row / 4));
        readLayout->addWidget(panel, row % 4, 2 * (row / 4) + 1);
        ++row;
    }
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(correction);
    bottom->addWidget(device);
    bottom->addWidget(readout);
    // The stretch gives spare width to the bad pixel box, whose table can use it.
    bottom->addWidget(badPixels, 1);
    bottom->addWidget(generator);

    // Everything below the two pictures, which keep their full size: the
    // whole fits a work area of 1600 x 1000. On a smaller screen the content
    // scrolls, so the window fits the work area and its frame stays reachable.
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->addWidget(TabControl);
    layout->addLayout(pictures);
    layout->addLayout(bottom);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    // Opens at the content's size; placing the window shrinks it to the screen.
    resize(content->sizeHint());

    const std::pair<QPushButton*, void (TNUC2PDataForm::*)()> clicks[] = {
        {ClearGainBtn, &TNUC2PDataForm::ClearGainBtnClick},   {Raw2BufferABtn, &TNUC2PDataForm::Raw2BufferABtnClick},
        {Raw2BufferBBtn, &TNUC2PDataForm::Raw2BufferBBtnClick}, {MakeGainBtn, &TNUC2PDataForm::MakeGainBtnClick},
        {SetOffsetBtn, &TNUC2PDataForm::SetOffsetBtnClick},   {BPAddBtn, &TNUC2PDataForm::BPAddBtnClick},
        {BLAddBtn, &TNUC2PDataForm::BLAddBtnClick},           {BPEditBtn, &TNUC2PDataForm::BPEditBtnClick},
        {BPRemoveBtn, &TNUC2PDataForm::BPRemoveBtnClick},     {BPClearBtn, &TNUC2PDataForm::BPClearBtnClick},
        {BPRemapBtn, &TNUC2PDataForm::BPRemapBtnClick},       {GenerateBtn, &TNUC2PDataForm::GenerateBtnClick},
        {SendNUCBtn, &TNUC2PDataForm::SendNUCBtnClick},       {SaveNucBtn, &TNUC2PDataForm::SaveNucBtnClick},
        {ShutterOpenBtn, &TNUC2PDataForm::ShutterOpenBtnClick}, {ShutterCloseBtn, &TNUC2PDataForm::ShutterCloseBtnClick},
        {LiveStopBtn, &TNUC2PDataForm::LiveStopBtnClick},     {LiveStartBtn, &TNUC2PDataForm::LiveStartBtnClick},
        {LoadBtn, &TNUC2PDataForm::LoadBtnClick},             {SaveBtn, &TNUC2PDataForm::SaveBtnClick},
        {Image1AutoBtn, &TNUC2PDataForm::Image1AutoBtnClick}, {Image2AutoBtn, &TNUC2PDataForm::Image2AutoBtnClick},
    };
    // The handler is copied by an init capture, since a structured binding could not be captured
    // by its plain name before C++20. The lambda drops the checked flag of the signal.
    for (const auto& [b, handler] : clicks)
        Bind(b, &QPushButton::clicked, this, [this, handler = handler](bool) { (this->*handler)(); });
    // One handler serves these edits; it tells them apart by the pointer, so a new edit needs both
    // an entry here and a branch in AnyEditExit.
    for (QLineEdit* e : {Image1MinEdit, Image1MaxEdit, Image2MinEdit, Image2MaxEdit, MinSValueEdit, MaxSValueEdit,
                         MaxSDevEdit, MinDValueEdit, MaxDValueEdit, MaxDDevEdit})
        OnCommit(e, [this, e] { AnyEditExit(e); });
    // Connected after the tabs were added, because adding the first one already changes the
    // current index and would run the handler on a half-built form.
    Bind(TabControl, &QTabBar::currentChanged, this, [this](int) { TabControlChange(); });
    // View is read at paint time, so the boxes follow the tab without being connected again.
    Image1->OnPaint = [this] { PaintImage(Image1, 2 * View); };
    Image2->OnPaint = [this] { PaintImage(Image2, 2 * View + 1); };

    OpenDialog.DefaultExt = SaveDialog.DefaultExt = "vnucinfo";
    OpenDialog.Filter = SaveDialog.Filter = "BRAQcam NUC info files (*.vnucinfo)|*.vnucinfo|All files|*";
    SaveDialog.OverwritePrompt = true;
}

TNUC2PDataForm::~TNUC2PDataForm() = default;

void TNUC2PDataForm::FormCreate()
{
    for (TBitmap& b : Bitmaps) b.SetSize(ImageWidth, ImageHeight);
    // In picture order, two for each tab. These are starting values: ShowData replaces them with
    // ranges taken from the pictures.
    Ranges = {Range{0, 32767}, Range{0, 16383}, Range{0, 16383}, Range{0, 16383}, Range{0, 16383}, Range{0, 65535}};
    Limits = VBadPixelLimits();
    View = 0;
    const char* header[] = {"Nr", "Położenie", "Mapowanie"};
    for (int c = 0; c < 3; ++c) SetCell(BadPixelsStringGrid, c, 0, header[c]);
}

void TNUC2PDataForm::FormDestroy() { Connect(false); }

// The hook holds this form's pointer, so it must be cleared before the form goes; FormClose and
// FormDestroy both do so. Clearing it twice changes nothing.
void TNUC2PDataForm::Connect(bool on)
{
    if (!QM2ConnectForm) return;
    if (on)
        QM2ConnectForm->HandOvers.Nuc2PProcessFrame = [this](const VFrame& f) { return TakeFrame(f); };
    else
        QM2ConnectForm->HandOvers.Nuc2PProcessFrame = nullptr;
}

void TNUC2PDataForm::FormShow()
{
    Connect(true);
    // The hook brings later frames only, so the one already on hand is put into the history here.
    History.Push(RawFrame);
    ShowData();
}

void TNUC2PDataForm::ShowData()
{
    // The order matters. AutoRange leaves out pixels by class and reads CorrectedFrame, so both
    // must be up to date first; RefreshControls then writes the new ranges into the edits, and
    // DrawView scales by them.
    RebuildClasses();
    // Computed whatever the tab, because the loop below takes a range for the corrected picture as
    // well.
    ApplyNucCorrection(RawFrame, NucData, CorrectedFrame);
    ShowPreview();
    for (int p = 0; p < PictureCount; ++p) AutoRange(p);
    RefreshGrid();
    RefreshControls();
    DrawView();
}

void TNUC2PDataForm::FormClose(TCloseAction&)
{
    // The camera window puts the camera back as it found it once the
    // editor has closed.
    Connect(false);
}

void TNUC2PDataForm::ShowReceived(const VFrame& frame, const VNucData& nuc)
{
    // Both buffers start as the same frame, so there is no signal difference between them to
    // compute gains from until a new one is captured. On the visible path ShowData runs without
    // FormShow, whose push would put the frame into the history a second time.
    BufferA = BufferB = RawFrame = frame;
    NucData = nuc;
    // While shown, the camera window has handed the frame over already.
    if (Visible())
        ShowData();
    else
        ShowModal();
}

bool TNUC2PDataForm::TakeFrame(const VFrame& frame)
{
    // The result tells the camera window whether the frame was taken here; a hidden editor leaves
    // it alone.
    if (!Visible()) return false;
    RawFrame = frame;
    ProcessFrame();
    return true;
}

void TNUC2PDataForm::ProcessFrame()
{
    // Done whatever the tab, as buffer capture and offset correction average over the history and
    // may be asked for from any view.
    History.Push(RawFrame);
    // Only the live view shows the whole corrected frame; the preview panel
    // needs the pixel under the cursor.
    if (View == 2) {
        ApplyNucCorrection(RawFrame, NucData, CorrectedFrame);
        DrawView();
    }
    ShowPreview();
}

// Shows "raw / corrected" for the pixel last pointed at. It is computed for that one pixel and
// does not rely on CorrectedFrame, which is out of date while another tab is shown.
void TNUC2PDataForm::ShowPreview()
{
    int index = 0;
    std::uint16_t corrected = 0;
    // Outside the frame, or where no corrected value can be had, the panel keeps its last text.
    if (!RawFrame.GetPixelIndex(index, Cursor) || !NucCorrectedPixel(RawFrame, NucData, index, corrected)) return;
    bool ok = false;
    const int raw = RawFrame.GetPixelByIndex(index, ok);
    PreviewPanel->setText(QString::fromStdString(std::to_string(raw) + " / " + std::to_string(corrected)));
}

std::int32_t TNUC2PDataForm::PixelClass(int index) const
{
    // A pixel without a class counts as good, so a frame larger than the correction data still
    // gives all its readable pixels to AutoRange.
    return index >= 0 && std::size_t(index) < PixelClasses.size() ? PixelClasses[std::size_t(index)] : pcGood;
}

void TNUC2PDataForm::SetClass(int index, std::int32_t cls)
{
    // Other indices are ignored, which BPRemoveBtnClick relies on when it has no entry and passes
    // -1.
    if (index >= 0 && std::size_t(index) < PixelClasses.size()) PixelClasses[std::size_t(index)] = cls;
}

// Gives each listed pixel the one class pcListed, so any finer classes held before are lost. Use
// it when the data is replaced or changes size, not after a single edit.
void TNUC2PDataForm::RebuildClasses()
{
    PixelClasses.assign(std::size_t(NucData.GetPixelCount()), pcGood);
    for (const BadPixel& p : NucData.BadPixels()) SetClass(p.Index, pcListed);
}

bool TNUC2PDataForm::Confirm(const char* text)
{
    return Services().Messages().MessageBox(text, "QUIRN", MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// Redraws even when the view stays the same, so handlers also call it to show changed data.
void TNUC2PDataForm::SetView(int view)
{
    View = view;
    RefreshAll();
}

void TNUC2PDataForm::ClearGainBtnClick()
{
    if (!Confirm("Resetowanie mapy wzmocnień.\rCzy jesteś pewien ?")) return;
    // The map takes the size of the raw frame's window, which may differ from the present one. The
    // product is formed in 64 bits so that the limit below is tested on the true count before it
    // is narrowed to int.
    const std::int64_t n = std::int64_t(RawFrame.Right - RawFrame.Left) * (RawFrame.Bottom - RawFrame.Top);
    // Read before the tables are touched, since TablesChanged can only notice a new size by
    // comparing with the old one. It is called after a failure too.
    const int before = NucData.GetPixelCount();
    if (n < 0 || n > VNucData::MaxPixels || !NucData.ResetGains(int(n)))
        ErrorBox("BŁĄD: Niepowodzenie inicjalizacji mapy wzmocnień!");
    TablesChanged(before);
    SetView(0);
}

// With an unchanged pixel count the classes stay as they are, and with them the colours of the
// marked pixels.
void TNUC2PDataForm::TablesChanged(int pixelsBefore)
{
    // Classes and grid positions belong to the image size.
    if (NucData.GetPixelCount() == pixelsBefore) return;
    RebuildClasses();
    RefreshGrid();
}

void TNUC2PDataForm::CaptureBuffer(VFrame& buffer)
{
    // Copied first: the average is written into the frame that is there, and copying afterwards
    // would overwrite it with the single raw frame.
    buffer = RawFrame;
    History.AverageInto(buffer);
    SetView(1);
}

void TNUC2PDataForm::Raw2BufferABtnClick() { CaptureBuffer(BufferA); }

void TNUC2PDataForm::Raw2BufferBBtnClick() { CaptureBuffer(BufferB); }

// Uses the buffers as last captured, so A and B should be taken at clearly different signals
// beforehand; otherwise the computation fails with the message below.
void TNUC2PDataForm::MakeGainBtnClick()
{
    if (!Confirm("Wyznaczanie nowej mapy wzmocnień.\rCzy jesteś pewien ?")) return;
    const int before = NucData.GetPixelCount();
    if (!NucData.ComputeGains(&BufferA, &BufferB)) ErrorBox("BŁĄD: Za mała różnica sygnałów w buforach A i B!");
    TablesChanged(before);
    SetView(0);
}

void TNUC2PDataForm::SetOffsetBtnClick()
{
    const int n = RawFrame.GetPixelCount();
    // The index i addresses the history, the raw frame and the map alike, which holds only for
    // equal pixel counts; otherwise the offsets stay as they are. Averages are capped at 32767,
    // the largest 16-bit signed value: 40000 would turn into -25536.
    if (n == NucData.GetPixelCount())
        for (int i = 0; i < n; ++i) NucData.SetOffset(i, std::int16_t(std::min<int>(History.Average(i), 32767)));
    // View 2 also recomputes the corrected frame, so the effect of the new offsets is seen at
    // once.
    SetView(2);
}

void TNUC2PDataForm::BPAddBtnClick()
{
    if (!BadPixelEditForm) return;
    // The dialog needs the current data to work on; the pixel it returns is entered into NucData
    // here, and only after OK.
    BadPixelEditForm->NucData = NucData;
    BadPixelEditForm->NewMode = true;
    if (BadPixelEditForm->ShowModal() == mrOk) {
        const BadPixel p = BadPixelEditForm->Pixel;
        // The class is set only if the data accepted the pixel, so the map does not mark one that
        // is missing from the list.
        if (NucData.AddBadPixel(p, false))
            SetClass(p.Index, pcListed);
        else
            ErrorBox("BŁĄD: Nie udało się dodać martwego piksela!");
    }
    RefreshGrid();
    SetView(0);
}

void TNUC2PDataForm::BLAddBtnClick()
{
    if (!AddBadLineForm) return;
    // Read before the dialog opens: it needs them as bounds, and the class indices below are
    // formed from the same width.
    const int w = NucData.GetWidth(), h = NucData.GetHeight();
    AddBadLineForm->ImageWidth = w;
    AddBadLineForm->ImageHeight = h;
    if (AddBadLineForm->ShowModal() == mrOk) {
        const int line = AddBadLineForm->Line;
        if (AddBadLineForm->LineType == 0) {
            NucData.AddBadRow(line, true);
            // A row occupies w consecutive indices: row 2 of a map 640 wide is 1280..1919.
            if (line >= 0 && line < h)
                for (int x = 0; x < w; ++x) SetClass(line * w + x, pcListed);
        } else {
            NucData.AddBadColumn(line, true);
            // SetClass checks only the whole index, so the column must be checked here: column w
            // would otherwise mark the first pixel of each following row.
            if (line >= 0 && line < w)
                for (int y = 0; y < h; ++y) SetClass(y * w + line, pcListed);
        }
    }
    RefreshGrid();
    SetView(0);
}

void TNUC2PDataForm::BPEditBtnClick()
{
    const int entry = SelectedDataRow(BadPixelsStringGrid);
    // An empty list still shows one blank row in the grid; selecting it gives entry 0, which the
    // comparison with the count turns away.
    if (!BadPixelEditForm || entry < 0 || entry >= NucData.GetBadPixelCount()) return;
    BadPixelEditForm->NucData = NucData;
    BadPixelEditForm->NewMode = false;
    BadPixelEditForm->Pixel = NucData.BadPixels()[std::size_t(entry)];
    if (BadPixelEditForm->ShowModal() == mrOk && !NucData.AddBadPixel(BadPixelEditForm->Pixel, false))
        ErrorBox("BŁĄD: Nie udało się zmienić ustawień martwego piksela!");
    RefreshGrid();
    SetView(0);
}

void TNUC2PDataForm::BPRemoveBtnClick()
{
    if (!Confirm("Usuwanie martwego piksela\nCzy jesteś pewien?")) return;
    const int entry = SelectedDataRow(BadPixelsStringGrid);
    // The pixel index must be read before the deletion, since afterwards the entry no longer
    // belongs to this pixel. An invalid selection gives -1.
    const int index = entry >= 0 && entry < NucData.GetBadPixelCount() ? NucData.BadPixels()[std::size_t(entry)].Index : -1;
    if (NucData.DeleteBadPixel(entry, false))
        SetClass(index, pcGood);
    else
        ErrorBox("BŁĄD: Nie udało się usunąć martwego piksela!");
    RefreshGrid();
    SetView(0);
}

void TNUC2PDataForm::BPClearBtnClick()
{
    if (!Confirm("Czyszczenie tablicy martwych pikseli.\rCzy jesteś pewien?")) return;
    NucData.ClearBadPixels();
    // Filled rather than rebuilt, as clearing the list leaves the image size alone.
    std::fill(PixelClasses.begin(), PixelClasses.end(), pcGood);
    RefreshGrid();
    SetView(0);
}

void TNUC2PDataForm::BPRemapBtnClick()
{
    if (!Confirm("Ponowne mapowanie martwych pikseli.\rCzy jesteś powien?")) return;
    // Classes are left alone here; the grid is refilled after a failure too, so it shows the
    // mappings as they then stand.
    if (!NucData.ResolveBadPixels()) ErrorBox("BŁĄD: Nie udało się zamapować wszystkich martwych pikseli!");
    RefreshGrid();
    SetView(0);
}

void TNUC2PDataForm::GenerateBtnClick()
{
    if (!Confirm("Generowanie tablicy martwych pikseli.\rCzy jesteś pewien ?")) return;
    // The list indexes the correction data's image; buffers of another
    // window would put the classes on the wrong rows.
    const int w = NucData.GetWidth(), h = NucData.GetHeight();
    const bool sameSize = RawFrame.Right - RawFrame.Left == w && RawFrame.Bottom - RawFrame.Top == h;
    // With a different size the generator is not run at all and the same message appears.
    // PixelClasses goes in with the data, as its classes select the colours in the two maps.
    if (!sameSize || GenerateBadPixels(w, h, BufferA, BufferB, NucData, Limits, PixelClasses) != VBadPixelResult::Done)
        ErrorBox("BŁĄD: Nie można zamapować wszystkich martwych pikseli");
    RefreshGrid();
    SetView(0);
}

void TNUC2PDataForm::SendNUCBtnClick()
{
    // The element goes out whole, however large the tables are.
    bool sent = false;
    // An exception while sending counts as a failed order, so the user gets the same message and
    // the controls are still refreshed.
    try {
        sent = QM2ConnectForm && QM2ConnectForm->SendObject(Tag::ORD_SETNUC2P, NucData);
    } catch (const std::exception&) {
        sent = false;
    }
    if (!sent) ErrorBox("BŁĄD: Nie udało się wysłać rozkazu do urządzenia!");
    RefreshAll();
}

void TNUC2PDataForm::SaveNucBtnClick()
{
    if (QM2ConnectForm) QM2ConnectForm->SendOrder(Tag::ORD_SAVENUCINFO);
    RefreshAll();
}

void TNUC2PDataForm::ShutterOpenBtnClick()
{
    if (QM2ConnectForm) QM2ConnectForm->SendOrder(Tag::ORD_SHUTTEROPEN);
    RefreshAll();
}

void TNUC2PDataForm::ShutterCloseBtnClick()
{
    if (QM2ConnectForm) QM2ConnectForm->SendOrder(Tag::ORD_SHUTTERCLOSE);
    RefreshAll();
}

void TNUC2PDataForm::LiveStopBtnClick()
{
    if (QM2ConnectForm) QM2ConnectForm->StopStream();
    // The streaming state is read again in RefreshAll, so the buttons swap only if the stream
    // really changed state.
    RefreshAll();
}

void TNUC2PDataForm::LiveStartBtnClick()
{
    if (QM2ConnectForm) QM2ConnectForm->StartStream();
    RefreshAll();
}

bool TNUC2PDataForm::LoadNucFile(const std::string& fileName)
{
    // Read into a separate object, so a damaged or unreadable file leaves the present correction
    // data in place.
    VNucData loaded;
    const TagFileRead read = ReadTagFile(fileName, loaded, kMaxNucFile);
    if (read == TagFileRead::Done)
        NucData = loaded;
    else
        ErrorBox(read == TagFileRead::Unreadable ? "Read error !" : "Invalid file format !");
    // The file may hold another image size and another list, so classes and grid are made anew
    // before anything is drawn from them.
    RebuildClasses();
    RefreshGrid();
    RefreshAll();
    return read == TagFileRead::Done;
}

bool TNUC2PDataForm::SaveNucFile(const std::string& fileName)
{
    const bool ok = WriteTagFile(fileName, NucData);
    if (!ok) ErrorBox("Write error !");
    return ok;
}

void TNUC2PDataForm::LoadBtnClick()
{
    const FileDialogResult r = Services().Dialogs().OpenFiles(OpenDialog);
    if (r.Accepted()) LoadNucFile(r.Files.front());
}

void TNUC2PDataForm::SaveBtnClick()
{
    const FileDialogResult r = Services().Dialogs().SaveFile(SaveDialog);
    if (r.Accepted()) SaveNucFile(r.Files.front());
}

void TNUC2PDataForm::AnyEditExit(QLineEdit* edit)
{
    float v = 0;
    // Text that is no number is refused before any range or limit is touched.
    if (!TryTextToFloat(edit->text().toStdString(), v)) return RefuseText(edit);
    // The four range edits are shared by the tabs and act on the pictures of the current one.
    Range& left = Ranges[std::size_t(2 * View)];
    Range& right = Ranges[std::size_t(2 * View + 1)];
    VBadPixelLimits& l = Limits;
    // Percent to fraction for the limits; the range edits use v itself. Minimum and maximum signal
    // are kept 0.05 apart: with a maximum of 0.9, typing 98 as the minimum stores 0.85.
    const float f = v / 100.0f;
    // The two ends of a range are stored without comparing them, so a minimum above the maximum is
    // possible for a while; DrawPicture then leaves the picture as it was.
    if (edit == Image1MinEdit)
        left.Min = TruncToInt(v);
    else if (edit == Image1MaxEdit)
        left.Max = TruncToInt(v);
    else if (edit == Image2MinEdit)
        right.Min = TruncToInt(v);
    else if (edit == Image2MaxEdit)
        right.Max = TruncToInt(v);
    else if (edit == MinSValueEdit)
        l.MinSValue = std::min(std::max(f, 0.0f), l.MaxSValue - 0.05f);
    else if (edit == MaxSValueEdit)
        l.MaxSValue = std::max(std::min(f, 1.0f), l.MinSValue + 0.05f);
    else if (edit == MaxSDevEdit)
        l.MaxSDev = std::clamp(f, 0.02f, 1.0f);
    else if (edit == MinDValueEdit)
        l.MinDValue = std::clamp(f, 0.0f, 0.99f);
    else if (edit == MaxDValueEdit)
        l.MaxDValue = std::clamp(f, 1.01f, 2.0f);
    else if (edit == MaxDDevEdit)
        l.MaxDDev = std::clamp(f, 0.01f, 2.0f);
    // Writes the stored values back into the edits, so a limited entry shows what really applies,
    // 85 in the example above.
    RefreshAll();
}

void TNUC2PDataForm::Image1AutoBtnClick()
{
    AutoRange(2 * View);
    RefreshAll();
}

void TNUC2PDataForm::Image2AutoBtnClick()
{
    AutoRange(2 * View + 1);
    RefreshAll();
}

void TNUC2PDataForm::TabControlChange()
{
    // Without the comparison a tab change to the current view would redraw for nothing. The clamp
    // turns the -1 of a tab bar without a current tab into 0.
    if (TabControl->currentIndex() != View) SetView(std::clamp(TabControl->currentIndex(), 0, 2));
}

void TNUC2PDataForm::AnyImageMouseMove(int x, int y)
{
    // Kept even when the point lies outside the frame, because ShowPreview uses it again for each
    // new frame.
    Cursor = TPoint(x, y);
    int index = 0;
    if (!RawFrame.GetPixelIndex(index, Cursor)) return;
    CursorPanel->setText(QString::fromStdString(std::to_string(x) + "," + std::to_string(y)));
    QLabel* values[] = {GainPanel, OffsetPanel, BufferAPanel, BufferBPanel, RawPanel, PreviewPanel};
    // The index comes from the raw frame and can lie beyond smaller correction tables; the panels
    // are then emptied instead of showing values of another pixel.
    if (index >= NucData.GetPixelCount()) {
        for (QLabel* panel : values) panel->clear();
        return;
    }
    const int gain = NucData.Gains()[std::size_t(index)];
    char deviation[32];
    // Deviation from 16384 in percent: 24576 gives 8192 / 16383, shown as 50.0%, and a gain of 0
    // gives -100.0%.
    std::snprintf(deviation, sizeof deviation, "%.1f", (gain - 16384) / 16383.0 * 100.0);
    GainPanel->setText(QString::fromStdString(std::to_string(gain) + "  (" + deviation + "%)"));
    OffsetPanel->setText(QString::number(NucData.Offsets()[std::size_t(index)]));
    // Each frame is asked by image coordinates, as the buffers may have another window than the
    // raw frame; where one has no pixel its panel shows dashes. The preview panel is filled by
    // ShowPreview.
    const std::pair<QLabel*, const VFrame*> frames[] = {{BufferAPanel, &BufferA}, {BufferBPanel, &BufferB}, {RawPanel, &RawFrame}};
    for (const auto& [panel, frame] : frames) {
        bool ok = false;
        const int v = frame->GetPixel(x, y, ok);
        panel->setText(ok ? QString::number(v) : QString("---"));
    }
}

void TNUC2PDataForm::AutoRange(int picture)
{
    // Start values the wrong way round, so the first pixel sets both. If none is taken they stay
    // so, and the range ends up empty: for the live picture 16283..100, which DrawPicture skips.
    int lo = picture == piLive ? 16383 : 65535, hi = 0;
    const auto take = [&](int v) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    };
    // Bad pixels are left out, as a few extreme values would stretch the range and flatten the
    // rest of the picture.
    if (picture == piGain || picture == piOffset) {
        for (int i = 0; i < NucData.GetPixelCount(); ++i)
            if (PixelClass(i) == pcGood)
                take(picture == piGain ? NucData.Gains()[std::size_t(i)] : NucData.Offsets()[std::size_t(i)]);
    } else {
        const VFrame& f = picture == piBufferA ? BufferA
                        : picture == piBufferB ? BufferB
                        : picture == piLive    ? RawFrame
                                               : CorrectedFrame;
        // For the corrected picture each readable pixel counts, whatever its class.
        for (int i = 0; i < f.GetPixelCount(); ++i) {
            bool ok = false;
            const int v = f.GetPixelByIndex(i, ok);
            if (ok && (picture == piCorrected || PixelClass(i) == pcGood)) take(v);
        }
    }
    // A margin of 100 on both sides, held within 0..65535: values 5000..9000 give 4900..9100, and
    // a lowest value of 40 gives 0.
    Ranges[std::size_t(picture)] = Range{std::max(lo - 100, 0), std::min(hi + 100, 65535)};
}

std::array<std::uint32_t, 256> TNUC2PDataForm::PictureColours() const
{
    std::array<std::uint32_t, 256> colours{};
    // The fifth palette, else the last one there is, else grey steps.
    const int count = Preferences.PaletteCount();
    // Grey step 128 is 0x808080. Its three colour bytes are equal, so it needs no exchange of red
    // and blue, unlike the palettes below.
    if (count == 0) {
        for (int i = 0; i < 256; ++i) colours[std::size_t(i)] = std::uint32_t(i * 0x010101);
        return colours;
    }
    // With three palettes this takes index 2; the empty case has returned above, so the index is
    // never negative.
    const PaletteEntry& palette = Preferences.Palettes[std::size_t(std::min(4, count - 1))];
    SwapRedBluePalette(colours.data(), reinterpret_cast<const std::uint32_t*>(palette.Colours));
    return colours;
}

void TNUC2PDataForm::DrawPicture(int picture)
{
    const Range r = Ranges[std::size_t(picture)];
    // An empty or reversed range keeps the previous bitmap and spares Scale a division by zero.
    if (r.Max <= r.Min) return;
    TBitmap& bitmap = Bitmaps[std::size_t(picture)];
    const auto colours = PictureColours();
    if (picture == piGain || picture == piOffset) {
        // Entry n is the colour of class n, so the order must match the class numbers. Entry 0 is
        // a filler, as good pixels are coloured by value.
        const std::uint32_t classColours[8] = {
            0,
            ShapeColour(MinSValueShape),
            ShapeColour(MaxSValueShape),
            ShapeColour(MaxSDevShape),
            ShapeColour(MinDValueShape),
            ShapeColour(MaxDValueShape),
            ShapeColour(MaxDDevShape),
            ShapeColour(ManuallyAddedShape),
        };
        // The maps lie over the raw frame's window when it has their size.
        const int w = NucData.GetWidth(), h = NucData.GetHeight();
        const bool overFrame = RawFrame.Right - RawFrame.Left == w && RawFrame.Bottom - RawFrame.Top == h;
        // Without matching sizes the map is drawn from the top left corner.
        const int left = overFrame ? RawFrame.Left : 0, top = overFrame ? RawFrame.Top : 0;
        for (int y = 0; y < ImageHeight; ++y) {
            std::uint32_t* line = bitmap.ScanLine(y);
            for (int x = 0; x < ImageWidth; ++x) {
                // From image to map coordinates: with the window starting at column 100, x = 130
                // is map column 30, while x = 99 gives -1 and is painted grey.
                const std::int64_t nx = std::int64_t(x) - left, ny = std::int64_t(y) - top;
                if (nx < 0 || nx >= w || ny < 0 || ny >= h) {
                    line[x] = kGrey;
                    continue;
                }
                const int i = int(ny * w + nx);
                const std::int32_t cls = PixelClass(i);
                // A marked pixel shows its class colour in place of its value, in the gain and the
                // offset map alike.
                if (cls >= 1 && cls <= 7) {
                    line[x] = classColours[cls];
                    continue;
                }
                const int v = picture == piGain ? NucData.Gains()[std::size_t(i)] : NucData.Offsets()[std::size_t(i)];
                line[x] = colours[std::size_t(Scale(v, r))];
            }
        }
        return;
    }
    const VFrame& f = picture == piBufferA ? BufferA
                    : picture == piBufferB ? BufferB
                    : picture == piLive    ? RawFrame
                                           : CorrectedFrame;
    for (int y = 0; y < ImageHeight; ++y) {
        std::uint32_t* line = bitmap.ScanLine(y);
        for (int x = 0; x < ImageWidth; ++x) {
            bool ok = false;
            // GetPixel takes image coordinates and clears ok outside the frame's window, so no
            // shift is needed here as it is for the maps.
            const int v = f.GetPixel(x, y, ok);
            line[x] = ok ? colours[std::size_t(Scale(v, r))] : kGrey;
        }
    }
}

void TNUC2PDataForm::PaintImage(TPaintBox* box, int picture)
{
    // Copies the finished bitmap only; a repaint by the window system therefore computes nothing
    // anew.
    box->Canvas()->Draw(0, 0, &Bitmaps[std::size_t(picture)]);
}

void TNUC2PDataForm::RefreshControls()
{
    {
        // Setting the index would otherwise run TabControlChange from within a refresh. The block
        // ends so that signals work again right after.
        const QSignalBlocker block(TabControl);
        TabControl->setCurrentIndex(View);
    }
    Image1Label->setText(QString::fromUtf8(kImageLabels[View][0]));
    Image2Label->setText(QString::fromUtf8(kImageLabels[View][1]));
    const Range& left = Ranges[std::size_t(2 * View)];
    const Range& right = Ranges[std::size_t(2 * View + 1)];
    // Overwrites whatever is in the edits. ProcessFrame does not come through here, so text being
    // typed survives arriving frames.
    Image1MinEdit->setText(QString::number(left.Min));
    Image1MaxEdit->setText(QString::number(left.Max));
    Image2MinEdit->setText(QString::number(right.Min));
    Image2MaxEdit->setText(QString::number(right.Max));
    const std::pair<QLineEdit*, float> limits[] = {
        {MinSValueEdit, Limits.MinSValue}, {MaxSValueEdit, Limits.MaxSValue}, {MaxSDevEdit, Limits.MaxSDev},
        {MinDValueEdit, Limits.MinDValue}, {MaxDValueEdit, Limits.MaxDValue}, {MaxDDevEdit, Limits.MaxDDev}};
    for (const auto& [e, v] : limits) e->setText(QString::fromStdString(Percent(v)));
    const bool streaming = Streaming();
    // Captures and offset correction need arriving frames, while sending data and saving on the
    // device are offered only with the stream stopped. The shutter buttons stay as they are in
    // both states.
    for (QPushButton* b : {Raw2BufferABtn, Raw2BufferBBtn, SetOffsetBtn, LiveStopBtn}) b->setEnabled(streaming);
    for (QPushButton* b : {SendNUCBtn, SaveNucBtn, LiveStartBtn}) b->setEnabled(!streaming);
}

void TNUC2PDataForm::RefreshGrid()
{
    const std::vector<NucGridRow> rows = NucGridRows(NucData);
    // One header row and at least one data row: no entries give 2 rows, five give 6. The blank row
    // is emptied below, or it would go on showing a removed entry.
    SetGridRows(BadPixelsStringGrid, int(rows.size()) + 1 + (rows.empty() ? 1 : 0));
    if (rows.empty())
        for (int c = 0; c < 3; ++c) SetCell(BadPixelsStringGrid, c, 1, "");
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // List entry r stands in grid row r + 1, in list order; editing and removing use the
        // selected data row as the list position.
        SetCell(BadPixelsStringGrid, 0, int(r) + 1, rows[r].Number);
        SetCell(BadPixelsStringGrid, 1, int(r) + 1, rows[r].Position);
        SetCell(BadPixelsStringGrid, 2, int(r) + 1, rows[r].Mapping);
    }
}

void TNUC2PDataForm::RefreshAll()
{
    RefreshControls();
    // The corrected frame is kept up to date only while its tab is shown, so it must be computed
    // on entering the tab and after each change of the data, before drawing.
    if (View == 2) ApplyNucCorrection(RawFrame, NucData, CorrectedFrame);
    DrawView();
}

void TNUC2PDataForm::DrawView()
{
    // Only the visible pair is drawn; the other bitmaps may be out of date until SetView comes to
    // them. Both are finished before Invalidate asks for the repaint that copies them.
    DrawPicture(2 * View);
    DrawPicture(2 * View + 1);
    Image1->Invalidate();
    Image2->Invalidate();
}
