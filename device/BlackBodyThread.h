#pragma once
// The reader of the black-body calibrator's serial line. It cuts the byte
// stream into lines at CR and hands each line to its owner on the main
// thread: the reader queues a copy and posts WM_BLACKBODYLINE to the owner's
// window, whose handler calls HandOverLine. The reader never waits for the
// main thread, and lines still queued when the port closes are dropped.
#include <deque>
#include <mutex>
#include <string>

#include "platform/base/WindowMessage.h"
#include "platform/sys/ReaderThread.h"
#include "platform/sys/SerialPort.h"

// The window that drives the calibrator.
class TBlackBodyOwner {
public:
    // A reply line without its CR and LF, zero-terminated.
    virtual void ProcessReply(const char* text, int length) = 0;

protected:
    ~TBlackBodyOwner() = default;
};

// Posted to the owner's window when lines wait for HandOverLine.
constexpr unsigned WM_BLACKBODYLINE = WM_USER + 1;

class TBlackBodyThread : public TReaderThread {
public:
    // Created suspended; the first OpenPort starts it. window is the owner's.
    TBlackBodyThread(TBlackBodyOwner* owner, HWND window);
    ~TBlackBodyThread() override;

    // Opens port (a "COMn" name or a device path) with the line settings of
    // the calibrator type, closing a port still open first, and lets the
    // reader run. False, with the link closed, when the port cannot be opened
    // or refuses the settings, or for an unknown type.
    bool OpenPort(const std::string& port, int type);
    // Stops the reader (a waiting read ends at once) and closes the port.
    void ClosePort();
    bool PortOpen() const { return port_.IsOpen(); }

    // Main thread: writes count bytes; the number written, 0 on an error or
    // without a port.
    int Write(const void* bytes, int count);
    // Reader thread: count when all count bytes came within timeoutMs, else
    // 0 (also when the reader is asked to pause or end).
    int Read(void* buffer, int count, int timeoutMs);

    // Main thread, on WM_BLACKBODYLINE: passes every waiting line, without
    // CR and LF, to the owner's ProcessReply.
    void HandOverLine();

protected:
    void Execute() override;

private:
    void Deliver(const unsigned char* bytes, unsigned length);

    TBlackBodyOwner* owner_;
    HWND window_;
    TSerialPort port_;
    unsigned char line_[256];
    unsigned lineLength_ = 0;
    std::mutex linesLock_;
    std::deque<std::string> lines_;
};
