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

const VTagObject* ElementSide(const VRecord* record)
{
    if (!record || !IsStoredRecordType(record->Info.Type)) return nullptr;
    return dynamic_cast<const VTagObject*>(record);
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
    // The writer begins every info with its kind: a kind leaf found
    // elsewhere (tags exchanged) stands in another part's place, and its
    // value is that part's, no kind.
    if (typeElement && TagLoadU32(info + TagHeaderSize) != Tag::RI_TYPE) typeElement = nullptr;
    // A type element too short for its word names no kind.
    const std::uint16_t code =
        typeElement && TagGetLength(typeElement) >= 12 ? std::uint16_t(TagGetU32(typeElement)) : std::uint16_t(rtNone);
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
