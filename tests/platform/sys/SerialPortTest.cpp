// Serial ports on a pseudo-terminal pair: the port opens the terminal side,
// the test plays the instrument on the master side.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/sys/SerialPort.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitBound.h"

namespace {

using Clock = std::chrono::steady_clock;

long MsSince(Clock::time_point start)
{
    return long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// Whether thread `tid` of this process sleeps, as one waiting in a poll does.
bool Sleeps(pid_t tid)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t name = line.rfind(')');
    return name != std::string::npos && name + 2 < line.size() && line[name + 2] == 'S';
}

// Runs `call` on a thread of its own and, once that thread sleeps inside it
// unfinished, `then` (told when the call has ended); the call's result. A
// call that ended before it waited fails the test.
int WhenItWaits(const std::function<int()>& call, const std::function<void(const std::atomic<bool>&)>& then)
{
    std::atomic<pid_t> tid{0};
    std::atomic<bool> done{false};
    int result = -1;
    std::thread caller([&] {
        tid = ::gettid();
        result = call();
        done = true;
    });
    while (!done && (tid == 0 || !Sleeps(tid))) std::this_thread::yield();
    const bool waited = !done;
    if (waited) then(done);
    caller.join();
    EXPECT_TRUE(waited) << "the call ended before it waited";
    return result;
}

class Pty {
public:
    Pty()
    {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        char name[128];
        if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0 &&
            ::ptsname_r(master_, name, sizeof name) == 0)
            path_ = name;
    }
    ~Pty()
    {
        if (master_ >= 0) ::close(master_);
    }
    const std::string& Path() const { return path_; }
    int Master() const { return master_; }
    void Write(const std::string& bytes) const
    {
        ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    std::string Read(std::size_t n) const
    {
        std::string out;
        while (out.size() < n) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 2000) != 1) break;
            char buffer[256];
            const ssize_t got = ::read(master_, buffer, std::min(sizeof buffer, n - out.size()));
            if (got <= 0) break;
            out.append(buffer, std::size_t(got));
        }
        return out;
    }

private:
    int master_ = -1;
    std::string path_;
};

}  // namespace

TEST(SerialPort, LineSettingsReadBackFromTheTerminal)
{
    const TSerialLineSettings lines[] = {
        {2400, 8, 'N', 1}, {1200, 7, 'O', 2}, {19200, 8, 'N', 1}, {9600, 8, 'N', 1}, {4800, 7, 'E', 1},
    };
    Pty pty;
    ASSERT_FALSE(pty.Path().empty());
    TSerialPort port;
    for (const TSerialLineSettings& line : lines) {
        SCOPED_TRACE(line.BaudRate);
        ASSERT_EQ(port.Open(pty.Path(), line), TSerialOpenResult::Opened);
        // A pseudo-terminal forces 8 bits without parity; the rest of the
        // settings, the parity check and the odd-parity choice show.
        TSerialLineSettings seen;
        ASSERT_TRUE(ReadSerialLineSettings(pty.Master(), &seen));
        EXPECT_EQ(seen.BaudRate, line.BaudRate);
        EXPECT_EQ(seen.StopBits, line.StopBits);
        termios tio{};
        ASSERT_EQ(::tcgetattr(pty.Master(), &tio), 0);
        EXPECT_EQ(::cfgetispeed(&tio), ::cfgetospeed(&tio));
        EXPECT_EQ(bool(tio.c_iflag & INPCK), line.Parity != 'N');
        EXPECT_EQ(bool(tio.c_cflag & PARODD), line.Parity == 'O');
        EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | ICRNL | IGNCR | INLCR | ISTRIP | PARMRK), 0u);
        EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
        EXPECT_EQ(tio.c_oflag & OPOST, 0u);
        EXPECT_EQ(tio.c_cflag & CRTSCTS, 0u);
        EXPECT_EQ(tio.c_cflag & (CREAD | CLOCAL), tcflag_t(CREAD | CLOCAL));
        port.Close();
        EXPECT_FALSE(port.IsOpen());
    }
}

TEST(SerialPort, PortsThatCannotBeUsed)
{
    TempDir folder;
    folder.Write("plain", "not a port");
    Pty pty;
    TSerialPort port;
    EXPECT_EQ(port.Open("", {}), TSerialOpenResult::NotOpened);
    EXPECT_EQ(port.Open(folder.File("missing"), {}), TSerialOpenResult::NotOpened);
    EXPECT_EQ(port.Open(folder.File("plain"), {}), TSerialOpenResult::Refused);
    EXPECT_FALSE(port.IsOpen());
    const TSerialLineSettings refused[] = {
        {12345, 8, 'N', 1}, {0, 8, 'N', 1}, {9600, 9, 'N', 1}, {9600, 8, 'M', 1}, {9600, 8, 'N', 3},
    };
    for (const TSerialLineSettings& line : refused) {
        EXPECT_EQ(port.Open(pty.Path(), line), TSerialOpenResult::Refused);
        EXPECT_FALSE(port.IsOpen());
    }
    // A refused open of an open port leaves it closed, not half-open.
    ASSERT_EQ(port.Open(pty.Path(), {}), TSerialOpenResult::Opened);
    EXPECT_EQ(port.Open(pty.Path(), {12345, 8, 'N', 1}), TSerialOpenResult::Refused);
    EXPECT_FALSE(port.IsOpen());
    // Exclusive: a second holder is turned away until the first lets go.
    ASSERT_EQ(port.Open(pty.Path(), {}), TSerialOpenResult::Opened);
    TSerialPort second;
    EXPECT_EQ(second.Open(pty.Path(), {}), TSerialOpenResult::NotOpened);
    port.Close();
    EXPECT_EQ(second.Open(pty.Path(), {}), TSerialOpenResult::Opened);
    // Nothing to read or write without a port.
    char byte;
    EXPECT_EQ(port.Read(&byte, 1, 10), 0);
    EXPECT_EQ(port.Write("x", 1), 0);
}

TEST(SerialPort, ReadsRawBytesInPiecesUntilTheTimeOut)
{
    Pty pty;
    TSerialPort port;
    ASSERT_EQ(port.Open(pty.Path(), {1200, 7, 'O', 2}), TSerialOpenResult::Opened);
    // Bytes a terminal would translate or act on come through unchanged.
    const std::string sent = "t:\r\n\x11\x13\x03\x7f!";
    std::thread instrument([&] {
        pty.Write(sent.substr(0, 3));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        pty.Write(sent.substr(3));
    });
    char buffer[16] = {};
    EXPECT_EQ(port.Read(buffer, int(sent.size()), 2000), int(sent.size()));
    instrument.join();
    EXPECT_EQ(std::string(buffer, sent.size()), sent);

    // A silent line: what came, at the time-out; until then the read waits
    // for the rest, which joins what came.
    pty.Write("ab");
    EXPECT_EQ(port.Read(buffer, 4, 700), 2);
    pty.Write("ab");
    EXPECT_EQ(WhenItWaits([&] { return port.Read(buffer, 4, 2 * kEventWaitMs); },
                          [&](const std::atomic<bool>&) { pty.Write("cd"); }),
              4);
    EXPECT_EQ(std::string(buffer, 4), "abcd");

    // The wake signal ends a read long before its time-out, which no load
    // on the machine comes near.
    TWakeSignal wake;
    std::thread waker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        wake.Raise();
    });
    const auto start = Clock::now();
    EXPECT_EQ(port.Read(buffer, 1, 2 * kEventWaitMs, &wake), 0);
    EXPECT_LT(MsSince(start), kEventWaitMs);
    waker.join();
    wake.Clear();
    pty.Write("z");
    EXPECT_EQ(port.Read(buffer, 1, 1000, &wake), 1);
}

TEST(SerialPort, WritesAndGivesUpOnAStuckLine)
{
    Pty pty;
    TSerialPort port;
    ASSERT_EQ(port.Open(pty.Path(), {19200, 8, 'N', 1}), TSerialOpenResult::Opened);
    EXPECT_EQ(port.Write("o\r\n", 3), 3);
    EXPECT_EQ(pty.Read(3), "o\r\n");

    // Fill the line until the terminal takes nothing more; nobody reads it.
    const int fd = ::open(pty.Path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // The kernel moves bytes on behind the writer, so fill until a pause
    // frees no more room.
    const std::string block(4096, 'x');
    for (bool wrote = true; wrote;) {
        wrote = false;
        for (std::size_t size = block.size(); size > 0; size /= 2)
            while (::write(fd, block.data(), size) > 0) wrote = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::close(fd);
    const auto start = Clock::now();
    EXPECT_LT(port.Write("c\r\n", 3), 3);
    // It does give up (after 100 ms + 50 ms per byte).
    EXPECT_LT(MsSince(start), kEventWaitMs);
    // Until then it waits for room: once the instrument reads, all of a
    // long write (30 s to give up) goes out.
    const std::string line(600, 'w');
    const int sent = WhenItWaits([&] { return port.Write(line.data(), int(line.size())); },
                                 [&](const std::atomic<bool>& done) {
                                     char drained[4096];
                                     while (!done) {
                                         pollfd p{pty.Master(), POLLIN, 0};
                                         if (::poll(&p, 1, 50) == 1) {
                                             EXPECT_GT(::read(pty.Master(), drained, sizeof drained), 0);
                                         }
                                     }
                                 });
    EXPECT_EQ(sent, int(line.size()));
}
