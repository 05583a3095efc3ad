/*
 * Checks what a one-byte camera code yields (name, USB product id, capabilities), how version
 * numbers become text, and how a firmware version is read from files under the global
 * ProgramFolder. The first three tests compare tables and need no set-up. The last points
 * ProgramFolder at a temporary folder and adds files step by step, so its checks depend on their
 * order and on what earlier steps left on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/device/CameraModels.h"
#include "core/text/Globals.h"
#include "tests/support/TempDir.h"

TEST(CameraModels, NamesAndUsbIds)
{
    // Code 0 has a name of its own, "unknown", whereas the unassigned codes 1 and 255 give empty
    // text. A named model may still lack a product id, as 50 does, and 5 and 60 share one.
    struct Case {
        byte code;
        const char* name;
        const char* pid;
    } cases[] = {
        {0, "unknown", ""},
        {1, "", ""},
        {5, "BRAQcam QM6", "3630"},
        {50, "BRAQcam qm2", ""},
        {60, "BRAQcam qm3", "3630"},
        {71, "BRAQcam qm4", "3731"},
        {255, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetCameraModelName(c.code), c.name) << int(c.code);
        EXPECT_EQ(GetUsbProductId(c.code), c.pid) << int(c.code);
    }
}

TEST(CameraModels, Capabilities)
{
    using Test = bool (*)(byte);
    struct Row {
        const char* name;
        Test test;
        std::initializer_list<int> codes;  // the codes it is true for
    } rows[] = {
        {"HasDeviceSettings", HasDeviceSettings, {71, 50}},
        {"HasSDCard", HasSDCard, {71}},
        {"HasCursors", HasCursors, {71, 50}},
        {"HasLaser", HasLaser, {50, 60, 5}},
        {"HasAveraging", HasAveraging, {}},
        {"HasDigitalIO", HasDigitalIO, {}},
        {"HasRemoteControl", HasRemoteControl, {}},
        {"HasDisplaySettings", HasDisplaySettings, {}},
        {"HasPhotoCamera", HasPhotoCamera, {50, 60, 5}},
        {"HasImageSource", HasImageSource, {}},
        {"HasIlluminator", HasIlluminator, {}},
        {"HasAlarms", HasAlarms, {}},
        {"HasSounds", HasSounds, {}},
        {"HasNetwork", HasNetwork, {50, 71}},
        {"RequestsFrames", RequestsFrames, {50, 60, 5}},
        {"IsModelQM2", IsModelQM2, {50}},
    };
    for (const Row& r : rows) {
        // All 256 codes are tried, so a capability that is true for an unlisted code fails too,
        // and an empty list means false throughout. The counter is an int because a byte would
        // wrap to 0 and never reach 256.
        for (int code = 0; code < 256; ++code) {
            bool expected = false;
            for (int c : r.codes) expected = expected || c == code;
            EXPECT_EQ(r.test(byte(code)), expected) << r.name << "(" << code << ")";
        }
    }
}

TEST(CameraModels, VersionTexts)
{
    // The last two decimal digits are the minor part and keep their leading zero: 203 is 2 and 03.
    // The largest int gives empty text in both functions.
    EXPECT_EQ(VersionCodeToText(203), "2.03");
    EXPECT_EQ(VersionCodeToText(5), "0.05");
    EXPECT_EQ(VersionCodeToText(0x7FFFFFFF), "");
    // Three decimal digits each hold the two lower parts, printed without padding: 1006012 = 1 *
    // 1000000 + 6 * 1000 + 12.
    EXPECT_EQ(VersionNumberToText(1006012), "1.6.12");
    EXPECT_EQ(VersionNumberToText(2029003), "2.29.3");
    EXPECT_EQ(VersionNumberToText(0x7FFFFFFF), "");
}

TEST(CameraModels, FirmwareVersionFromTheProgramFolder)
{
    TempDir dir;
    std::string saved = ProgramFolder;
    ProgramFolder = dir.Path();
    std::filesystem::create_directory(dir.File("Firmware"));

    EXPECT_EQ(GetFirmwareFileVersion(71), 0);  // no files at all
    dir.Write("Firmware/braqcamqm4.ver", "1.6.12\r\n");
    EXPECT_EQ(GetFirmwareFileVersion(71), 0);  // the image is missing
    dir.Write("Firmware/braqcamqm4.ldr", "image");
    EXPECT_EQ(GetFirmwareFileVersion(71), 1006012);

    struct Case {
        // A std::string and not a char pointer, because one case holds a zero byte in its middle
        // and needs its length of 7 given.
        std::string text;
        int expected;
    } cases[] = {
        {"1.6.12\r\n", 1006012},
        {"2.29.3", 2029003},
        {" 3. 4. 5 trailing", 3004005},
        {"1.6", 0},
        {"1.6.", 0},
        {"", 0},
        {"v1.6.12", 0},
        {"1 .6.12", 0},
        {std::string("1.6\0.12", 7), 0},
        {"99999999999.0.0", 0},
        {"2147.483.647", 2147483647},
        {std::string(100000, '9'), 0},  // too large for a version file
    };
    for (const Case& c : cases) {
        // The image file written above stays in place, so a 0 here comes from the text alone.
        // Spaces before a number are accepted, but not between a number and its dot.
        dir.Write("Firmware/braqcamqm4.ver", c.text);
        EXPECT_EQ(GetFirmwareFileVersion(71), c.expected) << testing::PrintToString(c.text.substr(0, 20));
    }

    // Models 5 and 60 share their firmware files; the rest use the image pair.
    dir.Write("Firmware/braqcamqm3.ver", "4.5.6");
    dir.Write("Firmware/braqcamqm3.ldr", "image");
    EXPECT_EQ(GetFirmwareFileVersion(5), 4005006);
    EXPECT_EQ(GetFirmwareFileVersion(60), 4005006);
    // Model 50 does not fall back on the qm3 files; its own pair is not written yet.
    EXPECT_EQ(GetFirmwareFileVersion(50), 0);
    dir.Write("Firmware/image.ver", "7.8.9\n");
    dir.Write("Firmware/image.bin", "image");
    // The codes are ints so that a failure prints a number; a byte would print as a character.
    for (int code : {0, 1, 50, 200}) EXPECT_EQ(GetFirmwareFileVersion(byte(code)), 7008009) << code;

    // A folder in place of the version file is no version.
    std::filesystem::remove(dir.File("Firmware/image.ver"));
    // The image itself is still there, so the 0 is due to the folder.
    std::filesystem::create_directory(dir.File("Firmware/image.ver"));
    EXPECT_EQ(GetFirmwareFileVersion(50), 0);

    // The checks above are EXPECTs, which go on after a failure, so this line is still reached; an
    // ASSERT would return early and leave later tests with the temporary folder.
    ProgramFolder = saved;
}
