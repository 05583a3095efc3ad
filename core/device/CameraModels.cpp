/*
 * Answers questions about a camera model from one table keyed by the model code. The lookup always
 * yields a record, since an unlisted code falls back to an empty one with the generic firmware
 * files, so callers need no null check. The firmware functions join the record's file names to
 * ProgramFolder and look at the disk, while the version text functions work on plain numbers
 * without the table.
 */
#include "core/device/CameraModels.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/text/Globals.h"
#include "core/text/NumberFormat.h"
#include "platform/base/Files.h"

namespace {

// One bit each, so that a table row can combine them with | and Has can test one with &. A new
// capability needs a bit of its own.
enum Capability : unsigned {
    capDeviceSettings = 1u << 0,
    capSDCard = 1u << 1,
    capCursors = 1u << 2,
    capLaser = 1u << 3,
    capPhotoCamera = 1u << 4,
    capNetwork = 1u << 5,
    capRequestsFrames = 1u << 6,
    capIsQM2 = 1u << 7,
};

struct CameraModel {
    byte code;
    const char* name;
    const char* usbProductId;
    // Joined to ProgramFolder by plain concatenation, so that folder text has to end with a
    // separator.
    const char* versionFile;  // under the program folder
    const char* imageFile;
    unsigned capabilities;
};

// cmQM6 and cmQM3 share both product id and firmware files, so neither of these tells the two
// models apart; the code does.
const CameraModel kModels[] = {
    {cmNone, "unknown", "", "Firmware/image.ver", "Firmware/image.bin", 0},
    {cmQM6, "BRAQcam QM6", "3630", "Firmware/braqcamqm3.ver", "Firmware/braqcamqm3.ldr",
     capLaser | capPhotoCamera | capRequestsFrames},
    {cmQM2, "BRAQcam qm2", "", "Firmware/image.ver", "Firmware/image.bin",
     capDeviceSettings | capCursors | capLaser | capPhotoCamera | capNetwork | capRequestsFrames | capIsQM2},
    {cmQM3, "BRAQcam qm3", "3630", "Firmware/braqcamqm3.ver", "Firmware/braqcamqm3.ldr",
     capLaser | capPhotoCamera | capRequestsFrames},
    {cmQM4, "BRAQcam qm4", "3731", "Firmware/braqcamqm4.ver", "Firmware/braqcamqm4.ldr",
     capDeviceSettings | capSDCard | capCursors | capNetwork},
};

// Codes outside the table: no name, no USB, the generic firmware files.
const CameraModel kOtherModel = {0, "", "", "Firmware/image.ver", "Firmware/image.bin", 0};

// The reference points to static data and stays valid after the call.
const CameraModel& Model(byte code)
{
    for (const CameraModel& m : kModels)
        if (m.code == code) return m;
    return kOtherModel;
}

bool Has(byte code, unsigned capability) { return (Model(code).capabilities & capability) != 0; }

// A version file is a short line of text.
constexpr std::int64_t kMaxVersionFileSize = 4096;

// One "%d" conversion: blanks, an optional sign, at least one digit.
bool ScanInt(const char*& p, long long& value)
{
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    bool negative = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    long long v = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        // Further digits are consumed but dropped once v reaches 100000000000. v thus stays below
        // 10^12, and the sum in GetFirmwareFileVersion, with major times 1000000, fits in 64 bits
        // and reaches its range check without overflow.
        if (v < 100000000000LL) v = v * 10 + (*p - '0');
        ++p;
    }
    value = negative ? -v : v;
    return true;
}

}  // namespace

AnsiString GetCameraModelName(byte code) { return Model(code).name; }

AnsiString GetUsbProductId(byte code) { return Model(code).usbProductId; }

int GetFirmwareFileVersion(byte code)
{
    // The handler turns an exception from building the strings or reading the file into 0, the
    // same answer as for an unusable file.
    try {
        const CameraModel& m = Model(code);
        std::string versionFile = ProgramFolder + m.versionFile;
        if (!FileExists(versionFile) || !FileExists(ProgramFolder + m.imageFile)) return 0;
        std::string text;
        if (!ReadFileToString(versionFile, text, kMaxVersionFileSize)) return 0;
        const char* p = text.c_str();  // ends at the first zero byte, as a C text would
        long long major, minor, build;
        // "1.6.12" gives 1006012. Evaluation stops at the first mismatch, so p is not read past
        // the terminating zero. Blanks may precede a number but not a dot, and text after the
        // build number is ignored.
        if (!ScanInt(p, major) || *p++ != '.' || !ScanInt(p, minor) || *p++ != '.' || !ScanInt(p, build)) return 0;
        long long n = major * 1000000 + minor * 1000 + build;
        // A sum outside the int range counts as unusable. A file that says 0.0.0 gives 0 too and
        // cannot be told from a failure.
        return n >= INT32_MIN && n <= INT32_MAX ? int(n) : 0;
    } catch (...) {
        return 0;
    }
}

AnsiString FirmwareFileFault(byte code)
{
    const CameraModel& m = Model(code);
    // The order decides which file is named when several things are wrong: missing version file,
    // missing image, then a version text that gives 0.
    if (!FileExists(ProgramFolder + m.versionFile)) return ProgramFolder + m.versionFile;
    if (!FileExists(ProgramFolder + m.imageFile)) return ProgramFolder + m.imageFile;
    return GetFirmwareFileVersion(code) == 0 ? ProgramFolder + m.versionFile : AnsiString();
}

AnsiString FirmwareImageFile(byte code) { return ProgramFolder + Model(code).imageFile; }

AnsiString VersionCodeToText(int code)
{
    if (code == 0x7FFFFFFF) return {};
    return std::to_string(code / 100) + "." + IntToZeroPaddedStr(code % 100, 2);
}

AnsiString VersionNumberToText(int n)
{
    if (n == 0x7FFFFFFF) return {};
    // Undoes the packing: 1006012 gives 1, 6012 / 1000 = 6 and 12. A minor or build part of 1000
    // or more carries over, so 1.1000.0 comes back as 2.0.0.
    return std::to_string(n / 1000000) + "." + std::to_string((n % 1000000) / 1000) + "." + std::to_string(n % 1000);
}

bool HasDeviceSettings(byte code) { return Has(code, capDeviceSettings); }
bool HasSDCard(byte code) { return Has(code, capSDCard); }
bool HasCursors(byte code) { return Has(code, capCursors); }
bool HasLaser(byte code) { return Has(code, capLaser); }
// False whatever the code, as for the other queries with an unnamed parameter; no table row is
// consulted.
bool HasAveraging(byte) { return false; }
bool HasDigitalIO(byte) { return false; }
bool HasRemoteControl(byte) { return false; }
bool HasDisplaySettings(byte) { return false; }
bool HasPhotoCamera(byte code) { return Has(code, capPhotoCamera); }
bool HasImageSource(byte) { return false; }
bool HasIlluminator(byte) { return false; }
bool HasAlarms(byte) { return false; }
bool HasSounds(byte) { return false; }
bool HasNetwork(byte code) { return Has(code, capNetwork); }
bool RequestsFrames(byte code) { return Has(code, capRequestsFrames); }
bool IsModelQM2(byte code) { return Has(code, capIsQM2); }
