// The report wizard's graphs page on a real display, over the sample
// project: every thermogram in the record tree, graphs under the first one,
// its thermogram in the preview: usage quirn_report_shot <out.png> <work
// folder> <language source>. Fails when the picture could not be saved.
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>

#include "core/records/QuirnRecord.h"
#include "output/report/ReportWizardForm.h"
#include "tests/support/ShotSetup.h"

int main(int argc, char** argv)
{
    Shot::Arguments args;
    if (!Shot::ParseArguments(argc, argv, "<out.png> <work folder> <language source>", args)) return 2;
    Shot::TProjectShot shot(argc, argv, args.Source);
    const std::string file = args.Folder + "/Boiler room.vpr";
    if (!Shot::WriteSampleProject(file)) return 1;

    auto* window = shot.OpenWindow(file, 900, 600);
    WindowRegistry.Main.ActiveProjectWindow = [window] { return window; };

    auto* form = new TReportWizardForm;
    form->Create();
    form->TemplateFileName = args.Folder + "/template.odt";
    int rc = 1;
    QTimer::singleShot(500, [&] {
        form->Show();
        form->move(200, 120);
        form->ReportFileName = args.Folder + "/Boiler room report.odt";
        form->Page = 1;
        form->SourceAnyRBClick(1);
        form->Page = 2;
        QTreeWidget* tree = form->QuirnTreeView;
        if (tree->topLevelItemCount() > 0) {
            tree->setCurrentItem(tree->topLevelItem(0));
            form->TreeMenuAddHistItemClick(-1);
            VQuirnRecord* record = form->GetRecord(0);
            for (int i = 0; record && i < record->Areas.Count && i < VAreasList::MaxAreas; ++i) {
                tree->setCurrentItem(tree->topLevelItem(0));
                if (record->Areas.GetArea(i)->Kind == AREA_LINE) form->TreeMenuAddLineItemClick(i);
                else if (record->Areas.GetArea(i)->Kind != AREA_POINT) form->TreeMenuAddHistItemClick(i);
            }
            tree->setCurrentItem(tree->topLevelItem(0));
        }
        form->Refresh();
        QTimer::singleShot(500, [&] {
            if (Shot::GrabScreen(args.Out)) rc = 0;
            std::printf("%d records, %d graphs under the first\n", form->RecordCount(), form->ExtraCount(0));
            form->Hide();
            QCoreApplication::exit(0);
        });
    });
    shot.App.exec();
    form->Destroy();
    delete form;
    delete window;
    return rc;
}
