// The fire analysis window after Calculate on the sample project's sequence,
// on a real display; a picture of the screen is saved for a person to look
// at: usage quirn_fire_analysis_shot <out.png> <work folder> <language source>.
// Fails when the window holds no results or the picture could not be saved.
#include <QScrollBar>
#include <QTimer>

#include <cstdio>

#include "analysis/FireAnalysysForm.h"
#include "platform/forms/ScriptedServices.h"
#include "tests/support/ShotSetup.h"

int main(int argc, char** argv)
{
    Shot::Arguments args;
    if (!Shot::ParseArguments(argc, argv, "<out.png> <work folder> <language source>", args)) return 2;
    Shot::TProjectShot shot(argc, argv, args.Source, false);
    ScriptedServices services;
    const std::string file = args.Folder + "/Fire.vpr";
    if (!Shot::WriteSampleProject(file)) return 1;
    // The project window only hands over its sequence; it is not pictured.
    auto* window = shot.OpenWindow(file, 640, 480, false);
    if (!Shot::SelectItem(*window, "IR000002")) return 1;
    VQuirnRecord* sequence = window->GetSelectedRecord();
    if (!sequence) return 1;
    window->Hide();

    shot.App.CreateForm(FireAnalysysForm);
    FireAnalysysForm->ApplyLanguage();
    FireAnalysysForm->Record = sequence;
    FireAnalysysForm->move(0, 0);
    FireAnalysysForm->Show();
    FireAnalysysForm->AvgRecalcBtnClick();
    FireAnalysysForm->FrameIdxScrollBar->setValue(20);

    int rc = 1;
    QTimer::singleShot(1000, [&] {
        const std::size_t images = FireAnalysysForm->Analysis.Averages.size();
        const std::size_t samples = FireAnalysysForm->Analysis.Power.size();
        if (images == 27 && samples == 27 && Shot::GrabScreen(args.Out)) rc = 0;
        std::printf("%zu averaged images, %zu power samples, %.3f MJ\n", images, samples,
                    0.001 * FireAnalysysForm->Analysis.Energy);
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    shot.App.exec();
    shot.App.DestroyForms();
    delete window;
    return rc;
}
