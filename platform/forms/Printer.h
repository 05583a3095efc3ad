#pragma once
// Printing documents. The program's printer service asks for a printer with
// the print dialog; tests install the scripted one, which prints to a PDF
// file without asking. Reached through Printer(), like the other services.
#include <string>
#include <vector>

class QTextDocument;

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
};

// The installed service; throws Exception when there is none.
PrinterService& Printer();
// Installs service (kept alive by the caller; null uninstalls) and returns
// the one it replaces.
PrinterService* SetPrinter(PrinterService* service);

// Qt PrintSupport: the print dialog, then the chosen printer.
class QtPrinterService : public PrinterService {
public:
    Result PrintDocument(const QTextDocument& document, const std::string& title) override;
};

// Prints every job into PdfFile without a dialog and records the job titles;
// Cancel answers the next jobs as cancelled. Installed for its life.
class ScriptedPrinter : public PrinterService {
public:
    explicit ScriptedPrinter(std::string pdfFile);
    ~ScriptedPrinter() override;
    ScriptedPrinter(const ScriptedPrinter&) = delete;
    ScriptedPrinter& operator=(const ScriptedPrinter&) = delete;

    Result PrintDocument(const QTextDocument& document, const std::string& title) override;
    std::string PdfFile;
    bool Cancel = false;
    std::vector<std::string> Jobs;

private:
    PrinterService* previous_;
};
