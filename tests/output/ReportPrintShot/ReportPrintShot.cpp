// The print dialog that the report wizard's Print opens, on a real display,
// with "Print to File (PDF)" chosen: the file it offers is the report's own
// name as a PDF. Usage: quirn_report_print_shot <out.png> <work folder>
// <language source>. Fails when the picture could not be saved or the
// dialog offered another file.
#include <QComboBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QTimer>

#include <cstdio>

#include "platform/forms/Printer.h"
#include "tests/support/ShotSetup.h"

int main(int argc, char** argv)
{
    Shot::Arguments args;
    if (!Shot::ParseArguments(argc, argv, "<out.png> <work folder> <language source>", args)) return 2;
    Shot::TProjectShot shot(argc, argv, args.Source);
    QtPrinterService printer;
    PrinterService* const previous = SetPrinter(&printer);
    const std::string report = args.Folder + "/Boiler room report.odt";
    const std::string pdf = args.Folder + "/Boiler room report.pdf";
    std::string offered;
    bool grabbed = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        watch.stop();
        // The file entry is used once "Print to File (PDF)" is chosen, the
        // last entry of the printer list.
        if (auto* printers = dialog->findChild<QComboBox*>("printers")) printers->setCurrentIndex(printers->count() - 1);
        dialog->move(100, 80);
        dialog->resize(760, dialog->height());
        QTimer::singleShot(700, dialog, [&, dialog] {
            if (auto* file = dialog->findChild<QLineEdit*>("filename")) offered = file->text().toStdString();
            grabbed = Shot::GrabScreen(args.Out);
            dialog->reject();
        });
    });
    watch.start(50);
    printer.PrintSettingsDialog("QUIRN \"" + report + "\"", pdf);
    SetPrinter(previous);
    std::printf("offered: %s\n", offered.c_str());
    return grabbed && offered == pdf ? 0 : 1;
}
