#include "device/BlackBodyThread.h"

#include "device/BlackBodyProtocol.h"
#include "platform/sys/SerialPortNames.h"

namespace {

constexpr int kByteTimeoutMs = 1000;
constexpr int kSilencePauseMs = 10;
constexpr unsigned char kCR = 13;
constexpr unsigned char kLF = 10;
// A calibrator answers one line per query; more than this waiting means the
// main thread is held up, and the oldest lines are stale anyway.
constexpr std::size_t kMaxWaitingLines = 64;

}  // namespace

TBlackBodyThread::TBlackBodyThread(TBlackBodyOwner* owner, HWND window) : owner_(owner), window_(window) {}

TBlackBodyThread::~TBlackBodyThread()
{
    Finish();
    port_.Close();
}

bool TBlackBodyThread::OpenPort(const std::string& port, int type)
{
    ClosePort();
    if (!ValidBlackBodyType(type)) return false;
    const std::string path = SerialDevicePath(port);
    if (port_.Open(path, BlackBodyLineSettings(type)) != TSerialOpenResult::Opened) return false;
    Resume();
    return true;
}

void TBlackBodyThread::ClosePort()
{
    PauseReader();
    port_.Close();
    std::lock_guard lock(linesLock_);
    lines_.clear();
}

int TBlackBodyThread::Write(const void* bytes, int count) { return port_.Write(bytes, count); }

int TBlackBodyThread::Read(void* buffer, int count, int timeoutMs)
{
    return port_.Read(buffer, count, timeoutMs, &Wake()) == count ? count : 0;
}

void TBlackBodyThread::Execute()
{
    for (;;) {
        while (Paused() || Terminated()) {
            if (Terminated()) return;
            Suspend();
        }
        lineLength_ = 0;
        // A line that fills the buffer without a CR is dropped; the bytes up
        // to the next CR belong to it.
        bool overlong = false;
        for (;;) {
            unsigned char byte;
            const int got = Read(&byte, 1, kByteTimeoutMs);
            if (Paused() || Terminated()) break;
            if (got == 0) {
                Sleep(kSilencePauseMs);
                break;
            }
            if (overlong) {
                if (byte == kCR) break;
                continue;
            }
            line_[lineLength_++] = byte;
            if (byte == kCR) {
                Deliver(line_, lineLength_);
                break;
            }
            if (lineLength_ == sizeof line_) overlong = true;
        }
    }
}

void TBlackBodyThread::Deliver(const unsigned char* bytes, unsigned length)
{
    bool wasEmpty;
    {
        std::lock_guard lock(linesLock_);
        wasEmpty = lines_.empty();
        if (lines_.size() == kMaxWaitingLines) lines_.pop_front();
        lines_.emplace_back(reinterpret_cast<const char*>(bytes), length);
    }
    // One message for a run of lines: HandOverLine takes them all.
    if (wasEmpty) PostMessage(window_, WM_BLACKBODYLINE, 0, 0);
}

void TBlackBodyThread::HandOverLine()
{
    for (;;) {
        std::string line;
        {
            std::lock_guard lock(linesLock_);
            if (lines_.empty()) return;
            line = std::move(lines_.front());
            lines_.pop_front();
        }
        std::erase_if(line, [](char c) { return c == char(kCR) || c == char(kLF); });
        if (owner_) owner_->ProcessReply(line.c_str(), int(line.size()));
    }
}
