// Arbitrary bytes through the element stream reader, the bounded walkers,
// the record-info reader and writer, the record factory with every stored
// record kind (written back, read again and streamed), and frames with
// their pixel access and transforms.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/records/Frame.h"
#include "core/records/FramesList.h"
#include "core/records/RecordFactory.h"
#include "core/records/RecordInfo.h"
#include "core/records/RecordStream.h"
#include "core/tags/TagDateTime.h"
#include "core/tags/TagElement.h"
#include "core/tags/TagStream.h"
#include "core/tags/Tags.h"
#include "platform/base/Clock.h"

namespace {

void Check(bool ok)
{
    if (!ok) std::abort();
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
        TDateTime read = 0;
        TagGetDateTime(c, read);
        volatile double when = read;
        volatile char first = TagName(TagGetId(c))[0];
        (void)word, (void)when, (void)first;
        Check(++count <= int(parentLength / 8));
        if (depth < 64) Walk(c, depth + 1);
    }
}

void RecordInfoRoundTrip(const byte* element)
{
    VRecordInfo info;
    if (!info.ReadTag(element)) return;
    std::vector<byte> first(std::size_t(info.GetTagSize()));
    Check(info.MakeTag(first.data(), int(first.size())) == int(first.size()));
    VRecordInfo again;
    Check(again.ReadTag(first.data()));
    std::vector<byte> second(std::size_t(again.GetTagSize()));
    Check(again.MakeTag(second.data(), int(second.size())) == int(second.size()));
    Check(first == second);
}

std::vector<byte> RecordBytes(const VRecord* record)
{
    std::vector<byte> bytes(std::size_t(GetRecordTagSize(record)));
    Check(MakeRecordTag(record, bytes.data(), int(bytes.size())) == int(bytes.size()));
    return bytes;
}

// A record that reads is written whole and streamed to the same bytes, and
// those bytes read back into a record that writes them again.
void RecordRoundTrip(const VRecord* record)
{
    if (GetRecordTagSize(record) == 0) return;
    const std::vector<byte> first = RecordBytes(record);
    TMemoryStream stream;
    Check(WriteRecordToStream(&stream, record));
    Check(stream.Bytes() == first);
    std::unique_ptr<VRecord> again = CreateRecordFromTag(first.data(), nullptr);
    Check(again != nullptr);
    Check(RecordBytes(again.get()) == first);
}

void FrameRoundTrip(const VFrame& frame)
{
    std::vector<byte> bytes(std::size_t(frame.GetTagSize()));
    Check(frame.MakeTag(bytes.data(), int(bytes.size())) == int(bytes.size()));
    VFrame again;
    Check(again.ReadTag(bytes.data()));
    Check(again.Samples == frame.Samples && again.RefSamples == frame.RefSamples);
}

// A frame that reads has every sample of its window, reads its corners and
// survives every transform.
void ExerciseFrame(const byte* element)
{
    VFrame frame;
    if (!frame.ReadTag(element)) return;
    Check(frame.GetSampleCount() == frame.GetPixelCount());
    Check(frame.GetRefCount() == 0 || frame.GetRefCount() == frame.GetPixelCount());
    bool ok = false;
    for (int dy : {-1, 0, 1})
        for (int dx : {-1, 0, 1}) {
            frame.GetPixel(frame.Left + dx, frame.Top + dy, ok);
            frame.GetRefPixel(frame.Right - 1 + dx, frame.Bottom - 1 + dy, ok);
        }
    TPoint point;
    frame.GetPixelPoint(point, frame.GetPixelCount() - 1);
    FrameRoundTrip(frame);
    for (std::uint8_t kind = 1; kind <= 5; ++kind) {
        VFrame turned = frame;
        Check(turned.Transform(kind) == (kind <= 4));
        FrameRoundTrip(turned);
    }
}

void Exercise(const byte* element)
{
    Walk(element, 0);
    const std::uint32_t wanted = TagGetPayloadLength(element) >= 4 ? TagLoadU32(element + 8) : 0;
    TagFindChild(element, wanted, true);
    TagFindChild(element, wanted, false);
    std::uint16_t type = 0;
    std::unique_ptr<VRecord> record = CreateRecordFromTag(element, &type);
    if (record) RecordRoundTrip(record.get());
    ExerciseFrame(element);
    ExerciseFrame(TagFindChild(element, Tag::FRAME, true));
    VFramesList frames;
    if (frames.ReadTag(TagFindChild(element, Tag::FRAMESLIST, true)) && frames.GetCount() > 0) {
        frames.Next();
        frames.Prev();
        frames.Delete(frames.GetCurrentIndex());
        TMemoryStream stream;
        Check(frames.WriteToStream(&stream));
    }
    RecordInfoRoundTrip(element);
    RecordInfoRoundTrip(TagFindChild(element, Tag::RECORDINFO, true));
}

}  // namespace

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
    if (size) std::memcpy(copy.get(), data, size);
    if (TagFitsBuffer(copy.get(), size)) Exercise(copy.get());
    return 0;
}
