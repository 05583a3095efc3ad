#include "core/device/RTCSettings.h"

#include "core/tags/TagDateTime.h"
#include "core/tags/TagElement.h"
#include "core/tags/TagWriter.h"
#include "core/tags/Tags.h"
#include "platform/base/Clock.h"

using namespace Tag;

void VRTCSettings::Clear() { DateTime = Now(); }

bool VRTCSettings::ReadTag(const byte* elem)
{
    Clear();
    if (elem == nullptr || TagGetId(elem) != RTCSETTINGS) return false;
    // Settings without a whole date are refused: the camera's clock is not
    // set from a date that is not there.
    return TagGetDateTime(TagFindChild(elem, RTC_DATETIME, false), DateTime);
}

int VRTCSettings::MakeTag(byte* dest, int room) const
{
    if (!TagRoomFor(dest, room, TagSize)) return 0;
    TagWriter w(dest, room);
    w.Header(RTCSETTINGS, TagSize).DateTime(RTC_DATETIME, DateTime);
    return w.Finish(TagSize, "ERROR: VRTCSettings::MakeTag()");
}
