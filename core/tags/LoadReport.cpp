#include "core/tags/LoadReport.h"

#include <algorithm>
#include <array>

namespace {

thread_local TLoadReport* g_current = nullptr;

// Elements whose damage FindSalvagedPart has counted since the read began:
// the last few, since a reader goes back to an element only from the parts
// it holds, a few levels deep.
struct DamagedElements {
    std::array<const byte*, 8> seen{};
    std::size_t next = 0;

    bool Counted(const byte* element) const { return std::find(seen.begin(), seen.end(), element) != seen.end(); }
    void Add(const byte* element)
    {
        seen[next] = element;
        next = (next + 1) % seen.size();
    }
};
thread_local DamagedElements g_damaged;

}  // namespace

TLoadReport::TLoadReport(Scope scope) : outer_(g_current), scope_(scope) { g_current = this; }

TLoadReport::~TLoadReport()
{
    g_current = outer_;
    if (!outer_ || scope_ != Part) return;
    Counts& to = outer_->counts_;
    to.Dropped += counts_.Dropped;
    to.FramesLost += counts_.FramesLost;
    to.Mended += counts_.Mended;
    to.FramesPutBack += counts_.FramesPutBack;
    to.ItemsPutBack += counts_.ItemsPutBack;
}

struct LoadReportAccess {
    static TLoadReport::Counts* Open() { return g_current ? &g_current->counts_ : nullptr; }
};

namespace {

TLoadReport::Counts* OpenCounts() { return LoadReportAccess::Open(); }

}  // namespace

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

void ReportItemsPutBack(int count)
{
    if (TLoadReport::Counts* c = OpenCounts()) {
        c->Mended += count;
        c->ItemsPutBack += count;
    }
}

const byte* FindSalvagedPart(const byte* element, std::uint32_t tag)
{
    unsigned met = 0;
    const byte* part = TagNextChildSalvaging(element, nullptr, tag, &met);
    if ((met & TagMetDamage) && !g_damaged.Counted(element)) {
        g_damaged.Add(element);
        ReportDroppedPart();
    }
    return part;
}

void StartElementRead() { g_damaged = {}; }

const byte* NextListedPart(const byte* element, const byte* child, std::uint32_t tag)
{
    unsigned met = 0;
    const byte* part = TagNextChildSalvaging(element, child, tag, &met);
    if (met) ReportDroppedPart();
    return part;
}
