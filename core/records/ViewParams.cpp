/*
 * Holds the display settings of a view, stores them as a VIEWPARAMS element and keeps the
 * displayed sub-range inside given temperature limits. Fractional settings are stored as scaled
 * integers, so each factor in the writer must be the reciprocal of the one in the reader. Reading
 * starts from the defaults, which remain for every absent field.
 */
#include "core/records/ViewParams.h"

#include <cfloat>
#include <climits>

#include "core/settings/Preferences.h"
#include "core/tags/LoadReport.h"
#include "core/tags/TagElement.h"
#include "core/tags/TagWriter.h"
#include "core/tags/Tags.h"
#include "core/thermal/Calib.h"
#include "platform/base/Numeric.h"

using namespace Tag;

namespace {

// Works in double because FLT_MAX times 10 would overflow a float. Negative results wrap into the
// unsigned word: -5.5 at scale 10 is stored as the bits of -55.
std::uint32_t Scaled(float v, double scale) { return std::uint32_t(RoundToInt(double(v) * scale)); }

const byte* Leaf(const byte* elem, std::uint32_t tag) { return FindSalvagedPart(elem, tag); }

void ReadScaled(const byte* elem, std::uint32_t tag, double unscale, float& field)
{
    // The cast to signed restores negative values before scaling; without it -55 would read as
    // over four billion.
    if (const byte* e = Leaf(elem, tag)) field = float(std::int32_t(TagGetU32(e)) * unscale);
}

// A sub-range end without a value saturates to INT_MAX when scaled, and
// INT_MAX reads back as no value, so an unset end survives a round trip.
void ReadRangeEnd(const byte* elem, std::uint32_t tag, float& field)
{
    if (const byte* e = Leaf(elem, tag)) {
        std::int32_t v = std::int32_t(TagGetU32(e));
        field = v == INT_MAX ? FLT_MAX : float(v * 0.1);
    }
}

}  // namespace

void VViewParams::Clear()
{
    // Lies outside the 16-bit palette ids, so it names no palette.
    PaletteId = 0x7fffffff;
    SubRangeAuto = false;
    SubRangeMin = SubRangeMax = FLT_MAX;
    DisplayMode = 0;
    MixType = 0;
    Transparency = 0.5f;
    LimitLow = 0.0f;
    LimitHigh = 100.0f;
    IsoEnabled = false;
    IsoRange = 1.0f;
    IsoColor = 0x0000FF00;
    IsoValue = 0.0f;
}

bool VViewParams::ReadTag(const byte* elem)
{
    // Runs before the element is checked, so a null or foreign element also resets every setting.
    Clear();
    if (elem == nullptr || TagGetId(elem) != VIEWPARAMS) return false;
    if (const byte* e = Leaf(elem, VP_PALETTEID)) {
        PaletteId = std::int32_t(TagGetU32(e));
        // Palette ids are 16-bit: a wider stored value names no palette
        // rather than the one its low bits happen to match.
        bool known = PaletteId >= 0 && PaletteId <= 0xFFFF && Preferences.FindPalette(std::uint16_t(PaletteId)) >= 0;
        // An unknown id falls back to the first palette; while no palettes are loaded, the stored
        // id is kept.
        if (!known && Preferences.PaletteCount() > 0) PaletteId = Preferences.Palettes[0].Id;
    }
    if (const byte* e = Leaf(elem, VP_SUBRANGEAUTO)) SubRangeAuto = TagGetU32(e) != 0;
    ReadRangeEnd(elem, VP_SUBRANGEMIN, SubRangeMin);
    ReadRangeEnd(elem, VP_SUBRANGEMAX, SubRangeMax);
    // Keeps the low byte with its sign: 0xFF reads as -1, which the writer stores as a full word
    // and this line reads back as -1.
    if (const byte* e = Leaf(elem, VP_DISPLAYMODE)) DisplayMode = std::int8_t(TagGetU32(e) & 0xFF);
    if (const byte* e = Leaf(elem, VP_MIXTYPE)) MixType = std::int8_t(TagGetU32(e) & 0xFF);
    // The factors set the precision that survives storage: hundredths here, tenths for limits and
    // iso value, thousandths for the iso range. A limit of 36.64 comes back as 36.6.
    ReadScaled(elem, VP_TRANSPARENCY, 0.01, Transparency);
    ReadScaled(elem, VP_LIMITLOW, 0.1, LimitLow);
    ReadScaled(elem, VP_LIMITHIGH, 0.1, LimitHigh);
    if (const byte* e = Leaf(elem, VP_ISOENABLED)) IsoEnabled = TagGetU32(e) != 0;
    ReadScaled(elem, VP_ISOVALUE, 0.1, IsoValue);
    ReadScaled(elem, VP_ISORANGE, 0.001, IsoRange);
    if (const byte* e = Leaf(elem, VP_ISOCOLOR)) IsoColor = TagGetU32(e);
    AccountForChildren(elem);
    return true;
}

int VViewParams::MakeTag(byte* dest, int room) const
{
    if (!TagRoomFor(dest, room, TagSize)) return 0;
    TagWriter w(dest, room);
    w.Header(VIEWPARAMS, TagSize)
        .I32(VP_PALETTEID, PaletteId)
        .U32(VP_SUBRANGEAUTO, SubRangeAuto ? 1 : 0)
        .U32(VP_SUBRANGEMIN, Scaled(SubRangeMin, 10))
        .U32(VP_SUBRANGEMAX, Scaled(SubRangeMax, 10))
        .I32(VP_DISPLAYMODE, DisplayMode)
        .I32(VP_MIXTYPE, MixType)
        .U32(VP_TRANSPARENCY, Scaled(Transparency, 100))
        .U32(VP_LIMITLOW, Scaled(LimitLow, 10))
        .U32(VP_LIMITHIGH, Scaled(LimitHigh, 10))
        .U32(VP_ISOENABLED, IsoEnabled ? 1 : 0)
        .U32(VP_ISOVALUE, Scaled(IsoValue, 10))
        .U32(VP_ISORANGE, Scaled(IsoRange, 1000))
        .U32(VP_ISOCOLOR, IsoColor);
    return w.Finish(TagSize, "ERROR: VViewParams::MakeTag()");
}

// Clips both ends, then rebuilds the range from its centre and width, so a range that is too
// narrow grows evenly and moves inward at a limit. With limits 20 to 40 and a least span of 2, a
// request of 39.5 to 39.5 gets centre 39.5 and width 2, passes 40, and ends as 38 to 40.
void VViewParams::SetSubRange(float low, float high, float tmin, float tmax)
{
    float minSpan = MinDisplaySpan(tmin, tmax);
    float lo = low < tmin ? tmin : low;
    float hi = high > tmax ? tmax : high;
    float c = (lo + hi) * 0.5f;
    float w = hi - lo;
    if (w < minSpan) w = minSpan;
    // Must follow the widening: a width beyond the full range would make the two shifts below push
    // the range out at one end.
    if (w > tmax - tmin) w = tmax - tmin;
    float h = w * 0.5f;
    if (c - h < tmin) c = tmin + h;
    if (c + h > tmax) c = tmax - h;
    SubRangeMin = c - h;
    SubRangeMax = c + h;
}

void VViewParams::SetSubRangeMin(float value, float tmin, float tmax)
{
    float minSpan = MinDisplaySpan(tmin, tmax);
    float x = value < tmin ? tmin : value;
    if (x > tmax) x = tmax;
    // Moves the requested value, never the upper end: with SubRangeMax 30 and a least span of 2,
    // asking for 29 gives 28. Coming last, the span takes precedence over the limits.
    if (SubRangeMax - minSpan < x) x = SubRangeMax - minSpan;
    SubRangeMin = x;
}

void VViewParams::SetSubRangeMax(float value, float tmin, float tmax)
{
    float minSpan = MinDisplaySpan(tmin, tmax);
    float x = value > tmax ? tmax : value;
    if (x < tmin) x = tmin;
    // Mirrors SetSubRangeMin with the lower end fixed: with SubRangeMin 20 and a least span of 2,
    // asking for 21 gives 22.
    if (SubRangeMin + minSpan > x) x = SubRangeMin + minSpan;
    SubRangeMax = x;
}
