// Firmware images beside the program as they go to a camera module: the
// file read whole and wrapped into the FIRMWARE element, which holds the
// image and zeros up to a multiple of 4 bytes and walks as a valid element.
#include <cstdint>
#include <string>

#include "dalvex/DvxTagElement.h"
#include "dalvex/ProtocolRecords.h"
#include "dalvex/ProtocolTags.h"
#include "fuzz/FuzzFiles.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::Setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string image = fuzzfiles::ReadBack(fuzzfiles::WriteInput("image.bin", data, size));
    fuzzfiles::Check(image == std::string(reinterpret_cast<const char*>(data), size));
    byte* element = dalvex::MakeFirmware(image.data(), image.size());
    fuzzfiles::Check(element != nullptr);
    const std::size_t padded = (size + 3) & ~std::size_t(3);
    const std::size_t length = TagGetLength(element);
    fuzzfiles::Check(length == padded + 16 && TagGetId(element) == DvxTag::FIRMWARE);
    fuzzfiles::Check(DvxTagValidate(element, length));
    const byte* end = element + length;
    const byte* payload = end - padded;
    fuzzfiles::Check(std::string(reinterpret_cast<const char*>(payload), size) == image);
    for (const byte* p = payload + size; p < end; ++p) fuzzfiles::Check(*p == 0);
    TagFree(element);
    return 0;
}
