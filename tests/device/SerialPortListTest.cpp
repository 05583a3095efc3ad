// The port names offered for the calibrator and the protector.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "device/SerialPortList.h"
#include "platform/base/StringList.h"
#include "platform/sys/SerialPortNames.h"
#include "tests/device/BlackBodyTestSupport.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Copying the list lets one comparison check names, order and count together.
std::vector<std::string> Lines(const TStringList& list)
{
    std::vector<std::string> lines;
    for (int i = 0; i < list.Count(); ++i) lines.push_back(list[i]);
    return lines;
}

// Creates the missing parents too, so one call makes the whole entry.
void AddTty(const TempDir& root, const std::string& name)
{
    fs::create_directories(fs::path(root.Path()) / name / "device");
}

}  // namespace

TEST(SerialPortList, NamesTheRuleResolvesWithoutBluetooth)
{
    TempDir tty;
    AddTty(tty, "ttyS0");
    AddTty(tty, "rfcomm0");
    AddTty(tty, "ttyUSB0");
    // Natural order: COM1 rfcomm0, COM2 ttyS0, COM3 ttyUSB0.
    ComName bluetooth(7, "/dev/rfcomm1");
    ComName simulator(12, "/dev/pts/77");
    TStringList list;
    // An entry put in beforehand shows that names are appended, which is why later calls clear the
    // list first.
    list.Add("kept");
    ASSERT_TRUE(ListSerialPorts(&list, tty.Path(), "/dev"));
    // COM1 and COM7 both lead to rfcomm devices and are left out; the other ports keep their
    // numbers instead of closing the gaps.
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"kept", "COM2", "COM3", "COM12"}));
    EXPECT_EQ(SerialPortEntries(tty.Path(), "/dev")[1].Path, "/dev/ttyS0");

    // An override puts a port where a Bluetooth one was.
    ComName replaced(1, "/dev/ttyACM5");
    list.Clear();
    ASSERT_TRUE(ListSerialPorts(&list, tty.Path(), "/dev"));
    // COM1 now leads to ttyACM5 and appears, while COM7 still leads to rfcomm1 and stays out.
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"COM1", "COM2", "COM3", "COM12"}));
}

TEST(SerialPortList, NoTtyFolderAndNoList)
{
    TempDir root;
    TStringList list;
    ASSERT_TRUE(ListSerialPorts(&list, root.File("missing"), "/dev"));
    // A missing folder still succeeds, with eight default names.
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8"}));
    {
        // The inner block ends this override before the empty-folder check, which expects no
        // names.
        ComName simulator(9, "/dev/pts/78");
        list.Clear();
        ASSERT_TRUE(ListSerialPorts(&list, root.File("missing"), "/dev"));
        // Eight defaults plus the override make nine, so COM9 is at index 8.
        EXPECT_EQ(list.Count(), 9);
        EXPECT_EQ(list[8], "COM9");
    }
    // A folder without ports gives an empty list.
    list.Clear();
    ASSERT_TRUE(ListSerialPorts(&list, root.Path(), "/dev"));
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(ListSerialPorts(nullptr));
}
