/*
 * Converts a memory card's file list between tagged elements and objects. Reading clears the
 * target first, so a refused element leaves the list empty, and each file element goes through the
 * entry's own reader before a copy is stored. Writing computes the size up front and checks it
 * against the room before the first byte is written.
 */
#include "core/device/SDFilesList.h"

#include <algorithm>
#include <cstring>

#include "core/tags/LoadReport.h"
#include "core/tags/TagDateTime.h"
#include "core/tags/TagElement.h"
#include "core/tags/TagWriter.h"
#include "core/tags/Tags.h"

using namespace Tag;

void VSDFileInfo::Clear()
{
    Name.Clear();
    Size = 0;
    DateTime = 0;
}

bool VSDFileInfo::ReadTag(const byte* element)
{
    Clear();
    if (element == nullptr || TagGetId(element) != SD_FILEINFO) return false;
    if (const byte* e = TagFindChild(element, SDFI_NAME, false)) {
        // Up to the first zero byte, at most capacity - 1 bytes.
        const char* text = reinterpret_cast<const char*>(TagGetPayload(e));
        // A 16-byte leaf without a zero byte yields 15 bytes; a shorter leaf is bounded by its own
        // payload length.
        const std::size_t room = std::min<std::size_t>(std::size_t(TagGetPayloadLength(e)), Name.Capacity - 1);
        const void* zero = std::memchr(text, 0, room);
        std::memcpy(Name.Data, text, zero ? std::size_t(static_cast<const char*>(zero) - text) : room);
    }
    if (const byte* e = TagFindChild(element, SDFI_SIZE, false)) Size = TagGetU32(e);
    // A damaged date leaves the cleared one, no date.
    if (const byte* e = TagFindChild(element, SDFI_DATETIME, false); e && !TagGetDateTime(e, DateTime))
        ReportDamagedPart(SDFI_DATETIME);
    return true;
}

int VSDFileInfo::MakeTag(byte* dest, int room) const
{
    if (!TagRoomFor(dest, room, TagSize)) return 0;
    TagWriter w(dest, room);
    // The 60 bytes are 8 for the outer header, 24 for the name, 12 for the size and 16 for the
    // date, each leaf counted with its own 8-byte header.
    w.Header(SD_FILEINFO, TagSize)
        .Blob(SDFI_NAME, Name.Data, int(Name.Capacity))
        .U32(SDFI_SIZE, Size)
        .DateTime(SDFI_DATETIME, DateTime);
    return w.Finish(TagSize, "ERROR: VSDFileInfo::MakeTag()");
}

void VSDFilesList::Clear()
{
    while (!files_.empty()) files_.pop_back();
}

bool VSDFilesList::ReadTag(const byte* element)
{
    Clear();
    if (element == nullptr || TagGetId(element) != SD_FILESLIST) return false;
    VSDFileInfo file;
    // One object serves every child: its ReadTag clears it first and Add stores a copy, so nothing
    // carries over from the previous file.
    for (const byte* c = TagNextChild(element, nullptr); c && GetCount() < MaxFiles; c = TagNextChild(element, c))
        if (TagGetId(c) == SD_FILEINFO && file.ReadTag(c)) Add(file);
    return true;
}

int VSDFilesList::MakeTag(byte* dest, int room) const
{
    const int size = GetTagSize();
    if (!TagRoomFor(dest, room, size)) return 0;
    TagWriter w(dest, room);
    w.Header(SD_FILESLIST, std::uint32_t(size));
    for (const auto& f : files_) w.Object(*f);
    return w.Finish(size, "ERROR: VSDFilesList::MakeTag()");
}

VSDFileInfo* VSDFilesList::GetFile(int index)
{
    return index >= 0 && index < GetCount() ? files_[std::size_t(index)].get() : nullptr;
}

const VSDFileInfo* VSDFilesList::GetFile(int index) const
{
    return index >= 0 && index < GetCount() ? files_[std::size_t(index)].get() : nullptr;
}

bool VSDFilesList::Add(const VSDFileInfo& file)
{
    // The cap keeps 8 + 60 x count, the length GetTagSize returns, within an int.
    if (GetCount() >= MaxFiles) return false;
    files_.push_back(std::make_unique<VSDFileInfo>(file));
    return true;
}
