// File > Report: only with a project window, past the export lock, and the
// template path kept in the settings unless the wizard was cancelled.
#include <QApplication>
#include <QTimer>

#include <cstring>

#include "output/report/ReportWizardForm.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/EventLoop.h"
#include "tools/SampleProject.h"

TEST_F(ShellTest, ReportWizardKeepsItsTemplateUnlessCancelled)
{
    Start(12);
    ASSERT_TRUE(ReportWizardForm);
    EXPECT_FALSE(MainForm->MenuItem("FileGenerateReportItem")->isEnabled());
    int shown = 0;
    MainForm->FileGenerateReportItemClick();
    EXPECT_FALSE(ReportWizardForm->isVisible()) << "no project window";

    const std::string file = files.File("sample.vpr");
    ASSERT_TRUE(SampleProject::Write(file));
    MainForm->OpenFile(file, false);
    ASSERT_TRUE(WaitUntil([] { return MainForm->ActiveProjectWindow() != nullptr; }));
    TMDIChild* window = MainForm->ActiveProjectWindow();
    ASSERT_TRUE(WaitUntil([&] { return window->WindowState == wsIdle; }));
    MainForm->RefreshMenu();
    EXPECT_TRUE(MainForm->MenuItem("FileGenerateReportItem")->isEnabled());

    // The wizard, when it shows, takes a new template and ends with result.
    std::string seen;
    auto answerWhenShown = [&](int result, const std::string& chosen) {
        QTimer::singleShot(0, [&, result, chosen] {
            if (!ReportWizardForm->isVisible()) return;
            ++shown;
            seen = ReportWizardForm->TemplateFileName;
            ReportWizardForm->TemplateFileName = chosen;
            ReportWizardForm->SetModalResult(result);
        });
    };
    std::strcpy(Preferences.ReportTemplateName, "/templates/old.odt");
    answerWhenShown(mrCancel, "/templates/cancelled.odt");
    MainForm->FileGenerateReportItemClick();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(seen, "/templates/old.odt");
    EXPECT_STREQ(Preferences.ReportTemplateName, "/templates/old.odt");
    answerWhenShown(mrOk, "/templates/new.odt");
    MainForm->FileGenerateReportItemClick();
    EXPECT_EQ(shown, 2);
    EXPECT_STREQ(Preferences.ReportTemplateName, "/templates/new.odt");

    // The export lock: a wrong answer is told, a cancelled one shows nothing.
    AnsiString password = "secret";
    Preferences.SecurityPrefs.SetPassword(password);
    Preferences.SecurityPrefs.AskOnExport = 1;
    std::deque<int> answers{3, 2, 1};
    MainForm->PasswordQuestion = [&] {
        int a = answers.front();
        answers.pop_front();
        return a;
    };
    MainForm->FileGenerateReportItemClick();
    MainForm->FileGenerateReportItemClick();
    answerWhenShown(mrCancel, "");
    MainForm->FileGenerateReportItemClick();
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{LanguageText(123129)});
}
