#pragma once
// Printing. The program's printer service keeps a current printer (the
// system's default one at start, changed in the set-up and print dialogs;
// without any printer it offers a PDF file) and runs print jobs on it:
// a rich-text document as a whole, or pages drawn on a canvas between
// BeginDoc and EndDoc. Tests install the scripted one, which prints to a
// PDF file without asking. Reached through Printer(), like the other
// services.
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QPainter;
class QPrinter;
class QTextDocument;
class TCanvas;

// The current printer as the system's device capabilities report it, for
// the whole sheet of paper (not its printable area).
struct PrinterCaps {
    std::string Name;
    int HorzSize = 0, VertSize = 0;  // paper size in whole millimetres
    int HorzRes = 0, VertRes = 0;    // paper size in device pixels
};

// Where and how a document that another program lays out is printed, as a
// print dialog chose it: into PdfFile when it is set, else on the queue
// named Printer.
struct PrintSettings {
    std::string PdfFile;
    std::string Printer;
    int Copies = 1;
    int FromPage = 0, ToPage = 0;  // both 0: every page
};

class PrinterService {
public:
    enum class Result {
        Printed,
        Cancelled,
        Failed
    };
    virtual ~PrinterService() = default;
    // Asks for a printer and prints the document as one job named title.
    virtual Result PrintDocument(const QTextDocument& document, const std::string& title) = 0;

    // The current printer; nothing when there is none to print on.
    virtual std::optional<PrinterCaps> CurrentPrinter() = 0;
    // The print dialog for the current printer, which may choose another
    // one: true when confirmed.
    virtual bool PrintDialog() = 0;
    // The print dialog for a document named title that another program
    // prints: the settings chosen, nothing when cancelled. A print into a
    // PDF file offers pdfFile (when given); a PDF file is asked for when the
    // dialog chose one without naming it.
    virtual std::optional<PrintSettings> PrintSettingsDialog(const std::string& title, const std::string& pdfFile) = 0;
    // The printer set-up dialog; throws Exception when the printer cannot be
    // set up.
    virtual void PrinterSetupDialog() = 0;
    // Starts a job named title on the current printer and gives a canvas
    // over the whole sheet, valid until EndDoc; null when no job started.
    virtual TCanvas* BeginDoc(const std::string& title) = 0;
    // Ends the job begun last: false when it failed or none was running.
    virtual bool EndDoc() = 0;
};

// The installed service; throws Exception when there is none.
PrinterService& Printer();
// Installs service (kept alive by the caller; null uninstalls) and returns
// the one it replaces.
PrinterService* SetPrinter(PrinterService* service);

// One page job on a QPrinter: the painter and the canvas over the sheet.
class PrinterJob {
public:
    // Begins painting on printer; Active() tells whether it started.
    explicit PrinterJob(QPrinter& printer);
    ~PrinterJob();
    PrinterJob(const PrinterJob&) = delete;
    PrinterJob& operator=(const PrinterJob&) = delete;

    bool Active() const;
    TCanvas* Canvas() { return canvas_.get(); }
    // Ends painting: false when the printer reports an error.
    bool End();

private:
    QPrinter& printer_;
    std::unique_ptr<QPainter> painter_;
    std::unique_ptr<TCanvas> canvas_;
};

// Qt PrintSupport at high resolution over the full sheet, on the system's
// print queue; "PDF file" when the system has no printer.
class QtPrinterService : public PrinterService {
public:
    QtPrinterService();
    ~QtPrinterService() override;
    Result PrintDocument(const QTextDocument& document, const std::string& title) override;
    std::optional<PrinterCaps> CurrentPrinter() override;
    bool PrintDialog() override;
    std::optional<PrintSettings> PrintSettingsDialog(const std::string& title, const std::string& pdfFile) override;
    void PrinterSetupDialog() override;
    TCanvas* BeginDoc(const std::string& title) override;
    bool EndDoc() override;

private:
    QPrinter& Current();
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<PrinterJob> job_;
};

// Prints every job into PdfFile without a dialog and records the job
// titles; Cancel answers the next documents as cancelled. Its printer is a
// sheet of PaperWidth x PaperHeight mm at Resolution dots per inch, or none
// with NoPrinter; print dialogs take their answers from DialogAnswers
// (confirmed when empty) and count in DialogsShown; a confirmed print
// settings dialog answers Chosen (PdfFile, one copy, every page, unless a
// test sets it). Installed for its life.
class ScriptedPrinter : public PrinterService {
public:
    explicit ScriptedPrinter(std::string pdfFile);
    ~ScriptedPrinter() override;
    ScriptedPrinter(const ScriptedPrinter&) = delete;
    ScriptedPrinter& operator=(const ScriptedPrinter&) = delete;

    Result PrintDocument(const QTextDocument& document, const std::string& title) override;
    std::optional<PrinterCaps> CurrentPrinter() override;
    bool PrintDialog() override;
    std::optional<PrintSettings> PrintSettingsDialog(const std::string& title, const std::string& pdfFile) override;
    void PrinterSetupDialog() override;
    TCanvas* BeginDoc(const std::string& title) override;
    bool EndDoc() override;

    std::string PdfFile;
    std::optional<PrintSettings> Chosen;
    bool Cancel = false;
    std::vector<std::string> Jobs;
    std::string Name = "Scripted PDF printer";
    int PaperWidth = 210, PaperHeight = 297;
    int Resolution = 300;
    bool NoPrinter = false;
    // The set-up dialog throws when set.
    bool SetupFails = false;
    std::deque<bool> DialogAnswers;
    int DialogsShown = 0;
    // The PDF file each print settings dialog offered.
    std::vector<std::string> OfferedPdfFiles;
    int SetupsShown = 0;

private:
    std::unique_ptr<QPrinter> MakePrinter() const;
    PrinterService* previous_;
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<PrinterJob> job_;
};
