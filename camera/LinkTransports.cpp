// The camera window's transports: the one send routine, the TCP link with
// its optional UDP socket, the USB link through dalvex, and the handlers of
// their posted events.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "camera/QM2ConnectForm.h"
#include "core/settings/Preferences.h"
#include "core/tags/TagElement.h"
#include "core/tags/Tags.h"
#include "platform/base/Clock.h"

namespace {

constexpr int kDefaultPort = 4003;
// Datagrams taken per read event: the socket's queue drains faster than
// one event per datagram allows, which matters for frames of many fragments.
constexpr int kDatagramsPerEvent = 64;
// TCP output the socket has not taken yet, beyond which the link counts as dead.
constexpr std::size_t kMaxPendingOutput = 64u << 20;
// A large frame comes as a burst of datagrams; the system's default queue
// holds less than one 640 x 480 frame, so the rest would be lost.
constexpr int kUdpReceiveQueue = 8 << 20;
// The longest the received TCP elements are worked through at one go.
constexpr std::chrono::milliseconds kTcpSlice{10};
// A piece read from the socket (VTcpStream::ReadPiece) holds a few frames
// at least, so that a frame with newer ones waiting behind it sees them and
// is not painted.
constexpr std::uint32_t kTcpFramesPerPiece = 4;

int LinkPort()
{
    const ConnectionPrefs& p = Preferences.ConnectionPrefs;
    return p.UseDefaultPort ? kDefaultPort : p.TcpPort;
}

}  // namespace

bool TQM2ConnectForm::SendTag(const byte* element)
{
    if (!element) return false;
    const std::uint32_t length = TagGetLength(element);
    bool sent = false;
    const byte type = Preferences.ConnectionPrefs.LinkType;
    if (type == 0) {
        sent = LibraryHandle && DVX_SendData(LibraryHandle, element, length) == DVX_OK;
    } else if (type == 1 && TcpSocket != InvalidSocket) {
        // Bytes of an earlier element still waiting go first.
        long n = 0;
        if (tcpOutput_.empty()) n = SendBytes(TcpSocket, element, length);
        if (n < 0 || tcpOutput_.size() + length > kMaxPendingOutput) {
            LinkBroken(" Send error");
            return false;
        }
        if (std::uint32_t(n) < length) {
            const bool wasEmpty = tcpOutput_.empty();
            tcpOutput_.insert(tcpOutput_.end(), element + n, element + length);
            if (wasEmpty) watcher_->RearmWrite(TcpSocket);
        }
        sent = true;
    }
    if (!sent) return false;
    ++SentCounter;
    SFramesLabel->setText(QString::number(SentCounter));
    SLastFrameLabel->setText(QString::fromStdString(TimeText() + " " + TagName(TagGetId(element))));
    return true;
}

bool TQM2ConnectForm::SendOrder(std::uint32_t order)
{
    byte element[8];
    TagPutHeader(element, 8, order, 8);
    return SendTag(element);
}

void TQM2ConnectForm::FlushTcpOutput()
{
    if (tcpOutput_.empty() || TcpSocket == InvalidSocket) return;
    const long n = SendBytes(TcpSocket, tcpOutput_.data(), tcpOutput_.size());
    if (n < 0) {
        LinkBroken(" Send error");
        return;
    }
    tcpOutput_.erase(tcpOutput_.begin(), tcpOutput_.begin() + n);
    if (!tcpOutput_.empty()) watcher_->RearmWrite(TcpSocket);
}

void TQM2ConnectForm::LinkBroken(const char* what)
{
    if (closing_) return;
    RStatusLabel->setText(QString::fromStdString(TimeText() + what));
    CloseLink();
    SetLinkState(lsClosed, 5511039, StatusRed);
}

bool TQM2ConnectForm::OpenUsbLink(int index)
{
    if (LibraryHandle) DVX_Disconnect(&LibraryHandle);
    ConnectParams params{};
    params.type = DVX_TRANSPORT_USB;
    params.usbIndex = index;
    const DvxWindow window{Handle()->Post, Handle()->Target};
    return DVX_Connect(&LibraryHandle, &params, &window, WM_USER + 4, WM_USER + 5) == DVX_OK;
}

void TQM2ConnectForm::CloseUsbLink()
{
    if (LibraryHandle) DVX_Disconnect(&LibraryHandle);
}

bool TQM2ConnectForm::OpenTcpLink()
{
    const ConnectionPrefs& prefs = Preferences.ConnectionPrefs;
    TSocketAddress to;
    std::memcpy(to.Ip, prefs.CameraIp, 4);
    to.Port = LinkPort();
    if (TcpSocket != InvalidSocket) {
        watcher_->Forget(TcpSocket);
        CloseSocket(TcpSocket);
        TcpSocket = InvalidSocket;
    }
    const TSocket s = OpenTcpSocket();
    if (s == InvalidSocket) return false;
    const int error = ConnectSocket(s, to);
    const WPARAM key = ++nextKey_;
    // A refusal the system knows at once arrives as the connect's end, as it
    // would for a camera further away.
    const bool refused = error == ECONNREFUSED || error == ENETUNREACH || error == EHOSTUNREACH || error == ETIMEDOUT;
    if ((error != 0 && !refused) ||
        (!refused && !watcher_->Watch(s, Handle(), WM_USER + 1, key, FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE))) {
        CloseSocket(s);
        return false;
    }
    if (refused) PostMessage(Handle(), WM_USER + 1, key, LPARAM(FD_CONNECT | (unsigned(error) & 0xFFFF) << 16));
    TcpSocket = s;
    tcpKey_ = key;
    peer_ = to;
    TcpStream.Reset();
    tcpOutput_.clear();
    return true;
}

void TQM2ConnectForm::CloseTcpLink()
{
    if (TcpSocket == InvalidSocket) return;
    closing_ = true;
    FlushTcpOutput();
    SendOrder(Tag::ORD_DISCONNECT);
    closing_ = false;
    watcher_->Forget(TcpSocket);
    CloseSocket(TcpSocket);
    TcpSocket = InvalidSocket;
    TcpStream.Reset();
    tcpOutput_.clear();
}

bool TQM2ConnectForm::OpenUdpSocket()
{
    CloseUdpSocket();
    const TSocket s = ::OpenUdpSocket();
    if (s == InvalidSocket) return false;
    SetReceiveBuffer(s, kUdpReceiveQueue);
    TSocketAddress any;
    any.Port = LinkPort();
    const WPARAM key = ++nextKey_;
    if (BindSocket(s, any) != 0 || !watcher_->Watch(s, Handle(), WM_USER + 2, key, FD_READ | FD_WRITE)) {
        watcher_->Forget(s);
        CloseSocket(s);
        return false;
    }
    UdpSocket = s;
    udpKey_ = key;
    UdpReassembly.Reset();
    return true;
}

void TQM2ConnectForm::CloseUdpSocket()
{
    if (UdpSocket == InvalidSocket) return;
    watcher_->Forget(UdpSocket);
    CloseSocket(UdpSocket);
    UdpSocket = InvalidSocket;
    UdpReassembly.Reset();
}

bool TQM2ConnectForm::CloseLink()
{
    // Frames of a sequence are never dropped with the link.
    SaveBrokenSequence();
    ++linkSerial_;
    if (ExtSensThread) ExtSensThread->ClosePort();
    CloseUdpSocket();
    CloseTcpLink();
    CloseUsbLink();
    ClearLinkData();
    // Nothing of a closed link streams or waits to start.
    Streaming = false;
    streamStartPending_ = false;
    if (streamStartTimer_) streamStartTimer_->SetEnabled(false);
    // A dialog that works on the link ends with it (copies: the call may
    // change the entries).
    if (const auto sdFiles = HandOvers.SDFilesLinkClosed) sdFiles();
    if (const auto recording = HandOvers.RecordingLinkClosed) recording();
    return true;
}

void TQM2ConnectForm::SocketMessage(unsigned message, WPARAM wParam, LPARAM lParam)
{
    // Events of sockets closed since they were posted belong to no link.
    const bool tcp = message == WM_USER + 1;
    if (tcp ? (TcpSocket == InvalidSocket || wParam != tcpKey_) : (UdpSocket == InvalidSocket || wParam != udpKey_))
        return;
    const std::string time = TimeText();
    const unsigned event = SocketEvent(lParam);
    const unsigned error = SocketError(lParam);
    auto status = [&](const char* text) { RStatusLabel->setText(QString::fromStdString(time + text)); };

    if (event == FD_CLOSE) {
        if (LinkState != lsClosed) {
            status(" Connection broken");
            CloseLink();
            SetLinkState(lsClosed, 5511039, StatusRed);
        }
        return;
    }
    if (LinkState == lsTcpConnecting) {
        if (!tcp || event != FD_CONNECT) return;
        if (error != 0) {
            status(" TCP connect error");
            CloseLink();
            SetLinkState(lsClosed, 5511029, StatusRed);
        } else if (Preferences.ConnectionPrefs.UseUdp) {
            if (OpenUdpSocket()) {
                status(" TCP connected");
                SetLinkState(lsUdpOpening);
            } else {
                status(" UDP connect error");
                CloseLink();
                SetLinkState(lsClosed, 5511019, StatusRed);
            }
        } else if (SendOrder(Tag::ORD_GETDEVICEPARAMS)) {
            SetLinkState(lsWaitDeviceParams, 5510049, StatusNavy);
        }
        return;
    }
    if (LinkState == lsUdpOpening) {
        if (tcp || event != FD_WRITE) return;
        if (error != 0) {
            status(" UDP connect error");
            CloseLink();
            SetLinkState(lsClosed, 5511019, StatusRed);
        } else {
            status(" TCP/UDP connected");
            if (SendOrder(Tag::ORD_GETDEVICEPARAMS)) SetLinkState(lsWaitDeviceParams, 5510049, StatusNavy);
        }
        return;
    }
    if (tcp && event == FD_WRITE) {
        FlushTcpOutput();
        return;
    }
    if (event != FD_READ || error != 0) return;
    if (tcp) {
        ++ReceivedCounter;
        RFramesLabel->setText(QString::number(ReceivedCounter));
        ReceiveTcp();
    } else {
        ReceiveUdp();
    }
}

void TQM2ConnectForm::Dispatch(const byte* element, std::uint32_t length, std::uint32_t tick, byte* messageBuffer)
{
    // A dispatch inside another (a modal window opened by the dispatcher runs
    // the event loop) must not overwrite the element the outer one reads.
    std::vector<byte> own;
    byte* target = messageBuffer;
    if (dispatchDepth_ > 0) {
        own.resize(length);
        target = own.data();
    }
    std::memmove(target, element, length);
    ProcessTag(target, tick);
}

void TQM2ConnectForm::ReceiveTcp()
{
    if (TcpSocket == InvalidSocket || !TcpStream.Allocated() || !TcpMessage) return;
    const TSocket socket = TcpSocket;
    const long waiting = BytesWaiting(socket);
    if (waiting < 0) return;
    // A piece at a time, never more than the buffer has room for; what stays
    // on the socket is read at the next event, which the re-arm below brings
    // at once.
    const std::uint32_t piece = std::uint32_t(std::clamp<std::uint64_t>(
        std::uint64_t(tcpFrameLength_) * kTcpFramesPerPiece, VTcpStream::ReadPiece, VTcpStream::BufferSize));
    const std::uint32_t want =
        TcpStream.Reserve(waiting > 0 ? std::min<std::uint32_t>(std::uint32_t(waiting), piece) : piece);
    if (want > 0) {
        const long n = ReceiveBytes(socket, TcpStream.Space(), want);
        if (n > 0) TcpStream.Added(std::uint32_t(n));
    }
    // Re-armed as soon as the read is done: an element's handler may run the
    // event loop (a modal window) for as long as it likes, and the bytes that
    // come meanwhile must still be read.
    watcher_->RearmRead(socket);
    // A slice already posted works through what came; two slices in one
    // turn of the event loop would double the time the window waits.
    if (!tcpMorePosted_) DispatchTcpElements();
}

void TQM2ConnectForm::DispatchTcpElements()
{
    const TSocket socket = TcpSocket;
    const WPARAM key = tcpKey_;
    // A read can hold a million tiny elements: the work of one turn of the
    // event loop is bounded, so the window keeps painting and answering,
    // and the rest waits for the next turn.
    const auto until = std::chrono::steady_clock::now() + kTcpSlice;
    // Every complete element, in order; the dispatcher may close the link.
    while (TcpSocket == socket && tcpKey_ == key) {
        if (std::chrono::steady_clock::now() >= until) {
            if (!tcpMorePosted_) {
                tcpMorePosted_ = true;
                PostMessage(Handle(), WM_USER + 3, key, 0);
            }
            return;
        }
        const byte* element = nullptr;
        std::uint32_t length = 0;
        const VTcpStream::Next next = TcpStream.Peek(&element, &length);
        if (next == VTcpStream::Next::None) break;
        if (next == VTcpStream::Next::BadLength) {
            LinkBroken(" Bad element length");
            return;
        }
        // Copied out before the stream moves on, so a nested read event
        // finds the stream consistent.
        const std::uint32_t tick = GetTickCount();
        std::vector<byte> copy;
        byte* target = TcpMessage.get();
        if (dispatchDepth_ > 0) {
            copy.resize(length);
            target = copy.data();
        }
        std::memcpy(target, element, length);
        TcpStream.Consume(length);
        RLastFrameLabel->setText(QString::fromStdString(TimeText() + " " + TagName(TagGetId(target))));
        const byte* behind = nullptr;
        std::uint32_t behindLength = 0;
        if (TagGetId(target) == Tag::FRAME) tcpFrameLength_ = length;
        newerFrameWaiting_ = TagGetId(target) == Tag::FRAME &&
                             TcpStream.Peek(&behind, &behindLength) == VTcpStream::Next::Element &&
                             TagGetId(behind) == Tag::FRAME;
        ProcessTag(target, tick);
        newerFrameWaiting_ = false;
    }
}

void TQM2ConnectForm::MoreTcpElements(WPARAM key)
{
    tcpMorePosted_ = false;
    if (TcpSocket != InvalidSocket && key == tcpKey_ && TcpStream.Allocated() && TcpMessage) DispatchTcpElements();
}

void TQM2ConnectForm::ReceiveUdp()
{
    if (UdpSocket == InvalidSocket || !UdpReassembly.Allocated() || !UdpMessage || !UdpDatagram) return;
    const TSocket socket = UdpSocket;
    const WPARAM key = udpKey_;
    for (int k = 0; k < kDatagramsPerEvent && UdpSocket == socket && udpKey_ == key; ++k) {
        TSocketAddress from;
        const long n = ReceiveDatagram(socket, UdpDatagram.get(), VUdpReassembly::DatagramSize, &from);
        // Re-armed after every read (and when nothing was left), for the
        // reason given in ReceiveTcp.
        watcher_->RearmRead(socket);
        if (n < 0) break;
        // Each datagram is a read event of its own to the received counter,
        // however many one event of the watcher takes.
        ++ReceivedCounter;
        RFramesLabel->setText(QString::number(ReceivedCounter));
        // Only the camera's datagrams, and only whole ones.
        if (std::memcmp(from.Ip, peer_.Ip, 4) != 0 || std::size_t(n) > VUdpReassembly::DatagramSize) continue;
        const std::uint32_t length = UdpReassembly.Datagram(UdpDatagram.get(), std::size_t(n));
        if (length == 0) continue;
        const std::uint32_t tag = TagGetId(UdpReassembly.Element());
        Dispatch(UdpReassembly.Element(), length, GetTickCount(), UdpMessage.get());
        RLastFrameLabel->setText(QString::fromStdString(TimeText() + " " + TagName(tag)));
    }
}

void TQM2ConnectForm::UsbMessage(unsigned message, WPARAM wParam, LPARAM lParam)
{
    const std::string time = TimeText();
    if (message == WM_USER + 4) {
        auto* buffer = reinterpret_cast<byte*>(wParam);
        const std::uint32_t tick = std::uint32_t(lParam);
        // A message posted before the link closed belongs to no link.
        if (!LibraryHandle) {
            DVX_Free(buffer);
            return;
        }
        ++ReceivedCounter;
        RFramesLabel->setText(QString::number(ReceivedCounter));
        if (buffer) {
            const std::uint32_t tag = TagGetId(buffer);
            RLastFrameLabel->setText(QString::fromStdString(time + " " + TagName(tag)));
            ProcessTag(buffer, tick);
        }
        DVX_Free(buffer);
        return;
    }
    char text[120];
    DVX_GetErrorDesc(int(wParam), text, sizeof text);
    RStatusLabel->setText(QString::fromStdString(time + " " + text));
    if (wParam == DVX_ERR_CONNECTION_LOST || wParam == DVX_ERR_TIMEOUT) {
        CloseLink();
        SetLinkState(lsClosed, 5511099, StatusRed);
    }
}
