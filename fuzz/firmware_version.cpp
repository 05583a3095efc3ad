// Firmware version files beside the program ("A.B.C" text) as every camera
// link reads them: the number read for each model's file, and for a number
// whose parts fit, the same number again from the text the program shows.
#include <cstdint>
#include <string>

#include "core/device/CameraModels.h"
#include "core/text/Globals.h"
#include "fuzz/FuzzFiles.h"

namespace {

const byte kModels[] = {cmNone, cmQM6, cmQM2, cmQM3, cmQM4};
const char* const kFiles[] = {"image", "braqcamqm3", "braqcamqm4"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::Setup();
    ProgramFolder = fuzzfiles::Folder();
    ForceDirectories(fuzzfiles::Path("Firmware"));
    // The images need only be there.
    fuzzfiles::WriteInput("Firmware/image.bin", nullptr, 0);
    fuzzfiles::WriteInput("Firmware/braqcamqm3.ldr", nullptr, 0);
    fuzzfiles::WriteInput("Firmware/braqcamqm4.ldr", nullptr, 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    for (const char* file : kFiles) fuzzfiles::WriteInput(std::string("Firmware/") + file + ".ver", data, size);
    for (byte model : kModels) {
        const int version = GetFirmwareFileVersion(model);
        if (version <= 0 || version % 1000000 / 1000 >= 1000) continue;
        const std::string text = VersionNumberToText(version);
        fuzzfiles::WriteInput(std::string("Firmware/") + kFiles[0] + ".ver",
                              reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
        fuzzfiles::Check(GetFirmwareFileVersion(cmNone) == version);
        fuzzfiles::WriteInput(std::string("Firmware/") + kFiles[0] + ".ver", data, size);
    }
    return 0;
}
