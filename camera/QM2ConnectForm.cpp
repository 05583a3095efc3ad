#include "camera/QM2ConnectForm.h"

#include <QGuiApplication>
#include <QScreen>

#include <cfloat>

#include "camera/AlarmMessageForm.h"
#include "camera/ChooseUsbDeviceForm.h"
#include "core/settings/Preferences.h"
#include "core/tags/Tags.h"
#include "core/text/LanguageList.h"
#include "core/text/NumberFormat.h"
#include "platform/base/Clock.h"
#include "platform/base/DateTime.h"
#include "platform/forms/Guard.h"
#include "view/WindowRegistry.h"

TQM2ConnectForm* QM2ConnectForm = nullptr;

namespace {

// From the first frame to the stream's start order.
constexpr int kStreamStartDelayMs = 50;

}  // namespace

TQM2ConnectForm::TQM2ConnectForm()
{
    setObjectName("QM2ConnectForm");
    SetCaption("-");
    ConnOpenBtn = new QPushButton("Connect", this);
    ConnCloseBtn = new QPushButton("Disconnect", this);
    StatusLabel = new QLabel(this);
    RStatusLabel = new QLabel(this);
    RFramesLabel = new QLabel("0", this);
    SFramesLabel = new QLabel("0", this);
    RLastFrameLabel = new QLabel(this);
    SLastFrameLabel = new QLabel(this);
    RecInfo3VLabel = new QLabel(this);
    QObject::connect(ConnOpenBtn, &QPushButton::clicked, [this] { RunGuarded([this] { ConnOpenBtnClick(); }); });
    QObject::connect(ConnCloseBtn, &QPushButton::clicked, [this] { RunGuarded([this] { ConnCloseBtnClick(); }); });
    ExtSensorValues[0] = ExtSensorValues[1] = FLT_MAX;
    BuildLiveView();
    BuildLayout();
    QObject::connect(CalibEditBtn, &QPushButton::clicked, [this] { RunGuarded([this] { CalibEditBtnClick(); }); });
    QObject::connect(SpeedButton2, &QToolButton::clicked, [this] { RunGuarded([this] { SpeedButton2Click(); }); });
    WireConnectionCommands();
    WireDeviceCommands();
    WireCameraCommands();
    WirePaletteBar();
    WireRecordingCommands();
}

TQM2ConnectForm::~TQM2ConnectForm() = default;

void TQM2ConnectForm::FormCreate()
{
    WindowRegistry.SetLanguageWindow(LanguageWindow::QM2Connect, this, [this] {
        ApplyLanguage();
        // The groups' widths follow once the captions are fitted, after
        // this routine: the window is then sized and kept on the screen anew.
        QMetaObject::invokeMethod(this, [this] { RunGuarded([this] { FollowWorkArea(); }); }, Qt::QueuedConnection);
    });
    // A work area changed or another screen: the window's width is fitted
    // to the screen it is on.
    auto watch = [this](QScreen* screen) {
        connect(screen, &QScreen::availableGeometryChanged, this, [this] { RunGuarded([this] { FollowWorkArea(); }); });
    };
    for (QScreen* screen : QGuiApplication::screens()) watch(screen);
    connect(qApp, &QGuiApplication::screenAdded, this, watch);
    LibraryHandle = nullptr;
    TcpSocket = UdpSocket = InvalidSocket;
    // The five buffers live as long as the window; they are reserved here
    // and only the part an element needs is ever written.
    TcpStream.Allocate();
    UdpReassembly.Allocate();
    UdpDatagram.reset(new byte[VUdpReassembly::DatagramSize]);
    TcpMessage.reset(new byte[VTcpStream::BufferSize]);
    UdpMessage.reset(new byte[VUdpReassembly::BufferSize]);
    ShutdownRequest = false;
    LinkState = lsClosed;
    ReceivedCounter = SentCounter = 0;
    Streaming = false;
    CreateLiveView();
    ConnectDeviceWindows();
    ConnectSettingsWindows();
    // The socket watcher stands for the socket service: without it no TCP
    // link can open.
    watcher_ = std::make_unique<TSocketWatcher>();
    SocketsReady = watcher_->Started();
    DVX_SetMode(DVX_MODE_RAW);
    streamStartTimer_ = Services().Ticks().CreateTimer();
    streamStartTimer_->SetInterval(kStreamStartDelayMs);
    streamStartTimer_->OnTimer = [this] { StreamStartDue(); };
    ExtSensThread = std::make_unique<TExtSensThread>(
        Handle(), [this](const float* values, int count) { SetExternalValues(values, count); });
    WindowRegistry.SetTickOperation(TickWindow::QM2Connect, this, [this] { TimerTick(); });
}

void TQM2ConnectForm::FormDestroy()
{
    WindowRegistry.SetTickOperation(TickWindow::QM2Connect, nullptr, {});
    streamStartTimer_.reset();
    CloseLink();
    ExtSensThread.reset();
    watcher_.reset();
    SocketsReady = false;
    TcpStream.Free();
    UdpReassembly.Free();
    UdpDatagram.reset();
    TcpMessage.reset();
    UdpMessage.reset();
    ScaleBitmap.reset();
    PreviewBitmap.reset();
    TempBuffer.reset();
}

bool TQM2ConnectForm::WindowMessage(unsigned message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_USER + 1:
    case WM_USER + 2: SocketMessage(message, wParam, lParam); return true;
    case WM_USER + 3: MoreTcpElements(wParam); return true;
    case WM_USER + 4:
    case WM_USER + 5: UsbMessage(message, wParam, lParam); return true;
    case WM_USER + 6: PendingLiveFrame(); return true;
    case WM_USER + 8: FirmwareStep(); return true;
    case WM_USER + 16: WriteOutput(); return true;
    case WM_USER + 17: ShowKeptSequence(); return true;
    case WM_EXTSENSLINE:
        if (ExtSensThread) ExtSensThread->HandOver();
        return true;
    case WM_USER + 24:
        if (HandOvers.ShowDeviceSettings) HandOvers.ShowDeviceSettings();
        return true;
    case WM_USER + 32:
        if (HandOvers.ShowSDFilesBrowser) HandOvers.ShowSDFilesBrowser();
        return true;
    case WM_USER + 40:
        if (HandOvers.ShowRecording) HandOvers.ShowRecording();
        return true;
    default: return false;
    }
}

void TQM2ConnectForm::ConnOpenBtnClick()
{
    ClearLinkData();
    Streaming = false;
    const ConnectionPrefs& prefs = Preferences.ConnectionPrefs;
    if (prefs.LinkType == 1) {
        if (!SocketsReady || !OpenTcpLink()) {
            SetLinkState(lsClosed, 5511019, StatusRed);
            return;
        }
        StartExtSensors();
        SetLinkState(lsTcpConnecting, 5510029, StatusNavy);
    } else if (prefs.LinkType == 0) {
        int count = 0;
        if (DVX_GetNumDevices(&count) != DVX_OK || count < 1) {
            SetLinkState(lsClosed, 5510309, StatusRed);
            return;
        }
        int index = 0;
        if (count > 1) {
            if (!ChooseUsbDeviceForm || ChooseUsbDeviceForm->ShowModal() != mrOk) return;
            index = ChooseUsbDeviceForm->ChosenIndex;
        }
        if (!OpenUsbLink(index)) {
            SetLinkState(lsClosed, 5510309, StatusRed);
            return;
        }
        StartExtSensors();
        SendOrder(Tag::ORD_GETDEVICEPARAMS);
        SetLinkState(lsWaitDeviceParams, 5510049, StatusNavy);
    }
}

void TQM2ConnectForm::ConnCloseBtnClick()
{
    // A sequence being recorded is handed over while the link still counts
    // as recording: the closing states that follow are no recording states.
    SaveBrokenSequence();
    // A running stream is stopped first; the link closes on its
    // acknowledgement or when the watchdog gives up waiting.
    if (Streaming) {
        StopStream();
        SetLinkState(lsStopForClose);
    } else {
        CloseLink();
        SetLinkState(lsClosed, 5510019, StatusBlack);
    }
    if (AlarmMessageForm) AlarmMessageForm->Clear();
}

void TQM2ConnectForm::SetLinkState(TLinkState state, int textId, std::uint32_t colour)
{
    LinkState = state;
    LinkStateTime = GetTickCount();
    ResendCounter = 0;
    streamStalled_ = false;
    if (textId != 0) ShowStatusText(textId, colour);
    RefreshAll();
}

void TQM2ConnectForm::ClearLinkData()
{
    LiveRecord.Clear();
    DeviceParams.Clear();
    MeasureConfig.Clear();
    AlarmsConfig.Clear();
    ExtSensorValues[0] = ExtSensorValues[1] = FLT_MAX;
    LaserOn = false;
    // What the service windows found belongs to the link that ends, and so
    // does the timing of its stream: a new link's stream is watched afresh.
    serviceWindows_ = 0;
    haveLiveFrame_ = false;
    liveFramePeriod_ = 0;
    pendingLiveFrame_.clear();
    // A cursor placed over the earlier camera's image is not on this one's.
    CursorX = CursorY = -1;
}

std::string TQM2ConnectForm::TimeText() const { return TimeSpanToText(TimeOf(Now()), 3); }

int TQM2ConnectForm::AddTagFollower(std::function<void(const byte*, std::uint32_t)> follower)
{
    followers_.push_back(Follower{nextFollower_, std::move(follower)});
    return nextFollower_++;
}

void TQM2ConnectForm::RemoveTagFollower(int id)
{
    std::erase_if(followers_, [id](const Follower& f) { return f.id == id; });
}
