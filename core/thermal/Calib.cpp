/*
 * Converts between raw codes and temperatures for one calibration, and stores that calibration as
 * a CALIB element with a CALIBINFO part of small leaves and a CALIBDATA part for the table. The
 * list InfoLeaves drives the clearing of float fields, the sizing, the writing and the reading, so
 * these steps agree on which leaves exist. A field without a value holds a marker chosen by its
 * type and is left out of the element. Both directions of the curve branch on the model: the
 * polynomial is inverted by a search that calls TempToRaw, and VTempToRaw gives TempToRaw's
 * results with a quicker table lookup.
 */
#include "core/thermal/Calib.h"

#include <algorithm>
#include <cfloat>
#include <limits>

#include "core/tags/LoadReport.h"
#include "core/tags/TagElement.h"
#include "core/tags/TagWriter.h"
#include "core/tags/Tags.h"
#include "platform/base/Numeric.h"

using namespace Tag;

namespace {

// Marks an integer field without a value. Zero therefore remains a storable value for the int32
// fields, unlike for the int8 ones, where 0 itself means absent.
constexpr std::int32_t NoInt = 0x7fffffff;

// One CALIBINFO leaf: an int8 written only when not 0, an int32 written only
// when it has a value, or a float stored as RoundToInt(value * scale) and
// read back as the stored value times unscale.
struct InfoLeaf {
    std::uint32_t tag;
    // One of the three member pointers is set in a leaf. The functions below test byteField, then
    // intField, and take floatField when both are null.
    std::int8_t VCalib::*byteField;
    std::int32_t VCalib::*intField;
    float VCalib::*floatField;
    double scale;
    double unscale;
};

constexpr InfoLeaf Byte(std::uint32_t tag, std::int8_t VCalib::*f) { return {tag, f, nullptr, nullptr, 0, 0}; }
constexpr InfoLeaf Int(std::uint32_t tag, std::int32_t VCalib::*f) { return {tag, nullptr, f, nullptr, 0, 0}; }
constexpr InfoLeaf Tenths(std::uint32_t tag, float VCalib::*f) { return {tag, nullptr, nullptr, f, 10, 0.1}; }
constexpr InfoLeaf Milli(std::uint32_t tag, float VCalib::*f) { return {tag, nullptr, nullptr, f, 1000, 0.001}; }
// A millionth per step in an int32 leaves room for magnitudes up to about 2147.
constexpr InfoLeaf Micro(std::uint32_t tag, float VCalib::*f) { return {tag, nullptr, nullptr, f, 1000000, 0.000001}; }

// In write order.
const InfoLeaf InfoLeaves[] = {
    Byte(CI_MODEL, &VCalib::Model),
    Int(CI_RANGE, &VCalib::Range),
    Int(CI_LENS, &VCalib::Lens),
    Milli(CI_VFID0, &VCalib::VFid0),
    Milli(CI_VSKIM0, &VCalib::VSkim0),
    Tenths(CI_TMIN, &VCalib::TMin),
    Tenths(CI_TMAX, &VCalib::TMax),
    Int(CI_NUCLEVEL, &VCalib::NucLevel),
    Tenths(CI_TLEN0, &VCalib::TLen0),
    Tenths(CI_TSHT0, &VCalib::TSht0),
    Tenths(CI_TOPT0, &VCalib::TOpt0),
    Tenths(CI_TCAS0, &VCalib::TCas0),
    Tenths(CI_TFPA0, &VCalib::TFpa0),
    Tenths(CI_TLENC, &VCalib::TLenC),
    Tenths(CI_TSHTC, &VCalib::TShtC),
    Tenths(CI_TOPTC, &VCalib::TOptC),
    Tenths(CI_TCASC, &VCalib::TCasC),
    Tenths(CI_TFPAC, &VCalib::TFpaC),
    Milli(CI_PLEN, &VCalib::PLen),
    Milli(CI_ALEN, &VCalib::ALen),
    Milli(CI_ASHT, &VCalib::ASht),
    Milli(CI_AOPT, &VCalib::AOpt),
    Milli(CI_ACAS, &VCalib::ACas),
    Milli(CI_AFPA, &VCalib::AFpa),
    Milli(CI_AAMB, &VCalib::AAmb),
    Milli(CI_AATM, &VCalib::AAtm),
    Milli(CI_BATM, &VCalib::BAtm),
    Micro(CI_CCAL0, &VCalib::CCal0),
    Micro(CI_CCAL1, &VCalib::CCal1),
    Micro(CI_CCAL2, &VCalib::CCal2),
    Micro(CI_CCAL3, &VCalib::CCal3),
    Micro(CI_CFPA0, &VCalib::CFpa0),
    Micro(CI_CFPA1, &VCalib::CFpa1),
    Micro(CI_CFPA2, &VCalib::CFpa2),
    Micro(CI_CFPA3, &VCalib::CFpa3),
    Micro(CI_CSHT0, &VCalib::CSht0),
    Micro(CI_CSHT1, &VCalib::CSht1),
    Micro(CI_CSHT2, &VCalib::CSht2),
    Micro(CI_CSHT3, &VCalib::CSht3),
    Micro(CI_CCAS0, &VCalib::CCas0),
    Micro(CI_CCAS1, &VCalib::CCas1),
    Micro(CI_CCAS2, &VCalib::CCas2),
    Micro(CI_CCAS3, &VCalib::CCas3),
    Byte(CI_DEVICETYPE, &VCalib::DeviceType),
    Int(CI_DEVICESERIAL, &VCalib::DeviceSerial),
    Int(CI_FPASERIAL, &VCalib::FpaSerial),
    Int(CI_SOFTVER, &VCalib::SoftVer),
    Int(CI_DEVICEVER, &VCalib::DeviceVer),
};

bool IsWritten(const VCalib& c, const InfoLeaf& leaf)
{
    if (leaf.byteField) return c.*leaf.byteField != 0;
    if (leaf.intField) return c.*leaf.intField != NoInt;
    return c.*leaf.floatField != FLT_MAX;
}

std::uint32_t StoredValue(const VCalib& c, const InfoLeaf& leaf)
{
    // Widening through int32 keeps the sign: -1 is stored as 0xFFFFFFFF, and LoadValue gets -1
    // back from the low byte.
    if (leaf.byteField) return std::uint32_t(std::int32_t(c.*leaf.byteField));
    if (leaf.intField) return std::uint32_t(c.*leaf.intField);
    // With Tenths, 36.57 becomes 366 and reads back as 36.6, so a written calibration returns
    // rounded to the leaf's step.
    return std::uint32_t(RoundToInt(double(c.*leaf.floatField) * leaf.scale));
}

void LoadValue(VCalib& c, const InfoLeaf& leaf, std::uint32_t v)
{
    if (leaf.byteField)
        c.*leaf.byteField = std::int8_t(v & 0xFF);
    else if (leaf.intField)
        c.*leaf.intField = std::int32_t(v);
    else
        c.*leaf.floatField = float(std::int32_t(v) * leaf.unscale);
}

// GetTagSize and the CALIBINFO header both rely on this count, which uses the same IsWritten test
// as the writing loop in MakeTag.
int InfoLeafCount(const VCalib& c)
{
    int n = 0;
    for (const InfoLeaf& leaf : InfoLeaves)
        if (IsWritten(c, leaf)) ++n;
    return n;
}

// Halvings of the polynomial search. A rising curve has stopped moving long
// before; a curve that is steep, flat or falling between the ends may never
// hit the wanted code exactly and ends here.
constexpr int MaxHalvings = 200;

}  // namespace

float MinDisplaySpan(float tmin, float tmax)
{
    // A range of -20..120 gives 1.4 and so returns 2; a range of 0..1000 gives 10.
    float m = (tmax - tmin) * 0.01f;
    return m > 2.0f ? m : 2.0f;
}

VCalib::VCalib()
{
    // Clear does not touch the table, so it has to be filled here.
    std::fill(std::begin(Table), std::end(Table), 0.0f);
    Clear();
}

void VCalib::Clear()
{
    Model = 0;
    Range = Lens = NoInt;
    // Float fields are reset through the leaf list, the others by name. A new integer field needs
    // its own line here, a new float field needs an entry in InfoLeaves.
    for (const InfoLeaf& leaf : InfoLeaves)
        if (leaf.floatField) this->*leaf.floatField = FLT_MAX;
    NucLevel = NoInt;
    DeviceType = 0;
    DeviceSerial = FpaSerial = SoftVer = DeviceVer = NoInt;
}

bool VCalib::HasTemperatures() const { return TMin != FLT_MAX && TMax != FLT_MAX; }

int VCalib::GetSize() const { return int(sizeof(VCalib)); }

// Headers of CALIB and CALIBINFO, 8 bytes each, then 12 per written leaf (8 of header, 4 of value)
// and the table. With three leaves written this is 8 + 8 + 36 + 520 = 572.
int VCalib::GetTagSize() const { return 8 + 8 + 12 * InfoLeafCount(*this) + TableTagSize; }

bool VCalib::ReadTag(const byte* elem)
{
    // Clearing first means a leaf missing from the element reads as absent rather than keeping an
    // earlier value. After a refused element the fields are cleared too, while the table keeps its
    // former contents.
    Clear();
    if (elem == nullptr || TagGetId(elem) != CALIB) return false;
    const byte* info = FindSalvagedPart(elem, CALIBINFO);
    const byte* data = FindSalvagedPart(elem, CALIBDATA);
    // A short table is refused rather than read past its end.
    if (info == nullptr || data == nullptr || TagGetPayloadLength(data) < 2 * TableSize) return false;

    const byte* values = TagGetPayload(data);
    // Entries are signed tenths: a stored 253 becomes 25.3 and -105 becomes -10.5.
    for (int i = 0; i < TableSize; ++i) Table[i] = float(TagLoadI16(values + 2 * i) * 0.1);
    for (const InfoLeaf& leaf : InfoLeaves)
        if (const byte* e = FindSalvagedPart(info, leaf.tag)) LoadValue(*this, leaf, TagGetU32(e));
    // The detector's correction counts only against the detector's
    // temperature at calibration: without that it is no value of this
    // calibration but another value's tag flipped into it.
    if (TFpaC != FLT_MAX && TFpa0 == FLT_MAX) {
        TFpaC = FLT_MAX;
        ReportDamagedPart(CI_TFPAC, 9924449);
    }
    AccountForChildren(info);
    AccountForChildren(elem);
    return true;
}

int VCalib::MakeTag(byte* dest, int room) const
{
    const int size = GetTagSize();
    if (!TagRoomFor(dest, room, size)) return 0;
    byte values[2 * TableSize];
    // Clamping comes before the narrowing to 16 bits: 4000 degrees gives 40000 and is stored as
    // 32767.
    for (int i = 0; i < TableSize; ++i)
        TagStoreI16(values + 2 * i, std::int16_t(std::clamp(RoundToInt(double(Table[i]) * 10), -32768, 32767)));
    TagWriter w(dest, room);
    // Both lengths are written ahead of their contents, so they must match what the loop and the
    // blob then add.
    w.Header(CALIB, std::uint32_t(size)).Header(CALIBINFO, std::uint32_t(8 + 12 * InfoLeafCount(*this)));
    for (const InfoLeaf& leaf : InfoLeaves)
        if (IsWritten(*this, leaf)) w.U32(leaf.tag, StoredValue(*this, leaf));
    w.Blob(CALIBDATA, values, int(sizeof(values)));
    return w.Finish(size, "ERROR: VCalib::MakeTag()");
}

// A cleared calibration gives 2, since both limits are FLT_MAX and their difference is 0.
float VCalib::GetMinSpan() const { return MinDisplaySpan(TMin, TMax); }

float VCalib::RawToTemp(int raw) const
{
    if (raw < 0) return TMin;
    if (raw >= 65536) return TMax;
    if (!IsPolynomial()) {
        // The high byte picks the segment and the low byte the position in it. Raw 4660 gives i =
        // 18 and f = 52; between entries 20.0 and 21.28 that is 20.0 + 52 * 1.28 / 256 = 20.26.
        int i = raw >> 8;
        int f = raw & 255;
        // The last entry has no successor, so its segment continues with the slope of the one
        // before. TempToRaw extends the table the same way through its end value.
        float step = i < TableSize - 1 ? Table[i + 1] - Table[i] : Table[255] - Table[254];
        return Table[i] + float(f) * step * (1.0f / 256);
    }
    // Past these two checks raw lies strictly between the codes at TMin and TMax. The halving
    // keeps that true for lo and hi, because mid replaces the end whose code lies on its side of
    // raw.
    if (raw <= TempToRaw(TMin)) return TMin;
    if (raw >= TempToRaw(TMax)) return TMax;
    float lo = TMin;
    float hi = TMax;
    float mid = lo;
    for (int n = 0; n < MaxHalvings; ++n) {
        mid = (lo + hi) * 0.5f;
        int r = TempToRaw(mid);
        // When mid equals an end, no float is left between lo and hi, and further halving would
        // change nothing.
        if (r == raw || mid == lo || mid == hi) break;
        if (raw > r)
            lo = mid;
        else
            hi = mid;
    }
    return mid;
}

namespace {

// The raw code of t in the table's segment i, whose upper end is the next
// entry (or end past the last), with upper > t >= table[i].
int RawInSegment(const float* table, int i, float end, float t)
{
    const float upper = i < VCalib::TableSize - 1 ? table[i + 1] : end;
    // Adding 0.5 before truncation rounds to the nearest code. With table[10] = 20, upper = 21 and
    // t = 20.5 this is 10.5 * 256 + 0.5, so 2688. Just below the end of segment 255 the sum can
    // reach 65536, which the clamp brings back to 65535.
    double r = ((double(t) - table[i]) / (double(upper) - table[i]) + i) * 256 + 0.5;
    return std::clamp(TruncToInt(r), 0, 65535);
}

}  // namespace

int VCalib::TempToRaw(float t) const
{
    if (IsPolynomial()) {
        double k = double(t) + 273.15;
        // An absent coefficient holds FLT_MAX and would swamp the sum, so its term is skipped and
        // counts as zero.
        double sum = 0;
        if (CCal3 != FLT_MAX) sum += CCal3 * k * k * k;
        if (CCal2 != FLT_MAX) sum += CCal2 * k * k;
        if (CCal1 != FLT_MAX) sum += CCal1 * k;
        if (CCal0 != FLT_MAX) sum += CCal0 * 65536.0;
        // The polynomial's code is not limited to 0..65535, unlike the table's.
        return TruncToInt(sum + 0.5);
    }
    if (t <= Table[0]) return 0;
    float end = 2 * Table[255] - Table[254];
    if (t >= end) return 65535;
    int i = 0;
    while (i < TableSize - 1 && !(Table[i + 1] > t)) ++i;
    // The chosen segment has upper > t >= Table[i], so the division is safe.
    return RawInSegment(Table, i, end, t);
}

VTempToRaw::VTempToRaw(const VCalib& calib) : calib_(calib), end_(2 * calib.Table[255] - calib.Table[254])
{
    // Entry 0 stays out of the maximum because the segment search starts at entry 1. For a table
    // beginning 10, 12, 11, 13 the array begins -infinity, 12, 12, 13; t = 12.5 first passes at
    // index 3 and gives segment 2, as the walk in TempToRaw does.
    highest_[0] = -std::numeric_limits<float>::infinity();
    for (int j = 1; j < VCalib::TableSize; ++j)
        highest_[j] = calib.Table[j] > highest_[j - 1] ? calib.Table[j] : highest_[j - 1];
}

int VTempToRaw::operator()(float t) const
{
    if (calib_.IsPolynomial()) return calib_.TempToRaw(t);
    const float* table = calib_.Table;
    if (t <= table[0]) return 0;
    if (t >= end_) return 65535;
    // The segment below the first entry above t, or the last one.
    const float* above = std::upper_bound(highest_ + 1, highest_ + VCalib::TableSize, t);
    const int i = int(above - highest_) - 1;
    return RawInSegment(table, i, end_, t);
}

bool operator==(const VCalib& a, const VCalib& b)
{
    // Floats are compared exactly, not by their stored integers, so a calibration can differ from
    // its own copy read back from an element. Two absent values compare equal, as both hold the
    // same marker.
    return a.Model == b.Model && a.Range == b.Range && a.Lens == b.Lens && a.VFid0 == b.VFid0 && a.VSkim0 == b.VSkim0 &&
           a.TMin == b.TMin && a.TMax == b.TMax && a.TLen0 == b.TLen0 && a.TSht0 == b.TSht0 && a.TOpt0 == b.TOpt0 &&
           a.TCas0 == b.TCas0 && a.TLenC == b.TLenC && a.TShtC == b.TShtC && a.TOptC == b.TOptC && a.TCasC == b.TCasC &&
           a.PLen == b.PLen && a.ALen == b.ALen && a.ASht == b.ASht && a.AOpt == b.AOpt && a.ACas == b.ACas &&
           a.AAmb == b.AAmb && a.AAtm == b.AAtm && a.BAtm == b.BAtm && a.CCal0 == b.CCal0 && a.CCal1 == b.CCal1 &&
           a.CCal2 == b.CCal2 && a.CCal3 == b.CCal3 && a.CFpa0 == b.CFpa0 && a.CFpa1 == b.CFpa1 && a.CFpa2 == b.CFpa2 &&
           a.CFpa3 == b.CFpa3 && a.CSht0 == b.CSht0 && a.CSht1 == b.CSht1 && a.CSht2 == b.CSht2 && a.CSht3 == b.CSht3 &&
           a.CCas0 == b.CCas0 && a.CCas1 == b.CCas1 && a.CCas2 == b.CCas2 && a.CCas3 == b.CCas3 &&
           a.SoftVer == b.SoftVer && a.DeviceVer == b.DeviceVer && a.DeviceSerial == b.DeviceSerial &&
           a.FpaSerial == b.FpaSerial && std::equal(std::begin(a.Table), std::end(a.Table), std::begin(b.Table));
}
