// Camera data files as the program opens them: one thermogram read from the
// file, written as an element, read again to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/project/CameraFile.h"
#include "core/records/QuirnRecord.h"
#include "core/records/RecordFactory.h"
#include "fuzz/FuzzFiles.h"

namespace {

std::vector<byte> Element(const VRecord* record)
{
    std::vector<byte> bytes(std::size_t(GetRecordTagSize(record)));
    if (bytes.empty() || MakeRecordTag(record, bytes.data(), int(bytes.size())) != int(bytes.size())) std::abort();
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::Setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string in = fuzzfiles::WriteInput("in.qm3", data, size);
    VQuirnRecord record;
    if (!LoadCameraFile(in, &record)) return 0;
    const std::vector<byte> first = Element(&record);
    std::unique_ptr<VRecord> again = CreateRecordFromTag(first.data(), nullptr);
    if (!again || Element(again.get()) != first) std::abort();
    return 0;
}
