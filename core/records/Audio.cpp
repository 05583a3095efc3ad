/*
 * Holds a sound clip and converts it to and from an element with an information part and a data
 * part. Samples are halved on writing and doubled on reading, so a saved clip comes back with even
 * values. GetTagSize must agree with what MakeTag writes, which MakeTag checks at its end.
 */
#include "core/records/Audio.h"

#include "core/tags/LoadReport.h"
#include "core/tags/TagElement.h"
#include "core/tags/TagWriter.h"
#include "core/tags/Tags.h"
#include "platform/base/Exception.h"

using namespace Tag;

namespace {

// An 8-byte header and the 12-byte sample rate element.
constexpr int InfoTagSize = 20;

}  // namespace

void VAudio::Clear()
{
    SampleRate = 0;
    Samples.clear();
    Samples.shrink_to_fit();
}

int VAudio::GetSize() const { return int(sizeof(VAudio)) + 2 * GetSampleCount(); }

int VAudio::GetTagSize() const { return HasSamples() ? 8 + InfoTagSize + 8 + 2 * GetSampleCount() : 0; }

bool VAudio::ReadTag(const byte* elem)
{
    Clear();
    if (elem == nullptr || TagGetId(elem) != AUDIO) return false;
    const byte* info = FindSalvagedPart(elem, AUDIOINFO);
    const byte* data = FindSalvagedPart(elem, AUDIODATA);
    if (info == nullptr || data == nullptr) return false;
    if (const byte* e = FindSalvagedPart(info, AI_SAMPLERATE)) SampleRate = std::int32_t(TagGetU32(e));
    // An odd last byte is dropped by the division.
    int count = TagGetPayloadLength(data) / 2;
    const byte* p = TagGetPayload(data);
    Samples.resize(std::size_t(count));
    for (int i = 0; i < count; ++i) Samples[std::size_t(i)] = DecodeSample(TagLoadU16(p + 2 * i));
    AccountForChildren(info);
    AccountForChildren(elem);
    return true;
}

int VAudio::MakeTag(byte* dest, int room) const
{
    const int size = GetTagSize();
    if (!TagRoomFor(dest, room, size)) return 0;
    TagWriter w(dest, room);
    w.Header(AUDIO, std::uint32_t(size))
        .Header(AUDIOINFO, InfoTagSize)
        .I32(AI_SAMPLERATE, SampleRate)
        .Header(AUDIODATA, std::uint32_t(8 + 2 * GetSampleCount()));
    // Two bytes a sample, no padding.
    int n = w.Written();
    if (n + 2 * GetSampleCount() == size) {
        for (std::int16_t s : Samples) {
            // Sample -3 is stored as 0x7FFE and reads back as -4.
            TagStoreU16(dest + n, EncodeSample(s));
            n += 2;
        }
    }
    // A disagreement with GetTagSize ends here, before a wrong length is returned.
    if (n != size) throw Exception("ERROR: VAudio::MakeTag()");
    return n;
}
