#include "view/ToolWindows.h"

#include <array>

namespace {

std::array<std::function<void()>, ToolWindowCount>& Entries()
{
    static std::array<std::function<void()>, ToolWindowCount> entries;
    return entries;
}

} // namespace

void SetToolWindowRefresh(ToolWindow window, std::function<void()> refreshRecord)
{
    Entries()[std::size_t(window)] = std::move(refreshRecord);
}

void RefreshToolWindowRecords()
{
    // A copy of each entry: a window may remove itself while it refreshes.
    for (std::size_t i = 0; i < Entries().size(); ++i)
        if (const std::function<void()> refresh = Entries()[i]) refresh();
}
