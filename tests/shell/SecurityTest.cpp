/*
 * Checks that password settings decide which commands may run, that the password and security
 * dialogs accept or refuse what is typed, and how the frame range and shortcuts dialogs keep their
 * fields in step. Modal dialogs block their caller, so the tests queue a zero-delay timer first
 * and let it type and click inside the dialog's own event loop. The outcome is then read from the
 * global Preferences, the forms and the message boxes recorded in services.Boxes. Tests share
 * these globals, so cases reset what they depend on before acting.
 */
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>

#include <functional>

#include "core/settings/PasswordGates.h"
#include "shell/FramesRangeForm.h"
#include "shell/PasswordForm.h"
#include "shell/SecurityForm.h"
#include "tests/shell/ShellFixture.h"
#include "shell/ShortcutsForm.h"
#include "view/PasswordGate.h"

namespace {

// Sends only the key press, and sendEvent delivers it before returning, so the caller can look at
// the new focus or the closed dialog right afterwards.
void PressEnter(QLineEdit* edit)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(edit, &press);
}

// Once the password dialog shows: its mode is noted, the texts are typed
// into its edits and Enter is pressed in the last one, or the window is
// closed when `close` is set.
void AnswerPasswordDialog(std::vector<std::string> texts, int* mode = nullptr, bool close = false)
{
    // Has to be queued before the call that opens the dialog, because that call does not return
    // until the dialog ends. The texts are captured by value since this function has long returned
    // when the timer fires; the variable behind mode must still be alive then.
    QTimer::singleShot(0, [texts, mode, close] {
        ASSERT_TRUE(PasswordForm->isVisible());
        if (mode) *mode = PasswordForm->Mode;
        // Closing returns before the typing below, which is why callers that close may pass no
        // texts.
        if (close) {
            PasswordForm->Close();
            return;
        }
        QLineEdit* edits[3] = {PasswordForm->Pass1Edit, PasswordForm->Pass2Edit, PasswordForm->Pass3Edit};
        for (std::size_t i = 0; i < texts.size(); ++i) edits[i]->setText(QString::fromStdString(texts[i]));
        // Without close there must be one to three texts: an empty list would make size() - 1 wrap
        // around, and there are only three edits.
        PressEnter(edits[texts.size() - 1]);
    });
}

void SetPassword(const std::string& text)
{
    AnsiString password = text;
    Preferences.SecurityPrefs.SetPassword(password);
}

// Runs each guarded action through the same five situations, with the password dialog replaced by
// a canned answer: 1 right, 2 cancelled, 3 wrong.
TEST_F(ShellTest, EveryGuardedActionFollowsOneRule)
{
    Start(12);
    // The first three fields set up the situation and the canned answer; the last three are the
    // expected outcome: question asked, action allowed, message shown.
    struct Case {
        bool switchOn, password;
        int answer;
        bool asked, runs, message;
    };
    // The second row answers 3 on purpose: if the question were asked in spite of the missing
    // password, the action would be stopped and the row would fail.
    const Case cases[] = {
        {false, true, 1, false, true, false},  // switch off
        {true, false, 3, false, true, false},  // no password
        {true, true, 1, true, true, false},    // right
        {true, true, 2, true, false, false},   // cancelled
        {true, true, 3, true, false, true},    // wrong
    };
    // Pairs each action with the switch that guards it, as a pointer to member, and with the
    // message for a wrong answer. The four export and report actions share AskOnExport; a null
    // flag marks actions that depend on the password alone.
    const struct {
        GuardedAction action;
        byte SecurityPrefs::*flag;
        int text;
    } actions[] = {
        {GuardedAction::New, &SecurityPrefs::AskOnNew, 123059},
        {GuardedAction::Open, &SecurityPrefs::AskOnOpen, 123079},
        {GuardedAction::Save, &SecurityPrefs::AskOnSave, 9920069},
        {GuardedAction::Print, &SecurityPrefs::AskOnPrint, 123109},
        {GuardedAction::ExportText, &SecurityPrefs::AskOnExport, 123119},
        {GuardedAction::Report, &SecurityPrefs::AskOnExport, 123129},
        {GuardedAction::ExportPictures, &SecurityPrefs::AskOnExport, 123129},
        {GuardedAction::ExportAvi, &SecurityPrefs::AskOnExport, 123129},
        {GuardedAction::DefaultSettings, nullptr, 1304019},
        {GuardedAction::LoadSettings, nullptr, 1304019},
    };
    for (const auto& a : actions)
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "action " << int(a.action) << " answer " << c.answer << " switch "
                                            << c.switchOn << " password " << c.password);
            // Leaves four situations for the two settings actions, so 8 * 5 + 2 * 4 = 48
            // combinations run.
            if (!a.flag && !c.switchOn) continue;  // the settings have no switch
            // Drops the password and switches of the previous combination; the row without a
            // password relies on it.
            Preferences.SecurityPrefs = SecurityPrefs();
            if (a.flag) Preferences.SecurityPrefs.*a.flag = c.switchOn;
            if (c.password) SetPassword("secret1");
            services.Boxes.clear();
            int asked = 0;
            // Counts the calls as well as answering, so a skipped question can be told from one
            // answered correctly. It refers to locals of this loop turn, so it must be replaced
            // before a gate is used after the loop.
            MainForm->PasswordQuestion = [&] {
                ++asked;
                return c.answer;
            };
            EXPECT_EQ(PassPasswordGate(a.action), c.runs);
            EXPECT_EQ(asked, c.asked ? 1 : 0);
            // Only a wrong answer brings a message; cancelling stops the action silently.
            EXPECT_EQ(BoxTexts(), c.message ? std::vector<std::string>{LanguageText(a.text)}
                                            : std::vector<std::string>{});
        }

    // The real commands go through it: File > New makes no window past a wrong answer.
    Preferences.SecurityPrefs = SecurityPrefs();
    Preferences.SecurityPrefs.AskOnNew = 1;
    SetPassword("secret1");
    MainForm->PasswordQuestion = [] { return 3; };
    services.Boxes.clear();
    MainForm->FileNewItemClick();
    EXPECT_TRUE(MainForm->ProjectWindows().empty());
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{LanguageText(123059)});
}

// Covers the dialog's result codes as the main window reports them, then the path of the focus in
// its three modes, where mode n uses n + 1 edits.
TEST_F(ShellTest, PasswordDialogMovesOnWithEnterAndCancelsWhenClosed)
{
    Start(12);
    SetPassword("secret1");
    // Mode 0 through the main window's question: right, wrong by one letter's case, closed.
    AnswerPasswordDialog({"secret1"});
    EXPECT_EQ(MainForm->AskPassword(), 1);
    AnswerPasswordDialog({"Secret1"});
    EXPECT_EQ(MainForm->AskPassword(), 3);
    AnswerPasswordDialog({}, nullptr, true);
    EXPECT_EQ(MainForm->AskPassword(), 2);

    // Enter in every edit of every mode.
    for (byte mode = 0; mode <= 2; ++mode) {
        std::vector<QLineEdit*> focus;
        // Capturing by reference works because ShowModal below keeps this loop turn alive until
        // the timer has run.
        QTimer::singleShot(0, [&] {
            QLineEdit* edits[3] = {PasswordForm->Pass1Edit, PasswordForm->Pass2Edit, PasswordForm->Pass3Edit};
            // Noted before the first Enter, so the list starts with the edit focused at opening.
            // In mode 2 two Enters add the second and third edits, and the last Enter ends the
            // dialog.
            focus.push_back(static_cast<QLineEdit*>(QApplication::focusWidget()));
            for (int i = 0; i < mode; ++i) {
                PressEnter(edits[i]);
                focus.push_back(static_cast<QLineEdit*>(QApplication::focusWidget()));
            }
            PressEnter(edits[mode]);
        });
        PasswordForm->Mode = mode;
        // Nothing is typed in this loop, so mrOk means that Enter confirmed the dialog, not that a
        // password was right. Judging the texts is left to the caller.
        EXPECT_EQ(PasswordForm->ShowModal(), mrOk) << int(mode);
        std::vector<QLineEdit*> expected = {PasswordForm->Pass1Edit, PasswordForm->Pass2Edit, PasswordForm->Pass3Edit};
        expected.resize(std::size_t(mode) + 1);
        EXPECT_EQ(focus, expected) << int(mode);
        // Each further edit adds 26 pixels: 30, 56, 82.
        EXPECT_EQ(PasswordForm->height(), mode == 0 ? 30 : mode == 1 ? 56 : 82);
        EXPECT_EQ(PasswordForm->Caption(), LanguageText(1501019 + 10 * mode));
    }
}

// Follows one password through its life: set from the security dialog, changed, deleted, set again
// and saved. The later parts build on the state the earlier ones leave.
TEST_F(ShellTest, PasswordLengthsCaseAndTheStoredSettings)
{
    Start(12);
    // The security dialog without a password: OK sets one. 5 and 64 bytes
    // are refused, 6 and 63 accepted.
    const struct {
        std::size_t length;
        int message;  // 0: accepted
    } lengths[] = {{5, 1304039}, {64, 1304049}, {6, 0}, {63, 0}};
    for (const auto& l : lengths) {
        Preferences.SecurityPrefs = SecurityPrefs();
        services.Boxes.clear();
        const std::string typed(l.length, 'k');
        int mode = -1;
        // The order matters: the OK click opens the password dialog and blocks, so its answer must
        // be queued first. When the click returns, the password has been accepted or refused, and
        // a security dialog still visible must be cancelled or ShowModal would never return.
        QTimer::singleShot(0, [&] {
            SecurityForm->Open1CB->click();
            AnswerPasswordDialog({typed, typed}, &mode);
            SecurityForm->OkBtn->click();
            // A refused password leaves the dialog open.
            if (SecurityForm->isVisible()) SecurityForm->CancelBtn->click();
        });
        const int result = SecurityForm->ShowModal();
        // The -1 set above would remain if the password dialog had not opened; 1 is the mode with
        // a new password and its confirmation.
        EXPECT_EQ(mode, 1);
        if (l.message) {
            EXPECT_EQ(result, mrCancel);
            EXPECT_EQ(BoxTexts(), std::vector<std::string>{LanguageText(l.message)});
            EXPECT_FALSE(Preferences.SecurityPrefs.HasPassword());
            // The box was ticked, yet the switch stays off: a refused password keeps the other
            // choices from being stored too.
            EXPECT_EQ(Preferences.SecurityPrefs.AskOnOpen, 0);
        } else {
            EXPECT_EQ(result, mrOk);
            EXPECT_TRUE(BoxTexts().empty());
            EXPECT_TRUE(Preferences.SecurityPrefs.CheckPassword(typed));
            EXPECT_EQ(Preferences.SecurityPrefs.AskOnOpen, 1);
        }
    }

    // Change password: the same limits with their own messages; the current
    // password with one letter in another case is wrong.
    Preferences.SecurityPrefs = SecurityPrefs();
    SetPassword("Secret1");
    const struct {
        std::string current, fresh, confirmation;
        int message;
    } changes[] = {
        {"secret1", "abcdef", "abcdef", 123159},
        {"Secret1", "abcdef", "abcdeg", 123169},
        {"Secret1", "abcde", "abcde", 123179},
        {"Secret1", std::string(64, 'x'), std::string(64, 'x'), 123189},
        {"Secret1", "newpass", "newpass", 0},
    };
    for (const auto& c : changes) {
        services.Boxes.clear();
        const std::string before = Preferences.SecurityPrefs.Password;
        AnswerPasswordDialog({c.current, c.fresh, c.confirmation});
        MainForm->SecurityApplicationPasswordItemClick();
        if (c.message) {
            EXPECT_EQ(BoxTexts(), std::vector<std::string>{LanguageText(c.message)});
            EXPECT_EQ(Preferences.SecurityPrefs.Password, before);
        } else {
            EXPECT_TRUE(BoxTexts().empty());
            EXPECT_TRUE(Preferences.SecurityPrefs.CheckPassword("newpass"));
        }
    }

    // Delete keeps the switches; OK in the security dialog then asks for a new password.
    Preferences.SecurityPrefs.AskOnSave = 1;
    MainForm->RefreshMenu();
    EXPECT_TRUE(MainForm->MenuItem("SecurityApplicationDeleteItem")->isEnabled());
    // Deleting asks for the current password first, so one text is enough.
    AnswerPasswordDialog({"newpass"});
    MainForm->SecurityApplicationDeleteItemClick();
    EXPECT_FALSE(Preferences.SecurityPrefs.HasPassword());
    EXPECT_EQ(Preferences.SecurityPrefs.AskOnSave, 1);
    // RefreshMenu is not called again here, so the items must already be up to date when the
    // command returns.
    EXPECT_FALSE(MainForm->MenuItem("SecurityApplicationDeleteItem")->isEnabled());
    EXPECT_FALSE(MainForm->MenuItem("SecurityApplicationPasswordItem")->isEnabled());
    int mode = -1;
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(SecurityForm->Save1CB->isChecked());
        AnswerPasswordDialog({"stored-one", "stored-one"}, &mode);
        SecurityForm->OkBtn->click();
    });
    EXPECT_EQ(SecurityForm->ShowModal(), mrOk);
    EXPECT_EQ(mode, 1);

    // What is saved holds no trace of the typed password.
    const std::string file = files.File("QUIRN.cfg");
    ASSERT_TRUE(Preferences.SaveToFile(file));
    const std::string saved = files.Read("QUIRN.cfg");
    EXPECT_EQ(saved.find("stored-one"), std::string::npos);
    // Asks the preferences in memory, not the saved file, to show that the password searched for
    // above really was the one set.
    EXPECT_TRUE(Preferences.SecurityPrefs.CheckPassword("stored-one"));
}

// First counts from 0 but is shown from 1, and a stretch has at least 2 frames. With 100 frames,
// typing 80 gives First 79 and cuts the count to 100 - 79 = 21; typing 500 stops at First 98,
// shown as 99, with 2 frames left.
TEST_F(ShellTest, FrameRangeKeepsTheStretchInsideTheSequence)
{
    Start(12);
    const struct {
        bool firstEdit;
        const char* typed;
        int first, count;  // after the edit, from First 0, Count 50 of 100
        const char* shownFirst;
        const char* shownCount;
    } cases[] = {
        {true, "80", 79, 21, "80", "21"},    {true, "0", 0, 50, "1", "50"},
        {true, "500", 98, 2, "99", "2"},     {false, "1", 0, 2, "1", "2"},
        {false, "1000", 0, 100, "1", "100"}, {true, "abc", 0, 50, "abc", "50"},  // refused where typed
        {false, "x1", 0, 50, "1", "x1"},
    };
    for (const auto& c : cases) {
        FramesRangeForm->First = 0;
        FramesRangeForm->Count = 50;
        FramesRangeForm->FrameCount = 100;
        FramesRangeForm->ShowValues();
        QLineEdit* edit = c.firstEdit ? FramesRangeForm->FirstEdit : FramesRangeForm->CountEdit;
        edit->setText(c.typed);
        // Called directly because setText does not move the focus out of the edit.
        FramesRangeForm->AnyEditExit(edit);
        EXPECT_EQ(FramesRangeForm->First, c.first) << c.typed;
        EXPECT_EQ(FramesRangeForm->Count, c.count) << c.typed;
        EXPECT_EQ(FramesRangeForm->FirstEdit->text().toStdString(), c.shownFirst) << c.typed;
        EXPECT_EQ(FramesRangeForm->CountEdit->text().toStdString(), c.shownCount) << c.typed;
    }
    // From First 90: a count of 30 moves the first frame back.
    FramesRangeForm->First = 90;
    FramesRangeForm->Count = 5;
    FramesRangeForm->CountEdit->setText("30");
    FramesRangeForm->AnyEditExit(FramesRangeForm->CountEdit);
    // Editing the count keeps the count and moves the start, 100 - 30 = 70, whereas editing the
    // first frame shortens the count.
    EXPECT_EQ(FramesRangeForm->First, 70);
    EXPECT_EQ(FramesRangeForm->FirstRangeLabel->text().toStdString(), "1 .. 99");
    EXPECT_EQ(FramesRangeForm->CountRangeLabel->text().toStdString(), "2 .. 100");
}

// The two lists are matched by row index, so they need equal lengths and a selection in one must
// appear in the other.
TEST_F(ShellTest, ShortcutsMirrorTheSelectionAndReuseTheMenuTexts)
{
    Start(12);
    ASSERT_EQ(ShortcutsForm->ShortListBox->count(), TShortcutsForm::RowCount);
    ASSERT_EQ(ShortcutsForm->DescListBox->count(), TShortcutsForm::RowCount);
    EXPECT_EQ(ShortcutsForm->ShortListBox->item(16)->text().toStdString(), "Ctrl + R");
    EXPECT_EQ(ShortcutsForm->DescListBox->item(16)->text().toStdString(), LanguageText(101932));
    EXPECT_EQ(ShortcutsForm->DescListBox->item(16)->text(), MainForm->MenuItem("FileGenerateReportItem")->statusTip());
    // A caption loses its access-key marks.
    EXPECT_EQ(ShortcutsForm->DescListBox->item(7)->text().toStdString(), "Measurements");

    std::vector<int> selected;
    QTimer::singleShot(0, [&] {
        selected.push_back(ShortcutsForm->ShortListBox->currentRow());
        ShortcutsForm->ShortListBox->setCurrentRow(16);
        // The handler is called by hand, since setCurrentRow emits no click signal.
        ShortcutsForm->ShortListBoxClick();
        selected.push_back(ShortcutsForm->DescListBox->currentRow());
        ShortcutsForm->DescListBox->setCurrentRow(3);
        ShortcutsForm->DescListBoxClick();
        selected.push_back(ShortcutsForm->ShortListBox->currentRow());
        ShortcutsForm->CloseBtn->click();
    });
    MainForm->HelpShortcutsItemClick();
    EXPECT_EQ(selected, (std::vector<int>{-1, 16, 3}));
    // The next showing starts with nothing selected. The list that takes the
    // focus at the opening shows its first row as the current one, not
    // selected, as it does at the first opening once the window is active.
    QTimer::singleShot(0, [&] {
        // The first showing ended with row 3 current in both lists, so the -1 expected here proves
        // that the old row is dropped at opening.
        selected = {int(ShortcutsForm->ShortListBox->selectedItems().size()),
                    int(ShortcutsForm->DescListBox->selectedItems().size()), ShortcutsForm->DescListBox->currentRow()};
        ShortcutsForm->CloseBtn->click();
    });
    MainForm->HelpShortcutsItemClick();
    EXPECT_EQ(selected, (std::vector<int>{0, 0, -1}));
}

}  // namespace
