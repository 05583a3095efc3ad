/*
 * Puts printing behind one replaceable service, with a Qt version that asks the user and a
 * scripted one that writes to a fixed PDF file. Callers reach whichever service is installed
 * through a single shared pointer. Page printing follows the same path in both: BeginDoc sets up a
 * printer, wraps it in a PrinterJob and hands out its canvas, and EndDoc closes the job, so a
 * second job cannot start before the first has ended. The Qt service keeps one printer for its
 * whole life, so what a dialog changes on it carries over to later calls unless it is reset here.
 */
#include "platform/forms/Printer.h"

#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

#include "platform/base/Exception.h"
#include "platform/forms/Services.h"
#include "platform/gfx/Canvas.h"

namespace {

// Returned by reference so that SetPrinter can assign through it; the pointer starts null and does
// not own the service.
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

// The PDF file a print into a file goes to, asked of the user.
std::optional<std::string> AskPdfFile()
{
    FileDialogOptions options;
    options.Title = "Print to PDF file";
    options.Filter = "PDF files (*.pdf)|*.pdf";
    options.DefaultExt = "pdf";
    FileDialogResult chosen = Services().Dialogs().SaveFile(options);
    // A cancelled dialog becomes nullopt here, so front() is reached only with an accepted choice.
    if (!chosen.Accepted()) return std::nullopt;
    return chosen.Files.front();
}

// Measures with paperRect, not pageRect, so margins do not shrink the result. Sizes are rounded to
// the nearest whole number: a width of 209.9 mm is recorded as 210.
PrinterCaps CapsOf(const QPrinter& printer, std::string name)
{
    const QRectF mm = printer.paperRect(QPrinter::Millimeter);
    const QRectF px = printer.paperRect(QPrinter::DevicePixel);
    PrinterCaps caps;
    caps.Name = std::move(name);
    caps.HorzSize = int(std::lround(mm.width()));
    caps.VertSize = int(std::lround(mm.height()));
    caps.HorzRes = int(std::lround(px.width()));
    caps.VertRes = int(std::lround(px.height()));
    return caps;
}

}  // namespace

PrinterService& Printer()
{
    if (!Installed()) throw Exception("No printer service is installed");
    return *Installed();
}

PrinterService* SetPrinter(PrinterService* service)
{
    // The replaced service is returned so that a temporary one can put it back; nested
    // replacements therefore have to be undone in reverse order.
    PrinterService* previous = Installed();
    Installed() = service;
    return previous;
}

PrinterJob::PrinterJob(QPrinter& printer) : printer_(printer), painter_(std::make_unique<QPainter>())
{
    // When painting cannot begin, canvas_ stays null, and that is what Active() tests.
    if (!painter_->begin(&printer_)) return;
    const QRectF sheet = printer_.paperRect(QPrinter::DevicePixel);
    canvas_ = std::make_unique<TCanvas>(painter_.get(), int(sheet.width()), int(sheet.height()));
}

PrinterJob::~PrinterJob()
{
    // Covers a job dropped without End(). The printer is held by reference, so it must outlive the
    // job.
    if (painter_->isActive()) painter_->end();
}

bool PrinterJob::Active() const { return canvas_ != nullptr; }

bool PrinterJob::End()
{
    // A job that never started, or was already ended, answers false.
    if (!painter_->isActive()) return false;
    canvas_.reset();
    painter_->end();
    // The state is read after the painter has ended, because ending it is what finishes the print
    // job.
    return printer_.printerState() != QPrinter::Error && printer_.printerState() != QPrinter::Aborted;
}

// Constructor and destructor are defined here because the header only forward-declares QPrinter,
// and unique_ptr needs the complete type to delete it.
QtPrinterService::QtPrinterService() = default;
QtPrinterService::~QtPrinterService() = default;

QPrinter& QtPrinterService::Current()
{
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer_->setFullPage(true);
        // Checked only when the printer is first created, so a printer added to the system later
        // does not switch this one back from PDF.
        if (QPrinterInfo::availablePrinters().isEmpty()) printer_->setOutputFormat(QPrinter::PdfFormat);
    }
    return *printer_;
}

PrinterService::Result QtPrinterService::PrintDocument(const QTextDocument& document, const std::string& title)
{
    // Uses a printer of its own, so the choices made in this dialog leave the current printer and
    // a running page job alone.
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QString::fromStdString(title));
    QPrintDialog dialog(&printer);
    if (dialog.exec() != QDialog::Accepted) return Result::Cancelled;
    return Print(document, printer);
}

std::optional<PrinterCaps> QtPrinterService::CurrentPrinter()
{
    QPrinter& printer = Current();
    // Tested before isValid() so that PDF output is reported without needing a print queue.
    if (printer.outputFormat() == QPrinter::PdfFormat) return CapsOf(printer, "PDF file");
    if (!printer.isValid()) return std::nullopt;
    return CapsOf(printer, printer.printerName().toStdString());
}

bool QtPrinterService::PrintDialog()
{
    QPrintDialog dialog(&Current());
    // The dialog writes the user's choices into the current printer itself, which is how they
    // reach the next BeginDoc.
    return dialog.exec() == QDialog::Accepted;
}

// Prints nothing itself: it borrows the current printer to run the dialog, copies the choices out,
// then clears the page range and file name that would otherwise linger on it.
std::optional<PrintSettings> QtPrinterService::PrintSettingsDialog(const std::string& title, const std::string& pdfFile)
{
    QPrinter& printer = Current();
    printer.setDocName(QString::fromStdString(title));
    // Left alone, the dialog makes a file name of the document's name in the
    // home folder. Given to the engine, the offered file leaves the chosen
    // printer as it is (QPrinter::setOutputFileName would switch to PDF);
    // it is forgotten after the dialog, so no later job goes into it.
    printer.printEngine()->setProperty(QPrintEngine::PPK_OutputFileName, QString::fromStdString(pdfFile));
    QPrintDialog dialog(&printer);
    // The pages are counted by the program that prints them.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setMinMax(1, 9999);
    if (dialog.exec() != QDialog::Accepted) {
        printer.printEngine()->setProperty(QPrintEngine::PPK_OutputFileName, QString());
        return std::nullopt;
    }
    PrintSettings settings;
    settings.Copies = std::max(printer.copyCount(), 1);
    // A from page of 0 leaves both fields 0, meaning every page. The end is never before the
    // start: from 5 to 3 becomes 5 to 5.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        settings.FromPage = printer.fromPage();
        settings.ToPage = std::max(printer.toPage(), printer.fromPage());
    }
    printer.setPrintRange(QPrinter::AllPages);
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        // Copied before the name is cleared below, otherwise the choice would be lost.
        std::string file = printer.outputFileName().toStdString();
        // The next print into a file asks for its own file.
        printer.setOutputFileName(QString());
        if (file.empty()) {
            const std::optional<std::string> asked = AskPdfFile();
            // Cancelling the file question cancels the whole print, even though the print dialog
            // was confirmed.
            if (!asked) return std::nullopt;
            file = *asked;
        }
        settings.PdfFile = file;
    } else {
        settings.Printer = printer.printerName().toStdString();
        printer.printEngine()->setProperty(QPrintEngine::PPK_OutputFileName, QString());
    }
    return settings;
}

void QtPrinterService::PrinterSetupDialog()
{
    QPrinter& printer = Current();
    // Only native output needs a valid queue; a printer in PDF format goes on to the dialog.
    if (printer.outputFormat() == QPrinter::NativeFormat && !printer.isValid())
        throw Exception("The printer cannot be set up");
    QPageSetupDialog dialog(&printer);
    dialog.exec();
    // Set again whether or not the dialog was confirmed, since the canvas and the reported sizes
    // rely on the full sheet.
    printer.setFullPage(true);
}

TCanvas* QtPrinterService::BeginDoc(const std::string& title)
{
    // A running job is left untouched; the caller just gets null.
    if (job_) return nullptr;
    QPrinter& printer = Current();
    printer.setDocName(QString::fromStdString(title));
    printer.setCreator("QUIRN");
    if (printer.outputFormat() == QPrinter::PdfFormat && printer.outputFileName().isEmpty()) {
        const std::optional<std::string> file = AskPdfFile();
        if (!file) return nullptr;
        printer.setOutputFileName(QString::fromStdString(*file));
    }
    job_ = std::make_unique<PrinterJob>(printer);
    // Dropping a job that did not start keeps job_ meaning "running", so BeginDoc can be tried
    // again.
    if (!job_->Active()) job_.reset();
    return job_ ? job_->Canvas() : nullptr;
}

bool QtPrinterService::EndDoc()
{
    if (!job_) return false;
    const bool ok = job_->End();
    // Frees job_ for the next BeginDoc even when ending failed.
    job_.reset();
    // The next job into a file asks for its own file.
    if (printer_->outputFormat() == QPrinter::PdfFormat) printer_->setOutputFileName(QString());
    return ok;
}

ScriptedPrinter::ScriptedPrinter(std::string pdfFile) : PdfFile(std::move(pdfFile)), previous_(SetPrinter(this)) {}

ScriptedPrinter::~ScriptedPrinter()
{
    // Ends a job still open before the previous service comes back.
    job_.reset();
    SetPrinter(previous_);
}

PrinterService::Result ScriptedPrinter::PrintDocument(const QTextDocument& document, const std::string& title)
{
    // Recorded before Cancel is looked at, so cancelled documents are listed too.
    Jobs.push_back(title);
    if (Cancel) return Result::Cancelled;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(PdfFile));
    printer.setDocName(QString::fromStdString(title));
    printer.setCreator("QUIRN");
    return Print(document, printer);
}

// Builds a fresh printer from the public fields, so a changed paper size or resolution applies
// from the next call. With the defaults, 210 mm at 300 dots per inch come to roughly 2480 pixels.
std::unique_ptr<QPrinter> ScriptedPrinter::MakePrinter() const
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromStdString(PdfFile));
    printer->setFullPage(true);
    printer->setResolution(Resolution);
    printer->setPageSize(QPageSize(QSizeF(PaperWidth, PaperHeight), QPageSize::Millimeter));
    printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    printer->setCreator("QUIRN");
    return printer;
}

std::optional<PrinterCaps> ScriptedPrinter::CurrentPrinter()
{
    if (NoPrinter) return std::nullopt;
    // The sheet as the PDF will have it (its size in whole points).
    return CapsOf(*MakePrinter(), Name);
}

bool ScriptedPrinter::PrintDialog()
{
    ++DialogsShown;
    // Answers are used up in order: with false, true queued, the first dialog is cancelled, the
    // second confirmed, and later ones confirmed because the queue is empty.
    if (DialogAnswers.empty()) return true;
    const bool answer = DialogAnswers.front();
    DialogAnswers.pop_front();
    return answer;
}

std::optional<PrintSettings> ScriptedPrinter::PrintSettingsDialog(const std::string&, const std::string& pdfFile)
{
    OfferedPdfFiles.push_back(pdfFile);
    // Goes through PrintDialog, so it counts in DialogsShown and takes one queued answer.
    if (!PrintDialog()) return std::nullopt;
    if (Chosen) return Chosen;
    PrintSettings settings;
    settings.PdfFile = PdfFile;
    return settings;
}

void ScriptedPrinter::PrinterSetupDialog()
{
    // Counted even when the call then throws.
    ++SetupsShown;
    if (SetupFails) throw Exception("The printer cannot be set up");
}

TCanvas* ScriptedPrinter::BeginDoc(const std::string& title)
{
    // Refused before the title is recorded, so Jobs lists only attempts that had a printer and no
    // job in the way.
    if (job_ || NoPrinter) return nullptr;
    Jobs.push_back(title);
    // Kept in a member because the job refers to it. Replacing the former printer is possible only
    // because job_ is null at this point.
    printer_ = MakePrinter();
    printer_->setDocName(QString::fromStdString(title));
    job_ = std::make_unique<PrinterJob>(*printer_);
    if (!job_->Active()) job_.reset();
    return job_ ? job_->Canvas() : nullptr;
}

bool ScriptedPrinter::EndDoc()
{
    if (!job_) return false;
    const bool ok = job_->End();
    job_.reset();
    return ok;
}
