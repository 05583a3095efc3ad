// Feeds arbitrary bytes, as one received element, to every dalvex protocol
// reader and to the element walk, validation and removal. The first byte
// picks the container tag the element claims, so every reader sees input.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "dalvex/DvxTagElement.h"
#include "dalvex/ProtocolRecords.h"
#include "dalvex/ProtocolTags.h"
#include "fuzz/DalvexContainers.h"

using namespace dalvex;

namespace {

template <class Record>
void Read(int (*reader)(Record*, const byte*, std::size_t), const byte* e, std::size_t n)
{
    auto record = std::make_unique<Record>();
    reader(record.get(), e, n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const std::uint32_t tag = kFuzzContainers[data[0] % std::size(kFuzzContainers)];
    // The element exactly as long as the input, so any over-read is caught.
    std::vector<byte> element(data + 1, data + size);
    if (element.size() >= 4) {
        TagStoreU32(element.data(), tag);
    }
    const byte* e = element.data();
    const std::size_t n = element.size();

    Read(ReadDeviceInfo, e, n);
    Read(ReadDeviceState, e, n);
    Read(ReadInterfaces, e, n);
    Read(ReadFpaParams, e, n);
    Read(ReadPowerState, e, n);
    Read(ReadImageParams, e, n);
    Read(ReadViewParams, e, n);
    Read(ReadDisplayMode, e, n);
    Read(ReadFocusParams, e, n);
    Read(ReadNucParams, e, n);
    Read(ReadBadPixels, e, n);
    Read(ReadNucTable, e, n);
    Read(ReadTextObject, e, n);
    Read(ReadGraphicObject, e, n);
    Read(ReadGraphics, e, n);
    Read(ReadScreen, e, n);
    Read(ReadPalette, e, n);
    Read(ReadWriteSettings, e, n);
    Read(ReadRawImage, e, n);
    Read(ReadNc2Image, e, n);
    Read(ReadImage, e, n);
    Read(ReadImagesList, e, n);
    Read(ReadStoredImage, e, n);
    Read(ReadSdSaveParams, e, n);

    if (DvxTagValidate(e, n)) {
        // A valid tree: a recursive find and the removal of what it finds
        // stay inside the buffer.
        const byte* found = DvxTagFindChild(e, tag ^ 0x80000000u, 1);
        if (!found) found = DvxTagFirstChild(e);
        if (found) DvxTagRemove(element.data(), found);
    }
    return 0;
}
