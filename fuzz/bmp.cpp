// Bitmap files from anywhere: decoding must stay inside the bytes, and a
// decoded image must survive a 24-bit write and read unchanged.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/base/Bmp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TBmpImage image;
    if (!DecodeBmp(data, size, image)) return 0;
    if (image.Pixels.size() != std::size_t(image.Width) * std::size_t(image.Height)) std::abort();
    std::vector<std::uint8_t> out;
    if (!EncodeBmp(image, 24, out)) std::abort();
    TBmpImage back;
    if (!DecodeBmp(out.data(), out.size(), back) || back.Pixels != image.Pixels) std::abort();
    return 0;
}
