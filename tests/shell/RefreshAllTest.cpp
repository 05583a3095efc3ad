// The main window's refresh of every window: the tool windows once, then each
// project window's steps up to its menus.
#include "tests/shell/ShellFixture.h"

TEST_F(ShellTest, RefreshAllReachesToolWindowsAndEveryProjectWindow)
{
    Start(12);
    MainForm->FileNewItemClick();
    MainForm->FileNewItemClick();
    const std::vector<TMDIChild*> windows = MainForm->ProjectWindows();
    ASSERT_EQ(windows.size(), 2u);
    int toolRefreshes = 0;
    WindowRegistry.SetRecordRefresh(RecordWindow::Palette, [&] { ++toolRefreshes; });
    // A change the windows have not shown yet: their captions follow it only
    // when their menus refresh.
    for (TMDIChild* w : windows) w->Modified = true;
    ASSERT_TRUE(WindowRegistry.Main.RefreshAll);
    WindowRegistry.Main.RefreshAll();
    EXPECT_EQ(toolRefreshes, 1);
    for (TMDIChild* w : windows) EXPECT_EQ(w->Caption(), w->FileName + " *");
    for (TMDIChild* w : windows) w->Modified = false;
}
