#include "core/tags/LoadReport.h"

namespace {

thread_local TLoadReport* g_current = nullptr;

}  // namespace

TLoadReport::TLoadReport(Scope scope) : outer_(g_current), scope_(scope) { g_current = this; }

TLoadReport::~TLoadReport()
{
    g_current = outer_;
    if (outer_ && scope_ == Part) outer_->dropped_ += dropped_;
}

void ReportDroppedPart()
{
    if (g_current) ++g_current->dropped_;
}

const byte* FindSalvagedPart(const byte* element, std::uint32_t tag)
{
    unsigned met = 0;
    const byte* part = TagNextChildSalvaging(element, nullptr, tag, &met);
    if (met & TagMetDamage) ReportDroppedPart();
    return part;
}

const byte* NextListedPart(const byte* element, const byte* child, std::uint32_t tag)
{
    unsigned met = 0;
    const byte* part = TagNextChildSalvaging(element, child, tag, &met);
    if (met) ReportDroppedPart();
    return part;
}
