// The sample project's still image in a project window on a real display
// with the "Colour palette" and "Image view" tool windows beside it, zoomed
// in from the image view's bar so that its overview frames the part shown;
// a picture of the screen is saved for a person to look at:
// usage quirn_tool_windows_shot <out.png> <work folder> <language source>.
// Fails when a tool window is hidden or does not follow the project window,
// or the picture could not be saved.
#include <QLabel>
#include <QScrollBar>
#include <QTimer>

#include <cstdio>

#include "analysis/GetTempForm.h"
#include "analysis/PaletteForm.h"
#include "analysis/ShowParamsForm.h"
#include "tests/support/ShotSetup.h"

int main(int argc, char** argv)
{
    Shot::Arguments args;
    if (!Shot::ParseArguments(argc, argv, "<out.png> <work folder> <language source>", args)) return 2;
    Shot::TProjectShot shot(argc, argv, args.Source);
    const std::string file = args.Folder + "/Boiler room.vpr";
    if (!Shot::WriteSampleProject(file)) return 1;

    auto* window = shot.OpenWindow(file, 900, 700);
    WindowRegistry.Main.ActiveProjectWindow = [window] { return window; };
    shot.App.CreateForm(GetTempForm);
    shot.App.CreateForm(PaletteForm);
    shot.App.CreateForm(ShowParamsForm);
    PaletteForm->ApplyLanguage();
    ShowParamsForm->ApplyLanguage();
    PaletteForm->move(930, 20);
    PaletteForm->Show();
    ShowParamsForm->move(930, PaletteForm->y() + PaletteForm->height() + 40);
    ShowParamsForm->Show();
    if (!Shot::SelectItem(*window, "IR000001")) return 1;
    ShowParamsForm->ZoomScrollBar->setValue(BarFromZoom(200));

    int rc = 1;
    QTimer::singleShot(1000, [&] {
        const bool shown = PaletteForm->Visible() && ShowParamsForm->Visible();
        const bool following = ShowParamsForm->Child == window && window->ZoomState.Zoom == 200 &&
                               PaletteForm->PaletteLabel->text() == "1";
        if (shown && following && Shot::GrabScreen(args.Out)) rc = 0;
        std::printf("tool windows shown %d, following the project window %d, zoom %d%%\n", shown, following,
                    window->ZoomState.Zoom);
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    shot.App.exec();
    shot.App.DestroyForms();
    delete window;
    return rc;
}
