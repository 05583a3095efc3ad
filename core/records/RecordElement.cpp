#include "core/records/RecordElement.h"

bool ReadRecordInfoOf(const byte* element, VRecordInfo& info, std::uint16_t type)
{
    const byte* e = element && TagGetId(element) == Tag::RECORD ? TagFindChild(element, Tag::RECORDINFO, false)
                                                                : nullptr;
    const bool ok = e && info.ReadTag(e) && info.Type == type;
    // A refused record still names its own class.
    info.Type = type;
    return ok;
}
