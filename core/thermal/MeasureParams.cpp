/*
 * Keeps the radiometric conditions of a measurement and moves them to and from a MEASUREPARAMS
 * element of fixed size, as scaled integers. Reading starts from the defaults and overwrites those
 * whose leaf is found. It does not limit the values: KeepInEditedRanges is a separate step for the
 * caller, run after ReadTag. Writing and comparing share the same scaling, so equality means equal
 * stored values.
 */
#include "core/thermal/MeasureParams.h"

#include "core/tags/LoadReport.h"
#include "core/tags/TagElement.h"
#include "core/tags/TagWriter.h"
#include "core/tags/Tags.h"
#include "platform/base/Numeric.h"

using namespace Tag;

namespace {

std::uint32_t Scaled(float v, double scale) { return std::uint32_t(RoundToInt(double(v) * scale)); }

// A missing leaf leaves the field as it was, which lets the caller set the fallback beforehand.
// The cast to signed restores negative temperatures: -12.3 is stored as -123 in two's complement.
void ReadScaled(const byte* elem, std::uint32_t tag, double unscale, float& field)
{
    if (const byte* e = FindSalvagedPart(elem, tag)) field = float(std::int32_t(TagGetU32(e)) * unscale);
}

}  // namespace

void VMeasureParams::Clear()
{
    Emis = 0.95f;
    TAmb = 20.0f;
    TAtm = 20.0f;
    RHum = 0.5f;
    Dist = 1.0f;
    Scale = 1.0f;
}

bool VMeasureParams::ReadTag(const byte* elem)
{
    // A refused element therefore leaves the defaults, not the previous values.
    Clear();
    if (elem == nullptr || TagGetId(elem) != MEASUREPARAMS) return false;
    ReadScaled(elem, MP_EMIS, 0.001, Emis);
    ReadScaled(elem, MP_DIST, 0.001, Dist);
    ReadScaled(elem, MP_TAMB, 0.1, TAmb);
    ReadScaled(elem, MP_TATM, 0.1, TAtm);
    ReadScaled(elem, MP_RHUM, 0.001, RHum);
    // Elements from before the scale existed: the scale was the distance.
    Scale = Dist;
    ReadScaled(elem, MP_SCALE, 0.001, Scale);
    AccountForChildren(elem);
    return true;
}

void VMeasureParams::KeepInEditedRanges()
{
    const auto keep = [](float& value, float lowest, float highest, std::uint32_t tag) {
        if (value >= lowest && value <= highest) return;
        // A humidity of 1.2 becomes 0.95. NaN fails both range tests and ends at the highest
        // limit.
        value = value < lowest ? lowest : highest;
        ReportDamagedPart(tag, 9924489);
    };
    keep(Emis, EmisLowest, EmisHighest, MP_EMIS);
    keep(Dist, DistLowest, DistHighest, MP_DIST);
    keep(TAmb, TempLowest, TempHighest, MP_TAMB);
    keep(TAtm, TempLowest, TempHighest, MP_TATM);
    keep(RHum, HumLowest, HumHighest, MP_RHUM);
}

int VMeasureParams::MakeTag(byte* dest, int room) const
{
    // TagSize is the 8-byte header plus six leaves of 12 bytes, 80 in all; another leaf must raise
    // it.
    if (!TagRoomFor(dest, room, TagSize)) return 0;
    TagWriter w(dest, room);
    w.Header(MEASUREPARAMS, TagSize)
        .U32(MP_EMIS, Scaled(Emis, 1000))
        .U32(MP_DIST, Scaled(Dist, 1000))
        .U32(MP_TAMB, Scaled(TAmb, 10))
        .U32(MP_TATM, Scaled(TAtm, 10))
        .U32(MP_RHUM, Scaled(RHum, 1000))
        .U32(MP_SCALE, Scaled(Scale, 1000));
    return w.Finish(TagSize, "ERROR: VMeasureParams::MakeTag()");
}

bool operator==(const VMeasureParams& a, const VMeasureParams& b)
{
    // Emissivities 0.9501 and 0.9504 both store 950 and count as equal.
    return Scaled(a.Emis, 1000) == Scaled(b.Emis, 1000) && Scaled(a.Dist, 1000) == Scaled(b.Dist, 1000) &&
           Scaled(a.RHum, 1000) == Scaled(b.RHum, 1000) && Scaled(a.Scale, 1000) == Scaled(b.Scale, 1000) &&
           Scaled(a.TAmb, 10) == Scaled(b.TAmb, 10) && Scaled(a.TAtm, 10) == Scaled(b.TAtm, 10);
}
