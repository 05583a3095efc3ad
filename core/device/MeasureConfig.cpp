/*
 * Reads and writes the three measuring indices as signed words in one small element. Reading
 * starts from the "none" marker, so an index whose leaf is missing stays at 0x7fffffff.
 */
#include "core/device/MeasureConfig.h"

#include "core/tags/TagElement.h"
#include "core/tags/TagWriter.h"
#include "core/tags/Tags.h"

using namespace Tag;

void VMeasureConfig::Clear() { RangeIdx = LensIdx = Resolution = 0x7fffffff; }

bool VMeasureConfig::ReadTag(const byte* elem)
{
    // Precedes the check, so a refused element leaves all three indices at none.
    Clear();
    if (elem == nullptr || TagGetId(elem) != MEASURECONFIG) return false;
    if (const byte* e = TagFindChild(elem, MC_RANGEIDX, false)) RangeIdx = std::int32_t(TagGetU32(e));
    if (const byte* e = TagFindChild(elem, MC_LENSIDX, false)) LensIdx = std::int32_t(TagGetU32(e));
    if (const byte* e = TagFindChild(elem, MC_RESOLUTION, false)) Resolution = std::int32_t(TagGetU32(e));
    return true;
}

// Three 12-byte leaves after the 8-byte header give 44.
int VMeasureConfig::MakeTag(byte* dest, int room) const
{
    if (!TagRoomFor(dest, room, TagSize)) return 0;
    TagWriter w(dest, room);
    w.Header(MEASURECONFIG, TagSize).I32(MC_RANGEIDX, RangeIdx).I32(MC_LENSIDX, LensIdx).I32(MC_RESOLUTION, Resolution);
    return w.Finish(TagSize, "ERROR: VMeasureConfig::MakeTag()");
}
