// The camera settings dialog's controls, tab by tab, their texts by id and
// the wiring of their handlers.
#include "device/DeviceSettingsForm.h"

#include <QEvent>
#include <QStyle>
#include <QTabBar>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "platform/forms/EditCommit.h"
#include "platform/forms/Guard.h"
#include "view/WindowRegistry.h"

TDeviceSettingsForm* DeviceSettingsForm = nullptr;

namespace {

// Text ids: 6900000 + 1000 * group + 10 * item + kind.
constexpr int kBase = 6900000;
// Example: group 10, item 10, kind 5 gives 6900000 + 10000 + 100 + 5 = 6910105. In the ids used
// below, labels and check boxes have kind 5 for the caption and 6 for the hint, push buttons 3 and
// 4.
constexpr int Id(int group, int item, int kind) { return kBase + 1000 * group + 10 * item + kind; }

// The order matters: the combo box handler takes position 0 as off and position 1 as on.
const char* const kSwitchItems[] = {"Disabled", "Enabled"};

// Tells ApplyLanguage which property of a widget receives the text: the window title, the visible
// caption, the tooltip or the tab's caption.
enum TextKind {
    tkTitle,
    tkCaption,
    tkHint,
    tkTab
};

// Sets the clock-editing flag while a clock control has the focus.
class ClockFocus : public QObject {
public:
    // The control is the parent, so the filter is deleted together with it and needs no other
    // owner.
    ClockFocus(QWidget* control, TDeviceSettingsForm* form) : QObject(control), form_(form)
    {
        control->installEventFilter(this);
        // A compound control may give the focus to an inner widget, so the children are watched
        // too. Only those that exist at this moment are covered.
        for (QWidget* child : control->findChildren<QWidget*>()) child->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        // Only gaining the focus is handled here. Clearing the flag is left to the OnLeave
        // handlers set up in Wire.
        if (e->type() == QEvent::FocusIn) form_->ClockAnyEnter();
        // Returning false lets the event go on to the control, which still needs it to take the
        // focus.
        return false;
    }

private:
    TDeviceSettingsForm* form_;
};

QComboBox* List(QWidget* parent, std::initializer_list<const char*> items)
{
    auto* list = new QComboBox(parent);
    for (const char* item : items) list->addItem(QString::fromUtf8(item));
    return list;
}

QScrollBar* Bar(QWidget* parent, int low, int high)
{
    auto* bar = new QScrollBar(Qt::Horizontal, parent);
    bar->setRange(low, high);
    // The ranges are mostly a few steps wide, so a click beside the slider moves it by one instead
    // of the default page of ten, which would jump from end to end.
    bar->setPageStep(1);
    bar->setMinimumWidth(160);
    return bar;
}

QLabel* Panel(QWidget* parent)
{
    auto* panel = new QLabel(parent);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setMinimumWidth(40);
    panel->setAlignment(Qt::AlignCenter);
    return panel;
}

}  // namespace

// BuildLayout must run before Wire, because Wire connects the widgets through the member pointers
// that BuildLayout fills in.
TDeviceSettingsForm::TDeviceSettingsForm()
{
    setObjectName("DeviceSettingsForm");
    SetCaption("Device settings");
    BuildLayout();
    Wire();
    const char* filter = "BRAQcam device settings (*.vdevs)|*.vdevs|All files|*";
    SettingsOpenDialog.Filter = SettingsSaveDialog.Filter = filter;
    SettingsOpenDialog.DefaultExt = SettingsSaveDialog.DefaultExt = "vdevs";
}

// Builds the tabs one after another with a few local helpers that share the current group, sheet,
// grid and row. Each helper also records the text ids of what it creates, so that ApplyLanguage
// can later replace the English texts given here. A control added without such an entry keeps its
// English text.
void TDeviceSettingsForm::BuildLayout()
{
    PageControl = new QTabWidget(this);
    PageControl->setObjectName("PageControl");
    int group = 0, row = 0;
    QWidget* sheet = nullptr;
    QGridLayout* grid = nullptr;
    // Starts a tab and makes it the target of all the helpers below, so it must be called before
    // any control of that tab is created. Until the first call, sheet and grid are null.
    auto newSheet = [&](int g, const char* caption, const char* description, QWidget*& target) {
        group = g;
        // Row 0 is taken by the bold description, so the control rows start at 1.
        row = 1;
        sheet = target = new QWidget(PageControl);
        PageControl->addTab(sheet, caption);
        // Items 0 and 1 of each group are reserved for the tab caption and the description: for
        // group 10 these are 6910005 and 6910015.
        texts_.push_back({Id(g, 0, 5), sheet, tkTab});
        grid = new QGridLayout(sheet);
        auto* label = new QLabel(description, sheet);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        label->setWordWrap(true);
        texts_.push_back({Id(g, 1, 5), label, tkCaption});
        grid->addWidget(label, 0, 0, 1, 4);
    };
    auto add = [&](int id, QWidget* w, TextKind kind) { texts_.push_back({id, w, kind}); };
    // One row: label, control, unit label or value panel; item is the
    // row's item number in its group (10, 20, ...).
    auto line = [&](int item, const char* caption, QWidget* control, QWidget* unit = nullptr, bool hint = true) {
        auto* label = new QLabel(caption, sheet);
        // The label's name is made from the control's, so the control must have its object name
        // before it gets here.
        label->setObjectName(control->objectName() + "Label");
        grid->addWidget(label, row, 0);
        grid->addWidget(control, row, 1);
        if (unit) grid->addWidget(unit, row, 2);
        // Keeps the label and the unit widget findable by their control. For the address and time
        // rows the key is the surrounding box, not the single edits.
        rows_[control] = {label, unit};
        add(Id(group, item, 5), label, tkCaption);
        if (hint) add(Id(group, item, 6), control, tkHint);
        ++row;
        return label;
    };
    auto named = [](QWidget* w, const char* name) {
        w->setObjectName(name);
        return w;
    };
    // The cast is sound because the object passed through named has just been created as a
    // QLineEdit; named itself returns only a plain QWidget pointer.
    auto edit = [&](const char* name) { return static_cast<QLineEdit*>(named(new QLineEdit(sheet), name)); };
    auto unitLabel = [&](const char* name, const char* text = "") {
        return static_cast<QLabel*>(named(new QLabel(text, sheet), name));
    };
    // Creates an off/on list. Its two texts have ids ten apart: with a first id of 6991109,
    // Enabled is 6991119.
    auto switchList = [&](const char* name, int firstId) {
        auto* list = List(sheet, {kSwitchItems[0], kSwitchItems[1]});
        list->setObjectName(name);
        listTexts_.push_back({list, firstId});
        return list;
    };
    auto itemList = [&](const char* name, int firstId, std::initializer_list<const char*> items) {
        auto* list = List(sheet, items);
        list->setObjectName(name);
        // A first id of 0 marks a list whose items are filled in later by other code. It stays out
        // of listTexts_, so ApplyLanguage does not overwrite those items.
        if (firstId) listTexts_.push_back({list, firstId});
        return list;
    };

    // The groups of the tabs are not consecutive (40, 45, 55, 60), so a tab's group cannot be
    // worked out from its position.
    newSheet(10, "Measurement", "Measurement settings", MeasureSheet);
    MeasureRangeComboBox = itemList("MeasureRangeComboBox", 0, {});
    MeasureLensComboBox = itemList("MeasureLensComboBox", 0, {});
    MeasureImgResComboBox = itemList("MeasureImgResComboBox", 0, {});
    MeasureAveragingComboBox =
        itemList("MeasureAveragingComboBox", 6991009, {"Disabled", "2 frames", "4 frames", "8 frames", "16 frames"});
    MeasureNucPeriodEdit = edit("MeasureNucPeriodEdit");
    MeasureDigitalIOComboBox = switchList("MeasureDigitalIOComboBox", 6991109);
    MeasureRemoteComboBox = switchList("MeasureRemoteComboBox", 6991209);
    // Range texts carry both ends and the unit.
    for (QComboBox* c : {MeasureRangeComboBox, MeasureLensComboBox, MeasureImgResComboBox}) {
        // With this policy the width follows the minimum length set below and not the current
        // items, so refilling the lists does not change the layout.
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(20);
    }
    line(10, "Range:", MeasureRangeComboBox);
    line(20, "Lens:", MeasureLensComboBox);
    line(30, "Image resolution:", MeasureImgResComboBox);
    line(40, "Averaging:", MeasureAveragingComboBox);
    // The unit text is fixed and has no id, so it stays the same in every language. The
    // temperature and distance unit labels start out empty instead.
    line(50, "NUC period:", MeasureNucPeriodEdit, unitLabel("MeasureNucPeriodUnitLabel", "s"));
    line(60, "Digital I/O:", MeasureDigitalIOComboBox);
    line(70, "Remote control:", MeasureRemoteComboBox);

    newSheet(20, "Parameters", "Default measurement parameters", ParamsSheet);
    ParamsEmissivityEdit = edit("ParamsEmissivityEdit");
    ParamsDistanceEdit = edit("ParamsDistanceEdit");
    ParamsAmbientEdit = edit("ParamsAmbientEdit");
    ParamsAtmosphereEdit = edit("ParamsAtmosphereEdit");
    ParamsHummidityEdit = edit("ParamsHummidityEdit");
    ParamsDistanceUnitLabel = unitLabel("ParamsDistanceUnitLabel");
    ParamsAmbientUnitLabel = unitLabel("ParamsAmbientUnitLabel");
    ParamsAtmosphereUnitLabel = unitLabel("ParamsAtmosphereUnitLabel");
    line(10, "Emissivity:", ParamsEmissivityEdit);
    line(20, "Distance:", ParamsDistanceEdit, ParamsDistanceUnitLabel);
    line(30, "Ambient temperature:", ParamsAmbientEdit, ParamsAmbientUnitLabel);
    line(40, "Atmosphere temperature:", ParamsAtmosphereEdit, ParamsAtmosphereUnitLabel);
    line(50, "Relative hummidity:", ParamsHummidityEdit, unitLabel("ParamsHummidityUnitLabel", "%"));

    newSheet(30, "Image", "Image settings", ImageSheet);
    ImageSourceComboBox =
        itemList("ImageSourceComboBox", 6991309, {"Infrared camera", "Visible camera", "Mixed image"});
    // Created empty and without ids; FormCreate has the palette names filled in.
    ImagePaletteComboBox = itemList("ImagePaletteComboBox", 0, {});
    ImageSubrangeAutoComboBox = switchList("ImageSubrangeAutoComboBox", 6991409);
    ImageSubrangeMinEdit = edit("ImageSubrangeMinEdit");
    ImageSubrangeMaxEdit = edit("ImageSubrangeMaxEdit");
    ImageSubrangeMinUnitLabel = unitLabel("ImageSubrangeMinUnitLabel");
    ImageSubrangeMaxUnitLabel = unitLabel("ImageSubrangeMaxUnitLabel");
    ImageSubrangeButton = new QPushButton("Full", sheet);
    ImageSubrangeButton->setObjectName("ImageSubrangeButton");
    line(10, "Image source:", ImageSourceComboBox);
    line(20, "Colour palette:", ImagePaletteComboBox);
    line(30, "Subrange auto:", ImageSubrangeAutoComboBox);
    line(40, "Subrange begin:", ImageSubrangeMinEdit, ImageSubrangeMinUnitLabel);
    line(50, "Subrange end:", ImageSubrangeMaxEdit, ImageSubrangeMaxUnitLabel);
    // A button has no label in front of it, so it is placed directly and must advance the row
    // itself, which line would otherwise do.
    grid->addWidget(ImageSubrangeButton, row++, 1);
    add(6930603, ImageSubrangeButton, tkCaption);
    add(6930604, ImageSubrangeButton, tkHint);

    newSheet(40, "OSD", "What the camera shows on its screen", OSDSheet);
    // The pairs hold the addresses of the member pointers, so the loop below can create each box
    // and store it in its member.
    const std::pair<QCheckBox**, const char*> boxes[] = {
        {&OSDMainCursorCheckBox, "Main cursor"},    {&OSDCursorsCheckBox, "Additional cursors"},
        {&OSDMinMaxCheckBox, "Min/max temperatures"}, {&OSDPaletteCheckBox, "Colour palette"},
        {&OSDIconsCheckBox, "Icons"},               {&OSDDateTimeCheckBox, "Date and time"},
        {&OSDLogoCheckBox, "Logo"},                 {&OSDFileNameCheckBox, "Next file name"}};
    // Runs parallel to boxes: both arrays must have the same order and the same eight entries, or
    // a box gets another one's name.
    const char* boxNames[] = {"OSDMainCursorCheckBox", "OSDCursorsCheckBox", "OSDMinMaxCheckBox",
                              "OSDPaletteCheckBox",    "OSDIconsCheckBox",   "OSDDateTimeCheckBox",
                              "OSDLogoCheckBox",       "OSDFileNameCheckBox"};
    for (int k = 0; k < 8; ++k) {
        *boxes[k].first = new QCheckBox(boxes[k].second, sheet);
        (*boxes[k].first)->setObjectName(boxNames[k]);
        // Each box spans two columns, since it carries its own caption and needs no label. The
        // first one gets Id(40, 10, 5), which is 6940105.
        grid->addWidget(*boxes[k].first, row++, 0, 1, 2);
        // The eighth box follows the cursors button's item.
        add(Id(40, k < 7 ? 10 * (k + 1) : 90, 5), *boxes[k].first, tkCaption);
    }
    OSDCursorsButton = new QPushButton("Edit cursors...", sheet);
    OSDCursorsButton->setObjectName("OSDCursorsButton");
    grid->addWidget(OSDCursorsButton, row++, 0);
    // Item 80 of this group belongs to the button, which is why the last check box above uses item
    // 90.
    add(6940803, OSDCursorsButton, tkCaption);
    add(6940804, OSDCursorsButton, tkHint);

    newSheet(45, "Display", "The camera's display", DisplaySheet);
    DisplayLanguageComboBox = itemList("DisplayLanguageComboBox", 6991509, {"English", "Polski"});
    // The bar's ends are the limits of the stored value, because AnyScrollBarChange does not
    // clamp. Widening a range here therefore widens what can be sent to the camera.
    DisplayBrightnessScrollBar = Bar(sheet, 0, 4);
    DisplayBrightnessScrollBar->setObjectName("DisplayBrightnessScrollBar");
    DisplayBrightnessPanel = Panel(sheet);
    DisplayBrightnessPanel->setObjectName("DisplayBrightnessPanel");
    DisplayTVOutputComboBox = switchList("DisplayTVOutputComboBox", 6991609);
    DisplayTransparencyComboBox = switchList("DisplayTransparencyComboBox", 6991709);
    line(10, "Language:", DisplayLanguageComboBox);
    line(20, "LCD brightness:", DisplayBrightnessScrollBar, DisplayBrightnessPanel);
    line(30, "TV output:", DisplayTVOutputComboBox);
    line(40, "Transparency:", DisplayTransparencyComboBox);

    newSheet(55, "Mixing", "Mixing of infrared and visible images", MixingSheet);
    MixingTypeComboBox = itemList("MixingTypeComboBox", 6992209, {"Limit", "Range", "Overlay"});
    // Shown in percent, 0 to 100, while the setting itself is a fraction from 0 to 1.
    MixingTransparencyScrollBar = Bar(sheet, 0, 100);
    MixingTransparencyScrollBar->setObjectName("MixingTransparencyScrollBar");
    MixingTransparencyPanel = Panel(sheet);
    MixingTransparencyPanel->setObjectName("MixingTransparencyPanel");
    MixingLimitLowEdit = edit("MixingLimitLowEdit");
    MixingLimitHighEdit = edit("MixingLimitHighEdit");
    MixingLimitLowUnitLabel = unitLabel("MixingLimitLowUnitLabel");
    MixingLimitHighUnitLabel = unitLabel("MixingLimitHighUnitLabel");
    line(10, "Mode:", MixingTypeComboBox);
    line(20, "Transparency:", MixingTransparencyScrollBar, MixingTransparencyPanel);
    line(30, "Low limit:", MixingLimitLowEdit, MixingLimitLowUnitLabel);
    line(40, "High limit:", MixingLimitHighEdit, MixingLimitHighUnitLabel);

    newSheet(60, "Illuminator", "The camera's illuminator", IlluminatorSheet);
    IlluminatorLightComboBox = switchList("IlluminatorLightComboBox", 6992309);
    IlluminatorAssistComboBox = switchList("IlluminatorAssistComboBox", 6992409);
    // This bar starts at 1, so the level cannot be set to 0 from here; the light is switched on
    // and off by its own list.
    IlluminatorLevelScrollBar = Bar(sheet, 1, 5);
    IlluminatorLevelScrollBar->setObjectName("IlluminatorLevelScrollBar");
    IlluminatorLevelPanel = Panel(sheet);
    IlluminatorLevelPanel->setObjectName("IlluminatorLevelPanel");
    line(10, "Light:", IlluminatorLightComboBox);
    line(20, "Picture assist:", IlluminatorAssistComboBox);
    line(30, "Light level:", IlluminatorLevelScrollBar, IlluminatorLevelPanel);

    newSheet(65, "Alarms", "Alarm limits and their signalling", AlarmsSheet);
    const std::initializer_list<const char*> signalling = {"None", "Sound", "Relay", "Sound + Relay"};
    // Both alarm lists share the same items and the same first id, so their texts cannot be
    // changed separately. Their order must agree with ListPositionToAlarmType, which converts the
    // position before it is stored.
    AlarmsLowTypeComboBox = itemList("AlarmsLowTypeComboBox", 6992509, signalling);
    AlarmsHighTypeComboBox = itemList("AlarmsHighTypeComboBox", 6992509, signalling);
    AlarmsLowLimitEdit = edit("AlarmsLowLimitEdit");
    AlarmsHighLimitEdit = edit("AlarmsHighLimitEdit");
    AlarmsLowLimitUnitLabel = unitLabel("AlarmsLowLimitUnitLabel");
    AlarmsHighLimitUnitLabel = unitLabel("AlarmsHighLimitUnitLabel");
    line(10, "Low limit signaling:", AlarmsLowTypeComboBox);
    line(20, "High limit signaling:", AlarmsHighTypeComboBox);
    line(30, "Low limit:", AlarmsLowLimitEdit, AlarmsLowLimitUnitLabel);
    line(40, "High limit:", AlarmsHighLimitEdit, AlarmsHighLimitUnitLabel);

    newSheet(70, "Network", "The camera's network interface", NetworkSheet);
    NetworkEthernetComboBox = switchList("NetworkEthernetComboBox", 6992609);
    NetworkSocketEdit = edit("NetworkSocketEdit");
    NetworkSocketCheckBox = new QCheckBox("Default", sheet);
    NetworkSocketCheckBox->setObjectName("NetworkSocketCheckBox");
    line(10, "Ethernet:", NetworkEthernetComboBox);
    // The check box takes the place of the unit label in the third column. line does not register
    // texts for that widget, so its caption and hint are added separately below.
    line(20, "Socket:", NetworkSocketEdit, NetworkSocketCheckBox);
    add(6970215, NetworkSocketCheckBox, tkCaption);
    add(6970216, NetworkSocketCheckBox, tkHint);
    // Each entry points to the first of four edit pointers, so that one loop can build all three
    // address rows.
    const std::pair<QLineEdit**, const char*> addresses[] = {
        {NetworkAddressEdits, "NetworkAddress"}, {NetworkMaskEdits, "NetworkMask"}, {NetworkGatewayEdits, "NetworkGateway"}};
    const char* addressCaptions[] = {"IP address:", "Subnet mask:", "Gateway:"};
    for (int a = 0; a < 3; ++a) {
        // The four edits share one grid cell, so they are put into a box of their own. Its zero
        // margins keep them in line with the other rows.
        auto* box = new QWidget(sheet);
        box->setObjectName(QString(addresses[a].second) + "Box");
        auto* h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        for (int k = 0; k < 4; ++k) {
            // A reference to the slot in the member array: assigning to it stores the new edit
            // where Wire and IPAddrEditExit look for it.
            QLineEdit*& e = addresses[a].first[k];
            e = new QLineEdit(box);
            // Names count from 1, so the edit at index 0 becomes NetworkAddress1Edit.
            e->setObjectName(QString(addresses[a].second) + QString::number(k + 1) + "Edit");
            e->setMaximumWidth(48);
            h->addWidget(e);
            // The hint id does not depend on k, so the four edits of a row show the same hint:
            // 6970306 for the address, 6970406 for the mask and 6970506 for the gateway.
            add(Id(70, 30 + 10 * a, 6), e, tkHint);
        }
        line(30 + 10 * a, addressCaptions[a], box, nullptr, false);
    }

    newSheet(75, "Sounds", "The camera's speaker and microphone", SoundsSheet);
    SoundsVolumeScrollBar = Bar(sheet, 0, 8);
    SoundsVolumeScrollBar->setObjectName("SoundsVolumeScrollBar");
    SoundsVolumePanel = Panel(sheet);
    SoundsVolumePanel->setObjectName("SoundsVolumePanel");
    SoundsMicrophoneScrollBar = Bar(sheet, 0, 8);
    SoundsMicrophoneScrollBar->setObjectName("SoundsMicrophoneScrollBar");
    SoundsMicrophonePanel = Panel(sheet);
    SoundsMicrophonePanel->setObjectName("SoundsMicrophonePanel");
    line(10, "Speaker volume:", SoundsVolumeScrollBar, SoundsVolumePanel);
    line(20, "Microphone sensivity:", SoundsMicrophoneScrollBar, SoundsMicrophonePanel);

    newSheet(80, "Clock", "The camera's clock", ClockSheet);
    ClockYearEdit = edit("ClockYearEdit");
    // The months must stay in calendar order, because the handler takes the position plus one as
    // the month's number. Their text ids run from 6992709 to 6992819.
    ClockMonthComboBox = itemList("ClockMonthComboBox", 6992709,
                                  {"January", "February", "March", "April", "May", "June", "July", "August",
                                   "September", "October", "November", "December"});
    ClockDayEdit = edit("ClockDayEdit");
    ClockHourEdit = edit("ClockHourEdit");
    ClockMinEdit = edit("ClockMinEdit");
    ClockSecEdit = edit("ClockSecEdit");
    line(10, "Year:", ClockYearEdit);
    line(20, "Month:", ClockMonthComboBox);
    line(30, "Day:", ClockDayEdit);
    auto* time = new QWidget(sheet);
    time->setObjectName("ClockTimeBox");
    auto* h = new QHBoxLayout(time);
    h->setContentsMargins(0, 0, 0, 0);
    int k = 0;
    for (QLineEdit* e : {ClockHourEdit, ClockMinEdit, ClockSecEdit}) {
        // The edit helper created these on the sheet; here they move into the time box, which then
        // owns them and lays them out.
        e->setParent(time);
        e->setMaximumWidth(48);
        h->addWidget(e);
        // Hour, minute and second use items 41, 42 and 43, so each has its own hint: 6980416,
        // 6980426 and 6980436. The row's caption keeps item 40.
        add(Id(80, 41 + k++, 6), e, tkHint);
    }
    line(40, "Time:", time, nullptr, false);
    ClockSetCurrentButton = new QPushButton("Set current date and time", sheet);
    ClockSetCurrentButton->setObjectName("ClockSetCurrentButton");
    grid->addWidget(ClockSetCurrentButton, row++, 1);
    add(6980503, ClockSetCurrentButton, tkCaption);
    add(6980504, ClockSetCurrentButton, tkHint);

    for (int i = 0; i < PageControl->count(); ++i) {
        // Every page was given a grid layout by newSheet, which this cast relies on. A page built
        // in another way would break it.
        auto* g = static_cast<QGridLayout*>(PageControl->widget(i)->layout());
        // rowCount is one past the last used row, so an empty row there takes the spare height and
        // the controls stay together at the top. Column 3 does the same for the width.
        g->setRowStretch(g->rowCount(), 1);
        g->setColumnStretch(3, 1);
    }

    ApplyBtn = new QPushButton("Apply", this);
    ApplyBtn->setToolTip("Set changed options without closing window ");
    LoadBtn = new QPushButton("Load...", this);
    SaveBtn = new QPushButton("Save...", this);
    OkBtn = new QPushButton("OK", this);
    OkBtn->setObjectName("OkBtn");
    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");
    // The entry for the window itself; ApplyLanguage passes its text to SetCaption.
    add(6900005, this, tkTitle);
    add(6901013, ApplyBtn, tkCaption);
    add(6901014, ApplyBtn, tkHint);
    add(6901023, LoadBtn, tkCaption);
    add(6901024, LoadBtn, tkHint);
    add(6901033, SaveBtn, tkCaption);
    add(6901034, SaveBtn, tkHint);
    add(6901043, OkBtn, tkCaption);
    add(6901053, CancelBtn, tkCaption);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(ApplyBtn);
    bottom->addWidget(LoadBtn);
    bottom->addWidget(SaveBtn);
    bottom->addStretch();
    bottom->addWidget(OkBtn);
    bottom->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl);
    layout->addLayout(bottom);
}

void TDeviceSettingsForm::Wire()
{
    // Connects each control to the handler for its kind and passes the control along, since the
    // handlers find the setting by comparing pointers. A control left out of these lists would
    // still be shown, but its changes would never be stored. The edit is captured by value because
    // the loop variable does not outlive its turn.
    for (QLineEdit* e : {MeasureNucPeriodEdit, ParamsEmissivityEdit, ParamsDistanceEdit, ParamsAmbientEdit,
                         ParamsAtmosphereEdit, ParamsHummidityEdit, ImageSubrangeMinEdit, ImageSubrangeMaxEdit,
                         MixingLimitLowEdit, MixingLimitHighEdit, AlarmsLowLimitEdit, AlarmsHighLimitEdit,
                         NetworkSocketEdit})
        OnCommit(e, [this, e] { AnyEditExit(e); });
    for (QLineEdit** edits : {NetworkAddressEdits, NetworkMaskEdits, NetworkGatewayEdits})
        for (int k = 0; k < 4; ++k) {
            QLineEdit* e = edits[k];
            OnCommit(e, [this, e] { IPAddrEditExit(e); });
        }
    // A clock edit applies a changed number on Enter and on leaving; every
    // leave, changed or not, lets the clock run again.
    for (QLineEdit* e : {ClockYearEdit, ClockDayEdit, ClockHourEdit, ClockMinEdit, ClockSecEdit}) {
        new ClockFocus(e, this);
        OnCommit(e, [this, e] { ApplyClockEdit(e); });
        OnLeave(e, [this, e] { ClockEditExit(e); });
    }
    // The month list needs the same focus handling as the edits, so that the clock flag is set
    // while the user is choosing a month.
    new ClockFocus(ClockMonthComboBox, this);
    OnLeave(ClockMonthComboBox, [this] { ClockEditExit(ClockMonthComboBox); });
    QObject::connect(ClockMonthComboBox, &QComboBox::activated,
                     [this](int) { RunGuarded([this] { ClockMonthComboBoxChange(); }); });
    // Only the user's choice counts: the refresh selects items too.
    for (QComboBox* c : {MeasureRangeComboBox, MeasureLensComboBox, MeasureImgResComboBox, MeasureAveragingComboBox,
                         MeasureDigitalIOComboBox, MeasureRemoteComboBox, ImageSourceComboBox, ImagePaletteComboBox,
                         ImageSubrangeAutoComboBox, DisplayLanguageComboBox, DisplayTVOutputComboBox,
                         DisplayTransparencyComboBox, MixingTypeComboBox, IlluminatorLightComboBox,
                         IlluminatorAssistComboBox, AlarmsLowTypeComboBox, AlarmsHighTypeComboBox,
                         NetworkEthernetComboBox})
        QObject::connect(c, &QComboBox::activated, [this, c](int) { RunGuarded([this, c] { AnyComboBoxChange(c); }); });
    for (QCheckBox* b : {OSDMainCursorCheckBox, OSDCursorsCheckBox, OSDMinMaxCheckBox, OSDPaletteCheckBox,
                         OSDIconsCheckBox, OSDDateTimeCheckBox, OSDLogoCheckBox, OSDFileNameCheckBox,
                         NetworkSocketCheckBox})
        QObject::connect(b, &QCheckBox::clicked, [this, b](bool) { RunGuarded([this, b] { AnyCheckBoxClick(b); }); });
    // Unlike activated and clicked above, valueChanged also reports moves made by code, so these
    // bars depend on the refreshing_ test in their handler.
    for (QScrollBar* s : {DisplayBrightnessScrollBar, MixingTransparencyScrollBar, IlluminatorLevelScrollBar,
                          SoundsVolumeScrollBar, SoundsMicrophoneScrollBar})
        QObject::connect(s, &QScrollBar::valueChanged, [this, s](int) { RunGuarded([this, s] { AnyScrollBarChange(s); }); });
    // Takes a pointer to a member function, so only handlers without arguments can be connected
    // this way. Each click runs through RunGuarded.
    auto click = [this](QPushButton* b, void (TDeviceSettingsForm::*handler)()) {
        QObject::connect(b, &QPushButton::clicked, [this, handler] { RunGuarded([this, handler] { (this->*handler)(); }); });
    };
    click(ApplyBtn, &TDeviceSettingsForm::ApplyBtnClick);
    click(LoadBtn, &TDeviceSettingsForm::LoadBtnClick);
    click(SaveBtn, &TDeviceSettingsForm::SaveBtnClick);
    click(OSDCursorsButton, &TDeviceSettingsForm::OSDCursorsButtonClick);
    click(ImageSubrangeButton, &TDeviceSettingsForm::ImageSubrangeButtonClick);
    click(ClockSetCurrentButton, &TDeviceSettingsForm::ClockSetCurrentButtonClick);
    // OK and Cancel only set the modal result. Storing happens earlier, as each control changes,
    // so the Settings member is already edited when either is pressed.
    QObject::connect(OkBtn, &QPushButton::clicked, [this] { SetModalResult(mrOk); });
    QObject::connect(CancelBtn, &QPushButton::clicked, [this] { SetModalResult(mrCancel); });
}

void TDeviceSettingsForm::FormCreate()
{
    // Both registrations keep a lambda that holds this form's pointer, so they must not be called
    // once the form is gone.
    WindowRegistry.SetLanguageWindow(LanguageWindow::DeviceSettings, this, [this] { ApplyLanguage(); });
    WindowRegistry.SetTickOperation(TickWindow::DeviceSettings, this, [this] { TimerTick(); });
    PageControl->setCurrentWidget(MeasureSheet);
    FillPaletteList();
}

void TDeviceSettingsForm::FormDestroy()
{
    // Replaces the tick operation with an empty one, so that later ticks no longer reach this
    // form.
    WindowRegistry.SetTickOperation(TickWindow::DeviceSettings, nullptr, {});
}

// Brings the dialog's own state in line with Settings on each showing, so the caller must fill
// Settings before the form is shown.
void TDeviceSettingsForm::FormShow()
{
    // Cleared in case the last showing ended while a clock control still had the focus.
    ClockEditing = false;
    DefaultSocket = Settings.NetworkSettings.Socket == VNetworkSettings::DefaultSocket;
    RefreshSettings();
    // Wide enough for every tab's caption in the current language; the
    // screen's work area may make it narrower again, with the tab bar's
    // scroll buttons.
    const QMargins margins = layout()->contentsMargins();
    const int wanted = PageControl->tabBar()->sizeHint().width() + margins.left() + margins.right() +
                       2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    // The window is only ever widened here, so a larger size chosen by the user is kept.
    if (width() < wanted) resize(wanted, height());
}

// Replaces the texts through the entries collected in BuildLayout. It can run again at any time,
// since it looks up each text by id and does not depend on what is shown now.
void TDeviceSettingsForm::ApplyLanguage()
{
    for (const TextEntry& e : texts_) {
        const QString text = QString::fromStdString(LanguageText(e.Id));
        switch (e.Kind) {
        case tkTitle: SetCaption(LanguageText(e.Id)); break;
        // The tab is found through its page widget, so the order of the tabs can change without
        // touching the text ids.
        case tkTab: PageControl->setTabText(PageControl->indexOf(e.Widget), text); break;
        case tkHint: e.Widget->setToolTip(text); break;
        case tkCaption:
            // Captions belong either to labels or to buttons; check boxes and push buttons are
            // both covered by QAbstractButton. A widget of another kind would be passed over
            // without a message.
            if (auto* label = qobject_cast<QLabel*>(e.Widget))
                label->setText(text);
            else if (auto* button = qobject_cast<QAbstractButton*>(e.Widget))
                button->setText(text);
            break;
        }
    }
    // The old value is put back afterwards instead of false, so a call made during a refresh does
    // not end that refresh's protection early.
    const bool was = refreshing_;
    refreshing_ = true;
    // The id of an item is the first id plus ten for each position: the averaging list starts at
    // 6991009, so its third item, 4 frames, uses 6991029. Only the text is replaced, and the
    // selected position stays.
    for (const ListTexts& l : listTexts_)
        for (int k = 0; k < l.List->count(); ++k)
            l.List->setItemText(k, QString::fromStdString(LanguageText(l.FirstId + 10 * k)));
    refreshing_ = was;
}
