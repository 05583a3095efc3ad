/*
 * Opens a serial port and wraps its descriptor in a Transport whose reads and writes go through
 * the shared waiting helpers. ComOpen only turns a port number into a path and hands over to
 * ComOpenPath. On success the descriptor belongs to the transport, which closes it when destroyed;
 * the stop signal is only borrowed and must outlive the transport.
 */
#include "dalvex/SerialTransport.h"

#include <chrono>
#include <new>
#include <thread>

#include "dalvex/Errors.h"
#include "dalvex/FdWait.h"
#include "platform/sys/SerialPort.h"
#include "platform/sys/SerialPortNames.h"

namespace dalvex {

namespace {

// The module needs a moment after each piece it is sent.
constexpr auto kPauseAfterWrite = std::chrono::milliseconds(5);
// A write that takes no byte for this long gives up with a time-out.
constexpr int kWriteStallMs = 2000;

class SerialTransport : public Transport {
public:
    SerialTransport(const StopSignal& stop, int fd) : stop_(stop), fd_(fd) {}
    ~SerialTransport() override { CloseSerialDevice(fd_); }

    int Read(std::uint8_t* buffer, std::size_t size, std::size_t* count) override
    {
        if (buffer == nullptr) return DVX_ERR_INVALID_BUFFER;
        if (count == nullptr) return DVX_ERR_INVALID_ARGUMENT;
        return ReadWhenReady(fd_, false, stop_, kReadPollMs, DVX_ERR_CONNECTION_LOST, buffer, size, count);
    }

    int Write(const std::uint8_t* data, std::size_t size, std::size_t* count) override
    {
        if (data == nullptr) return DVX_ERR_INVALID_BUFFER;
        if (count == nullptr) return DVX_ERR_INVALID_ARGUMENT;
        *count = 0;
        return WriteAllWaiting(fd_, false, data, size, kWriteStallMs, count);
    }

    // Blocks the writing caller, so ten pieces add at least 50 ms to a message.
    void AfterWrite() override { std::this_thread::sleep_for(kPauseAfterWrite); }

private:
    const StopSignal& stop_;
    int fd_;
};

}  // namespace

int ComOpenPath(const StopSignal& stop, const std::string& path, int baudRate, std::unique_ptr<Transport>* transport)
{
    // 8 data bits, no parity, 1 stop bit.
    TSerialLineSettings settings;
    // Only the speed is set; everything else stays as TSerialLineSettings starts out, so changing
    // those defaults changes this link.
    settings.BaudRate = baudRate;
    int fd = -1;
    switch (OpenSerialDevice(path, settings, &fd)) {
    case TSerialOpenResult::Opened: break;
    case TSerialOpenResult::NotOpened: return DVX_ERR_DEVICE_NOT_FOUND;
    case TSerialOpenResult::Refused: return DVX_ERR_DEVICE_OPEN;
    }
    try {
        transport->reset(new SerialTransport(stop, fd));
    } catch (const std::bad_alloc&) {
        // No transport exists to close the descriptor when its allocation fails, so it is closed
        // here; *transport keeps its former value.
        CloseSerialDevice(fd);
        return DVX_ERR_NO_RESOURCES;
    }
    return DVX_OK;
}

int ComOpen(const StopSignal& stop, int port, int baudRate, std::unique_ptr<Transport>* transport)
{
    return ComOpenPath(stop, SerialPortPath(port), baudRate, transport);
}

}  // namespace dalvex
