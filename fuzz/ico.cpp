// Icon files from anywhere: decoding must stay inside the bytes, and a
// decoded image must have the pixels its size says, within the size limit.
#include <cstdint>
#include <cstdlib>

#include "core/records/IconFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TBmpImage image;
    if (!DecodeIco(data, size, image)) {
        if (!image.Pixels.empty()) std::abort();
        return 0;
    }
    if (image.Width <= 0 || image.Height <= 0 || image.Width > IcoMaxSide || image.Height > IcoMaxSide ||
        image.Pixels.size() != std::size_t(image.Width) * std::size_t(image.Height))
        std::abort();
    for (std::uint32_t p : image.Pixels)
        if (p > 0xFFFFFF) std::abort();
    return 0;
}
