// The voice-memo panel beside the sample project on a real display, playing
// the still image's memo on the scripted sound output a little way in; a
// picture of the screen is saved for a person to look at:
// usage quirn_voice_memo_shot <out.png> <work folder> <language source>.
// Fails when the panel is not playing, shows no waveform, or the picture
// could not be saved.
#include <QTimer>

#include <cstdio>

#include "analysis/VoiceMemoForm.h"
#include "platform/forms/ScriptedServices.h"
#include "platform/gfx/Graphics.h"
#include "tests/support/ShotSetup.h"

int main(int argc, char** argv)
{
    Shot::Arguments args;
    if (!Shot::ParseArguments(argc, argv, "<out.png> <work folder> <language source>", args)) return 2;
    Shot::TProjectShot shot(argc, argv, args.Source, false);
    ScriptedServices services;
    const std::string file = args.Folder + "/Boiler room.vpr";
    if (!Shot::WriteSampleProject(file)) return 1;

    auto* window = shot.OpenWindow(file, 900, 640);
    WindowRegistry.Main.ActiveProjectWindow = [window] { return window; };
    shot.App.CreateForm(VoiceMemoForm);
    VoiceMemoForm->ApplyLanguage();
    VoiceMemoForm->move(930, 40);
    VoiceMemoForm->Show();
    Shot::SelectItem(*window, "IR000001");
    VoiceMemoForm->PlayBtnClick();
    services.Clock.Advance(420);
    VoiceMemoForm->TimerTick();

    int rc = 1;
    QTimer::singleShot(1500, [&] {
        VoiceMemoForm->TimerTick();
        const QImage scope = VoiceMemoForm->PreviewPaintBox->Buffer().Image();
        int red = 0;
        for (int y = 0; y < scope.height(); ++y)
            for (int x = 0; x < scope.width(); ++x) red += PixelToColor(scope.pixel(x, y)) == clRed;
        const bool playing = VoiceMemoForm->Player.IsPlaying();
        if (playing && red > 50 && Shot::GrabScreen(args.Out)) rc = 0;
        std::printf("playing %d, %d waveform pixels\n", playing, red);
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    shot.App.exec();
    shot.App.DestroyForms();
    delete window;
    return rc;
}
