// The "Defined areas" window and the area editor beside the sample project
// on a real display; a picture of the screen is saved for a person to look
// at: usage quirn_areas_shot <out.png> <work folder> <language source>.
// Fails when the list does not show the still image's areas or the picture
// could not be saved.
#include <QListWidget>
#include <QTimer>

#include <cstdio>

#include "analysis/EditAreaForm.h"
#include "analysis/SelectAreaForm.h"
#include "core/records/QuirnRecord.h"
#include "platform/forms/ScriptedServices.h"
#include "tests/support/ShotSetup.h"
#include "view/draw/BoxIcons.h"

int main(int argc, char** argv)
{
    Shot::Arguments args;
    if (!Shot::ParseArguments(argc, argv, "<out.png> <work folder> <language source>", args)) return 2;
    Shot::TProjectShot shot(argc, argv, args.Source, false);
    ScriptedServices services;
    const std::string file = args.Folder + "/Areas.vpr";
    if (!Shot::WriteSampleProject(file)) return 1;

    TImageList boxes(BoxIconSize, BoxIconSize);
    AddBoxIcons(boxes);
    WindowRegistry.Main.Boxes = &boxes;
    auto* window = shot.OpenWindow(file, 900, 640);
    WindowRegistry.Main.ActiveProjectWindow = [window] { return window; };
    shot.App.CreateForm(SelectAreaForm);
    shot.App.CreateForm(EditAreaForm);
    SelectAreaForm->ApplyLanguage();
    EditAreaForm->ApplyLanguage();
    SelectAreaForm->move(884, 40);
    SelectAreaForm->Show();
    Shot::SelectItem(*window, "IR000001");
    // The ellipse chosen, one area hidden, so that the marks differ.
    if (VQuirnRecord* record = window->GetSelectedRecord()) {
        record->Areas.GetArea(1)->Visible = false;
        record->Areas.Selected = 3;
        window->Refresh(rfAll);
    }
    // The editor on the chosen area, beside the list.
    if (const VArea* area = window->GetSelectedArea()) EditAreaForm->Area = *area;
    EditAreaForm->Mode = 1;
    EditAreaForm->Bounds = TRect(0, 0, SampleProject::ImageWidth, SampleProject::ImageHeight);
    EditAreaForm->move(960, 300);
    EditAreaForm->Show();

    int rc = 1;
    QTimer::singleShot(1500, [&] {
        const int rows = SelectAreaForm->AreasListBox->count();
        if (rows == 5 && Shot::GrabScreen(args.Out)) rc = 0;
        std::printf("%d rows\n", rows);
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    shot.App.exec();
    shot.App.DestroyForms();
    delete window;
    return rc;
}
