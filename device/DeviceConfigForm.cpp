/*
 * Shows a camera configuration on two pages and lets the user load, save, register, clear and
 * partly edit it. DeviceConfig is the source for both: RefreshDeviceParams fills the first page
 * and the selection boxes, then RefreshRangeConfig shows the range that Selection names, so they
 * run in that order whenever the configuration changes. The pixel map is drawn into MapBitmap,
 * from which the magnifier copies its part, so the map must be drawn before the zoom. Most
 * handlers change one field and leave the display to these refresh methods.
 */
#include "device/DeviceConfigForm.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cfloat>
#include <cstdio>

#include "core/device/CameraModels.h"
#include "core/settings/Preferences.h"
#include "core/text/NumberFormat.h"
#include "core/text/Units.h"
#include "device/CalibParamsForm.h"
#include "device/DeviceFiles.h"
#include "device/DeviceParamsForm.h"
#include "device/StringGrid.h"
#include "platform/base/Clock.h"
#include "platform/base/Files.h"
#include "platform/base/Folders.h"
#include "platform/forms/Guard.h"
#include "view/WindowRegistry.h"
#include "view/draw/CalibrationCurve.h"
#include "view/draw/NucMaps.h"

TDeviceConfigForm* DeviceConfigForm = nullptr;

namespace {

constexpr std::int32_t kNoValue = VDeviceParams::NoValue;

// The order must match the values array in RefreshDeviceParams. The number of rows, 11, is
// repeated in the grid's construction and in both loops that fill it, so a new row needs a change
// in each place.
const char* const kDeviceRows[] = {"DeviceType",  "DeviceSerial", "FpaSerial",  "SoftVer",
                                   "DeviceVer",   "ManufactDate", "CamX0,CamY0", "ShutterTime",
                                   "LensesCount", "RangesCount",  "ImgResCount"};

// The calibration rows: name, field and how it is shown.
enum class Shown { Volts, Celsius, Number };
// The pointer to member lets one loop read a different float of VCalib for each row.
struct CalibRow {
    const char* name;
    float VCalib::*field;
    Shown shown;
};
// A row added here appears without further changes, because the grid's size and the loops over it
// use kCalibRowCount.
const CalibRow kCalibRows[] = {
    {"VFid0", &VCalib::VFid0, Shown::Volts},   {"VSkim0", &VCalib::VSkim0, Shown::Volts},
    {"TMin", &VCalib::TMin, Shown::Celsius},   {"TMax", &VCalib::TMax, Shown::Celsius},
    {"TLen0", &VCalib::TLen0, Shown::Celsius}, {"TSht0", &VCalib::TSht0, Shown::Celsius},
    {"TOpt0", &VCalib::TOpt0, Shown::Celsius}, {"TCas0", &VCalib::TCas0, Shown::Celsius},
    {"TLenC", &VCalib::TLenC, Shown::Celsius}, {"TShtC", &VCalib::TShtC, Shown::Celsius},
    {"TOptC", &VCalib::TOptC, Shown::Celsius}, {"TCasC", &VCalib::TCasC, Shown::Celsius},
    {"PLen", &VCalib::PLen, Shown::Number},    {"ALen", &VCalib::ALen, Shown::Number},
    {"ASht", &VCalib::ASht, Shown::Number},    {"AOpt", &VCalib::AOpt, Shown::Number},
    {"ACas", &VCalib::ACas, Shown::Number},    {"AAmb", &VCalib::AAmb, Shown::Number},
    {"AAtm", &VCalib::AAtm, Shown::Number},    {"BAtm", &VCalib::BAtm, Shown::Number},
};
constexpr int kCalibRowCount = int(std::size(kCalibRows));

std::string Celsius(float v) { return TemperatureToText(v, tuCelsius, 1, true); }

std::string CalibText(const VCalib& calib, const CalibRow& row)
{
    const float v = calib.*row.field;
    // FLT_MAX marks a missing value, so its cell stays blank instead of showing a huge number.
    if (v == FLT_MAX) return {};
    switch (row.shown) {
    case Shown::Volts: return FloatToText(v, 3) + " V";
    case Shown::Celsius: return Celsius(v);
    default: return FloatToText(v, 3);
    }
}

// At least four hexadecimal digits of the 32-bit value (eight for a
// negative one or the no-value marker).
std::string Hex(std::int32_t v)
{
    // Eight digits and the terminator are the most that a 32-bit value needs.
    char text[16];
    std::snprintf(text, sizeof text, "%04X", unsigned(v));
    return text;
}

// Exactly four digits of a 16-bit table entry.
std::string Hex4(int v) { return Hex(v & 0xFFFF); }

// "(x,y)" of a pixel index in an image w wide; the index itself when the
// image has no size, nothing for the replacement markers.
std::string PositionText(std::int32_t index, int w)
{
    if (index == BadPixel::Unresolved || index == BadPixel::NoNeighbour) return {};
    if (w <= 0) return std::to_string(index);
    // Pixels are counted row by row: index 1290 in an image 640 wide is \"(10,2)\".
    std::string text = "(";
    text += std::to_string(index % w);
    text += ',';
    text += std::to_string(index / w);
    text += ')';
    return text;
}

void Message(const char* text, unsigned icon) { Services().Messages().MessageBox(text, "QUIRN", MB_OK | icon); }

QLabel* Panel(QWidget* parent)
{
    auto* panel = new QLabel(parent);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setMinimumWidth(150);
    return panel;
}

// A grid of count + 1 rows (at least 2) with an empty data row for none.
void SizeListGrid(QTableWidget* grid, int count)
{
    SetGridRows(grid, std::max(2, count + 1));
    if (count < 1)
        for (int c = 0; c < grid->columnCount(); ++c) SetCell(grid, c, 1, "");
}

}  // namespace

// The last two digits of the serial number are split off, as in the number shown on the first
// page: 12345 gives \"123_45\" and 705 gives \"007_05\".
std::string RegistrationFolderName(std::int32_t serial)
{
    return IntToZeroPaddedStr(serial / 100, 3) + "_" + IntToZeroPaddedStr(serial % 100, 2);
}

// The time down to the second keeps repeated registrations of one camera apart, and the order
// year, month, day, hour, minute, second makes the names sort by time.
std::string RegistrationFileName(std::int32_t serial, TDateTime t)
{
    const DateTimeFields f = DecodeDateTime(t);
    return RegistrationFolderName(serial) + " " + IntToZeroPaddedStr(f.year, 2) + IntToZeroPaddedStr(f.month, 2) +
           IntToZeroPaddedStr(f.day, 2) + "-" + IntToZeroPaddedStr(f.hour, 2) + IntToZeroPaddedStr(f.min, 2) +
           IntToZeroPaddedStr(f.sec, 2) + ".vdeviceconfig";
}

// Builds the widgets, their layouts and their connections. Fixed row and column titles follow in
// FormCreate, and the contents come from the refresh methods once a configuration is there.
TDeviceConfigForm::TDeviceConfigForm()
{
    setObjectName("DeviceConfigForm");
    SetCaption("DeviceConfigForm");
    LoadBtn = new QPushButton("Load...", this);
    SaveBtn = new QPushButton("Save...", this);
    RegisterBtn = new QPushButton("Register in Database", this);
    ClearBtn = new QPushButton("Clear", this);
    CancelBtn = new QPushButton("Close", this);
    CancelBtn->setObjectName("CancelBtn");
    PageControl = new QTabWidget(this);
    // Created without a parent because addTab hands the page to the tab widget, which then owns
    // it.
    DeviceParamsSheet = new QWidget;
    RangeConfigSheet = new QWidget;
    PageControl->addTab(DeviceParamsSheet, "Device Params");
    PageControl->addTab(RangeConfigSheet, "Range Config");

    // Device Params.
    DeviceStringGrid = NewStringGrid(DeviceParamsSheet, 2, 11, 0);
    DeviceStringGrid->setColumnWidth(0, 110);
    DeviceStringGrid->setColumnWidth(1, 150);
    DeviceEdit = new QPushButton("Edit...", DeviceParamsSheet);
    RangesStringGrid = NewStringGrid(DeviceParamsSheet, 3, 2, 1);
    LensesStringGrid = NewStringGrid(DeviceParamsSheet, 2, 2, 1);
    ImgResStringGrid = NewStringGrid(DeviceParamsSheet, 3, 2, 1);
    auto* info = new QGroupBox("Device Info", DeviceParamsSheet);
    auto* infoLayout = new QVBoxLayout(info);
    infoLayout->addWidget(DeviceStringGrid);
    infoLayout->addWidget(DeviceEdit, 0, Qt::AlignRight);
    auto* lists = new QVBoxLayout;
    const std::pair<const char*, QTableWidget*> listGrids[] = {
        {"Ranges List", RangesStringGrid}, {"Lenses List", LensesStringGrid}, {"Resolutions List", ImgResStringGrid}};
    for (const auto& [title, grid] : listGrids) {
        auto* box = new QGroupBox(title, DeviceParamsSheet);
        (new QVBoxLayout(box))->addWidget(grid);
        lists->addWidget(box);
    }
    lists->addStretch();
    auto* deviceLayout = new QHBoxLayout(DeviceParamsSheet);
    deviceLayout->addWidget(info);
    deviceLayout->addLayout(lists, 1);

    // Range Config.
    RangeComboBox = new QComboBox(RangeConfigSheet);
    LensComboBox = new QComboBox(RangeConfigSheet);
    ImgResComboBox = new QComboBox(RangeConfigSheet);
    RangePageControl = new QTabWidget(RangeConfigSheet);
    CalibTabSheet = new QWidget;
    TabSheet1 = new QWidget;
    RangePageControl->addTab(CalibTabSheet, "Calibration");
    // The pixel map, its readout and the bad-pixel table side by side need
    // more than a 1,024-pixel screen: the page scrolls rather than widening
    // the window past the screen.
    auto* nucScroll = new QScrollArea;
    nucScroll->setWidgetResizable(true);
    nucScroll->setFrameShape(QFrame::NoFrame);
    nucScroll->setWidget(TabSheet1);
    RangePageControl->addTab(nucScroll, "Nuc Data");
    auto* selection = new QHBoxLayout;
    for (auto [label, box] : {std::pair{"Range:", RangeComboBox}, std::pair{"Lens:", LensComboBox},
                              std::pair{"Resolution:", ImgResComboBox}}) {
        selection->addWidget(new QLabel(label, RangeConfigSheet));
        selection->addWidget(box, 1);
    }
    auto* rangeLayout = new QVBoxLayout(RangeConfigSheet);
    rangeLayout->addLayout(selection);
    rangeLayout->addWidget(RangePageControl, 1);

    RangeStringGrid = NewStringGrid(CalibTabSheet, 2, kCalibRowCount, 0);
    RangeStringGrid->setColumnWidth(0, 70);
    RangeStringGrid->setColumnWidth(1, 110);
    RangeStringGrid->setFixedWidth(200);
    CalibEditBtn = new QPushButton("Edit...", CalibTabSheet);
    CalibPaintBox = new TPaintBox(CalibTabSheet);
    CalibPaintBox->setMinimumSize(360, 280);
    auto* params = new QGroupBox("Parameters", CalibTabSheet);
    auto* paramsLayout = new QVBoxLayout(params);
    paramsLayout->addWidget(RangeStringGrid, 1);
    paramsLayout->addWidget(CalibEditBtn, 0, Qt::AlignRight);
    auto* curve = new QGroupBox("Calibration Curve", CalibTabSheet);
    (new QVBoxLayout(curve))->addWidget(CalibPaintBox);
    auto* calibLayout = new QHBoxLayout(CalibTabSheet);
    calibLayout->addWidget(params);
    calibLayout->addWidget(curve, 1);

    PixelsMapPaintBox = new TPaintBox(TabSheet1);
    PixelsMapPaintBox->setMinimumSize(340, 260);
    // Without tracking, Qt reports moves only while a button is held. The event filter passes the
    // moves on to PixelsMapPaintBoxMouseMove.
    PixelsMapPaintBox->setMouseTracking(true);
    PixelsMapPaintBox->installEventFilter(this);
    PixelsZoomPaintBox = new TPaintBox(TabSheet1);
    // DrawZoom spends two pixels on the border at each side, which leaves 124 x 124 for the
    // enlarged piece.
    PixelsZoomPaintBox->setFixedSize(128, 128);
    ViewTypeGainRB = new QRadioButton("Gain", TabSheet1);
    ViewTypeOffsetRB = new QRadioButton("Offset", TabSheet1);
    GainXPanel = Panel(TabSheet1);
    GainYPanel = Panel(TabSheet1);
    GainValuePanel = Panel(TabSheet1);
    OffsetValuePanel = Panel(TabSheet1);
    PaletteComboBox = new QComboBox(TabSheet1);
    // The limit fields are read only: FormShow sets the limits, the Auto buttons change them and
    // RefreshRangeConfig prints them.
    auto limit = [this] {
        auto* edit = new QLineEdit(TabSheet1);
        edit->setReadOnly(true);
        edit->setMinimumWidth(64);
        return edit;
    };
    GainMinEdit = limit();
    GainMaxEdit = limit();
    OffsetMinEdit = limit();
    OffsetMaxEdit = limit();
    GainAutoBtn = new QPushButton("Auto", TabSheet1);
    OffsetAutoBtn = new QPushButton("Auto", TabSheet1);
    BPTableStringGrid = NewStringGrid(TabSheet1, 5, 2, 1);
    BPTableStringGrid->setMinimumWidth(390);
    // The columns take 50 + 4 * 78 = 362 pixels, which fits within the minimum width of 390.
    for (int c = 0; c < 5; ++c) BPTableStringGrid->setColumnWidth(c, c == 0 ? 50 : 78);

    auto* map = new QGroupBox("Pixels Map", TabSheet1);
    (new QVBoxLayout(map))->addWidget(PixelsMapPaintBox);
    auto* readout = new QGridLayout;
    // Counts the layout's rows; the increment stands with the last widget of a row. The four
    // readouts use rows 0 to 3, the palette 4, the gain limits 5 and the offset limits 6.
    int row = 0;
    for (auto [label, panel] : {std::pair{"X:", GainXPanel}, std::pair{"Y:", GainYPanel},
                                std::pair{"Gain:", GainValuePanel}, std::pair{"Offset:", OffsetValuePanel}}) {
        readout->addWidget(new QLabel(label, TabSheet1), row, 0);
        readout->addWidget(panel, row++, 1, 1, 3);
    }
    readout->addWidget(new QLabel("Palette:", TabSheet1), row, 0);
    readout->addWidget(PaletteComboBox, row++, 1, 1, 3);
    readout->addWidget(ViewTypeGainRB, row, 0);
    readout->addWidget(GainMinEdit, row, 1);
    readout->addWidget(GainMaxEdit, row, 2);
    readout->addWidget(GainAutoBtn, row++, 3);
    readout->addWidget(ViewTypeOffsetRB, row, 0);
    readout->addWidget(OffsetMinEdit, row, 1);
    readout->addWidget(OffsetMaxEdit, row, 2);
    readout->addWidget(OffsetAutoBtn, row++, 3);
    auto* side = new QVBoxLayout;
    side->addWidget(PixelsZoomPaintBox);
    side->addLayout(readout);
    side->addStretch();
    auto* table = new QGroupBox("Bad Pixels Table", TabSheet1);
    (new QVBoxLayout(table))->addWidget(BPTableStringGrid);
    auto* nucLayout = new QHBoxLayout(TabSheet1);
    nucLayout->addWidget(map, 1);
    nucLayout->addLayout(side);
    nucLayout->addWidget(table);

    auto* bottom = new QHBoxLayout;
    for (QPushButton* b : {LoadBtn, SaveBtn, RegisterBtn, ClearBtn}) bottom->addWidget(b);
    bottom->addStretch();
    bottom->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl, 1);
    layout->addLayout(bottom);

    // Takes a member pointer so that all plain buttons share one connection pattern, with the
    // handler run inside RunGuarded.
    auto click = [this](QPushButton* b, void (TDeviceConfigForm::*handler)()) {
        QObject::connect(b, &QPushButton::clicked, [this, handler] { RunGuarded([this, handler] { (this->*handler)(); }); });
    };
    click(LoadBtn, &TDeviceConfigForm::LoadBtnClick);
    click(SaveBtn, &TDeviceConfigForm::SaveBtnClick);
    click(RegisterBtn, &TDeviceConfigForm::RegisterBtnClick);
    click(ClearBtn, &TDeviceConfigForm::ClearBtnClick);
    click(DeviceEdit, &TDeviceConfigForm::DeviceEditClick);
    click(CalibEditBtn, &TDeviceConfigForm::CalibEditBtnClick);
    click(GainAutoBtn, &TDeviceConfigForm::GainAutoBtnClick);
    click(OffsetAutoBtn, &TDeviceConfigForm::OffsetAutoBtnClick);
    // The window can be open either way: a modal one ends through its result, another one is
    // simply closed.
    QObject::connect(CancelBtn, &QPushButton::clicked, [this] {
        if (Modal())
            SetModalResult(mrCancel);
        else
            Close();
    });
    // Qt emits activated for a choice by the user but not for clear, addItem or setCurrentIndex,
    // so the refresh methods can refill the boxes without ending up in this handler.
    for (QComboBox* box : {RangeComboBox, LensComboBox, ImgResComboBox})
        QObject::connect(box, &QComboBox::activated, [this, box] { RunGuarded([this, box] { AnyComboBoxChange(box); }); });
    QObject::connect(PaletteComboBox, &QComboBox::activated, [this] { RunGuarded([this] { PaletteComboBoxChange(); }); });
    // The clicked signal is likewise not emitted by setChecked, so RefreshRangeConfig can set both
    // buttons without starting another refresh.
    QObject::connect(ViewTypeGainRB, &QRadioButton::clicked, [this] { RunGuarded([this] { AnyViewTypeRBClick(0); }); });
    QObject::connect(ViewTypeOffsetRB, &QRadioButton::clicked, [this] { RunGuarded([this] { AnyViewTypeRBClick(1); }); });
    // The paint callbacks capture this; the boxes are children of the form's pages and go away
    // with it.
    CalibPaintBox->OnPaint = [this] { CalibPaintBoxPaint(); };
    PixelsMapPaintBox->OnPaint = [this] { PixelsMapPaintBoxPaint(); };
    PixelsZoomPaintBox->OnPaint = [this] { PixelsZoomPaintBoxPaint(); };

    OpenDialog.DefaultExt = SaveDialog.DefaultExt = "vdeviceconfig";
    OpenDialog.Filter = SaveDialog.Filter = "Device Configuration files|*.vdeviceconfig";
    resize(1060, 620);
}

TDeviceConfigForm::~TDeviceConfigForm() = default;

void TDeviceConfigForm::FormCreate()
{
    WindowRegistry.SetLanguageWindow(LanguageWindow::DeviceConfig, this, [this] { ApplyLanguage(); });
    WindowRegistry.SetMainCommand("ServiceDeviceConfigItem", [this] { Execute(); });
    for (int r = 0; r < 11; ++r) SetCell(DeviceStringGrid, 0, r, kDeviceRows[r]);
    SetCell(LensesStringGrid, 0, 0, "Number");
    SetCell(LensesStringGrid, 1, 0, "Name");
    const char* ranges[] = {"Number", "TMin", "TMax"};
    const char* resolutions[] = {"Number", "Width", "Height"};
    for (int c = 0; c < 3; ++c) {
        SetCell(RangesStringGrid, c, 0, ranges[c]);
        SetCell(ImgResStringGrid, c, 0, resolutions[c]);
    }
    for (int r = 0; r < kCalibRowCount; ++r) SetCell(RangeStringGrid, 0, r, kCalibRows[r].name);
    const char* badPixels[] = {"Index", "BIdx", "BPos", "RIdx", "RPos"};
    for (int c = 0; c < 5; ++c) SetCell(BPTableStringGrid, c, 0, badPixels[c]);
    // A first size only, since the layout may still change the boxes. The drawing and painting
    // methods compare sizes again and adjust the bitmaps.
    MapBitmap.SetSize(PixelsMapPaintBox->Width(), PixelsMapPaintBox->Height());
    ZoomBitmap.SetSize(PixelsZoomPaintBox->Width(), PixelsZoomPaintBox->Height());
}

// The command set in FormCreate holds a pointer to this form, so it is replaced by an empty one
// before the form goes away.
void TDeviceConfigForm::FormDestroy() { WindowRegistry.SetMainCommand("ServiceDeviceConfigItem", {}); }

// Puts pages, palette, limits and selection back to their starting state and then fills both
// pages. ShowReceived also calls it directly to show a new configuration in a window that is
// already open.
void TDeviceConfigForm::FormShow()
{
    PageControl->setCurrentWidget(DeviceParamsSheet);
    RangePageControl->setCurrentWidget(CalibTabSheet);
    PaletteComboBox->clear();
    for (const PaletteEntry& palette : Preferences.Palettes) {
        char id[16];
        std::snprintf(id, sizeof id, "%04u", unsigned(palette.Id));
        PaletteComboBox->addItem(QString::fromUtf8(id) + ": " + QString::fromUtf8(palette.Name));
    }
    ViewType = 0;
    // Palette 5 when the settings have it, else the last one they have.
    PaletteIndex = std::min(5, Preferences.PaletteCount() - 1);
    // The starting limits cover the gain's 15 value bits, 0 to 0x7FFF, and offsets from 0 to
    // 0x3FFF.
    GainMin = 0;
    GainMax = 32767;
    OffsetMin = 0;
    OffsetMax = 16383;
    // Must precede the refreshes, which look up the range by this selection. Indexes count from 0,
    // so this is the first range, lens and resolution.
    Selection.RangeIdx = Selection.LensIdx = Selection.Resolution = 0;
    RefreshDeviceParams();
    RefreshRangeConfig();
}

// Asks for a file before the window appears, because ShowModal does not return until the window is
// closed. Cancelling the file dialog still opens a hidden window, with an empty configuration.
void TDeviceConfigForm::Execute()
{
    DeviceConfig.Clear();
    LoadStep();
    if (!Visible()) ShowModal();
}

void TDeviceConfigForm::ShowReceived(const VDeviceConfig& config)
{
    // The configuration is copied first, as both ways of showing it read DeviceConfig.
    DeviceConfig = config;
    if (Visible())
        FormShow();
    else
        ShowModal();
}

// Finds the range whose range, lens and resolution indexes all equal Selection; the first match
// wins. The result is null when this combination is not in the configuration. It points into
// DeviceConfig, so callers fetch it afresh instead of keeping it across a change.
VRangeConfig* TDeviceConfigForm::GetSelectedRange()
{
    for (int i = 0; i < DeviceConfig.GetRangeCount(); ++i)
        if (DeviceConfig.GetRange(i)->MeasureConfig == Selection) return DeviceConfig.GetRange(i);
    return nullptr;
}

void TDeviceConfigForm::RefreshDeviceParams()
{
    const VDeviceParams& p = DeviceConfig.DeviceParams;
    // Registration names its folder and file after the serial number, so it needs one that is set
    // and not zero.
    RegisterBtn->setEnabled(p.DeviceSerial != kNoValue && p.DeviceSerial != 0);
    // Listed in the order of kDeviceRows. The serial number is shown with its last two digits
    // after a point, 12345 as \"123.45\", and fields holding the no-value marker are left blank
    // where they are tested here.
    const std::string values[] = {
        GetCameraModelName(byte(p.DeviceType)),
        p.DeviceSerial == kNoValue
            ? std::string()
            : std::to_string(p.DeviceSerial / 100) + "." + IntToZeroPaddedStr(p.DeviceSerial % 100, 2),
        IntToZeroPaddedStr(p.FpaSerial, 8),
        VersionNumberToText(p.SoftVer),
        VersionNumberToText(p.DeviceVer),
        DateTimeToText(p.ManufactDate, 2),
        p.CamX0 == kNoValue || p.CamY0 == kNoValue
            ? std::string()
            : "(" + std::to_string(p.CamX0) + "," + std::to_string(p.CamY0) + ")",
        p.ShutterTime == kNoValue ? std::string() : std::to_string(p.ShutterTime),
        std::to_string(p.LensesCount),
        std::to_string(p.RangesCount),
        std::to_string(p.ImgResCount),
    };
    for (int r = 0; r < 11; ++r) SetCell(DeviceStringGrid, 1, r, values[r]);

    // The tables hold 16 entries whatever the stored counts say.
    const int ranges = p.GetRangesInUse(), lenses = p.GetLensesInUse(), resolutions = p.GetImgResInUse();
    for (auto [grid, count] : {std::pair{RangesStringGrid, ranges}, std::pair{LensesStringGrid, lenses},
                               std::pair{ImgResStringGrid, resolutions}}) {
        SizeListGrid(grid, count);
        FitGridHeight(grid);
    }
    // Clearing drops the boxes' current entries, and Qt makes the first item added current by
    // itself. RefreshRangeConfig has to follow to set the boxes back to Selection.
    RangeComboBox->clear();
    LensComboBox->clear();
    ImgResComboBox->clear();
    // r is both the grid row below the titles and the number shown, so the stored entry is r - 1.
    // The box index counts from 0 as RangeIdx does: the entry \"2: ...\" stands for RangeIdx 1.
    for (int r = 1; r <= ranges; ++r) {
        const VDeviceParams::RangeInfo& info = p.Ranges[r - 1];
        SetCell(RangesStringGrid, 0, r, std::to_string(r));
        SetCell(RangesStringGrid, 1, r, Celsius(info.TMin));
        SetCell(RangesStringGrid, 2, r, Celsius(info.TMax));
        RangeComboBox->addItem(
            QString::fromStdString(std::to_string(r) + ": " + Celsius(info.TMin) + " .. " + Celsius(info.TMax)));
    }
    for (int r = 1; r <= lenses; ++r) {
        SetCell(LensesStringGrid, 0, r, std::to_string(r));
        SetCell(LensesStringGrid, 1, r, p.LensNames[r - 1].Text());
        LensComboBox->addItem(QString::fromStdString(std::to_string(r) + ": " + p.LensNames[r - 1].Text()));
    }
    for (int r = 1; r <= resolutions; ++r) {
        const VDeviceParams::ImageResolution& res = p.ImgRes[r - 1];
        SetCell(ImgResStringGrid, 0, r, std::to_string(r));
        SetCell(ImgResStringGrid, 1, r, std::to_string(res.Width));
        SetCell(ImgResStringGrid, 2, r, std::to_string(res.Height));
        ImgResComboBox->addItem(
            QString::fromStdString(std::to_string(r) + ": " + std::to_string(res.Width) + " x " + std::to_string(res.Height)));
    }
}

// Brings the whole second page in line with Selection, ViewType, PaletteIndex and the limits. It
// copes with a selection that matches no range by blanking the values and disabling the edit
// button.
void TDeviceConfigForm::RefreshRangeConfig()
{
    // An index beyond the list becomes -1, which shows an empty box: RangeIdx 2 with two ranges,
    // for example. Selection itself stays unchanged.
    RangeComboBox->setCurrentIndex(Selection.RangeIdx < RangeComboBox->count() ? Selection.RangeIdx : -1);
    LensComboBox->setCurrentIndex(Selection.LensIdx < LensComboBox->count() ? Selection.LensIdx : -1);
    ImgResComboBox->setCurrentIndex(Selection.Resolution < ImgResComboBox->count() ? Selection.Resolution : -1);
    const VRangeConfig* range = GetSelectedRange();
    // Without a range the cells are still written, as empty text, so that values of the previous
    // range do not remain.
    for (int r = 0; r < kCalibRowCount; ++r)
        SetCell(RangeStringGrid, 1, r, range ? CalibText(range->Calib, kCalibRows[r]) : std::string());
    CalibEditBtn->setEnabled(range != nullptr);
    CalibPaintBox->Invalidate();
    CalibPaintBox->update();
    ViewTypeGainRB->setChecked(ViewType == 0);
    ViewTypeOffsetRB->setChecked(ViewType == 1);
    PaletteComboBox->setCurrentIndex(PaletteIndex);
    GainMinEdit->setText(QString::fromStdString("0x" + Hex(GainMin)));
    GainMaxEdit->setText(QString::fromStdString("0x" + Hex(GainMax)));
    OffsetMinEdit->setText(QString::fromStdString("0x" + Hex(OffsetMin)));
    OffsetMaxEdit->setText(QString::fromStdString("0x" + Hex(OffsetMax)));
    // The zoom copies from the bitmap that the map refresh has just drawn; the other way round it
    // would show the old range.
    RefreshPixelsMap();
    RefreshPixelsZoom();
    // The readout belongs to a pixel of the data shown before, so it stays blank until the mouse
    // moves over the map again.
    for (QLabel* panel : {GainXPanel, GainYPanel, GainValuePanel, OffsetValuePanel}) panel->clear();
    RefreshBadPixels(range);
}

void TDeviceConfigForm::RefreshBadPixels(const VRangeConfig* range)
{
    // No range counts as no bad pixels. The grid is resized before the early return so that old
    // rows disappear in that case too.
    const int count = range ? range->NucData.GetBadPixelCount() : 0;
    SizeListGrid(BPTableStringGrid, count);
    if (!range) return;
    const int w = range->NucData.GetWidth();
    const auto& list = range->NucData.BadPixels();
    for (int r = 0; r < count; ++r) {
        const BadPixel& p = list[std::size_t(r)];
        // In column order. For a replacement marker the number itself is still shown, while
        // PositionText leaves its position blank.
        const std::string cells[] = {std::to_string(r), std::to_string(p.Index), PositionText(p.Index, w),
                                     std::to_string(p.Replacement), PositionText(p.Replacement, w)};
        for (int c = 0; c < 5; ++c) SetCell(BPTableStringGrid, c, r + 1, cells[c]);
    }
}

void TDeviceConfigForm::AnyComboBoxChange(QComboBox* box)
{
    // Changes a copy and compares it with Selection, so picking the current entry again does not
    // redraw the page or wipe the pixel readout.
    VMeasureConfig chosen = Selection;
    const int index = box->currentIndex();
    if (box == RangeComboBox) chosen.RangeIdx = index;
    if (box == LensComboBox) chosen.LensIdx = index;
    if (box == ImgResComboBox) chosen.Resolution = index;
    if (chosen == Selection) return;
    Selection = chosen;
    RefreshRangeConfig();
}

void TDeviceConfigForm::PaletteComboBoxChange()
{
    const int index = PaletteComboBox->currentIndex();
    if (index == PaletteIndex) return;
    PaletteIndex = index;
    RefreshRangeConfig();
}

// The tag is the new ViewType: 0 for gains, 1 for offsets, as connected in the constructor.
void TDeviceConfigForm::AnyViewTypeRBClick(byte tag)
{
    if (tag == ViewType) return;
    ViewType = tag;
    RefreshRangeConfig();
}

// Draws the correction data of the selected range into MapBitmap, with the limits and the palette
// now in force. The mouse frame is left to the paint method, so it does not get into the bitmap or
// the magnified piece.
void TDeviceConfigForm::DrawMap()
{
    if (MapBitmap.Width() != PixelsMapPaintBox->Width() || MapBitmap.Height() != PixelsMapPaintBox->Height())
        MapBitmap.SetSize(PixelsMapPaintBox->Width(), PixelsMapPaintBox->Height());
    // PaletteIndex is -1 when the settings hold no palette; the drawing functions then receive
    // null instead of colours.
    const bool havePalette = PaletteIndex >= 0 && PaletteIndex < Preferences.PaletteCount();
    const std::uint32_t* palette = havePalette ? Preferences.Palettes[std::size_t(PaletteIndex)].Colours : nullptr;
    const VRangeConfig* range = GetSelectedRange();
    // The map is drawn even without a range, with null for the data, so the bitmap does not keep
    // the previous range's picture.
    const VNucData* nuc = range ? &range->NucData : nullptr;
    if (ViewType == 1)
        DrawNucOffsetMap(&MapBitmap, nuc, OffsetMin, OffsetMax, palette);
    else
        DrawNucGainMap(&MapBitmap, nuc, GainMin, GainMax, palette);
}

void TDeviceConfigForm::RefreshPixelsMap()
{
    DrawMap();
    PixelsMapPaintBox->Invalidate();
    PixelsMapPaintBox->update();
}

void TDeviceConfigForm::PixelsMapPaintBoxPaint()
{
    // Redraws just when the box has changed its size; otherwise a repaint copies the finished
    // bitmap, which keeps following the mouse cheap.
    if (MapBitmap.Width() != PixelsMapPaintBox->Width() || MapBitmap.Height() != PixelsMapPaintBox->Height()) DrawMap();
    TCanvas* canvas = PixelsMapPaintBox->Canvas();
    canvas->Draw(0, 0, &MapBitmap);
    canvas->Brush.SetColor(0x008000);
    // The frame is 11 pixels wide and its one-pixel line encloses the 9 x 9 pixels that DrawZoom
    // enlarges. With the mouse at x = 100 it spans 95 to 105 around the copied 96 to 104.
    canvas->FrameRect(TRect(MousePos.x - 5, MousePos.y - 5, MousePos.x + 6, MousePos.y + 6));
}

void TDeviceConfigForm::DrawZoom()
{
    const int w = PixelsZoomPaintBox->Width(), h = PixelsZoomPaintBox->Height();
    if (ZoomBitmap.Width() != w || ZoomBitmap.Height() != h) ZoomBitmap.SetSize(w, h);
    TCanvas* canvas = ZoomBitmap.Canvas();
    // Two nested frames, black outside and white inside, set the magnified piece off from any
    // background; the copy below starts two pixels in and leaves them visible.
    canvas->Brush.SetColor(clBlack);
    canvas->FrameRect(TRect(0, 0, w, h));
    canvas->Brush.SetColor(clWhite);
    canvas->FrameRect(TRect(1, 1, w - 1, h - 1));
    // Stretches 9 x 9 map pixels around the mouse over the inner area: in the 128-pixel box that
    // is 124 pixels, nearly 14 for each map pixel.
    canvas->CopyRect(TRect(2, 2, w - 2, h - 2), MapBitmap.Canvas(),
                     TRect(MousePos.x - 4, MousePos.y - 4, MousePos.x + 5, MousePos.y + 5));
}

void TDeviceConfigForm::RefreshPixelsZoom()
{
    DrawZoom();
    PixelsZoomPaintBox->Invalidate();
    PixelsZoomPaintBox->update();
}

void TDeviceConfigForm::PixelsZoomPaintBoxPaint()
{
    // Covers a size change since the last DrawZoom, as in the map's paint method.
    if (ZoomBitmap.Width() != PixelsZoomPaintBox->Width() || ZoomBitmap.Height() != PixelsZoomPaintBox->Height())
        DrawZoom();
    PixelsZoomPaintBox->Canvas()->Draw(0, 0, &ZoomBitmap);
}

void TDeviceConfigForm::CalibPaintBoxPaint()
{
    const VRangeConfig* range = GetSelectedRange();
    const TRect all(0, 0, CalibPaintBox->Width(), CalibPaintBox->Height());
    // The curve has no bitmap of its own and is drawn anew at each paint, with null when no range
    // is selected.
    DrawCalibrationCurve(CalibPaintBox->Canvas(), &all, range ? &range->Calib : nullptr);
}

bool TDeviceConfigForm::eventFilter(QObject* watched, QEvent* event)
{
    // The position is relative to the paint box, which PixelsMapPaintBoxMouseMove expects.
    // Returning true ends the handling of the move; other events go on to the base class.
    if (watched == PixelsMapPaintBox && event->type() == QEvent::MouseMove) {
        const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
        RunGuarded([this, p] { PixelsMapPaintBoxMouseMove(p.x(), p.y()); });
        return true;
    }
    return TForm::eventFilter(watched, event);
}

void TDeviceConfigForm::PixelsMapPaintBoxMouseMove(int x, int y)
{
    const VRangeConfig* range = GetSelectedRange();
    // With no range there is no pixel to read, and the frame stays where it was.
    if (!range) return;
    const VNucData& nuc = range->NucData;
    const int W = nuc.GetWidth(), H = nuc.GetHeight();
    // Takes the image as centred in the box at one screen pixel per detector pixel. With W = 320
    // in a box 340 wide, x = 10 gives 160 + 10 - 170 = 0, and x = 9 gives -1, outside the image.
    const int px = W / 2 + x - PixelsMapPaintBox->Width() / 2, py = H / 2 + y - PixelsMapPaintBox->Height() / 2;
    // Correction data of a size no detector has shows no pixel.
    if (px < 0 || px >= W || py < 0 || py >= H) {
        for (QLabel* panel : {GainXPanel, GainYPanel, GainValuePanel, OffsetValuePanel}) panel->clear();
    } else {
        // Row by row, multiplied as size_t: pixel (10, 2) of an image 640 wide is entry 1290. The
        // range test above keeps both coordinates inside the image.
        const std::size_t index = std::size_t(W) * std::size_t(py) + std::size_t(px);
        const std::uint16_t g = nuc.Gains()[index];
        const std::int16_t o = nuc.Offsets()[index];
        GainXPanel->setText(QString::number(px));
        GainYPanel->setText(QString::number(py));
        // The low 15 bits are the gain, with 16384 standing for 1: 0x4000 shows as 1 and 0x6000 as
        // 1.5. The top bit is a mark and is masked out of both forms.
        GainValuePanel->setText(QString::fromStdString("0x" + Hex4(g & 0x7FFF) + " => " +
                                                       FloatToText(float(g & 0x7FFF) / 16384.0f, 4)));
        // The offset is signed on the same scale. Its hexadecimal form shows the 16-bit pattern,
        // so -8192 reads as 0xE000 and -0.5.
        OffsetValuePanel->setText(
            QString::fromStdString("0x" + Hex4(o) + " => " + FloatToText(float(o) / 16384.0f, 4)));
        const bool marked = (g & 0x8000) != 0;
        for (QLabel* panel : {GainValuePanel, OffsetValuePanel}) {
            QPalette colours = panel->palette();
            // The normal colour comes from the application's palette, since the label's own may
            // still be red from a marked pixel visited before.
            colours.setColor(QPalette::WindowText, marked ? QColor(Qt::red) : QApplication::palette().color(QPalette::WindowText));
            panel->setPalette(colours);
        }
    }
    // Set before the repaints, because both the frame on the map and the magnified piece are
    // placed by it. This also happens outside the image, so the frame follows the mouse there.
    MousePos = TPoint(x, y);
    PixelsMapPaintBox->Invalidate();
    PixelsMapPaintBox->update();
    RefreshPixelsZoom();
}

// Narrows the gain limits to the smallest and largest gain of the selected range. Without a range
// the limits stay as they are.
void TDeviceConfigForm::GainAutoBtnClick()
{
    const VRangeConfig* range = GetSelectedRange();
    if (!range) return;
    // kNoValue means that no gain has been taken yet; it remains in both limits if the data hold
    // no unmarked pixel.
    int low = kNoValue, high = kNoValue;
    for (std::uint16_t g : range->NucData.Gains()) {
        // Marked pixels are left out, as their top bit would read as a gain of 0x8000 or more and
        // stretch the limits.
        if (g & 0x8000) continue;
        if (low == kNoValue || g < low) low = g;
        if (high == kNoValue || g > high) high = g;
    }
    GainMin = low;
    GainMax = high;
    RefreshRangeConfig();
}

void TDeviceConfigForm::OffsetAutoBtnClick()
{
    const VRangeConfig* range = GetSelectedRange();
    if (!range) return;
    const auto& offsets = range->NucData.Offsets();
    // On an empty list minmax_element returns the end iterator twice, which must not be
    // dereferenced.
    if (offsets.empty()) {
        OffsetMin = OffsetMax = kNoValue;
    } else {
        // Offsets carry no mark of their own, so those of marked pixels count here, unlike in
        // GainAutoBtnClick.
        const auto [low, high] = std::minmax_element(offsets.begin(), offsets.end());
        OffsetMin = *low;
        OffsetMax = *high;
    }
    RefreshRangeConfig();
}

void TDeviceConfigForm::ClearBtnClick()
{
    // Selection is kept, but the emptied configuration leaves the boxes without entries, so the
    // refreshes show them blank.
    DeviceConfig.Clear();
    RefreshDeviceParams();
    RefreshRangeConfig();
}

// Shared by the menu command and the Load button. A cancelled dialog returns before anything is
// read or redrawn.
void TDeviceConfigForm::LoadStep()
{
    const FileDialogResult chosen = Services().Dialogs().OpenFiles(OpenDialog);
    if (!chosen.Accepted()) return;
    std::string data;
    if (!ReadDeviceFile(chosen.Files.front(), data))
        Message("Error loading file !", MB_ICONSTOP);
    else if (!ParseDeviceElement(data, DeviceConfig))
        Message("Device Config data not found !", MB_ICONSTOP);
    // Runs after a failure too, so that the window shows whatever DeviceConfig holds at that
    // point.
    RefreshDeviceParams();
    RefreshRangeConfig();
}

void TDeviceConfigForm::LoadBtnClick() { LoadStep(); }

// Writes the whole configuration to the chosen file; the shown state does not change, so no
// refresh follows.
void TDeviceConfigForm::SaveBtnClick()
{
    const FileDialogResult chosen = Services().Dialogs().SaveFile(SaveDialog);
    if (!chosen.Accepted()) return;
    if (WriteDeviceFile(chosen.Files.front(), DeviceConfig))
        Message("File saved !", MB_ICONINFORMATION);
    else
        Message("File writing error !", MB_ICONSTOP);
}

void TDeviceConfigForm::RegisterBtnClick()
{
    const std::int32_t serial = DeviceConfig.DeviceParams.DeviceSerial;
    // Repeats the condition that enables the button, since the names below are built from the
    // serial number.
    if (serial == kNoValue || serial == 0) return;
    // Without a root of its own the tree grows in the user folder, never at
    // the top of the file system.
    std::string root = ReadTextField(Preferences.DeviceConfigFolder, TPreferences::DeviceConfigFolderSize);
    root = root.empty() ? UserDirectory() + "devices" : ToNativePath(root);
    const std::string folder = IncludeTrailingPathDelimiter(root) + RegistrationFolderName(serial);
    // The steps are chained, so the file is written only once the folder is known to exist. Serial
    // 12345 goes into the subfolder \"123_45\" of the root, and a failure at any step leads to the
    // same message.
    const bool written = ForceDirectories(folder) && DirectoryExists(folder) &&
                         WriteDeviceFile(IncludeTrailingPathDelimiter(folder) + RegistrationFileName(serial, Now()),
                                         DeviceConfig);
    if (written)
        Message("OK", MB_ICONINFORMATION);
    else
        Message("FAIL !", MB_ICONSTOP);
}

// The editor works on a copy: sending or saving there does not change this
// configuration.
void TDeviceConfigForm::CalibEditBtnClick()
{
    const VRangeConfig* range = GetSelectedRange();
    if (!range || !CalibParamsForm) return;
    // The copy must be in place before ShowModal, which returns only after the editor has closed.
    CalibParamsForm->Calib = range->Calib;
    CalibParamsForm->ShowModal();
}

void TDeviceConfigForm::DeviceEditClick()
{
    // The dialog edits a copy as well, but here OK brings it back; any other result leaves
    // DeviceConfig alone.
    DeviceParamsForm->DeviceParams = DeviceConfig.DeviceParams;
    if (DeviceParamsForm->ShowModal() != mrOk) return;
    DeviceConfig.DeviceParams = DeviceParamsForm->DeviceParams;
    // The edit may change the lists of ranges, lenses or resolutions, so the boxes are refilled
    // before the selection is applied to them.
    RefreshDeviceParams();
    RefreshRangeConfig();
}
