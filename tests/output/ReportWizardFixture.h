/*
 * Builds a fresh wizard for each test and plugs a recording fake document in through
 * DocumentFactory, so the generation runs without a word processor. The test itself drives the
 * generation by calling MakeReportStep. The fake's behaviour is set through fixture members that
 * are read when the wizard asks for its document, and its calls stay readable after the wizard has
 * destroyed it.
 */
#pragma once
// The report wizard over the fake document, shown, with the gestures its
// tests share.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <optional>
#include <set>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "core/records/ChartRecords.h"
#include "output/report/LibreOfficeDocument.h"
#include "output/report/ReportWizardForm.h"
#include "platform/forms/PaintBox.h"
#include "platform/forms/Printer.h"
#include "tests/output/OfficeProcesses.h"
#include "tests/output/ReportSupport.h"
#include "tests/support/EventLoop.h"
#include "tests/view/LogLines.h"
#include "view/GraphData.h"
#include "tests/support/SourceDir.h"
#include "tests/support/ThreadReads.h"

inline std::string Text(int id) { return LanguageText(id); }

class ReportWizardTest : public ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        form = new TReportWizardForm;
        form->Create();
        // Runs when the wizard asks for a document, not here: a test must set failCall, hold and
        // the like before that tick, as later changes don't reach the existing fake.
        form->DocumentFactory = [this] {
            auto doc = std::make_unique<FakeReportDocument>();
            doc->Files = &files;
            doc->FailCall = failCall;
            doc->FailOccurrence = failOccurrence;
            doc->Hold = hold;
            doc->HandedOver = handedOver;
            // The wizard owns the document, so its calls are saved and the raw pointer is cleared
            // before it dangles.
            doc->OnDestroy = [this](const FakeReportDocument& d) {
                lastCalls = d.Calls;
                fake = nullptr;
            };
            fake = doc.get();
            return doc;
        };
        form->TemplateFileName = TemplatePath;
        form->Show();
        QApplication::processEvents();
    }

    void TearDown() override
    {
        form->Hide();
        form->Destroy();
        delete form;
        ReportTest::TearDown();
    }

    // The report file as the user chooses it.
    void ChooseReport(const std::string& report = ReportPath)
    {
        FileDialogResult answer;
        answer.Files = {report};
        // The answer must be queued before the click that opens the dialog.
        services.FileAnswers.push_back(answer);
        form->RepFileBtnClick();
    }

    // From the files page to the generation, with every thermogram.
    void GoToMakePage(const std::string& report = ReportPath)
    {
        ChooseReport(report);
        form->NextBtnClick();
        form->SourceAnyRBClick(1);
        // From page 1 through 2 and 3 to 4. A failed assertion below leaves only this helper, not
        // the calling test.
        for (int i = 0; i < 3; ++i) form->NextBtnClick();
        ASSERT_EQ(form->Page, 4);
    }

    // Ticks until the finish page, while the fill's pictures are written.
    void TickToFinish()
    {
        // The page is checked before each tick, so no step runs once page 4 is left.
        WaitUntil([&] {
            if (form->Page != 4) return true;
            form->MakeReportStep();
            return false;
        });
    }

    struct Buttons {
        bool back, next, cancel, close;
        bool operator==(const Buttons&) const = default;
    };
    // isHidden() reads each button's own flag, so a hidden parent doesn't change the answer.
    Buttons Shown() const
    {
        return {!form->BackBtn->isHidden(), !form->NextBtn->isHidden(), !form->CancelBtn->isHidden(),
                !form->CloseBtn->isHidden()};
    }

    void SelectNode(QTreeWidgetItem* item) { form->QuirnTreeView->setCurrentItem(item); }

    TReportWizardForm* form = nullptr;
    // Not owned; null before a document is made and after it is destroyed.
    FakeReportDocument* fake = nullptr;
    std::vector<std::string> lastCalls;
    std::string failCall;
    int failOccurrence = 1;
    // When true, a started step stays running until the test calls fake->Release().
    bool hold = false;
    bool handedOver = true;
};

// The report program of this source tree in LibreOffice, its profile under
// profileParent, with time to start a fresh profile on a busy machine.
inline report::LibreOfficeOptions SourceTreeOffice(const std::string& profileParent)
{
    report::LibreOfficeOptions o = report::DefaultLibreOfficeOptions();
    o.Python = "/usr/bin/python3";
    o.Script = std::string(QuirnSourceDir()) + "/output/report/quirn_report.py";
    o.ProfileParent = profileParent;
    o.StartSeconds = 180;
    return o;
}
