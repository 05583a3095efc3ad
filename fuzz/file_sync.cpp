// Arbitrary bytes as a found camera file whose synchronisation number the
// camera-file choice reads: the file and an in-memory copy give the same
// number, and only a file that begins with "BRAQ" can give one.
#include <cstdint>
#include <cstring>
#include <string>

#include "core/project/FileSync.h"
#include "fuzz/FuzzFiles.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::Setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string in = fuzzfiles::WriteInput("in.qm3", data, size);
    const std::int32_t fromFile = ReadFileSync(in);
    std::string copy(reinterpret_cast<const char*>(data), size);
    fuzzfiles::Check(FileSyncFromBytes(copy) == fromFile);
    if (fromFile != FileSyncNone) fuzzfiles::Check(size >= 8 && std::memcmp(data, "BRAQ", 4) == 0);
    return 0;
}
