// Window > Tile, Cascade and Arrange with several project windows whose
// minimum sizes do not fit side by side: the main window keeps its size.
#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "shell/MainForm.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/EventLoop.h"

TEST_F(ShellTest, TileCascadeAndArrangeKeepTheMainWindowsSize)
{
    Start(12);
    MainForm->resize(760, 520);
    QApplication::processEvents();
    for (const char* name : {"one.vpr", "two.vpr", "three.vpr"}) MainForm->OpenFile(ProjectFile(name), false);
    ASSERT_EQ(MainForm->ProjectWindows().size(), 3u);
    QApplication::processEvents();
    const QSize size = MainForm->size();
    for (const char* item : {"WindowTileItem", "WindowCascadeItem", "WindowArrangeItem", "WindowTileItem"}) {
        QAction* action = MainForm->MenuItem(item);
        ASSERT_TRUE(action && action->isEnabled()) << item;
        action->trigger();
        // Layout requests arrive through the event loop.
        Pump(200);
        EXPECT_EQ(MainForm->size(), size) << item;
        EXPECT_LE(MainForm->ClientArea->minimumWidth(), size.width()) << item;
    }
    // Tiled: every window's frame starts inside the visible area, in a grid.
    const QRect area = MainForm->ClientArea->viewport()->rect();
    const QList<QMdiSubWindow*> frames = MainForm->ClientArea->subWindowList(QMdiArea::CreationOrder);
    for (QMdiSubWindow* frame : frames) EXPECT_TRUE(area.contains(frame->geometry().topLeft()));
    EXPECT_EQ(frames[0]->y(), frames[1]->y());
    EXPECT_LT(frames[0]->x(), frames[1]->x());
    EXPECT_GT(frames[2]->y(), frames[0]->y());
}
