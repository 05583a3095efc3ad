// The text export dialog in English on a real display, framed as the window
// manager shows it; the picture is saved for a person to look at.
// usage: quirn_export_text_shot <out.png> <work folder> <language source>
// Fails when a caption does not fit its control or the picture could not be saved.
#include <QAbstractButton>
#include <QTimer>

#include <cstdio>

#include "output/ExportTextForm.h"
#include "tests/support/ShotSetup.h"

int main(int argc, char** argv)
{
    Shot::Arguments args;
    if (!Shot::ParseArguments(argc, argv, "<out.png> <work folder> <language source>", args)) return 2;
    Shot::TProjectShot shot(argc, argv, args.Source);
    shot.App.CreateForm(ExportTextForm);
    ExportTextForm->ApplyLanguage();
    ExportTextForm->move(40, 40);
    ExportTextForm->Show();
    int rc = 1;
    QTimer::singleShot(1000, [&] {
        int clipped = 0;
        for (QAbstractButton* b : ExportTextForm->findChildren<QAbstractButton*>())
            clipped += b->width() < b->sizeHint().width();
        const QImage picture = Shot::GrabFrame(*ExportTextForm);
        if (clipped == 0 && !picture.isNull() && picture.save(QString::fromStdString(args.Out))) rc = 0;
        std::printf("%d clipped captions\n", clipped);
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    shot.App.exec();
    shot.App.DestroyForms();
    return rc;
}
