/*
 * Converts alarm limits and the output state to and from tagged elements. Reading clears the
 * object first, so an absent child keeps its default and a null or foreign element leaves the
 * defaults with a false result. Writing checks the room for the whole fixed-size element before
 * the first word goes out.
 */
#include "core/device/Alarms.h"

#include "core/tags/TagElement.h"
#include "core/tags/TagWriter.h"
#include "core/tags/Tags.h"
#include "platform/base/Numeric.h"

using namespace Tag;

// The leaf tags carry the container bit although they hold one word; at 12
// bytes they have no children, so they read as plain values.

void VAlarmsConfig::Clear()
{
    LowLimit = 0.0f;
    HighLimit = 100.0f;
    LowType = HighType = 0;
}

bool VAlarmsConfig::ReadTag(const byte* elem)
{
    Clear();
    if (elem == nullptr || TagGetId(elem) != ALARMSCONFIG) return false;
    // Limits travel as signed tenths: the word 0xFFFFFFF6 is -10 and gives -1.0 degrees. Without
    // the signed cast it would become a huge positive limit.
    if (const byte* e = TagFindChild(elem, ALC_LOWLIMIT, false)) LowLimit = float(std::int32_t(TagGetU32(e)) * 0.1);
    if (const byte* e = TagFindChild(elem, ALC_HIGHLIMIT, false)) HighLimit = float(std::int32_t(TagGetU32(e)) * 0.1);
    if (const byte* e = TagFindChild(elem, ALC_LOWTYPE, false)) LowType = std::int8_t(TagGetU32(e) & 0xFF);
    if (const byte* e = TagFindChild(elem, ALC_HIGHTYPE, false)) HighType = std::int8_t(TagGetU32(e) & 0xFF);
    return true;
}

int VAlarmsConfig::MakeTag(byte* dest, int room) const
{
    if (!TagRoomFor(dest, room, TagSize)) return 0;
    TagWriter w(dest, room);
    // An 8-byte header and four 12-byte leaves make the 56 bytes of TagSize. Rounding matters
    // because 0.7f times 10 lies just below 7 and would truncate to 6.
    w.Header(ALARMSCONFIG, TagSize)
        .I32(ALC_LOWLIMIT, RoundToInt(double(LowLimit) * 10))
        .I32(ALC_HIGHLIMIT, RoundToInt(double(HighLimit) * 10))
        .I32(ALC_LOWTYPE, LowType)
        .I32(ALC_HIGHTYPE, HighType);
    return w.Finish(TagSize, "ERROR: VAlarmsConfig::MakeTag()");
}

bool VAlarmsOutput::ReadTag(const byte* elem)
{
    Clear();
    if (elem == nullptr || TagGetId(elem) != ALARMSOUTPUT) return false;
    if (const byte* e = TagFindChild(elem, ALO_STATE, false)) State = std::int32_t(TagGetU32(e));
    return true;
}

int VAlarmsOutput::MakeTag(byte* dest, int room) const
{
    if (!TagRoomFor(dest, room, TagSize)) return 0;
    TagWriter w(dest, room);
    w.Header(ALARMSOUTPUT, TagSize).I32(ALO_STATE, State);
    return w.Finish(TagSize, "ERROR: VAlarmsOutput::MakeTag()");
}
