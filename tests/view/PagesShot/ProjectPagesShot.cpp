// Opens the sample project in a project window on a real display, links a
// bitmap beside it, and saves a picture of the screen for each kind of page:
// the project summary, the plain-text note, the rich-text note and the file
// link with its bitmap preview.
// usage: quirn_pages_shot <out folder> <work folder> <language source>
// Fails when a page is not the one shown or a picture could not be saved.
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QStackedWidget>

#include <cmath>
#include <cstdio>

#include "core/settings/BuiltinPalettes.h"
#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "platform/base/Bmp.h"
#include "platform/forms/Application.h"
#include "tools/SampleProject.h"
#include "view/MDIChild.h"
#include "view/draw/TemperatureIcons.h"

namespace {

// A floor plan in flat colours with a warm spot, so the preview is easy to judge.
bool WritePlan(const std::string& fileName)
{
    TBmpImage plan;
    plan.SetSize(320, 200);
    for (int y = 0; y < plan.Height; ++y)
        for (int x = 0; x < plan.Width; ++x) {
            const bool wall = x < 6 || y < 6 || x >= plan.Width - 6 || y >= plan.Height - 6 || (x == 180 && y > 60);
            const double d = std::hypot(x - 90.0, y - 120.0);
            std::uint32_t rgb = wall ? 0x303030 : 0xF0F0E8;
            if (!wall && d < 30) rgb = d < 12 ? 0xE04020 : 0xF0A040;
            plan.SetPixel(x, y, rgb);
        }
    return SaveBmpFile(fileName, plan, 24);
}

TTreeNode* FindNode(TMDIChild& window, const std::string& name)
{
    for (TTreeNode* n = window.TreeView->First(); n; n = TProjectTree::Next(n))
        if (n->Record() && n->Record()->Info.Name.Text() == name) return n;
    return nullptr;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <out folder> <work folder> <language source>\n", argv[0]);
        return 2;
    }
    const std::string out = argv[1], folder = argv[2], language = argv[3];
    TApplication app(argc, argv);
    Preferences.SetDefaults();
    AddBuiltinPalettes(Preferences);
    LanguageList.LoadFromFile(language, false);
    const std::string file = folder + "/Pages sample.vpr", plan = folder + "/Boiler room plan.bmp";
    std::string error;
    if (!SampleProject::Write(file, &error) || !WritePlan(plan)) {
        std::fprintf(stderr, "cannot write the sample files in %s %s\n", folder.c_str(), error.c_str());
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
    window->TreeView->setCurrentItem(window->TreeView->First());
    if (!window->AddFileLinkItem(plan)) {
        std::fprintf(stderr, "the bitmap link was not added\n");
        return 1;
    }

    struct Shot {
        const char* item;
        QWidget* page;
        const char* picture;
    };
    const Shot shots[] = {
        {"Sample project", window->ProjectPage, "quirn-page-summary.png"},
        {"Inspection notes", window->TextPage, "quirn-page-plain-text.png"},
        {"Findings", window->RichTextPage, "quirn-page-rich-text.png"},
        {"Boiler room plan.bmp", window->FilePage, "quirn-page-file-link.png"},
    };
    int rc = 0;
    for (const Shot& shot : shots) {
        TTreeNode* node = FindNode(*window, shot.item);
        if (!node) {
            std::fprintf(stderr, "no item %s\n", shot.item);
            rc = 1;
            continue;
        }
        window->TreeView->setCurrentItem(node);
        for (int i = 0; i < 20; ++i) QApplication::processEvents();
        QScreen* screen = QGuiApplication::primaryScreen();
        const QImage image = screen ? screen->grabWindow(0).toImage() : QImage();
        const bool shown = window->Notebook->currentWidget() == shot.page;
        const std::string path = out + "/" + shot.picture;
        const bool saved = !image.isNull() && image.save(QString::fromStdString(path));
        std::printf("%s: page %s, picture %s\n", shot.item, shown ? "shown" : "NOT shown",
                    saved ? path.c_str() : "not saved");
        if (!shown || !saved) rc = 1;
    }
    std::fflush(stdout);
    delete window;
    WindowRegistry.Clear();
    return rc;
}
