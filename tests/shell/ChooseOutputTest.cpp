// The choice of the project that receives the camera's records, over the
// main window's project windows and its File New command.
#include <QTimer>

#include "camera/ChooseOutputForm.h"
#include "tests/shell/ShellFixture.h"

namespace {

// Shows the dialog modally; check runs inside it, then press is clicked
// (OK or Cancel).
int ShowWith(const std::function<void()>& check, QPushButton* TChooseOutputForm::*press)
{
    QTimer::singleShot(0, [=] {
        check();
        (ChooseOutputForm->*press)->click();
    });
    return ChooseOutputForm->ShowModal();
}

TEST_F(ShellTest, OutputChoiceOffersTheOpenProjectsOrANewOne)
{
    Start(12);
    TChooseOutputForm* f = ChooseOutputForm;
    ASSERT_TRUE(f);

    // No project: a new one is the only choice, and OK makes exactly one.
    int result = ShowWith(
        [f] {
            EXPECT_TRUE(f->CreateNewCheckBox->isChecked());
            EXPECT_EQ(f->OutputComboBox->count(), 0);
            EXPECT_FALSE(f->OutputComboBox->isEnabled());
            EXPECT_TRUE(f->OkBtn->isEnabled());
        },
        &TChooseOutputForm::OkBtn);
    EXPECT_EQ(result, mrOk);
    ASSERT_EQ(MainForm->ProjectWindows().size(), 1u);
    TMDIChild* a = MainForm->ProjectWindows()[0];
    EXPECT_EQ(f->Output.data(), a);
    EXPECT_EQ(f->OutputName, a->FileName);

    // B chosen last time is offered again while it is open.
    MainForm->FileNewItemClick();
    TMDIChild* b = MainForm->ProjectWindows()[1];
    f->OutputName = b->FileName;
    ShowWith(
        [f] {
            EXPECT_FALSE(f->CreateNewCheckBox->isChecked());
            EXPECT_EQ(f->OutputComboBox->currentIndex(), 1);
            EXPECT_TRUE(f->OkBtn->isEnabled());
        },
        &TChooseOutputForm::CancelBtn);

    // B closed: nothing chosen and OK disabled until a choice is made.
    b->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(MainForm->ProjectWindows().size(), 1u);
    result = ShowWith(
        [f] {
            EXPECT_EQ(f->OutputComboBox->currentIndex(), -1);
            EXPECT_TRUE(f->OutputName.empty());
            EXPECT_FALSE(f->OkBtn->isEnabled());
            f->CreateNewCheckBox->click();
            EXPECT_TRUE(f->OkBtn->isEnabled());
            EXPECT_FALSE(f->OutputComboBox->isEnabled());
            f->CreateNewCheckBox->click();
            EXPECT_FALSE(f->OkBtn->isEnabled());
            f->OutputComboBox->setCurrentIndex(0);
            emit f->OutputComboBox->activated(0);
            EXPECT_TRUE(f->OkBtn->isEnabled());
        },
        &TChooseOutputForm::OkBtn);
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(f->Output.data(), a);
    EXPECT_EQ(MainForm->ProjectWindows().size(), 1u);
}

TEST_F(ShellTest, OutputChoiceGivesNoProjectWhenFileNewIsRefused)
{
    Start(12);
    Preferences.SecurityPrefs.AskOnNew = 1;
    AnsiString password = "secret1";
    Preferences.SecurityPrefs.SetPassword(password);
    MainForm->PasswordQuestion = [] { return 2; };
    const int result = ShowWith([] {}, &TChooseOutputForm::OkBtn);
    EXPECT_EQ(result, mrOk);
    EXPECT_FALSE(ChooseOutputForm->Output);
    EXPECT_TRUE(MainForm->ProjectWindows().empty());
}

}  // namespace
