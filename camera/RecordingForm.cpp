/*
 * Runs a modal dialog as a small state machine around a local copy of the camera's recording
 * settings. Execute takes the copies, FormShow connects the replies and picks the first state, and
 * edits then change only RecordSettings and mark it Modified. Start, Break and a confirmed Close
 * send the whole record and enter a waiting state. ProcessTag moves on from there as the replies
 * arrive, while TimerTick polls a running recording or gives up a wait that lasts too long. Each
 * change of state goes through SetState, which restarts the clock and redraws the controls.
 */
#include "camera/RecordingForm.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "camera/QM2ConnectForm.h"
#include "camera/StatusColour.h"
#include "core/device/CameraModels.h"
#include "core/tags/TagElement.h"
#include "core/tags/Tags.h"
#include "core/text/LanguageList.h"
#include "core/text/NumberFormat.h"
#include "platform/base/Clock.h"
#include "platform/forms/EditCommit.h"
#include "platform/forms/Guard.h"
#include "view/WindowRegistry.h"

using namespace Tag;

TRecordingForm* RecordingForm = nullptr;

namespace {

// The upper limit only: 0 is accepted as well and stands for no limit.
constexpr int kMaxImages = 1000;
constexpr float kMinInterval = 0.1f, kMaxSeconds = 3600.0f;
// Making a correction before each image needs this long between images.
constexpr float kNucInterval = 2.0f;

QString Text(int id) { return QString::fromStdString(LanguageText(id)); }

template <class W>
W* Named(W* widget, const char* name)
{
    widget->setObjectName(name);
    return widget;
}

// The order of the items matters: AnyComboBoxChange reads index 0 as off and 1 as on, and
// ApplyLanguage replaces the texts by position.
QComboBox* Choice(QWidget* parent, const char* name, std::initializer_list<const char*> items)
{
    auto* box = Named(new QComboBox(parent), name);
    for (const char* item : items) box->addItem(item);
    return box;
}

// Enabled in the window colour, or disabled in the 3-D light colour.
void SetUsable(QWidget* w, bool usable)
{
    w->setEnabled(usable);
    // The colours come from the application's palette and not from the widget's own, which this
    // function has changed before, so switching back and forth gives the same two colours each
    // time.
    const QPalette standard = QApplication::palette();
    QPalette p = w->palette();
    p.setColor(QPalette::Base, standard.color(usable ? QPalette::Base : QPalette::Light));
    w->setPalette(p);
}

// Returns whether the value changed, so that callers can add the result to Modified with |= and
// keep a mark set by an earlier edit.
bool Store(bool& field, bool value)
{
    if (field == value) return false;
    field = value;
    return true;
}

}  // namespace

// The widgets get the form as parent, so Qt deletes them with it. The English texts stand until
// ApplyLanguage replaces them.
TRecordingForm::TRecordingForm()
{
    setObjectName("RecordingForm");
    SetCaption("Camera recording");
    ModeLabel = Named(new QLabel("Mode:", this), "ModeLabel");
    ModeComboBox = Choice(this, "ModeComboBox", {"Single image", "Sequence"});
    FPSLabel = Named(new QLabel("Frame rate:", this), "FPSLabel");
    FPSComboBox = Named(new QComboBox(this), "FPSComboBox");
    PhotoLabel = Named(new QLabel("Photo:", this), "PhotoLabel");
    PhotoComboBox = Choice(this, "PhotoComboBox", {"Disabled", "Enabled"});
    VoiceLabel = Named(new QLabel("Voice:", this), "VoiceLabel");
    VoiceComboBox = Choice(this, "VoiceComboBox", {"Disabled", "Enabled"});
    FileIndexLabel = Named(new QLabel("File index:", this), "FileIndexLabel");
    FileIndexMaskEdit = Named(new QLineEdit(this), "FileIndexMaskEdit");
    // The mask takes at most six digits, which is why UpdateControls caps the index it shows at
    // 999999.
    FileIndexMaskEdit->setInputMask("000000");
    FileIndexButton = Named(new QPushButton("Reset", this), "FileIndexButton");
    ImagesLabel = Named(new QLabel("Images:", this), "ImagesLabel");
    ImagesEdit = Named(new QLineEdit(this), "ImagesEdit");
    ImagesCommentLabel = Named(new QLabel("(0=unlimitted)", this), "ImagesCommentLabel");
    IntervalLabel = Named(new QLabel("Interval [s]:", this), "IntervalLabel");
    IntervalEdit = Named(new QLineEdit(this), "IntervalEdit");
    DelayLabel = Named(new QLabel("First image delay [s]:", this), "DelayLabel");
    DelayEdit = Named(new QLineEdit(this), "DelayEdit");
    MakeNucLabel = Named(new QLabel("Make NUC:", this), "MakeNucLabel");
    MakeNucComboBox = Choice(this, "MakeNucComboBox", {"Disabled", "Enabled"});
    PowerupStartCheckBox = Named(new QCheckBox("Start at power-up", this), "PowerupStartCheckBox");
    RecordedLabel = Named(new QLabel("Recorded:", this), "RecordedLabel");
    RecordedPanel = Named(new QLabel(this), "RecordedPanel");
    StatusPanel = Named(new QLabel(this), "StatusPanel");
    StatusPanel->setFrameShape(QFrame::Panel);
    StatusPanel->setFrameShadow(QFrame::Sunken);
    StartBtn = Named(new QPushButton("START", this), "StartBtn");
    BreakBtn = Named(new QPushButton("BREAK", this), "BreakBtn");
    DisconnectBtn = Named(new QPushButton("DISCONNECT", this), "DisconnectBtn");
    CloseBtn = Named(new QPushButton("CLOSE", this), "CloseBtn");

    auto* grid = new QGridLayout;
    int row = 0;
    // Takes row by reference and moves it on, so the order of the calls below is the order on the
    // screen.
    auto add = [&](QLabel* label, QWidget* field, QWidget* extra = nullptr) {
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        if (extra) grid->addWidget(extra, row, 2);
        ++row;
    };
    add(ModeLabel, ModeComboBox);
    add(FPSLabel, FPSComboBox);
    add(PhotoLabel, PhotoComboBox);
    add(VoiceLabel, VoiceComboBox);
    add(FileIndexLabel, FileIndexMaskEdit, FileIndexButton);
    add(ImagesLabel, ImagesEdit, ImagesCommentLabel);
    add(IntervalLabel, IntervalEdit);
    add(DelayLabel, DelayEdit);
    add(MakeNucLabel, MakeNucComboBox);
    grid->addWidget(PowerupStartCheckBox, row++, 1, 1, 2);
    add(RecordedLabel, RecordedPanel);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {StartBtn, BreakBtn, DisconnectBtn, CloseBtn}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->addWidget(StatusPanel);

    Bind(StartBtn, &QPushButton::clicked, this, [this](bool) { StartBtnClick(); });
    Bind(BreakBtn, &QPushButton::clicked, this, [this](bool) { BreakBtnClick(); });
    Bind(CloseBtn, &QPushButton::clicked, this, [this](bool) { CloseBtnClick(); });
    // Both buttons share one handler, which tells them apart by State: CLOSE is enabled only when
    // idle, DISCONNECT only while recording.
    Bind(DisconnectBtn, &QPushButton::clicked, this, [this](bool) { CloseBtnClick(); });
    Bind(FileIndexButton, &QPushButton::clicked, this, [this](bool) { FileIndexButtonClick(); });
    Bind(PowerupStartCheckBox, &QCheckBox::clicked, this, [this](bool) { AnyCheckBoxClick(); });
    // The mode and frame rate lists are not bound, as UpdateControls keeps them disabled. Qt emits
    // activated only for a choice by the user, so the setCurrentIndex calls in UpdateControls do
    // not lead back here.
    for (QComboBox* box : {PhotoComboBox, VoiceComboBox, MakeNucComboBox})
        Bind(box, &QComboBox::activated, this, [this, box](int) { AnyComboBoxChange(box); });
    for (QLineEdit* edit : {ImagesEdit, IntervalEdit, DelayEdit})
        OnCommit(edit, [this, edit] { AnyEditExit(edit); });
    OnCommit(FileIndexMaskEdit, [this] { FileIndexMaskEditExit(); });
}

void TRecordingForm::FormCreate()
{
    WindowRegistry.SetLanguageWindow(LanguageWindow::Recording, this, [this] { ApplyLanguage(); });
    WindowRegistry.SetTickOperation(TickWindow::Recording, this, [this] { TimerTick(); });
    // No text id is given, so the status line stays empty until FormShow sets the first message.
    SetState(rsIdle, StatusBlack);
}

// The tick and the two hand-overs hold this form's pointer, so they are taken back here; a reply
// or tick arriving later would otherwise call into a destroyed form. The camera window may already
// be gone, in which case there is nothing to clear in it.
void TRecordingForm::FormDestroy()
{
    WindowRegistry.SetTickOperation(TickWindow::Recording, nullptr, {});
    if (!QM2ConnectForm) return;
    QM2ConnectForm->HandOvers.RecordingProcessTag = nullptr;
    QM2ConnectForm->HandOvers.RecordingLinkClosed = nullptr;
}

// The copies must be in place before ShowModal, because FormShow chooses the first state from
// RecordSettings.Active.
int TRecordingForm::Execute(const VDeviceParams& params, const VRecordSettings& settings)
{
    DeviceParams = params;
    RecordSettings = settings;
    return ShowModal();
}

void TRecordingForm::FormShow()
{
    // The camera window comes after this window at start-up: the hand-overs
    // are made at the first showing. Each acts only while the dialog shows.
    if (QM2ConnectForm) {
        QM2ConnectForm->HandOvers.RecordingProcessTag = [this](const byte* element) {
            return Visible() && ProcessTag(element);
        };
        QM2ConnectForm->HandOvers.RecordingLinkClosed = [this] {
            // 3 differs from the mrOk and mrCancel that CloseBtnClick sets, so the caller can tell
            // a lost link from the user's own choice.
            if (Modal()) SetModalResult(3);
        };
    }
    // The same form can be shown again, so a mark left from the last showing is cleared. A camera
    // that is already recording opens the dialog in rsRecording, where it can be stopped or left
    // running.
    Modified = false;
    if (RecordSettings.Active)
        SetState(rsRecording, StatusNavy, 7340019);
    else
        SetState(rsIdle, StatusGreen, 7340029);
}

bool TRecordingForm::SendOrder(std::uint32_t order) { return QM2ConnectForm && QM2ConnectForm->SendOrder(order); }

// Text id 0 keeps the message that is already shown. StepTime restarts with each call, so every
// state gets its full PollMs, and State must be set before UpdateControls, which enables the
// controls by it.
void TRecordingForm::SetState(TRecState state, std::uint32_t colour, int textId)
{
    SetFontColour(StatusPanel, colour);
    StatusColour = colour;
    if (textId != 0) {
        StatusPanel->setText(Text(textId));
        StatusId = textId;
    }
    State = state;
    StepTime = GetTickCount();
    UpdateControls();
}

// The whole record goes out each time, so edits made before are sent along with a change of
// Active. False means that nothing was sent, and the callers then stay in their state.
bool TRecordingForm::SendSettings()
{
    return QM2ConnectForm && QM2ConnectForm->SendObject(ORD_SETRECORDSETTINGS, RecordSettings);
}

// Writes every control afresh from RecordSettings, State and the camera model, so handlers change
// the record first and then call this. The file index is capped before it is cast to int, so a
// large unsigned value cannot turn negative.
void TRecordingForm::UpdateControls()
{
    const bool idle = State == rsIdle, recording = State == rsRecording;
    const byte model = byte(DeviceParams.DeviceType);
    const bool photo = HasPhotoCamera(model), voice = HasSounds(model);
    const VRecordSettings& s = RecordSettings;
    // A mode other than 0 or 1 shows an empty list instead of a wrong entry. The photo and voice
    // lists are likewise blank, not "Disabled", on a model without that hardware.
    ModeComboBox->setCurrentIndex(s.Mode < 2 ? int(s.Mode) : -1);
    FPSComboBox->setCurrentIndex(-1);
    PhotoComboBox->setCurrentIndex(photo ? (s.Photo ? 1 : 0) : -1);
    VoiceComboBox->setCurrentIndex(voice ? (s.Voice ? 1 : 0) : -1);
    // The camera's answers refresh these: typing stays until committed.
    ShowValue(FileIndexMaskEdit,
              QString::fromStdString(IntToZeroPaddedStr(int(std::min<std::uint32_t>(s.FileIndex, 999999)), 6)));
    ShowValue(ImagesEdit, QString::number(s.Images));
    ShowValue(IntervalEdit, QString::fromStdString(FloatToText(s.Interval, 1)));
    ShowValue(DelayEdit, QString::fromStdString(FloatToText(s.Delay, 1)));
    MakeNucComboBox->setCurrentIndex(s.MakeNuc ? 1 : 0);
    PowerupStartCheckBox->setChecked(s.Extra);

    for (QWidget* w : std::initializer_list<QWidget*>{FileIndexMaskEdit, ImagesEdit, IntervalEdit, DelayEdit, MakeNucComboBox})
        SetUsable(w, idle);
    SetUsable(PhotoComboBox, idle && photo);
    SetUsable(VoiceComboBox, idle && voice);
    SetUsable(ModeComboBox, false);
    SetUsable(FPSComboBox, false);
    for (QWidget* w : std::initializer_list<QWidget*>{FileIndexButton, PowerupStartCheckBox, StartBtn, CloseBtn})
        w->setEnabled(idle);
    BreakBtn->setEnabled(recording);
    DisconnectBtn->setEnabled(recording);
    RecordedLabel->setVisible(recording);
    RecordedPanel->setVisible(recording);
    // With Counter 12 and Images 0 the panel shows just 12; with Images 100 the language text and
    // 100 follow.
    std::string recorded = std::to_string(s.Counter);
    if (s.Images > 0) {
        recorded += ' ';
        recorded += LanguageText(7350019);
        recorded += ' ';
        recorded += std::to_string(s.Images);
    }
    RecordedPanel->setText(QString::fromStdString(recorded));
}

// The result tells the caller whether the dialog used the element. What counts as an answer
// depends on State: a settings record while a sent change is awaited, the save acknowledgement
// while a save is.
bool TRecordingForm::ProcessTag(const byte* element)
{
    if (!element) return false;
    const std::uint32_t tag = TagGetId(element);
    const bool settings = tag == RECORDSETTINGS;
    // Read before the switch, so the cases below judge Active and the counter by what the camera
    // has just reported.
    if (settings) RecordSettings.ReadTag(element);
    switch (State) {
    case rsRecording:
        if (!settings) return false;
        // Still active means only the progress has changed. Once Active is off, the recording has
        // ended without a press of BREAK, and the dialog goes back to idle.
        if (RecordSettings.Active)
            UpdateControls();
        else
            SetState(rsIdle, StatusGreen, 7340049);
        return true;
    case rsStarting:
    case rsClosing:
        if (!settings) return false;
        // The camera has answered the new settings, and now they are to be saved in the device.
        // Starting and closing share this step and part again in the next state; the colour and
        // text stay as they are because only the state moves on.
        SendOrder(ORD_SAVEDEVICESETTINGS);
        Modified = false;
        SetState(State == rsStarting ? rsStartSaving : rsCloseSaving, StatusColour);
        return true;
    case rsStartSaving:
        if (tag != ACK_SAVEDEVICESETTINGS) return false;
        SetState(rsRecording, StatusNavy, 7340019);
        return true;
    case rsCloseSaving:
        if (tag != ACK_SAVEDEVICESETTINGS) return false;
        SetState(rsIdle, StatusGreen, 7340029);
        // The dialog closes only here, after the save is acknowledged, so a confirmed Close stays
        // open while it waits.
        SetModalResult(mrOk);
        return true;
    case rsStopping:
        // A settings reply that still reports a recording is taken but does not end the wait, nor
        // does it restart the time-out.
        if (RecordSettings.Active) return settings;
        SetState(rsIdle, StatusRed, 7340059);
        return true;
    default: return settings;
    }
}

// The difference is unsigned, so it stays right when the tick count wraps: from 0xFFFFFF00 to
// 0x00001388 gives 256 + 5000 = 5256, which is past the 5000 of PollMs.
void TRecordingForm::TimerTick()
{
    const std::uint32_t now = GetTickCount();
    if (State == rsIdle || now - StepTime <= PollMs) return;
    if (State == rsRecording) {
        SendOrder(ORD_GETRECORDSETTINGS);
        // Only the clock is restarted, without SetState, since neither the state nor the message
        // changes. A recording is polled again and again and has no time-out of its own.
        StepTime = now;
        return;
    }
    // Every other state waits for a single answer. When none came in time the dialog stays open,
    // idle again, with the message in red.
    SetState(rsIdle, StatusRed, 7340039);
}

// Adds half a tenth and cuts off the rest: 1.26 becomes 13.1 tenths, then 13, so 1.3; 1.24 becomes
// 12.9, then 12, so 1.2. Negative input is not rejected here; AnyEditExit raises it to the lower
// limit afterwards.
float TRecordingForm::Tenths(double seconds) { return float(std::trunc((seconds + 0.05) * 10) * 0.1); }

// There is no separate start order: the camera gets the settings with Active on. The wait begins
// only if they were sent.
void TRecordingForm::StartBtnClick()
{
    RecordSettings.Active = true;
    if (SendSettings()) SetState(rsStarting, StatusNavy, 7340069);
}

// Stops in the same way, with Active off. Unlike a start, no save in the device follows.
void TRecordingForm::BreakBtnClick()
{
    RecordSettings.Active = false;
    if (SendSettings()) SetState(rsStopping, StatusNavy, 7340079);
}

// There are four ways out. While recording, the dialog ends with mrCancel; idle and unchanged, it
// ends with mrOk. With changes it asks first: any answer but Yes ends with mrOk and sends nothing,
// while Yes sends the settings and keeps the dialog open until ProcessTag sees the save
// acknowledged.
void TRecordingForm::CloseBtnClick()
{
    if (State != rsIdle) {
        // The camera window closes the link and leaves the camera recording.
        SetModalResult(mrCancel);
        return;
    }
    if (!Modified) {
        SetModalResult(mrOk);
        return;
    }
    if (Services().Messages().MessageBox(LanguageText(7360019), "QUIRN", MB_YESNO | MB_ICONQUESTION) != IDYES) {
        SetModalResult(mrOk);
        return;
    }
    RecordSettings.Active = false;
    if (SendSettings()) SetState(rsClosing, StatusNavy, 7340089);
}

void TRecordingForm::AnyComboBoxChange(QComboBox* sender)
{
    const bool on = sender->currentIndex() > 0;
    VRecordSettings& s = RecordSettings;
    if (sender == PhotoComboBox) {
        Modified |= Store(s.Photo, on);
    } else if (sender == VoiceComboBox) {
        Modified |= Store(s.Voice, on);
    } else if (sender == MakeNucComboBox) {
        // Switching the correction on raises a shorter interval to fit, so 0.5 s becomes 2 s.
        // AnyEditExit settles the same conflict the other way, switching the correction off when a
        // short interval is typed, so the latest edit wins.
        if (on && s.Interval < kNucInterval) {
            s.Interval = kNucInterval;
            Modified = true;
        }
        Modified |= Store(s.MakeNuc, on);
    }
    UpdateControls();
}

// Text that is no number returns through RefuseText before anything is stored. The image count is
// read as a whole number, the two times as decimals rounded to tenths.
void TRecordingForm::AnyEditExit(QLineEdit* sender)
{
    VRecordSettings& s = RecordSettings;
    const std::string text = sender->text().toStdString();
    if (sender == ImagesEdit) {
        int typed = 0;
        if (!TryTextToInt(text, typed)) return RefuseText(sender);
        // Clamped while still signed, so -3 becomes 0 and not a huge unsigned number; 1500 becomes
        // 1000.
        const std::uint32_t images = std::uint32_t(std::clamp(typed, 0, kMaxImages));
        Modified |= images != s.Images;
        s.Images = images;
    } else if (float typed = 0; !TryTextToFloat(text, typed)) {
        return RefuseText(sender);
    } else {
        float t = Tenths(typed);
        if (sender == IntervalEdit) {
            t = std::max(t, kMinInterval);
            if (t < kNucInterval && s.MakeNuc) {
                // Too short for a correction before each image.
                t = kMinInterval;
                s.MakeNuc = false;
                Modified = true;
            }
            t = std::min(t, kMaxSeconds);
            // Compared after rounding and clamping, so a typed 5000 with 3600 already stored
            // counts as no change.
            Modified |= t != s.Interval;
            s.Interval = t;
        } else if (sender == DelayEdit) {
            t = std::clamp(t, 0.0f, kMaxSeconds);
            Modified |= t != s.Delay;
            s.Delay = t;
        }
    }
    // Committed: the stored value shows in the edit again.
    sender->setModified(false);
    UpdateControls();
}

// A negative number is refused before the cast to unsigned. Committing here marks the settings as
// modified even if the index is the same as before.
void TRecordingForm::FileIndexMaskEditExit()
{
    int typed = 0;
    if (!TryTextToInt(FileIndexMaskEdit->text().toStdString(), typed) || typed < 0)
        return RefuseText(FileIndexMaskEdit);
    RecordSettings.FileIndex = std::uint32_t(typed);
    Modified = true;
    FileIndexMaskEdit->setModified(false);
    UpdateControls();
}

// Numbering starts again at 1, not 0. The camera learns of it only when the settings are next
// sent.
void TRecordingForm::FileIndexButtonClick()
{
    RecordSettings.FileIndex = 1;
    Modified = true;
    UpdateControls();
}

void TRecordingForm::AnyCheckBoxClick()
{
    Modified |= Store(RecordSettings.Extra, PowerupStartCheckBox->isChecked());
    UpdateControls();
}

void TRecordingForm::ApplyLanguage()
{
    SetCaption(LanguageText(7300005));
    StartBtn->setText(Text(7301013));
    BreakBtn->setText(Text(7301023));
    DisconnectBtn->setText(Text(7301033));
    CloseBtn->setText(Text(7301043));
    RecordedLabel->setText(Text(7310105));
    RecordedPanel->setToolTip(Text(7310106));
    const std::pair<QLabel*, QWidget*> pairs[] = {
        {ModeLabel, ModeComboBox},   {FPSLabel, FPSComboBox},       {PhotoLabel, PhotoComboBox},
        {VoiceLabel, VoiceComboBox}, {FileIndexLabel, FileIndexMaskEdit}, {ImagesLabel, ImagesEdit},
        {IntervalLabel, IntervalEdit}, {DelayLabel, DelayEdit},     {MakeNucLabel, MakeNucComboBox}};
    // Runs parallel to pairs, so the two lists must keep the same order and length. Each number is
    // the label's text id and the next one its tool tip: 7320505 labels the file index and 7320506
    // is its hint.
    const int groups[] = {7320105, 7320205, 7320305, 7320405, 7320505, 7320605, 7320705, 7320805, 7320905};
    for (std::size_t k = 0; k < std::size(pairs); ++k) {
        pairs[k].first->setText(Text(groups[k]));
        pairs[k].second->setToolTip(Text(groups[k] + 1));
    }
    FileIndexButton->setText(Text(7320513));
    FileIndexButton->setToolTip(Text(7320514));
    ImagesCommentLabel->setText(Text(7320615));
    PowerupStartCheckBox->setText(Text(7321005));
    PowerupStartCheckBox->setToolTip(Text(7321006));
    const std::pair<QComboBox*, int> lists[] = {
        {ModeComboBox, 7331019}, {PhotoComboBox, 7333019}, {VoiceComboBox, 7334019}, {MakeNucComboBox, 7335019}};
    // The second entry's text id lies ten above the first: 7333019 and 7333029 for the photo list.
    // Only lists built with two items belong here, so the frame rate list, which starts empty, is
    // left out.
    for (const auto& [box, first] : lists) {
        box->setItemText(0, Text(first));
        box->setItemText(1, Text(first + 10));
    }
}
