#include "core/records/RecordElement.h"

#include "core/tags/LoadReport.h"

bool ReadRecordInfoOf(const byte* element, VRecordInfo& info, std::uint16_t type)
{
    const byte* e = element && TagGetId(element) == Tag::RECORD ? FindSalvagedPart(element, Tag::RECORDINFO) : nullptr;
    // The kinds read through here have no record-level salvage of their own.
    if (e) CheckChildrenWhole(element);
    const bool ok = e && info.ReadTag(e) && info.Type == type;
    // A refused record still names its own class.
    info.Type = type;
    return ok;
}
