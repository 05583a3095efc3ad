// The filter window with the filter-matrix editor open beside the sample
// project, and the palette editor on a user palette, on a real display; a
// picture of the screen is saved for each, for a person to look at:
// usage quirn_filter_palette_shot <filters.png> <palette.png> <work folder> <language source>.
// Fails when a picture could not be saved or an editor did not open.
#include <QComboBox>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

#include "analysis/EditFilterForm.h"
#include "analysis/EditPaletteForm.h"
#include "analysis/FilterBrowserForm.h"
#include "core/text/NameTables.h"
#include "platform/base/TextCodec.h"
#include "platform/forms/ScriptedServices.h"
#include "tests/support/ShotSetup.h"

int main(int argc, char** argv)
{
    std::string filters, palette, folder, language;
    if (!Shot::ParseArguments(argc, argv, "<filters.png> <palette.png> <work folder> <language source>",
                              {&filters, &palette, &folder, &language}))
        return 2;
    Shot::TProjectShot shot(argc, argv, language, false);
    ScriptedServices services;
    ApplyLanguageToNameTables(0);
    const std::string file = folder + "/Boiler room.vpr";
    if (!Shot::WriteSampleProject(file)) return 1;
    auto* window = shot.OpenWindow(file, 820, 600, false);
    WindowRegistry.Main.ActiveProjectWindow = [window] { return window; };
    shot.App.CreateForm(EditPaletteForm);
    shot.App.CreateForm(FilterBrowserForm);
    shot.App.CreateForm(EditFilterForm);
    EditPaletteForm->ApplyLanguage();
    FilterBrowserForm->ApplyLanguage();
    EditFilterForm->ApplyLanguage();
    Shot::SelectItem(*window, "IR000001");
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
            filtersSaved = Shot::GrabScreen(filters);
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
            paletteSaved = Shot::GrabScreen(palette);
            EditPaletteForm->OKBtn->click();
        });
    });
    const bool edited = WindowRegistry.Main.EditPalette(entry, Preferences.Palettes);

    std::printf("filters %d, palette %d, image filter %d\n", filtersSaved, paletteSaved,
                int(window->FilterSettings.ImageFilter));
    std::fflush(stdout);
    shot.App.DestroyForms();
    delete window;
    return filtersSaved && paletteSaved && edited ? 0 : 1;
}
