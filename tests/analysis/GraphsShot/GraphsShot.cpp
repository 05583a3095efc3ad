// The histogram window over the sample thermogram, then the same window
// after a click on ">" beside its class count, beside the page printed from
// it, then the print preview of the same thermogram's page, each on a real
// display; a picture is saved for each for a person to look at: usage
// quirn_graphs_shot <histogram.png> <after-gt.png> <preview.png> <work folder> <language source>.
// Fails when there was no histogram to show or a picture could not be saved.
#include <QGuiApplication>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cstdio>

#include "analysis/HistogramForm.h"
#include "core/records/QuirnRecord.h"
#include "output/PrintPreviewForm.h"
#include "output/PrintedPage.h"
#include "platform/base/DateTime.h"
#include "platform/forms/Printer.h"
#include "platform/forms/ScriptedServices.h"
#include "platform/gfx/Bitmap.h"
#include "tests/support/ShotSetup.h"

int main(int argc, char** argv)
{
    std::string histogramOut, afterOut, previewOut, folder, language;
    if (!Shot::ParseArguments(argc, argv,
                              "<histogram.png> <after-gt.png> <preview.png> <work folder> <language source>",
                              {&histogramOut, &afterOut, &previewOut, &folder, &language}))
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
        bool histogram = Shot::GrabScreen(histogramOut);
        // ">" clicked where it is; the window as the screen shows it next to
        // the page printed from it, scaled to the window's height.
        QToolButton* up = HistogramForm->RangesUpBtn;
        QTest::mouseClick(up, Qt::LeftButton, Qt::NoModifier, up->rect().center());
        QTest::qWait(300);
        const QImage shown = Shot::GrabFrame(*HistogramForm);
        Preferences.PrintPrefs.PrintType = 2;
        TBitmap page(827, 1170);  // A4 at 100 dots per inch
        histogram = histogram && !shown.isNull() && DrawPage(page.Canvas(), TRect(0, 0, 827, 1170));
        if (histogram) {
            const QImage printed = page.Image().scaledToHeight(shown.height(), Qt::SmoothTransformation);
            QImage both(shown.width() + 8 + printed.width(), shown.height(), QImage::Format_RGB32);
            both.fill(Qt::darkGray);
            QPainter p(&both);
            p.drawImage(0, 0, shown);
            p.drawImage(shown.width() + 8, 0, printed);
            p.end();
            histogram = both.save(QString::fromStdString(afterOut));
        }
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
