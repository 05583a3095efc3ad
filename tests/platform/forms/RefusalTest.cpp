// Text that reads as no value: refused where it is typed, told in words,
// and nothing in the window acts on the value the field no longer shows,
// whatever control gives the command. Only the field the keys go to shows
// a selection, in active and inactive windows.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>

#include "platform/forms/EditCommit.h"
#include "platform/forms/Form.h"
#include "platform/forms/ScriptedServices.h"
#include "tests/support/EventLoop.h"
#include "tests/support/Refusals.h"
#include "tests/support/TestApplication.h"
#include "tests/support/WhenModal.h"

namespace {

const QString kWords = "Not a value: type one";

// Two whole-number fields and OK / Cancel, built as the program's dialogs
// are: the fields commit on leaving and on Enter, OK is the default button
// and its handler takes the values.
class TNumbersForm : public TForm {
public:
    TNumbersForm()
    {
        auto* layout = new QVBoxLayout(this);
        First = new QLineEdit(this);
        Second = new QLineEdit(this);
        OkBtn = new QPushButton("OK", this);
        OkBtn->setObjectName("OkBtn");
        OkBtn->setDefault(true);
        CancelBtn = new QPushButton("Cancel", this);
        CancelBtn->setObjectName("CancelBtn");
        for (QWidget* w : std::initializer_list<QWidget*>{First, Second, OkBtn, CancelBtn}) layout->addWidget(w);
        for (QLineEdit* e : {First, Second}) OnCommit(e, [this, e] { Take(e); });
        QObject::connect(OkBtn, &QPushButton::clicked, [this] {
            taken = {values[0], values[1]};
            SetModalResult(mrOk);
        });
        QObject::connect(CancelBtn, &QPushButton::clicked, [this] { SetModalResult(mrCancel); });
        resize(240, 160);
    }

    QLineEdit *First, *Second;
    QPushButton *OkBtn, *CancelBtn;
    int values[2] = {30, 2};
    std::vector<int> taken;  // the values OK acted on

protected:
    void FormShow() override
    {
        First->setText(QString::number(values[0]));
        Second->setText(QString::number(values[1]));
    }

private:
    void Take(QLineEdit* e)
    {
        bool number = false;
        const int v = e->text().toInt(&number);
        if (!number) return RefuseText(e);
        values[e == First ? 0 : 1] = v;
    }
};

QLabel* Balloon(QWidget* window) { return ShownBalloon(window); }

class RefusalTest : public testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        SetRefusalText(kWords);
    }

    void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
    void Key(Qt::Key key, Qt::KeyboardModifiers m = {}) { QTest::keyClick(QApplication::focusWidget(), key, m); }
    void Type(QLineEdit* field, const char* text)
    {
        Click(field);
        Key(Qt::Key_A, Qt::ControlModifier);
        for (const char* c = text; *c; ++c) QTest::keyClick(QApplication::focusWidget(), *c);
    }

    ScriptedServices services;
};

}  // namespace

TEST_F(RefusalTest, NoRoadToOkActsOnTextThatIsNoValue)
{
    TNumbersForm form;
    const struct {
        const char* road;
        std::function<void()> confirm;
    } roads[] = {
        {"a click on OK", [&] { Click(form.OkBtn); }},
        {"Enter in the other field", [&] {
             form.Second->setFocus(Qt::TabFocusReason);
             Key(Qt::Key_Return);
         }},
        {"Space on OK", [&] {
             form.OkBtn->setFocus(Qt::TabFocusReason);
             Key(Qt::Key_Space);
         }},
        {"Enter on OK", [&] {
             form.OkBtn->setFocus(Qt::TabFocusReason);
             Key(Qt::Key_Return);
         }},
    };
    for (const auto& r : roads) {
        SCOPED_TRACE(r.road);
        form.values[0] = 30;
        form.taken.clear();
        bool acted = false;
        WhenModal(&form, [&] {
            acted = true;
            ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &form; }, 5000));
            const int beeps = services.Beeps;
            Type(form.First, "abc");
            Key(Qt::Key_Tab);
            // Refused as it was left, in words beside it; the focus stays,
            // the text selected for the next keys to replace.
            EXPECT_EQ(services.Beeps, beeps + 1);
            EXPECT_EQ(form.First->text(), "abc");
            EXPECT_TRUE(form.First->hasFocus()) << "Tab left a refused field";
            EXPECT_EQ(form.First->selectedText(), "abc");
            QLabel* balloon = Balloon(&form);
            ASSERT_TRUE(balloon) << "the refusal is not told";
            EXPECT_EQ(balloon->text(), kWords);
            EXPECT_TRUE(form.rect().contains(balloon->geometry()));
            form.First->deselect();

            r.confirm();
            QApplication::processEvents();
            ASSERT_TRUE(form.Visible()) << "OK closed the window on a value it does not show";
            EXPECT_TRUE(form.taken.empty());
            EXPECT_TRUE(form.First->hasFocus());
            EXPECT_EQ(form.First->selectedText(), "abc");
            EXPECT_TRUE(Balloon(&form));
            // Left unchanged, it keeps the refusal and the focus.
            Key(Qt::Key_Tab);
            EXPECT_TRUE(Balloon(&form));
            EXPECT_TRUE(form.First->hasFocus());

            Type(form.First, "12");
            Key(Qt::Key_Tab);
            EXPECT_FALSE(Balloon(&form)) << "a value taken still shows the refusal";
            r.confirm();
        });
        EXPECT_EQ(form.ShowModal(), mrOk);
        EXPECT_TRUE(acted);
        EXPECT_EQ(form.taken, (std::vector<int>{12, 2}));
    }
}

// Cancel is no road to the values; what it left refused is over, and the
// refill at the next opening shows values that OK takes.
TEST_F(RefusalTest, CancelLeavesRefusedTextAndTheNextOpeningStartsClean)
{
    TNumbersForm form;
    WhenModal(&form, [&] {
        WaitUntil([&] { return QApplication::activeWindow() == &form; }, 5000);
        Type(form.Second, "x");
        Key(Qt::Key_Tab);
        ASSERT_TRUE(Balloon(&form));
        Click(form.CancelBtn);
    });
    EXPECT_EQ(form.ShowModal(), mrCancel);
    EXPECT_EQ(form.values[1], 2);
    WhenModal(&form, [&] {
        WaitUntil([&] { return QApplication::activeWindow() == &form; }, 5000);
        EXPECT_FALSE(Balloon(&form));
        Click(form.OkBtn);
    });
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_EQ(form.taken, (std::vector<int>{30, 2}));
}

// A refresh that brings the value the refused text replaced keeps the
// refusal; a value changed since (by another control) is shown and ends it.
TEST_F(RefusalTest, RefreshesKeepRefusedTextUntilTheValueChanges)
{
    TNumbersForm form;
    for (QLineEdit* e : {form.First, form.Second}) ShowValue(e, QString::number(form.values[e == form.First ? 0 : 1]));
    form.Show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &form; }, 5000));
    Type(form.First, "abc");
    Key(Qt::Key_Tab);
    ShowValue(form.First, "30");
    EXPECT_EQ(form.First->text(), "abc");
    Click(form.OkBtn);
    EXPECT_TRUE(form.taken.empty());
    // Another window takes the keys, and the value changes meanwhile.
    TForm other;
    other.Show();
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &other; }));
    ShowValue(form.First, "31");
    EXPECT_EQ(form.First->text(), "31");
    EXPECT_FALSE(Balloon(&form));
    other.Hide();
    QApplication::setActiveWindow(&form);
    Click(form.OkBtn);
    EXPECT_EQ(form.taken.size(), 2u);
    form.Hide();
}

// A refused field on a page not in front: OK brings its page forward.
TEST_F(RefusalTest, OkShowsTheRefusedFieldsPage)
{
    TForm form;
    auto* layout = new QVBoxLayout(&form);
    auto* pages = new QTabWidget(&form);
    auto* page1 = new QWidget, *page2 = new QWidget;
    auto* field = new QLineEdit("5", page1);
    new QVBoxLayout(page2);
    pages->addTab(page1, "One");
    pages->addTab(page2, "Two");
    auto* ok = new QPushButton("OK", &form);
    ok->setObjectName("OkBtn");
    layout->addWidget(pages);
    layout->addWidget(ok);
    int oks = 0;
    QObject::connect(ok, &QPushButton::clicked, [&] { ++oks; });
    OnCommit(field, [field] {
        if (field->text() != "5") RefuseText(field);
    });
    form.Show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &form; }, 5000));
    Type(field, "q");
    Key(Qt::Key_Tab);
    pages->setCurrentIndex(1);
    EXPECT_FALSE(Balloon(&form)) << "the refusal stays over the other page";
    Click(ok);
    EXPECT_EQ(oks, 0);
    EXPECT_EQ(pages->currentIndex(), 0);
    EXPECT_TRUE(field->hasFocus());
    EXPECT_TRUE(Balloon(&form));
    // Hidden, the window forgets it: OK acts on what the program shows next.
    form.Hide();
    field->setText("5");
    form.Show();
    Click(ok);
    EXPECT_EQ(oks, 1);
}

// The program's text in a field the keys do not go to paints no selection;
// in the focused field it keeps the whole selection that the user's next
// keys replace.
TEST_F(RefusalTest, OnlyTheFocusedFieldShowsASelection)
{
    TNumbersForm form;
    form.Show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &form; }, 5000));
    // The opening focus: the first field, selected.
    ASSERT_TRUE(form.First->hasFocus());
    EXPECT_EQ(form.First->selectedText(), "30");
    // A refill as a camera's answer makes one, over both fields.
    form.First->setText("31.5");
    form.Second->setText("7.25");
    EXPECT_EQ(form.First->selectedText(), "31.5");
    EXPECT_GT(SelectionPixels(form.First), 0) << "the check sees no selection at all";
    EXPECT_TRUE(form.Second->selectedText().isEmpty());
    EXPECT_EQ(SelectionPixels(form.Second), 0);

    // Tab: the selection goes along with the keys.
    Key(Qt::Key_Tab);
    form.First->setText("32.5");
    form.Second->setText("8.25");
    EXPECT_EQ(SelectionPixels(form.First), 0);
    EXPECT_EQ(form.Second->selectedText(), "8.25");
    // Another window takes the keys: a refill of the field they left shows
    // no selection there; back in the window, the field is selected whole
    // for the keys that come.
    TForm other;
    other.Show();
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &other; }));
    form.Second->setText("2.0");
    EXPECT_EQ(SelectionPixels(form.Second), 0) << "a window the keys do not go to shows a selection";
    EXPECT_EQ(SelectionPixels(form.First), 0);
    other.Hide();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(WaitUntil([&] { return form.Second->hasFocus(); }));
    EXPECT_EQ(form.Second->selectedText(), "2.0");
    EXPECT_GT(SelectionPixels(form.Second), 0);
    // Typing waits for no refill.
    QTest::keyClick(form.Second, '4');
    ShowValue(form.Second, "9");
    EXPECT_EQ(form.Second->text(), "4");
    form.Hide();
}

// Columns of the field that hold a caret: a run of the text colour as tall
// as a line of its font (a digit's stroke is no taller than its ascent).
int CaretColumns(QLineEdit* field)
{
    const QImage image = field->grab().toImage();
    const QPalette p = field->palette();
    const QRgb colours[] = {p.color(QPalette::Active, QPalette::Text).rgb(),
                            p.color(QPalette::Inactive, QPalette::Text).rgb()};
    const int tall = field->fontMetrics().ascent() + 1;
    int columns = 0;
    for (int x = 0; x < image.width(); ++x) {
        int run = 0, longest = 0;
        for (int y = 0; y < image.height(); ++y) {
            const QRgb c = image.pixel(x, y);
            run = c == colours[0] || c == colours[1] ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        columns += longest >= tall;
    }
    return columns;
}

// The field the keys go to draws a caret; the one they left when another
// window took them draws none, also after the program refilled it there.
TEST_F(RefusalTest, OnlyTheFieldTheKeysGoToShowsACaret)
{
    TNumbersForm form;
    form.Show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &form; }, 5000));
    Click(form.First);
    form.First->deselect();
    EXPECT_GT(CaretColumns(form.First), 0) << "the check sees no caret at all";
    EXPECT_EQ(CaretColumns(form.Second), 0);
    // Selected whole, as the user left it for his next keys.
    form.First->selectAll();

    TForm other;
    other.Show();
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &other; }));
    // A refill, as a newly selected thermogram's values: the field keeps
    // its whole selection for the keys that come back.
    ShowValue(form.First, "41");
    ASSERT_EQ(form.First->selectedText(), "41");
    EXPECT_EQ(CaretColumns(form.First), 0) << "a window the keys do not go to shows a caret";
    other.Hide();
    form.Hide();
}

namespace {

// A window of many commands: number fields on two pages, buttons of every
// kind and name (one that takes no focus), a menu with a shortcut, and a
// cancel button; every command counts when it acts.
class TCommandsForm : public TForm {
public:
    TCommandsForm()
    {
        auto* layout = new QVBoxLayout(this);
        auto* menus = new QMenuBar(this);
        Calculate = menus->addMenu("&File")->addAction("&Calculate");
        Calculate->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
        addAction(Calculate);
        layout->setMenuBar(menus);
        Pages = new QTabWidget(this);
        auto* page1 = new QWidget;
        auto* page2 = new QWidget;
        auto* fields = new QVBoxLayout(page1);
        First = new QLineEdit("30", page1);
        Second = new QLineEdit("2", page1);
        fields->addWidget(First);
        fields->addWidget(Second);
        new QVBoxLayout(page2);
        page2->layout()->addWidget(new QLineEdit("7", page2));
        Pages->addTab(page1, "One");
        Pages->addTab(page2, "Two");
        layout->addWidget(Pages);
        auto* row = new QHBoxLayout;
        auto* load = new QToolButton(this);
        load->setText("Load...");
        load->setFocusPolicy(Qt::NoFocus);
        auto* apply = new QPushButton("&Apply", this);
        apply->setObjectName("ApplyBtn");
        auto* ok = new QPushButton("OK", this);
        ok->setObjectName("OkBtn");
        ok->setDefault(true);
        auto* cancel = new QPushButton("Cancel", this);
        cancel->setObjectName("CancelBtn");
        for (QWidget* w : std::initializer_list<QWidget*>{new QPushButton("Save...", this), load, apply,
                                                          new QCheckBox("Auto", this), new QRadioButton("Fast", this), ok,
                                                          cancel})
            row->addWidget(w);
        layout->addLayout(row);
        for (QLineEdit* e : findChildren<QLineEdit*>())
            OnCommit(e, [e] {
                bool number = false;
                e->text().toInt(&number);
                if (!number) RefuseText(e);
            });
        for (QAbstractButton* b : findChildren<QAbstractButton*>())
            if (b != cancel) QObject::connect(b, &QAbstractButton::clicked, [this] { ++acted; });
        QObject::connect(cancel, &QPushButton::clicked, [this] { Hide(); });
        QObject::connect(Calculate, &QAction::triggered, [this] { ++acted; });
        QObject::connect(Pages, &QTabWidget::currentChanged, [this] { ++acted; });
        resize(420, 200);
    }

    QLineEdit *First, *Second;
    QTabWidget* Pages;
    QAction* Calculate;
    int acted = 0;

protected:
    void FormShow() override { First->setText("30"); }
};

}  // namespace

// "abc" and Tab in a field: every button of the window, found in its
// widget tree, by a click at its place, Space and Enter; the other page's
// tab; the menu bar and the menu's shortcut; Enter in the field; a click
// in another field. Nothing acts, the field keeps the focus with its text
// selected and the balloon beside it over no button; only Cancel and
// Escape act, and they discard.
TEST_F(RefusalTest, EveryCommandOfTheWindowWaitsForTheRefusedField)
{
    TCommandsForm form;
    const auto open = [&] {
        form.Show();
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &form; }));
        Type(form.First, "abc");
        Key(Qt::Key_Tab);
    };
    // The state after a command: "refused", "discarded" (the window went
    // and the field shows the program's value at the next opening) or
    // "acted".
    const auto outcome = [&](const std::string& road) -> std::string {
        QApplication::processEvents();
        SCOPED_TRACE(road);
        if (!form.Visible()) return "discarded";
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a menu opened";
        if (QApplication::activePopupWidget()) QApplication::activePopupWidget()->close();
        const bool held = form.acted == 0 && form.Pages->currentIndex() == 0 && form.First->hasFocus() &&
                          form.First->selectedText() == "abc";
        EXPECT_EQ(BalloonFault(&form, form.First), "");
        form.acted = 0;
        return held ? "refused" : "acted";
    };
    open();
    ASSERT_TRUE(form.First->hasFocus()) << "Tab left the refused field";
    ASSERT_EQ(form.First->text(), "abc");
    ASSERT_EQ(form.First->selectedText(), "abc");
    ASSERT_TRUE(Balloon(&form));
    std::map<std::string, int> counts;
    std::vector<QAbstractButton*> buttons;
    for (QAbstractButton* b : form.findChildren<QAbstractButton*>())
        if (b->isVisible()) buttons.push_back(b);
    ASSERT_EQ(buttons.size(), 7u);
    const struct {
        const char* name;
        std::function<void(QWidget*)> give;
    } roads[] = {
        {"click", [&](QWidget* w) { Click(w); }},
        {"Space", [&](QWidget* w) {
             w->setFocus(Qt::OtherFocusReason);
             QTest::keyClick(w, Qt::Key_Space);
         }},
        {"Enter", [&](QWidget* w) {
             w->setFocus(Qt::OtherFocusReason);
             QTest::keyClick(w, Qt::Key_Return);
         }},
    };
    for (QAbstractButton* b : buttons)
        for (const auto& road : roads) {
            road.give(b);
            const std::string result = outcome(b->text().toStdString() + " by " + road.name);
            ++counts[result];
            if (result == "discarded") {
                EXPECT_EQ(b->objectName(), "CancelBtn");
                open();
            } else {
                EXPECT_EQ(result, "refused") << b->text().toStdString() << " by " << road.name;
            }
        }
    EXPECT_EQ(counts["discarded"], 3);

    QTabBar* tabs = form.Pages->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    EXPECT_EQ(outcome("the other page's tab"), "refused");
    QTest::keyClick(form.First, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(outcome("Ctrl+Tab"), "refused");
    auto* menus = form.findChild<QMenuBar*>();
    QTest::mouseClick(menus, Qt::LeftButton, {}, menus->actionGeometry(menus->actions().front()).center());
    EXPECT_EQ(outcome("the menu bar"), "refused");
    QTest::keyClick(form.First, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(outcome("the menu's shortcut"), "refused");
    QTest::keyClick(form.First, Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(outcome("Apply's mnemonic"), "refused");
    Key(Qt::Key_Return);
    EXPECT_EQ(outcome("Enter in the field"), "refused");
    Click(form.Second);
    EXPECT_EQ(outcome("a click in another field"), "refused");

    // Escape discards: the window goes, and its next opening is clean.
    Key(Qt::Key_Escape);
    EXPECT_EQ(outcome("Escape"), "discarded");
    form.Show();
    EXPECT_FALSE(Balloon(&form));
    Click(buttons.front());
    EXPECT_EQ(form.acted, 1);
    form.Hide();
}

// A field that the command takes no focus from commits first: text typed
// and not yet left is refused by the menu's shortcut and by a click on a
// button that takes no focus, which then do not act.
TEST_F(RefusalTest, ACommandThatTakesNoFocusCommitsTheFieldFirst)
{
    TCommandsForm form;
    form.Show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &form; }));
    QToolButton* load = form.findChild<QToolButton*>();
    const struct {
        const char* typed;
        std::function<void()> give;
    } commands[] = {{"x", [&] { QTest::keyClick(form.First, Qt::Key_K, Qt::ControlModifier); }},
                    {"y", [&] { Click(load); }}};
    for (const auto& [typed, give] : commands) {
        const int beeps = services.Beeps;
        Type(form.First, typed);
        give();
        QApplication::processEvents();
        EXPECT_EQ(services.Beeps, beeps + 1);
        EXPECT_EQ(form.acted, 0);
        EXPECT_TRUE(form.First->hasFocus());
        EXPECT_TRUE(Balloon(&form));
    }
    form.Hide();
}

// The balloon goes beside the field where a window is too low to hold it
// below the field without covering the buttons there; a window with no room
// for it beside the field and the buttons has it outside, on the screen,
// going along when the window moves; and a refusal about something else
// than reading says what it is about.
TEST_F(RefusalTest, TheBalloonCoversNeitherTheFieldNorAButton)
{
    TForm form;
    auto* field = new QLineEdit("5", &form);
    field->setGeometry(8, 8, 60, 22);
    auto* ok = new QPushButton("OK", &form);
    ok->setGeometry(8, 34, 80, 24);
    auto* cancel = new QPushButton("Cancel", &form);
    cancel->setObjectName("CancelBtn");
    cancel->setGeometry(92, 34, 80, 24);
    form.resize(340, 64);
    OnCommit(field, [field] {
        if (field->text() == "in use") RefuseText(field, "Another one has it");
        else if (field->text() != "5") RefuseText(field);
    });
    form.Show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &form; }));
    Type(field, "abc");
    Key(Qt::Key_Return);
    EXPECT_EQ(BalloonFault(&form, field), "");
    EXPECT_EQ(Balloon(&form)->text(), kWords);
    Type(field, "in use");
    Key(Qt::Key_Tab);
    EXPECT_EQ(BalloonFault(&form, field), "");
    EXPECT_EQ(Balloon(&form)->text(), "Another one has it");
    // Crowded: the field and the buttons fill the window.
    Type(field, "5");
    Key(Qt::Key_Return);
    form.resize(174, 60);
    Type(field, "abc");
    Key(Qt::Key_Tab);
    EXPECT_TRUE(field->hasFocus());
    ASSERT_TRUE(Balloon(&form));
    EXPECT_EQ(BalloonFault(&form, field), "");
    EXPECT_TRUE(Balloon(&form)->isWindow()) << "the balloon stays in a window with no room for it";
    form.move(form.pos() + QPoint(40, 30));
    ASSERT_TRUE(WaitUntil([&] { return BalloonFault(&form, field).empty(); })) << BalloonFault(&form, field);
    const QRect frame = form.frameGeometry(), at = OnScreen(Balloon(&form));
    EXPECT_LE(std::min({std::abs(at.top() - frame.bottom()), std::abs(frame.top() - at.bottom()),
                        std::abs(at.left() - frame.right()), std::abs(frame.left() - at.right())}),
              4)
        << "the balloon stayed where the window was";
    form.Hide();
    EXPECT_FALSE(Balloon(&form));
}

// Fields one under the other with room at their right: the balloon of the
// upper one's refusal leaves the lower one's value in sight, and with no
// such room it still covers no button.
TEST_F(RefusalTest, TheBalloonLeavesTheOtherFieldsInSight)
{
    TForm form;
    auto* first = new QLineEdit("5", &form);
    first->setGeometry(8, 8, 60, 22);
    auto* second = new QLineEdit("7", &form);
    second->setGeometry(8, 34, 60, 22);
    auto* ok = new QPushButton("OK", &form);
    ok->setGeometry(8, 60, 80, 24);
    form.resize(320, 90);
    OnCommit(first, [first] {
        if (first->text() != "5") RefuseText(first);
    });
    form.Show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &form; }));
    Type(first, "abc");
    Key(Qt::Key_Return);
    ASSERT_EQ(BalloonFault(&form, first), "");
    EXPECT_FALSE(OnScreen(Balloon(&form)).intersects(OnScreen(second))) << "the balloon covers the next field";
    // Too narrow for the words beside the fields: over the other field,
    // never over the refused one or the button.
    Type(first, "5");
    Key(Qt::Key_Return);
    form.resize(90, 90);
    Type(first, "abc");
    Key(Qt::Key_Return);
    EXPECT_EQ(BalloonFault(&form, first), "");
    form.Hide();
}

namespace {

// A tool window's two limit fields: a commit stores the typed number
// clamped to 0..100 and refreshes the window at once, as the palette
// window does, through ShowValue.
class TLimitsForm : public TForm {
public:
    TLimitsForm()
    {
        auto* layout = new QVBoxLayout(this);
        for (QLineEdit*& e : fields) {
            e = new QLineEdit(this);
            layout->addWidget(e);
            OnCommit(e, [this, e] {
                bool number = false;
                const int v = e->text().toInt(&number);
                if (!number) return RefuseText(e);
                stored[e == fields[0] ? 0 : 1] = std::clamp(v, 0, 100);
                Refresh();
            });
        }
        resize(200, 100);
    }

    void Refresh()
    {
        for (int i = 0; i < 2; ++i) ShowValue(fields[i], QString::number(stored[i]));
    }

    QLineEdit* fields[2] = {};
    int stored[2] = {50, 60};
};

}  // namespace

// After Tab, Enter or a click in another field, the field shows the value
// stored of what was typed, at once, though the window refreshes while the
// commit runs; the next keys replace it as they replace any value.
TEST_F(RefusalTest, ALeftFieldShowsTheClampedValueAtOnce)
{
    TLimitsForm form;
    form.Refresh();
    form.Show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &form; }, 5000));
    const struct {
        const char* road;
        const char* typed;
        const char* shown;
    } roads[] = {{"Tab", "250", "100"}, {"Enter", "-7", "0"}, {"a click elsewhere", "1000", "100"}};
    for (const auto& r : roads) {
        SCOPED_TRACE(r.road);
        Type(form.fields[0], r.typed);
        if (r.road[0] == 'T')
            Key(Qt::Key_Tab);
        else if (r.road[0] == 'E')
            Key(Qt::Key_Return);
        else
            Click(form.fields[1]);
        QApplication::processEvents();
        EXPECT_EQ(form.fields[0]->text().toStdString(), r.shown);
        EXPECT_EQ(form.fields[1]->text().toStdString(), "60");
        // Shown, the value is the program's again: a later refresh keeps it.
        form.stored[0] = 42;
        form.Refresh();
        EXPECT_EQ(form.fields[0]->text().toStdString(), "42");
    }
    form.Hide();
}
