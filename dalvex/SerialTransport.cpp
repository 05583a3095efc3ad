#include "dalvex/SerialTransport.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <new>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "dalvex/Errors.h"
#include "dalvex/FdWait.h"
#include "platform/sys/SerialPortNames.h"

namespace dalvex {

namespace {

// The module needs a moment after each piece it is sent.
constexpr auto kPauseAfterWrite = std::chrono::milliseconds(5);
// A write that takes no byte for this long gives up with a time-out.
constexpr int kWriteStallMs = 2000;

bool BaudConstant(int baud, speed_t* speed)
{
    static const struct {
        int baud;
        speed_t speed;
    } table[] = {
        {50, B50},         {75, B75},         {110, B110},       {134, B134},         {150, B150},
        {200, B200},       {300, B300},       {600, B600},       {1200, B1200},       {1800, B1800},
        {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},     {38400, B38400},
        {57600, B57600},   {115200, B115200}, {230400, B230400}, {460800, B460800},   {500000, B500000},
        {576000, B576000}, {921600, B921600}, {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
        {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
    };
    for (const auto& row : table)
        if (row.baud == baud) {
            *speed = row.speed;
            return true;
        }
    return false;
}

// The line settings the modules expect; everything else stays as the port
// has it.
bool ApplyLineSettings(int fd, int baudRate)
{
    speed_t speed;
    if (!BaudConstant(baudRate, &speed))
        return false;
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0)
        return false;
    // Binary: no translation, no line editing, no echo, no signals.
    tio.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK);
    tio.c_oflag &= ~tcflag_t(OPOST);
    tio.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // 8 data bits, no parity, 1 stop bit, no hardware flow control; CLOCAL
    // so that the missing carrier of a three-wire cable does not block.
    tio.c_cflag &= ~tcflag_t(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CREAD | CLOCAL;
    // Reads return what is waiting; the wait itself is a poll.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (::cfsetispeed(&tio, speed) != 0 || ::cfsetospeed(&tio, speed) != 0)
        return false;
    if (::tcsetattr(fd, TCSANOW, &tio) != 0)
        return false;
    // DTR and RTS low. Pseudo-terminals and some adapters have no modem
    // lines; that is no reason to refuse the port.
    int lines = TIOCM_DTR | TIOCM_RTS;
    [[maybe_unused]] const int rc = ::ioctl(fd, TIOCMBIC, &lines);
    return true;
}

class SerialTransport : public Transport {
public:
    SerialTransport(const StopSignal& stop, int fd) : stop_(stop), fd_(fd) {}
    ~SerialTransport() override
    {
        [[maybe_unused]] const int shared = ::ioctl(fd_, TIOCNXCL);
        ::close(fd_);
    }

    int Read(std::uint8_t* buffer, std::size_t size, std::size_t* count) override
    {
        if (buffer == nullptr)
            return DVX_ERR_INVALID_BUFFER;
        if (count == nullptr)
            return DVX_ERR_INVALID_ARGUMENT;
        return ReadWhenReady(fd_, false, stop_, kReadPollMs, DVX_ERR_CONNECTION_LOST, buffer, size, count);
    }

    int Write(const std::uint8_t* data, std::size_t size, std::size_t* count) override
    {
        if (data == nullptr)
            return DVX_ERR_INVALID_BUFFER;
        if (count == nullptr)
            return DVX_ERR_INVALID_ARGUMENT;
        *count = 0;
        return WriteAllWaiting(fd_, false, data, size, kWriteStallMs, count);
    }

    void AfterWrite() override { std::this_thread::sleep_for(kPauseAfterWrite); }

private:
    const StopSignal& stop_;
    int fd_;
};

} // namespace

int ComOpenPath(const StopSignal& stop, const std::string& path, int baudRate, std::unique_ptr<Transport>* transport)
{
    if (path.empty())
        return DVX_ERR_DEVICE_NOT_FOUND;
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return DVX_ERR_DEVICE_NOT_FOUND;
    // The port is not shared: another program of ours holding it makes this
    // open fail as a busy port does.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        ::close(fd);
        return DVX_ERR_DEVICE_NOT_FOUND;
    }
    [[maybe_unused]] const int exclusive = ::ioctl(fd, TIOCEXCL);
    if (!ApplyLineSettings(fd, baudRate)) {
        ::close(fd);
        return DVX_ERR_DEVICE_OPEN;
    }
    try {
        transport->reset(new SerialTransport(stop, fd));
    } catch (const std::bad_alloc&) {
        ::close(fd);
        return DVX_ERR_NO_RESOURCES;
    }
    return DVX_OK;
}

int ComOpen(const StopSignal& stop, int port, int baudRate, std::unique_ptr<Transport>* transport)
{
    return ComOpenPath(stop, SerialPortPath(port), baudRate, transport);
}

} // namespace dalvex
