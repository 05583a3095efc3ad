#include "core/RecordElement.h"

#include "core/Tags.h"

bool ReadRecordInfoOf(const byte* element, VRecordInfo& info, std::uint16_t type)
{
    if (!element || TagGetId(element) != Tag::RECORD)
        return false;
    const byte* e = TagFindChild(element, Tag::RECORDINFO, false);
    const bool ok = e && info.ReadTag(e) && info.Type == type;
    // A refused record still names its own class.
    info.Type = type;
    return ok;
}
