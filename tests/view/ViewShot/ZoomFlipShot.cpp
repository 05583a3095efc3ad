// Opens the sample project in a project window on a real display, selects
// the still image, zooms in twice and flips it through the view menu's
// items, and saves a picture of the screen:
// usage quirn_zoom_flip_shot <out.png> <work folder> <language source>.
// Fails when an item did not run or the picture could not be saved.
#include <QAction>
#include <QTimer>

#include <cstdio>

#include "core/records/QuirnRecord.h"
#include "tests/support/ShotSetup.h"

int main(int argc, char** argv)
{
    Shot::Arguments args;
    if (!Shot::ParseArguments(argc, argv, "<out.png> <work folder> <language source>", args)) return 2;
    Shot::TProjectShot shot(argc, argv, args.Source);
    const std::string file = args.Folder + "/Zoomed and flipped.vpr";
    if (!Shot::WriteSampleProject(file)) return 1;

    auto* window = shot.OpenWindow(file, 1180, 720);
    if (!Shot::SelectItem(*window, "IR000001")) return 1;
    const int width = window->GetSelectedRecord()->GetCurrentFrame()->Width;

    int rc = 1;
    QTimer::singleShot(500, [&] {
        window->Refresh(rfMenu);
        for (const char* item : {"VViewZoomInItem", "VViewZoomInItem", "VImageTransformFlipHItem"})
            window->MenuItem(item)->trigger();
        QTimer::singleShot(1000, [&] {
            const bool ran = window->ZoomState.Zoom == 156 && window->Modified &&
                             window->GetSelectedRecord()->GetCurrentFrame()->Width == width;
            if (ran && Shot::GrabScreen(args.Out)) rc = 0;
            std::printf("zoom %d, flipped %d\n", window->ZoomState.Zoom, int(window->Modified));
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    });
    shot.App.exec();
    delete window;
    return rc;
}
