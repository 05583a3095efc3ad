// The AVI export dialog on a real display, exporting the sample sequence as
// Motion-JPEG; a picture of the screen is taken halfway through the export:
// usage quirn_export_shot <out.png> <work folder> <language source>.
// Fails when the picture could not be saved or the video was not written.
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
#include "output/ExportAviForm.h"
#include "platform/base/Files.h"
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
    ForceDirectories(folder);
    const std::string file = folder + "/Boiler room.vpr", video = folder + "/Boiler room.avi";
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
    window->resize(1000, 640);
    for (TTreeNode* n = window->TreeView->First(); n; n = TProjectTree::Next(n))
        if (n->Record() && n->Record()->Info.Name.Text() == "IR000002") window->TreeView->setCurrentItem(n);
    WindowRegistry.Main.ActiveProjectWindow = [window] { return window; };

    auto* form = new TExportAviForm;
    form->Create();
    form->Show();
    form->move(300, 200);
    form->CompressorIndex = 1;  // Motion-JPEG
    form->OutFileName = video;
    form->Refresh();

    int rc = 1;
    bool shot = false;
    form->OnVideoFrame = [&](std::int64_t j, std::int64_t n) {
        if (shot || j < n / 2) return;
        shot = true;
        QCoreApplication::processEvents();
        QScreen* screen = QGuiApplication::primaryScreen();
        QImage image = screen ? screen->grabWindow(0).toImage() : QImage();
        if (!image.isNull() && image.save(QString::fromStdString(out))) rc = 0;
        std::printf("video frame %lld of %lld\n", static_cast<long long>(j + 1), static_cast<long long>(n));
    };
    QTimer::singleShot(500, [&] {
        form->ExportBtnClick();
        if (FileSize(video) <= 0) rc = 1;
        QCoreApplication::exit(0);
    });
    app.exec();
    form->Destroy();
    delete form;
    delete window;
    WindowRegistry.Clear();
    return rc;
}
