// A peer that floods the link with tiny elements of no meaning: the camera
// window reads and works through them in pieces and slices, so its event
// loop keeps turning (timers, painting, buttons) while the flood lasts, and
// the link still shows what arrived.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

#include "camera/QM2ConnectForm.h"
#include "core/settings/Preferences.h"
#include "platform/forms/ScriptedServices.h"
#include "tests/camera/CamSimConnection.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TestApplication.h"

namespace {

// Accepts one connection on 127.0.0.1 and, once told, writes 8-byte
// elements of an unknown tag as fast as the link takes them.
class FloodingPeer {
public:
    FloodingPeer()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(listener_, 1) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &size) != 0)
            return;
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { Run(); });
    }
    ~FloodingPeer()
    {
        stop_ = true;
        if (link_ >= 0) ::shutdown(link_, SHUT_RDWR);
        ::shutdown(listener_, SHUT_RDWR);
        if (thread_.joinable()) thread_.join();
        if (link_ >= 0) ::close(link_);
        if (listener_ >= 0) ::close(listener_);
    }
    int Port() const { return port_; }
    bool Accepted() const { return accepted_; }
    void Flood() { flooding_ = true; }
    void Quiet() { flooding_ = false; }
    std::uint64_t BytesSent() const { return sent_; }

private:
    void Run()
    {
        link_ = ::accept(listener_, nullptr, nullptr);
        if (link_ < 0) return;
        accepted_ = true;
        std::vector<unsigned char> chunk(1 << 20);
        for (std::size_t i = 0; i < chunk.size(); i += 8) {
            const unsigned char element[8] = {0x7E, 0x7E, 0x7E, 0x7E, 0, 0, 0, 8};
            std::copy(element, element + 8, chunk.begin() + long(i));
        }
        while (!stop_) {
            if (!flooding_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            const long n = ::send(link_, chunk.data(), chunk.size(), MSG_NOSIGNAL);
            if (n <= 0) return;
            sent_ += std::uint64_t(n);
            // Whole elements only, so the stream stays in step.
            if (n % 8 != 0) return;
        }
    }

    int listener_ = -1, link_ = -1, port_ = 0;
    std::atomic<bool> stop_{false}, accepted_{false}, flooding_{false};
    std::atomic<std::uint64_t> sent_{0};
    std::thread thread_;
};

TEST(LinkFloodTest, TinyElementsLeaveTheWindowTicking)
{
    TestApplication();
    Preferences.SetDefaults();
    ScriptedServices services;
    Application->CreateForm(QM2ConnectForm);
    TQM2ConnectForm* form = QM2ConnectForm;
    FloodingPeer peer;
    ASSERT_GT(peer.Port(), 0);
    UseCamSim(peer.Port());
    form->ConnOpenBtnClick();
    ASSERT_TRUE(WaitUntil([&] { return peer.Accepted() && form->LinkState == lsWaitDeviceParams; }, 20000))
        << int(form->LinkState);

    // A message to the window's thread that posts itself again each time it
    // arrives comes once every turn of the event loop. Between two arrivals
    // the thread works through the flood: at most one read of the socket,
    // of at most one piece, and a slice of the elements it holds; what the
    // machine is doing besides changes how long that takes, not how much it
    // is. (Reads of the whole backlog, each moving the rest of the buffer,
    // made a turn 70 ms.)
    std::uint32_t reads = form->ReceivedCounter;
    std::uint64_t taken = form->TcpStream.Taken();
    std::uint32_t mostReads = 0;
    std::uint64_t mostTaken = 0;
    int turns = 0;
    bool probing = true;
    std::function<void()> probe = [&] {
        mostReads = std::max(mostReads, form->ReceivedCounter - reads);
        mostTaken = std::max(mostTaken, form->TcpStream.Taken() - taken);
        reads = form->ReceivedCounter;
        taken = form->TcpStream.Taken();
        ++turns;
        if (probing) QMetaObject::invokeMethod(qApp, probe, Qt::QueuedConnection);
    };
    QMetaObject::invokeMethod(qApp, probe, Qt::QueuedConnection);
    const std::uint32_t eventsBefore = form->ReceivedCounter;
    peer.Flood();
    // Reads of hundreds of thousands of elements each.
    const bool flooded = WaitUntil([&] { return peer.BytesSent() >= (std::uint64_t(16) << 20) && turns > 20; });
    peer.Quiet();
    probing = false;
    Pump(100);
    EXPECT_TRUE(flooded) << "the flood hardly ran: " << (peer.BytesSent() >> 20) << " MiB, " << turns << " turns";
    EXPECT_EQ(mostReads, 1u) << "reads of the socket in one turn of the event loop";
    EXPECT_LE(mostTaken, VTcpStream::ReadPiece) << "bytes taken from the socket in one turn of the event loop";
    std::printf("turns of the event loop: %d, %llu MiB flooded\n", turns,
                static_cast<unsigned long long>(peer.BytesSent() >> 20));
    // The link took the flood for what it was, and is still open.
    EXPECT_GT(form->ReceivedCounter, eventsBefore);
    EXPECT_TRUE(form->RLastFrameLabel->text().contains("(unknown)")) << form->RLastFrameLabel->text().toStdString();
    EXPECT_EQ(form->LinkState, lsWaitDeviceParams);
    form->CloseLink();
    Pump(20);
    Application->DestroyForms();
}

}  // namespace
