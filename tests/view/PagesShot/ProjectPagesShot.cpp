// Opens the sample project in a project window on a real display, links a
// bitmap beside it, and saves a picture of the screen for each kind of page:
// the project summary, the plain-text note, the rich-text note and the file
// link with its bitmap preview.
// usage: quirn_pages_shot <out folder> <work folder> <language source>
// Fails when a page is not the one shown or a picture could not be saved.
#include <QApplication>
#include <QStackedWidget>

#include <cmath>
#include <cstdio>

#include "platform/base/Bmp.h"
#include "tests/support/ShotSetup.h"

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

}  // namespace

int main(int argc, char** argv)
{
    Shot::Arguments args;
    if (!Shot::ParseArguments(argc, argv, "<out folder> <work folder> <language source>", args)) return 2;
    Shot::TProjectShot shot(argc, argv, args.Source);
    const std::string file = args.Folder + "/Pages sample.vpr", plan = args.Folder + "/Boiler room plan.bmp";
    if (!Shot::WriteSampleProject(file) || !WritePlan(plan)) {
        std::fprintf(stderr, "cannot write the sample files in %s\n", args.Folder.c_str());
        return 1;
    }

    auto* window = shot.OpenWindow(file, 1000, 640);
    window->TreeView->setCurrentItem(window->TreeView->First());
    if (!window->AddFileLinkItem(plan)) {
        std::fprintf(stderr, "the bitmap link was not added\n");
        return 1;
    }

    struct Page {
        const char* item;
        QWidget* page;
        const char* picture;
    };
    const Page pages[] = {
        {"Sample project", window->ProjectPage, "quirn-page-summary.png"},
        {"Inspection notes", window->TextPage, "quirn-page-plain-text.png"},
        {"Findings", window->RichTextPage, "quirn-page-rich-text.png"},
        {"Boiler room plan.bmp", window->FilePage, "quirn-page-file-link.png"},
    };
    int rc = 0;
    for (const Page& page : pages) {
        TTreeNode* node = Shot::FindItem(*window, page.item);
        if (!node) {
            std::fprintf(stderr, "no item %s\n", page.item);
            rc = 1;
            continue;
        }
        window->TreeView->setCurrentItem(node);
        for (int i = 0; i < 20; ++i) QApplication::processEvents();
        const bool shown = window->Notebook->currentWidget() == page.page;
        const std::string path = args.Out + "/" + page.picture;
        const bool saved = Shot::GrabScreen(path);
        std::printf("%s: page %s, picture %s\n", page.item, shown ? "shown" : "NOT shown",
                    saved ? path.c_str() : "not saved");
        if (!shown || !saved) rc = 1;
    }
    std::fflush(stdout);
    delete window;
    return rc;
}
