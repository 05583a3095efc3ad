/*
 * Turns plain-text and rich-text records into tagged elements and back. Both readers reset the
 * record first, look up the text container with its info and data parts, and then take over
 * whatever fields are present, so a missing colour keeps its default. Both writers compute the
 * full element size up front and use it for the room check, the record element and the final
 * check. GetTagSize and MakeTag must therefore change together.
 */
#include "core/records/TextRecords.h"

#include <algorithm>

#include "core/records/RecordElement.h"
#include "core/tags/LoadReport.h"
#include "core/tags/Tags.h"

using namespace Tag;

namespace {

const byte* Child(const byte* parent, std::uint32_t tag) { return FindSalvagedPart(parent, tag); }

// The text info and data containers hold two colour words (or colour and
// size) in a 32-byte element, then the data blob.
constexpr int kInfoSize = 8 + 12 + 12;

// Rounds a byte count up to a multiple of 4: 5 becomes 8, 8 stays 8 and 0 stays 0.
int RoundUpToWord(int n) { return (n + 3) / 4 * 4; }

}  // namespace

void VPlainTextRecord::Clear()
{
    FontColor = 0x000000;
    BackColor = 0xFFFFFF;
    Text.Clear();
    Info.Type = rtPlainText;
}

bool VPlainTextRecord::ReadTag(const byte* element)
{
    Clear();
    VNeededParts need;
    const byte* text = need(element, PLAINTEXT);
    const byte* info = need(text, PLAINTEXTINFO);
    const byte* data = need(text, PLAINTEXTDATA);
    AccountForChildren(text);
    if (!ReadRecordInfoOf(element, Info, rtPlainText)) return false;
    if (const byte* e = info ? Child(info, PTI_FONTCOLOR) : nullptr) FontColor = TagGetU32(e);
    if (const byte* e = info ? Child(info, PTI_BACKCOLOR) : nullptr) BackColor = TagGetU32(e);
    AccountForChildren(info);
    // Checked only after the colours are read, so a refused record can carry stored colours but
    // has no text.
    if (need.Refused()) return false;
    // A record whose data part is absent without a refusal is accepted with empty text.
    if (data) Text.SetFromPayload(data);
    return true;
}

int VPlainTextRecord::GetSize() const { return int(sizeof(*this) + Info.Name.HeapSize() + Text.HeapSize()); }

int VPlainTextRecord::StoredTextSize() const { return RoundUpToWord(int(Text.Length())); }

// The 56 bytes are the 8-byte headers of the record, text container and data, plus the 32-byte
// info element.
int VPlainTextRecord::GetTagSize() const { return Info.GetTagSize() + 56 + StoredTextSize(); }

int VPlainTextRecord::MakeTag(byte* dest, int room) const
{
    const int size = GetTagSize();
    // Returns 0 before the writer exists, so nothing is written when the element doesn't fit.
    if (!TagRoomFor(dest, room, size)) return 0;
    const int stored = StoredTextSize();
    TagWriter w(dest, room);
    BeginRecordElement(w, size, Info)
        .Header(PLAINTEXT, std::uint32_t(8 + kInfoSize + 8 + stored))
        .Header(PLAINTEXTINFO, kInfoSize)
        .U32(PTI_FONTCOLOR, FontColor)
        .U32(PTI_BACKCOLOR, BackColor)
        .Padded(PLAINTEXTDATA, Text.Data(), int(Text.Length()), stored);
    return w.Finish(size, "ERROR: VPlainTextRecord::MakeTag()");
}

void VRichTextRecord::Clear()
{
    BackColor = 0xFFFFFF;
    DataSize = 0;
    // Swapping with an empty string gives up the old buffer, whose capacity GetSize would
    // otherwise go on counting.
    std::string().swap(Data);
    Info.Type = rtRichText;
}

bool VRichTextRecord::ReadTag(const byte* element)
{
    Clear();
    VNeededParts need;
    const byte* text = need(element, RICHTEXT);
    const byte* info = need(text, RICHTEXTINFO);
    const byte* data = need(text, RICHTEXTDATA);
    AccountForChildren(text);
    if (!ReadRecordInfoOf(element, Info, rtRichText)) return false;
    if (const byte* e = info ? Child(info, RTI_BACKCOLOR) : nullptr) BackColor = TagGetU32(e);
    const byte* size = info ? Child(info, RTI_DATASIZE) : nullptr;
    AccountForChildren(info);
    if (need.Refused()) return false;
    if (!data) return true;
    // The data element holds the document padded to a whole word; a size
    // field that is missing or runs past it is taken from the data: its
    // length less the zeros of the padding.
    const int stored = TagGetPayloadLength(data);
    // A missing size becomes -1, and a stored value above INT32_MAX turns negative too; both go to
    // the branch that derives the length from the data.
    const std::int32_t said = size ? std::int32_t(TagGetU32(size)) : -1;
    if (said >= 0 && said <= std::min(stored, RichTextSize)) {
        DataSize = said;
    } else {
        const byte* payload = TagGetPayload(data);
        int length = std::min(stored, RichTextSize);
        // Padding to a word adds at most three zeros, so no more are removed: 8 stored bytes
        // ending in three zeros give a length of 5. Zeros that end the document itself can't be
        // told from padding and go as well.
        for (int padding = 0; padding < 3 && length > 0 && payload[length - 1] == 0; ++padding) --length;
        DataSize = length;
        if (info) MendDamagedPart(RTI_DATASIZE, 9924279);
    }
    // Either branch keeps DataSize within the stored payload, so this copy can't read beyond it.
    if (DataSize > 0) Data.assign(reinterpret_cast<const char*>(TagGetPayload(data)), std::size_t(DataSize));
    return true;
}

// DataSize is a public field, so size, writer and GetData all go through this: -1 counts as 0 and
// 70000 as 65536.
int VRichTextRecord::ClampedDataSize() const { return std::clamp(DataSize, 0, RichTextSize); }

int VRichTextRecord::GetSize() const { return int(sizeof(*this) + Info.Name.HeapSize() + Data.capacity()); }

int VRichTextRecord::GetTagSize() const { return Info.GetTagSize() + 56 + RoundUpToWord(ClampedDataSize()); }

int VRichTextRecord::MakeTag(byte* dest, int room) const
{
    const int size = GetTagSize();
    if (!TagRoomFor(dest, room, size)) return 0;
    // The stored length follows DataSize, not the bytes held: with DataSize 10 and 6 bytes in
    // Data, 6 are copied and the field is 12 long.
    const int stored = RoundUpToWord(ClampedDataSize());
    TagWriter w(dest, room);
    BeginRecordElement(w, size, Info)
        .Header(RICHTEXT, std::uint32_t(8 + kInfoSize + 8 + stored))
        .Header(RICHTEXTINFO, kInfoSize)
        .U32(RTI_BACKCOLOR, BackColor)
        .I32(RTI_DATASIZE, ClampedDataSize())
        .Padded(RICHTEXTDATA, Data.data(), std::min(int(Data.size()), ClampedDataSize()), stored);
    return w.Finish(size, "ERROR: VRichTextRecord::MakeTag()");
}

std::string VRichTextRecord::GetData() const
{
    // Cuts surplus bytes first, then the resize supplies zeros for those Data lacks, so the result
    // has exactly the clamped length.
    std::string document = Data.substr(0, std::size_t(ClampedDataSize()));
    document.resize(std::size_t(ClampedDataSize()), '\0');
    return document;
}

void VRichTextRecord::SetData(const std::string& document)
{
    Data = document.substr(0, std::size_t(RichTextSize));
    DataSize = int(Data.size());
}
