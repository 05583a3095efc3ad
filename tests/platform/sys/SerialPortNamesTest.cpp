// How "COMn" names become device paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/sys/SerialPortNames.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// A tty class folder as the kernel shows it: an entry per tty, a "device"
// below the ones with hardware and a "type" below UART slots.
void AddTty(const TempDir& root, const std::string& name, bool device, const char* type = nullptr)
{
    const fs::path folder = fs::path(root.Path()) / name;
    fs::create_directories(folder);
    if (device) fs::create_directories(folder / "device");
    // Without a type no file is written, as for the USB and ACM entries below, which must still be
    // listed.
    if (type) std::ofstream(folder / "type") << type << "\n";
}

}  // namespace

TEST(SerialPortNames, RealPortsInNaturalOrder)
{
    TempDir tty;
    AddTty(tty, "tty0", false);
    AddTty(tty, "ptmx", false);
    AddTty(tty, "console", false);
    AddTty(tty, "ttyS0", true, "4");
    AddTty(tty, "ttyS1", true, "0");  // an empty UART slot
    AddTty(tty, "ttyS10", true, "4");
    AddTty(tty, "ttyS2", true, "4");
    AddTty(tty, "ttyUSB0", true);
    AddTty(tty, "ttyACM1", true);
    AddTty(tty, "ttyACM0", true);

    // The three entries without a device folder and the slot of type 0 drop out. Numbers compare
    // as numbers, so ttyS2 comes before ttyS10, while the name in front of them sorts as text:
    // ttyACM, ttyS, ttyUSB.
    const std::vector<std::string> expected = {"/dev/ttyACM0", "/dev/ttyACM1", "/dev/ttyS0",
                                               "/dev/ttyS2",   "/dev/ttyS10",  "/dev/ttyUSB0"};
    EXPECT_EQ(ListSerialPorts(tty.Path(), "/dev"), expected);
    // A class folder that does not exist means no ports, not an error.
    EXPECT_TRUE(ListSerialPorts(tty.File("missing"), "/dev").empty());
}

TEST(SerialPortNames, EnvironmentThenSettingsThenRealPorts)
{
    // Far above any real port of this machine.
    const int n = 917;
    const std::string name = "COM917";
    ::unsetenv("QUIRN_COM917");
    EXPECT_EQ(SerialPortPath(n), "");

    SetSerialPortPath(n, "/dev/from-settings");
    EXPECT_EQ(SerialPortPath(n), "/dev/from-settings");
    EXPECT_EQ(SerialPortPath(name), "/dev/from-settings");
    // The prefix is matched without regard to case.
    EXPECT_EQ(SerialPortPath("com917"), "/dev/from-settings");

    ::setenv("QUIRN_COM917", "/dev/pts/77", 1);
    // The variable wins while the setting is still in place, which the step after it shows by
    // falling back to the setting.
    EXPECT_EQ(SerialPortPath(n), "/dev/pts/77");
    // An empty variable does not hide the settings.
    ::setenv("QUIRN_COM917", "", 1);
    EXPECT_EQ(SerialPortPath(n), "/dev/from-settings");

    // An empty path removes the setting. The variable is still set but empty, so nothing is left
    // to name a path.
    SetSerialPortPath(n, "");
    EXPECT_EQ(SerialPortPath(n), "");
    ::unsetenv("QUIRN_COM917");

    // The n-th real port when nothing overrides it.
    const std::vector<std::string> real = ListSerialPorts();
    // COM numbers count from one and the list from zero, so real[0] is COM1. A number whose
    // variable is set on the machine running the test is passed over, since its path need not be
    // the real port.
    for (std::size_t k = 0; k < real.size(); ++k) {
        if (!std::getenv(("QUIRN_COM" + std::to_string(k + 1)).c_str())) {
            EXPECT_EQ(SerialPortPath(int(k + 1)), real[k]);
        }
    }
}

// COM1 gets a path first, so that a parser reading "COM1x" or " COM1" as port 1 would return that
// path and fail, instead of passing because there is nothing to find.
TEST(SerialPortNames, OtherNamesHaveNoPath)
{
    ::setenv("QUIRN_COM1", "/dev/pts/5", 1);
    for (const char* bad : {"", "COM", "COM0", "COM-1", "COM+1", "LPT1", "COM1x", " COM1", "COM1234567", "/dev/ttyS0"})
        EXPECT_EQ(SerialPortPath(std::string(bad)), "") << bad;
    EXPECT_EQ(SerialPortPath(0), "");
    EXPECT_EQ(SerialPortPath(-3), "");
    // Leading zeros are accepted, so COM01 is port 1 and takes the path from QUIRN_COM1.
    EXPECT_EQ(SerialPortPath(std::string("COM01")), "/dev/pts/5");
    ::unsetenv("QUIRN_COM1");
}

TEST(SerialPortNames, AvailablePortsIncludeOverrides)
{
    ::setenv("QUIRN_COM803", "/dev/pts/9", 1);
    SetSerialPortPath(802, "/dev/ttyX");
    const std::vector<int> ports = AvailableSerialPorts();
    EXPECT_NE(std::find(ports.begin(), ports.end(), 803), ports.end());
    EXPECT_NE(std::find(ports.begin(), ports.end(), 802), ports.end());
    EXPECT_TRUE(std::is_sorted(ports.begin(), ports.end()));
    // Real ports take the numbers from 1 up to their count, and overrides must not push them out.
    for (std::size_t k = 1; k <= ListSerialPorts().size(); ++k)
        EXPECT_NE(std::find(ports.begin(), ports.end(), int(k)), ports.end());
    ::unsetenv("QUIRN_COM803");
    // Settings outlive the call that made them, so this one is removed before other tests run.
    SetSerialPortPath(802, "");
}
