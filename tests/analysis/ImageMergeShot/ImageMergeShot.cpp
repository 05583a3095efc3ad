// The image merge window on a real display with the sample project's two
// thermograms placed, one of them turned by 30 degrees and selected, and a
// smaller result rectangle; a picture of the screen is saved for a person
// to look at: usage quirn_image_merge_shot <out.png> <work folder> <language source>.
// Fails when the view shows no palette colours or the picture could not be saved.
#include <QGuiApplication>
#include <QImage>
#include <QListWidget>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <cstdio>

#include "analysis/ImageAdjustForm.h"
#include "analysis/ImageMergeForm.h"
#include "analysis/RecordNameForm.h"
#include "analysis/WorkspaceSizeForm.h"
#include "core/settings/BuiltinPalettes.h"
#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "platform/forms/Application.h"
#include "platform/forms/ScriptedServices.h"
#include "tools/SampleProject.h"
#include "view/MDIChild.h"

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <out.png> <work folder> <language source>\n", argv[0]);
        return 2;
    }
    const std::string out = argv[1], folder = argv[2], language = argv[3];
    TApplication app(argc, argv, false);
    ScriptedServices services;
    services.Screen = {1280, 800};
    Preferences.SetDefaults();
    AddBuiltinPalettes(Preferences);
    LanguageList.LoadFromFile(language, false);
    const std::string file = folder + "/Merge sample.vpr";
    std::string error;
    if (!SampleProject::Write(file, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    auto* window = new TMDIChild(false, file);
    WindowRegistry.Main.ActiveProjectWindow = [window] { return window; };
    window->Create();
    window->Show();
    window->Hide();
    std::vector<VRecord*> records;
    for (TTreeNode* n = window->TreeView->First(); n; n = TProjectTree::Next(n))
        if (n->Record() && n->Record()->Info.Type == rtQuirn) records.push_back(n->Record());
    WindowRegistry.Main.SelectRecords = [&records](TMDIChild&, RecordChoiceFlags) {
        return std::optional<std::vector<VRecord*>>(records);
    };

    app.CreateForm(ImageMergeForm);
    app.CreateForm(RecordNameForm);
    app.CreateForm(ImageAdjustForm);
    app.CreateForm(WorkspaceSizeForm);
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
        QScreen* screen = QGuiApplication::primaryScreen();
        QImage image = screen ? screen->grabWindow(0).toImage() : QImage();
        if (coloured > 10000 && !image.isNull() && image.save(QString::fromStdString(out))) rc = 0;
        std::printf("%d coloured view pixels\n", coloured);
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    app.exec();
    app.DestroyForms();
    delete window;
    WindowRegistry.Clear();
    return rc;
}
