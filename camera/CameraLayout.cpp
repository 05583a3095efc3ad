// The camera window's layout: one fixed tool window with the palette bar and
// measure group on the left, the live image in the middle with two rows of
// groups under it, the connection, device and recording groups on the
// right and the service column at the far right, which the window shows by
// growing wider. Also its showing, the two refresh entry points, the list of
// recording outputs and the language texts.
#include <QPixmap>
#include <QScreen>

#include <algorithm>
#include <vector>

#include "camera/CameraWindowPlace.h"
#include "camera/QM2ConnectForm.h"
#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "platform/forms/Application.h"
#include "platform/forms/CaptionFit.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Services.h"
#include "platform/gfx/Bitmap.h"
#include "view/WindowRegistry.h"
#include "view/draw/MainIcons.h"

namespace {

// Design client size; the window is as wide as the service view asks.
constexpr int kDesignWidth = 1164, kDesignHeight = 688;
// Room kept right of the rightmost group shown and under the lowest one.
constexpr int kMargin = 4;

// Returns the pointer it was given, with its own type, so that a control can be created, named,
// placed and stored in one expression. The coordinates are relative to the parent, and the parent
// is not set here: a control that exists already must be given its new parent first.
template <class W>
W* Place(W* widget, const char* name, int x, int y, int w, int h)
{
    widget->setObjectName(name);
    widget->setGeometry(x, y, w, h);
    return widget;
}

// The caption is the design text. It stays until ApplyLanguage replaces it, and for good on the
// boxes that its table does not list, such as the service groups.
QGroupBox* Group(QWidget* parent, const char* name, const char* caption, int x, int y, int w, int h)
{
    return Place(new QGroupBox(caption, parent), name, x, y, w, h);
}

QLabel* Label(QWidget* parent, const char* name, const char* text, int x, int y, int w, int h = 16)
{
    return Place(new QLabel(text, parent), name, x, y, w, h);
}

// A flat value panel in the 3-D light colour.
QLabel* Panel(QWidget* parent, const char* name, int x, int y, int w, int h = 16)
{
    QLabel* panel = Place(new QLabel(parent), name, x, y, w, h);
    // A label does not paint its own background by default, and without this the Window colour set
    // below would not show.
    panel->setAutoFillBackground(true);
    QPalette p = panel->palette();
    // The light colour is taken from the palette that the panel has now, so it is fixed at the
    // time of building.
    p.setColor(QPalette::Window, p.color(QPalette::Light));
    panel->setPalette(p);
    panel->setIndent(2);
    return panel;
}

QLineEdit* Edit(QWidget* parent, const char* name, int x, int y, int w, int h = 18)
{
    return Place(new QLineEdit(parent), name, x, y, w, h);
}

QCheckBox* Check(QWidget* parent, const char* name, const char* text, int x, int y, int w, int h = 18)
{
    return Place(new QCheckBox(text, parent), name, x, y, w, h);
}

QRadioButton* Radio(QWidget* parent, const char* name, const char* text, int x, int y, int w, int h = 18)
{
    return Place(new QRadioButton(text, parent), name, x, y, w, h);
}

QPushButton* Button(QWidget* parent, const char* name, const char* text, int x, int y, int w, int h = 24)
{
    return Place(new QPushButton(text, parent), name, x, y, w, h);
}

QComboBox* Combo(QWidget* parent, const char* name, int x, int y, int w, int h = 20)
{
    return Place(new QComboBox(parent), name, x, y, w, h);
}

}  // namespace

// Finds a panel by the name under which BuildLayout filed it. It uses find and not the index
// operator, which would add an entry for an unknown name; such a name gives null, which the caller
// must expect.
QLabel* TQM2ConnectForm::ServicePanel(const std::string& name) const
{
    auto it = servicePanels_.find(name);
    return it == servicePanels_.end() ? nullptr : it->second;
}

// Creates most of the controls and takes in some that must exist already, such as PalettePaintBox,
// PreviewPanel, StatusLabel, ConnOpenBtn and RecFPSCB: these are given a new parent and a place.
// From then on the Qt parent owns each control, and the members are plain references to them. It
// is meant to run once, since a second run would create the controls again.
void TQM2ConnectForm::BuildLayout()
{
    // A window of its own, not a tool window: it stays when the program is
    // not the active one and has a minimise button; like a tool window it is
    // kept above the main window, so a click there never hides the live
    // image.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // Comes after setWindowFlags, which replaces the whole set of flags and not just those named.
    KeepAboveMainWindow();
    // The font is set on the form before its children are made, and they inherit it. Its size is
    // in pixels like the coordinates below, so the text keeps its proportion to the fixed boxes.
    QFont small = font();
    small.setPixelSize(11);
    setFont(small);
    SetCaptionMargin(*this, CaptionMargin);
    // Holds all the groups, so that FitClientSize can slide the whole content sideways by moving
    // this one widget.
    MainPanel = Place(new QWidget(this), "MainPanel", 0, 0, kDesignWidth, kDesignHeight);
    QWidget* m = MainPanel;

    // Left column: the palette bar and its buttons, then the measure group.
    PalettePanel = Place(new QWidget(m), "PalettePanel", 4, 4, 100, 326);
    PalettePaintBox->setParent(PalettePanel);
    PalettePaintBox->move(2, 2);
    // Each pair is a widget and its left edge. The buttons are 20 wide and the index label 30, so
    // the row runs 2-22, 24-54, 56-76 and 78-98 within the panel's 100 pixels.
    const std::pair<QWidget*, int> row1[] = {{PalettePrevBtn, 2}, {PaletteIdxLabel, 24}, {PaletteNextBtn, 56},
                                             {PaletteAutoBtn, 78}};
    for (auto [w, x] : row1) {
        w->setParent(PalettePanel);
        w->setGeometry(x, 278, w == PaletteIdxLabel ? 30 : 20, 20);
    }
    PaletteIdxLabel->setAlignment(Qt::AlignCenter);
    const std::pair<QWidget*, int> row2[] = {{ViewZoomX1Btn, 2}, {ViewZoomX2Btn, 25}, {ViewZoomX4Btn, 48},
                                             {ViewFullScreenBtn, 71}};
    for (auto [w, x] : row2) {
        w->setParent(PalettePanel);
        // The full screen button is recognised by its left edge of 71. If that number changes in
        // the table above, it has to change here too, or the button falls back to a width of 22.
        w->setGeometry(x, 302, x == 71 ? 25 : 22, 20);
    }
    MeasureGroupBox = Group(m, "MeasureGroupBox", "Measure", 4, 334, 100, 178);
    // These are the addresses of the members, so the loop below assigns the members themselves.
    // The same index picks the member, its names, its icon and its row, so the arrays must keep
    // one order.
    QLabel** values[] = {&MeasureTCursPanel, &MeasureTMinPanel, &MeasureTMaxPanel, &MeasureTAvgPanel};
    const char* valueNames[] = {"MeasureTCursPanel", "MeasureTMinPanel", "MeasureTMaxPanel", "MeasureTAvgPanel"};
    const char* unitNames[] = {"MeasureTCursUnitLabel", "MeasureTMinUnitLabel", "MeasureTMaxUnitLabel",
                               "MeasureTAvgUnitLabel"};
    const char* iconNames[] = {"MeasureTCursImage", "MeasureTMinImage", "MeasureTMaxImage", "MeasureTAvgImage"};
    // Stands in when the main window offers no icon list. It has to outlive the loop but no
    // longer, because the labels receive pixmaps of their own.
    TImageList icons(MainIconSize, MainIconSize);
    AddMainIcons(icons);
    for (int i = 0; i < 4; ++i) {
        // Rows a little closer than elsewhere leave the note below room for
        // three lines in longer languages.
        const int y = 18 + 19 * i;
        // The rows begin at 18, 37, 56 and 75. The last value panel ends at 93, one pixel above
        // the cursor position panels at 94.
        MeasureIcons[i] = Label(MeasureGroupBox, iconNames[i], "", 4, y + 1, 16, 16);
        // The main window's icons 0 to 3: cursor, minimum, maximum, average.
        const TImageList* list = WindowRegistry.Main.Icons ? WindowRegistry.Main.Icons : &icons;
        TBitmap picture(MainIconSize, MainIconSize);
        // If the list has no picture for this index, the label simply stays empty.
        if (list->GetBitmap(i, &picture)) MeasureIcons[i]->setPixmap(QPixmap::fromImage(picture.Image()));
        *values[i] = Panel(MeasureGroupBox, valueNames[i], 22, y, 50, 18);
        (*values[i])->setText("999,9");
        MeasureUnitLabels[i] = Label(MeasureGroupBox, unitNames[i], "", 75, y, 22, 18);
    }
    MeasureXCursPanel = Panel(MeasureGroupBox, "MeasureXCursPanel", 4, 94, 44, 18);
    MeasureYCursPanel = Panel(MeasureGroupBox, "MeasureYCursPanel", 52, 94, 44, 18);
    MeasureXCursPanel->setText("000");
    MeasureYCursPanel->setText("000");
    MeasureCursorsBtn->setParent(MeasureGroupBox);
    MeasureCursorsBtn->setGeometry(4, 115, 92, 22);
    // The note reaches down to 177 in a group 178 high, so a taller note needs a taller group.
    MeasureNoteLabel = Label(MeasureGroupBox, "MeasureNoteLabel", "", 2, 138, 96, 39);
    MeasureNoteLabel->setWordWrap(true);
    MeasureNoteLabel->setAlignment(Qt::AlignCenter);

    // The live image with the status line and the battery under it.
    PreviewPanel->setParent(m);
    // The picture starts 2 pixels in. With the same border at the far edges the panel has room for
    // 640 by 480.
    PreviewPanel->setGeometry(106, 4, 644, 484);
    PreviewPaintBox->move(2, 2);
    PreviewPaintBox->setCursor(Qt::CrossCursor);
    StatusLabel->setParent(m);
    // The object name differs from the member's, so a search with findChild has to ask for
    // StatePanel.
    Place(StatusLabel, "StatePanel", 106, 490, 470, 20);
    // Ends at 750, where the live image ends too (106 + 644). FitWithin brings it back to that
    // edge when the window has to be narrowed.
    BatteryPanel = Place(new QWidget(m), "BatteryPanel", 580, 490, 170, 20);
    CameraBatteryLabel = Label(BatteryPanel, "CameraBatteryLabel", "Battery:", 0, 2, 100);
    CameraBatteryLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    CameraBatteryPanel = Place(new QWidget(BatteryPanel), "CameraBatteryPanel", 106, 0, 58, 20);
    CameraBatteryImage = Place(new TPaintBox(CameraBatteryPanel), "CameraBatteryImage", 2, 2, 54, 16);

    // First bottom row.
    ParamsGroupBox = Group(m, "ParamsGroupBox", "Parameters", 4, 514, 372, 86);
    ParamsEmisLabel = Label(ParamsGroupBox, "ParamsEmisLabel", "Emissivity:", 6, 19, 80);
    ParamsEmisEdit = Edit(ParamsGroupBox, "ParamsEmisEdit", 88, 18, 56);
    ParamsDistLabel = Label(ParamsGroupBox, "ParamsDistLabel", "Distance:", 6, 41, 80);
    ParamsDistEdit = Edit(ParamsGroupBox, "ParamsDistEdit", 88, 40, 56);
    ParamsDistUnitLabel = Label(ParamsGroupBox, "ParamsDistUnitLabel", "", 148, 41, 30);
    ParamsRHumLabel = Label(ParamsGroupBox, "ParamsRHumLabel", "Humidity:", 6, 63, 80);
    ParamsRHumEdit = Edit(ParamsGroupBox, "ParamsRHumEdit", 88, 62, 56);
    ParamsRHumUnitLabel = Label(ParamsGroupBox, "ParamsRHumUnitLabel", "%RH", 148, 63, 30);
    // The second column begins at 178, just where the unit labels of the first one end (148 + 30).
    ParamsTAmbLabel = Label(ParamsGroupBox, "ParamsTAmbLabel", "Ambient temp.:", 178, 19, 107);
    ParamsTAmbEdit = Edit(ParamsGroupBox, "ParamsTAmbEdit", 286, 18, 52);
    ParamsTAmbUnitLabel = Label(ParamsGroupBox, "ParamsTAmbUnitLabel", "", 342, 19, 26);
    ParamsTAtmLabel = Label(ParamsGroupBox, "ParamsTAtmLabel", "Atmosphere temp.:", 178, 41, 107);
    ParamsTAtmEdit = Edit(ParamsGroupBox, "ParamsTAtmEdit", 286, 40, 52);
    ParamsTAtmUnitLabel = Label(ParamsGroupBox, "ParamsTAtmUnitLabel", "", 342, 41, 26);

    // The three lists have the same left edge and width because FitWithin takes one common cut off
    // all of them and moves the two buttons left by the same amount. A list of another width would
    // break that alignment.
    CameraGroupBox = Group(m, "CameraGroupBox", "Camera", 380, 514, 370, 86);
    CameraRangeLabel = Label(CameraGroupBox, "CameraRangeLabel", "Range:", 6, 19, 62);
    CameraRangeCB = Combo(CameraGroupBox, "CameraRangeCB", 68, 17, 190);
    CameraLensLabel = Label(CameraGroupBox, "CameraLensLabel", "Lens:", 6, 41, 62);
    CameraLensCB = Combo(CameraGroupBox, "CameraLensCB", 68, 39, 190);
    CameraResLabel = Label(CameraGroupBox, "CameraResLabel", "Resolution:", 6, 63, 62);
    CameraImgResCB = Combo(CameraGroupBox, "CameraImgResCB", 68, 61, 190);
    CameraNUCBtn = Button(CameraGroupBox, "CameraNUCBtn", "NUC", 266, 18, 96);
    CameraLaserBtn = Button(CameraGroupBox, "CameraLaserBtn", "Laser", 266, 48, 96);

    // Second bottom row.
    LampsGroupBox = Group(m, "LampsGroupBox", "Lamps", 4, 604, 372, 80);
    Lamp1ALabel = Label(LampsGroupBox, "Lamp1ALabel", "Lamp 1", 132, 14, 48);
    Lamp2ALabel = Label(LampsGroupBox, "Lamp2ALabel", "Lamp 2", 184, 14, 48);
    LampUseLabel = Label(LampsGroupBox, "LampUseLabel", "Use in Sequence Mode:", 6, 30, 136);
    Lamp1UseCB = Check(LampsGroupBox, "Lamp1UseCB", "", 144, 29, 20, 16);
    Lamp2UseCB = Check(LampsGroupBox, "Lamp2UseCB", "", 196, 29, 20, 16);
    LampOnTimeLabel = Label(LampsGroupBox, "LampOnTimeLabel", "Lamp switch on time:", 6, 46, 124);
    Lamp1OnTimeEdit = Edit(LampsGroupBox, "Lamp1OnTimeEdit", 132, 45, 46, 16);
    Lamp2OnTimeEdit = Edit(LampsGroupBox, "Lamp2OnTimeEdit", 184, 45, 46, 16);
    // A control hidden explicitly stays hidden when its group is shown, so this one needs a show
    // of its own to appear.
    Lamp2OnTimeEdit->hide();
    LampDelayLabel = Label(LampsGroupBox, "LampDelayLabel", "Lamp switch on delay:", 6, 62, 124);
    Lamp1DelayEdit = Edit(LampsGroupBox, "Lamp1DelayEdit", 132, 61, 46, 16);
    Lamp2DelayEdit = Edit(LampsGroupBox, "Lamp2DelayEdit", 184, 61, 46, 16);
    LampSwitchLabel = Label(LampsGroupBox, "LampSwitchLabel", "Manual control", 240, 14, 126);
    Lamp1BLabel = Label(LampsGroupBox, "Lamp1BLabel", "Lamp 1", 240, 34, 42);
    Lamp1SwitchBtn = Button(LampsGroupBox, "Lamp1SwitchBtn", "On", 282, 31, 62, 20);
    Lamp1Shape = Label(LampsGroupBox, "Lamp1StateShape", "", 350, 34, 14, 14);
    Lamp2BLabel = Label(LampsGroupBox, "Lamp2BLabel", "Lamp 2", 240, 56, 42);
    Lamp2SwitchBtn = Button(LampsGroupBox, "Lamp2SwitchBtn", "On", 282, 53, 62, 20);
    Lamp2Shape = Label(LampsGroupBox, "Lamp2StateShape", "", 350, 56, 14, 14);
    Lamp1SwitchBtn->setCheckable(true);

    // The lower edge of this group sets the height of the window, both at the end of this method
    // and in RefreshAll: 604 + 80 + 4 gives 688.
    ExternalGroupBox = Group(m, "ExternalGroupBox", "External sensors", 380, 604, 370, 80);
    ExternalTExtALabel = Label(ExternalGroupBox, "ExternalTExtALabel", "Sensor A:", 6, 19, 110);
    ExternalTExtAPanel = Panel(ExternalGroupBox, "ExternalTExtAPanel", 120, 18, 70, 18);
    ExternalTExtAUnitLabel = Label(ExternalGroupBox, "ExternalTExtAUnitLabel", "", 194, 19, 30);
    ExternalTExtBLabel = Label(ExternalGroupBox, "ExternalTExtBLabel", "Sensor B:", 6, 41, 110);
    ExternalTExtBPanel = Panel(ExternalGroupBox, "ExternalTExtBPanel", 120, 40, 70, 18);
    ExternalTExtBUnitLabel = Label(ExternalGroupBox, "ExternalTExtBUnitLabel", "", 194, 41, 30);
    ExternalRecordCB = Check(ExternalGroupBox, "ExternalRecordCB", "Write to output file", 6, 60, 250);

    // Right column.
    ConnectionGroupBox = Group(m, "ConnectionGroupBox", "Connection", 754, 4, 200, 196);
    ConnTypeUSBRB = Radio(ConnectionGroupBox, "ConnTypeUSBRB", "USB", 6, 18, 90);
    ConnTypeNetworkRB = Radio(ConnectionGroupBox, "ConnTypeNetworkRB", "Network", 100, 18, 94);
    ConnAddressLabel = Label(ConnectionGroupBox, "ConnAddressLabel", "Address:", 6, 41, 58);
    QLineEdit** octets[] = {&ConnAddr1Edit, &ConnAddr2Edit, &ConnAddr3Edit, &ConnAddr4Edit};
    const char* octetNames[] = {"ConnAddr1Edit", "ConnAddr2Edit", "ConnAddr3Edit", "ConnAddr4Edit"};
    // The edits stand at 66, 98, 130 and 162, each 30 wide with 2 pixels between them, and end at
    // 192 in a group of 200.
    for (int i = 0; i < 4; ++i) *octets[i] = Edit(ConnectionGroupBox, octetNames[i], 66 + 32 * i, 40, 30);
    ConnPortLabel = Label(ConnectionGroupBox, "ConnPortLabel", "Port:", 6, 63, 58);
    ConnPortEdit = Edit(ConnectionGroupBox, "ConnPortEdit", 66, 62, 50);
    ConnDefPortCB = Check(ConnectionGroupBox, "ConnDefPortCB", "Default", 122, 62, 74);
    ConnUseUDPCB = Check(ConnectionGroupBox, "ConnUseUDPCB", "Frames over UDP", 6, 84, 188);
    ConnLiveCB = Check(ConnectionGroupBox, "ConnLiveCB", "Live preview", 6, 104, 188);
    // The parent comes first, because the coordinates that Place sets count from the parent's
    // corner.
    ConnOpenBtn->setParent(ConnectionGroupBox);
    Place(ConnOpenBtn, "ConnOpenBtn", 6, 128, 90, 26);
    ConnCloseBtn->setParent(ConnectionGroupBox);
    Place(ConnCloseBtn, "ConnCloseBtn", 100, 128, 94, 26);
    ConnServiceBtn = Button(ConnectionGroupBox, "ConnServiceBtn", ">>", 154, 162, 40, 24);

    DeviceGroupBox = Group(m, "DeviceGroupBox", "Device", 754, 204, 200, 114);
    DeviceTypeLabel = Label(DeviceGroupBox, "DeviceTypeLabel", "Type:", 6, 19, 60);
    DeviceTypePanel = Panel(DeviceGroupBox, "DeviceTypePanel", 70, 18, 124, 18);
    DeviceSerialLabel = Label(DeviceGroupBox, "DeviceSerialLabel", "Serial:", 6, 41, 60);
    DeviceSerialPanel = Panel(DeviceGroupBox, "DeviceSerialPanel", 70, 40, 124, 18);
    DeviceSettingsBtn = Button(DeviceGroupBox, "DeviceSettingsBtn", "Settings", 6, 62, 92);
    DeviceAlarmsBtn = Button(DeviceGroupBox, "DeviceAlarmsBtn", "Alarms", 102, 62, 92);
    DeviceFilesBtn = Button(DeviceGroupBox, "DeviceFilesBtn", "Files", 6, 86, 92);
    DeviceAutosaveBtn = Button(DeviceGroupBox, "DeviceAutosaveBtn", "Autosave", 102, 86, 92);

    RecordingGroupBox = Group(m, "RecordingGroupBox", "Recording", 754, 322, 200, 362);
    QGroupBox* r = RecordingGroupBox;
    RecSingleModeRB = Radio(r, "RecSingleModeRB", "Single images", 6, 16, 188);
    RecIntervalCB = Check(r, "RecIntervalCB", "", 14, 36, 18);
    RecIntervalLabel = Label(r, "RecIntervalLabel", "Interval:", 34, 37, 72);
    RecIntervalEdit = Edit(r, "RecIntervalEdit", 108, 36, 50);
    RecIntervalUnitLabel = Label(r, "RecIntervalUnitLabel", "s", 162, 37, 30);
    RecImagesCB = Check(r, "RecImagesCB", "", 14, 56, 18);
    RecImagesLabel = Label(r, "RecImagesLabel", "Images:", 34, 57, 72);
    RecImagesEdit = Edit(r, "RecImagesEdit", 108, 56, 50);
    RecSequenceModeRB = Radio(r, "RecSequenceModeRB", "Sequence", 6, 80, 188);
    RecFreqLabel = Label(r, "RecFreqLabel", "Frames/s:", 14, 101, 92);
    RecFPSCB->setParent(r);
    Place(RecFPSCB, "RecFPSCB", 108, 99, 60, 20);
    RecLengthLabel = Label(r, "RecLengthLabel", "Length:", 14, 123, 92);
    RecLengthEdit = Edit(r, "RecLengthEdit", 108, 122, 50);
    RecLengthUnitLabel = Label(r, "RecLengthUnitLabel", "frames", 160, 123, 38);
    RecTriggerLabel = Label(r, "RecTriggerLabel", "Trigger:", 6, 147, 100);
    RecTriggerLowCB = Check(r, "RecTriggerLowCB", "T <", 14, 166, 48);
    RecTriggerLowEdit = Edit(r, "RecTriggerLowEdit", 66, 166, 50);
    RecTriggerLowUnitLabel = Label(r, "RecTriggerLowUnitLabel", "", 120, 167, 30);
    RecTriggerHighCB = Check(r, "RecTriggerHighCB", "T >", 14, 188, 48);
    RecTriggerHighEdit = Edit(r, "RecTriggerHighEdit", 66, 188, 50);
    RecTriggerHighUnitLabel = Label(r, "RecTriggerHighUnitLabel", "", 120, 189, 30);
    // Two pages share this space: index 0 holds the output choices and index 1 the lines about the
    // recording. The order of the addWidget calls fixes these numbers, and the first page added is
    // the one shown at the start.
    RecNotebook = Place(new QStackedWidget(r), "RecNotebook", 4, 212, 192, 112);
    // The page is made without a parent; addWidget hands it to the stack, which owns and sizes it
    // from then on.
    auto* page0 = new QWidget;
    RecOutputLabel = Label(page0, "RecOutputLabel", "Output file:", 2, 0, 186);
    RecOutputCB = Combo(page0, "RecOutputCB", 2, 18, 186, 22);
    RecMakeNUCCB = Check(page0, "RecMakeNUCCB", "Make NUC before record", 2, 46, 186);
    RecAddPhotoCB = Check(page0, "RecAddPhotoCB", "Add photo", 2, 68, 186);
    RecNotebook->addWidget(page0);
    RecordingPanel = new QWidget;
    RecordingPanel->setObjectName("RecordingPanel");
    QLabel** infos[] = {&RecInfo1DLabel, &RecInfo1VLabel, &RecInfo2DLabel, &RecInfo2VLabel, &RecInfo3DLabel};
    const char* infoNames[] = {"RecInfo1DLabel", "RecInfo1VLabel", "RecInfo2DLabel", "RecInfo2VLabel",
                               "RecInfo3DLabel"};
    // The term 6 * (i / 2) adds a gap after each pair of lines, which gives 4, 19, 40, 55 and 76.
    // The sixth line exists already, so it is placed separately below, at 4 + 75 + 12 = 91.
    for (int i = 0; i < 5; ++i) *infos[i] = Label(RecordingPanel, infoNames[i], "", 2, 4 + 15 * i + 6 * (i / 2), 186);
    RecInfo3VLabel->setParent(RecordingPanel);
    Place(RecInfo3VLabel, "RecInfo3VLabel", 2, 4 + 15 * 5 + 12, 186, 16);
    for (QLabel* d : {RecInfo1DLabel, RecInfo2DLabel, RecInfo3DLabel}) d->setStyleSheet("color: #000080");
    for (QLabel* v : {RecInfo1VLabel, RecInfo2VLabel, RecInfo3VLabel}) v->setStyleSheet("color: #ff0000");
    RecNotebook->addWidget(RecordingPanel);
    // These buttons belong to the group and not to a page, so they stay in reach whichever page is
    // shown.
    RecStartBtn = Button(r, "RecStartBtn", "Start", 6, 328, 60, 26);
    RecStopBtn = Button(r, "RecStopBtn", "Stop", 70, 328, 60, 26);
    RecSingleBtn = Button(r, "RecSingleBtn", "Single", 134, 328, 60, 26);

    // The service column: texts of the design, in every language.
    GroupBox1 = Group(m, "GroupBox1", "Statistics", 958, 4, 200, 108);
    const char* statCaptions[] = {"Received:", "Last:", "Sent:", "Last:", "Status:"};
    QLabel* stats[] = {RFramesLabel, RLastFrameLabel, SFramesLabel, SLastFrameLabel, RStatusLabel};
    const char* statNames[] = {"RFramesLabel", "RLastFrameLabel", "SFramesLabel", "SLastFrameLabel", "RStatusLabel"};
    for (int i = 0; i < 5; ++i) {
        // These captions get an empty object name and no member. They are reached through their
        // parent group alone, which also deletes them.
        QLabel* caption = Label(GroupBox1, "", statCaptions[i], 6, 18 + 17 * i, 64);
        caption->setEnabled(false);
        stats[i]->setParent(GroupBox1);
        // The status line, the fifth, is 72 wide and not 122: it ends at 144 and leaves its row,
        // at 86, free for the button that starts at 146.
        Place(stats[i], statNames[i], 72, 18 + 17 * i, i == 4 ? 72 : 122, 16);
        stats[i]->setEnabled(false);
    }
    SpeedButton2 = Place(new QToolButton(GroupBox1), "SpeedButton2", 146, 86, 48, 18);
    SpeedButton2->setText("Reset");

    // Makes a caption 46 wide with its value panel right after it. The argument w is not the width
    // of the pair, which comes to w + 40: with x = 6, a w of 148 ends at 194 and a w of 52 at 98.
    auto panelRow = [this](QWidget* group, const char* caption, const char* name, int x, int y, int w) {
        Label(group, "", caption, x, y + 1, 46);
        // The panel is filed under its object name for ServicePanel. Names must be unique across
        // the three service groups that use this, because a repeated one would replace the earlier
        // entry and leave that panel out of reach.
        servicePanels_[name] = Panel(group, name, x + 46, y, w - 6);
    };
    ServiceStateGroupBox = Group(m, "ServiceStateGroupBox", "Device State", 958, 116, 200, 154);
    panelRow(ServiceStateGroupBox, "Date:", "DatePanel", 6, 16, 148);
    panelRow(ServiceStateGroupBox, "Time:", "TimePanel", 6, 33, 148);
    const char* stateCaptions[] = {"TFpa=", "TSht=", "TLen=", "TPcb=", "TOpt=", "TRmt=",
                                   "TCas=", "VExt=", "VOpr=", "VSkim=", "VFid="};
    const char* stateNames[] = {"TFpaPanel", "TShtPanel", "TLenPanel", "TPcbPanel", "TOptPanel", "TRmtPanel",
                                "TCasPanel", "VExtPanel", "VOprPanel", "VSkimPanel", "VFidPanel"};
    // The remainder picks the column and the quotient the row, so the entries fill the grid left
    // to right. The eleventh, i = 10, stands alone on the left at 50 + 17 * 5 = 135.
    for (int i = 0; i < 11; ++i)
        panelRow(ServiceStateGroupBox, stateCaptions[i], stateNames[i], 6 + 96 * (i % 2), 50 + 17 * (i / 2), 52);

    ServiceParamsInfoBox = Group(m, "ServiceParamsInfoBox", "Device Info", 958, 274, 200, 180);
    const struct {
        const char *caption, *name;
        int row, column;  // column 0 a full row, 1 left, 2 right
    } info[] = {{"Type:", "TypePanel", 0, 0},      {"Serial:", "SerialPanel", 1, 1}, {"Shut.:", "ShutterTimePanel", 1, 2},
                {"Cam:", "CamPanel", 2, 0},        {"Soft:", "SoftPanel", 3, 1},     {"Hard:", "DevicePanel", 3, 2},
                {"FPA:", "FpaPanel", 4, 0},        {"Lens.:", "LensesPanel", 5, 1},  {"Rang.:", "RangesPanel", 5, 2},
                {"Res.:", "ImgResPanel", 6, 1},    {"Made:", "ManufactPanel", 7, 0}};
    // The second half column starts at 102, the other two kinds at 6. Two entries may share a row
    // number only as columns 1 and 2, since a full row takes the whole width.
    for (const auto& e : info)
        panelRow(ServiceParamsInfoBox, e.caption, e.name, e.column == 2 ? 102 : 6, 16 + 17 * e.row,
                 e.column == 0 ? 148 : 52);
    // Takes the right half of row 6, which the table leaves empty: that row lies at 16 + 17 * 6 =
    // 118.
    DeviceEditBtn = Button(ServiceParamsInfoBox, "DeviceEditBtn", "Edit", 134, 117, 60, 20);

    ServiceCalibGroupBox = Group(m, "ServiceCalibGroupBox", "Calibration", 958, 458, 200, 112);
    const char* calibCaptions[] = {"Range:", "Lens:", "Model:", "Level:", "VFid0:", "VSkim0:", "TMin:", "TMax:"};
    const char* calibNames[] = {"RangePanel", "LensPanel",   "ModelPanel", "NucLevelPanel",
                                "VFid0Panel", "VSkim0Panel", "TMinPanel",  "TMaxPanel"};
    for (int i = 0; i < 8; ++i)
        panelRow(ServiceCalibGroupBox, calibCaptions[i], calibNames[i], 6 + 96 * (i % 2), 16 + 17 * (i / 2), 52);
    // The eight values fill four rows, the last ending at 83, so the button fits under them.
    CalibEditBtn = Button(ServiceCalibGroupBox, "CalibEditBtn", "Edit", 134, 86, 60, 22);

    ServiceModeGroupBox = Group(m, "ServiceModeGroupBox", "Service Tools", 958, 574, 200, 110);
    // The three arrays run in step: an entry put into one must go into the others at the same
    // position, and the loop's count of 12 must follow. The buttons fill rows of three, so i = 11
    // lands at 132, 82.
    QPushButton** tools[] = {&ModeN2PBtn,         &ModeN1PBtn,   &ModeRAWBtn,        &ShutterOpenBtn,
                             &ShutterCloseBtn,    &GetDeviceConfigBtn, &MakeNUC2PBtn, &SaveDeviceInfoBtn,
                             &SaveNucInfoBtn,     &SetFPABtn,    &AutoCalibBtn,      &UpgradeBtn};
    const char* toolNames[] = {"ModeN2PBtn",        "ModeN1PBtn",    "ModeRAWBtn",     "ShutterOpenBtn",
                               "ShutterCloseBtn",   "GetDeviceConfigBtn", "MakeNUC2PBtn", "SaveDeviceInfoBtn",
                               "SaveNucInfoBtn",    "SetFPABtn",     "AutoCalibBtn",   "UpgradeBtn"};
    const char* toolCaptions[] = {"N2P",  "N1P",         "RAW",        "Open",    "Close",     "Get Config",
                                  "NUC2P", "Device Info", "Range Info", "Set FPA", "AutoCalib", "Upgrade"};
    for (int i = 0; i < 12; ++i)
        *tools[i] = Button(ServiceModeGroupBox, toolNames[i], toolCaptions[i], 2 + 65 * (i % 3), 16 + 22 * (i / 3), 64,
                           20);
    // Tag is a dynamic property, found by this exact spelling. A button without it would yield an
    // invalid value, which reads as 0 and could not be told from the N2P button.
    ModeN1PBtn->setProperty("Tag", 1);
    ModeRAWBtn->setProperty("Tag", 2);
    ModeN2PBtn->setProperty("Tag", 0);

    // A child of the form and not of MainPanel, or it would slide away with the content it
    // scrolls.
    panelScroll_ = new QScrollBar(Qt::Horizontal, this);
    panelScroll_->setObjectName("PanelScrollBar");
    panelScroll_->hide();
    Bind(panelScroll_, &QScrollBar::valueChanged, this, [this](int value) { MainPanel->move(-value, 0); });

    // The groups stay hidden until FormShow, but a hidden widget keeps its geometry, so the size
    // below can be measured from them.
    for (QGroupBox* g : {LampsGroupBox, ExternalGroupBox}) g->hide();
    ConnServiceBtn->hide();
    // QRect's right() and bottom() name the last pixel inside, hence the + 1. The service column
    // ends at 1158, which makes the first size 1162 by 688; RefreshAll later sets the width for
    // the column in view.
    setFixedSize(ServiceStateGroupBox->geometry().right() + 1 + kMargin, ExternalGroupBox->geometry().bottom() + 1 + kMargin);
}

// Placing comes last because it needs the final size of the window, which the refresh sets.
void TQM2ConnectForm::FormShow()
{
    ConnServiceBtn->show();
    ExternalGroupBox->show();
    LampsGroupBox->show();
    // A window shown again over a link that is not closed keeps its state, its status text and its
    // palette.
    if (LinkState == lsClosed) {
        SetLinkState(lsClosed, 5510019, StatusBlack);
        if (!Preferences.Palettes.empty()) LiveRecord.ViewParams.PaletteId = Preferences.Palettes.front().Id;
        ConnOpenBtn->setFocus();
    }
    UpdateOutputList();
    RefreshAll();
    if (!placed_) PlaceBesideMainBars();
}

// Places the window beside the main window the first time this is possible. When there is no
// visible main window yet, placed_ stays false and the next showing tries again; after a success,
// later showings leave the window where it is.
void TQM2ConnectForm::PlaceBesideMainBars()
{
    const TForm* main = Application ? Application->MainForm() : nullptr;
    if (!main || main == this || !main->isVisible() || !main->screen()) return;
    placed_ = true;
    const QRect mainFrame = FrameGeometry(main), mainClient = main->geometry();
    // Until the window manager has framed this window it gets the main
    // window's decorations, and a move places its client area.
    const QMargins frame(mainClient.left() - mainFrame.left(), mainClient.top() - mainFrame.top(),
                         mainFrame.right() - mainClient.right(), mainFrame.bottom() - mainClient.bottom());
    // The place is computed for the outer size, the client size grown by the borrowed decorations,
    // so that the frame also fits into the work area.
    const QPoint at = CameraWindowPlace(main->screen()->availableGeometry(), mainFrame, MainBarsBottom(main),
                                        size().grownBy(frame));
    // Turns the outer corner into that of the client area: with a frame of 8 on the left and 31 on
    // top, an outer corner at 100, 50 gives 108, 81.
    move(at + QPoint(frame.left(), frame.top()));
}

// Moves the window by the least distance that brings its frame into the work area, and does
// nothing while it is hidden or has no screen.
void TQM2ConnectForm::KeepInsideWorkArea()
{
    if (!isVisible() || !screen()) return;
    const QRect work = screen()->availableGeometry(), frame = FrameGeometry(this);
    // The inner max keeps the upper limit from falling below the lower one, which std::clamp
    // requires. With a work area from 0 to 1919 and a frame 1200 wide, the limit is 720, so a
    // window at 900 moves to 720. A frame 2000 wide would give -80; it is raised to 0, and the
    // window keeps its left edge in view.
    const int x = std::clamp(frame.left(), work.left(), std::max(work.left(), work.right() + 1 - frame.width()));
    const int y = std::clamp(frame.top(), work.top(), std::max(work.top(), work.bottom() + 1 - frame.height()));
    // Shifts the position by the difference between the frames and does not set it outright, so
    // the thickness of the decorations does not enter into it.
    if (x != frame.left() || y != frame.top()) move(pos() + QPoint(x - frame.left(), y - frame.top()));
}

// The refresh may change the window's size to suit the new area, so the position can be checked
// only after it.
void TQM2ConnectForm::FollowWorkArea()
{
    RefreshAll();
    KeepInsideWorkArea();
}

// Takes the size that would show the whole content, cuts its width to the room on the screen and
// puts a scroll bar underneath for the rest. The height is not limited here.
void TQM2ConnectForm::FitClientSize(const QSize& design)
{
    // ClientRoom gives INT_MAX when no work area is known, which leaves the full width. The max
    // with 1 keeps a room of zero or less from giving the window an invalid width.
    const int width = std::max(1, std::min(design.width(), ClientRoom()));
    // With a design width of 1162 and room for 1016, 146 pixels are hidden: the bar then runs from
    // 0 to 146 and a page is 1016.
    const int hidden = design.width() - width;
    panelScroll_->setVisible(hidden > 0);
    const int bar = hidden > 0 ? panelScroll_->sizeHint().height() : 0;
    panelScroll_->setGeometry(0, design.height(), width, bar);
    // Must precede setValue, which cuts the value to the range in force. Narrowing the range also
    // pulls a scroll position that lies beyond it back inside.
    panelScroll_->setRange(0, hidden);
    panelScroll_->setPageStep(width);
    // A refresh keeps where the user scrolled; a new width starts at the
    // service column when that shows, else at the palette bar.
    if (design != fittedDesign_) panelScroll_->setValue(ServiceView ? hidden : 0);
    fittedDesign_ = design;
    // The bar signals changes of value only, so the panel is moved here as well for the case where
    // the value stayed the same.
    MainPanel->move(-panelScroll_->value(), 0);
    // A fixed size is both minimum and maximum, so the user cannot resize the window. The bar's
    // height is added below the content and covers none of it.
    setFixedSize(width, design.height() + bar);
}

// Fits the geometry first and then lets each group refresh its contents. The other methods here
// call it after changing what the window shows.
void TQM2ConnectForm::RefreshAll()
{
    // A refresh that changes the link state (a stream stopped) asks for
    // another; the one running covers it.
    if (refreshing_) return;
    // Any return added between this line and the reset at the end must clear the flag, or later
    // refreshes would do nothing.
    refreshing_ = true;
    // Comes before the width is measured, because it moves the right and service columns.
    FitWithin(ClientRoom());
    // The window ends after its right column, whose groups a longer
    // language may have grown each to its own width.
    const std::vector<const QGroupBox*> column =
        ServiceView ? std::vector<const QGroupBox*>{GroupBox1, ServiceStateGroupBox, ServiceParamsInfoBox,
                                                    ServiceCalibGroupBox, ServiceModeGroupBox}
                    : std::vector<const QGroupBox*>{ConnectionGroupBox, DeviceGroupBox, RecordingGroupBox};
    int right = 0;
    for (const QGroupBox* box : column) right = std::max(right, box->geometry().right() + 1);
    // For the usual view with the design texts the right column ends at 754 + 200 = 954, and the
    // margin makes the width 958.
    FitClientSize(QSize(right + kMargin, ExternalGroupBox->geometry().bottom() + 1 + kMargin));
    RefreshPreview();
    RefreshPaletteBar();
    RefreshConnection();
    RefreshRecording();
    RefreshParams();
    RefreshCamera();
    RefreshMeasure();
    PaintBattery();
    RefreshLamps();
    RefreshExternal();
    // Hidden or not, the service buttons follow the link.
    RefreshService();
    refreshing_ = false;
}

// Brings the list of outputs in line with the open project windows. The choice is kept by window
// pointer, not by position or name: when B is chosen among A, B and C and A closes, B is found
// again at index 0.
void TQM2ConnectForm::UpdateOutputList()
{
    // With no function set by the main window, the list counts as empty: the items are removed and
    // the choice is cleared.
    const auto& list = WindowRegistry.Main.ProjectWindows;
    const std::vector<TMDIChild*> windows = list ? list() : std::vector<TMDIChild*>();
    const int n = int(windows.size());
    while (RecOutputCB->count() < n) RecOutputCB->addItem(QString());
    while (RecOutputCB->count() > n) RecOutputCB->removeItem(RecOutputCB->count() - 1);
    int index = -1;
    for (int i = 0; i < n; ++i) {
        // The items are renamed in place and not rebuilt, so a changed file name shows up here
        // too.
        RecOutputCB->setItemText(i, QString::fromStdString(windows[std::size_t(i)]->FileName));
        // With nothing chosen yet, the first window becomes the output, so a recording has a
        // target without the user picking one.
        if (i == 0 && !outputChosen_) {
            OutputWindow = windows[0];
            outputChosen_ = true;
            index = 0;
        } else if (outputChosen_ && OutputWindow && windows[std::size_t(i)] == OutputWindow.data()) {
            index = i;
        }
    }
    // The chosen project has closed: no output until the next update.
    if (index < 0) {
        OutputWindow = nullptr;
        outputChosen_ = false;
    }
    // Needed even when the choice has not changed: Qt selects the first item added to an empty
    // combo box by itself, and -1 takes that selection away again.
    RecOutputCB->setCurrentIndex(index);
    RefreshAll();
}
