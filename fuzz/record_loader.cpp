// The project load's item reader, differentially: every element of the input
// read part by part (whatever its size) must give the record, the damage
// counts and the end position that reading the whole element gives, both
// as a sound item is read and as an item within the bytes the census gave
// it.
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/project/RecordLoader.h"
#include "core/records/RecordFactory.h"
#include "core/tags/LoadReport.h"
#include "fuzz/FuzzFiles.h"

namespace {

struct Outcome {
    bool record = false, cut = false;
    bool damaged = false;
    int recovered = 0;
    std::vector<byte> bytes;
    TLoadReport::Counts counts;
    std::int64_t position = 0;
};

bool operator==(const TLoadReport::Counts& a, const TLoadReport::Counts& b)
{
    return a.Dropped == b.Dropped && a.FramesLost == b.FramesLost && a.Mended == b.Mended &&
           a.FramesPutBack == b.FramesPutBack && a.ItemsPutBack == b.ItemsPutBack;
}

Outcome Read(TMemoryStream& input, std::uint32_t streamFrom, bool soundOnly)
{
    Outcome o;
    TLoadReport report;
    VRecordLoad load = LoadRecordFromStream(&input, {}, streamFrom, soundOnly);
    o.record = load.Record != nullptr;
    o.cut = load.Cut;
    o.damaged = load.Damaged;
    o.recovered = load.RecoveredFrames;
    o.counts = report.Tally();
    o.position = input.Position();
    if (!load.Record) return o;
    o.bytes.resize(std::size_t(GetRecordTagSize(load.Record.get())));
    if (!o.bytes.empty()) MakeRecordTag(load.Record.get(), o.bytes.data(), int(o.bytes.size()));
    return o;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::Setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A project file's signature is passed over; the elements follow.
    const std::size_t skip = size >= 8 && std::memcmp(data, "BRAQ", 4) == 0 ? 8 : 0;
    TMemoryStream input;
    if (size > skip) input.Write(data + skip, int(size - skip));
    for (const bool soundOnly : {true, false})
        for (std::int64_t at = 0; at < input.Size();) {
            // Whole elements only, then part by part whatever the size.
            input.SetPosition(at);
            const Outcome whole = Read(input, UINT32_MAX, soundOnly);
            input.SetPosition(at);
            const Outcome streamed = Read(input, 0, soundOnly);
            fuzzfiles::Check(streamed.record == whole.record && streamed.cut == whole.cut &&
                             streamed.damaged == whole.damaged && streamed.counts == whole.counts &&
                             streamed.bytes == whole.bytes && streamed.recovered == whole.recovered);
            if (!whole.record) break;
            fuzzfiles::Check(streamed.position == whole.position);
            at = whole.position;
        }
    return 0;
}
