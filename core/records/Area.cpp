// VArea: state, comparison and the AREA element.
#include <cfloat>
#include <cstring>

#include "core/records/Area.h"
#include "core/tags/LoadReport.h"
#include "core/tags/TagWriter.h"
#include "core/tags/Tags.h"
#include "core/text/NameTables.h"
#include "platform/base/Exception.h"
#include "platform/base/Numeric.h"

VArea::VArea() { Clear(); }

VArea::VArea(byte kind)
{
    Clear();
    Kind = static_cast<signed char>(kind);
}

void VArea::Clear()
{
    Kind = AREA_POINT;
    Visible = false;
    Emissivity = FLT_MAX;
    Value = FLT_MAX;
    Count = 2;
    std::memset(Values, 0, sizeof(Values));
}

bool VArea::operator==(const VArea& other) const
{
    if (Kind != other.Kind || Count != other.Count) return false;
    const int n = ValueCount();
    for (int i = 0; i < n; ++i)
        if (Values[i] != other.Values[i]) return false;
    return true;
}

bool VArea::ReadTag(const byte* element)
{
    Clear();
    if (!element || TagGetId(element) != Tag::AREA) return false;
    if (const byte* e = FindSalvagedPart(element, Tag::AR_TYPE)) Kind = static_cast<signed char>(TagGetU32(e) & 0xFF);
    const byte* visible = FindSalvagedPart(element, Tag::AR_VISIBLE);
    if (visible) Visible = TagGetU32(visible) != 0;
    if (const byte* e = FindSalvagedPart(element, Tag::AR_EMIS)) {
        // Every editor keeps an emissivity within 0.05..1: a value outside
        // is damage (another value's tag flipped into this one, most often
        // the visibility beside it), and the record's emissivity applies.
        const std::int32_t stored = std::int32_t(TagGetU32(e));
        if (stored >= 50 && stored <= 1000)
            Emissivity = float(stored * 0.001);
        else
            ReportDamagedPart(Tag::AR_EMIS, visible ? 9924439 : 9924459);
    }
    if (const byte* e = FindSalvagedPart(element, Tag::AR_PARAMS)) {
        // The walker only hands out children that end inside their parent,
        // so the payload length is safe to read up to.
        int n = TagGetPayloadLength(e) / 2;
        if (n > MaxValues) n = MaxValues;
        const byte* p = TagGetPayload(e);
        for (int i = 0; i < n; ++i) Values[i] = TagLoadI16(p + 2 * i);
        Count = n;
    }
    AccountForChildren(element);
    return true;
}

int VArea::GetSize() const { return int(sizeof(*this)); }

int VArea::GetTagSize() const
{
    // Header, AR_TYPE, AR_VISIBLE, AR_PARAMS header and its values.
    int size = TagHeaderSize + 12 + 12 + TagHeaderSize + 2 * ValueCount();
    if (Emissivity != FLT_MAX) size += 12;
    return size;
}

int VArea::MakeTag(byte* dest, int room) const
{
    const int size = GetTagSize();
    if (!TagRoomFor(dest, room, size)) return 0;
    TagWriter w(dest, room);
    w.Header(Tag::AREA, std::uint32_t(size)).I32(Tag::AR_TYPE, Kind).I32(Tag::AR_VISIBLE, Visible ? 1 : 0);
    if (Emissivity != FLT_MAX) w.I32(Tag::AR_EMIS, RoundToInt(double(Emissivity) * 1000.0));

    // AR_PARAMS is not padded to a multiple of 4, so it is written by hand.
    const int n = ValueCount();
    const int paramsSize = TagHeaderSize + 2 * n;
    int written = w.Written();
    if (room - written >= paramsSize) {
        byte* p = dest + written;
        TagPutHeader(p, paramsSize, Tag::AR_PARAMS, std::uint32_t(paramsSize));
        for (int i = 0; i < n; ++i) TagStoreI16(p + TagHeaderSize + 2 * i, std::int16_t(Values[i] & 0xFFFF));
        written += paramsSize;
    }
    if (written != size) throw Exception("ERROR: VArea::MakeTag()");
    return size;
}

std::string VArea::GetDescription() const
{
    if (Kind < 0 || Kind >= AreaKindCount) return std::string();
    std::string s = AreaKindNames[int(Kind)];
    if (Kind == AREA_FULLFRAME) return s;
    // Appended piece by piece: "(" + std::string temporaries trip a false
    // -Wrestrict in GCC 12 release builds.
    auto num = [&](int i) { s += std::to_string(Values[i]); };
    auto point = [&](int i) {
        s += '(';
        num(i);
        s += ',';
        num(i + 1);
        s += ')';
    };
    s += " [";
    switch (Kind) {
    case AREA_POINT:
        num(0);
        s += ',';
        num(1);
        break;
    case AREA_LINE:
    case AREA_RECTANGLE:
        point(0);
        s += "->";
        point(2);
        break;
    case AREA_SQUARE:
    case AREA_CIRCLE:
        point(0);
        s += ',';
        num(2);
        break;
    case AREA_ELLIPSE:
        point(0);
        s += ',';
        num(2);
        s += ',';
        num(3);
        break;
    default: {
        const int n = VertexCount();
        const int shown = n < 4 ? n : 4;
        for (int i = 0; i < shown; ++i) {
            point(2 * i);
            s += ',';
        }
        if (shown < n)
            s += "...";
        else if (shown > 0)
            s.pop_back();
        break;
    }
    }
    s += ']';
    return s;
}
