/*
 * Sets a camera's two detector bias voltages while showing the raw signal level, driven by a state
 * machine fed with the camera's tags. States 0 to 3 are the opening handshake, 4 is ready, 5 to 8
 * are the automatic VSKIM search behind the closed shutter, and 9 to 11 save to flash with the
 * stream stopped. User changes go into Calib and set Pending; TimerTick sends them at a limited
 * rate, in state 4 only. SetState is the way to change state, as it also stamps the time and
 * refreshes the controls.
 */
#include "device/SetFPAForm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>
#include <tuple>

#include "camera/QM2ConnectForm.h"
#include "core/records/ViewParams.h"
#include "core/tags/TagElement.h"
#include "core/tags/Tags.h"
#include "core/text/NumberFormat.h"
#include "core/text/NumericHelpers.h"
#include "platform/base/Clock.h"
#include "platform/base/Numeric.h"
#include "platform/forms/EditCommit.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Services.h"
#include "platform/forms/WidgetColour.h"
#include "platform/gfx/Graphics.h"

TSetFPAForm* SetFPAForm = nullptr;

namespace {

using namespace Tag;

// Posted to the window when a search gives up; wParam names the reason.
constexpr unsigned WM_SEARCHENDED = WM_USER + 1;
// EndSearch passes one of these on and WindowMessage picks the text by it: either all rounds were
// used up, or VSKIM could move no further.
enum SearchEnd : int {
    seRounds = 1,
    seBound = 2,
};

// ComputeLevels starts its minimum here, so it never reports a minimum above this value.
constexpr std::int32_t kRawMax = 16383;
// VSKIM moves by this many volts per raw code the mean lies off 6000.
constexpr float kVoltsPerCode = 0.00001f;

TQM2ConnectForm* Camera() { return QM2ConnectForm; }

void Colour(QLabel* label, TColor colour)
{
    label->setStyleSheet(QString("color: %1; font-weight: bold;").arg(ToQColor(colour).name()));
}

QLineEdit* LevelEdit(QWidget* parent)
{
    auto* edit = new QLineEdit("9,999", parent);
    edit->setReadOnly(true);
    edit->setAlignment(Qt::AlignRight);
    edit->setFixedWidth(70);
    return edit;
}

// Scroll bars count hundredths of a volt from 0 to 500: 2.347 V gives 235, and 6 V is held at 500.
int Position(float volts) { return ClampInt(RoundToInt(double(volts) * 100.0), 0, 500); }

}  // namespace

TSetFPAForm::TSetFPAForm() : Frame(std::make_unique<VFrame>())
{
    setObjectName("SetFPAForm");
    SetCaption("Polaryzacja detektora");
    InfoPanel = new QLabel(this);
    InfoPanel->setAlignment(Qt::AlignCenter);
    InfoPanel->setMinimumHeight(28);

    VoltagesPanel = new QGroupBox("Napięcia polaryzacji detektora", this);
    VFidEdit = new QLineEdit("9,999", VoltagesPanel);
    VSkimEdit = new QLineEdit("9,999", VoltagesPanel);
    VFidScrollBar = new QScrollBar(Qt::Horizontal, VoltagesPanel);
    VSkimScrollBar = new QScrollBar(Qt::Horizontal, VoltagesPanel);
    SkimAutoBtn = new QPushButton("Ustaw wstępnie VSKIM", VoltagesPanel);
    auto* voltages = new QGridLayout(VoltagesPanel);
    int row = 0;
    for (auto [caption, edit, bar] : {std::tuple{"VFID:", VFidEdit, VFidScrollBar}, std::tuple{"VSkim:", VSkimEdit, VSkimScrollBar}}) {
        edit->setFixedWidth(70);
        // The same scale as Position: one step is 0.01 V and a page is 0.2 V.
        bar->setRange(0, 500);
        bar->setPageStep(20);
        bar->setMinimumWidth(200);
        voltages->addWidget(new QLabel(caption, VoltagesPanel), row, 0);
        voltages->addWidget(edit, row, 1);
        voltages->addWidget(new QLabel("V", VoltagesPanel), row, 2);
        voltages->addWidget(bar, row, 3);
        ++row;
    }
    voltages->addWidget(SkimAutoBtn, row, 0, 1, 4);

    LevelsPanel = new QGroupBox("Poziom sygnału z detektora", this);
    LiveMinEdit = LevelEdit(LevelsPanel);
    LiveMaxEdit = LevelEdit(LevelsPanel);
    LiveAvgEdit = LevelEdit(LevelsPanel);
    ExtMinEdit = LevelEdit(LevelsPanel);
    ExtMaxEdit = LevelEdit(LevelsPanel);
    ExtResetBtn = new QPushButton("Kasuj", LevelsPanel);
    auto* levels = new QGridLayout(LevelsPanel);
    levels->addWidget(new QLabel("Min.", LevelsPanel), 0, 1);
    levels->addWidget(new QLabel("Maks.", LevelsPanel), 0, 2);
    levels->addWidget(new QLabel("Średnia", LevelsPanel), 0, 3);
    levels->addWidget(new QLabel("Aktualne:", LevelsPanel), 1, 0);
    levels->addWidget(LiveMinEdit, 1, 1);
    levels->addWidget(LiveMaxEdit, 1, 2);
    levels->addWidget(LiveAvgEdit, 1, 3);
    levels->addWidget(new QLabel("Ekstremalne:", LevelsPanel), 2, 0);
    levels->addWidget(ExtMinEdit, 2, 1);
    levels->addWidget(ExtMaxEdit, 2, 2);
    levels->addWidget(ExtResetBtn, 2, 3);

    OperationsPanel = new QGroupBox("Operacje", this);
    SaveSettingsBtn = new QPushButton("Zapisz ustawienia do FLASH", OperationsPanel);
    auto* operations = new QHBoxLayout(OperationsPanel);
    operations->addWidget(SaveSettingsBtn);

    StopBtn = new QPushButton("STOP", this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(InfoPanel);
    layout->addWidget(VoltagesPanel);
    layout->addWidget(LevelsPanel);
    layout->addWidget(OperationsPanel);
    layout->addWidget(StopBtn);

    for (QLineEdit* edit : {VFidEdit, VSkimEdit}) OnCommit(edit, [this, edit] { AnyEditExit(edit); });
    for (QScrollBar* bar : {VFidScrollBar, VSkimScrollBar})
        Bind(bar, &QScrollBar::valueChanged, this, [this, bar](int) { AnyScrollBarChange(bar); });
    Bind(SkimAutoBtn, &QPushButton::clicked, this, [this](bool) { SkimAutoBtnClick(); });
    Bind(SaveSettingsBtn, &QPushButton::clicked, this, [this](bool) { SaveSettingsBtnClick(); });
    Bind(StopBtn, &QPushButton::clicked, this, [this](bool) { StopBtnClick(); });
    Bind(ExtResetBtn, &QPushButton::clicked, this, [this](bool) { ExtResetBtnClick(); });
    // Matches the states before 4, in which there is nothing to stop and nothing may be searched
    // or saved.
    StopBtn->setVisible(false);
    SkimAutoBtn->setEnabled(false);
    SaveSettingsBtn->setEnabled(false);
}

TSetFPAForm::~TSetFPAForm() = default;

// The handlers capture this form, so they must be removed before it goes away. While the form is
// hidden they ignore what arrives.
void TSetFPAForm::Connect(bool on)
{
    TQM2ConnectForm* camera = Camera();
    if (!camera) return;
    if (on) {
        camera->HandOvers.SetFPAProcessTag = [this](const byte* e) {
            if (isVisible()) ProcessTag(e);
        };
        camera->HandOvers.SetFPATimerTick = [this] {
            if (isVisible()) TimerTick();
        };
    } else {
        camera->HandOvers.SetFPAProcessTag = nullptr;
        camera->HandOvers.SetFPATimerTick = nullptr;
    }
}

void TSetFPAForm::FormShow()
{
    // -1 stands for "no level yet" and shows as an empty field.
    LiveMin = LiveMax = LiveMean = ExtMin = ExtMax = -1;
    LastSendTick = GetTickCount();
    Connect(true);
    // The window switches the camera to raw codes; closing it switches back.
    if (Camera()) Camera()->BeginServiceWindow();
    // Every showing runs the handshake from the start, beginning with the wait for a first frame.
    SetState(0);
}

void TSetFPAForm::FormClose(TCloseAction&)
{
    // Unhooked first, so that tags arriving while the service window ends no longer move the state
    // machine.
    Connect(false);
    if (Camera()) Camera()->EndServiceWindow();
}

// Covers a form destroyed without having been closed; clearing the handlers twice does no harm.
void TSetFPAForm::FormDestroy() { Connect(false); }

void TSetFPAForm::SetState(int state)
{
    State = std::int8_t(state);
    // State 6 measures its settling time from this stamp, so each return to 6 starts the wait
    // again.
    StateTick = GetTickCount();
    RefreshState();
}

void TSetFPAForm::RefreshState()
{
    SkimAutoBtn->setEnabled(State == 4);
    SaveSettingsBtn->setEnabled(State == 4);
    StopBtn->setVisible(State > 4);
    // Until the handshake is through, the voltages and levels are left as they are.
    if (State < 4) {
        InfoPanel->setText("Inicjalizacja ... proszę czekać");
        Colour(InfoPanel, clRed);
        return;
    }
    // A voltage the user is typing stays until committed; the camera's
    // answer shows in the fields that hold no typing.
    ShowValue(VFidEdit, QString::fromStdString(FloatToText(Calib.VFid0, 3)));
    ShowValue(VSkimEdit, QString::fromStdString(FloatToText(Calib.VSkim0, 3)));
    {
        // Without the blockers, a voltage beyond the scale would be changed by merely showing it:
        // 5.2 V puts the bar at 500, and AnyScrollBarChange would take that as a new setting of 5
        // V.
        const QSignalBlocker fid(VFidScrollBar), skim(VSkimScrollBar);
        VFidScrollBar->setValue(Position(Calib.VFid0));
        VSkimScrollBar->setValue(Position(Calib.VSkim0));
    }
    if (State == 4) {
        InfoPanel->setText("GOTÓW");
        Colour(InfoPanel, clGreen);
    } else if (State <= 8) {
        InfoPanel->setText("Trwa wyznaczanie parametrów...");
        Colour(InfoPanel, clNavy);
    } else {
        InfoPanel->setText("Zapis ustawień do pamięci FLASH...");
        Colour(InfoPanel, clNavy);
    }
    ShowLevels();
}

void TSetFPAForm::ShowLevels()
{
    const auto show = [](QLineEdit* edit, std::int32_t level) {
        edit->setText(level < 0 ? QString() : QString::number(level));
    };
    show(LiveMinEdit, LiveMin);
    show(LiveMaxEdit, LiveMax);
    show(LiveAvgEdit, LiveMean);
    show(ExtMinEdit, ExtMin);
    show(ExtMaxEdit, ExtMax);
}

void TSetFPAForm::ComputeLevels()
{
    const VSamplePlane& samples = Frame->Samples;
    if (samples.empty()) return;
    std::int32_t low = kRawMax, high = 0;
    // The sum needs 64 bits: 307200 samples of 10000 make 3072000000, more than a signed 32-bit
    // integer holds.
    std::int64_t sum = 0;
    for (std::uint16_t s : samples) {
        low = std::min<std::int32_t>(low, s);
        high = std::max<std::int32_t>(high, s);
        sum += s;
    }
    LiveMin = low;
    LiveMax = high;
    LiveMean = std::int32_t(sum / std::int64_t(samples.size()));
    // The extremes only widen from frame to frame; a negative one is unset and takes the current
    // level.
    if (ExtMin < 0 || ExtMin > LiveMin) ExtMin = LiveMin;
    if (ExtMax < 0 || ExtMax < LiveMax) ExtMax = LiveMax;
}

// The result tells state 6 whether the levels are fresh, so the search never steps on an unread
// frame.
bool TSetFPAForm::FrameReceived(const byte* element)
{
    // A frame that does not read leaves the levels of the last one.
    if (!Frame->ReadTag(element) || Frame->Samples.empty()) return false;
    ComputeLevels();
    return true;
}

void TSetFPAForm::ProcessTag(const byte* element)
{
    TQM2ConnectForm* camera = Camera();
    if (!element || !camera) return;
    const std::uint32_t tag = TagGetId(element);
    // Each state waits for particular tags and ignores the rest. There is no timeout: a missing
    // answer leaves the state as it is until STOP is pressed, which is offered above state 4, or
    // the form is shown again.
    switch (State) {
    case 0:
        // The first frame only shows that the stream runs; the levels come
        // from the frames after the switch to raw codes.
        if (tag != FRAME) break;
        camera->SendDataMode(fdmRaw);
        SetState(1);
        break;
    case 1:
        // The calibration is requested only after the camera has answered the switch of data mode.
        if (tag != DATAMODE) break;
        camera->SendOrder(ORD_GETCALIB);
        SetState(2);
        break;
    case 2: {
        // The tag is compared first, so no other element is read into Calib. A calibration that
        // does not read keeps state 2 waiting for the next one.
        if (tag != CALIB || !Calib.ReadTag(element)) break;
        VViewParams view;
        view.PaletteId = 7;
        // The display range is fixed to the calibration's own limits, so the picture does not
        // rescale itself while the voltages change.
        view.SubRangeAuto = false;
        view.SubRangeMin = Calib.TMin;
        view.SubRangeMax = Calib.TMax;
        camera->SendViewParams(view);
        SetState(3);
        break;
    }
    case 3:
        if (tag == VIEWPARAMS) SetState(4);
        break;
    case 4:
        if (tag == CALIB) {
            // The camera's answer to an earlier send must not undo a change
            // the user made since: the voltages waiting to go are kept.
            VCalib received;
            if (!received.ReadTag(element)) break;
            if (Pending) {
                received.VFid0 = Calib.VFid0;
                received.VSkim0 = Calib.VSkim0;
            }
            Calib = received;
            RefreshState();
        } else if (tag == FRAME) {
            FrameReceived(element);
            ShowLevels();
        }
        break;
    case 5:
        // Entering state 6 only on this answer starts the settling time with the shutter known to
        // be closed.
        if (tag == SHUTTERCLOSED) SetState(6);
        break;
    case 6:
        if (tag != FRAME) break;
        if (!FrameReceived(element)) break;
        // Frames within SettleMs are shown but not judged, since they may still reflect the signal
        // before the shutter or voltage change.
        if (GetTickCount() - StateTick <= SettleMs)
            ShowLevels();
        else
            SearchStep();
        break;
    case 7:
        // The answer only confirms the send. Its values are not read, so the search goes on from
        // its own VSkim0.
        if (tag == CALIB) SetState(6);
        break;
    case 8:
        if (tag == SHUTTEROPEN) SetState(4);
        break;
    case 9:
        // Any of the three links may carry the stream. The save is ordered only once the stop is
        // acknowledged.
        if (tag != ACK_USBSTOP && tag != ACK_TCPSTOP && tag != ACK_UDPSTOP) break;
        camera->SendOrder(ORD_SAVEDEVICEINFO);
        SetState(10);
        break;
    case 10:
        if (tag != ACK_SAVEDEVICEINFO) break;
        // The stream is started again only if it was running when the save began.
        if (RestartStream) {
            camera->StartStream();
            SetState(11);
        } else {
            SetState(4);
        }
        break;
    case 11:
        if (tag == ACK_USBSTART || tag == ACK_TCPSTART || tag == ACK_UDPSTART) SetState(4);
        break;
    default: break;
    }
}

// One round of the search: judge the mean level, then either finish, give up or send a corrected
// VSKIM and wait in state 7 for the answer.
void TSetFPAForm::SearchStep()
{
    TQM2ConnectForm* camera = Camera();
    if (LiveMean >= SearchLow && LiveMean <= SearchHigh) {
        camera->SendOrder(ORD_SHUTTEROPEN);
        SetState(8);
        return;
    }
    // Tested after the window, so the effect of the last permitted correction is still judged.
    if (SearchRounds >= MaxSearchRounds) {
        EndSearch(seRounds);
        return;
    }
    // The step is proportional to the error: at 2.00 V a mean of 8000 gives 2.02 V, and a mean of
    // 5000 gives 1.99 V.
    const float wanted = Calib.VSkim0 + float(LiveMean - 6000) * kVoltsPerCode;
    // Clamping can shorten a step: from 0.005 V a mean of 4000 asks for -0.015 V and gets 0. If
    // the next round asks for less again, the value stays 0 and the search ends.
    const float next = ClampFloat(wanted, 0.0f, MaxVolts);
    // At a bound already: the signal cannot be brought into the window.
    if (next == Calib.VSkim0) {
        EndSearch(seBound);
        return;
    }
    Calib.VSkim0 = next;
    ++SearchRounds;
    camera->SendCalib(Calib);
    SetState(7);
}

// The camera pointer needs no test here, because ProcessTag has checked it before a search step
// runs. State 8 then leads back to ready once the shutter reports open.
void TSetFPAForm::EndSearch(int reason)
{
    Camera()->SendOrder(ORD_SHUTTEROPEN);
    SetState(8);
    // Posted and not shown at once, so that the tag handler returns before the modal message box
    // opens.
    PostMessage(Handle(), WM_SEARCHENDED, WPARAM(reason), 0);
}

bool TSetFPAForm::WindowMessage(unsigned message, WPARAM wParam, LPARAM)
{
    // Returns true only for the message handled here.
    if (message != WM_SEARCHENDED) return false;
    const std::string text = wParam == seRounds
                                 ? "Nie udało się ustawić VSKIM w " + std::to_string(MaxSearchRounds) + " krokach."
                                 : "VSKIM osiągnęło granicę zakresu 0..5 V, a poziom sygnału jest nadal poza "
                                   "zakresem 5500..6500.";
    Services().Messages().MessageBox(text, "QUIRN", MB_OK | MB_ICONEXCLAMATION);
    return true;
}

// Sends the newest voltages at most once per SendIntervalMs. Dragging a scroll bar therefore
// causes a few sends with the latest position, not one for each step.
void TSetFPAForm::TimerTick()
{
    TQM2ConnectForm* camera = Camera();
    if (State != 4 || !Pending || !camera) return;
    const std::uint32_t now = GetTickCount();
    if (now - LastSendTick < SendIntervalMs) return;
    camera->SendCalib(Calib);
    LastSendTick = now;
    // From here on the camera's next answer may replace the voltages in Calib; while Pending is
    // set, state 4 keeps the user's.
    Pending = false;
}

void TSetFPAForm::SkimAutoBtnClick()
{
    if (State != 4 || !Camera()) return;
    Camera()->SendOrder(ORD_SHUTTERCLOSE);
    // Each search gets the full number of rounds.
    SearchRounds = 0;
    SetState(5);
}

void TSetFPAForm::SaveSettingsBtnClick()
{
    TQM2ConnectForm* camera = Camera();
    if (State != 4 || !camera) return;
    // The stream stops and starts through the link's own orders, so the
    // camera window knows whether frames are to come.
    RestartStream = camera->Streaming;
    if (RestartStream) {
        camera->StopStream();
        SetState(9);
    } else {
        // Without a running stream there is no stop to be acknowledged, so state 9 is skipped.
        camera->SendOrder(ORD_SAVEDEVICEINFO);
        SetState(10);
    }
}

void TSetFPAForm::StopBtnClick()
{
    // A search leaves the shutter open again.
    if (State >= 5 && State <= 7 && Camera()) Camera()->SendOrder(ORD_SHUTTEROPEN);
    // Answers that arrive late do no harm to the sequence, as state 4 reacts only to calibrations
    // and frames.
    SetState(4);
}

// The next frame read sets both extremes anew from its own minimum and maximum.
void TSetFPAForm::ExtResetBtnClick() { ExtMin = ExtMax = -1; }

// Nothing is sent from here; Pending leaves that to TimerTick. Unchanged values do not set it, so
// committing a field without an edit causes no traffic.
void TSetFPAForm::StoreChanged(const VCalib& changed)
{
    if (!VCalib::Differs(changed, Calib)) return;
    Calib = changed;
    Pending = true;
}

void TSetFPAForm::AnyEditExit(QLineEdit* edit)
{
    float value = 0;
    if (!TryTextToFloat(edit->text().toStdString(), value)) {
        RefuseText(edit);
        return;
    }
    // The change is made on a copy, because StoreChanged compares it with Calib to see whether
    // anything differs.
    VCalib changed = Calib;
    if (edit == VFidEdit)
        changed.VFid0 = ClampFloat(value, 0.0f, MaxVolts);
    else if (edit == VSkimEdit)
        changed.VSkim0 = ClampFloat(value, 0.0f, MaxVolts);
    else
        return;
    StoreChanged(changed);
}

void TSetFPAForm::AnyScrollBarChange(QScrollBar* bar)
{
    VCalib changed = Calib;
    float& volts = bar == VFidScrollBar ? changed.VFid0 : changed.VSkim0;
    // The bar is coarser than the voltage: 2.347 V sits at position 235, and a signal at that
    // position must not turn it into 2.35 V.
    if (bar->value() == RoundToInt(double(volts) * 100.0)) return;
    volts = float(bar->value() * 0.01);
    StoreChanged(changed);
}
