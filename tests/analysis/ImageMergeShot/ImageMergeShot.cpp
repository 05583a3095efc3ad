// The image merge window on a real display with the sample project's two
// thermograms placed, one of them turned by 30 degrees and selected, and a
// smaller result rectangle; a picture of the screen is saved for a person
// to look at: usage quirn_image_merge_shot <out.png> <work folder> <language source>.
// Fails when the view shows no palette colours or the picture could not be saved.
#include <QListWidget>
#include <QTimer>

#include <cstdio>

#include "analysis/ImageAdjustForm.h"
#include "analysis/ImageMergeForm.h"
#include "analysis/RecordNameForm.h"
#include "analysis/WorkspaceSizeForm.h"
#include "platform/forms/ScriptedServices.h"
#include "tests/support/ShotSetup.h"

int main(int argc, char** argv)
{
    Shot::Arguments args;
    if (!Shot::ParseArguments(argc, argv, "<out.png> <work folder> <language source>", args)) return 2;
    Shot::TProjectShot shot(argc, argv, args.Source, false);
    ScriptedServices services;
    services.Screen = {1280, 800};
    const std::string file = args.Folder + "/Merge sample.vpr";
    if (!Shot::WriteSampleProject(file)) return 1;

    // The project window only lends its thermograms; the merge window
    // takes the screen.
    auto* window = shot.OpenWindow(file, 900, 640);
    window->Hide();
    WindowRegistry.Main.ActiveProjectWindow = [window] { return window; };
    std::vector<VRecord*> records;
    for (TTreeNode* n = window->TreeView->First(); n; n = TProjectTree::Next(n))
        if (n->Record() && n->Record()->Info.Type == rtQuirn) records.push_back(n->Record());
    WindowRegistry.Main.SelectRecords = [&records](TMDIChild&, RecordChoiceFlags) {
        return std::optional<std::vector<VRecord*>>(records);
    };

    shot.App.CreateForm(ImageMergeForm);
    shot.App.CreateForm(RecordNameForm);
    shot.App.CreateForm(ImageAdjustForm);
    shot.App.CreateForm(WorkspaceSizeForm);
    ImageMergeForm->ApplyLanguage();
    ImageMergeForm->move(0, 0);
    ImageMergeForm->Show();
    ImageMergeForm->AddBtnClick();
    if (ImageMergeForm->Images.size() == 2) {
        ImageMergeForm->Images[0].Data->PlaceAt(700, 500);
        ImageMergeForm->Images[1].Data->PlaceAt(420, 300);
        ImageMergeForm->ImagesListView->setCurrentRow(0);
        VMergeData& top = *ImageMergeForm->Images[0].Data;
        top.Corners = AdjustCorners(top.Corners, 1.0f, 30.0f);
        ImageMergeForm->Result = TRect(300, 200, 1500, 1100);
        ImageMergeForm->Recompose();
    }

    int rc = 1;
    QTimer::singleShot(1500, [&] {
        ImageMergeForm->RefreshView();
        const QImage view = ImageMergeForm->ViewPaintBox->Buffer().Image();
        int coloured = 0;
        for (int y = 0; y < view.height(); ++y)
            for (int x = 0; x < view.width(); ++x) {
                const QRgb p = view.pixel(x, y);
                coloured += !(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p));
            }
        if (coloured > 10000 && Shot::GrabScreen(args.Out)) rc = 0;
        std::printf("%d coloured view pixels\n", coloured);
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    shot.App.exec();
    shot.App.DestroyForms();
    delete window;
    return rc;
}
