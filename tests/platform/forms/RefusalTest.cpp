// Text that reads as no value: refused where it is typed, told in words,
// and no road to the window's OK acts on the value the field no longer
// shows. Only the field the keys go to shows a selection.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <string>

#include "platform/forms/EditCommit.h"
#include "platform/forms/Form.h"
#include "platform/forms/ScriptedServices.h"
#include "tests/support/EventLoop.h"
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

QLabel* Balloon(QWidget* window)
{
    auto* b = window->findChild<QLabel*>("RefusalBalloon");
    return b && b->isVisible() ? b : nullptr;
}

// Pixels of the highlight colour that a selection paints.
int SelectionPixels(QLineEdit* field)
{
    const QImage image = field->grab().toImage();
    const QRgb highlight = field->palette().color(QPalette::Active, QPalette::Highlight).rgb();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == highlight;
    return count;
}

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
            // Refused as it was left, in words beside it; the field the
            // keys went on to holds the only selection.
            EXPECT_EQ(services.Beeps, beeps + 1);
            EXPECT_EQ(form.First->text(), "abc");
            EXPECT_TRUE(form.Second->hasFocus());
            EXPECT_TRUE(form.First->selectedText().isEmpty());
            QLabel* balloon = Balloon(&form);
            ASSERT_TRUE(balloon) << "the refusal is not told";
            EXPECT_EQ(balloon->text(), kWords);
            EXPECT_TRUE(form.rect().contains(balloon->geometry()));

            r.confirm();
            QApplication::processEvents();
            ASSERT_TRUE(form.Visible()) << "OK closed the window on a value it does not show";
            EXPECT_TRUE(form.taken.empty());
            EXPECT_TRUE(form.First->hasFocus());
            EXPECT_EQ(form.First->selectedText(), "abc");
            EXPECT_TRUE(Balloon(&form));
            // Left unchanged, it keeps the refusal before the user.
            Key(Qt::Key_Tab);
            EXPECT_TRUE(Balloon(&form));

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
    // Another control changes the value while the keys are there.
    Key(Qt::Key_Tab);
    ShowValue(form.First, "31");
    EXPECT_EQ(form.First->text(), "31");
    EXPECT_FALSE(Balloon(&form));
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
    // Typing waits for no refill.
    QTest::keyClick(form.Second, '4');
    ShowValue(form.Second, "9");
    EXPECT_EQ(form.Second->text(), "4");
    form.Hide();
}
