/*
 * Drives the About box from outside: opened from the Help menu or shown directly, fed with key and
 * mouse events, and closed by its button or by Escape. Each test calls Start first and then works
 * on the global forms, while the fixture's services record message boxes and opened links instead
 * of showing them. Triggering the menu item returns only when the box has closed, so whatever must
 * happen inside is set up beforehand, as a tick operation or through WhenModal.
 */
#include "tests/shell/ShellFixture.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>

#include "tests/support/EventLoop.h"
#include "tests/support/WhenModal.h"

TEST_F(ShellTest, PlainAboutBoxRunsNoStepsAndStaysOpen)
{
    Start(12);
    bool checked = false;
    WindowRegistry.SetTickOperation(TickWindow::QM2Connect, nullptr, [&] {
        // The operation runs at every tick, also before the box opens and after it closes, so it
        // looks once, at the first tick that finds the box visible.
        if (!AboutForm->Visible() || checked) return;
        checked = true;
        EXPECT_TRUE(AboutForm->ExitBtn->isVisible());
        EXPECT_FALSE(AboutForm->CGauge->isVisible());
        EXPECT_EQ(AboutForm->CommentLabel->text().toStdString(), "Ready");
        EXPECT_EQ(AboutForm->VersionLabel->text().toStdString(), "Version  2.29.3");
    });
    int ticksInside = 0;
    WindowRegistry.SetTickOperation(TickWindow::AlarmMessage, nullptr, [&] {
        if (!AboutForm->Visible()) return;
        // Still open after many ticks; the user closes it with the button.
        if (++ticksInside == 30) AboutForm->ExitBtn->click();
    });
    // The limit leaves room above the 30 ticks that pass inside the box before the click.
    services.Ticks.Allow(40);
    MainForm->HelpAboutItem->trigger();
    EXPECT_TRUE(checked);
    EXPECT_EQ(ticksInside, 30);
    EXPECT_EQ(AboutForm->CommentLabel->text().toStdString(), "Ready");
    EXPECT_FALSE(AboutForm->ExitMode);
}

TEST_F(ShellTest, KeySequenceShowsTheAuthorsMessageOnlyWhenTypedExactly)
{
    Start(12);
    services.Boxes.clear();
    auto type = [](const char* keys) {
        for (const char* k = keys; *k; ++k) AboutForm->FormKeyPress(*k);
    };
    // The second Z breaks the sequence and does not count as a new start, so the EBU after it
    // completes nothing.
    type("ZZEBU");
    EXPECT_TRUE(services.Boxes.empty());
    type("zebu");
    EXPECT_TRUE(services.Boxes.empty());
    // The wrong keys before it leave nothing behind that would spoil a correct sequence.
    type("ZEBU");
    ASSERT_EQ(services.Boxes.size(), 1u);
    EXPECT_EQ(services.Boxes[0].caption, "Informacje o autorze");
    EXPECT_EQ(services.Boxes[0].flags, unsigned(MB_OK | MB_ICONINFORMATION));
    // Through the window's keyboard as well.
    for (char c : std::string("ZEBU")) {
        // The key code stays Key_A for all four letters and only the text changes, so the sequence
        // must be read from the text of the event.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier, QString(QChar(c)));
        QCoreApplication::sendEvent(AboutForm, &press);
    }
    EXPECT_EQ(services.Boxes.size(), 2u);
}

TEST_F(ShellTest, AboutLinksOpenThroughTheDesktopAndTheBoxDrags)
{
    Start(12);
    AboutForm->Show();
    // The position within the widget stays the same in every event, so a drag can only be followed
    // by the global position: from (200, 240) to (230, 220) moves the box by (30, -20).
    QPointF inside(5, 5);
    auto press = [&](QWidget* w, QEvent::Type type, QPointF global) {
        QMouseEvent e(type, inside, global, Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    };
    press(AboutForm->WWWLabel, QEvent::MouseButtonPress, {10, 10});
    press(AboutForm->EMailLabel, QEvent::MouseButtonPress, {10, 10});
    EXPECT_EQ(services.Opened, (std::vector<std::string>{std::string("url:") + TAboutForm::WebPage,
                                                         std::string("url:") + TAboutForm::MailAddress}));

    QPoint start = AboutForm->pos();
    press(AboutForm->CLabel, QEvent::MouseButtonPress, {200, 240});
    EXPECT_TRUE(AboutForm->Dragging);
    press(AboutForm->CLabel, QEvent::MouseMove, {230, 220});
    EXPECT_EQ(AboutForm->pos(), start + QPoint(30, -20));
    press(AboutForm->CLabel, QEvent::MouseButtonRelease, {230, 220});
    EXPECT_FALSE(AboutForm->Dragging);
    // After the release a move must leave the box where it was dropped.
    press(AboutForm->CLabel, QEvent::MouseMove, {300, 300});
    EXPECT_EQ(AboutForm->pos(), start + QPoint(30, -20));
    AboutForm->Hide();
}

// Escape closes the plain About box as its close button does.
TEST_F(ShellTest, EscapeClosesThePlainAboutBox)
{
    Start(12);
    bool pressed = false;
    // Registered before the menu item is triggered, because the trigger does not return while the
    // box is open.
    WhenModal(AboutForm, [&pressed] {
        // The key goes to the widget with the focus, so the box first gets up to 5 s to become the
        // active window; without a focus widget the form itself takes the key.
        WaitUntil([] { return QApplication::activeWindow() == AboutForm; }, 5000);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : AboutForm, Qt::Key_Escape);
        pressed = true;
        // If Escape did nothing, this closes the box so that the test can end. The result is then
        // mrAbort instead of mrCancel, and the last check tells the two apart.
        if (AboutForm->Visible()) AboutForm->SetModalResult(mrAbort);
    });
    MainForm->HelpAboutItem->trigger();
    EXPECT_TRUE(pressed);
    EXPECT_FALSE(AboutForm->Visible());
    EXPECT_EQ(AboutForm->ModalResult(), mrCancel) << "Escape left it open";
}
