#pragma once
// The tool windows that follow the active project window's selected record.
// Each installs its RefreshRecord when it is built; a project window's
// refresh calls those installed, in this order.
#include <functional>

enum class ToolWindow {
    ShowParams,
    Palette,
    Measure,
    FotoPreview,
    VoiceMemo,
    SelectArea,
    FilterBrowser,
};
constexpr int ToolWindowCount = 7;

// An empty function removes the window's entry.
void SetToolWindowRefresh(ToolWindow window, std::function<void()> refreshRecord);
void RefreshToolWindowRecords();
