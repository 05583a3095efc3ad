/*
 * Opens the protector's port by its translated device path and sends each cover command as raw
 * bytes, reporting only whether the bytes went out.
 */
#include "device/BlackBodyProtector.h"

#include "device/BlackBodyProtocol.h"
#include "platform/sys/SerialPortNames.h"

namespace {

bool WriteAll(const TSerialPort& port, std::string_view command)
{
    // A short write counts as a failure, so a partly sent command returns false.
    return port.Write(command.data(), int(command.size())) == int(command.size());
}

}  // namespace

bool TBlackBodyProtector::Connect(const std::string& port)
{
    const std::string path = SerialDevicePath(port);
    return port_.Open(path, ProtectorLineSettings()) == TSerialOpenResult::Opened;
}

bool TBlackBodyProtector::OpenCover() { return WriteAll(port_, kProtectorOpenCommand); }

bool TBlackBodyProtector::CloseCover() { return WriteAll(port_, kProtectorCloseCommand); }
