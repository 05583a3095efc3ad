// Escape, pressed in a small window with a cancel or close button, closes it
// as that button does.
#include <QTest>
#include <QTimer>

#include "camera/ChooseOutputForm.h"
#include "shell/ScanDetailsForm.h"
#include "shell/ShortcutsForm.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/EventLoop.h"

TEST_F(ShellTest, EscapeClosesTheSmallWindowsWithACancelButton)
{
    Start(12);
    const std::pair<const char*, TForm*> windows[] = {
        {"ShortcutsForm", ShortcutsForm}, {"ScanDetailsForm", ScanDetailsForm}, {"ChooseOutputForm", ChooseOutputForm}};
    for (const auto& [name, window] : windows) {
        ASSERT_TRUE(window) << name;
        bool pressed = false;
        QTimer::singleShot(0, [&, window = window] {
            // A key goes to the active window's focus, as the keyboard sends it.
            WaitUntil([window] { return QApplication::activeWindow() == window; });
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_Escape);
            pressed = true;
            // Still open: close it so that the test goes on.
            if (window->Visible()) window->SetModalResult(mrAbort);
        });
        EXPECT_EQ(window->ShowModal(), mrCancel) << name;
        EXPECT_TRUE(pressed) << name;
        EXPECT_FALSE(window->Visible()) << name;
    }
}
