#pragma once
// The line to the black-body protector, the motorised cover in front of the
// radiator: write-only, three-byte commands, no reply awaited.
#include <string>

#include "platform/sys/SerialPort.h"

class TBlackBodyProtector {
public:
    // Opens port (a "COMn" name or a device path) at 19200 8N1, closing a
    // port still open first. False, disconnected, when it cannot be opened
    // or configured.
    bool Connect(const std::string& port);
    void Disconnect() { port_.Close(); }
    bool Connected() const { return port_.IsOpen(); }

    // "o\r\n" and "c\r\n"; false when not connected or not all written.
    bool OpenCover();
    bool CloseCover();

private:
    TSerialPort port_;
};
