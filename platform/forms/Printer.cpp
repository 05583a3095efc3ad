#include "platform/forms/Printer.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QTextDocument>

#include "platform/base/Exception.h"

namespace {

PrinterService*& Installed()
{
    static PrinterService* service = nullptr;
    return service;
}

// QTextDocument::print reports nothing; a printer that could not start its
// job shows as an inactive or errored printer afterwards.
PrinterService::Result Print(const QTextDocument& document, QPrinter& printer)
{
    document.print(&printer);
    return printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted
               ? PrinterService::Result::Failed
               : PrinterService::Result::Printed;
}

}  // namespace

PrinterService& Printer()
{
    if (!Installed()) throw Exception("No printer service is installed");
    return *Installed();
}

PrinterService* SetPrinter(PrinterService* service)
{
    PrinterService* previous = Installed();
    Installed() = service;
    return previous;
}

PrinterService::Result QtPrinterService::PrintDocument(const QTextDocument& document, const std::string& title)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QString::fromStdString(title));
    QPrintDialog dialog(&printer);
    if (dialog.exec() != QDialog::Accepted) return Result::Cancelled;
    return Print(document, printer);
}

ScriptedPrinter::ScriptedPrinter(std::string pdfFile) : PdfFile(std::move(pdfFile)), previous_(SetPrinter(this)) {}

ScriptedPrinter::~ScriptedPrinter() { SetPrinter(previous_); }

PrinterService::Result ScriptedPrinter::PrintDocument(const QTextDocument& document, const std::string& title)
{
    Jobs.push_back(title);
    if (Cancel) return Result::Cancelled;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(PdfFile));
    printer.setDocName(QString::fromStdString(title));
    printer.setCreator("QUIRN");
    return Print(document, printer);
}
