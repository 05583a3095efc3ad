/*
 * Reads and writes a record whose only content beyond the common record information is a file path
 * in a fixed-size field, which makes the link part the same length for any path.
 */
#include "core/records/FileLinkRecord.h"

#include "core/records/RecordElement.h"
#include "core/tags/LoadReport.h"
#include "core/tags/Tags.h"

namespace {

// The LINK header, the LNK_FILENAME header and the field: 8 + 8 + 1024 = 1040 bytes.
constexpr int kLinkSize = 8 + 8 + FileLinkNameSize;

}  // namespace

void VFileLinkRecord::Clear()
{
    FileName.Clear();
    Info.Type = rtFileLink;
}

bool VFileLinkRecord::ReadTag(const byte* element)
{
    Clear();
    VNeededParts need;
    const byte* link = need(element, Tag::LINK);
    if (!ReadRecordInfoOf(element, Info, rtFileLink)) return false;
    const byte* name = link ? FindSalvagedPart(link, Tag::LNK_FILENAME) : nullptr;
    AccountForChildren(link);
    if (need.Refused()) return false;
    // Set only after the refusal test, so a refused element leaves the path empty.
    if (name) FileName.SetFromPayload(name);
    return true;
}

int VFileLinkRecord::GetTagSize() const { return 8 + Info.GetTagSize() + kLinkSize; }

int VFileLinkRecord::MakeTag(byte* dest, int room) const
{
    const int size = GetTagSize();
    if (!TagRoomFor(dest, room, size)) return 0;
    TagWriter w(dest, room);
    BeginRecordElement(w, size, Info)
        .Header(Tag::LINK, kLinkSize)
        .Blob(Tag::LNK_FILENAME, FileName.Data, FileLinkNameSize);
    return w.Finish(size, "ERROR: VFileLinkRecord::MakeTag()");
}
