// Who refreshes the tool windows in which order: a project window's refresh,
// the main window's change of the active window and its refresh of every
// window; and what the windows hold once no project window is left.
#include <QLabel>
#include <QToolButton>

#include <algorithm>

#include "analysis/PaletteForm.h"
#include "analysis/ShowParamsForm.h"
#include "analysis/VoiceMemoForm.h"
#include "tests/analysis/ToolWindowSupport.h"
#include "tests/view/LogLines.h"

namespace {

std::vector<std::string> RefreshRecordLines()
{
    std::vector<std::string> lines;
    for (const std::string& line : LogTexts())
        if (line.find("->RefreshRecord()") != std::string::npos) lines.push_back(line);
    return lines;
}

}  // namespace

TEST(RecordRefreshOrder, EachCallerHasItsOwnOrder)
{
    using W = RecordWindow;
    const std::pair<W, const char*> names[] = {
        {W::Palette, "palette"}, {W::SelectArea, "areas"},  {W::ShowParams, "view"}, {W::FilterBrowser, "filter"},
        {W::Measure, "measure"}, {W::FotoPreview, "photo"}, {W::VoiceMemo, "memo"},
    };
    std::string order;
    for (const auto& [window, name] : names)
        WindowRegistry.SetRecordRefresh(window, [&order, name = std::string(name)] { order += name + " "; });
    const std::pair<RecordRefreshOrder, const char*> expected[] = {
        {RecordRefreshOrder::ProjectWindow, "view palette measure photo memo areas filter "},
        {RecordRefreshOrder::ActiveWindowChange, "palette areas view filter measure photo memo "},
        {RecordRefreshOrder::RefreshAll, "palette view areas filter measure photo memo "},
    };
    for (const auto& [caller, text] : expected) {
        order.clear();
        WindowRegistry.RefreshRecordWindows(caller);
        EXPECT_EQ(order, text);
    }
    WindowRegistry.Clear();
}

class ToolWindowTraceTest : public ToolWindowTest {};

TEST_F(ToolWindowTraceTest, TracesFollowTheOrdersAndNothingIsHeldAfterTheLastWindow)
{
    Application->CreateForm(PaletteForm);
    Application->CreateForm(ShowParamsForm);
    Application->CreateForm(VoiceMemoForm);
    Select("IR000001");

    StartLog();
    window->Refresh(rfToolWindows);
    EXPECT_EQ(RefreshRecordLines(),
              (std::vector<std::string>{"ShowParamsForm->RefreshRecord()", "PaletteForm->RefreshRecord()",
                                        "VoiceMemoForm->RefreshRecord()"}));
    for (RecordRefreshOrder order : {RecordRefreshOrder::ActiveWindowChange, RecordRefreshOrder::RefreshAll}) {
        StartLog();
        WindowRegistry.RefreshRecordWindows(order);
        EXPECT_EQ(RefreshRecordLines(),
                  (std::vector<std::string>{"PaletteForm->RefreshRecord()", "ShowParamsForm->RefreshRecord()",
                                            "VoiceMemoForm->RefreshRecord()"}));
    }

    // A change in the palette window refreshes the project window with every
    // step, which brings every tool window, the palette window too, up to date.
    StartLog();
    PaletteForm->ModeRBClick(2, 1);
    const std::vector<std::string> lines = LogTexts();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "PaletteForm->RefreshChild()"), lines.end());
    EXPECT_EQ(RefreshRecordLines().size(), 3u);
    StartLog();
    PaletteForm->PalNextBtnClick();
    EXPECT_EQ(RefreshRecordLines().size(), 3u) << "the palette command refreshes once";

    // The last project window closes.
    NoProjectWindow();
    window->Close();
    Flush();
    QApplication::processEvents();
    WindowRegistry.RefreshRecordWindows(RecordRefreshOrder::ActiveWindowChange);
    EXPECT_FALSE(ShowParamsForm->Child);
    EXPECT_EQ(ShowParamsForm->ZoomLabel->text().toStdString(), "---");
    EXPECT_EQ(PaletteForm->PaletteLabel->text().toStdString(), "");
    EXPECT_FALSE(PaletteForm->PalNextBtn->isEnabled());
    EXPECT_FALSE(VoiceMemoForm->Child);
    // A change with no project window does nothing.
    StartLog();
    PaletteForm->PalNextBtnClick();
    ShowParamsForm->ZoomScrollBarChange();
    for (const std::string& line : LogTexts()) EXPECT_EQ(line.find("MDIChild"), std::string::npos) << line;
}
