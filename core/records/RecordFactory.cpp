#include "core/records/RecordFactory.h"

#include "core/records/FileLinkRecord.h"
#include "core/records/ProjectRecord.h"
#include "core/records/QuirnRecord.h"
#include "core/records/TextRecords.h"
#include "core/tags/LoadReport.h"
#include "core/tags/Tags.h"

namespace {

// The record of a kind read from element; null for a kind that is not
// stored or a record that fails to read.
std::unique_ptr<VRecord> ReadRecordOfType(std::uint16_t type, const byte* element)
{
    switch (type) {
    case rtProject: return ReadNewRecord<VProjectRecord>(element);
    case rtQuirnOld:
    case rtQuirn: return ReadNewRecord<VQuirnRecord>(element);
    case rtPlainText: return ReadNewRecord<VPlainTextRecord>(element);
    case rtRichText: return ReadNewRecord<VRichTextRecord>(element);
    case rtFileLink: return ReadNewRecord<VFileLinkRecord>(element);
    case rtFolder: return ReadNewRecord<VFolderRecord>(element);
    default: return nullptr;
    }
}

// The kind of an item whose kind leaf is gone or names no stored kind,
// from the parts it holds: a text part makes a note, rich text a rich text
// note, a link part a link; an item of nothing but its info is the project
// at level 0 and a folder below it or where its level is gone too and
// its name, date or parameters are left (the load takes a folder at level 0
// before any project for the project). An item with frames is left to the thermogram's own
// recovery.
std::uint16_t KindFromParts(const byte* element, const byte* info)
{
    if (FindSalvagedPart(element, Tag::FRAMESLIST)) return rtNone;
    if (FindSalvagedPart(element, Tag::PLAINTEXT)) return rtPlainText;
    if (FindSalvagedPart(element, Tag::RICHTEXT)) return rtRichText;
    if (FindSalvagedPart(element, Tag::LINK)) return rtFileLink;
    // Nothing after the info but its padding: anything else may be the
    // rest of a thermogram whose list was hit.
    const std::uint32_t after = std::uint32_t(info - element) + TagGetLength(info);
    if (after < TagGetLength(element) && TagGetLength(element) - after >= std::uint32_t(TagHeaderSize)) return rtNone;
    const byte* level = FindSalvagedPart(info, Tag::RI_LEVEL);
    if (level && TagGetLength(level) >= 12) return TagGetU32(level) == 0 ? rtProject : rtFolder;
    // Without its level, an item that keeps its name, date or parameters
    // is a folder; one that keeps none of them is nothing to keep.
    return FindSalvagedPart(info, Tag::RI_NAME) || FindSalvagedPart(info, Tag::RI_DATETIME) ||
                   FindSalvagedPart(info, Tag::RI_PARAMS)
               ? rtFolder
               : rtNone;
}

const VTagObject* ElementSide(const VRecord* record)
{
    return record && IsStoredRecordType(record->Info.Type) ? record : nullptr;
}

}  // namespace

bool IsStoredRecordType(std::uint16_t type)
{
    switch (type) {
    case rtProject:
    case rtQuirn:
    case rtPlainText:
    case rtRichText:
    case rtFileLink:
    case rtFolder: return true;
    default: return false;
    }
}

std::unique_ptr<VRecord> CreateRecordFromTag(const byte* element, std::uint16_t* type)
{
    if (!element || TagGetId(element) != Tag::RECORD) return nullptr;
    StartElementRead();
    const byte* info = FindSalvagedPart(element, Tag::RECORDINFO);
    const byte* typeElement = info ? FindSalvagedPart(info, Tag::RI_TYPE) : nullptr;
    // The writer begins every info with its kind, its level next: a kind
    // leaf found elsewhere (tags exchanged) stands in another part's place,
    // and its value is that part's, no kind. One that the level follows is
    // the kind with a leaf put in before it.
    const auto levelFollows = [element](const byte* leaf) {
        const std::uint64_t total = TagGetLength(element), at = std::uint64_t(leaf - element),
                            length = TagGetLength(leaf);
        return length <= total - at && total - at - length >= std::uint64_t(TagHeaderSize) &&
               TagLoadU32(leaf + length) == Tag::RI_LEVEL;
    };
    if (typeElement && TagLoadU32(info + TagHeaderSize) != Tag::RI_TYPE && !levelFollows(typeElement))
        typeElement = nullptr;
    // A type element too short for its word names no kind.
    std::uint16_t code =
        typeElement && TagGetLength(typeElement) >= 12 ? std::uint16_t(TagGetU32(typeElement)) : std::uint16_t(rtNone);
    if (info && code != rtQuirnOld && !IsStoredRecordType(code)) {
        const std::uint16_t inferred = KindFromParts(element, info);
        if (inferred != rtNone) {
            MendDamagedPart(Tag::RI_TYPE, 9920789);
            code = inferred;
        }
    }
    if (code == rtNone) return nullptr;
    std::unique_ptr<VRecord> record;
    try {
        record = ReadRecordOfType(code, element);
    } catch (...) {
        record.reset();
    }
    if (type) *type = code;
    return record;
}

int GetRecordTagSize(const VRecord* record)
{
    const VTagObject* side = ElementSide(record);
    return side ? side->GetTagSize() : 0;
}

int MakeRecordTag(const VRecord* record, byte* dest, int room)
{
    const VTagObject* side = ElementSide(record);
    return side ? side->MakeTag(dest, room) : 0;
}
