// Writes the seed corpora of the dalvex fuzz targets:
// quirn_dalvex_fuzz_seeds <corpus folder> (fuzz/corpus). dalvex_protocol
// gets one element per protocol record the module sends, each behind the
// byte that picks its container; dalvex_framing gets byte streams of framed
// and raw messages behind the three bytes that set up the receiver.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dalvex/Framing.h"
#include "dalvex/ProtocolRecords.h"
#include "dalvex/ProtocolTags.h"
#include "fuzz/DalvexContainers.h"
#include "platform/base/Files.h"

using namespace dalvex;

namespace {

// The element a writer made, released.
std::string Taken(byte* element)
{
    if (!element) return {};
    // The bytes are copied out before TagFree gives up the element's memory, so the caller is left
    // with nothing to release.
    std::string bytes(reinterpret_cast<const char*>(element), TagGetLength(element));
    TagFree(element);
    return bytes;
}

// Creates the folder when needed. An empty string counts as a failure like a write that did not
// succeed, so a seed that could not be built is reported instead of leaving an empty file.
bool Put(const std::string& folder, const std::string& name, const std::string& bytes)
{
    ForceDirectories(folder);
    if (!bytes.empty() && WriteFileReplacing(folder + "/" + name, bytes)) return true;
    std::fprintf(stderr, "cannot write %s/%s\n", folder.c_str(), name.c_str());
    return false;
}

// Puts the position of the element's tag in kFuzzContainers in front of it: a tag found at index 2
// gives the byte 2, then the element. A tag not in the table gives an empty string, which Put
// reports. The byte depends on the table's order, so after a change to that order the seeds must
// be written again.
std::string Picked(const std::string& element)
{
    const std::uint32_t tag = TagLoadU32(reinterpret_cast<const byte*>(element.data()));
    for (std::size_t i = 0; i < std::size(kFuzzContainers); ++i)
        if (kFuzzContainers[i] == tag) return std::string(1, char(i)) + element;
    return {};
}

// Header, payload and trailer in one buffer of exactly their size. The checksum covers the payload
// alone, not the header.
std::string Framed(const std::string& payload)
{
    std::string frame(kFrameHeadSize + payload.size() + kFrameTrailerSize, '\0');
    auto* p = reinterpret_cast<std::uint8_t*>(frame.data());
    PutFrameHeader(p, std::uint32_t(payload.size()));
    std::memcpy(p + kFrameHeadSize, payload.data(), payload.size());
    PutFrameTrailer(p + kFrameHeadSize + payload.size(),
                    CalcChecksum(reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size()));
    return frame;
}

// Raw or framed (bit 0), exact reads (bit 1), reads of up to maxRead bytes,
// a receive buffer of 16 + 8 x capacityEighths bytes.
std::string Setup(bool raw, bool exact, int maxRead, int capacityEighths)
{
    // maxRead is stored less one, so that 1 to 256 fits a byte. Setup(true, false, 64, 1) gives
    // the bytes 1, 63 and 1: raw, reads of up to 64 bytes, a buffer of 24.
    return {char((raw ? 1 : 0) | (exact ? 2 : 0)), char(maxRead - 1), char(capacityEighths)};
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const std::string protocol = std::string(argv[1]) + "/dalvex_protocol";
    const std::string framing = std::string(argv[1]) + "/dalvex_framing";
    bool ok = true;

    DeviceInfoRecord info;
    info.deviceType = 71;
    info.deviceSerial = 123456;
    // The address begins with a zero byte, so it is copied by length and not as a string.
    std::memcpy(info.macAddress, "\x00\x11\x22\x33\x44\x55\x66\x77", 8);
    const std::string deviceInfo = Taken(MakeDeviceInfo(&info));
    DeviceStateRecord state;
    state.tFpa = 3012;
    InterfacesRecord interfaces;
    interfaces.usbEnabled = true;
    interfaces.frameRate = 50;
    BadPixelsRecord bad;
    bad.pixels = {{1, 2}, {639, 479}};
    TextObjectRecord text;
    text.visible = true;
    std::strcpy(text.text, "Hello");
    GraphicsRecord graphics;
    graphics.width = 16;
    graphics.height = 2;
    graphics.data.assign(4, 0x5A);
    ScreenRecord screen;
    screen.width = 3;
    screen.height = 2;
    screen.data = {1, 2, 3, 4, 5, 6};
    PaletteRecord palette;
    // The cast wraps at 256, so the values run from 0 to 255 three times over.
    for (int i = 0; i < 768; ++i) palette.colors[i] = std::uint8_t(i);
    RawImageRecord raw;
    raw.width = 3;
    raw.height = 2;
    raw.data = {0, 1, 0x8000, 0xFFFF, 16383, 7};
    SdSaveParamsRecord sd{4, 1000};
    const std::pair<const char*, std::string> elements[] = {
        {"deviceinfo", deviceInfo},
        {"devicestate", Taken(MakeDeviceState(&state))},
        {"interfaces", Taken(MakeInterfaces(&interfaces))},
        {"badpixels", Taken(MakeBadPixels(&bad))},
        {"textobject", Taken(MakeTextObject(&text))},
        {"graphics", Taken(MakeGraphics(&graphics))},
        {"screen", Taken(MakeScreen(&screen))},
        {"palette", Taken(MakePalette(&palette))},
        {"rawimage", Taken(MakeRawImage(&raw))},
        {"sdsaveparams", Taken(MakeSdSaveParams(&sd))},
    };
    // The right side of &= is always evaluated, so one failed seed does not keep the others from
    // being written; it only turns the exit code to 1.
    for (const auto& [name, element] : elements) ok &= Put(protocol, name, Picked(element));

    // Index 5 is the graphics row above and has to follow it when rows are added or moved. The
    // framing seeds take elements without the container byte.
    const std::string graphicsElement = elements[5].second;
    ok &= Put(framing, "framed", Setup(false, false, 64, 40) + Framed(deviceInfo) + Framed(graphicsElement));
    ok &= Put(framing, "framed_after_noise", Setup(false, true, 7, 20) + "\x01\xFF\xFF\x00" + Framed(deviceInfo));
    // A buffer of 16 + 8 x 2 = 32 bytes, with a frame of only four payload bytes after the long
    // one.
    ok &= Put(framing, "framed_too_long", Setup(false, false, 33, 2) + Framed(deviceInfo) + Framed(std::string(4, 'x')));
    ok &= Put(framing, "raw", Setup(true, false, 64, 40) + deviceInfo + graphicsElement);
    ok &= Put(framing, "raw_exact", Setup(true, true, 5, 16) + deviceInfo + deviceInfo);
    ok &= Put(framing, "raw_too_long", Setup(true, false, 64, 1) + graphicsElement + deviceInfo);
    return ok ? 0 : 1;
}
