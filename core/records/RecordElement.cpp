#include "core/records/RecordElement.h"

#include "core/records/RecordFactory.h"
#include "core/tags/LoadReport.h"

bool ReadRecordPart(VTagObject& reader, const byte* element, const byte* part, std::uint32_t tag)
{
    const int before = DroppedSoFar();
    const bool read = reader.ReadTag(part);
    if (part && (!read || DroppedSoFar() != before)) MarkDamagedChild(element, part);
    if (read) return true;
    if (!part) return false;
    if (DroppedSoFar() == before)
        ReportDamagedPart(tag);
    else
        NameDamagedPart(tag);
    return false;
}

bool ReadRecordInfoOf(const byte* element, VRecordInfo& info, std::uint16_t type)
{
    const byte* e = element && TagGetId(element) == Tag::RECORD ? FindSalvagedPart(element, Tag::RECORDINFO) : nullptr;
    // The kinds read through here have no record-level salvage of their own.
    if (e) AccountForChildren(element);
    // An info that names no stored kind was given its kind by the parts
    // its item holds (CreateRecordFromTag); one that names another is
    // another make's.
    const bool ok = e && info.ReadTag(e) &&
                    (info.Type == type || (info.Type != rtQuirnOld && !IsStoredRecordType(info.Type)));
    // A refused record still names its own class.
    info.Type = type;
    return ok;
}
