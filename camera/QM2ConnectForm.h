#pragma once
// The camera window: owns the one link to a camera (USB through dalvex, or
// TCP with frames optionally over UDP), its buffers and its state, and
// hands every element received to ProcessTag on the main thread. Transports
// and the window's own work reach it only as posted messages.
#include <QLabel>
#include <QPushButton>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "camera/LinkState.h"
#include "camera/TcpStream.h"
#include "camera/UdpReassembly.h"
#include "core/device/Alarms.h"
#include "core/device/DeviceParams.h"
#include "core/device/MeasureConfig.h"
#include "core/records/QuirnRecord.h"
#include "dalvex/dalvex.h"
#include "platform/forms/Form.h"
#include "platform/sys/Socket.h"
#include "platform/sys/SocketWatcher.h"

class TQM2ConnectForm : public TForm {
public:
    TQM2ConnectForm();
    ~TQM2ConnectForm() override;

    // Components.
    QPushButton* ConnOpenBtn;
    QPushButton* ConnCloseBtn;
    QLabel* StatusLabel;     // the status line: a language text in its colour
    QLabel* RStatusLabel;    // last transport event
    QLabel* RFramesLabel;    // elements or read events received
    QLabel* SFramesLabel;    // elements sent
    QLabel* RLastFrameLabel; // time and tag of the last element received
    QLabel* SLastFrameLabel; // time and tag of the last element sent

    // The status line: the language text shown and its colour.
    int StatusId = 0;
    std::uint32_t StatusColour = StatusBlack;

    // The link.
    DeviceContext* LibraryHandle = nullptr;
    bool SocketsReady = false;
    TSocket TcpSocket = InvalidSocket;
    TSocket UdpSocket = InvalidSocket;
    VTcpStream TcpStream;          // the TCP receive buffer and its count
    VUdpReassembly UdpReassembly;  // the UDP reassembly buffer
    std::unique_ptr<byte[]> UdpDatagram;
    std::unique_ptr<byte[]> TcpMessage;
    std::unique_ptr<byte[]> UdpMessage;
    TLinkState LinkState = lsClosed;
    std::uint32_t LinkStateTime = 0;
    std::uint32_t ResendCounter = 0;
    std::uint32_t FramePeriod = 0;
    std::uint32_t FrameSkipCount = 0;
    std::uint32_t ReceivedCounter = 0;
    std::uint32_t SentCounter = 0;
    VDeviceParams DeviceParams;
    VMeasureConfig MeasureConfig;
    VAlarmsConfig AlarmsConfig;
    VAlarmsOutput AlarmsOutput;
    VQuirnRecord LiveRecord;
    float ExtSensorValues[2];
    bool LaserOn = false;
    bool ShutdownRequest = false;
    bool Streaming = false;

    // Buttons.
    void ConnOpenBtnClick();
    void ConnCloseBtnClick();

    // State.
    void SetLinkState(TLinkState state, int textId = 0, std::uint32_t colour = StatusBlack);
    void ClearLinkData();

    // Transports.
    bool SendTag(const byte* element);
    bool SendOrder(std::uint32_t order);
    bool OpenTcpLink();
    void CloseTcpLink();
    bool OpenUdpSocket();
    void CloseUdpSocket();
    bool OpenUsbLink(int index);
    void CloseUsbLink();
    bool CloseLink();
    void SocketMessage(unsigned message, WPARAM wParam, LPARAM lParam);
    void UsbMessage(unsigned message, WPARAM wParam, LPARAM lParam);

    // Where the three receive paths meet; element is one whole element that
    // stays valid until the call returns, tick its arrival.
    void ProcessTag(const byte* element, std::uint32_t tick);
    // Windows that follow every element received (each gets it after the
    // camera window's own dispatch); an id to remove the entry again.
    int AddTagFollower(std::function<void(const byte* element, std::uint32_t tick)> follower);
    void RemoveTagFollower(int id);

protected:
    void FormCreate() override;
    void FormDestroy() override;
    bool WindowMessage(unsigned message, WPARAM wParam, LPARAM lParam) override;

private:
    void ReceiveTcp();
    void ReceiveUdp();
    void FlushTcpOutput();
    void LinkBroken(const char* what);
    void Dispatch(const byte* element, std::uint32_t length, std::uint32_t tick, byte* messageBuffer);
    std::string TimeText() const;

    std::unique_ptr<TSocketWatcher> watcher_;
    // Identifies the sockets of one link in their messages, so that events
    // of a link already closed are not taken for the current one.
    WPARAM tcpKey_ = 0, udpKey_ = 0;
    WPARAM nextKey_ = 0;
    // The camera's address: datagrams from any other sender are ignored.
    TSocketAddress peer_;
    // Set while the link closes: a failing send then closes nothing more.
    bool closing_ = false;
    // TCP bytes accepted by SendTag that the socket has not taken yet.
    std::vector<byte> tcpOutput_;
    std::uint32_t lastFrameTick_ = 0;
    bool haveFrameTick_ = false;
    int dispatchDepth_ = 0;
    struct Follower {
        int id;
        std::function<void(const byte*, std::uint32_t)> call;
    };
    std::vector<Follower> followers_;
    int nextFollower_ = 1;
};

extern TQM2ConnectForm* QM2ConnectForm;
