// The filter window with the filter-matrix editor open beside the sample
// project, and the palette editor on a user palette, on a real display; a
// picture of the screen is saved for each, for a person to look at:
// usage quirn_filter_palette_shot <filters.png> <palette.png> <work folder> <language source>.
// Fails when a picture could not be saved or an editor did not open.
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <cstdio>

#include "analysis/EditFilterForm.h"
#include "analysis/EditPaletteForm.h"
#include "analysis/FilterBrowserForm.h"
#include "core/settings/BuiltinPalettes.h"
#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "core/text/NameTables.h"
#include "platform/base/TextCodec.h"
#include "platform/forms/Application.h"
#include "platform/forms/ScriptedServices.h"
#include "tools/SampleProject.h"
#include "view/MDIChild.h"

namespace {

bool SaveScreen(const std::string& file)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    const QImage image = screen ? screen->grabWindow(0).toImage() : QImage();
    return !image.isNull() && image.save(QString::fromStdString(file));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s <filters.png> <palette.png> <work folder> <language source>\n", argv[0]);
        return 2;
    }
    const std::string filters = argv[1], palette = argv[2], folder = argv[3], language = argv[4];
    TApplication app(argc, argv, false);
    ScriptedServices services;
    Preferences.SetDefaults();
    AddBuiltinPalettes(Preferences);
    LanguageList.LoadFromFile(language, false);
    ApplyLanguageToNameTables(0);
    const std::string file = folder + "/Boiler room.vpr";
    std::string error;
    if (!SampleProject::Write(file, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    auto* window = new TMDIChild(false, file);
    WindowRegistry.Main.ActiveProjectWindow = [window] { return window; };
    window->Create();
    window->move(0, 0);
    window->Show();
    window->resize(820, 600);
    app.CreateForm(EditPaletteForm);
    app.CreateForm(FilterBrowserForm);
    app.CreateForm(EditFilterForm);
    EditPaletteForm->ApplyLanguage();
    FilterBrowserForm->ApplyLanguage();
    EditFilterForm->ApplyLanguage();
    for (TTreeNode* n = window->TreeView->First(); n; n = TProjectTree::Next(n))
        if (n->Record() && n->Record()->Info.Name.Text() == "IR000001") window->TreeView->setCurrentItem(n);
    FilterBrowserForm->move(850, 40);
    FilterBrowserForm->Show();
    FilterBrowserForm->CalcFilterCB->setCurrentIndex(1);

    // A sharpening user kernel, chosen as the image filter by the editor's OK.
    FilterKernel& sharp = Preferences.FilterKernels[1];
    for (int i = 0; i < FilterKernel::Size; ++i) sharp.Weights[i] = (i % 5 == 2 || i / 5 == 2) ? -1 : 0;
    sharp.Weights[FilterKernel::Centre] = 12;
    FilterBrowserForm->ShowFilterCB->setCurrentIndex(9);

    bool filtersSaved = false, paletteSaved = false;
    QTimer::singleShot(1000, [&] {
        EditFilterForm->move(850, 240);
        QTimer::singleShot(800, [&] {
            filtersSaved = SaveScreen(filters);
            EditFilterForm->OkBtn->click();
        });
    });
    FilterBrowserForm->EditBtnClick();

    PaletteEntry entry;
    for (int i = 0; i < 256; ++i)
        entry.Colours[i] = TColor(i | (255 - i) << 8 | (i < 128 ? 2 * i : 255) << 16);
    WriteTextField(entry.Name, PaletteEntry::NameSize, "Inspection ramp");
    entry.Id = 1001;
    EditPaletteForm->Index1 = 40;
    EditPaletteForm->Index2 = 200;
    QTimer::singleShot(1000, [&] {
        EditPaletteForm->move(850, 240);
        QTimer::singleShot(800, [&] {
            paletteSaved = SaveScreen(palette);
            EditPaletteForm->OKBtn->click();
        });
    });
    const bool edited = WindowRegistry.Main.EditPalette(entry, Preferences.Palettes);

    std::printf("filters %d, palette %d, image filter %d\n", filtersSaved, paletteSaved,
                int(window->FilterSettings.ImageFilter));
    std::fflush(stdout);
    app.DestroyForms();
    delete window;
    WindowRegistry.Clear();
    return filtersSaved && paletteSaved && edited ? 0 : 1;
}
