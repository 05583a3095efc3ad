/*
 * Keeps the tally of damage for the reports open on a thread, which form a stack through g_current
 * and outer_. The reporting calls reach the innermost report through LoadReportAccess and change
 * its counts, its list of named parts, or both. Parts not yet given an item sit at the back of
 * that list, so lookups run backwards and stop at the first one that has an item. When a report of
 * scope Part closes, its counts and parts are added to the report outside it.
 */
#include "core/tags/LoadReport.h"

#include <vector>

#include "core/tags/ElementChildren.h"

using namespace element_children;

TLoadReport::TLoadReport(Scope scope) : outer_(g_current), scope_(scope)
{
    g_current = this;
    // The child tables note what was taken and missed under one report, so none may carry over
    // into another; the destructor empties them again for the same reason.
    g_children.Forget();
}

TLoadReport::~TLoadReport()
{
    g_current = outer_;
    g_children.Forget();
    // Only the outermost report frees the leaf copies, since readers under an outer report may
    // still point into them. Swapping with an empty vector releases the storage, which clear()
    // would keep.
    if (!outer_)
        for (std::vector<byte>& copy : g_leafCopies) std::vector<byte>().swap(copy);
    if (!outer_ || scope_ != Part) return;
    Counts& to = outer_->counts_;
    to.Dropped += counts_.Dropped;
    to.FramesLost += counts_.FramesLost;
    to.Mended += counts_.Mended;
    to.FramesPutBack += counts_.FramesPutBack;
    to.ItemsPutBack += counts_.ItemsPutBack;
    to.ItemsLost += counts_.ItemsLost;
    outer_->parts_.insert(outer_->parts_.end(), parts_.begin(), parts_.end());
}

TLoadReport::Counts* LoadReportAccess::Open() { return g_current ? &g_current->counts_ : nullptr; }
std::vector<TLoadReport::DamagedPart>* LoadReportAccess::OpenParts() { return g_current ? &g_current->parts_ : nullptr; }

namespace {

TLoadReport::Counts* OpenCounts() { return LoadReportAccess::Open(); }

}  // namespace

std::uint32_t DamagedPartGroup(std::uint32_t tag)
{
    using namespace Tag;
    switch (tag) {
    case FRI_DATETIME:
    case RI_TYPE:
    case RI_LEVEL:
    case RI_DATETIME:
    case RI_NAME:
    case RI_COMMENT:
    case RI_PARAMS:
    case RTI_DATASIZE:
    case MP_EMIS:
    case MP_TAMB:
    case MP_TATM:
    case MP_RHUM:
    case MP_DIST:
    case MP_SCALE: return tag;
    default: break;
    }
    // A frame's information and its readings, apart from its planes.
    if ((tag & ~TagContainerBit & 0xFFFFF000u) == (FRAMEINFO & ~TagContainerBit)) return FRAMEINFO;
    // Tags that differ only in their low 16 bits share a family. The FRAMEINFO test has to come
    // first, as it compares four more bits that this mask drops.
    const std::uint32_t family = (tag & 0xFFFF0000u) | TagContainerBit;
    switch (family) {
    case AREA: return AREASLIST;
    case FRAME: return FRAMESLIST;
    default: return family;
    }
}

namespace {

// The part of the tag's group that the innermost open report told of the
// item being read (one whose item is not named yet), or null.
TLoadReport::DamagedPart* ToldPart(std::uint32_t tag)
{
    std::vector<TLoadReport::DamagedPart>* parts = LoadReportAccess::OpenParts();
    if (!parts) return nullptr;
    const std::uint32_t group = DamagedPartGroup(tag);
    // Entries already mended are passed over, so new damage in the same group is counted afresh.
    for (auto p = parts->rbegin(); p != parts->rend() && p->Item.empty(); ++p)
        if (!p->Mended && DamagedPartGroup(p->Tag) == group) return &*p;
    return nullptr;
}

}  // namespace

TLoadReportMark MarkLoadReport()
{
    const TLoadReport::Counts* c = OpenCounts();
    return c ? TLoadReportMark{*c, LoadReportAccess::OpenParts()->size()} : TLoadReportMark{};
}

void ForgetSince(const TLoadReportMark& mark)
{
    TLoadReport::Counts* c = OpenCounts();
    if (!c) return;
    *c = mark.counts;
    std::vector<TLoadReport::DamagedPart>& parts = *LoadReportAccess::OpenParts();
    if (parts.size() > mark.parts) parts.resize(mark.parts);
}

bool ToldSince(const TLoadReportMark& mark)
{
    const TLoadReport::Counts* c = OpenCounts();
    // Comparing these two is enough: lost frames and items also raise Dropped, and those put back
    // also raise Mended.
    return c && (c->Dropped > mark.counts.Dropped || c->Mended > mark.counts.Mended);
}

bool LoadReportOpen() { return OpenCounts() != nullptr; }

void ReportDamagedPart(std::uint32_t part, int effect)
{
    // Counting comes before naming, because naming adds the entry that ToldPart would then find.
    if (!ToldPart(part)) ReportDroppedPart();
    NameDamagedPart(part, effect);
}

void NameDamagedPart(std::uint32_t part, int effect)
{
    std::vector<TLoadReport::DamagedPart>* parts = LoadReportAccess::OpenParts();
    if (!parts) return;
    if (TLoadReport::DamagedPart* told = ToldPart(part)) {
        if (effect) told->Effect = effect;
        return;
    }
    parts->push_back({part, effect, false, {}});
}

void MendDamagedPart(std::uint32_t part, int effect)
{
    std::vector<TLoadReport::DamagedPart>* parts = LoadReportAccess::OpenParts();
    if (!parts) return;
    TLoadReport::Counts& c = *OpenCounts();
    TLoadReport::DamagedPart* told = ToldPart(part);
    // Moves one part from left out to mended: Dropped 3 and Mended 1 become 2 and 2. Unlike in
    // NameDamagedPart, an effect of 0 replaces the one told.
    if (told && c.Dropped > 0) {
        --c.Dropped;
        told->Mended = true;
        told->Effect = effect;
    } else {
        parts->push_back({part, effect, true, {}});
    }
    ++c.Mended;
}

// Unlike ToldPart, this also finds parts that were mended.
bool DamagedPartNamed(std::uint32_t part)
{
    const std::vector<TLoadReport::DamagedPart>* parts = LoadReportAccess::OpenParts();
    if (!parts) return false;
    const std::uint32_t group = DamagedPartGroup(part);
    for (auto p = parts->rbegin(); p != parts->rend() && p->Item.empty(); ++p)
        if (DamagedPartGroup(p->Tag) == group) return true;
    return false;
}

// The number can fall as well as rise, through MendDamagedPart or ForgetSince.
int DroppedSoFar()
{
    const TLoadReport::Counts* c = OpenCounts();
    return c ? c->Dropped : 0;
}

void ReportDroppedPart()
{
    if (TLoadReport::Counts* c = OpenCounts()) ++c->Dropped;
}

void ReportLostFrames(int count)
{
    if (TLoadReport::Counts* c = OpenCounts()) {
        c->Dropped += count;
        c->FramesLost += count;
    }
}

void ReportMendedPart()
{
    if (TLoadReport::Counts* c = OpenCounts()) ++c->Mended;
}

void ReportFramesPutBack(int count)
{
    if (TLoadReport::Counts* c = OpenCounts()) {
        c->Mended += count;
        c->FramesPutBack += count;
    }
}

void ReportLostItems(int count)
{
    if (TLoadReport::Counts* c = OpenCounts()) {
        c->Dropped += count;
        c->ItemsLost += count;
    }
}

void ReportItemsPutBack(int count)
{
    if (TLoadReport::Counts* c = OpenCounts()) {
        c->Mended += count;
        c->ItemsPutBack += count;
    }
}
