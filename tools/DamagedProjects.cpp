/*
 * Finds the places of a few elements in a saved sample project and patches their length fields to
 * make damaged copies. FindOffsets steps from record to record, then searches inside the sequence
 * and the note; Damaged works on a copy, so one set of offsets serves for many damages of the same
 * bytes. An offset of 0 means not found, which no element can have, since the signature fills the
 * first 8 bytes.
 */
#include "tools/DamagedProjects.h"

#include "core/tags/TagElement.h"
#include "core/tags/Tags.h"

namespace DamagedProjects {

namespace {

const byte* At(const std::string& bytes, std::size_t offset) { return reinterpret_cast<const byte*>(bytes.data()) + offset; }

// The length is stored 4 bytes into the element. A negative delta shortens it: 100 with -30
// becomes 70.
void AddLength(std::string& bytes, std::size_t element, std::int64_t delta)
{
    byte* length = reinterpret_cast<byte*>(bytes.data()) + element + 4;
    TagStoreU32(length, std::uint32_t(TagLoadU32(length) + delta));
}

}  // namespace

bool FindOffsets(const std::string& sample, SampleOffsets& offsets)
{
    offsets = {};
    // The items follow one another after the 8-byte signature.
    for (std::size_t i = 8; i + 8 <= sample.size();) {
        const std::uint32_t length = TagGetLength(At(sample, i));
        // A length below 8 is refused because it is shorter than the header, and 0 would keep the
        // loop in place.
        if (TagGetId(At(sample, i)) != Tag::RECORD || length < 8 || length > sample.size() - i) return false;
        offsets.Items.push_back(i);
        i += length;
    }
    if (offsets.Items.size() != 7) return false;
    const std::size_t sequence = offsets.Items[SequenceItem], note = offsets.Items[NoteItem];
    // Searches byte by byte without parsing what comes before. Asking for a FRAME right behind the
    // list's 8-byte header keeps a chance match of the first id from being taken.
    for (std::size_t i = sequence; i + 12 <= note && !offsets.SequenceList; ++i)
        if (TagGetId(At(sample, i)) == Tag::FRAMESLIST && TagGetId(At(sample, i + 8)) == Tag::FRAME)
            offsets.SequenceList = i;
    if (!offsets.SequenceList) return false;
    offsets.FrameLength = TagGetLength(At(sample, offsets.SequenceList + 8));
    for (std::size_t i = sequence; i + 8 <= offsets.SequenceList && !offsets.SequenceLevel; ++i)
        if (TagGetId(At(sample, i)) == Tag::RI_LEVEL) offsets.SequenceLevel = i;
    for (std::size_t i = note; i + 8 <= offsets.Items[NoteItem + 1] && !offsets.NoteType; ++i)
        if (TagGetId(At(sample, i)) == Tag::RI_TYPE) offsets.NoteType = i;
    return offsets.SequenceLevel != 0 && offsets.NoteType != 0;
}

std::string Damaged(const std::string& sample, const SampleOffsets& at, Damage damage, std::uint32_t amount)
{
    if (at.Items.size() != 7 || !at.SequenceList || !at.SequenceLevel || !at.NoteType || at.Items.back() >= sample.size()) return {};
    std::string bytes = sample;
    const std::size_t sequence = at.Items[SequenceItem], list = at.SequenceList;
    const std::int64_t frames = std::int64_t(amount) * at.FrameLength, half = at.FrameLength / 2;
    switch (damage) {
    case Damage::ListLength:
        TagStoreU32(reinterpret_cast<byte*>(bytes.data()) + list + 4, amount);
        break;
    case Damage::ListPastRecord:
        AddLength(bytes, list, amount);
        break;
    case Damage::RecordShort:
        AddLength(bytes, sequence, -frames);
        break;
    case Damage::RecordAndListShort:
        AddLength(bytes, sequence, -frames);
        AddLength(bytes, list, -frames);
        break;
    case Damage::RecordAndListOverNote: {
        const std::int64_t over = std::int64_t(at.Items[NoteItem + 1] - at.Items[NoteItem]) + amount;
        AddLength(bytes, sequence, over);
        AddLength(bytes, list, over);
        break;
    }
    case Damage::RecordShortInFrame:
        AddLength(bytes, sequence, -frames - half);
        break;
    case Damage::RecordAndListShortInFrame:
        AddLength(bytes, sequence, -frames - half);
        AddLength(bytes, list, -frames - half);
        break;
    case Damage::FrameOverNext:
        // The frame needs another one after it to swallow: of 5 frames, numbers 0 to 3 are
        // accepted and 4 is not.
        if (amount + 1 >= std::uint32_t((at.Items[NoteItem] - list - 8) / at.FrameLength)) return {};
        AddLength(bytes, list + 8 + std::size_t(frames), at.FrameLength);
        break;
    case Damage::RecordShortInBrokenFrame: {
        // The frame the record's new end falls in starts amount + 1 frames
        // before the sequence's end.
        const std::size_t frame = at.Items[NoteItem] - std::size_t(frames) - at.FrameLength;
        if (frame < list + 8) return {};
        AddLength(bytes, sequence, -frames - half);
        TagStoreU32(reinterpret_cast<byte*>(bytes.data()) + frame + 4, 9);
        break;
    }
    case Damage::RecordShortAndCut:
        if (amount == 0) return {};
        AddLength(bytes, sequence, -frames);
        // The note starts where the sequence ended, so this cuts the last frame in half and drops
        // all later items.
        bytes.resize(at.Items[NoteItem] - std::size_t(half));
        break;
    case Damage::LevelLengthBit:
    case Damage::TypeLengthBit: {
        if (amount > 31) return {};
        const std::size_t element = damage == Damage::LevelLengthBit ? at.SequenceLevel : at.NoteType;
        // The length is stored high byte first in bytes 4 to 7 of the element. Bit 0 is in byte 7;
        // bit 10 is bit 2 of byte 6 and changes the length by 1024.
        bytes[element + 7 - amount / 8] ^= char(1 << (amount % 8));
        break;
    }
    }
    return bytes;
}

}  // namespace DamagedProjects
