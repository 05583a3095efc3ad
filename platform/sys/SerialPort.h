#pragma once
// Serial ports over termios, the one road of every instrument reader and of
// the camera module library's serial link: raw bytes, no flow control, DTR
// and RTS low, opened exclusively and without becoming the controlling
// terminal. Descriptors are non-blocking; waits are polls with a bound.
#include <string>

#include "platform/sys/WakeSignal.h"

struct TSerialLineSettings {
    int BaudRate = 9600;
    int DataBits = 8;   // 5..8
    char Parity = 'N';  // 'N' none, 'O' odd, 'E' even
    int StopBits = 1;   // 1 or 2
    bool operator==(const TSerialLineSettings&) const = default;
};

enum class TSerialOpenResult {
    Opened,
    NotOpened,  // missing, no permission, or held by another program
    Refused,    // no terminal, or the line settings were not taken
};

// Opens path for reading and writing and applies the settings; *fd is the
// descriptor when Opened and untouched otherwise.
TSerialOpenResult OpenSerialDevice(const std::string& path, const TSerialLineSettings& settings, int* fd);
// Gives up the exclusive hold and closes.
void CloseSerialDevice(int fd);

// Applies the settings to an open terminal, everything else staying as the
// driver has it, except what a binary line needs: no translation, echo or
// signals, parity checking when there is parity, receiver on, modem status
// lines ignored. DTR and RTS go low where the terminal has them. Queued bytes
// from before are dropped. False when the terminal refuses.
bool ApplySerialLineSettings(int fd, const TSerialLineSettings& settings);
// What the terminal reports (either side of a pseudo-terminal pair).
bool ReadSerialLineSettings(int fd, TSerialLineSettings* settings);

class TSerialPort {
public:
    TSerialPort() = default;
    ~TSerialPort() { Close(); }
    TSerialPort(const TSerialPort&) = delete;
    TSerialPort& operator=(const TSerialPort&) = delete;

    // Closes a port still open first; on any failure the port stays closed.
    TSerialOpenResult Open(const std::string& path, const TSerialLineSettings& settings);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

    // Reads until count bytes have arrived, timeoutMs has passed, wake is
    // raised or the line fails, waiting in slices of at most 500 ms. Returns
    // the number of bytes read (0 without a port).
    int Read(void* buffer, int count, int timeoutMs, const TWakeSignal* wake = nullptr) const;
    // Writes count bytes, giving up after 100 ms + 50 ms per byte. Returns the
    // number written; 0 on an error or without a port.
    int Write(const void* bytes, int count) const;

private:
    int fd_ = -1;
};
