#pragma once
// Serial link over termios: the port "COMn" named through the program's
// port-naming rule, 8 data bits, no parity, 1 stop bit, raw bytes, no flow
// control, DTR and RTS low.
#include <memory>
#include <string>

#include "dalvex/StopSignal.h"
#include "dalvex/Transport.h"

namespace dalvex {

// Opens the port at path with the given baud rate. DVX_ERR_DEVICE_NOT_FOUND
// when it cannot be opened (missing, or in use by another program),
// DVX_ERR_DEVICE_OPEN when it is no serial port or refuses the settings.
int ComOpenPath(const StopSignal& stop, const std::string& path, int baudRate, std::unique_ptr<Transport>* transport);

// The same for "COM" + port.
int ComOpen(const StopSignal& stop, int port, int baudRate, std::unique_ptr<Transport>* transport);

}  // namespace dalvex
