#pragma once
// The one rule that turns the serial port names of settings and camera
// links, "COM1", "COM2", ..., into device paths. For "COMn", in this order:
//   1. the environment variable QUIRN_COMn, when set and not empty;
//   2. a path the program set from its settings with SetSerialPortPath;
//   3. the n-th of the real ports that ListSerialPorts finds (COM1 the first).
// Every part of the program that opens a serial port goes through here, so a
// test can point any of them at a pseudo-terminal.
#include <string>
#include <vector>

// Device path of "COMn"; empty when n is below 1 or nothing answers to it.
std::string SerialPortPath(int number);
// The same for a name "COMn" (any case); empty for any other name.
std::string SerialPortPath(const std::string& name);

// What a port chosen by name opens: a device path ("/dev/...") as it stands,
// else the path of "COMn".
std::string SerialDevicePath(const std::string& nameOrPath);

// Sets (or, with an empty path, removes) the path that settings give to COMn.
void SetSerialPortPath(int number, const std::string& path);

// Device paths of the serial ports present, in natural order of their names
// ("ttyS2" before "ttyS10"): every entry of the tty class folder with a
// device behind it, except UART slots that report no UART (type 0).
std::vector<std::string> ListSerialPorts(const std::string& ttyClassFolder = "/sys/class/tty",
                                         const std::string& deviceFolder = "/dev");

// Port numbers n for which "COMn" has a path, in increasing order.
std::vector<int> AvailableSerialPorts();

// The same with each port's path, the real ports taken from the given folders.
struct TSerialPortEntry {
    int Number;
    std::string Path;
};
std::vector<TSerialPortEntry> SerialPortEntries(const std::string& ttyClassFolder = "/sys/class/tty",
                                                const std::string& deviceFolder = "/dev");
