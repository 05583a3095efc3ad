#include "tools/bbsim/InstrumentSimulator.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>

namespace {

// No instrument command is this long; more without a line end is noise.
constexpr std::size_t kMaxCommand = 1024;
constexpr int kIdlePollMs = 100;

// Whether the program set the line as the instrument expects it. A
// pseudo-terminal forces 8 data bits without parity, so the parity shows only
// in the odd/even choice and the input check the program asked for.
bool LineMatches(int master, const TSerialLineSettings& expected)
{
    TSerialLineSettings set;
    termios tio{};
    if (!ReadSerialLineSettings(master, &set) || ::tcgetattr(master, &tio) != 0) return false;
    const bool checked = tio.c_iflag & INPCK;
    const bool odd = tio.c_cflag & PARODD;
    return set.BaudRate == expected.BaudRate && set.StopBits == expected.StopBits &&
           checked == (expected.Parity != 'N') && odd == (expected.Parity == 'O');
}

}  // namespace

TInstrumentSimulator::TInstrumentSimulator(const TSerialLineSettings& line, char lineEnd)
    : line_(line), lineEnd_(lineEnd)
{
}

TInstrumentSimulator::~TInstrumentSimulator() { Stop(); }

bool TInstrumentSimulator::Start()
{
    if (master_ >= 0) return true;
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0) return false;
    char name[128];
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0 || ::ptsname_r(master, name, sizeof name) != 0) {
        ::close(master);
        return false;
    }
    // The simulator keeps the terminal side open too, so that the program
    // closing and opening it again does not hang up the master; raw, so that
    // nothing echoes before the program sets the line.
    const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios tio{};
    if (slave < 0 || ::tcgetattr(slave, &tio) != 0) {
        if (slave >= 0) ::close(slave);
        ::close(master);
        return false;
    }
    ::cfmakeraw(&tio);
    ::tcsetattr(slave, TCSANOW, &tio);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    master_ = master;
    slave_ = slave;
    path_ = name;
    stop_.Clear();
    thread_ = std::thread(&TInstrumentSimulator::Run, this);
    return true;
}

void TInstrumentSimulator::Stop()
{
    stop_.Raise();
    if (thread_.joinable()) thread_.join();
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
    slave_ = master_ = -1;
}

std::vector<std::string> TInstrumentSimulator::Commands() const
{
    std::lock_guard lock(mutex_);
    return commands_;
}

bool TInstrumentSimulator::WaitForCommands(std::size_t count, int ms) const
{
    std::unique_lock lock(mutex_);
    return taken_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return handled_ >= count; });
}

void TInstrumentSimulator::Send(const std::string& bytes, int delayMs)
{
    delayed_.emplace_back(Clock::now() + std::chrono::milliseconds(delayMs), bytes);
    if (delayMs <= 0) SendDue();
}

void TInstrumentSimulator::Log(const std::string& text) const
{
    if (OnLog) OnLog(text);
}

void TInstrumentSimulator::Run()
{
    while (!stop_.Raised()) {
        int wait = kIdlePollMs;
        for (const auto& [due, bytes] : delayed_) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now()).count();
            wait = std::clamp(int(left), 0, wait);
        }
        pollfd p[2] = {{master_, POLLIN, 0}, {stop_.Descriptor(), POLLIN, 0}};
        ::poll(p, 2, wait);
        char buffer[256];
        ssize_t n;
        while ((n = ::read(master_, buffer, sizeof buffer)) > 0) Take(buffer, std::size_t(n));
        SendDue();
    }
}

void TInstrumentSimulator::Take(const char* bytes, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const char c = bytes[i];
        if (c == (lineEnd_ == '\n' ? '\r' : '\n')) continue;
        if (c != lineEnd_) {
            if (partial_.size() < kMaxCommand) partial_ += c;
            continue;
        }
        std::string line;
        line.swap(partial_);
        if (!LineMatches(master_, line_)) {
            Log("garbled (line settings differ): " + line);
            continue;
        }
        if (line.empty()) continue;
        Log("> " + line);
        {
            std::lock_guard lock(mutex_);
            commands_.push_back(line);
        }
        Command(line);
        {
            std::lock_guard lock(mutex_);
            ++handled_;
        }
        taken_.notify_all();
    }
}

void TInstrumentSimulator::SendDue()
{
    const Clock::time_point now = Clock::now();
    // In the order they fell due; a reply for a closed terminal side is lost.
    std::stable_sort(delayed_.begin(), delayed_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    auto due = delayed_.begin();
    for (; due != delayed_.end() && due->first <= now; ++due) {
        Log("< " + due->second.substr(0, due->second.find('\r')));
        [[maybe_unused]] const ssize_t n = ::write(master_, due->second.data(), due->second.size());
    }
    delayed_.erase(delayed_.begin(), due);
}
