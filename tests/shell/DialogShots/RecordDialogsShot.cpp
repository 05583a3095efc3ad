// The sample project in a project window on a real display: a polygon being
// drawn on the still image, the record selection dialog once its thumbnails
// are in, and the scan details of the still image, each saved as a picture
// of the screen: usage quirn_dialogs_shot <out folder> <work folder> <language source>.
// Fails when a picture could not be saved or the dialogs did not answer.
#include <QApplication>
#include <QMouseEvent>
#include <QTimer>

#include <cstdio>

#include "core/records/QuirnRecord.h"
#include "platform/forms/PaintBox.h"
#include "shell/ScanDetailsForm.h"
#include "shell/SelectRecordForm.h"
#include "tests/support/ShotSetup.h"

namespace {

bool Grab(const std::string& file)
{
    const bool saved = Shot::GrabScreen(file);
    std::printf("%s: %s\n", saved ? "screenshot" : "not saved", file.c_str());
    return saved;
}

void Mouse(TMDIChild* window, QEvent::Type type, TPoint image)
{
    const TPoint s = window->ImageToScreen(image);
    const QPoint at(s.x, s.y);
    QMouseEvent e(type, at, window->ScanPaintBox->mapToGlobal(at),
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window->ScanPaintBox, &e);
}

}  // namespace

int main(int argc, char** argv)
{
    Shot::Arguments args;
    if (!Shot::ParseArguments(argc, argv, "<out folder> <work folder> <language source>", args)) return 2;
    Shot::TProjectShot shot(argc, argv, args.Source);
    const std::string out = args.Out;
    const std::string file = args.Folder + "/Boiler room.vpr";
    if (!Shot::WriteSampleProject(file)) return 1;
    Application->CreateForm(SelectRecordForm);
    Application->CreateForm(ScanDetailsForm);

    // No min/max markers: the polygon is drawn over the plain image.
    auto* window = shot.OpenWindow(file, 1180, 720, false);
    if (!Shot::SelectItem(*window, "IR000001")) return 1;
    window->ZoomState.Zoom = 200;

    // The dialog's thumbnails come in on a 50 ms tick, as the global timer gives it.
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [] {
        if (SelectRecordForm->Visible()) SelectRecordForm->TimerTick();
    });
    tick.start(50);
    int failures = 0;
    QTimer::singleShot(800, [&] {
        window->Refresh(rfAll);
        window->VAreasAddAnyItemClick(AREA_POLYGON);
        for (TPoint p : {TPoint(150, 60), TPoint(260, 80), TPoint(280, 190), TPoint(170, 220)}) {
            Mouse(window, QEvent::MouseMove, p);
            Mouse(window, QEvent::MouseButtonPress, p);
            Mouse(window, QEvent::MouseButtonRelease, p);
        }
        Mouse(window, QEvent::MouseMove, TPoint(130, 150));
        window->ScanPaintBox->Repaint();
        QApplication::processEvents();
        failures += !Grab(out + "/quirn-polygon-drawing.png");
        window->ACancelItemClick();

        QTimer::singleShot(2500, [&] {
            SelectRecordForm->AllBtnClick();
            SelectRecordForm->StyleTabSet->setCurrentIndex(2);
            QApplication::processEvents();
            failures += !Grab(out + "/quirn-select-records.png");
            SelectRecordForm->OkBtn->click();
        });
        const auto chosen = WindowRegistry.Main.SelectRecords(*window, RecordChoiceFlags{false, true, true});
        if (!chosen || chosen->size() != 2) ++failures;

        QTimer::singleShot(1200, [&] {
            failures += !Grab(out + "/quirn-scan-details.png");
            ScanDetailsForm->CloseBtn->click();
        });
        window->VImageDetailsItemClick();
        QCoreApplication::exit(0);
    });
    shot.App.exec();
    delete window;
    return failures == 0 ? 0 : 1;
}
