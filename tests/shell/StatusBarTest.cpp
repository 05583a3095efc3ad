#include "tests/shell/ShellFixture.h"

#include "platform/forms/StatusBar.h"

namespace {

// Colour of the bar's back buffer at a point of panel 1, as 0x00RRGGBB.
unsigned PanelPixel(int dx, int dy)
{
    TRect r = MainForm->StatusBar->PanelRect(1);
    return MainForm->StatusBar->Surface().pixel(r.left + dx, r.top + dy) & 0xFFFFFF;
}

}  // namespace

TEST_F(ShellTest, ProgressIsClampedAndDrawnInTheMiddlePanel)
{
    Start(12);
    MainForm->StatusBar->resize(800, MainForm->StatusBar->height());
    int h = MainForm->StatusBar->height();

    MainForm->SetProgress(-5);
    EXPECT_EQ(MainForm->Progress, -1);
    EXPECT_EQ(PanelPixel(160, h / 2), 0xF0F0F0u);  // button face: no progress, no text

    MainForm->SetProgress(250);
    EXPECT_EQ(MainForm->Progress, 100);
    EXPECT_EQ(PanelPixel(300, h / 2), 0xFF0000u);  // full bar: red to the right end

    MainForm->SetProgress(50);
    EXPECT_EQ(MainForm->Progress, 50);
    EXPECT_EQ(PanelPixel(40, h / 2), 0xFF0000u);
    EXPECT_EQ(PanelPixel(280, h / 2), 0xFFFFFFu);  // the rest white

    MainForm->SetProgress(-1);
    MainForm->SetStatusText("Importing camera files");
    EXPECT_EQ(PanelPixel(3, 3), 0xFFFF00u);  // yellow background behind the text
    MainForm->SetStatusText("");
    EXPECT_EQ(PanelPixel(3, 3), 0xF0F0F0u);
}

TEST_F(ShellTest, CoreProgressReachesTheStatusBar)
{
    Start(12);
    ShowProgress(30, 60);
    EXPECT_EQ(MainForm->Progress, 50);
    ShowProgress(0, 0);
    EXPECT_EQ(MainForm->Progress, -1);
}
