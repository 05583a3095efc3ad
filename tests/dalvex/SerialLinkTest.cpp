// Links over a serial line, driven through a pseudo-terminal: the library
// opens the terminal side as "COMn" through the port-naming rule, the test
// plays the module on the other side.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <fstream>
#include <thread>

#include "dalvex/Connection.h"
#include "dalvex/DeviceContext.h"
#include "tests/dalvex/DalvexTestSupport.h"
#include "tests/support/TempDir.h"

using namespace dalvex_test;

namespace {

// A pseudo-terminal pair; the terminal side is reachable as COM<number>.
class PtyPort {
public:
    explicit PtyPort(int number) : variable_("QUIRN_COM" + std::to_string(number))
    {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0) path_ = ::ptsname(master_);
        ::setenv(variable_.c_str(), path_.c_str(), 1);
    }
    ~PtyPort()
    {
        CloseMaster();
        ::unsetenv(variable_.c_str());
    }

    const std::string& Path() const { return path_; }
    int Master() const { return master_; }
    void CloseMaster()
    {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }

    void Write(const Bytes& bytes) const
    {
        ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }

    Bytes Read(std::size_t n, int ms = 3000) const
    {
        Bytes out;
        const std::uint32_t start = NowMs();
        while (out.size() < n) {
            const int left = ms - int(NowMs() - start);
            pollfd p{master_, POLLIN, 0};
            if (left <= 0 || ::poll(&p, 1, left) != 1) break;
            std::uint8_t buffer[256];
            const ssize_t got = ::read(master_, buffer, std::min(sizeof buffer, n - out.size()));
            if (got <= 0) break;
            out.insert(out.end(), buffer, buffer + got);
        }
        return out;
    }

private:
    std::string variable_;
    int master_ = -1;
    std::string path_;
};

ConnectParams SerialParams(int port, int baud)
{
    ConnectParams params{};
    params.type = DVX_TRANSPORT_SERIAL;
    params.comPort = port;
    params.baudRate = baud;
    return params;
}

int Connect(RecordingWindow& window, const ConnectParams& params, DeviceContext** handle)
{
    const DvxWindow w = window.Handle();
    return DVX_Connect(handle, &params, &w, kDataMessage, kStatusMessage);
}

}  // namespace

TEST(DalvexSerial, PseudoTerminalCarriesMessagesBothWays)
{
    DVX_SetMode(DVX_MODE_FRAMED);
    PtyPort port(931);
    ASSERT_FALSE(port.Path().empty());
    RecordingWindow window;
    DeviceContext* handle = nullptr;
    ASSERT_EQ(Connect(window, SerialParams(931, 115200), &handle), 0);
    ASSERT_TRUE(window.WaitForStatus(0));

    // The line as the module expects it: 8N1, raw bytes, no flow control.
    termios tio{};
    ASSERT_EQ(::tcgetattr(port.Master(), &tio), 0);
    EXPECT_EQ(tio.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | ICRNL | INPCK), 0u);
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(tio.c_oflag & OPOST, 0u);
    EXPECT_EQ(::cfgetospeed(&tio), speed_t(B115200));

    // A message in pieces, bytes that a terminal would translate included.
    const Bytes payload = Text("line\r\nfeed\x11\x13\x03");
    const Bytes frame = Framed(payload);
    port.Write(Bytes(frame.begin(), frame.begin() + 5));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    port.Write(Bytes(frame.begin() + 5, frame.end()));
    ASSERT_TRUE(window.WaitForData(1));
    EXPECT_EQ(window.Data()[0].data, payload);

    const std::uint32_t start = NowMs();
    EXPECT_EQ(DVX_SendData(handle, payload.data(), unsigned(payload.size())), 0);
    // Header, payload and trailer each pause 5 ms after going out.
    EXPECT_GE(NowMs() - start, 15u);
    EXPECT_EQ(port.Read(frame.size()), frame);

    // The other end going away ends the link.
    port.CloseMaster();
    ASSERT_TRUE(window.WaitForStatus(DVX_ERR_CONNECTION_LOST));
    EXPECT_EQ(window.Statuses(), (std::vector<std::pair<int, int>>{{0, 0}, {990, 0}}));
    EXPECT_EQ(DVX_Disconnect(&handle), 0);
    window.Close();
    EXPECT_EQ(window.LatePosts(), 0);
}

// The close that DVX_Disconnect makes, on a connection set up as
// DVX_Connect sets it up, so its stop can be looked at once the worker has
// ended: the worker, idle in its read, ends without that read or any wait
// after it running out its time.
TEST(DalvexSerial, DisconnectDoesNotWaitForTheReadToTimeOut)
{
    PtyPort port(932);
    RecordingWindow window;
    DeviceContext context;
    context.type = DVX_TRANSPORT_SERIAL;
    context.window = window.Handle();
    context.dataMessage = kDataMessage;
    context.statusMessage = kStatusMessage;
    context.receiveBuffer.reset(new std::uint8_t[DVX_RECEIVE_BUFFER_SIZE]);
    ASSERT_EQ(dalvex::OpenConnection(context, SerialParams(932, 9600)), 0);
    EXPECT_TRUE(window.WaitForStatus(0));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    dalvex::CloseConnection(context);
    EXPECT_EQ(context.stop.LateWaits(), 0u);
    window.Close();
    EXPECT_EQ(window.Statuses(), (std::vector<std::pair<int, int>>{{0, 0}}));
}

TEST(DalvexSerial, PortsThatCannotBeUsed)
{
    TempDir folder;
    folder.Write("plain", "not a port");
    PtyPort pty(933);
    ::unsetenv("QUIRN_COM934");
    ::setenv("QUIRN_COM935", folder.File("missing").c_str(), 1);
    ::setenv("QUIRN_COM936", folder.File("plain").c_str(), 1);

    const struct {
        int port;
        int baud;
        int code;
    } table[] = {
        {934, 9600, DVX_ERR_DEVICE_NOT_FOUND},  // no such port
        {935, 9600, DVX_ERR_DEVICE_NOT_FOUND},  // its path does not exist
        {936, 9600, DVX_ERR_DEVICE_OPEN},       // not a serial port
        {933, 12345, DVX_ERR_DEVICE_OPEN},      // a rate the line cannot run at
        {933, 0, DVX_ERR_DEVICE_OPEN},         {0, 9600, DVX_ERR_DEVICE_NOT_FOUND},
        {-2, 9600, DVX_ERR_DEVICE_NOT_FOUND},
    };
    RecordingWindow window;
    for (const auto& row : table) {
        SCOPED_TRACE(row.port);
        DeviceContext* handle = reinterpret_cast<DeviceContext*>(0x10);
        EXPECT_EQ(Connect(window, SerialParams(row.port, row.baud), &handle), row.code);
        EXPECT_EQ(handle, nullptr);
    }

    // A port that one link holds cannot be opened by another.
    DeviceContext* first = nullptr;
    ASSERT_EQ(Connect(window, SerialParams(933, 19200), &first), 0);
    DeviceContext* second = nullptr;
    EXPECT_EQ(Connect(window, SerialParams(933, 19200), &second), DVX_ERR_DEVICE_NOT_FOUND);
    EXPECT_EQ(DVX_Disconnect(&first), 0);
    ASSERT_EQ(Connect(window, SerialParams(933, 19200), &second), 0);
    EXPECT_EQ(DVX_Disconnect(&second), 0);
    window.Close();
    ::unsetenv("QUIRN_COM935");
    ::unsetenv("QUIRN_COM936");
}
