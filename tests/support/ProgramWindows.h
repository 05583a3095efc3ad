#pragma once
// The whole program's windows under a window manager, for the programs that
// drive it with gestures: which windows the screen shows, the project
// windows, the wait until their places settle, and the gestures that make,
// close and show them or change the screen's work area.
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <cstddef>
#include <functional>
#include <vector>

#include "core/text/Globals.h"
#include "shell/MainForm.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ProgramShot.h"
#include "tests/support/ShotSetup.h"
#include "tests/support/XInput.h"
#include "tests/support/WindowManagerSync.h"
#include "tests/support/WorkAreaDock.h"
#include "view/WindowRegistry.h"

namespace Shot {

// Whether the screen shows the window: shown, not minimised and exposed.
inline bool Seen(const QWidget* w)
{
    return w && w->isVisible() && !w->isMinimized() && w->windowHandle() && w->windowHandle()->isExposed();
}

// The project windows in the order they were made.
inline std::vector<QMdiSubWindow*> ProjectFrames()
{
    std::vector<QMdiSubWindow*> frames;
    for (QMdiSubWindow* f : MainForm->ClientArea->subWindowList(QMdiArea::CreationOrder)) frames.push_back(f);
    return frames;
}

// The widget's place on the screen.
inline QRect GlobalRect(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

// The place of every window the program shows, to tell when they have
// settled.
inline std::vector<QRect> Geometries()
{
    std::vector<QRect> all;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) all.push_back(FrameGeometry(w));
    for (QMdiSubWindow* f : ProjectFrames()) all.push_back(f->geometry());
    return all;
}

// Every shown window framed by the window manager and mapped.
inline bool AllFramed()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* form = dynamic_cast<TForm*>(w); form && form->isVisible() && !form->isMinimized() &&
                                                  !(form->windowFlags() & Qt::FramelessWindowHint) &&
                                                  (!Seen(form) || !Framed(form)))
            return false;
    return true;
}

// Runs the event loop until neither two of the program's ticks (which
// place windows too) nor a round trip through the window manager after
// them move any window; a bounded number of rounds. With done (AllFramed
// where every shown window has to be framed), also until done holds, which
// is awaited first.
inline void Settle(bool (*done)() = nullptr)
{
    if (done) WaitUntil(done);
    std::vector<QRect> last = Geometries();
    for (int rounds = 0; rounds < 20; ++rounds) {
        const int tick = GlobalTickCount;
        WaitUntil([tick] { return GlobalTickCount >= tick + 2; });
        if (!WindowManagerDone()) return;
        const std::vector<QRect> now = Geometries();
        if (now == last && (!done || done())) return;
        last = now;
    }
}

// Ctrl and the key in the window, made active first as the user makes it.
inline void Key(QWidget* window, Qt::Key key)
{
    window->activateWindow();
    WaitUntil([window] { return QApplication::activeWindow() == window; });
    QTest::keyClick(window, key, Qt::ControlModifier);
}

// Ctrl+N in the window; false when no new project window shows.
inline bool NewProject(QWidget* from)
{
    const std::size_t before = ProjectFrames().size();
    Key(from, Qt::Key_N);
    return WaitUntil([before] { return ProjectFrames().size() > before && ProjectFrames().back()->isVisible(); });
}

// The newest project window closed; false when it does not go.
inline bool CloseLastProject()
{
    const std::size_t before = ProjectFrames().size();
    ProjectFrames().back()->close();
    return WaitUntil([before] { return ProjectFrames().size() < before; });
}

// Each tool window the screen does not show, shown with its key in the
// main window.
inline void ShowToolWindows()
{
    for (int entry = 1; entry <= 7; ++entry)
        if (TForm* w = WindowRegistry.LayoutWindow(entry); w && !Seen(w))
            Key(MainForm, Qt::Key(Qt::Key_F1 + entry - 1));
}

// The main menu's item opened as a user opens it, with a click on its title
// in the menu bar; false when its menu does not show.
inline bool OpenMenu(const char* item)
{
    QAction* title = MainForm->MenuItem(item);
    QMenu* menu = title->menu();
    const QRect at = MainForm->MainMenu->actionGeometry(title);
    return ClickScreen(MainForm->MainMenu->mapToGlobal(at.center())) &&
           WaitUntil([menu] { return menu->isVisible() && menu->windowHandle()->isExposed(); });
}

// The screen's work area made size by the dock; false when the program's
// screen does not tell that size in time.
inline bool SetWorkArea(WorkAreaDock& dock, const QSize& size)
{
    dock.SetWorkArea(size.width(), size.height());
    QScreen* screen = MainForm->screen();
    return WaitUntil([screen, size] { return screen->availableGeometry().size() == size; });
}

}  // namespace Shot
