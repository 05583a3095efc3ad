#pragma once
// The serial ports a window offers for an instrument.
#include <string>

class TStringList;

// Adds "COMn" for every n that the port-naming rule resolves, in increasing
// n, leaving out Bluetooth (rfcomm) ports; without a tty class folder it adds
// "COM1" to "COM8" besides the ports set by environment or settings. False
// (nothing added) for a missing list.
bool ListSerialPorts(TStringList* list, const std::string& ttyClassFolder = "/sys/class/tty",
                     const std::string& deviceFolder = "/dev");
