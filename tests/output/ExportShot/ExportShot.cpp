// The AVI export dialog on a real display, exporting the sample sequence as
// Motion-JPEG; a picture of the screen is taken halfway through the export:
// usage quirn_export_shot <out.png> <work folder> <language source>.
// Fails when the picture could not be saved or the video was not written.
#include <QTimer>

#include <cstdio>

#include "core/records/QuirnRecord.h"
#include "output/ExportAviForm.h"
#include "tests/support/ShotSetup.h"

int main(int argc, char** argv)
{
    Shot::Arguments args;
    if (!Shot::ParseArguments(argc, argv, "<out.png> <work folder> <language source>", args)) return 2;
    Shot::TProjectShot shot(argc, argv, args.Source);
    const std::string file = args.Folder + "/Boiler room.vpr", video = args.Folder + "/Boiler room.avi";
    if (!Shot::WriteSampleProject(file)) return 1;

    auto* window = shot.OpenWindow(file, 1000, 640);
    Shot::SelectItem(*window, "IR000002");
    WindowRegistry.Main.ActiveProjectWindow = [window] { return window; };

    auto* form = new TExportAviForm;
    form->Create();
    form->Show();
    form->move(300, 200);
    form->CompressorIndex = 1;  // Motion-JPEG
    form->OutFileName = video;
    form->Refresh();

    int rc = 1;
    bool grabbed = false;
    form->OnVideoFrame = [&](std::int64_t j, std::int64_t n) {
        if (grabbed || j < n / 2) return;
        grabbed = true;
        QCoreApplication::processEvents();
        if (Shot::GrabScreen(args.Out)) rc = 0;
        std::printf("video frame %lld of %lld\n", static_cast<long long>(j + 1), static_cast<long long>(n));
    };
    QTimer::singleShot(500, [&] {
        form->ExportBtnClick();
        if (FileSize(video) <= 0) rc = 1;
        QCoreApplication::exit(0);
    });
    shot.App.exec();
    form->Destroy();
    delete form;
    delete window;
    return rc;
}
