#pragma once
// Camera models by their one-byte code: names, USB product ids, firmware
// files in the program folder, capabilities, and version number texts.
#include "platform/base/Types.h"

enum : byte {
    cmNone = 0,
    cmQM6 = 5,
    cmQM2 = 50,
    cmQM3 = 60,
    cmQM4 = 71
};

// Empty for a code that is not in the table; "unknown" for 0.
AnsiString GetCameraModelName(byte code);
// Four hexadecimal digits, or empty for models without USB.
AnsiString GetUsbProductId(byte code);
// major * 1000000 + minor * 1000 + build from the model's version file in
// "<ProgramFolder>Firmware/", when it and the firmware image both exist;
// 0 for anything unusable. Never raises.
int GetFirmwareFileVersion(byte code);
// The full name of the model's firmware file beside the program that keeps
// GetFirmwareFileVersion at 0: its version file when that is missing or
// holds no version, else its image when that is missing; empty when both
// are there.
AnsiString FirmwareFileFault(byte code);
// The full name of the model's firmware image beside the program.
AnsiString FirmwareImageFile(byte code);

// Version code major * 100 + minor as "2.03"; empty for 0x7FFFFFFF.
AnsiString VersionCodeToText(int code);
// Version number as "1.6.12"; empty for 0x7FFFFFFF.
AnsiString VersionNumberToText(int n);

bool HasDeviceSettings(byte code);
bool HasSDCard(byte code);
bool HasCursors(byte code);
bool HasLaser(byte code);
bool HasAveraging(byte code);
bool HasDigitalIO(byte code);
bool HasRemoteControl(byte code);
bool HasDisplaySettings(byte code);
bool HasPhotoCamera(byte code);
bool HasImageSource(byte code);
bool HasIlluminator(byte code);
bool HasAlarms(byte code);
bool HasSounds(byte code);
bool HasNetwork(byte code);
bool RequestsFrames(byte code);
bool IsModelQM2(byte code);
