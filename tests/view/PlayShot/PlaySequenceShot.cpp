// Opens the sample project in a project window on a real display, selects
// the sequence, plays it paced by a 50 ms timer as the main window's global
// timer paces it, and saves a picture of the screen a few seconds in:
// usage quirn_play_shot <out.png> <work folder> <language source>.
// Fails when the sequence did not move or the picture could not be saved.
#include <QTimer>

#include <cstdio>

#include "core/records/QuirnRecord.h"
#include "tests/support/ShotSetup.h"

int main(int argc, char** argv)
{
    Shot::Arguments args;
    if (!Shot::ParseArguments(argc, argv, "<out.png> <work folder> <language source>", args)) return 2;
    Shot::TProjectShot shot(argc, argv, args.Source);
    const std::string file = args.Folder + "/Boiler room.vpr";
    if (!Shot::WriteSampleProject(file)) return 1;

    auto* window = shot.OpenWindow(file, 1180, 720);
    if (!Shot::SelectItem(*window, "IR000002")) return 1;
    window->ZoomState.Zoom = 200;
    window->VImageSequencePlayItemClick();

    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [window] { window->PlaySequenceStep(); });
    tick.start(50);
    int rc = 1;
    QTimer::singleShot(4600, [&] {
        const VQuirnRecord* record = window->GetSelectedRecord();
        const int frame = record ? record->Frames.GetCurrentIndex() : -1;
        if (window->WindowState == wsPlaying && frame >= 3 && Shot::GrabScreen(args.Out)) rc = 0;
        std::printf("frame %d of the sequence, playing %d\n", frame + 1, window->WindowState == wsPlaying);
        std::fflush(stdout);
        // exit, not quit: quit would close the window first.
        QCoreApplication::exit(0);
    });
    shot.App.exec();
    delete window;
    return rc;
}
