// Window > Tile, Cascade and Arrange with several project windows whose
// minimum sizes do not fit side by side: the main window keeps its size;
// new, tiled and cascaded windows lie in the room the tool windows leave.
#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "camera/QM2ConnectForm.h"
#include "platform/forms/MdiTitleStyle.h"
#include "shell/MainForm.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/EventLoop.h"
#include "view/WindowRegistry.h"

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

// Project windows opened one after another, and then tiled, lie whole in
// the visible client area; with a tool window shown over the area's right
// part they keep clear of it, and where it leaves too little room they take
// the whole area.
TEST_F(ShellTest, NewAndTiledProjectWindowsLieWholeInTheAreaAndClearOfToolWindows)
{
    Start(12);
    MainForm->resize(1200, 800);
    QApplication::processEvents();
    MainForm->ViewPaletteParamsItem->trigger();
    TForm* palette = WindowRegistry.LayoutWindow(1);
    ASSERT_TRUE(palette);
    QWidget* viewport = MainForm->ClientArea->viewport();
    const auto frameOf = [viewport](const QMdiSubWindow* f) {
        return QRect(viewport->mapToGlobal(f->pos()), f->size());
    };
    const struct {
        int coverWidth;  // 0: no tool window shown
        bool clear;
    } cases[] = {{0, false}, {300, true}, {900, false}};
    int opened = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.coverWidth);
        palette->SetVisible(c.coverWidth > 0);
        if (c.coverWidth > 0) {
            const QRect area(viewport->mapToGlobal(QPoint(0, 0)), viewport->size());
            palette->SetBounds(TRect(area.right() + 1 - c.coverWidth, area.top(), area.right() + 1, area.bottom() + 1));
        }
        QApplication::processEvents();
        const QRect cover = palette->isVisible() ? palette->frameGeometry() : QRect();
        const QRect area(viewport->mapToGlobal(QPoint(0, 0)), viewport->size());
        for (int i = 0; i < 3; ++i) MainForm->OpenFile(ProjectFile("p" + std::to_string(++opened) + ".vpr"), true);
        QApplication::processEvents();
        auto check = [&](const char* when) {
            for (QMdiSubWindow* f : MainForm->ClientArea->subWindowList(QMdiArea::CreationOrder)) {
                if (!f->isVisible()) continue;
                SCOPED_TRACE(when + f->windowTitle().toStdString());
                EXPECT_TRUE(area.contains(frameOf(f)));
                if (c.clear) {
                    EXPECT_FALSE(frameOf(f).intersects(cover));
                }
            }
        };
        // The last three, each where it opened.
        const auto frames = MainForm->ClientArea->subWindowList(QMdiArea::CreationOrder);
        for (int i = int(frames.size()) - 3; i < int(frames.size()); ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(area.contains(frameOf(frames[i])));
            if (c.clear) {
                EXPECT_FALSE(frameOf(frames[i]).intersects(cover));
            }
        }
        MainForm->MenuItem("WindowTileItem")->trigger();
        Pump(100);
        check("tiled: ");
        MainForm->MenuItem("WindowCascadeItem")->trigger();
        Pump(100);
        check("cascaded: ");
        for (QMdiSubWindow* f : MainForm->ClientArea->subWindowList()) f->close();
        Pump(100);
    }
    palette->Hide();
}

// A big camera window over the area's left part leaves a short room below
// it, whose clean cascade steps a dozen Ctrl+N use up: every new project
// window still lies whole in the area on a place of its own and not under
// the camera window; once it lies over another's title bar, it has shrunk
// into the room's far corner.
TEST_F(ShellTest, CtrlNKeepsNewProjectWindowsClearOfTheCameraWindowWhenTheRoomIsUsedUp)
{
    Start(12);
    MainForm->DeviceQM2WindowItem->trigger();
    TQM2ConnectForm* camera = QM2ConnectForm;
    ASSERT_TRUE(camera->Visible());
    const QSize cameraSize = camera->frameGeometry().size();
    // Beside the camera window a part too narrow for a room, below it a
    // strip a little taller than the least room.
    MainForm->resize(cameraSize.width() + 300, 1100);
    QApplication::processEvents();
    QWidget* viewport = MainForm->ClientArea->viewport();
    const QRect area(viewport->mapToGlobal(QPoint(0, 0)), viewport->size());
    const int top = area.bottom() + 1 - 320 - cameraSize.height();
    camera->SetBounds(TRect(area.left(), top, area.left() + cameraSize.width(), top + cameraSize.height()));
    QApplication::processEvents();
    const QRect room = MainForm->ProjectWindowRoom();
    ASSERT_NE(room, viewport->rect()) << "no room beside the camera window";
    ASSERT_LT(room.height(), 400);

    std::vector<QRect> made;
    for (int i = 0; i < 12; ++i) {
        MainForm->activateWindow();
        ASSERT_TRUE(WaitUntil([] { return QApplication::activeWindow() == MainForm; }));
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus && focus->window() == MainForm ? focus : MainForm, Qt::Key_N, Qt::ControlModifier);
        ASSERT_EQ(MainForm->ProjectWindows().size(), std::size_t(i + 1));
        QApplication::processEvents();
        QMdiSubWindow* frame = MainForm->ClientArea->subWindowList(QMdiArea::CreationOrder).back();
        const QRect r = frame->geometry();
        const QRect global(viewport->mapToGlobal(r.topLeft()), r.size());
        SCOPED_TRACE("window " + std::to_string(i + 1) + " at " + std::to_string(r.x()) + "," +
                     std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" + std::to_string(r.height()));
        EXPECT_TRUE(area.contains(global));
        EXPECT_FALSE(global.intersects(camera->frameGeometry())) << "under the camera window";
        const int titleHeight = frame->widget()->y();
        for (const QRect& other : made) {
            EXPECT_NE(r.topLeft(), other.topLeft());
            const QRect title(other.topLeft(), QSize(std::min(other.width(), 160), titleHeight));
            EXPECT_TRUE(!r.intersects(title) || r.bottomRight() == room.bottomRight())
                << "over the title bar of the window at " << other.x() << "," << other.y();
        }
        made.push_back(r);
    }
}

// Window > Cascade: every window large enough to read, each title bar above
// the windows stacked over it, the active window on top.
TEST_F(ShellTest, CascadeKeepsEveryWindowLargeWithItsTitleInSight)
{
    Start(12);
    MainForm->resize(1000, 700);
    QApplication::processEvents();
    for (const char* name : {"one.vpr", "two.vpr", "three.vpr", "four.vpr"})
        MainForm->OpenFile(ProjectFile(name), false);
    QApplication::processEvents();
    QMdiSubWindow* active = MainForm->ClientArea->subWindowList(QMdiArea::CreationOrder)[1];
    MainForm->ClientArea->setActiveSubWindow(active);
    MainForm->MenuItem("WindowCascadeItem")->trigger();
    Pump(100);
    const QRect area = MainForm->ClientArea->viewport()->rect();
    const QList<QMdiSubWindow*> stack = MainForm->ClientArea->subWindowList(QMdiArea::StackingOrder);
    ASSERT_EQ(stack.size(), 4);
    EXPECT_EQ(stack.back(), active);
    for (int i = 0; i < stack.size(); ++i) {
        const QRect frame = stack[i]->geometry();
        SCOPED_TRACE(stack[i]->windowTitle().toStdString());
        EXPECT_GE(frame.width(), area.width() / 2);
        EXPECT_GE(frame.height(), area.height() / 2);
        EXPECT_TRUE(area.contains(frame.topLeft()));
        const QRect title(frame.left(), frame.top(), frame.width(), stack[i]->widget()->y());
        for (int j = i + 1; j < stack.size(); ++j) EXPECT_FALSE(title.intersects(stack[j]->geometry())) << j;
    }
}

// Window > Cascade with more windows than one diagonal of the room holds:
// the start of every title bar (its icon and first words, and for names
// of wide letters their first twelve and the ellipsis) stays clear of the
// windows stacked over it, each window lies in the room at no less than
// 400 x 300 on a place of its own, and the active one is on top.
TEST_F(ShellTest, CascadeOfManyWindowsKeepsEveryTitleInSight)
{
    Start(12);
    const struct {
        QSize main;
        int windows;
        // New projects named in wide letters, each its own title.
        bool wide = false;
    } cases[] = {{{1000, 560}, 7},  {{1000, 560}, 11}, {{1000, 560}, 12},
                 {{1280, 760}, 12}, {{760, 520}, 8},   {{1000, 560}, 11, true}};
    int opened = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.main.width()) + "x" + std::to_string(c.main.height()) + ", " +
                     std::to_string(c.windows) + " windows");
        MainForm->resize(c.main);
        QApplication::processEvents();
        for (int i = 0; i < c.windows; ++i) {
            const std::string name = std::to_string(++opened);
            MainForm->OpenFile(c.wide ? "WWWWWWWWWWWWWW" + name : ProjectFile("c" + name + ".vpr"), true);
        }
        QApplication::processEvents();
        MainForm->MenuItem("WindowCascadeItem")->trigger();
        Pump(100);
        const QRect room = MainForm->ProjectWindowRoom();
        const QList<QMdiSubWindow*> stack = MainForm->ClientArea->subWindowList(QMdiArea::StackingOrder);
        ASSERT_EQ(stack.size(), c.windows);
        EXPECT_EQ(stack.back(), MainForm->ClientArea->activeSubWindow());
        for (int i = 0; i < stack.size(); ++i) {
            const QRect frame = stack[i]->geometry();
            SCOPED_TRACE(stack[i]->windowTitle().toStdString() + " at " + std::to_string(frame.x()) + "," +
                         std::to_string(frame.y()));
            EXPECT_TRUE(room.contains(frame));
            EXPECT_GE(frame.width(), std::min(400, room.width()));
            EXPECT_GE(frame.height(), std::min(300, room.height()));
            const int start = std::max(160, TitleStartWidth(*stack[i], 12));
            const QRect title(frame.left(), frame.top(), std::min(frame.width(), start), stack[i]->widget()->y());
            for (int j = i + 1; j < stack.size(); ++j) {
                EXPECT_FALSE(title.intersects(stack[j]->geometry()))
                    << "under " << stack[j]->windowTitle().toStdString();
                EXPECT_NE(frame.topLeft(), stack[j]->geometry().topLeft());
            }
        }
        for (QMdiSubWindow* f : MainForm->ClientArea->subWindowList()) f->close();
        Pump(100);
    }
}

// On 1024 x 768 the arranged tool windows leave the project windows no room
// of their own: a project made by File > New after Cascade of four and of
// nine, and with none open, opens where the start of its title reads, on
// the screen and under no tool window, over the start of no other title.
TEST_F(ShellTest, NewProjectBesideArrangedToolWindowsOnASmallScreenShowsItsTitle)
{
    services.Screen = TPoint(1024, 768);
    Start(12);
    MainForm->SetBounds(TRect(0, 0, 1024, 768));
    Pump(50);
    MainForm->MenuItem("ViewArangeWindowsItem")->trigger();
    Pump(100);
    QWidget* viewport = MainForm->ClientArea->viewport();
    ASSERT_EQ(MainForm->ProjectWindowRoom(), viewport->rect()) << "the tool windows leave a room";
    int opened = 0;
    for (int before : {4, 9, 0}) {
        SCOPED_TRACE(std::to_string(before) + " projects before");
        for (int i = 0; i < before; ++i) MainForm->OpenFile(ProjectFile("s" + std::to_string(++opened) + ".vpr"), true);
        QApplication::processEvents();
        MainForm->MenuItem("WindowCascadeItem")->trigger();
        Pump(50);
        MainForm->MenuItem("FileNewItem")->trigger();
        Pump(50);
        const auto frames = MainForm->ClientArea->subWindowList(QMdiArea::CreationOrder);
        ASSERT_EQ(frames.size(), before + 1);
        const QMdiSubWindow* made = frames.back();
        ASSERT_TRUE(made->isVisible());
        const int start = std::max(160, TitleStartWidth(*made, 12));
        const QRect title(viewport->mapToGlobal(made->pos()),
                          QSize(std::min(made->width(), start), made->widget()->y()));
        SCOPED_TRACE("title start at " + std::to_string(title.x()) + "," + std::to_string(title.y()));
        EXPECT_TRUE(QRect(0, 0, 1024, 768).contains(title));
        int tools = 0;
        for (int entry = 1; entry <= 7; ++entry)
            if (const TForm* tool = WindowRegistry.LayoutWindow(entry); tool && tool->isVisible()) {
                ++tools;
                EXPECT_FALSE(title.intersects(FrameGeometry(tool))) << "under " << tool->Caption();
            }
        EXPECT_EQ(tools, 7);
        for (const QMdiSubWindow* other : frames)
            if (other != made) {
                const int sight = std::max(160, TitleStartWidth(*other, 12));
                const QRect otherTitle(other->pos(), QSize(std::min(other->width(), sight), other->widget()->y()));
                EXPECT_FALSE(made->geometry().intersects(otherTitle)) << "over " << other->windowTitle().toStdString();
            }
        for (QMdiSubWindow* f : MainForm->ClientArea->subWindowList()) f->close();
        Pump(100);
    }
}

// The Window menu, opened with a click on the menu bar, lists the project
// windows in opening order with the active one ticked; a click on one
// brings that window to the front, also from minimised.
TEST_F(ShellTest, WindowMenuListsTheProjectWindowsAndSwitchesToTheChosenOne)
{
    Start(12);
    MainForm->resize(900, 640);
    MainForm->activateWindow();
    std::vector<std::string> names;
    for (const char* name : {"one.vpr", "two.vpr", "three.vpr"}) {
        names.push_back(ProjectFile(name));
        MainForm->OpenFile(names.back(), false);
    }
    QApplication::processEvents();
    const QList<QMdiSubWindow*> frames = MainForm->ClientArea->subWindowList(QMdiArea::CreationOrder);
    ASSERT_EQ(frames.size(), 3);
    frames[0]->showMinimized();
    MainForm->ClientArea->setActiveSubWindow(frames[2]);
    QApplication::processEvents();

    QMenuBar* bar = MainForm->MainMenu;
    QMenu* menu = MainForm->WindowItem;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    ASSERT_TRUE(WaitUntil([menu] { return menu->isVisible(); })) << "the Window menu did not open";
    std::vector<QAction*> items;
    for (QAction* a : menu->actions())
        if (!a->isSeparator() && a->text().startsWith('&') && a->text().size() > 1 && a->text()[1].isDigit())
            items.push_back(a);
    ASSERT_EQ(items.size(), 3u);
    // Each name as the recent-file list shows it.
    auto recent = [](const std::string& name) {
        for (QAction* a : MainForm->RecentItems)
            if (a->statusTip().endsWith(QString::fromStdString(": " + name))) return a->text().section("  ", 1);
        return QString();
    };
    for (std::size_t i = 0; i < items.size(); ++i) {
        ASSERT_FALSE(recent(names[i]).isEmpty()) << names[i];
        EXPECT_EQ(items[i]->text(), "&" + QString::number(i + 1) + " " + recent(names[i]));
        EXPECT_EQ(items[i]->isChecked(), i == 2);
    }
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(items[0]).center());
    ASSERT_TRUE(WaitUntil([&] { return MainForm->ClientArea->activeSubWindow() == frames[0]; }))
        << "the chosen window did not become active";
    EXPECT_FALSE(frames[0]->isMinimized());
    EXPECT_EQ(MainForm->ActiveProjectWindow()->FileName, names[0]);
    EXPECT_FALSE(menu->isVisible());
}

// A project file named with 240 bytes: its Window menu item is cut in its
// middle as its entry in the recent-file list is, so the menu stays narrow
// and shows the start of the path and the end of the name.
TEST_F(ShellTest, WindowMenuCutsALongNameInItsMiddleAsTheRecentListDoes)
{
    Start(12);
    MainForm->resize(900, 640);
    MainForm->activateWindow();
    const std::string name = ProjectFile(std::string(232, 'n') + "-end.vpr");
    ASSERT_EQ(ExtractFileName(name).size(), 240u);
    MainForm->OpenFile(name, false);
    QApplication::processEvents();

    QMenuBar* bar = MainForm->MainMenu;
    QMenu* menu = MainForm->WindowItem;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    ASSERT_TRUE(WaitUntil([menu] { return menu->isVisible(); })) << "the Window menu did not open";
    const QList<QAction*> actions = menu->actions();
    ASSERT_FALSE(actions.isEmpty());
    const QString item = actions.back()->text();
    EXPECT_TRUE(item.startsWith("&1 " + QString::fromStdString(name.substr(0, 5)))) << item.toStdString();
    EXPECT_TRUE(item.endsWith("-end.vpr")) << item.toStdString();
    EXPECT_TRUE(item.contains(QChar(0x2026))) << item.toStdString();
    const int screen = MainForm->screen()->availableGeometry().width();
    EXPECT_LT(menu->width(), screen / 2) << "the Window menu is " << menu->width() << " px wide";
    menu->close();
}
