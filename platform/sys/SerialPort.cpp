#include "platform/sys/SerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// Longest single wait of a read, so that a caller's time-out is never
// overshot by much and a lost wake-up costs at most one slice.
constexpr int kReadSliceMs = 500;
constexpr int kWriteConstantMs = 100;
constexpr int kWritePerByteMs = 50;

struct BaudRow {
    int baud;
    speed_t speed;
};

constexpr BaudRow kBauds[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},
    {200, B200},         {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

bool SpeedOf(int baud, speed_t* speed)
{
    for (const BaudRow& row : kBauds)
        if (row.baud == baud) {
            *speed = row.speed;
            return true;
        }
    return false;
}

int BaudOf(speed_t speed)
{
    for (const BaudRow& row : kBauds)
        if (row.speed == speed) return row.baud;
    return 0;
}

bool SizeOf(int dataBits, tcflag_t* size)
{
    switch (dataBits) {
    case 5: *size = CS5; return true;
    case 6: *size = CS6; return true;
    case 7: *size = CS7; return true;
    case 8: *size = CS8; return true;
    default: return false;
    }
}

bool IsPseudoTerminal(int fd)
{
    struct stat info {};
    // The terminal sides of Unix 98 pseudo-terminals, majors 136 to 143.
    return ::fstat(fd, &info) == 0 && S_ISCHR(info.st_mode) && major(info.st_rdev) >= 136 && major(info.st_rdev) <= 143;
}

int MsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

}  // namespace

bool ApplySerialLineSettings(int fd, const TSerialLineSettings& settings)
{
    speed_t speed;
    tcflag_t size;
    if (!SpeedOf(settings.BaudRate, &speed) || !SizeOf(settings.DataBits, &size)) return false;
    if (settings.Parity != 'N' && settings.Parity != 'O' && settings.Parity != 'E') return false;
    if (settings.StopBits != 1 && settings.StopBits != 2) return false;
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) return false;
    tio.c_iflag &=
        ~tcflag_t(IGNBRK | BRKINT | IGNPAR | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK);
    // A byte that fails the parity check reads as 0 rather than passing as
    // a valid character.
    if (settings.Parity != 'N') tio.c_iflag |= INPCK;
    tio.c_oflag &= ~tcflag_t(OPOST);
    tio.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // CLOCAL: the missing carrier of a three-wire cable must not block.
    tio.c_cflag &= ~tcflag_t(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    tio.c_cflag |= size | CREAD | CLOCAL;
    if (settings.Parity != 'N') tio.c_cflag |= PARENB | (settings.Parity == 'O' ? PARODD : 0);
    if (settings.StopBits == 2) tio.c_cflag |= CSTOPB;
    // Reads return what is waiting; the waits are polls.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (::cfsetispeed(&tio, speed) != 0 || ::cfsetospeed(&tio, speed) != 0) return false;
    // A pseudo-terminal always carries 8 bits without parity and says so
    // (the C library then reports the change as refused); the rest of the
    // settings it keeps. Any other terminal must take them all.
    const bool pseudo = IsPseudoTerminal(fd);
    if (::tcsetattr(fd, TCSANOW, &tio) != 0 && !(pseudo && errno == EINVAL)) return false;
    TSerialLineSettings taken;
    if (!ReadSerialLineSettings(fd, &taken)) return false;
    if (pseudo) {
        taken.DataBits = settings.DataBits;
        taken.Parity = settings.Parity;
    }
    if (!(taken == settings)) return false;
    // Pseudo-terminals and some adapters have no modem lines; that is no
    // reason to refuse the port.
    int lines = TIOCM_DTR | TIOCM_RTS;
    [[maybe_unused]] const int modem = ::ioctl(fd, TIOCMBIC, &lines);
    [[maybe_unused]] const int flushed = ::tcflush(fd, TCIOFLUSH);
    return true;
}

bool ReadSerialLineSettings(int fd, TSerialLineSettings* settings)
{
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) return false;
    settings->BaudRate = BaudOf(::cfgetospeed(&tio));
    switch (tio.c_cflag & CSIZE) {
    case CS5: settings->DataBits = 5; break;
    case CS6: settings->DataBits = 6; break;
    case CS7: settings->DataBits = 7; break;
    default: settings->DataBits = 8; break;
    }
    settings->Parity = !(tio.c_cflag & PARENB) ? 'N' : (tio.c_cflag & PARODD) ? 'O' : 'E';
    settings->StopBits = (tio.c_cflag & CSTOPB) ? 2 : 1;
    return true;
}

TSerialOpenResult OpenSerialDevice(const std::string& path, const TSerialLineSettings& settings, int* fd)
{
    if (path.empty()) return TSerialOpenResult::NotOpened;
    const int opened = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (opened < 0) return TSerialOpenResult::NotOpened;
    // The lock keeps out every program of ours, root included; TIOCEXCL keeps
    // out other programs that do not run as root.
    if (::flock(opened, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        ::close(opened);
        return TSerialOpenResult::NotOpened;
    }
    if (!::isatty(opened) || !ApplySerialLineSettings(opened, settings)) {
        ::close(opened);
        return TSerialOpenResult::Refused;
    }
    [[maybe_unused]] const int exclusive = ::ioctl(opened, TIOCEXCL);
    *fd = opened;
    return TSerialOpenResult::Opened;
}

void CloseSerialDevice(int fd)
{
    if (fd < 0) return;
    [[maybe_unused]] const int shared = ::ioctl(fd, TIOCNXCL);
    ::close(fd);
}

TSerialOpenResult TSerialPort::Open(const std::string& path, const TSerialLineSettings& settings)
{
    Close();
    return OpenSerialDevice(path, settings, &fd_);
}

void TSerialPort::Close()
{
    CloseSerialDevice(fd_);
    fd_ = -1;
}

int TSerialPort::Read(void* buffer, int count, int timeoutMs, const TWakeSignal* wake) const
{
    if (fd_ < 0 || buffer == nullptr || count <= 0) return 0;
    auto* bytes = static_cast<unsigned char*>(buffer);
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    int got = 0;
    while (got < count && !(wake && wake->Raised())) {
        // Poll before every read: a terminal without VMIN reads 0 both when
        // nothing waits and when the other end is gone, and only the poll
        // tells them apart.
        const int left = MsLeft(deadline);
        pollfd p[2] = {{fd_, POLLIN, 0}, {wake ? wake->Descriptor() : -1, POLLIN, 0}};
        const int ready = ::poll(p, 2, std::min(left, kReadSliceMs));
        if (ready < 0 && errno != EINTR) break;
        if (ready > 0 && p[0].revents) {
            const ssize_t n = ::read(fd_, bytes + got, std::size_t(count - got));
            if (n > 0) {
                got += int(n);
                continue;
            }
            // Readable yet nothing: the other end of a pseudo-terminal closed
            // or the adapter was pulled; nothing more will come.
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) break;
        }
        if (left == 0) break;
    }
    return got;
}

int TSerialPort::Write(const void* bytes, int count) const
{
    if (fd_ < 0 || bytes == nullptr || count <= 0) return 0;
    const auto* data = static_cast<const unsigned char*>(bytes);
    const Clock::time_point deadline =
        Clock::now() + std::chrono::milliseconds(kWriteConstantMs + std::int64_t(kWritePerByteMs) * count);
    int sent = 0;
    while (sent < count) {
        const ssize_t n = ::write(fd_, data + sent, std::size_t(count - sent));
        if (n > 0) {
            sent += int(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return 0;
        const int left = MsLeft(deadline);
        if (left == 0) break;
        pollfd p{fd_, POLLOUT, 0};
        const int ready = ::poll(&p, 1, left);
        if (ready < 0 && errno != EINTR) return 0;
        if (ready > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL))) return 0;
    }
    return sent;
}
