// Socket events as the watcher posts them: connect results, read events
// that wait for their re-arm, the peer's close, UDP's first write event.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/sys/Socket.h"
#include "platform/sys/SocketWatcher.h"
#include "tests/support/WaitBound.h"

namespace {

struct Event {
    std::uint32_t message;
    WPARAM key;
    unsigned event, error;
};

// Stands in for a window and records what is posted to it. Posts may arrive on another thread than
// the test's, so the list is touched only under the mutex, and each post wakes a waiting WaitFor.
class Window {
public:
    Window() : target_{&Window::Post, this} {}
    HWND Handle() { return &target_; }
    // The count is the total since the window was made, not the number of new events. Tests also
    // use a false result to show silence: WaitFor(4, 100) after three events passes 100 ms to see
    // that no fourth comes.
    bool WaitFor(std::size_t count, int ms = kEventWaitMs)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return events_.size() >= count; });
    }
    // Returns a copy, so the caller can look at it without the lock while further events arrive.
    std::vector<Event> Events()
    {
        std::lock_guard lock(mutex_);
        return events_;
    }

private:
    // The target holds a plain function and a pointer, hence a static method that gets its window
    // back from the first argument.
    static int Post(void* target, std::uint32_t message, WPARAM wParam, LPARAM lParam)
    {
        auto* self = static_cast<Window*>(target);
        std::lock_guard lock(self->mutex_);
        // The event and its error travel packed in one lParam and are split here, so the tests can
        // compare each by itself.
        self->events_.push_back({message, wParam, SocketEvent(lParam), SocketError(lParam)});
        self->changed_.notify_all();
        return 1;
    }
    TWindowTarget target_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Event> events_;
};

// Port 0 lets the kernel pick a free port, which the tests read back with LocalAddress.
const TSocketAddress kLoopback{{127, 0, 0, 1}, 0};

TEST(SocketWatcherTest, TcpConnectReadRearmAndClose)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(BindSocket(listener, kLoopback), 0);
    ::listen(listener, 1);
    TSocketAddress to = LocalAddress(listener);
    to.Ip[0] = 127;
    to.Ip[3] = 1;

    TSocketWatcher watcher;
    ASSERT_TRUE(watcher.Started());
    Window window;
    const TSocket s = OpenTcpSocket();
    // Zero does not yet mean connected: the outcome arrives as the error of the FD_CONNECT event.
    ASSERT_EQ(ConnectSocket(s, to), 0);
    ASSERT_TRUE(watcher.Watch(s, window.Handle(), 0x401, 7, FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE));
    ASSERT_TRUE(window.WaitFor(1));
    EXPECT_EQ(window.Events()[0].event, unsigned(FD_CONNECT));
    EXPECT_EQ(window.Events()[0].error, 0u);
    EXPECT_EQ(window.Events()[0].key, WPARAM(7));
    // The write event must follow the connect event, never precede it; the indexes into Events
    // rely on this order.
    ASSERT_TRUE(window.WaitFor(2));
    EXPECT_EQ(window.Events()[1].event, unsigned(FD_WRITE));

    const int peer = ::accept(listener, nullptr, nullptr);
    ASSERT_EQ(::send(peer, "abcd", 4, 0), 4);
    ASSERT_TRUE(window.WaitFor(3));
    EXPECT_EQ(window.Events()[2].event, unsigned(FD_READ));
    // Not re-armed: no second read event although the bytes still wait.
    EXPECT_FALSE(window.WaitFor(4, 100));
    char buffer[2];
    EXPECT_EQ(BytesWaiting(s), 4);
    // Only two of the four bytes are taken, so the re-arm finds data still waiting and must post a
    // read event without anything new being sent.
    EXPECT_EQ(ReceiveBytes(s, buffer, 2), 2);
    watcher.RearmRead(s);
    ASSERT_TRUE(window.WaitFor(4));
    EXPECT_EQ(window.Events()[3].event, unsigned(FD_READ));
    char rest[2];
    EXPECT_EQ(ReceiveBytes(s, rest, 2), 2);
    ::close(peer);
    // The buffer is empty and the peer gone, so this re-arm must bring FD_CLOSE, not another read
    // event.
    watcher.RearmRead(s);
    ASSERT_TRUE(window.WaitFor(5));
    EXPECT_EQ(window.Events()[4].event, unsigned(FD_CLOSE));
    // Forgotten: nothing more.
    watcher.Forget(s);
    // Re-arming a socket that was forgotten must stay without effect.
    watcher.RearmRead(s);
    EXPECT_FALSE(window.WaitFor(6, 100));
    CloseSocket(s);
    ::close(listener);
}

TEST(SocketWatcherTest, RefusedConnectReportsItsErrorAndUdpItsFirstWrite)
{
    // The probe never listens and is closed again, which leaves a port number where a connection
    // is refused.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(BindSocket(probe, kLoopback), 0);
    TSocketAddress to = LocalAddress(probe);
    to.Ip[0] = 127;
    to.Ip[3] = 1;
    ::close(probe);

    TSocketWatcher watcher;
    Window window;
    const TSocket s = OpenTcpSocket();
    const int error = ConnectSocket(s, to);
    // The refusal may come at once from ConnectSocket or later through the watcher; both ways are
    // accepted, but the error must be ECONNREFUSED in each.
    if (error == 0) {
        ASSERT_TRUE(watcher.Watch(s, window.Handle(), 0x401, 1, FD_READ | FD_CONNECT | FD_CLOSE));
        ASSERT_TRUE(window.WaitFor(1));
        EXPECT_EQ(window.Events()[0].event, unsigned(FD_CONNECT));
        EXPECT_EQ(window.Events()[0].error, unsigned(ECONNREFUSED));
        // A failed connect is reported once, with no close event after it.
        EXPECT_FALSE(window.WaitFor(2, 100));
    } else {
        EXPECT_EQ(error, ECONNREFUSED);
    }
    CloseSocket(s);

    const TSocket u = OpenUdpSocket();
    ASSERT_EQ(BindSocket(u, kLoopback), 0);
    // Counted before the watch: its first write event may come at once.
    const std::size_t before = window.Events().size();
    ASSERT_TRUE(watcher.Watch(u, window.Handle(), 0x402, 2, FD_READ | FD_WRITE));
    // The window still holds the events of the TCP part, one or none depending on the branch
    // taken, so indexes count from there.
    ASSERT_TRUE(window.WaitFor(before + 1));
    EXPECT_EQ(window.Events()[before].event, unsigned(FD_WRITE));
    EXPECT_FALSE(window.WaitFor(before + 2, 100));
    // An oversized datagram reports its real length.
    const TSocket sender = OpenUdpSocket();
    TSocketAddress at = LocalAddress(u);
    at.Ip[0] = 127;
    at.Ip[3] = 1;
    std::vector<char> big(20000, 'x');
    ASSERT_EQ(SendDatagram(sender, big.data(), big.size(), at), long(big.size()));
    ASSERT_TRUE(window.WaitFor(before + 2));
    EXPECT_EQ(window.Events()[before + 1].event, unsigned(FD_READ));
    char small[100];
    TSocketAddress from;
    // The buffer takes 100 bytes, but the result is the 20000 that were sent, which lets a caller
    // notice that the datagram was cut.
    EXPECT_EQ(ReceiveDatagram(u, small, sizeof small, &from), 20000);
    EXPECT_EQ(from.Ip[0], 127);
    CloseSocket(sender);
    CloseSocket(u);
}

}  // namespace
