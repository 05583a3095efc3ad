// File > Print: the password gate, the print options and the print dialog
// in turn, then one page into the scripted printer's PDF file.
#include "tests/shell/ShellFixture.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <deque>
#include <filesystem>

#include "output/PrintPropertiesForm.h"
#include "platform/forms/Printer.h"
#include "tools/SampleProject.h"

namespace {

// Answers every modal showing of the print options with the next button
// of the queue; the queue must hold an answer for each showing.
class OptionsAnswers {
public:
    explicit OptionsAnswers(std::deque<bool> okAnswers) : answers_(std::move(okAnswers))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (!PrintPropertiesForm->Modal() || answers_.empty()) return;
            ++shown;
            (answers_.front() ? PrintPropertiesForm->PrintBtn : PrintPropertiesForm->CancelBtn)->click();
            answers_.pop_front();
        });
        timer_.start(5);
    }
    int shown = 0;

private:
    std::deque<bool> answers_;
    QTimer timer_;
};

}  // namespace

TEST_F(ShellTest, FilePrintAsksThePasswordThenTheOptionsUntilThePrintDialogIsConfirmed)
{
    Start(12);
    ScriptedPrinter printer(files.File("page.pdf"));
    const std::string sample = files.File("sample.vpr");
    ASSERT_TRUE(SampleProject::Write(sample));
    MainForm->OpenFile(sample, false);
    QApplication::processEvents();
    TMDIChild* window = MainForm->ActiveProjectWindow();
    ASSERT_TRUE(window);
    MainForm->RefreshMenu();
    EXPECT_FALSE(MainForm->FilePrintItem->isEnabled());
    for (TTreeNode* n = window->TreeView->First(); n; n = TProjectTree::Next(n))
        if (n->Record()->Info.Name.Text() == "IR000001") window->TreeView->setCurrentItem(n);
    QApplication::processEvents();
    ASSERT_TRUE(window->GetSelectedRecord());
    MainForm->RefreshMenu();
    EXPECT_TRUE(MainForm->FilePrintItem->isEnabled());
    EXPECT_EQ(MainForm->FilePrintItem->text().toStdString(), "&Print...");

    // A wrong password prints nothing and shows nothing else.
    AnsiString password = "pw";
    Preferences.SecurityPrefs.SetPassword(password);
    Preferences.SecurityPrefs.AskOnPrint = 1;
    MainForm->PasswordQuestion = [] { return 3; };
    {
        OptionsAnswers answers({});
        MainForm->FilePrintItemClick();
        EXPECT_EQ(answers.shown, 0);
    }
    EXPECT_EQ(services.Boxes.back().text, LanguageText(123109));
    EXPECT_EQ(printer.DialogsShown, 0);

    // The print dialog cancelled leads back to the options; the second time
    // it is confirmed and the page printed.
    MainForm->PasswordQuestion = [] { return 1; };
    Preferences.PrintPrefs.PrintType = 3;
    printer.DialogAnswers = {false, true};
    {
        OptionsAnswers answers({true, true});
        MainForm->FilePrintItemClick();
        EXPECT_EQ(answers.shown, 2);
    }
    EXPECT_EQ(printer.DialogsShown, 2);
    EXPECT_EQ(Preferences.PrintPrefs.PrintType, 1);
    EXPECT_EQ(Preferences.PrintPrefs.Recompute, 1);
    ASSERT_EQ(printer.Jobs.size(), 1u);
    EXPECT_EQ(printer.Jobs[0], "QUIRN \"" + sample + "\"");
    EXPECT_GT(std::filesystem::file_size(printer.PdfFile), 1000u);

    // Cancelling the options ends the command.
    {
        OptionsAnswers answers({false});
        MainForm->FilePrintItemClick();
        EXPECT_EQ(answers.shown, 1);
    }
    EXPECT_EQ(printer.DialogsShown, 2);
    EXPECT_EQ(printer.Jobs.size(), 1u);
}
