// The main menu's keys pressed while a tool window or the camera window is
// the active window, sent through the window system's road as a keyboard
// sends them: they work as from the main window, while a focused edit field
// keeps the keys it handles itself.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include "analysis/PaletteForm.h"
#include "camera/QM2ConnectForm.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/EventLoop.h"

namespace {

// Shows and activates the window and presses the key at its focus.
void PressIn(TForm* window, QKeyCombination key)
{
    window->Show();
    window->activateWindow();
    ASSERT_TRUE(WaitUntil([window] { return QApplication::activeWindow() == window; }))
        << window->objectName().toStdString() << " did not become active";
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus && focus->window() == window ? focus : window, key.key(), key.keyboardModifiers());
}

}  // namespace

TEST_F(ShellTest, MainMenuKeysWorkFromEveryToolWindowAndTheCameraWindow)
{
    Start(12);
    std::vector<TForm*> windows;
    for (int entry = 1; entry <= 7; ++entry)
        if (TForm* w = WindowRegistry.LayoutWindow(entry)) windows.push_back(w);
    ASSERT_GE(windows.size(), 6u);
    windows.push_back(QM2ConnectForm);
    for (TForm* window : windows) {
        SCOPED_TRACE(window->objectName().toStdString());
        // Ctrl+N: a new project window, whose commands the next keys reach.
        const std::size_t before = MainForm->ProjectWindows().size();
        PressIn(window, Qt::CTRL | Qt::Key_N);
        EXPECT_EQ(MainForm->ProjectWindows().size(), before + 1);
        // Ctrl+O asks for the files to open; Ctrl+S, for a new project, where to save it.
        services.FileDialogsAsked.clear();
        PressIn(window, Qt::CTRL | Qt::Key_O);
        PressIn(window, Qt::CTRL | Qt::Key_S);
        EXPECT_EQ(services.FileDialogsAsked.size(), 2u);
        window->Hide();
    }
}

TEST_F(ShellTest, AFocusedEditFieldInAToolWindowKeepsItsOwnKeys)
{
    Start(12);
    ASSERT_TRUE(PaletteForm);
    int copies = 0;
    QObject::connect(MainForm->MenuItem("EditCopyItem"), &QAction::triggered, [&] { ++copies; });
    PaletteForm->Show();
    PaletteForm->activateWindow();
    ASSERT_TRUE(WaitUntil([] { return QApplication::activeWindow() == PaletteForm; }));
    QLineEdit* edit = PaletteForm->LimitHighEdit;
    edit->setEnabled(true);
    edit->setText("36.6");
    edit->setFocus();
    edit->selectAll();
    QApplication::clipboard()->clear();
    QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "36.6");
    EXPECT_EQ(copies, 0);
}

// F2 pressed in any tool window or the camera window opens the rename
// editor of the project tree with the keyboard: the name typed next and
// Enter rename the item.
TEST_F(ShellTest, RenameFromAToolWindowTakesTheKeyboard)
{
    Start(12);
    TMDIChild* window = OpenSample();
    ASSERT_TRUE(window);
    TTreeNode* item = SelectItem(window, "IR000001");
    ASSERT_TRUE(item);

    std::vector<TForm*> windows;
    for (int entry = 1; entry <= 7; ++entry)
        if (TForm* w = WindowRegistry.LayoutWindow(entry)) windows.push_back(w);
    ASSERT_EQ(windows.size(), 7u);
    windows.push_back(QM2ConnectForm);
    int renamed = 0;
    for (TForm* tool : windows) {
        SCOPED_TRACE(tool->Caption());
        PressIn(tool, QKeyCombination(Qt::Key_F2));
        ASSERT_TRUE(WaitUntil([window] {
            auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            return editor && window->TreeView->isAncestorOf(editor) && QApplication::activeWindow() == MainForm;
        })) << "the rename editor did not get the keyboard";
        QWidget* editor = QApplication::focusWidget();
        const std::string typed = "Boiler " + std::to_string(++renamed);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, QString::fromStdString(typed));
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(NodeText(item).toStdString(), typed);
        tool->Hide();
    }
}
