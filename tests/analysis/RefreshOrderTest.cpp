// Who refreshes the tool windows in which order: a project window's refresh,
// the main window's change of the active window and its refresh of every
// window; and what the windows hold once no project window is left.
#include <QComboBox>
#include <QLabel>
#include <QToolButton>

#include <algorithm>

#include "analysis/FilterBrowserForm.h"
#include "analysis/MeasureForm.h"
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

TEST_F(ToolWindowTraceTest, AProjectWindowRefreshLeavesWindowsWithUnchangedInputsAlone)
{
    Application->CreateForm(ShowParamsForm);
    Application->CreateForm(FilterBrowserForm);
    Application->CreateForm(MeasureForm);
    VQuirnRecord* record = Select("IR000001");
    ASSERT_TRUE(record);
    using Lines = std::vector<std::string>;
    const std::string showParams = "ShowParamsForm->RefreshRecord()", filters = "FilterBrowserForm->RefreshRecord()",
                      measure = "MeasureForm->RefreshRecord()";

    // The selection brought every window up to date; the overview of the
    // view window shows the image, so it follows every refresh.
    for (int i = 0; i < 2; ++i) {
        StartLog();
        window->Refresh(rfAll);
        EXPECT_EQ(RefreshRecordLines(), Lines{showParams}) << i;
    }
    StartLog();
    window->FilterSettings.TempFilter = 3;
    window->Refresh(rfAll);
    EXPECT_EQ(RefreshRecordLines(), (Lines{showParams, filters}));
    EXPECT_EQ(FilterBrowserForm->CalcFilterCB->currentIndex(), 3);
    StartLog();
    record->MeasureParams.Emis = 0.5f;
    window->Refresh(rfToolWindows);
    EXPECT_EQ(RefreshRecordLines(), (Lines{showParams, measure}));
    EXPECT_EQ(MeasureForm->EmisPanel->text().toStdString(), "0.500");

    // The window's own control: the project window follows, the window shows it.
    StartLog();
    FilterBrowserForm->ShowFilterCB->setCurrentIndex(1);
    EXPECT_EQ(window->FilterSettings.ImageFilter, 1);
    EXPECT_EQ(FilterBrowserForm->ShowFilterCB->currentIndex(), 1);

    // The main window's refresh of everything and a change of the active
    // window refresh them all, inputs or not.
    for (RecordRefreshOrder order : {RecordRefreshOrder::ActiveWindowChange, RecordRefreshOrder::RefreshAll}) {
        StartLog();
        WindowRegistry.RefreshRecordWindows(order);
        EXPECT_EQ(RefreshRecordLines().size(), 3u);
    }
}
