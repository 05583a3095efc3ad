// The voice-memo panel beside the sample project on a real display, playing
// the still image's memo on the scripted sound output a little way in; a
// picture of the screen is saved for a person to look at:
// usage quirn_voice_memo_shot <out.png> <work folder> <language source>.
// Fails when the panel is not playing, shows no waveform, or the picture
// could not be saved.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <cstdio>

#include "analysis/VoiceMemoForm.h"
#include "core/settings/BuiltinPalettes.h"
#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "platform/forms/Application.h"
#include "platform/forms/ScriptedServices.h"
#include "platform/gfx/Graphics.h"
#include "tools/SampleProject.h"
#include "view/MDIChild.h"
#include "view/draw/TemperatureIcons.h"

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <out.png> <work folder> <language source>\n", argv[0]);
        return 2;
    }
    const std::string out = argv[1], folder = argv[2], language = argv[3];
    TApplication app(argc, argv, false);
    ScriptedServices services;
    Preferences.SetDefaults();
    AddBuiltinPalettes(Preferences);
    LanguageList.LoadFromFile(language, false);
    const std::string file = folder + "/Boiler room.vpr";
    std::string error;
    if (!SampleProject::Write(file, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }

    TImageList markerIcons(TemperatureIconWidth, TemperatureIconHeight);
    AddTemperatureIcons(markerIcons);
    WindowRegistry.Main.TempIcons = &markerIcons;
    auto* window = new TMDIChild(false, file);
    WindowRegistry.Main.ActiveProjectWindow = [window] { return window; };
    window->Create();
    window->move(0, 0);
    window->Show();
    window->resize(900, 640);
    app.CreateForm(VoiceMemoForm);
    VoiceMemoForm->ApplyLanguage();
    VoiceMemoForm->move(930, 40);
    VoiceMemoForm->Show();
    for (TTreeNode* n = window->TreeView->First(); n; n = TProjectTree::Next(n))
        if (n->Record() && n->Record()->Info.Name.Text() == "IR000001") window->TreeView->setCurrentItem(n);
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
        QScreen* screen = QGuiApplication::primaryScreen();
        QImage image = screen ? screen->grabWindow(0).toImage() : QImage();
        const bool playing = VoiceMemoForm->Player.IsPlaying();
        if (playing && red > 50 && !image.isNull() && image.save(QString::fromStdString(out))) rc = 0;
        std::printf("playing %d, %d waveform pixels\n", playing, red);
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    app.exec();
    app.DestroyForms();
    delete window;
    WindowRegistry.Clear();
    return rc;
}
