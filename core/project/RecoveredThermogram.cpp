#include "core/project/RecoveredThermogram.h"

#include <algorithm>
#include <array>
#include <new>

#include "core/records/FramesList.h"
#include "core/records/RecordElement.h"
#include "core/tags/LoadReport.h"
#include "core/tags/Tags.h"
#include "core/text/LanguageList.h"

namespace {

// A thermogram's parts before its frames, in the order the writer leaves
// them.
constexpr std::array<std::uint32_t, 7> kParts = {Tag::RECORDINFO, Tag::CALIB, Tag::MEASUREPARAMS, Tag::VIEWPARAMS,
                                                 Tag::FOTO,       Tag::AUDIO, Tag::AREASLIST};

int PartIndex(std::uint32_t tag)
{
    const auto* p = std::find(kParts.begin(), kParts.end(), tag);
    return p == kParts.end() ? -1 : int(p - kParts.begin());
}

// What the user sees for want of the part.
int EffectOf(std::uint32_t tag)
{
    switch (tag) {
    case Tag::CALIB: return 9924219;
    case Tag::FOTO: return 9924289;
    case Tag::RECORDINFO: return 9920779;
    default: return 0;
    }
}

// A part of the record whose own length holds it, its children whole, and
// that ends by `end`.
bool WholePart(const byte* at, const byte* end)
{
    if (end - at < TagHeaderSize || PartIndex(TagGetId(at)) < 0) return false;
    const std::uint32_t length = TagGetLength(at);
    // A container is empty or holds a child: no fewer bytes than a header
    // after its own.
    const bool fills = !TagIsContainer(TagGetId(at)) || length == std::uint32_t(TagHeaderSize) ||
                       length >= std::uint32_t(2 * TagHeaderSize);
    return length >= std::uint32_t(TagHeaderSize) && length <= std::uint64_t(end - at) && fills &&
           TagChildrenAreWhole(at);
}

// The part whose header damage took, left at `at`: its first child's tag
// is of that part's family. 0 for none.
std::uint32_t PartOfRemains(const byte* at, const byte* end)
{
    if (end - at < 2 * TagHeaderSize) return 0;
    const std::uint32_t child = TagGetId(at + TagHeaderSize);
    if (!TagIsKnown(child) || TagGetLength(at + TagHeaderSize) < std::uint32_t(TagHeaderSize)) return 0;
    std::uint32_t family = (child & 0xFFFF0000u) | TagContainerBit;
    if (family == Tag::AREA) family = Tag::AREASLIST;
    return PartIndex(family) >= 0 ? family : 0;
}

bool Zeros(const byte* from, const byte* to)
{
    return std::all_of(from, to, [](byte b) { return b == 0; });
}

}  // namespace

int RecoveredThermogramNameText() { return 9920769; }

std::unique_ptr<VQuirnRecord> RecoverThermogram(const byte* element, std::uint32_t head)
{
    std::unique_ptr<VQuirnRecord> record;
    try {
        record = std::make_unique<VQuirnRecord>();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    StartElementRead();
    std::array<const byte*, kParts.size()> found{};
    std::array<bool, kParts.size()> told{};
    const byte* at = element + TagHeaderSize;
    const byte* end = element + head;
    while (end - at >= TagHeaderSize) {
        if (WholePart(at, end)) {
            const int i = PartIndex(TagGetId(at));
            // A part met twice: one of the two stood for another part, and
            // the one not read is told by its tag.
            if (found[std::size_t(i)])
                ReportDamagedPart(TagGetId(at), EffectOf(TagGetId(at)));
            else
                found[std::size_t(i)] = at;
            at += TagGetLength(at);
            continue;
        }
        // Damage up to the next whole part: the part it starts with is
        // lost, or, where no part's tag is there, a damaged part.
        const std::uint32_t own = TagGetId(at);
        const std::uint32_t tag = PartIndex(own) >= 0 ? own : PartOfRemains(at, end);
        const byte* damaged = at;
        do
            ++at;
        while (end - at >= TagHeaderSize && !WholePart(at, end));
        if (end - at < TagHeaderSize && Zeros(at, end)) at = end;
        // Damage up to the frames that wiped out the head of the first: a
        // frame lost, as well as what the damage took before it.
        const bool frameLost = end - at < TagHeaderSize && EndsInFrameRemains(damaged, end);
        if (frameLost) at = end;
        const int i = PartIndex(tag);
        if (i >= 0 && !found[std::size_t(i)] && !told[std::size_t(i)]) {
            told[std::size_t(i)] = true;
            ReportDamagedPart(tag, EffectOf(tag));
            if (frameLost) ReportLostFrames(1);
        } else if (frameLost) {
            ReportLostFrames(1);
        } else {
            ReportDroppedPart();
        }
    }
    if (at < end && !Zeros(at, end)) ReportDroppedPart();

    const auto part = [&found](std::uint32_t tag) { return found[std::size_t(PartIndex(tag))]; };
    const auto toldOf = [&told](std::uint32_t tag) { return told[std::size_t(PartIndex(tag))]; };
    VQuirnRecord& r = *record;
    // The info names the item and its place; its kind is what the frames
    // say it is.
    if (!part(Tag::RECORDINFO) || !r.Info.ReadTag(part(Tag::RECORDINFO)) || r.Info.Name.Text().empty()) {
        if (part(Tag::RECORDINFO) || !toldOf(Tag::RECORDINFO)) ReportDamagedPart(Tag::RECORDINFO, EffectOf(Tag::RECORDINFO));
        r.Info.Name.Set(LanguageText(RecoveredThermogramNameText()));
        if (!part(Tag::RECORDINFO)) {
            // Dateless, so that every read of the same bytes gives the same
            // record.
            r.Info.Level = 1;
            r.Info.DateTime = 0;
        }
    }
    else if (r.Info.Type != rtQuirn && r.Info.Type != rtQuirnOld)
        ReportDamagedPart(Tag::RECORDINFO, EffectOf(Tag::RECORDINFO));
    // An info without a date gives none, not the time of the read (the
    // info's reader leaves a damaged one dateless itself).
    if (const byte* info = part(Tag::RECORDINFO); info && !TagFindChild(info, Tag::RI_DATETIME, false))
        r.Info.DateTime = 0;
    if (r.Info.Level == 0) r.Info.Level = 1;
    r.Info.Type = rtQuirn;
    for (const std::uint32_t tag : {Tag::CALIB, Tag::MEASUREPARAMS, Tag::VIEWPARAMS})
        if (!part(tag) && !toldOf(tag)) ReportDamagedPart(tag, EffectOf(tag));
    ReadRecordPart(r.Calib, element, part(Tag::CALIB), Tag::CALIB);
    ReadRecordPart(r.MeasureParams, element, part(Tag::MEASUREPARAMS), Tag::MEASUREPARAMS);
    ReadRecordPart(r.ViewParams, element, part(Tag::VIEWPARAMS), Tag::VIEWPARAMS);
    ReadRecordPart(r.Foto, element, part(Tag::FOTO), Tag::FOTO);
    ReadRecordPart(r.Audio, element, part(Tag::AUDIO), Tag::AUDIO);
    ReadRecordPart(r.Areas, element, part(Tag::AREASLIST), Tag::AREASLIST);
    return record;
}
