// The fire analysis window after Calculate on the sample project's sequence,
// on a real display; a picture of the screen is saved for a person to look
// at: usage quirn_fire_analysis_shot <out.png> <work folder> <language source>.
// Fails when the window holds no results or the picture could not be saved.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

#include <cstdio>

#include "analysis/FireAnalysysForm.h"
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
    Preferences.SetDefaults();
    AddBuiltinPalettes(Preferences);
    LanguageList.LoadFromFile(language, false);
    const std::string file = folder + "/Fire.vpr";
    std::string error;
    if (!SampleProject::Write(file, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    auto* window = new TMDIChild(false, file);
    window->Create();
    window->Show();
    VQuirnRecord* sequence = nullptr;
    for (TTreeNode* n = window->TreeView->First(); n; n = TProjectTree::Next(n))
        if (n->Record() && n->Record()->Info.Name.Text() == "IR000002") {
            window->TreeView->setCurrentItem(n);
            sequence = window->GetSelectedRecord();
        }
    if (!sequence) return 1;
    window->Hide();

    app.CreateForm(FireAnalysysForm);
    FireAnalysysForm->ApplyLanguage();
    FireAnalysysForm->Record = sequence;
    FireAnalysysForm->move(0, 0);
    FireAnalysysForm->Show();
    FireAnalysysForm->AvgRecalcBtnClick();
    FireAnalysysForm->FrameIdxScrollBar->setValue(20);

    int rc = 1;
    QTimer::singleShot(1000, [&] {
        QScreen* screen = QGuiApplication::primaryScreen();
        QImage image = screen ? screen->grabWindow(0).toImage() : QImage();
        const std::size_t images = FireAnalysysForm->Analysis.Averages.size();
        const std::size_t samples = FireAnalysysForm->Analysis.Power.size();
        if (images == 27 && samples == 27 && !image.isNull() && image.save(QString::fromStdString(out))) rc = 0;
        std::printf("%zu averaged images, %zu power samples, %.3f MJ\n", images, samples,
                    0.001 * FireAnalysysForm->Analysis.Energy);
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    app.exec();
    app.DestroyForms();
    delete window;
    WindowRegistry.Clear();
    return rc;
}
