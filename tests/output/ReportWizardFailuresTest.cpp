// The report wizard over the fake document when the generation is cancelled
// or fails, and its print and open choices.
#include "tests/output/ReportWizardFixture.h"

namespace {

// The names in a folder with the bytes of each.
std::map<std::string, std::string> FolderContents(const std::string& folder)
{
    std::map<std::string, std::string> contents;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        contents[entry.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return contents;
}

}  // namespace

// Cancel pressed while the real LibreOffice prepares or fills the report
// leaves the folder of the report as it was: an earlier report of the same
// name keeps its bytes, and a new name gets no file at all.
TEST_F(ReportWizardTest, CancelDuringTheGenerationLeavesTheReportFolderAsItWas)
{
    TempDir dir;
    const std::string folder = dir.File("reports");
    std::filesystem::create_directories(folder);
    form->DocumentFactory = [&dir] { return report::MakeLibreOfficeDocument(SourceTreeOffice(dir.Path())); };
    const std::string templateFile = std::string(QuirnSourceDir()) + "/tests/fixtures/report/template.fodt";
    struct Case {
        const char* what;
        const char* report;
        byte cancelAt;  // the sub-step that runs when Cancel is pressed
    };
    const Case cases[] = {{"an earlier report, while filling", "earlier.odt", 4},
                          {"a new name, while preparing", "new.docx", 3}};
    dir.Write("reports/earlier.odt", "the earlier report, made by hand");
    const auto before = FolderContents(folder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        form->Show();
        form->TemplateFileName = templateFile;
        FileDialogResult answer;
        answer.Files = {folder + "/" + c.report};
        services.FileAnswers.push_back(answer);
        form->RepFileBtnClick();
        form->NextBtnClick();
        form->SourceAnyRBClick(1);
        for (int i = 0; i < 3; ++i) form->NextBtnClick();
        ASSERT_EQ(form->Page, 4);
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            clock.Advance(1000);
            if (form->Step < c.cancelAt) form->MakeReportStep();
        });
        ticker.start(50);
        EXPECT_TRUE(WaitUntil([&] { return form->Page != 4 || form->Step == c.cancelAt; }, 180000));
        ticker.stop();
        ASSERT_EQ(form->Page, 4) << form->ErrorText;
        // The tick that starts the sub-step; Cancel comes while it runs.
        form->MakeReportStep();
        ASSERT_EQ(form->Page, 4) << form->ErrorText;
        QTest::mouseClick(form->CancelBtn, Qt::LeftButton, Qt::NoModifier, form->CancelBtn->rect().center());
        EXPECT_EQ(form->ModalResult(), mrCancel);
        form->Hide();
        const auto after = FolderContents(folder);
        std::string names;
        for (const auto& [name, bytes] : after) names += name + " (" + std::to_string(bytes.size()) + " bytes) ";
        EXPECT_TRUE(after == before) << names;
    }
}

namespace {

// Whether the label shows all of its text once laid out: every wrapped
// line fits its height, and its pixels hold more than the background.
bool ShowsAllItsText(QLabel* label)
{
    QApplication::processEvents();  // the pass that lays the page out
    if (label->isHidden() || label->height() < label->heightForWidth(label->width())) return false;
    const QImage image = label->grab().toImage();
    const QRgb background = image.pixel(image.width() - 1, image.height() - 1);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background) return true;
    return false;
}

}  // namespace

// A failure in the real LibreOffice is told with its reason: the report
// program or its office killed in the middle of a step, or a template that
// LibreOffice refuses. None of them is blamed on the template's markers.
TEST_F(ReportWizardTest, AFailureInTheWordProcessorSaysWhy)
{
    TempDir dir;
    std::filesystem::create_directories(dir.File("reports"));
    report::LibreOfficeDocument* live = nullptr;
    form->DocumentFactory = [&dir, &live] {
        auto doc = std::make_unique<report::LibreOfficeDocument>(SourceTreeOffice(dir.Path()));
        live = doc.get();
        return std::unique_ptr<report::ReportDocument>(std::move(doc));
    };
    const std::string good = std::string(QuirnSourceDir()) + "/tests/fixtures/report/template.fodt";
    // A picture, which LibreOffice opens as a drawing.
    const std::string picture = dir.File("template.png");
    QImage(64, 48, QImage::Format_RGB32).save(QString::fromStdString(picture), "PNG");
    enum class Kill { None, Program, Office };
    struct Case {
        const char* what;
        std::string templateFile;
        Kill kill;
        std::string message;  // the text under the failure
    };
    const Case cases[] = {
        {"the report program killed while it prepares", good, Kill::Program,
         Text(5412079) + " killed by signal 9 (SIGKILL)"},
        {"LibreOffice killed while it prepares", good, Kill::Office, Text(5412089) + " killed by signal 9 (SIGKILL)"},
        {"a picture for a template", picture, Kill::None,
         Text(5412029) + "\nLibreOffice does not open the template as a document: " + picture},
        {"a missing template", dir.File("missing.docx"), Kill::None,
         Text(5412029) + "\ntemplate not found: " + dir.File("missing.docx")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        form->Show();
        form->TemplateFileName = c.templateFile;
        GoToMakePage(dir.File("reports/report.odt"));
        bool killed = false;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            clock.Advance(1000);
            form->MakeReportStep();
            // The kill comes while the preparation runs.
            if (c.kill == Kill::None || killed || form->Page != 4 || form->Step != 3 || !live ||
                live->State() != report::StepState::Running)
                return;
            killed = true;
            if (c.kill == Kill::Program)
                EXPECT_EQ(::kill(static_cast<pid_t>(live->ProcessId()), SIGKILL), 0);
            else
                EXPECT_GT(KillOffice(live->ProcessId()), 0);
        });
        ticker.start(50);
        EXPECT_TRUE(WaitUntil([&] { return form->Page == 5; }, 180000));
        ticker.stop();
        EXPECT_EQ(killed, c.kill != Kill::None);
        ASSERT_EQ(form->Page, 5);
        EXPECT_EQ(form->FinishLabel->text().toStdString(), Text(5412009));
        EXPECT_EQ(form->ErrorLabel->text().toStdString(), c.message);
        EXPECT_TRUE(ShowsAllItsText(form->ErrorLabel));
        form->Hide();
        live = nullptr;
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.File("reports")));
}

// A report folder that went away or became a file after the files page is
// told at once, with the folder and why, before the word processor starts.
TEST_F(ReportWizardTest, AReportFolderThatCannotTakeTheReportIsToldFirst)
{
    TempDir dir;
    form->DocumentFactory = [&dir] { return report::MakeLibreOfficeDocument(SourceTreeOffice(dir.Path())); };
    struct Case {
        const char* what;
        std::string folder;
        bool becomesFile;
        std::string message;
    };
    const Case cases[] = {
        {"a missing folder", "gone", false, Text(5412099) + " " + dir.File("gone")},
        {"a file for a folder", "plain-file", true, Text(5412109) + " " + dir.File("plain-file")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::create_directories(dir.File(c.folder));
        form->Show();
        GoToMakePage(dir.File(c.folder + "/report.docx"));
        std::filesystem::remove_all(dir.File(c.folder));
        if (c.becomesFile) dir.Write(c.folder, "not a folder");
        form->MakeReportStep();
        EXPECT_EQ(form->Page, 5) << "the first tick tells it";
        EXPECT_EQ(form->ErrorLabel->text().toStdString(), c.message);
        EXPECT_TRUE(ShowsAllItsText(form->ErrorLabel));
        EXPECT_FALSE(form->CancelBtn->isHidden());
        EXPECT_TRUE(form->OpenReportBtn->isHidden());
        form->Hide();
        // No word processor was started: it would have made its profile here.
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
            EXPECT_NE(entry.path().filename().string().rfind("quirn-office-", 0), 0u) << entry.path();
    }
}

// Next on the files page with a report aimed at a folder that cannot take
// it: told at once, with the folder and why, and the wizard stays on the
// files page; once the folder is there, Next goes on without a word.
TEST_F(ReportWizardTest, NextOnTheFilesPageTellsAReportFolderThatCannotTakeTheReport)
{
    TempDir dir;
    dir.Write("plain-file", "not a folder");
    form->DocumentFactory = [&dir] { return report::MakeLibreOfficeDocument(SourceTreeOffice(dir.Path())); };
    struct Case {
        const char* what;
        std::string folder;
        std::string message;
    };
    const Case cases[] = {
        {"a missing folder", "gone", Text(5412099) + " " + dir.File("gone")},
        {"a file for a folder", "plain-file", Text(5412109) + " " + dir.File("plain-file")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        services.Boxes.clear();
        form->Show();
        ChooseReport(dir.File(c.folder + "/report.docx"));
        ASSERT_FALSE(form->NextBtn->isHidden());
        QTest::mouseClick(form->NextBtn, Qt::LeftButton);
        ASSERT_EQ(services.Boxes.size(), 1u);
        EXPECT_EQ(services.Boxes[0].text, c.message);
        EXPECT_EQ(services.Boxes[0].flags, unsigned(MB_OK | MB_ICONEXCLAMATION));
        EXPECT_EQ(form->Page, 0);
        EXPECT_EQ(form->Notebook->currentIndex(), 0) << "the files page stays";
        EXPECT_EQ(form->StepLabel->text().toStdString(), Text(5410009) + " 1:");

        std::filesystem::remove_all(dir.File(c.folder));
        std::filesystem::create_directories(dir.File(c.folder));
        QTest::mouseClick(form->NextBtn, Qt::LeftButton);
        EXPECT_EQ(services.Boxes.size(), 1u);
        EXPECT_EQ(form->Notebook->currentIndex(), 1);
        form->Hide();
    }
    // No word processor was started: it would have made its profile here.
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        EXPECT_NE(entry.path().filename().string().rfind("quirn-office-", 0), 0u) << entry.path();
}

// Each sub-step made to fail shows its text in red under the failure
// message, with the document's reason under it and only Cancel; the word
// processor is told to close.
TEST_F(ReportWizardTest, AFailedStepShowsItsText)
{
    struct Case {
        const char* what;
        std::string failCall;
        int occurrence;
        int text;
        std::string reason;
    };
    const Case cases[] = {
        {"no document", "", 0, 5412019, ""},
        {"start", "Start", 1, 5412019, "Start failed"},
        {"template", "OpenTemplate", 1, 5412029, "OpenTemplate(" + TemplatePath + ") failed"},
        {"no #End", "", 0, 5412039, "the block markers are missing, repeated or out of order"},
        {"cut", "CutBlock", 1, 5412039, "CutBlock(#Begin,#End) failed"},
        {"fill", "MakePicturesInline", 1, 5412049, "MakePicturesInline failed"},
        {"save", "SaveAs", 2, 5412059, "SaveAs(" + ReportPath + ") failed"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        failCall = c.failCall;
        failOccurrence = c.occurrence;
        files[TemplatePath] = TwoRecordTemplate();
        if (std::string(c.what) == "no #End") files[TemplatePath].erase(files[TemplatePath].begin() + 11);
        auto factory = form->DocumentFactory;
        if (std::string(c.what) == "no document") form->DocumentFactory = nullptr;
        lastCalls.clear();
        form->Show();
        GoToMakePage();
        TickToFinish();
        EXPECT_EQ(form->Page, 5);
        EXPECT_EQ(form->FinishLabel->text().toStdString(), Text(5412009));
        EXPECT_EQ(form->FinishLabel->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        EXPECT_FALSE(form->ErrorLabel->isHidden());
        EXPECT_EQ(form->ErrorLabel->text().toStdString(), Text(c.text) + (c.reason.empty() ? "" : "\n" + c.reason));
        EXPECT_TRUE(ShowsAllItsText(form->ErrorLabel));
        EXPECT_EQ(Shown(), (Buttons{false, false, true, false}));
        EXPECT_TRUE(form->OpenReportBtn->isHidden());
        EXPECT_TRUE(form->PrintReportBtn->isHidden());
        form->Hide();
        form->DocumentFactory = factory;
        if (std::string(c.what) != "no document") {
            ASSERT_FALSE(lastCalls.empty());
            EXPECT_EQ(lastCalls.back(), "Close");
        }
    }
}

// Without a program that shows the report, Open says so and names the saved
// report; the wizard stays with the report's word processor, so its Print
// still prints the report and closes the wizard after the job.
TEST_F(ReportWizardTest, OpenWithoutAProgramThatShowsTheReportKeepsThePrintChoice)
{
    handedOver = false;
    GoToMakePage();
    TickToFinish();
    ASSERT_EQ(form->Page, 5);
    form->SetModalResult(mrNone);
    QTest::mouseClick(form->OpenReportBtn, Qt::LeftButton, Qt::NoModifier, form->OpenReportBtn->rect().center());
    ASSERT_EQ(services.Boxes.size(), 1u);
    EXPECT_EQ(services.Boxes[0].text, Text(5413039) + "\n" + ReportPath);
    EXPECT_EQ(form->ModalResult(), mrNone);
    ASSERT_TRUE(fake) << "the report's word processor stays";
    EXPECT_EQ(fake->Calls.back(), "OpenResult");
    EXPECT_TRUE(form->PrintReportBtn->isVisible());
    EXPECT_TRUE(form->PrintReportBtn->isEnabled());

    ScriptedPrinter printer("/tmp/report-print.pdf");
    printer.DialogAnswers = {true};
    QTest::mouseClick(form->PrintReportBtn, Qt::LeftButton, Qt::NoModifier, form->PrintReportBtn->rect().center());
    EXPECT_EQ(printer.DialogsShown, 1);
    EXPECT_EQ(form->ModalResult(), mrYes);
    EXPECT_FALSE(fake) << "the word processor ended after the job";
    ASSERT_GE(lastCalls.size(), 3u);
    EXPECT_EQ(lastCalls[lastCalls.size() - 3], "Print(pdf=/tmp/report-print.pdf,printer=,copies=1,pages=all)");
    EXPECT_EQ(lastCalls.back(), "Close");
    form->Hide();
}

// Print asks the program's print dialog and hands its settings to the
// document, which still holds the report; the wizard closes once the job
// has ended. Cancel prints nothing; a failed job is told and the wizard stays
// with its buttons, so Close still ends the word processor.
TEST_F(ReportWizardTest, PrintGoesThroughTheProgramsPrintDialog)
{
    PrintSettings onQueue;
    onQueue.Printer = "Office laser";
    onQueue.Copies = 2;
    onQueue.FromPage = 2;
    onQueue.ToPage = 3;
    struct Case {
        const char* what;
        bool confirm;
        std::optional<PrintSettings> chosen;
        bool fails;
        std::string call;  // the print the document was given; empty: none
    };
    const Case cases[] = {
        {"cancel", false, std::nullopt, false, ""},
        {"pdf file", true, std::nullopt, false, "Print(pdf=/tmp/report-print.pdf,printer=,copies=1,pages=all)"},
        {"printer", true, onQueue, false, "Print(pdf=,printer=Office laser,copies=2,pages=2-3)"},
        {"failure", true, std::nullopt, true, "Print(pdf=/tmp/report-print.pdf,printer=,copies=1,pages=all)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedPrinter printer("/tmp/report-print.pdf");
        printer.DialogAnswers = {c.confirm};
        printer.Chosen = c.chosen;
        failCall = c.fails ? "Print" : "";
        hold = true;
        services.Boxes.clear();
        lastCalls.clear();
        form->Show();
        GoToMakePage();
        WaitUntil([&] {
            if (form->Page != 4) return true;
            form->MakeReportStep();
            if (fake) fake->Release();
            return false;
        });
        ASSERT_EQ(form->Page, 5);
        ASSERT_TRUE(fake);
        form->SetModalResult(mrNone);
        const std::size_t before = fake->Calls.size();
        QTest::mouseClick(form->PrintReportBtn, Qt::LeftButton, Qt::NoModifier, form->PrintReportBtn->rect().center());
        EXPECT_EQ(printer.DialogsShown, 1);
        EXPECT_EQ(printer.OfferedPdfFiles, std::vector<std::string>{"/reports/report.pdf"});
        ASSERT_TRUE(fake);
        const std::vector<std::string> printed(fake->Calls.begin() + before, fake->Calls.end());
        if (c.call.empty()) {
            EXPECT_TRUE(printed.empty());
            EXPECT_EQ(form->ModalResult(), mrNone);
            EXPECT_TRUE(form->PrintReportBtn->isEnabled());
        } else {
            EXPECT_EQ(printed, (std::vector<std::string>{c.call, "RunStep"}));
            // The job runs: the finish page waits for it.
            EXPECT_FALSE(form->PrintReportBtn->isEnabled());
            EXPECT_FALSE(form->CloseBtn->isEnabled());
            form->MakeReportStep();
            EXPECT_EQ(form->ModalResult(), mrNone) << "nothing before the job ends";
            fake->Release();
            form->MakeReportStep();
            EXPECT_TRUE(form->PrintReportBtn->isEnabled());
            if (c.fails) {
                ASSERT_EQ(services.Boxes.size(), 1u);
                EXPECT_EQ(services.Boxes[0].text, Text(5413059) + "\n" + ReportPath);
                EXPECT_EQ(form->ModalResult(), mrNone);
                ASSERT_TRUE(fake) << "the report stays open";
                EXPECT_NE(fake->Calls.back(), "Close");
                QTest::mouseClick(form->CloseBtn, Qt::LeftButton, Qt::NoModifier, form->CloseBtn->rect().center());
                EXPECT_EQ(form->ModalResult(), mrOk);
            } else {
                EXPECT_TRUE(services.Boxes.empty());
                EXPECT_EQ(form->ModalResult(), mrYes);
                EXPECT_FALSE(fake) << "the word processor ended after the job";
                EXPECT_EQ(lastCalls.back(), "Close");
            }
        }
        form->Hide();
        hold = false;
    }
}

// Print shows the program's own print dialog, which offers the report's
// name as a PDF for a print into a file, not a name made of the job's title.
TEST_F(ReportWizardTest, PrintOffersTheReportAsAPdfFile)
{
    GoToMakePage();
    TickToFinish();
    ASSERT_EQ(form->Page, 5);
    ASSERT_TRUE(fake);
    const std::size_t before = fake->Calls.size();
    QtPrinterService printer;
    PrinterService* const previous = SetPrinter(&printer);
    std::string offered;
    bool shown = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog || shown) return;
        shown = true;
        if (auto* file = dialog->findChild<QLineEdit*>("filename")) offered = file->text().toStdString();
        dialog->reject();
    });
    watch.start(20);
    QTest::mouseClick(form->PrintReportBtn, Qt::LeftButton, Qt::NoModifier, form->PrintReportBtn->rect().center());
    watch.stop();
    SetPrinter(previous);
    EXPECT_TRUE(shown);
    EXPECT_EQ(offered, "/reports/report.pdf");
    ASSERT_TRUE(fake);
    EXPECT_EQ(fake->Calls.size(), before) << "a cancelled dialog prints nothing";
}

// A program built without its report helper says so, with the file it
// looked for, instead of blaming the word processor.
TEST_F(ReportWizardTest, AMissingHelperIsNamedNotTheWordProcessor)
{
    const std::string missing = "/nonexistent/quirn/bin/quirn_report.py";
    form->DocumentFactory = [missing] {
        report::LibreOfficeOptions o = report::DefaultLibreOfficeOptions();
        o.Python = "/usr/bin/python3";
        o.Script = missing;
        return report::MakeLibreOfficeDocument(o);
    };
    // A folder that takes the report: the missing helper is the fault.
    TempDir dir;
    GoToMakePage(dir.File("report.docx"));
    TickToFinish();
    ASSERT_EQ(form->Page, 5);
    EXPECT_EQ(form->FinishLabel->text().toStdString(), Text(5412009));
    EXPECT_EQ(form->ErrorLabel->text().toStdString(), Text(5412069) + " " + missing);
    EXPECT_NE(Text(5412069), Text(5412019));
}

// The finish page's actions hand the report over or close it.
TEST_F(ReportWizardTest, FinishActions)
{
    for (const char* action : {"OpenResult", "Close"}) {
        SCOPED_TRACE(action);
        form->Show();
        GoToMakePage();
        TickToFinish();
        ASSERT_EQ(form->Page, 5);
        QPushButton* button = std::string(action) == "OpenResult" ? form->OpenReportBtn : form->CloseBtn;
        button->click();
        EXPECT_EQ(form->ModalResult(), std::string(action) == "Close" ? mrOk : mrYes);
        form->Hide();
        ASSERT_FALSE(lastCalls.empty());
        EXPECT_EQ(lastCalls.back(), action) << "nothing after the hand-over";
        EXPECT_EQ(std::count(lastCalls.begin(), lastCalls.end(), "Close"), std::string(action) == "Close" ? 1 : 0);
    }
}
