// The program on a real display: once its start has finished, Devices >
// Camera opens the camera window, which must show inside the work area and
// below the main window's menus and tool bars; a picture of the screen is
// saved. Usage: quirn_camera_window_shot <out.png> <user folder> <source folder>.
#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <cstdio>

#include "camera/CameraWindowPlace.h"
#include "camera/QM2ConnectForm.h"
#include "core/text/Globals.h"
#include "platform/base/Files.h"
#include "platform/forms/Application.h"
#include "shell/MainForm.h"
#include "shell/StartupForms.h"
#include "tests/support/ShotSetup.h"

namespace {

// True when the camera window leaves the main window's bars free and lies
// in the work area; says what it found.
bool CheckPlace()
{
    const QRect camera = QM2ConnectForm->frameGeometry();
    const QRect work = MainForm->screen()->availableGeometry();
    const int bars = MainBarsBottom(MainForm);
    std::printf("camera window %d,%d %dx%d; bars end at %d; work area %d,%d %dx%d\n", camera.left(), camera.top(),
                camera.width(), camera.height(), bars, work.left(), work.top(), work.width(), work.height());
    const bool clear = camera.top() >= bars || camera.left() > MainForm->frameGeometry().right();
    if (!clear) std::fprintf(stderr, "the camera window covers the main window's bars\n");
    if (!work.contains(camera)) std::fprintf(stderr, "the camera window leaves the work area\n");
    return clear && work.contains(camera);
}

}  // namespace

int main(int argc, char** argv)
{
    Shot::Arguments args;
    if (!Shot::ParseArguments(argc, argv, "<out.png> <user folder> <source folder>", args)) return 2;
    Shot::FreshUserFolder(args.Folder);

    TApplication app(argc, argv);
    CreateStartupForms();
    // The language source of the source tree stands in for the program folder's.
    ProgramFolder = IncludeTrailingPathDelimiter(args.Source);

    int result = 1;
    bool opened = false;
    QTimer poll;
    poll.setInterval(100);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!MainForm || !MainForm->FirstTickDone) return;
        if (!opened) {
            opened = true;
            MainForm->DeviceQM2WindowItem->trigger();
            return;
        }
        const QWindow* window = QM2ConnectForm ? QM2ConnectForm->windowHandle() : nullptr;
        if (!window || !window->isExposed()) return;
        poll.stop();
        const bool placed = CheckPlace();
        const bool saved = Shot::GrabScreen(args.Out);
        if (!saved) std::fprintf(stderr, "the picture could not be saved\n");
        result = placed && saved ? 0 : 1;
        MainForm->Close();
    });
    poll.start();
    app.Run();
    if (result == 0) std::printf("screenshot: %s\n", args.Out.c_str());
    return result;
}
