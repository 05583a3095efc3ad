/*
 * Turns a camera's description into a tagged element and back, using fixed tables of 16 lenses,
 * ranges and resolutions. Reading clears everything, takes the single figures, bounds the counts
 * and only then reads the lists, because the counts decide which indices are accepted. Lenses and
 * resolutions are stored at the index they carry, while ranges are packed from the front.
 * GetTagSize and MakeTag use the same three entry counts, so the announced size matches what is
 * written.
 */
#include "core/device/DeviceParams.h"

#include "core/tags/LoadReport.h"
#include "core/tags/TagDateTime.h"
#include "core/tags/TagElement.h"
#include "core/tags/TagWriter.h"
#include "core/tags/Tags.h"
#include "platform/base/Numeric.h"

using namespace Tag;

namespace {

// Made up of the 8-byte header, eleven 12-byte figures and 16 bytes for the date.
constexpr int kInfoSize = 156;
// Header 8, index 12, and the 256-byte name with its own 8-byte header.
constexpr int kLensSize = 284;
constexpr int kRangeSize = 56;
constexpr int kResolutionSize = 44;

// The 32-bit figures of DEVICEINFO after the device type, in write order
// (the date stands between the versions and the geometry).
struct Figure {
    std::uint32_t tag;
    // A pointer to member lets one loop read or write several fields through this->*field.
    std::int32_t VDeviceParams::*field;
};

// Used for both reading and writing, so the order of the rows is the order in the element.
constexpr Figure kLeadingFigures[] = {
    {DI_DEVICESERIAL, &VDeviceParams::DeviceSerial},
    {DI_FPASERIAL, &VDeviceParams::FpaSerial},
    {DI_SOFTVER, &VDeviceParams::SoftVer},
    {DI_DEVICEVER, &VDeviceParams::DeviceVer},
};

// Used for reading alone. MakeTag writes these figures one by one because its counts are the
// bounded ones, not the raw fields.
constexpr Figure kTrailingFigures[] = {
    {DI_CAMX0, &VDeviceParams::CamX0},
    {DI_CAMY0, &VDeviceParams::CamY0},
    {DI_SHUTTERTIME, &VDeviceParams::ShutterTime},
    {DI_LENSESCOUNT, &VDeviceParams::LensesCount},
    {DI_RANGESCOUNT, &VDeviceParams::RangesCount},
    {DI_IMGRESCOUNT, &VDeviceParams::ImgResCount},
};

// The word of a child, or fallback when the child is missing.
std::int32_t ChildValue(const byte* parent, std::uint32_t tag, std::int32_t fallback)
{
    const byte* e = TagFindChild(parent, tag, false);
    return e ? std::int32_t(TagGetU32(e)) : fallback;
}

}  // namespace

void VDeviceParams::Clear()
{
    DeviceType = 0;
    DeviceSerial = FpaSerial = SoftVer = DeviceVer = NoValue;
    ManufactDate = 0;
    CamX0 = CamY0 = ShutterTime = NoValue;
    LensesCount = RangesCount = ImgResCount = 0;
    for (TextField<256>& name : LensNames) name.Clear();
    // The default indices of -1 mark the entry as unused, so GetRangesCount gives 0 after Clear.
    for (RangeInfo& r : Ranges) r = RangeInfo{};
    for (ImageResolution& r : ImgRes) r = ImageResolution{};
}

bool VDeviceParams::ReadTag(const byte* element)
{
    Clear();
    if (element == nullptr || TagGetId(element) != DEVICEPARAMS) return false;
    const byte* info = TagFindChild(element, DEVICEINFO, false);
    const byte* lenses = TagFindChild(element, LENSESLIST, false);
    const byte* ranges = TagFindChild(element, RANGESLIST, false);
    if (!info || !lenses || !ranges) return false;

    DeviceType = std::int8_t(std::uint8_t(ChildValue(info, DI_DEVICETYPE, 0)));
    // The fallback is the field's own freshly cleared value, so a missing figure stays NoValue
    // instead of becoming 0.
    for (const Figure& f : kLeadingFigures) this->*f.field = ChildValue(info, f.tag, this->*f.field);
    // A damaged date leaves the cleared one, no date.
    if (const byte* e = TagFindChild(info, DI_MANUFACTDATE, false); e && !TagGetDateTime(e, ManufactDate))
        ReportDamagedPart(DI_MANUFACTDATE);
    for (const Figure& f : kTrailingFigures) this->*f.field = ChildValue(info, f.tag, this->*f.field);
    // Must come before the lists are read, as their index checks rely on it. A count of 40 becomes
    // 16, so 15 is the last index accepted and the tables cannot be overrun.
    LensesCount = Bounded(LensesCount);
    RangesCount = Bounded(RangesCount);
    ImgResCount = Bounded(ImgResCount);

    for (const byte* c = TagNextChild(lenses, nullptr); c; c = TagNextChild(lenses, c)) {
        if (TagGetId(c) != LENSINFO) continue;
        const std::int32_t i = ChildValue(c, LSI_INDEX, -1);
        // A missing index reads as -1 and is skipped here too. The index picks the slot, so the
        // entries may come in any order.
        if (i < 0 || i >= LensesCount) continue;
        if (const byte* name = TagFindChild(c, LSI_NAME, false)) LensNames[i].SetFromPayload(name);
    }

    // Moves on only when an entry is accepted, so a rejected one leaves no gap. GetRangesCount
    // depends on this, as it stops at the first unused entry.
    int next = 0;
    for (const byte* c = TagNextChild(ranges, nullptr); c && next < MaxEntries; c = TagNextChild(ranges, c)) {
        if (TagGetId(c) != RANGEINFO) continue;
        RangeInfo r;
        r.RangeIdx = ChildValue(c, RGI_RANGEIDX, -1);
        r.LensIdx = ChildValue(c, RGI_LENSIDX, -1);
        r.TMin = float(ChildValue(c, RGI_TMIN, 0) * 0.1);
        r.TMax = float(ChildValue(c, RGI_TMAX, 0) * 0.1);
        // RangesCount limits the range index, not the number of entries: with 2 ranges and 2
        // lenses, four entries can be valid.
        if (r.RangeIdx < 0 || r.RangeIdx >= RangesCount || r.LensIdx < 0 || r.LensIdx >= LensesCount) continue;
        Ranges[next++] = r;
    }

    if (const byte* list = TagFindChild(element, IMGRESLIST, false)) {
        for (const byte* c = TagNextChild(list, nullptr); c; c = TagNextChild(list, c)) {
            if (TagGetId(c) != IMGRESINFO) continue;
            const std::int32_t i = ChildValue(c, IRI_INDEX, -1);
            if (i < 0 || i >= ImgResCount) continue;
            // A missing width or height keeps what the slot holds: 0, or the figure from an
            // earlier entry with the same index.
            ImgRes[i].Width = ChildValue(c, IRI_WIDTH, ImgRes[i].Width);
            ImgRes[i].Height = ChildValue(c, IRI_HEIGHT, ImgRes[i].Height);
        }
    }
    return true;
}

int VDeviceParams::GetTagSize() const
{
    // One lens, two ranges and one resolution take 188 + 284 + 112 + 44 = 628 bytes.
    return 8 + kInfoSize + 8 + kLensSize * GetLensesInUse() + 8 + kRangeSize * GetRangesCount() + 8 +
           kResolutionSize * GetImgResInUse();
}

int VDeviceParams::MakeTag(byte* dest, int room) const
{
    const int size = GetTagSize();
    if (!TagRoomFor(dest, room, size)) return 0;
    const int lenses = GetLensesInUse();
    const int ranges = GetRangesCount();
    const int resolutions = GetImgResInUse();

    TagWriter w(dest, room);
    w.Header(DEVICEPARAMS, std::uint32_t(size)).Header(DEVICEINFO, kInfoSize);
    w.I32(DI_DEVICETYPE, DeviceType);
    for (const Figure& f : kLeadingFigures) w.I32(f.tag, this->*f.field);
    w.DateTime(DI_MANUFACTDATE, ManufactDate);
    // Same order as in kTrailingFigures. The range count written next is the bounded field, which
    // may differ from the number of RANGEINFO entries below.
    w.I32(DI_CAMX0, CamX0).I32(DI_CAMY0, CamY0).I32(DI_SHUTTERTIME, ShutterTime);
    // The counts as the lists below hold them.
    w.I32(DI_LENSESCOUNT, lenses).I32(DI_RANGESCOUNT, GetRangesInUse()).I32(DI_IMGRESCOUNT, resolutions);

    w.Header(LENSESLIST, std::uint32_t(8 + kLensSize * lenses));
    // The whole 256-byte field is written however short the name is, which keeps each entry at
    // kLensSize.
    for (int i = 0; i < lenses; ++i)
        w.Header(LENSINFO, kLensSize).I32(LSI_INDEX, i).Blob(LSI_NAME, LensNames[i].Data, 256);

    w.Header(RANGESLIST, std::uint32_t(8 + kRangeSize * ranges));
    for (int i = 0; i < ranges; ++i)
        w.Header(RANGEINFO, kRangeSize)
            .I32(RGI_RANGEIDX, Ranges[i].RangeIdx)
            .I32(RGI_LENSIDX, Ranges[i].LensIdx)
            .I32(RGI_TMIN, RoundToInt(double(Ranges[i].TMin) * 10))
            .I32(RGI_TMAX, RoundToInt(double(Ranges[i].TMax) * 10));

    w.Header(IMGRESLIST, std::uint32_t(8 + kResolutionSize * resolutions));
    for (int i = 0; i < resolutions; ++i)
        w.Header(IMGRESINFO, kResolutionSize)
            .I32(IRI_INDEX, i)
            .I32(IRI_WIDTH, ImgRes[i].Width)
            .I32(IRI_HEIGHT, ImgRes[i].Height);
    return w.Finish(size, "ERROR: VDeviceParams::MakeTag()");
}

VDeviceParams::RangeInfo* VDeviceParams::GetRangeInfo(int index)
{
    // Unused slots are returned as well, so a caller can fill one in. GetImageResolution, in
    // contrast, stops at the count in use.
    return index >= 0 && index < MaxEntries ? &Ranges[index] : nullptr;
}

const VDeviceParams::RangeInfo* VDeviceParams::GetRangeInfo(int index) const
{
    return index >= 0 && index < MaxEntries ? &Ranges[index] : nullptr;
}

VDeviceParams::ImageResolution* VDeviceParams::GetImageResolution(int index)
{
    return index >= 0 && index < GetImgResInUse() ? &ImgRes[index] : nullptr;
}

const VDeviceParams::ImageResolution* VDeviceParams::GetImageResolution(int index) const
{
    return index >= 0 && index < GetImgResInUse() ? &ImgRes[index] : nullptr;
}

int VDeviceParams::GetRangesCount() const
{
    // Entries behind the first gap are not counted, and so not written by MakeTag, even if they
    // are valid: with slots 0, 1 and 3 filled the result is 2.
    int n = 0;
    while (n < MaxEntries && Ranges[n].RangeIdx >= 0 && Ranges[n].LensIdx >= 0) ++n;
    return n;
}
