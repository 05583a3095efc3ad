/*
 * Drives forms, modal loops, posted messages, timers, edit fields and paint boxes inside a Qt
 * application and compares what the handlers saw. Log forms append their handler calls to one
 * shared list, which the fixture empties before each test, while posted messages are kept in the
 * form that received them. The fixture's scripted services record message boxes and beeps and
 * release timer ticks by number, so a modal loop can be ended from a known tick. Posted messages
 * wait until events are processed, so the tests do that before they check for them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Exception.h"
#include "platform/forms/Application.h"
#include "platform/forms/EditCommit.h"
#include "platform/forms/PaintBox.h"
#include "platform/forms/ScriptedServices.h"
#include "platform/forms/WidgetColour.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Graphics.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TestApplication.h"
#include "tests/support/WhenModal.h"

namespace {

// Shared by all log forms, so that the order of calls across several forms can be compared; the
// name before the dot tells them apart.
std::vector<std::string> g_events;

// A form that records its own life. A test sets refuseClose to make the close query say no, which
// is how a window that stays open is produced.
class TLogForm : public TForm {
public:
    explicit TLogForm(std::string name = "Log") : name_(std::move(name)) {}
    bool refuseClose = false;
    std::vector<std::tuple<unsigned, WPARAM, LPARAM>> messages;

protected:
    void FormCreate() override { g_events.push_back(name_ + ".Create"); }
    void FormShow() override { g_events.push_back(name_ + ".Show"); }
    // The query is logged before the answer is given, so a refused close still leaves a CloseQuery
    // entry, with no Close after it.
    void FormCloseQuery(bool& canClose) override
    {
        g_events.push_back(name_ + ".CloseQuery");
        canClose = !refuseClose;
    }
    void FormClose(TCloseAction&) override { g_events.push_back(name_ + ".Close"); }
    void FormDestroy() override { g_events.push_back(name_ + ".Destroy"); }
    bool WindowMessage(unsigned message, WPARAM w, LPARAM l) override
    {
        // Thrown before the message is recorded, so a failing message is missing from messages and
        // a test can count just the ones handled.
        if (message == WM_USER + 9) throw Exception("Handler failed");
        messages.emplace_back(message, w, l);
        return true;
    }

private:
    std::string name_;
};

// The two forms need types of their own with default constructors, because CreateForm is given
// nothing but the pointer to fill.
class TFirstForm : public TLogForm {
public:
    TFirstForm() : TLogForm("First") {}
};
class TSecondForm : public TLogForm {
public:
    TSecondForm() : TLogForm("Second") {}
};
TFirstForm* FirstForm = nullptr;
TSecondForm* SecondForm = nullptr;

class FormTest : public testing::Test {
protected:
    // Qt needs its application object before a widget is built, so it is made here, ahead of the
    // test body. Clearing the list drops what an earlier test logged.
    void SetUp() override
    {
        TestApplication();
        g_events.clear();
    }
    ScriptedServices services;
};

}  // namespace

TEST_F(FormTest, RegistryKeepsCreationOrderAndDestroysInReverse)
{
    auto& app = TestApplication();
    app.CreateForm(FirstForm);
    app.CreateForm(SecondForm);
    ASSERT_NE(FirstForm, nullptr);
    EXPECT_EQ(app.MainForm(), FirstForm);
    EXPECT_EQ(app.Forms(), (std::vector<TForm*>{FirstForm, SecondForm}));
    // Destroying the forms also sets the pointers that CreateForm filled back to null, so no stale
    // pointer is left for a later test.
    app.DestroyForms();
    EXPECT_EQ(FirstForm, nullptr);
    EXPECT_EQ(SecondForm, nullptr);
    // The destroy handlers are expected in the same order as the create handlers, First before
    // Second.
    EXPECT_EQ(g_events, (std::vector<std::string>{"First.Create", "Second.Create", "First.Destroy", "Second.Destroy"}));
    EXPECT_TRUE(app.Forms().empty());
}

TEST_F(FormTest, ShowModalReturnsTheResultWhileTheTimerKeepsTicking)
{
    TLogForm form;
    TTimer timer;
    timer.SetInterval(50);
    int ticks = 0;
    timer.OnTimer = [&] {
        // The 3rd tick, arriving inside the modal loop, ends it.
        if (++ticks == 3) form.SetModalResult(mrOk);
    };
    timer.SetEnabled(true);
    // Of the five ticks, three are spent inside the modal loop, the third ending it. The other two
    // are delivered by Run(0) below, which brings the count to 5.
    services.Ticks.Allow(5);
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(form.Visible());
    EXPECT_EQ(g_events, (std::vector<std::string>{"Log.Show", "Log.CloseQuery", "Log.Close"}));
    services.Ticks.Run(0);
    EXPECT_EQ(ticks, 5);  // and on after it

    // A refused close keeps the window open and the result at none.
    g_events.clear();
    // The handler below branches on the tick number, so the count has to start again from zero.
    ticks = 0;
    form.refuseClose = true;
    timer.OnTimer = [&] {
        ++ticks;
        // On tick 1 the result asks for a close, the query refuses, and the result is back at
        // mrNone before SetModalResult returns. The loop therefore lives on to tick 2, which lifts
        // the refusal and closes the form.
        if (ticks == 1) {
            form.SetModalResult(mrOk);
            EXPECT_EQ(form.ModalResult(), mrNone);
        } else if (ticks == 2) {
            form.refuseClose = false;
            form.Close();
        }
    };
    services.Ticks.Allow(2);
    EXPECT_EQ(form.ShowModal(), mrCancel);  // closed without a result
    EXPECT_EQ(ticks, 2);
}

// Tool windows belong to the main window and modal windows to the window
// they were opened from, never kept above all windows; each shows inside the
// screen's work area, a framed dialog centred on its owner and a frameless
// popup where its show handler put it.
TEST_F(FormTest, WindowsBelongToTheirOwnerAndShowInsideTheWorkArea)
{
    // Replaces the logging show handler, so this form adds no Show entry. The 64 by 24 popup
    // reaches to 854 across and 814 down, so the check on its place holds only on a work area that
    // ends no further out than that.
    class TPopup : public TLogForm {
    protected:
        void FormShow() override { move(790, 790); }
    };
    auto& app = TestApplication();
    app.CreateForm(FirstForm);
    FirstForm->setGeometry(100, 50, 600, 400);
    FirstForm->Show();
    const QRect work = FirstForm->screen()->availableGeometry();

    TLogForm tool;
    tool.setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The tool window reaches to x = 950, past the right edge of a narrower screen, so showing it
    // has to move it left.
    tool.setGeometry(650, 300, 300, 200);
    tool.Show();
    ASSERT_TRUE(tool.windowHandle());
    EXPECT_EQ(tool.windowHandle()->transientParent(), FirstForm->windowHandle());
    EXPECT_TRUE(work.contains(tool.frameGeometry())) << "moved in from the right edge";

    TLogForm dialog, large;
    TPopup popup;
    dialog.setGeometry(0, 0, 300, 200);
    large.resize(2000, 1500);
    popup.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    popup.resize(64, 24);
    // What a modal window looked like while it was open; ShowModal hides the form before it
    // returns, so this has to be copied out earlier.
    struct Seen {
        QWindow* owner = nullptr;
        Qt::WindowType type = Qt::Widget;
        QRect frame;
    };
    // Opens the form from the given window and returns what was seen. The owner is taken from the
    // window that is active at that moment, and activation may arrive late, so the helper waits
    // for it before going on.
    auto modal = [](TForm& form, QWidget* from = FirstForm) {
        from->activateWindow();
        WaitUntil([from] { return QApplication::activeWindow() == from; });
        Seen seen;
        // Has to be arranged before ShowModal, which does not return until the callback sets a
        // result.
        WhenModal(&form, [&] {
            seen = {form.windowHandle()->transientParent(), form.windowType(), form.frameGeometry()};
            form.SetModalResult(mrOk);
        });
        form.ShowModal();
        return seen;
    };
    const Seen d = modal(dialog);
    EXPECT_EQ(d.owner, FirstForm->windowHandle());
    EXPECT_EQ(d.type, Qt::Dialog);
    EXPECT_EQ(d.frame.center(), FirstForm->frameGeometry().center());
    // The same dialog is opened a second time from another window, so its owner and its centre
    // must be worked out at each opening and not kept from the first.
    const Seen fromTool = modal(dialog, &tool);
    EXPECT_EQ(fromTool.owner, tool.windowHandle());
    EXPECT_EQ(fromTool.frame.center(), tool.frameGeometry().center());
    const Seen l = modal(large);
    EXPECT_TRUE(work.contains(l.frame)) << "shrunk to the work area";
    const Seen p = modal(popup);
    // QRect's right() is the last pixel inside, so the edge is one further: with a work area of 0
    // to 799 the popup starts at 799 + 1 - 64 = 736.
    EXPECT_EQ(p.frame, QRect(work.right() + 1 - 64, work.bottom() + 1 - 24, 64, 24)) << "its own place, moved in";
    EXPECT_FALSE(tool.windowFlags() & Qt::WindowStaysOnTopHint);
    app.DestroyForms();
}

TEST_F(FormTest, CloseRefusedByCloseQueryKeepsTheWindow)
{
    TLogForm form;
    form.Show();
    form.refuseClose = true;
    form.Close();
    EXPECT_TRUE(form.Visible());
    EXPECT_EQ(g_events, (std::vector<std::string>{"Log.Show", "Log.CloseQuery"}));
    form.refuseClose = false;
    form.Close();
    EXPECT_FALSE(form.Visible());
    // A window that is already visible cannot be opened as modal; ShowModal reports that with an
    // exception.
    EXPECT_THROW(
        {
            form.Show();
            form.ShowModal();
        },
        Exception);
}

TEST_F(FormTest, MessagesPostedFromWorkerThreadsArriveInOrderOnTheMainThread)
{
    TLogForm form;
    // Taken on the main thread before the worker starts, so that the worker touches nothing of the
    // form but its handle.
    HWND handle = form.Handle();
    constexpr int kCount = 2000;
    std::atomic<int> accepted = 0;
    std::thread worker([&] {
        // PostMessage returns 1 for a message it queued, so the sum counts the accepted ones. The
        // negative second parameter shows that the sign survives the queue.
        for (int i = 0; i < kCount; ++i) accepted += PostMessage(handle, WM_USER + 1, WPARAM(i), LPARAM(-i));
    });
    // Joining first means all the posts are made while the main thread has processed no events,
    // which is what makes the check for an empty list below dependable.
    worker.join();
    EXPECT_EQ(accepted, kCount);
    EXPECT_TRUE(form.messages.empty());  // nothing is handled on the worker
    QCoreApplication::processEvents();
    ASSERT_EQ(form.messages.size(), size_t(kCount));
    for (int i = 0; i < kCount; ++i) {
        EXPECT_EQ(form.messages[i], std::make_tuple(unsigned(WM_USER + 1), WPARAM(i), LPARAM(-i)));
    }
    EXPECT_EQ(PostMessage(nullptr, WM_USER, 0, 0), 0);
}

TEST_F(FormTest, ExceptionInAHandlerIsShownAndTheProgramGoesOn)
{
    TLogForm form;
    // The failing message is queued first, so the second one arrives only if the exception is
    // caught per message and does not end the processing.
    PostMessage(form.Handle(), WM_USER + 9, 0, 0);
    PostMessage(form.Handle(), WM_USER + 2, 7, 8);
    QCoreApplication::processEvents();
    ASSERT_EQ(services.Boxes.size(), 1u);
    EXPECT_EQ(services.Boxes[0].text, "Handler failed");
    EXPECT_EQ(services.Boxes[0].caption, "QUIRN");
    EXPECT_EQ(services.Boxes[0].flags, unsigned(MB_OK | MB_ICONSTOP));
    ASSERT_EQ(form.messages.size(), 1u);  // the next message was still handled

    // Same for a timer handler.
    TTimer timer;
    timer.SetEnabled(true);
    // A standard exception this time, not the program's own Exception type; both have to end in a
    // message box with their text.
    timer.OnTimer = [] { throw std::runtime_error("tick failed"); };
    services.Ticks.TickNow();
    ASSERT_EQ(services.Boxes.size(), 2u);
    EXPECT_EQ(services.Boxes[1].text, "tick failed");
}

TEST_F(FormTest, PostAfterTheWindowIsDestroyedIsRefused)
{
    auto* form = new TLogForm;
    HWND handle = form->Handle();
    EXPECT_EQ(PostMessage(handle, WM_USER, 0, 0), 1);
    // Destroy ends the use of the handle while the object itself lives until the delete below. The
    // message posted before it is still queued at this point.
    form->Destroy();
    EXPECT_EQ(PostMessage(handle, WM_USER, 0, 0), 0);
    delete form;  // the queued message goes with it
    // If the queued message outlived the form, it would be delivered to a deleted object here.
    QCoreApplication::processEvents();
}

// A field commits on Enter, and on leaving when the user changed what it
// showed since it got the focus or was last committed; a field left as it
// stands commits nothing, whatever kind of editing widget it is.
TEST_F(FormTest, EditCommitsOnEnterAndOnLeavingWhatTheUserChanged)
{
    TLogForm form;
    auto* layout = new QVBoxLayout(&form);
    auto* line = new QLineEdit("0.96", &form);
    auto* spin = new QSpinBox(&form);
    spin->setValue(5);
    auto* combo = new QComboBox(&form);
    combo->setEditable(true);
    combo->addItems({"one", "two"});
    auto* text = new QPlainTextEdit("memo", &form);
    auto* other = new QLineEdit(&form);
    for (QWidget* w : std::initializer_list<QWidget*>{line, spin, combo, text, other}) layout->addWidget(w);
    int commits = 0, leaves = 0;
    // The last field, other, gets no handlers; it is only the place the focus goes to when a field
    // is left.
    for (QWidget* w : std::initializer_list<QWidget*>{line, spin, combo, text}) {
        OnCommit(w, [&] { ++commits; });
        OnLeave(w, [&] { ++leaves; });
    }
    form.Show();
    form.activateWindow();
    // Widgets get the keyboard focus only in the active window, and the checks below depend on the
    // focus.
    QApplication::setActiveWindow(&form);

    // Builds a gesture from a list of keys. The list is captured by value because the gesture is
    // run long after this call has returned, and the keys go to whichever widget has the focus at
    // that time.
    auto keys = [](std::vector<Qt::Key> list) {
        return [list](QWidget*) {
            for (Qt::Key k : list) QTest::keyClick(QApplication::focusWidget(), k);
        };
    };
    const auto none = [](QWidget*) {};
    // The cases share their fields and run in order, so each starts from the text the one before
    // left. Entering by Tab selects the text, hence the End key: without it, 1 and Backspace would
    // leave the field empty instead of as it was. Enter commits even an unchanged text, and
    // leaving afterwards does not commit it again.
    const struct {
        const char* what;
        QWidget* field;
        std::function<void(QWidget*)> gesture;
        int commits;
    } cases[] = {
        {"line edit left as it stands", line, none, 0},
        {"line edit typed into", line, keys({Qt::Key_7}), 1},
        {"line edit typed into and put back", line, keys({Qt::Key_End, Qt::Key_1, Qt::Key_Backspace}), 0},
        {"line edit: Enter on the shown text", line, keys({Qt::Key_Return}), 1},
        {"line edit: Enter, then left", line, keys({Qt::Key_End, Qt::Key_2, Qt::Key_Return}), 1},
        {"line edit filled by the program while focused", line,
         [](QWidget* w) { static_cast<QLineEdit*>(w)->setText("20.4"); }, 0},
        {"line edit typed into, then filled by the program", line,
         [](QWidget* w) {
             // The typed 3 is a user change, but the program's text then replaces it, and leaving
             // must not commit the program's own value.
             QTest::keyClick(w, Qt::Key_3);
             static_cast<QLineEdit*>(w)->setText("20.5");
         },
         0},
        {"spin box left as it stands", spin, none, 0},
        {"spin box stepped with its arrow key", spin, keys({Qt::Key_Up}), 1},
        {"spin box: Enter on the shown value", spin, keys({Qt::Key_Return}), 1},
        {"combo box left as it stands", combo, none, 0},
        {"combo box given another item of its list", combo, keys({Qt::Key_Down}), 1},
        {"text edit left as it stands", text, none, 0},
        {"text edit typed into", text, keys({Qt::Key_X}), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        commits = leaves = 0;
        c.field->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        ASSERT_TRUE(c.field->hasFocus());
        c.gesture(c.field);
        // Moving the focus away is what triggers the leave handler, which must run exactly once
        // whether or not the field commits.
        other->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        EXPECT_EQ(commits, c.commits);
        EXPECT_EQ(leaves, 1);
    }
}

// What the user types into a field entered with its text selected replaces
// the value, also after the program set the text anew and after Enter
// committed what was typed; the program's value never overwrites typing not
// committed yet, and a text the handler refuses stays, selected, with a beep.
TEST_F(FormTest, TypedTextReplacesTheValueAfterRefillsAndCommits)
{
    TLogForm form;
    auto* layout = new QVBoxLayout(&form);
    auto* line = new QLineEdit(&form);
    auto* spin = new QSpinBox(&form);
    spin->setRange(0, 1000);
    auto* combo = new QComboBox(&form);
    combo->setEditable(true);
    // By default an editable combo box adds the entered text to its list on Enter; here Enter must
    // do no more than commit.
    combo->setInsertPolicy(QComboBox::NoInsert);
    auto* other = new QLineEdit(&form);
    for (QWidget* w : std::initializer_list<QWidget*>{line, spin, combo, other}) layout->addWidget(w);
    // The line edit's handler takes whole numbers only, as the program's do.
    OnCommit(line, [line] {
        bool number = false;
        line->text().toInt(&number);
        if (!number) RefuseText(line);
    });
    // These handlers refuse nothing, so the spin box and the combo box are expected to stay
    // without a beep.
    for (QWidget* w : std::initializer_list<QWidget*>{spin, combo}) OnCommit(w, [] {});
    form.Show();
    form.activateWindow();
    QApplication::setActiveWindow(&form);

    // Sends one key at a time to the focused widget, so a selected text is replaced by the first
    // character and the rest is added after it.
    const auto type = [](const char* keys) {
        for (const char* c = keys; *c; ++c) QTest::keyClick(QApplication::focusWidget(), *c);
    };
    const auto enter = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); };
    const auto shown = [](QWidget* w) {
        if (auto* s = qobject_cast<QSpinBox*>(w)) return s->text().toStdString();
        if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText().toStdString();
        return static_cast<QLineEdit*>(w)->text().toStdString();
    };
    // Spin boxes and combo boxes hold their text in an inner line edit, so that one is looked at.
    // An empty text counts as not selected, since its empty selection would otherwise compare
    // equal.
    const auto selected = [](QWidget* w) {
        QLineEdit* e = qobject_cast<QLineEdit*>(w);
        if (auto* c = qobject_cast<QComboBox*>(w)) e = c->lineEdit();
        // QSpinBox keeps its line edit accessor protected, so the editor is found as a child.
        if (qobject_cast<QSpinBox*>(w)) e = w->findChild<QLineEdit*>();
        return e && !e->text().isEmpty() && e->selectedText() == e->text();
    };
    const struct {
        const char* what;
        QWidget* field;
        std::function<void()> gesture;
        const char* text;     // what the field shows at the end
        bool selectedAtEnd;   // its whole text selected
        int beeps;
    } cases[] = {
        {"filled by the program, then typed into", line,
         [&] {
             // In Qt, setText drops the selection and puts the cursor at the end, so plain typing
             // would give 3.30031. The expected 31 needs the text to be selected again after the
             // fill.
             line->setText("3.300");
             type("31");
         },
         "31", false, 0},
        {"typed, Enter, typed again", line,
         [&] {
             // The commit on Enter selects the text again, so the second entry gives 50 and not
             // 2550.
             type("25");
             enter();
             type("50");
         },
         "50", false, 0},
        {"Enter leaves the committed text selected", line,
         [&] {
             type("25");
             enter();
         },
         "25", true, 0},
        {"committed, then filled by the program", line,
         [&] {
             type("25");
             enter();
             // Nothing is waiting to be committed after Enter, so the program's value is shown at
             // once, and selected.
             ShowValue(line, "25.0");
         },
         "25.0", true, 0},
        {"the program's value waits while the user types", line,
         [&] {
             // The 4 is not committed yet, so the program's 9.0 must not replace it.
             type("4");
             ShowValue(line, "9.0");
         },
         "4", false, 0},
        {"a text that is no number is refused where it was typed", line,
         [&] {
             // The conversion to a whole number fails on this text, so the handler refuses it: the
             // text stays as typed, is selected and gives one beep.
             type("3.3003.1");
             enter();
         },
         "3.3003.1", true, 1},
        {"spin box: typed, Enter, typed again", spin,
         [&] {
             type("25");
             enter();
             type("50");
         },
         "50", false, 0},
        {"combo box: typed, Enter, typed again", combo,
         [&] {
             type("ab");
             enter();
             type("cd");
         },
         "cd", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The beeps are counted in the shared services object, so they are set back for each case.
        services.Beeps = 0;
        c.field->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        // A compound field may hand the focus to a widget inside it, which counts as having it.
        ASSERT_TRUE(c.field->hasFocus() || c.field->isAncestorOf(QApplication::focusWidget()));
        c.gesture();
        EXPECT_EQ(shown(c.field), c.text);
        EXPECT_EQ(selected(c.field), c.selectedAtEnd);
        EXPECT_EQ(services.Beeps, c.beeps);
        // Refused text holds the window until the program shows a value.
        if (c.beeps) line->setText("0");
        other->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
    }
}

TEST_F(FormTest, PaintBoxKeepsDrawingDoneOutsidePaintingUntilInvalidated)
{
    TLogForm form;
    auto* box = new TPaintBox(&form);
    box->setGeometry(0, 0, 40, 30);
    int paints = 0;
    // Counts the paints and fills the whole box white, so a redraw is visible both in the count
    // and in the pixels.
    box->OnPaint = [&] {
        ++paints;
        box->Canvas()->Brush.SetColor(clWhite);
        box->Canvas()->FillRect(TRect(0, 0, box->Width(), box->Height()));
    };
    form.Show();
    box->Repaint();
    EXPECT_EQ(paints, 1);
    // Reads the box's own buffer, not the screen; the mask drops the alpha byte.
    auto pixel = [&](int x, int y) { return box->Buffer().Image().pixel(x, y) & 0xFFFFFF; };
    EXPECT_EQ(pixel(10, 10), 0xFFFFFFu);

    // A rubber band in xor: drawn, survives a paint the window system asks
    // for, drawn again to erase.
    TCanvas* c = box->Canvas();
    c->Pen.Mode = pmXor;
    c->Pen.Color = clWhite;
    c->MoveTo(5, 10);
    c->LineTo(30, 10);
    // Grabbing makes Qt paint the box without an Invalidate, so the picture must come from the
    // buffer and the handler must not run: the count stays at 1.
    box->grab();
    EXPECT_EQ(paints, 1);
    // White xor white is black, 0xFFFFFF ^ 0xFFFFFF = 0; the same line drawn again gives 0 ^
    // 0xFFFFFF, white as before.
    EXPECT_EQ(pixel(10, 10), 0x000000u);
    c->MoveTo(5, 10);
    c->LineTo(30, 10);
    EXPECT_EQ(pixel(10, 10), 0xFFFFFFu);

    // Invalidating, resizing or Repaint redraws the whole box.
    box->Invalidate();
    box->grab();
    EXPECT_EQ(paints, 2);
    // The buffer has to follow the new size, and its old content no longer fits, so the next paint
    // runs the handler again.
    box->resize(60, 20);
    box->grab();
    EXPECT_EQ(paints, 3);
    EXPECT_EQ(box->Buffer().Width(), 60);
    box->Repaint();
    EXPECT_EQ(paints, 4);
}

TEST_F(FormTest, PaintBoxMouseHandlersTellClicksFromDoubleClicks)
{
    TForm form;
    auto* box = new TPaintBox(&form);
    box->resize(40, 40);
    std::vector<std::string> seen;
    box->OnMouseDown = [&](int x, int y) { seen.push_back("down " + std::to_string(x) + "," + std::to_string(y)); };
    box->OnMouseUp = [&] { seen.push_back("up"); };
    box->OnClick = [&] { seen.push_back("click"); };
    box->OnDblClick = [&] { seen.push_back("dblclick"); };
    // Delivers the event directly, without the queue. On a release the button is already up, so
    // the held buttons are given as none.
    const auto send = [&](QEvent::Type type, Qt::MouseButton button, QPointF at = QPointF(3, 4)) {
        QMouseEvent e(type, at, box->mapToGlobal(at), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
        QCoreApplication::sendEvent(box, &e);
    };
    // Qt's double click: press, release, double click, release.
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::LeftButton);
    send(QEvent::MouseButtonDblClick, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::LeftButton);
    // Other buttons reach no handler.
    send(QEvent::MouseButtonPress, Qt::RightButton);
    send(QEvent::MouseButtonRelease, Qt::RightButton);
    // A press released outside the box ends the drag but clicks nothing.
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    // The box is 40 wide, so x = 45 lies outside it.
    send(QEvent::MouseButtonRelease, Qt::LeftButton, QPointF(45, 4));
    // The double click comes in place of a second down, and the release that follows gives up but
    // no second click.
    EXPECT_EQ(seen, (std::vector<std::string>{"down 3,4", "up", "click", "dblclick", "up", "down 3,4", "up"}));
}

// Plain colours keep their value; the window-text colours of a label follow
// the application's palette, other system colours the fixed scheme.
TEST_F(FormTest, ProgramColoursOnQtWidgets)
{
    // The lowest byte of a TColor is red: 0x336699 gives red 0x99, green 0x66 and blue 0x33.
    EXPECT_EQ(ToQColor(0x00336699), QColor(0x99, 0x66, 0x33));
    EXPECT_EQ(ToQColor(clWindow), QColor(255, 255, 255));
    EXPECT_EQ(ToQColor(clBtnFace), QColor(0xF0, 0xF0, 0xF0));
    const QPalette app = QApplication::palette();
    const struct {
        TColor colour;
        QColor shown;
    } cases[] = {{clWindowText, app.color(QPalette::Active, QPalette::WindowText)},
                 {clGrayText, app.color(QPalette::Disabled, QPalette::WindowText)},
                 {clRed, QColor(255, 0, 0)},
                 {clHighlight, QColor(0x00, 0x78, 0xD7)}};
    QLabel label;
    // One label serves all cases, so each colour must fully replace the one set before it.
    for (const auto& c : cases) {
        SetFontColour(&label, c.colour);
        EXPECT_EQ(label.palette().color(QPalette::WindowText), c.shown) << std::hex << c.colour;
    }
}
