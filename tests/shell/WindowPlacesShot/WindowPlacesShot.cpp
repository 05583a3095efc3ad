// The program under a window manager (openbox, started here on the virtual
// display): at a first start the seven tool windows opened with their keys,
// and then after View > Arrange tool windows with the photo window's least
// width grown by a long caption, lie with none over another, none over the
// main window's menus and tool bars and all in the work area, and a picture of
// the screen is saved; one minimised by the window manager takes the
// program away, and the task bar brings it back whole. With --camera, the camera window then opens in the
// work area and stays there when its service column opens at the screen's
// right edge, with the column shown; goes alone when minimised from its
// frame and comes back from the Devices menu; stays in front at a click in the main window; comes forward
// from the Devices menu when a tool window covers it and hides when in
// front; and projects made with Ctrl+N in it and with File > New, and
// those opened or tiled beside the arranged tool windows, lie whole in the
// client area and clear of the tool windows.
// usage: quirn_window_places_shot <out.png> <user folder> <source folder> [--camera] [--arrange-first]
#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "camera/CameraWindowPlace.h"
#include "camera/QM2ConnectForm.h"
#include "core/text/Globals.h"
#include "platform/base/Files.h"
#include "platform/forms/Application.h"
#include "shell/MainForm.h"
#include "shell/StartupForms.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ProgramShot.h"
#include "tests/support/ShotSetup.h"
#include "tests/support/XInput.h"
#include "tests/support/TaskBar.h"
#include "tests/support/WindowManagerSync.h"
#include "view/WindowRegistry.h"

namespace {

Shot::Checks Check;
using Shot::Text;
using Shot::ToolWindows;

// Every tool window shown and framed by the window manager.
bool AllToolWindowsFramed()
{
    for (TForm* tool : ToolWindows())
        if (!tool->windowHandle() || !tool->windowHandle()->isExposed() || !Shot::Framed(tool)) return false;
    return true;
}

// Runs the event loop until every tool window is framed and neither two of
// the program's ticks nor a round trip through the window manager after
// them move any of them: one window settled alone may still be moved by the
// program's answer to another's move (a bounded number of rounds).
void SettleToolWindows()
{
    WaitUntil(AllToolWindowsFramed);
    std::vector<QRect> last;
    for (int rounds = 0; rounds < 20; ++rounds) {
        const int tick = GlobalTickCount;
        WaitUntil([tick] { return GlobalTickCount >= tick + 2; });
        if (!Shot::WindowManagerDone()) return;
        std::vector<QRect> now;
        for (TForm* tool : ToolWindows()) now.push_back(FrameGeometry(tool));
        if (now == last && AllToolWindowsFramed()) return;
        last = now;
    }
}

void CheckToolWindows(const std::string& when)
{
    std::printf("%s:\n", when.c_str());
    const QRect work = MainForm->screen()->availableGeometry();
    const QRect main = FrameGeometry(MainForm);
    const QRect bars(main.left(), main.top(), main.width(), MainBarsBottom(MainForm) - main.top());
    std::printf("work area %s, main window %s, bars end at %d\n", Text(work).c_str(), Text(main).c_str(),
                bars.bottom() + 1);
    const std::vector<TForm*> tools = ToolWindows();
    Check(tools.size() == 7, "seven tool windows");
    for (std::size_t i = 0; i < tools.size(); ++i) {
        const QRect r = FrameGeometry(tools[i]);
        const std::string name = tools[i]->Caption();
        std::printf("%s %s\n", name.c_str(), Text(r).c_str());
        Check(tools[i]->isVisible(), when + ": " + name + " shown");
        Check(work.contains(r), when + ": " + name + " inside the work area");
        Check(!r.intersects(bars), when + ": " + name + " clear of the main window's menus and tool bars");
        for (std::size_t k = i + 1; k < tools.size(); ++k)
            Check(!r.intersects(FrameGeometry(tools[k])), when + ": " + name + " clear of " + tools[k]->Caption());
    }
}

// A tool window minimised by the window manager while it is the active
// one, as the manager's button or key does it: the
// manager takes the whole program away with it, and a click on the main
// window's task-bar button brings back every window, each shown and
// ticked in the View menu.
void CheckToolWindowMinimised()
{
    TForm* tool = ToolWindows().back();
    // The photo window maximised meanwhile keeps that state.
    TForm* photo = WindowRegistry.LayoutWindow(6);
    photo->showMaximized();
    WaitUntil([photo] { return photo->isMaximized(); });
    Shot::WindowManagerDone();
    Shot::WaitSettled(photo);
    tool->activateWindow();
    WaitUntil([tool] { return QApplication::activeWindow() == tool; });
    tool->showMinimized();
    WaitUntil([tool] { return !tool->windowHandle()->isExposed(); });
    // Unmapped is not yet minimised: the window manager has done with it
    // only after a round trip.
    Shot::WindowManagerDone();
    Check(WaitUntil([] { return !MainForm->windowHandle()->isExposed(); }),
          "the main window goes with " + tool->Caption());
    Shot::TaskBarActivate(MainForm);
    Check(WaitUntil([] {
              const std::vector<TForm*> tools = ToolWindows();
              return MainForm->windowHandle()->isExposed() &&
                     std::all_of(tools.begin(), tools.end(),
                                 [](const TForm* w) { return !w->isMinimized() && w->windowHandle()->isExposed(); });
          }),
          "the task bar brings the main window back with every tool window");
    Shot::WindowManagerDone();
    Shot::WaitSettled(tool);
    Check(MainForm->MenuItem("ViewVoiceMemoItem")->isChecked(), tool->Caption() + " ticked in the View menu");
    Check(photo->isMaximized(), photo->Caption() + " still maximised");
    photo->showNormal();
    Shot::WaitSettled(photo);
}

// The frame of a project window on the screen.
QRect ScreenFrame(const QMdiSubWindow* project)
{
    return QRect(project->parentWidget()->mapToGlobal(project->pos()), project->size());
}

// A project window whole in the visible part of the main window's client
// area and, where arranged tool windows are shown, clear of them.
void CheckProjectWindow(const QMdiSubWindow* project, const std::string& what)
{
    const QRect frame = ScreenFrame(project);
    const QWidget* viewport = MainForm->ClientArea->viewport();
    std::printf("%s %s\n", what.c_str(), Text(frame).c_str());
    Check(QRect(viewport->mapToGlobal(QPoint(0, 0)), viewport->size()).contains(frame),
          what + " whole in the visible client area");
    // Where the tool windows leave room beside them.
    if (MainForm->ProjectWindowRoom() == viewport->rect()) return;
    for (TForm* tool : ToolWindows())
        if (tool->isVisible()) Check(!frame.intersects(FrameGeometry(tool)), what + " clear of " + tool->Caption());
}

// The project window the last File > New made, once shown.
QMdiSubWindow* NewProject(std::size_t before)
{
    const auto all = [] { return MainForm->ClientArea->subWindowList(QMdiArea::CreationOrder); };
    WaitUntil([&] { return std::size_t(all().size()) > before && all().back()->isVisible(); });
    return std::size_t(all().size()) > before ? all().back() : nullptr;
}

// Whether the camera window comes to lie in front: whether all of it on the
// screen shows what it paints. When it does not, the screen and the window's
// own picture are kept beside the test's picture, named after the check.
bool CameraInFront(QWidget* camera, const std::string& stem, const std::string& check)
{
    if (WaitUntil([camera] { return camera->isVisible() && Shot::CoveredShare(camera) < 0.002; })) return true;
    std::printf("  %s: %.4f of the camera window differs from what it paints\n", check.c_str(),
                Shot::CoveredShare(camera));
    Shot::GrabScreen(stem + "-" + check + "-screen.png");
    camera->grab().save(QString::fromStdString(stem + "-" + check + "-camera.png"));
    return false;
}

void CheckCameraWindow(const std::string& stem)
{
    TQM2ConnectForm* camera = QM2ConnectForm;
    QAction* item = MainForm->DeviceQM2WindowItem;
    item->trigger();
    Check(WaitUntil([camera] {
              return camera->windowHandle() && camera->windowHandle()->isExposed() && Shot::Framed(camera);
          }),
          "the camera window shows");
    const QRect work = camera->screen()->availableGeometry();
    WaitUntil([camera] { return FrameGeometry(camera).width() > camera->width(); });
    Shot::WaitSettled(camera);
    std::printf("camera window %s\n", Text(FrameGeometry(camera)).c_str());
    Check(work.contains(FrameGeometry(camera)), "the camera window opens inside the work area");

    // The service column opened at the right edge of the work area.
    camera->move(work.right() + 1 - FrameGeometry(camera).width(), work.top() + 40);
    WaitUntil([camera, work] { return FrameGeometry(camera).right() == work.right(); });
    Shot::WaitSettled(camera);
    const int narrow = FrameGeometry(camera).width();
    QTest::mouseClick(camera->ConnServiceBtn, Qt::LeftButton);
    WaitUntil([camera, narrow] { return FrameGeometry(camera).width() != narrow; });
    Shot::WaitSettled(camera);
    std::printf("camera window with its service column %s\n", Text(FrameGeometry(camera)).c_str());
    Check(work.contains(FrameGeometry(camera)), "the widened camera window inside the work area");
    const QRect column(camera->ServiceStateGroupBox->mapToGlobal(QPoint(0, 0)), camera->ServiceStateGroupBox->size());
    Check(camera->geometry().contains(column), "the service column shows in the camera window");
    QTest::mouseClick(camera->ConnServiceBtn, Qt::LeftButton);
    Shot::WaitSettled(camera);

    // Minimised from its own frame's button (the pointer on its title bar),
    // it goes alone, and comes back from the Devices menu.
    const QRect titled = FrameGeometry(camera);
    QCursor::setPos(QPoint(titled.right() - 40, (titled.top() + camera->geometry().top()) / 2));
    camera->showMinimized();
    WaitUntil([camera] { return !camera->windowHandle()->isExposed(); });
    Shot::WindowManagerDone();
    Check(WaitUntil([] { return MainForm->windowHandle()->isExposed() && !MainForm->isMinimized(); }),
          "the main window stays when the camera window is minimised from its frame");
    item->trigger();
    Check(WaitUntil([camera] { return camera->windowHandle()->isExposed() && !camera->isMinimized(); }),
          "Devices > Camera brings the minimised camera window back");

    // With the camera window active, a task bar's minimise (the pointer on
    // the task bar) takes the program away whole, and the task bar brings
    // it back with the camera window; the Devices menu then hides and shows
    // it as before (below).
    camera->activateWindow();
    WaitUntil([camera] { return QApplication::activeWindow() == camera; });
    std::vector<const QWidget*> shown{MainForm, camera};
    for (const TForm* tool : ToolWindows())
        if (tool->isVisible() && tool->windowHandle()->isExposed()) shown.push_back(tool);
    QCursor::setPos(camera->screen()->geometry().bottomRight());
    Shot::TaskBarMinimise(MainForm);
    Check(WaitUntil([camera] { return !MainForm->windowHandle()->isExposed() && !camera->windowHandle()->isExposed(); }),
          "a task bar's minimise with the camera window active takes the main and camera windows away");
    Shot::WindowManagerDone();
    Check(camera->isVisible(), "the camera window is not hidden by the task bar's minimise");
    Shot::TaskBarActivate(MainForm);
    Check(WaitUntil([&shown] {
              return std::all_of(shown.begin(), shown.end(), [](const QWidget* w) {
                  return w->isVisible() && w->windowHandle()->isExposed() && !w->isMinimized();
              });
          }),
          "the task bar brings the main window back with the camera window and every tool window shown before");
    Shot::WindowManagerDone();

    // A click in the main window beside the camera window, which the window
    // manager answers by raising and activating the main window: the camera
    // window stays in front.
    for (TForm* tool : ToolWindows()) tool->Hide();
    const QSize outer = FrameGeometry(camera).size();
    // Over the main window's client area, whole on the screen.
    camera->move(work.topLeft() +
                 QPoint(std::min(40, work.width() - outer.width()), std::min(100, work.height() - outer.height())));
    Shot::WaitSettled(camera);
    camera->activateWindow();
    WaitUntil([camera] { return QApplication::activeWindow() == camera; });
    const auto mainAt = [camera] {
        const QRect frame = FrameGeometry(camera);
        return QPoint(frame.right() + 12, frame.center().y());
    };
    Check(WaitUntil([mainAt] {
              const QWidget* there = Shot::ClickTarget(mainAt());
              return there && there->window() == MainForm;
          }),
          "the main window lies beside the camera window");
    Check(Shot::ClickScreen(mainAt()), "a click made on the screen");
    Check(WaitUntil([] { return QApplication::activeWindow() == MainForm; }), "the click activates the main window");
    Shot::WindowManagerDone();
    Check(CameraInFront(camera, stem, "click-in-main"), "a click in the main window leaves the camera window in front");

    // Covered by a tool window, Devices > Camera brings it forward; in
    // front, the command hides it, and the next one shows it again.
    TForm* cover = ToolWindows().front();
    cover->Show();
    cover->move(FrameGeometry(camera).topLeft() + QPoint(120, 120));
    cover->activateWindow();
    Shot::WaitSettled(cover);
    Check(WaitUntil([camera] { return Shot::CoveredShare(camera) > 0.01; }),
          cover->Caption() + " covers the camera window");
    item->trigger();
    Check(CameraInFront(camera, stem, "brought-forward"), "Devices > Camera brings the covered camera window forward");
    item->trigger();
    Check(WaitUntil([camera] { return !camera->isVisible(); }), "Devices > Camera hides the camera window in front");
    item->trigger();
    Check(CameraInFront(camera, stem, "shown-again"), "Devices > Camera shows the hidden camera window");
    cover->Hide();

    // Ctrl+N in the camera window: the new project shows whole in the client
    // area, beside the camera window where there is room, and the camera
    // window stays in front; so does a second File > New.
    camera->activateWindow();
    WaitUntil([camera] { return QApplication::activeWindow() == camera; });
    std::size_t count = std::size_t(MainForm->ClientArea->subWindowList().size());
    QTest::keyClick(camera, Qt::Key_N, Qt::ControlModifier);
    QMdiSubWindow* project = NewProject(count);
    Check(project != nullptr, "Ctrl+N in the camera window makes a project");
    if (project) CheckProjectWindow(project, "the project made in the camera window");
    Check(CameraInFront(camera, stem, "new-project"), "the camera window stays in front of the new project");
    count = std::size_t(MainForm->ClientArea->subWindowList().size());
    MainForm->MenuItem("FileNewItem")->trigger();
    project = NewProject(count);
    Check(project != nullptr, "File > New makes a second project");
    if (project) CheckProjectWindow(project, "the second project");

    // With the tool windows arranged and the camera window hidden, a new
    // project and the tiled ones lie clear of the tool windows.
    if (camera->InFront()) item->trigger();
    MainForm->MenuItem("ViewArangeWindowsItem")->trigger();
    SettleToolWindows();
    count = std::size_t(MainForm->ClientArea->subWindowList().size());
    MainForm->MenuItem("FileNewItem")->trigger();
    project = NewProject(count);
    if (project) CheckProjectWindow(project, "a project opened beside arranged tool windows");
    MainForm->MenuItem("WindowTileItem")->trigger();
    Shot::WindowManagerDone();
    for (QMdiSubWindow* tiled : MainForm->ClientArea->subWindowList(QMdiArea::CreationOrder))
        CheckProjectWindow(tiled, "a tiled project window");
}

}  // namespace

int main(int argc, char** argv)
{
    Shot::Arguments args;
    if (!Shot::ParseArguments(argc, argv, "<out.png> <user folder> <source folder> [--camera] [--arrange-first]", args))
        return 2;
    bool camera = false, arrangeFirst = false;
    for (int i = 4; i < argc; ++i) {
        camera = camera || std::strcmp(argv[i], "--camera") == 0;
        // View > Arrange tool windows at a first start, before any of them
        // was shown, instead of opening each with its key.
        arrangeFirst = arrangeFirst || std::strcmp(argv[i], "--arrange-first") == 0;
    }
    Shot::FreshUserFolder(args.Folder);

    TApplication app(argc, argv);
    // The windows are shown once the window manager has announced itself.
    QProcess wm;
    if (!Shot::StartWindowManager(wm)) return 1;
    CreateStartupForms();
    // The language source of the source tree stands in for the program folder's.
    ProgramFolder = IncludeTrailingPathDelimiter(args.Source);

    Shot::RunStarted(app, wm, [&] {
        // The maximised main window settles before the windows are laid out.
        Shot::WaitSettled(MainForm);
        if (!arrangeFirst) {
            // A first start: each tool window opened with its key from the
            // View menu (Ctrl+F1 .. Ctrl+F7) comes up where the layout put it.
            for (int key = Qt::Key_F1; key <= Qt::Key_F7; ++key) {
                MainForm->activateWindow();
                WaitUntil([] { return QApplication::activeWindow() == MainForm; });
                QTest::keyClick(MainForm, Qt::Key(key), Qt::ControlModifier);
            }
            SettleToolWindows();
            CheckToolWindows("first start");
        }
        // A caption as long as a longer language makes it: the photo
        // window's least width grows past what its picture asks. A small
        // screen has no free place for the wider window.
        if (TForm* foto = WindowRegistry.LayoutWindow(6);
            foto && MainForm->screen()->availableGeometry().width() >= 1280)
            if (auto* size = foto->findChild<QLabel*>("SizeLabel"))
                size->setText("Größe des Bildes in Bildpunkten (Breite × Höhe):");
        // One Arrange, whether the window manager has framed the windows
        // yet or not.
        MainForm->MenuItem("ViewArangeWindowsItem")->trigger();
        SettleToolWindows();
        CheckToolWindows(arrangeFirst ? "arranged at a first start" : "arranged");
        Check(Shot::GrabScreen(args.Out), "picture saved");
        CheckToolWindowMinimised();
        if (camera) CheckCameraWindow(args.Out.substr(0, args.Out.rfind('.')));
        MainForm->Close();
    });
    return Check.End();
}
