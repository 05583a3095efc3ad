// The program under a window manager (openbox, started here on the virtual
// display): at a first start the seven tool windows opened with their keys,
// and then after View > Arrange tool windows, lie with none over another, none over the main window's menus and tool
// bars and all in the work area, and a picture of the screen is saved. With
// --camera, the camera window then stays in the work area when its service
// column opens at the screen's right edge, comes back from the Devices menu
// once minimised, and a project made with Ctrl+N in it shows in front.
// usage: quirn_window_places_shot <out.png> <user folder> <source folder> [--camera]
#include <QApplication>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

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
#include "tests/support/ShotSetup.h"
#include "view/WindowRegistry.h"

namespace {

Shot::Checks Check;

std::string Text(const QRect& r)
{
    return std::to_string(r.left()) + "," + std::to_string(r.top()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

std::vector<TForm*> ToolWindows()
{
    std::vector<TForm*> tools;
    for (int entry = 1; entry <= 7; ++entry)
        if (TForm* w = WindowRegistry.LayoutWindow(entry)) tools.push_back(w);
    return tools;
}

bool Framed(const QWidget* w) { return w->frameGeometry() != w->geometry(); }

// Every tool window shown and framed by the window manager.
bool AllToolWindowsFramed()
{
    for (TForm* tool : ToolWindows())
        if (!tool->windowHandle() || !tool->windowHandle()->isExposed() || !Framed(tool)) return false;
    return true;
}

void CheckToolWindows(const std::string& when)
{
    std::printf("%s:\n", when.c_str());
    const QRect work = MainForm->screen()->availableGeometry();
    const QRect main = MainForm->frameGeometry();
    const QRect bars(main.left(), main.top(), main.width(), MainBarsBottom(MainForm) - main.top());
    std::printf("work area %s, main window %s, bars end at %d\n", Text(work).c_str(), Text(main).c_str(),
                bars.bottom() + 1);
    const std::vector<TForm*> tools = ToolWindows();
    Check(tools.size() == 7, "seven tool windows");
    for (std::size_t i = 0; i < tools.size(); ++i) {
        const QRect r = tools[i]->frameGeometry();
        const std::string name = tools[i]->Caption();
        std::printf("%s %s\n", name.c_str(), Text(r).c_str());
        Check(tools[i]->isVisible(), when + ": " + name + " shown");
        Check(work.contains(r), when + ": " + name + " inside the work area");
        Check(!r.intersects(bars), when + ": " + name + " clear of the main window's menus and tool bars");
        for (std::size_t k = i + 1; k < tools.size(); ++k)
            Check(!r.intersects(tools[k]->frameGeometry()), when + ": " + name + " clear of " + tools[k]->Caption());
    }
}

// Waits until the window manager has done with the window: its frame
// unchanged over a few event passes.
void WaitSettled(const QWidget* window)
{
    QRect last = window->frameGeometry();
    for (int stable = 0, tries = 0; stable < 3 && tries < 50; ++tries) {
        QTest::qWait(100);
        const QRect now = window->frameGeometry();
        stable = now == last ? stable + 1 : 0;
        last = now;
    }
}

void CheckCameraWindow()
{
    TQM2ConnectForm* camera = QM2ConnectForm;
    QAction* item = MainForm->DeviceQM2WindowItem;
    item->trigger();
    Check(
        WaitUntil([camera] { return camera->windowHandle() && camera->windowHandle()->isExposed() && Framed(camera); },
                  15000),
        "the camera window shows");
    const QRect work = camera->screen()->availableGeometry();
    WaitSettled(camera);

    // The service column opened at the right edge of the work area.
    camera->move(work.right() + 1 - camera->frameGeometry().width(), work.top() + 40);
    WaitUntil([camera, work] { return camera->frameGeometry().right() == work.right(); }, 5000);
    WaitSettled(camera);
    const int narrow = camera->frameGeometry().width();
    QTest::mouseClick(camera->ConnServiceBtn, Qt::LeftButton);
    WaitUntil([camera, narrow] { return camera->frameGeometry().width() > narrow; }, 5000);
    WaitSettled(camera);
    std::printf("camera window with its service column %s\n", Text(camera->frameGeometry()).c_str());
    Check(camera->frameGeometry().width() > narrow, "the service column widens the camera window");
    Check(work.contains(camera->frameGeometry()), "the widened camera window inside the work area");
    QTest::mouseClick(camera->ConnServiceBtn, Qt::LeftButton);

    // Minimised, it comes back from the Devices menu.
    camera->showMinimized();
    WaitUntil([camera] { return !camera->windowHandle()->isExposed(); }, 5000);
    item->trigger();
    Check(WaitUntil([camera] { return camera->windowHandle()->isExposed() && !camera->isMinimized(); }, 15000),
          "Devices > Camera brings the minimised camera window back");

    // Ctrl+N in the camera window: the new project shows in front of it.
    for (TForm* tool : ToolWindows()) tool->Hide();
    camera->move(MainForm->geometry().topLeft() + QPoint(40, 60));
    camera->activateWindow();
    WaitUntil([camera] { return QApplication::activeWindow() == camera; }, 5000);
    QTest::keyClick(camera, Qt::Key_N, Qt::ControlModifier);
    QWidget* project = MainForm->ClientArea->currentSubWindow();
    Check(project != nullptr, "Ctrl+N makes a project");
    if (project)
        Check(WaitUntil([project] { return Shot::CoveredShare(project) < 0.002; }, 15000),
              "the new project shows in front of the camera window");
}

}  // namespace

int main(int argc, char** argv)
{
    Shot::Arguments args;
    if (!Shot::ParseArguments(argc, argv, "<out.png> <user folder> <source folder> [--camera | --arrange-first]", args))
        return 2;
    const bool camera = argc > 4 && std::strcmp(argv[4], "--camera") == 0;
    // View > Arrange tool windows at a first start, before any of them
    // was shown, instead of opening each with its key.
    const bool arrangeFirst = argc > 4 && std::strcmp(argv[4], "--arrange-first") == 0;
    Shot::FreshUserFolder(args.Folder);

    TApplication app(argc, argv);
    // The windows are shown once the window manager has announced itself.
    QProcess wm;
    if (!Shot::StartWindowManager(wm)) return 1;
    CreateStartupForms();
    // The language source of the source tree stands in for the program folder's.
    ProgramFolder = IncludeTrailingPathDelimiter(args.Source);

    // Polled from the program's own event loop: the start runs modal
    // windows (the splash) that a wait here would hold up.
    QTimer poll;
    poll.setInterval(100);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!MainForm || !MainForm->FirstTickDone || !Framed(MainForm)) return;
        poll.stop();
        // The maximised main window settles before the windows are laid out.
        QTest::qWait(500);
        if (!arrangeFirst) {
            // A first start: each tool window opened with its key from the
            // View menu (Ctrl+F1 .. Ctrl+F7) comes up where the layout put it.
            for (int key = Qt::Key_F1; key <= Qt::Key_F7; ++key) {
                MainForm->activateWindow();
                WaitUntil([] { return QApplication::activeWindow() == MainForm; }, 5000);
                QTest::keyClick(MainForm, Qt::Key(key), Qt::ControlModifier);
            }
            WaitUntil(AllToolWindowsFramed, 15000);
            for (TForm* tool : ToolWindows()) WaitSettled(tool);
            CheckToolWindows("first start");
        }
        // One Arrange, whether the window manager has framed the windows
        // yet or not.
        MainForm->MenuItem("ViewArangeWindowsItem")->trigger();
        WaitUntil(AllToolWindowsFramed, 15000);
        for (TForm* tool : ToolWindows()) WaitSettled(tool);
        CheckToolWindows(arrangeFirst ? "arranged at a first start" : "arranged");
        Check(Shot::GrabScreen(args.Out), "picture saved");
        if (camera) CheckCameraWindow();
        MainForm->Close();
    });
    poll.start();
    app.Run();
    wm.terminate();
    wm.waitForFinished(5000);
    return Check.End();
}
