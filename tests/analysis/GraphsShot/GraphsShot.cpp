// The histogram window over the sample thermogram, then the print preview
// of the same thermogram's page, each on a real display; a picture of the
// screen is saved for each for a person to look at: usage
// quirn_graphs_shot <histogram.png> <preview.png> <work folder> <language source>.
// Fails when there was no histogram to show or a picture could not be saved.
#include <QGuiApplication>
#include <QTimer>

#include <cstdio>

#include "analysis/HistogramForm.h"
#include "core/records/QuirnRecord.h"
#include "platform/base/DateTime.h"
#include "output/PrintPreviewForm.h"
#include "platform/forms/Printer.h"
#include "platform/forms/ScriptedServices.h"
#include "tests/support/ShotSetup.h"

int main(int argc, char** argv)
{
    std::string histogramOut, previewOut, folder, language;
    if (!Shot::ParseArguments(argc, argv, "<histogram.png> <preview.png> <work folder> <language source>",
                              {&histogramOut, &previewOut, &folder, &language}))
        return 2;
    const std::string file = folder + "/Graphs.vpr";
    if (!Shot::WriteSampleProject(file)) return 1;
    Shot::TProjectShot shot(argc, argv, language, false);
    ScriptedServices services;
    services.Clock.now = EncodeDateTime(2026, 3, 14, 9, 26, 53, 0);
    ScriptedPrinter printer(folder + "/graphs.pdf");
    TMDIChild* window = shot.OpenWindow(file, 640, 480);
    if (!Shot::SelectItem(*window, "IR000001")) return 1;
    window->Hide();
    WindowRegistry.Main.ActiveProjectWindow = [window] { return window; };

    shot.App.CreateForm(HistogramForm);
    shot.App.CreateForm(PrintPreviewForm);
    HistogramForm->ApplyLanguage();
    PrintPreviewForm->ApplyLanguage();
    Preferences.PrintPrefs.GraphChanged = 1;
    window->GetSelectedRecord()->Areas.Selected = 0;
    if (!window->ShowHistogram(false)) return 1;
    HistogramForm->move(0, 0);
    HistogramForm->Show();

    int rc = 1;
    QTimer::singleShot(800, [&] {
        const bool histogram = Shot::GrabScreen(histogramOut);
        HistogramForm->Hide();
        // The page of the thermogram with its histogram, as File > Print
        // shows it after Preview.
        Preferences.PrintPrefs.PrintType = 2;
        Preferences.PrintPrefs.Recompute = 1;
        PrintPreviewForm->move(0, 0);
        PrintPreviewForm->resize(560, 760);
        PrintPreviewForm->Show();
        QTimer::singleShot(800, [&, histogram] {
            if (histogram && Shot::GrabScreen(previewOut)) rc = 0;
            QCoreApplication::exit(0);
        });
    });
    shot.App.exec();
    shot.App.DestroyForms();
    delete window;
    return rc;
}
