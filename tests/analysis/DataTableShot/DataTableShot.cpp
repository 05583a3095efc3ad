// The data table of the sample project's still thermogram on a real display,
// temperature tab, filled on the timer tick; a picture of the screen is
// saved for a person to look at:
// usage quirn_data_table_shot <out.png> <work folder> <language source>.
// Fails when the table is hidden, not filled, or the picture could not be
// saved.
#include <QTabBar>
#include <QTimer>

#include <cstdio>

#include "analysis/DataTableForm.h"
#include "core/records/QuirnRecord.h"
#include "tests/support/ShotSetup.h"

int main(int argc, char** argv)
{
    Shot::Arguments args;
    if (!Shot::ParseArguments(argc, argv, "<out.png> <work folder> <language source>", args)) return 2;
    Shot::TProjectShot shot(argc, argv, args.Source);
    const std::string file = args.Folder + "/Boiler room.vpr";
    if (!Shot::WriteSampleProject(file)) return 1;

    auto* window = shot.OpenWindow(file, 900, 700);
    if (!Shot::SelectItem(*window, "IR000001")) return 1;
    shot.App.CreateForm(DataTableForm);
    DataTableForm->ApplyLanguage();
    DataTableForm->Record = window->GetSelectedRecord();
    DataTableForm->TypeTabSet->setCurrentIndex(2);
    DataTableForm->Show();
    DataTableForm->raise();
    WindowRegistry.RunTickOperations();

    int rc = 1;
    QTimer::singleShot(1000, [&] {
        const bool shown = DataTableForm->Visible();
        const std::string first = DataTableForm->Cell(1, 1);
        const bool filled = !DataTableForm->RefreshPending && DataTableForm->ColCount() > 100 && !first.empty() &&
                            first != "---";
        if (shown && filled && Shot::GrabScreen(args.Out)) rc = 0;
        std::printf("table shown %d, filled %d, %d x %d cells, first \"%s\", corner \"%s\"\n", shown, filled,
                    DataTableForm->ColCount(), DataTableForm->RowCount(), first.c_str(),
                    DataTableForm->Cell(0, 0).c_str());
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    shot.App.exec();
    DataTableForm->Record = nullptr;
    shot.App.DestroyForms();
    delete window;
    return rc;
}
