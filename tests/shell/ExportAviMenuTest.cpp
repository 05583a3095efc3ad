// File > Export to AVI file: only for a sequence, and past the export lock.
#include <QApplication>
#include <QTimer>

#include "output/ExportAviForm.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/EventLoop.h"
#include "tools/SampleProject.h"

namespace {

bool SelectRecord(TMDIChild* window, const std::string& name)
{
    for (TTreeNode* n = window->TreeView->First(); n; n = TProjectTree::Next(n))
        if (n->Record() && n->Record()->Info.Name.Text() == name) {
            window->TreeView->setCurrentItem(n);
            QApplication::processEvents();
            return true;
        }
    return false;
}

}  // namespace

TEST_F(ShellTest, ExportToAviIsForSequencesAndAsksUnderTheExportLock)
{
    Start(12);
    ASSERT_TRUE(ExportAviForm);
    EXPECT_FALSE(MainForm->FileExportAviItem->isEnabled());
    const std::string file = files.File("sample.vpr");
    ASSERT_TRUE(SampleProject::Write(file));
    MainForm->OpenFile(file, false);
    ASSERT_TRUE(WaitUntil([] { return MainForm->ActiveProjectWindow() != nullptr; }));
    TMDIChild* window = MainForm->ActiveProjectWindow();
    ASSERT_TRUE(WaitUntil([&] { return window->WindowState == wsIdle; }));

    // Each time the dialog shows, it is noted and closed again.
    int shown = 0;
    auto closeWhenShown = [&] {
        QTimer::singleShot(0, [&] {
            if (ExportAviForm->isVisible()) {
                ++shown;
                ExportAviForm->CancelBtn->click();
            }
        });
    };

    ASSERT_TRUE(SelectRecord(window, "IR000001"));  // one frame
    MainForm->RefreshMenu();
    EXPECT_FALSE(MainForm->FileExportAviItem->isEnabled());
    MainForm->FileExportAviItemClick();
    EXPECT_EQ(shown, 0);

    ASSERT_TRUE(SelectRecord(window, "IR000002"));
    MainForm->RefreshMenu();
    EXPECT_TRUE(MainForm->FileExportAviItem->isEnabled());
    EXPECT_EQ(MainForm->FileExportAviItem->text().toStdString(), LanguageText(101811));
    closeWhenShown();
    MainForm->FileExportAviItemClick();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(ExportAviForm->Caption(), LanguageText(6000005));

    // The export lock with a stored password: a wrong answer is told and
    // shows nothing, a cancelled one shows nothing, the right one the dialog.
    AnsiString password = "secret";
    Preferences.SecurityPrefs.SetPassword(password);
    Preferences.SecurityPrefs.AskOnExport = 1;
    std::deque<int> answers{3, 2, 1};
    MainForm->PasswordQuestion = [&] {
        int a = answers.front();
        answers.pop_front();
        return a;
    };
    MainForm->FileExportAviItemClick();
    MainForm->FileExportAviItemClick();
    closeWhenShown();
    MainForm->FileExportAviItemClick();
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{LanguageText(123129)});
}
