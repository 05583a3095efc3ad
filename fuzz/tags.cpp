// Arbitrary bytes through the element stream reader, the bounded walkers,
// the record-info reader and writer and the record factory.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/RecordFactory.h"
#include "core/RecordInfo.h"
#include "core/TagDateTime.h"
#include "core/TagElement.h"
#include "core/TagStream.h"
#include "core/Tags.h"
#include "platform/base/Clock.h"

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

// Every child the walkers hand out lies wholly inside its parent.
void Walk(const byte* parent, int depth)
{
    const std::uint64_t parentLength = TagGetLength(parent);
    int count = 0;
    for (const byte* c = TagNextChild(parent, nullptr); c; c = TagNextChild(parent, c)) {
        const std::uint64_t offset = std::uint64_t(c - parent);
        Check(offset >= 8 && TagGetLength(c) >= 8 && offset + TagGetLength(c) <= parentLength);
        Check(TagGetPayloadLength(c) >= 0);
        volatile std::uint32_t word = TagGetU32(c);
        volatile double when = TagGetDateTime(c);
        volatile char first = TagName(TagGetId(c))[0];
        (void)word, (void)when, (void)first;
        Check(++count <= int(parentLength / 8));
        if (depth < 64)
            Walk(c, depth + 1);
    }
}

void RecordInfoRoundTrip(const byte* element)
{
    VRecordInfo info;
    if (!info.ReadTag(element))
        return;
    std::vector<byte> first(std::size_t(info.GetTagSize()));
    Check(info.MakeTag(first.data(), int(first.size())) == int(first.size()));
    VRecordInfo again;
    Check(again.ReadTag(first.data()));
    std::vector<byte> second(std::size_t(again.GetTagSize()));
    Check(again.MakeTag(second.data(), int(second.size())) == int(second.size()));
    Check(first == second);
}

void Exercise(const byte* element)
{
    Walk(element, 0);
    const std::uint32_t wanted = TagGetPayloadLength(element) >= 4 ? TagLoadU32(element + 8) : 0;
    TagFindChild(element, wanted, true);
    TagFindChild(element, wanted, false);
    std::uint16_t type = 0;
    std::unique_ptr<VRecord> record = CreateRecordFromTag(element, &type);
    if (record)
        GetRecordTagSize(record.get());
    RecordInfoRoundTrip(element);
    RecordInfoRoundTrip(TagFindChild(element, Tag::RECORDINFO, true));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static ManualClock clock;
    clock.now = 45000.5;
    SetClockSource(&clock);

    TMemoryStream stream;
    stream.Write(data, int(size));
    stream.SetPosition(0);
    ReadProjectSignature(&stream);
    stream.SetPosition(0);
    while (byte* element = ReadTagFromStream(&stream)) {
        Check(TagGetLength(element) >= 8);
        Exercise(element);
        TagFree(element);
    }

    // In place, in a buffer of exactly the input's size so that any read
    // past it is caught.
    std::unique_ptr<byte[]> copy(new byte[size ? size : 1]);
    if (size)
        std::memcpy(copy.get(), data, size);
    if (TagFitsBuffer(copy.get(), size))
        Exercise(copy.get());
    return 0;
}
