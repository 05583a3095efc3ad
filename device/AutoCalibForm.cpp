/*
 * Works through a list of temperatures: for each it brings a black body to the set-point, waits
 * until the reading has held long enough, orders a NUC from the camera and stores the frame in the
 * chosen project. State holds the step: TimerTick() leads it from 1 through 2 to 3, ProcessTag()
 * from 3 to 4 and on to 1 for the next point or to 0. Questions to the instrument queue in asked_,
 * where ProcessReply() matches the answers and CheckSilence() notices when none come.
 * RefreshControls() redraws the widgets from the fields.
 */
#include "device/AutoCalibForm.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <thread>

#include "camera/ChooseOutputForm.h"
#include "camera/QM2ConnectForm.h"
#include "core/records/QuirnRecord.h"
#include "core/tags/TagElement.h"
#include "core/tags/Tags.h"
#include "core/text/NumberFormat.h"
#include "core/text/NumericHelpers.h"
#include "core/text/Units.h"
#include "device/BlackBodyProtocol.h"
#include "device/CalibPointForm.h"
#include "device/MeasurePoints.h"
#include "device/SerialPortList.h"
#include "platform/base/Clock.h"
#include "platform/base/StringList.h"
#include "platform/forms/EditCommit.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Services.h"
#include "platform/forms/WidgetColour.h"

TAutoCalibForm* AutoCalibForm = nullptr;

namespace {

// Indexed by State, 0 to 4, so the order must follow the steps of the procedure.
const char* const kStateTexts[] = {"READY", "Setting Black Body Temperature", "Waiting for Black Body Temperature",
                                   "Performing NUC Procedure", "Recording an Image"};

// How far a set-point read back may lie from the one sent when the
// instrument only rounded it to the decimals it holds.
float RoundingOf(int type)
{
    // Half of the last place held, with a little slack for float error: whole degrees for
    // bbOmegaBB4A, tenths for the others. A request of 35.4 read back as 35 is thus rounding for
    // the first but not for the others.
    return type == bbOmegaBB4A ? 0.501f : 0.051f;
}

// FLT_MAX marks a temperature that is not known. It is assigned and never computed, so an exact
// comparison is enough.
bool HasValue(float v) { return v != FLT_MAX; }

QString Q(const std::string& s) { return QString::fromStdString(s); }

void Box(const std::string& text, unsigned flags) { Services().Messages().MessageBox(text, "QUIRN", flags); }

QPushButton* NewButton(const char* caption, QWidget* parent) { return new QPushButton(caption, parent); }

}  // namespace

TAutoCalibForm::TAutoCalibForm()
{
    setObjectName("AutoCalibForm");
    SetCaption("Automatic Calibration");

    auto* calibrator = new QGroupBox("Black Body", this);
    ComPortComboBox = new QComboBox(calibrator);
    DeviceTypeComboBox = new QComboBox(calibrator);
    ConnectButton = NewButton("Connect", calibrator);
    DisconnectButton = NewButton("Disconnect", calibrator);
    InfoButton = NewButton("Info", calibrator);
    StableShape = new QLabel(calibrator);
    ReadoutShape = new QLabel(calibrator);
    for (QLabel* shape : {StableShape, ReadoutShape}) shape->setFixedSize(16, 16);
    CurrentEdit = new QLineEdit(calibrator);
    CurrentEdit->setReadOnly(true);
    SetpointEdit = new QLineEdit(calibrator);
    TimeToStabilizeEdit = new QLineEdit(calibrator);
    CurrentUnitLabel = new QLabel(calibrator);
    SetpointUnitLabel = new QLabel(calibrator);
    auto* c = new QGridLayout(calibrator);
    c->addWidget(new QLabel("Port:", calibrator), 0, 0);
    c->addWidget(ComPortComboBox, 0, 1);
    c->addWidget(new QLabel("Type:", calibrator), 1, 0);
    c->addWidget(DeviceTypeComboBox, 1, 1);
    c->addWidget(ConnectButton, 0, 2);
    c->addWidget(DisconnectButton, 1, 2);
    c->addWidget(InfoButton, 2, 2);
    c->addWidget(new QLabel("Current:", calibrator), 3, 0);
    c->addWidget(CurrentEdit, 3, 1);
    c->addWidget(CurrentUnitLabel, 3, 2);
    c->addWidget(ReadoutShape, 3, 3);
    c->addWidget(new QLabel("Setpoint:", calibrator), 4, 0);
    c->addWidget(SetpointEdit, 4, 1);
    c->addWidget(SetpointUnitLabel, 4, 2);
    c->addWidget(StableShape, 4, 3);
    c->addWidget(new QLabel("Time to stabilize [s]:", calibrator), 5, 0);
    c->addWidget(TimeToStabilizeEdit, 5, 1);

    auto* protector = new QGroupBox("BB Protector", this);
    ProtectorEnabledCheckBox = new QCheckBox("Use BB Protector", protector);
    ProtectorComPortComboBox = new QComboBox(protector);
    ProtectorConnectButton = NewButton("Connect", protector);
    ProtectorDisconnectButton = NewButton("Disconnect", protector);
    ProtectorOpenButton = NewButton("OPEN", protector);
    ProtectorCloseButton = NewButton("CLOSE", protector);
    auto* p = new QGridLayout(protector);
    p->addWidget(ProtectorEnabledCheckBox, 0, 0, 1, 2);
    p->addWidget(new QLabel("Port:", protector), 1, 0);
    p->addWidget(ProtectorComPortComboBox, 1, 1);
    p->addWidget(ProtectorConnectButton, 2, 0);
    p->addWidget(ProtectorDisconnectButton, 2, 1);
    p->addWidget(ProtectorOpenButton, 3, 0);
    p->addWidget(ProtectorCloseButton, 3, 1);

    auto* points = new QGroupBox("Measure Points", this);
    PointsListBox = new QListWidget(points);
    PointsAddButton = NewButton("Add...", points);
    PointsEditButton = NewButton("Edit..", points);
    PointsRemoveButton = NewButton("Remove", points);
    PointsClearButton = NewButton("Clear", points);
    PointsUpButton = NewButton("Move Up", points);
    PointsDownButton = NewButton("Move Down", points);
    PointsLoadButton = NewButton("Load...", points);
    PointsSaveButton = NewButton("Save...", points);
    auto* pointButtons = new QVBoxLayout;
    for (QPushButton* b : {PointsAddButton, PointsEditButton, PointsRemoveButton, PointsClearButton, PointsUpButton,
                           PointsDownButton, PointsLoadButton, PointsSaveButton})
        pointButtons->addWidget(b);
    pointButtons->addStretch();
    auto* pl = new QHBoxLayout(points);
    pl->addWidget(PointsListBox);
    pl->addLayout(pointButtons);

    StatusPanel = new QLabel(this);
    StatusPanel->setAlignment(Qt::AlignCenter);
    StatusPanel->setFrameShape(QFrame::Panel);
    StartBtn = NewButton("START", this);
    BreakBtn = NewButton("BREAK", this);
    auto* actions = new QHBoxLayout;
    actions->addWidget(StartBtn);
    actions->addWidget(BreakBtn);

    auto* left = new QVBoxLayout;
    left->addWidget(calibrator);
    left->addWidget(protector);
    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addWidget(points);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(StatusPanel);
    layout->addLayout(actions);

    for (QComboBox* box : {ComPortComboBox, DeviceTypeComboBox, ProtectorComPortComboBox})
        Bind(box, &QComboBox::currentIndexChanged, this, [this, box](int) { AnyComboBoxChange(box); });
    for (QLineEdit* edit : {SetpointEdit, TimeToStabilizeEdit}) OnCommit(edit, [this, edit] { AnyEditExit(edit); });
    Bind(PointsListBox, &QListWidget::currentRowChanged, this, [this](int) { PointsListBoxClick(); });
    Bind(ProtectorEnabledCheckBox, &QCheckBox::clicked, this, [this](bool) { ProtectorEnabledCheckBoxClick(); });
    const std::pair<QPushButton*, void (TAutoCalibForm::*)()> clicks[] = {
        {ConnectButton, &TAutoCalibForm::ConnectButtonClick},
        {DisconnectButton, &TAutoCalibForm::DisconnectButtonClick},
        {InfoButton, &TAutoCalibForm::InfoButtonClick},
        {ProtectorConnectButton, &TAutoCalibForm::ProtectorConnectButtonClick},
        {ProtectorDisconnectButton, &TAutoCalibForm::ProtectorDisconnectButtonClick},
        {ProtectorOpenButton, &TAutoCalibForm::ProtectorOpenButtonClick},
        {ProtectorCloseButton, &TAutoCalibForm::ProtectorCloseButtonClick},
        {PointsUpButton, &TAutoCalibForm::PointsUpButtonClick},
        {PointsDownButton, &TAutoCalibForm::PointsDownButtonClick},
        {PointsAddButton, &TAutoCalibForm::PointsAddButtonClick},
        {PointsEditButton, &TAutoCalibForm::PointsEditButtonClick},
        {PointsRemoveButton, &TAutoCalibForm::PointsRemoveButtonClick},
        {PointsClearButton, &TAutoCalibForm::PointsClearButtonClick},
        {PointsLoadButton, &TAutoCalibForm::PointsLoadButtonClick},
        {PointsSaveButton, &TAutoCalibForm::PointsSaveButtonClick},
        {StartBtn, &TAutoCalibForm::StartBtnClick},
        {BreakBtn, &TAutoCalibForm::BreakBtnClick},
    };
    for (const auto& [button, handler] : clicks) {
        // A structured binding cannot be captured by a lambda before C++20, hence the plain copy.
        const auto call = handler;
        Bind(button, &QPushButton::clicked, this, [this, call](bool) { (this->*call)(); });
    }
}

TAutoCalibForm::~TAutoCalibForm() = default;

void TAutoCalibForm::FormCreate()
{
    TStringList ports;
    ListSerialPorts(&ports);
    {
        // The first item added to an empty combo box becomes current. Unblocked, that would run
        // AnyComboBoxChange() as if the user had chosen it, before the fields below have their
        // values.
        const QSignalBlocker a(ComPortComboBox), b(ProtectorComPortComboBox), t(DeviceTypeComboBox);
        for (int i = 0; i < ports.Count(); ++i) {
            ComPortComboBox->addItem(Q(ports[i]));
            ProtectorComPortComboBox->addItem(Q(ports[i]));
        }
        // Takes back the choice that adding the first item made: no port is selected until the
        // user picks one.
        ComPortComboBox->setCurrentIndex(-1);
        ProtectorComPortComboBox->setCurrentIndex(-1);
        for (int type = 0; type < kBlackBodyTypeCount; ++type) DeviceTypeComboBox->addItem(Q(BlackBodyTypeName(type)));
    }
    // Lives from here to FormDestroy(); the handlers that use it test it for null.
    BlackBodyThread = std::make_unique<TBlackBodyThread>(this, Handle());
    CurrentUnitLabel->setText("°C");
    SetpointUnitLabel->setText("°C");
    CalibratorPort.clear();
    ProtectorPort.clear();
    CalibratorType = 0;
    // In seconds; AnyEditExit() keeps later values between 2 and 3600.
    TimeToStabilize = 120;
    Connected = UseProtector = false;
    ForgetTemperatures();
    StabilityRunning = Stable = false;
    State = 0;
    Points.clear();
    SelectedPoint = -1;
}

void TAutoCalibForm::FormShow()
{
    // Showing the form again merely replaces the hooks with equal ones.
    Connect(true);
    RefreshPoints();
    RefreshControls();
}

// A run has to finish, stop or be broken off before the window may close.
void TAutoCalibForm::FormCloseQuery(bool& canClose) { canClose = State == 0; }

// The order matters: the hooks capture this form, so they go before anything they use, and the
// port is closed while its thread object still exists.
void TAutoCalibForm::FormDestroy()
{
    Connect(false);
    if (BlackBodyThread && Connected) BlackBodyThread->ClosePort();
    BlackBodyThread.reset();
    Protector.Disconnect();
}

void TAutoCalibForm::Connect(bool on)
{
    TQM2ConnectForm* camera = QM2ConnectForm;
    if (!camera) return;
    if (on) {
        // The hooks stay installed while the form is hidden and test isVisible() on each call, so
        // a hidden form neither polls the calibrator nor acts on tags.
        camera->HandOvers.AutoCalibProcessTag = [this](const byte* e) {
            if (isVisible()) ProcessTag(e);
        };
        camera->HandOvers.AutoCalibTimerTick = [this] {
            if (isVisible()) TimerTick();
        };
    } else {
        camera->HandOvers.AutoCalibProcessTag = nullptr;
        camera->HandOvers.AutoCalibTimerTick = nullptr;
    }
}

bool TAutoCalibForm::WindowMessage(unsigned message, WPARAM, LPARAM)
{
    if (message != WM_BLACKBODYLINE) return false;
    // A message that arrives once the thread object is gone still counts as handled, but does
    // nothing.
    if (BlackBodyThread) BlackBodyThread->HandOverLine();
    return true;
}

// Called on connecting and disconnecting, so that the values of one session do not pass for
// readings of the next.
void TAutoCalibForm::ForgetTemperatures() { MeasuredTemp = CalibratorSetpoint = RequestedSetpoint = FLT_MAX; }

void TAutoCalibForm::SetState(std::uint8_t state)
{
    State = state;
    RefreshControls();
}

// The calibrator.

void TAutoCalibForm::Write(const std::string& bytes, const Question& question)
{
    // What is not sent must not be queued either, or ProcessReply() would match a later answer to
    // a question the instrument never got.
    if (!BlackBodyThread || bytes.empty()) return;
    BlackBodyThread->Write(bytes.data(), int(bytes.size()));
    // Questions that were never answered are forgotten after a while.
    if (asked_.size() >= 32) asked_.pop_front();
    asked_.push_back(question);
    // Stamped here for every question; ProcessReply() measures the answer time from it.
    asked_.back().Sent = GetTickCount();
    // Only the first open question starts the clock. If later ones restarted it, the regular
    // polling would keep a dead calibrator from ever being noticed.
    if (!waiting_) {
        waiting_ = true;
        waitingSince_ = asked_.back().Sent;
    }
}

// Four times the slowest answer seen so far, but at least kMinSilenceMs: after an answer that took
// 3000 ms the limit is 12000 ms, unless the minimum is higher.
std::uint32_t TAutoCalibForm::SilenceLimitMs() const { return std::max(kMinSilenceMs, 4 * slowestAnswerMs_); }

void TAutoCalibForm::CheckSilence()
{
    // Silence is reported once: CalibratorSilent blocks this test until an answer or the user's
    // wish to wait again clears it. The unsigned difference stays right when the tick wraps.
    if (!Connected || !waiting_ || CalibratorSilent || GetTickCount() - waitingSince_ <= SilenceLimitMs()) return;
    CalibratorSilent = true;
    // Nothing is known about the temperature during the silence, so the stable time has to be
    // gathered anew.
    StabilityRunning = false;
    // The questions left open will not be answered; the next one waits anew.
    const std::uint32_t silentMs = GetTickCount() - waitingSince_;
    asked_.clear();
    waiting_ = false;
    RefreshControls();
    // No modal box inside the tick.
    if (State == 1 || State == 2)
        QTimer::singleShot(0, this, [this, silentMs] { RunGuarded([this, silentMs] { AskAboutSilence(silentMs); }); });
}

void TAutoCalibForm::AskAboutSilence(std::uint32_t silentMs)
{
    // The call was put off until after the tick; if the calibrator has answered or the run has
    // left these states by then, there is nothing left to ask.
    if (!CalibratorSilent || (State != 1 && State != 2)) return;
    // Rounded to the nearest second: 4400 ms shows as 4 and 4600 ms as 5.
    const std::string seconds = std::to_string((silentMs + 500) / 1000);
    const bool retry =
        Services().Messages().MessageBox(
            "The calibrator has not answered for " + seconds +
                " s, so the calibration cannot go on: the Current temperature shown is the last one it gave and may be "
                "stale. Check the calibrator's power, cable, port and settings (Info).\n\nWait for the calibrator "
                "again? No stops the calibration.",
            "QUIRN", MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
    // Tested again, because the run may have ended or moved on while the box was open.
    if (State != 1 && State != 2) return;
    if (!retry) {
        if (UseProtector) Protector.CloseCover();
        SetState(0);
        return;
    }
    // Waiting again: the next question gets the whole time once more.
    CalibratorSilent = false;
    RefreshControls();
}

// Neither question asks for a change, so the requested value stays FLT_MAX. A set-point answer to
// them therefore updates CalibratorSetpoint but leaves RequestedSetpoint alone.
void TAutoCalibForm::QueryCalibrator(bool setpoint)
{
    if (setpoint)
        Write(BlackBodySetpointQuery(CalibratorType), {Asked::Setpoint, FLT_MAX, CalibratorSetpoint});
    else
        Write(BlackBodyTemperatureQuery(CalibratorType), {Asked::Temperature, FLT_MAX, CalibratorSetpoint});
}

void TAutoCalibForm::SendSetpoint(float celsius)
{
    // The set-point known before the command travels with the question; ProcessReply() compares
    // the answer with it to see whether the instrument has moved at all.
    Write(BlackBodySetCommand(CalibratorType, celsius), {Asked::SetCommand, celsius, CalibratorSetpoint});
}

void TAutoCalibForm::ProcessReply(const char* text, int length)
{
    if (!text || length < 0) return;
    const TBlackBodyReply reply = RecognizeBlackBodyReply(CalibratorType, std::string_view(text, std::size_t(length)));
    // A line that is not recognised answers no question and does not end a silence.
    if (reply.Kind == TBlackBodyReply::None) return;
    // Replies come in the order of the questions; questions passed over
    // went unanswered.
    const bool setpointReply = reply.Kind == TBlackBodyReply::Setpoint;
    std::optional<Question> answered;
    while (!asked_.empty()) {
        const Question q = asked_.front();
        asked_.pop_front();
        // True when question and reply are of the same kind; Setpoint and SetCommand both expect a
        // set-point. With Temperature, SetCommand, Temperature open, a set-point reply drops the
        // first, answers the second and leaves the third. If nothing matches, the queue ends empty
        // and the value is still used.
        if ((q.What == Asked::Temperature) != setpointReply) {
            answered = q;
            break;
        }
    }
    // The calibrator answers: the next open question waits from now.
    const std::uint32_t now = GetTickCount();
    // This value only grows, so one slow answer lengthens the silence limit from then on.
    if (answered) slowestAnswerMs_ = std::max(slowestAnswerMs_, now - answered->Sent);
    waiting_ = !asked_.empty();
    waitingSince_ = now;
    if (CalibratorSilent) {
        CalibratorSilent = false;
        RefreshControls();
    }
    if (setpointReply) {
        CalibratorSetpoint = reply.Value;
        // The set-point read back after a set command replaces the request
        // when the instrument took the command (only rounding it to what it
        // holds); an answer to a plain query, or one that still names the
        // set-point from before the command, leaves the request standing.
        if (answered && answered->What == Asked::SetCommand && HasValue(RequestedSetpoint)) {
            // Say 35.04 was sent while the set-point was 30.0, to an instrument that holds tenths.
            // An answer of 35.0 is rounding and becomes the request, which ends the resending in
            // TimerTick(). An answer of 33.0 differs from the old value and is accepted too. An
            // answer of 30.0 is neither, so 35.04 stands and is sent again.
            const bool rounded = std::fabs(reply.Value - answered->Requested) <= RoundingOf(CalibratorType);
            if (rounded || reply.Value != answered->SetpointBefore) RequestedSetpoint = reply.Value;
        }
        RefreshControls();
    } else {
        MeasuredTemp = reply.Value;
        // The colour changes with each temperature received, which lets the user see that readings
        // keep coming.
        ReadoutColour = ReadoutColour == clGray ? clSilver : clGray;
        ShowShape(ReadoutShape, ReadoutColour);
    }
    // Needed after both kinds of reply, since either value can bring the two within tolerance or
    // drive them apart.
    RefreshStability();
}

void TAutoCalibForm::RefreshStability()
{
    const float tolerance = BlackBodyTolerance(CalibratorType);
    // The 0.001 keeps a difference equal to the tolerance from failing through float rounding:
    // 30.1 stored as a float lies slightly above 30.1, so against 30.0 and a tolerance of 0.1 it
    // would be refused. An unknown value or a silent calibrator is never within.
    const bool within = !CalibratorSilent && HasValue(MeasuredTemp) && HasValue(CalibratorSetpoint) &&
                        std::fabs(double(MeasuredTemp) - double(CalibratorSetpoint)) <= double(tolerance) + 0.001;
    const std::uint32_t now = GetTickCount();
    // The start time is kept as long as the readings stay within tolerance; a single one outside
    // discards the time gathered so far.
    if (within && !StabilityRunning) {
        StabilityRunning = true;
        StabilityStart = now;
    } else if (!within) {
        StabilityRunning = false;
    }
    // Whole seconds, rounded down: with a time of 120 s the reading becomes stable at 120000 ms,
    // not at 119999.
    const std::uint32_t elapsed = StabilityRunning ? (now - StabilityStart) / 1000 : 0;
    Stable = StabilityRunning && elapsed >= std::uint32_t(TimeToStabilize);
    // Red up to 10 s and yellow from 11 s, but lime comes first: with a time to stabilize of 5 s
    // the shape goes from red straight to lime.
    StableColour = Stable ? clLime : elapsed > 10 ? clYellow : clRed;
    ShowShape(StableShape, StableColour);
    ShowShape(ReadoutShape, ReadoutColour);
    StableShape->setVisible(Connected);
    ReadoutShape->setVisible(Connected);
    // A reading from before the calibrator fell silent is marked as stale.
    CurrentEdit->setText(Q(!HasValue(MeasuredTemp) ? std::string()
                           : CalibratorSilent      ? FloatToText(MeasuredTemp, 1) + " (stale)"
                                                   : FloatToText(MeasuredTemp, 1)));
    CurrentEdit->setStyleSheet(CalibratorSilent ? "color: gray;" : "");
}

void TAutoCalibForm::ShowShape(QLabel* shape, TColor colour)
{
    shape->setStyleSheet(QString("background: %1; border: 1px solid black;").arg(ToQColor(colour).name()));
}

// The procedure.

void TAutoCalibForm::TimerTick()
{
    CheckSilence();
    // One tick in ten talks to the calibrator, with either a temperature query or a set command
    // but not both.
    if (PollCounter == 0 && Connected) {
        // Exact equality works here because ProcessReply() copies the value read back into
        // RequestedSetpoint once the instrument has taken the command.
        if (!HasValue(RequestedSetpoint) || RequestedSetpoint == CalibratorSetpoint) {
            QueryCalibrator(false);
        } else {
            // Sent again on every tenth tick until the set-point read back equals the request. The
            // time gathered so far belongs to the old target, so it is dropped.
            SendSetpoint(RequestedSetpoint);
            StabilityRunning = false;
        }
    }
    if (++PollCounter >= 10) PollCounter = 0;
    // At most one step a tick. SetState(2) refreshes Stable for the new set-point, so the next
    // tick judges the right target; if the black body has already held it long enough, that tick
    // goes on at once.
    if (State == 1 && HasValue(RequestedSetpoint) && CalibratorSetpoint == RequestedSetpoint) {
        SetState(2);
    } else if (State == 2 && Stable) {
        if (QM2ConnectForm) QM2ConnectForm->SendOrder(Tag::ORD_MAKENUC);
        if (UseProtector) Protector.OpenCover();
        // From here the camera's tags carry the run on: ProcessTag() waits for NUCDONE.
        SetState(3);
    }
}

void TAutoCalibForm::ProcessTag(const byte* element)
{
    if (!element) return;
    const std::uint32_t tag = TagGetId(element);
    // A tag counts only in the state that waits for it, so frames that arrive outside state 4 are
    // not stored.
    if (State == 3 && tag == Tag::NUCDONE) {
        if (QM2ConnectForm) QM2ConnectForm->SendOrder(Tag::ORD_GETFRAME);
        SetState(4);
    } else if (State == 4 && tag == Tag::FRAME) {
        // On failure StoreImage() has already settled what follows: the state is still 4 after an
        // unreadable frame, which has been ordered again, or 0 after StopRun().
        if (!StoreImage(element)) return;
        if (UseProtector) Protector.CloseCover();
        // A finished point leaves the list and the next one slides into its index: of 20, 30 and
        // 40 at index 0, 30 comes next. After the last point RefreshPoints() sets the index to -1
        // and the run ends.
        if (SelectedPoint >= 0 && SelectedPoint < int(Points.size())) Points.erase(Points.begin() + SelectedPoint);
        RefreshPoints();
        if (SelectedPoint >= 0 && SelectedPoint < int(Points.size())) {
            // Only the request is set here; TimerTick() sends it and leaves state 1 once the
            // calibrator confirms it.
            RequestedSetpoint = Points[std::size_t(SelectedPoint)];
            SetState(1);
        } else {
            SelectedPoint = Points.empty() ? -1 : 0;
            SetState(0);
        }
    }
}

bool TAutoCalibForm::StoreImage(const byte* element)
{
    VFrame frame;
    if (!frame.ReadTag(element)) {
        // A frame that does not read is asked for again.
        if (QM2ConnectForm) QM2ConnectForm->SendOrder(Tag::ORD_GETFRAME);
        return false;
    }
    if (!Output) {
        StopRun("The project chosen for the images has been closed. The calibration has stopped.");
        return false;
    }
    auto record = QM2ConnectForm ? std::make_unique<VQuirnRecord>(QM2ConnectForm->LiveRecord)
                                 : std::make_unique<VQuirnRecord>();
    // The copy of the live record brings along what it holds besides frames; its own frames go, so
    // that the item contains this image alone.
    record->Frames.Clear();
    if (record->Frames.Add(frame) < 0) {
        StopRun("There is not enough memory for the image. The calibration has stopped.");
        return false;
    }
    // Named after the set-point and not the measured temperature, which may differ from it within
    // the tolerance.
    record->Info.Name.Set(TemperatureToText(CalibratorSetpoint, tuCelsius, 1, false));
    record->Info.DateTime = frame.DateTime;
    std::unique_ptr<VRecord> item = std::move(record);
    if (!Output->AddItem(item, true)) {
        StopRun("The project did not take the image. The calibration has stopped.");
        return false;
    }
    return true;
}

void TAutoCalibForm::StopRun(const std::string& message)
{
    if (UseProtector) Protector.CloseCover();
    SetState(0);
    // The box comes last because it waits for the user: State is 0 by then, so ticks and tags that
    // arrive meanwhile find no run to continue.
    Box(message, MB_OK | MB_ICONSTOP);
}

void TAutoCalibForm::StartBtnClick()
{
    // START is enabled with an empty list too, so the points are checked here.
    if (!BlackBodyThread || !Connected || Points.empty() || !ChooseOutputForm) return;
    if (ChooseOutputForm->ShowModal() != mrOk || !ChooseOutputForm->Output) {
        RefreshControls();
        return;
    }
    // Kept for the whole run, as StoreImage() needs it for each point.
    Output = ChooseOutputForm->Output;
    // A run begins with the first point, whatever was selected. Since ProcessTag() removes each
    // point once its image is stored, a complete run uses up the list.
    SelectedPoint = 0;
    RequestedSetpoint = Points.front();
    SetState(1);
    if (UseProtector) {
        if (!Protector.Connected()) {
            Protector.Connect(ProtectorPort);
            // Leaves a moment between opening the port and the first command; the window stands
            // still for these 50 ms.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        Protector.CloseCover();
    }
    RefreshPoints();
    RefreshControls();
}

// Orders already sent to the camera are not withdrawn, but their tags find state 0 and are
// ignored. The request stays as well, so TimerTick() goes on bringing the calibrator to it.
void TAutoCalibForm::BreakBtnClick() { SetState(0); }

// Connections.

void TAutoCalibForm::ConnectButtonClick()
{
    if (Connected || !BlackBodyThread) return;
    if (!BlackBodyThread->OpenPort(CalibratorPort, CalibratorType)) {
        Box("ERROR", MB_OK | MB_ICONSTOP);
        return;
    }
    ForgetTemperatures();
    StabilityRunning = false;
    asked_.clear();
    Connected = true;
    // The polling in TimerTick() asks only for temperatures. Without this question the set-point
    // would stay unknown, and no reading could count as stable, until a set command was answered.
    QueryCalibrator(true);
    RefreshControls();
}

void TAutoCalibForm::DisconnectButtonClick()
{
    if (!Connected) return;
    if (BlackBodyThread) BlackBodyThread->ClosePort();
    Connected = false;
    // The open questions belong to the port just closed; left in the queue, they could be matched
    // with answers of the next connection.
    asked_.clear();
    ForgetTemperatures();
    RefreshControls();
}

void TAutoCalibForm::InfoButtonClick()
{
    Box("FLUKE 9132/9133 (default settings):\n"
        " - baud rate: 2400\n"
        " - sample period: 0\n"
        " - duplex mode: HALF\n"
        " - linefeed: ON\n\n"
        "OMEGA BB701/BB-4 (default settings):\n"
        " - baud rate: 1200\n"
        " - parity: ODD\n"
        " - data bits: 7\n"
        " - stop bits: 2",
        MB_OK | MB_ICONINFORMATION);
}

void TAutoCalibForm::ProtectorConnectButtonClick()
{
    Protector.Disconnect();
    Protector.Connect(ProtectorPort);
    RefreshControls();
}

void TAutoCalibForm::ProtectorDisconnectButtonClick()
{
    Protector.Disconnect();
    RefreshControls();
}

void TAutoCalibForm::ProtectorOpenButtonClick() { Protector.OpenCover(); }

void TAutoCalibForm::ProtectorCloseButtonClick() { Protector.CloseCover(); }

void TAutoCalibForm::ProtectorEnabledCheckBoxClick()
{
    UseProtector = ProtectorEnabledCheckBox->isChecked();
    RefreshControls();
}

// Edits and choices.

void TAutoCalibForm::AnyComboBoxChange(QComboBox* box)
{
    // Changes that RefreshControls() makes itself are not the user's and must not be written back
    // to the fields.
    if (refreshing_) return;
    // An index of -1 means that no port is chosen, which is stored as an empty name.
    if (box == ComPortComboBox)
        CalibratorPort = box->currentIndex() < 0 ? std::string() : box->currentText().toStdString();
    else if (box == ProtectorComPortComboBox)
        ProtectorPort = box->currentIndex() < 0 ? std::string() : box->currentText().toStdString();
    else if (box == DeviceTypeComboBox && box->currentIndex() >= 0)
        CalibratorType = ClampInt(box->currentIndex(), 0, kBlackBodyTypeCount - 1);
    RefreshControls();
}

void TAutoCalibForm::AnyEditExit(QLineEdit* edit)
{
    const std::string text = edit->text().toStdString();
    float setpoint = 0;
    int seconds = 0;
    // The value is only noted here: TimerTick() sends it when its counter next comes to 0. Text
    // that does not parse falls through to the last branch and changes no field. Times are
    // clamped, so 1 becomes 2 and 5000 becomes 3600.
    if (edit == SetpointEdit && TryTextToFloat(text, setpoint))
        RequestedSetpoint = LimitPointTemp(setpoint);
    else if (edit == TimeToStabilizeEdit && TryTextToInt(text, seconds))
        TimeToStabilize = ClampInt(seconds, 2, 3600);
    else
        return RefuseText(edit);
    // Committed: the refresh shows the stored value in the edit.
    edit->setModified(false);
    RefreshControls();
}

// The measure points.

void TAutoCalibForm::RefreshPoints()
{
    // Clearing and refilling the list changes its current row; unblocked, PointsListBoxClick()
    // would overwrite SelectedPoint before it is applied below.
    const QSignalBlocker blocker(PointsListBox);
    PointsListBox->clear();
    for (float p : Points) PointsListBox->addItem(Q(TemperatureToText(p, tuCelsius, 1, true)));
    // Mends the index after removals: 2 becomes 1 when two points are left, and an empty list
    // gives -1, which Qt takes as no current row.
    if (SelectedPoint >= int(Points.size())) SelectedPoint = int(Points.size()) - 1;
    PointsListBox->setCurrentRow(SelectedPoint);
}

void TAutoCalibForm::PointsListBoxClick()
{
    if (!refreshing_) SelectedPoint = PointsListBox->currentRow();
}

// Tells the user as well when it returns true, so callers just leave.
bool TAutoCalibForm::PointsFull()
{
    if (int(Points.size()) < kMaxMeasurePoints) return false;
    Box("The list holds " + std::to_string(kMaxMeasurePoints) + " measure points, as many as it can.",
        MB_OK | MB_ICONEXCLAMATION);
    return true;
}

void TAutoCalibForm::PointsAddButtonClick()
{
    // A run works through the points by index, so they may not change during it; the handlers
    // check this themselves besides the disabled buttons.
    if (State != 0 || PointsFull() || !CalibPointForm) return;
    // The new point goes behind the selected one and starts from its temperature: with index 1
    // selected it is inserted at 2. Without a selection, -1 gives the front of the list and a
    // starting value of 0.
    const int at = SelectedPoint + 1;
    CalibPointForm->Index = at;
    CalibPointForm->Point.Temp = at > 0 ? Points[std::size_t(at - 1)] : 0.0f;
    if (CalibPointForm->ShowModal() != mrOk) return;
    Points.insert(Points.begin() + at, LimitPointTemp(CalibPointForm->Point.Temp));
    SelectedPoint = at;
    RefreshPoints();
}

void TAutoCalibForm::PointsEditButtonClick()
{
    if (State != 0 || SelectedPoint < 0 || SelectedPoint >= int(Points.size()) || !CalibPointForm) return;
    CalibPointForm->Index = SelectedPoint;
    CalibPointForm->Point.Temp = Points[std::size_t(SelectedPoint)];
    if (CalibPointForm->ShowModal() != mrOk) return;
    // Stored only after OK, and limited in the same way as a new point.
    Points[std::size_t(SelectedPoint)] = LimitPointTemp(CalibPointForm->Point.Temp);
    RefreshPoints();
}

void TAutoCalibForm::PointsRemoveButtonClick()
{
    if (State != 0 || SelectedPoint < 0 || SelectedPoint >= int(Points.size())) return;
    // The index stays, so the point that followed is selected next; RefreshPoints() corrects it
    // when the last one was removed.
    Points.erase(Points.begin() + SelectedPoint);
    RefreshPoints();
}

void TAutoCalibForm::PointsClearButtonClick()
{
    if (State != 0) return;
    Points.clear();
    SelectedPoint = -1;
    RefreshPoints();
}

void TAutoCalibForm::PointsUpButtonClick()
{
    // The first point has no neighbour above to swap with.
    if (State != 0 || SelectedPoint < 1 || SelectedPoint >= int(Points.size())) return;
    std::swap(Points[std::size_t(SelectedPoint)], Points[std::size_t(SelectedPoint - 1)]);
    --SelectedPoint;
    RefreshPoints();
}

void TAutoCalibForm::PointsDownButtonClick()
{
    if (State != 0 || SelectedPoint < 0 || SelectedPoint + 1 >= int(Points.size())) return;
    std::swap(Points[std::size_t(SelectedPoint)], Points[std::size_t(SelectedPoint + 1)]);
    // The selection follows the point, so repeated clicks carry it further down.
    ++SelectedPoint;
    RefreshPoints();
}

void TAutoCalibForm::PointsSaveButtonClick()
{
    if (State != 0) return;
    FileDialogOptions options;
    options.Filter = "Text|*.txt|All files|*";
    options.DefaultExt = "txt";
    const FileDialogResult result = Services().Dialogs().SaveFile(options);
    if (!result.Accepted()) return;
    if (!SaveMeasurePoints(result.Files.front(), Points))
        Box("The measure points could not be saved.", MB_OK | MB_ICONSTOP);
}

void TAutoCalibForm::PointsLoadButtonClick()
{
    if (State != 0) return;
    FileDialogOptions options;
    options.Filter = "Text|*.txt|All files|*";
    const FileDialogResult result = Services().Dialogs().OpenFiles(options);
    if (!result.Accepted()) return;
    // Read into a list of its own, so that a file that fails leaves the present points untouched.
    std::vector<float> loaded;
    bool full = false;
    if (!LoadMeasurePoints(result.Files.front(), loaded, full)) {
        Box("The measure points could not be read.", MB_OK | MB_ICONSTOP);
        return;
    }
    Points = std::move(loaded);
    SelectedPoint = Points.empty() ? -1 : 0;
    RefreshPoints();
    if (full)
        Box("The list holds " + std::to_string(kMaxMeasurePoints) + " measure points; the rest of the file was left out.",
            MB_OK | MB_ICONEXCLAMATION);
}

// The window's controls.

void TAutoCalibForm::RefreshControls()
{
    // Makes the change handlers ignore what is set from here until the flag is cleared.
    refreshing_ = true;
    // A state beyond the table would show as READY instead of reading past its end.
    StatusPanel->setText(QString(kStateTexts[State < 5 ? State : 0]) +
                         (CalibratorSilent ? " - the calibrator does not answer" : ""));
    SetFontColour(StatusPanel, CalibratorSilent ? clRed : clWindowText);
    const bool idle = State == 0;
    const bool protector = Protector.Connected();
    {
        const QSignalBlocker a(ComPortComboBox), b(ProtectorComPortComboBox), t(DeviceTypeComboBox);
        DeviceTypeComboBox->setCurrentIndex(CalibratorType);
        // findText() gives -1 for a name that is not in the list, which leaves the box without a
        // choice.
        ComPortComboBox->setCurrentIndex(ComPortComboBox->findText(Q(CalibratorPort)));
        ProtectorComPortComboBox->setCurrentIndex(ProtectorComPortComboBox->findText(Q(ProtectorPort)));
    }
    // Port and type are locked while connected, because CalibratorType decides how commands are
    // built and replies are read.
    ConnectButton->setEnabled(idle && !Connected);
    ComPortComboBox->setEnabled(idle && !Connected);
    DeviceTypeComboBox->setEnabled(idle && !Connected);
    DisconnectButton->setEnabled(idle && Connected);
    StartBtn->setEnabled(idle && Connected);
    BreakBtn->setEnabled(!idle);
    ProtectorEnabledCheckBox->setEnabled(idle);
    ProtectorEnabledCheckBox->setChecked(UseProtector);
    ProtectorConnectButton->setEnabled(idle && !protector);
    ProtectorComPortComboBox->setEnabled(idle && !protector);
    ProtectorDisconnectButton->setEnabled(idle && protector);
    ProtectorOpenButton->setEnabled(idle && protector);
    ProtectorCloseButton->setEnabled(idle && protector);
    TimeToStabilizeEdit->setEnabled(idle);
    ShowValue(TimeToStabilizeEdit, QString::number(TimeToStabilize));
    PointsListBox->setEnabled(idle);
    for (QPushButton* b : {PointsUpButton, PointsDownButton, PointsAddButton, PointsEditButton, PointsRemoveButton,
                           PointsClearButton, PointsLoadButton, PointsSaveButton})
        b->setEnabled(idle);
    // A change of set-point still on its way shows as an empty, locked edit.
    const bool pending = HasValue(RequestedSetpoint) &&
                         !(HasValue(CalibratorSetpoint) && std::fabs(RequestedSetpoint - CalibratorSetpoint) <=
                                                                BlackBodyTolerance(CalibratorType));
    // Looser than the exact test in TimerTick(): with a tolerance of 0.5, a request of 50.3
    // against a set-point of 50.0 no longer locks the edit, though the command may still be
    // repeated. Without a request nothing is pending.
    SetpointEdit->setReadOnly(pending);
    // The calibrator's answers refresh it: typing stays until committed.
    ShowValue(SetpointEdit,
              pending ? QString() : Q(HasValue(CalibratorSetpoint) ? FloatToText(CalibratorSetpoint, 1) : ""));
    refreshing_ = false;
    // Comes after the controls because it evaluates stability anew and shows the shapes and the
    // current temperature; ProcessReply() also calls it alone, sparing a full refresh for each
    // reading.
    RefreshStability();
}
