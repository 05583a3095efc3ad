// The project load's item reader, differentially: every element of the input
// read part by part (whatever its size) must give the record, the damage
// count and the end position that reading the whole element gives (ended
// before the items a damaged length swallowed).
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/project/RecordLoader.h"
#include "core/records/RecordFactory.h"
#include "core/tags/LoadReport.h"
#include "core/tags/TagStream.h"
#include "core/tags/Tags.h"
#include "fuzz/FuzzFiles.h"

namespace {

struct Outcome {
    bool record = false, cut = false;
    std::vector<byte> bytes;
    int dropped = 0;
    std::int64_t position = 0;
};

void Summarise(Outcome& o, const VRecord* record, bool cut, int dropped, std::int64_t position)
{
    o.record = record != nullptr;
    o.cut = cut;
    o.dropped = dropped;
    o.position = position;
    if (!record) return;
    o.bytes.resize(std::size_t(GetRecordTagSize(record)));
    if (!o.bytes.empty()) MakeRecordTag(record, o.bytes.data(), int(o.bytes.size()));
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
    for (std::int64_t at = 0; at < input.Size();) {
        Outcome whole, streamed;
        {
            input.SetPosition(at);
            TLoadReport report;
            byte* element = ReadTagFromStream(&input);
            std::unique_ptr<VRecord> record;
            if (element && TagGetId(element) == Tag::RECORD) {
                // It ends before the items its length swallowed; they follow.
                const std::uint32_t own = RecordOwnLength(element);
                if (own != TagGetLength(element)) {
                    ReportDroppedPart();
                    TagStoreU32(element + 4, own);
                    input.SetPosition(at + own);
                }
                record = CreateRecordFromTag(element, nullptr);
            }
            const bool cut = element == nullptr;
            TagFree(element);
            Summarise(whole, record.get(), cut, report.Dropped(), input.Position());
        }
        {
            input.SetPosition(at);
            TLoadReport report;
            VRecordLoad load = LoadRecordFromStream(&input, {}, 0);
            Summarise(streamed, load.Record.get(), load.Cut, report.Dropped(), input.Position());
        }
        fuzzfiles::Check(streamed.record == whole.record && streamed.cut == whole.cut &&
                         streamed.dropped == whole.dropped && streamed.bytes == whole.bytes);
        if (!whole.record) break;
        fuzzfiles::Check(streamed.position == whole.position);
        at = whole.position;
    }
    return 0;
}
