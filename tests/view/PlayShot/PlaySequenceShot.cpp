// Opens the sample project in a project window on a real display, selects
// the sequence, plays it paced by a 50 ms timer as the main window's global
// timer paces it, and saves a picture of the screen a few seconds in:
// usage quirn_play_shot <out.png> <work folder> <language source>.
// Fails when the sequence did not move or the picture could not be saved.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <cstdio>

#include "core/records/QuirnRecord.h"
#include "core/settings/BuiltinPalettes.h"
#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "platform/forms/Application.h"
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
    TApplication app(argc, argv);
    Preferences.SetDefaults();
    AddBuiltinPalettes(Preferences);
    LanguageList.LoadFromFile(language, false);
    const std::string file = folder + "/Boiler room.vpr";
    std::string error;
    if (!SampleProject::Write(file, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }

    // The marker icons, lent to the window as the main window lends its own.
    TImageList markerIcons(TemperatureIconWidth, TemperatureIconHeight);
    AddTemperatureIcons(markerIcons);
    WindowRegistry.Main.TempIcons = &markerIcons;
    auto* window = new TMDIChild(false, file);
    window->Create();
    window->move(0, 0);
    window->Show();
    window->resize(1180, 720);
    TTreeNode* sequence = nullptr;
    for (TTreeNode* n = window->TreeView->First(); n; n = TProjectTree::Next(n))
        if (n->Record() && n->Record()->Info.Name.Text() == "IR000002") sequence = n;
    if (!sequence) return 1;
    window->TreeView->setCurrentItem(sequence);
    window->ZoomState.Zoom = 200;
    window->VImageSequencePlayItemClick();

    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [window] { window->PlaySequenceStep(); });
    tick.start(50);
    int rc = 1;
    QTimer::singleShot(4600, [&] {
        const VQuirnRecord* record = window->GetSelectedRecord();
        const int frame = record ? record->Frames.GetCurrentIndex() : -1;
        QScreen* screen = QGuiApplication::primaryScreen();
        QImage image = screen ? screen->grabWindow(0).toImage() : QImage();
        if (window->WindowState == wsPlaying && frame >= 3 && !image.isNull() &&
            image.save(QString::fromStdString(out)))
            rc = 0;
        std::printf("frame %d of the sequence, playing %d\n", frame + 1, window->WindowState == wsPlaying);
        std::fflush(stdout);
        // exit, not quit: quit would close the window first.
        QCoreApplication::exit(0);
    });
    app.exec();
    delete window;
    WindowRegistry.Clear();
    return rc;
}
