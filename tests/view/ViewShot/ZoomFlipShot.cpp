// Opens the sample project in a project window on a real display, selects
// the still image, zooms in twice and flips it through the view menu's
// items, and saves a picture of the screen:
// usage quirn_zoom_flip_shot <out.png> <work folder> <language source>.
// Fails when an item did not run or the picture could not be saved.
#include <QAction>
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
    const std::string file = folder + "/Zoomed and flipped.vpr";
    std::string error;
    if (!SampleProject::Write(file, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }

    TImageList markerIcons(TemperatureIconWidth, TemperatureIconHeight);
    AddTemperatureIcons(markerIcons);
    WindowRegistry.Main.TempIcons = &markerIcons;
    auto* window = new TMDIChild(false, file);
    window->Create();
    window->move(0, 0);
    window->Show();
    window->resize(1180, 720);
    TTreeNode* still = nullptr;
    for (TTreeNode* n = window->TreeView->First(); n; n = TProjectTree::Next(n))
        if (n->Record() && n->Record()->Info.Name.Text() == "IR000001") still = n;
    if (!still) return 1;
    window->TreeView->setCurrentItem(still);
    const int width = window->GetSelectedRecord()->GetCurrentFrame()->Width;

    int rc = 1;
    QTimer::singleShot(500, [&] {
        window->Refresh(rfMenu);
        for (const char* item : {"VViewZoomInItem", "VViewZoomInItem", "VImageTransformFlipHItem"})
            window->MenuItem(item)->trigger();
        QTimer::singleShot(1000, [&] {
            QScreen* screen = QGuiApplication::primaryScreen();
            QImage image = screen ? screen->grabWindow(0).toImage() : QImage();
            const bool ran = window->ZoomState.Zoom == 156 && window->Modified &&
                             window->GetSelectedRecord()->GetCurrentFrame()->Width == width;
            if (ran && !image.isNull() && image.save(QString::fromStdString(out))) rc = 0;
            std::printf("zoom %d, flipped %d\n", window->ZoomState.Zoom, int(window->Modified));
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    });
    app.exec();
    delete window;
    WindowRegistry.Clear();
    return rc;
}
