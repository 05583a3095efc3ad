// Enter in every window with a default button: a push button with the focus
// clicks itself, as Space does; with the focus anywhere else Enter takes what
// an edit holds and clicks the default button.
#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "analysis/AreaCalibrateForm.h"
#include "analysis/EditAreaForm.h"
#include "analysis/MeasureParamsForm.h"
#include "analysis/RecordNameForm.h"
#include "analysis/RecordParamEditForm.h"
#include "analysis/SetDistanceSampleForm.h"
#include "analysis/UserCorrectionForm.h"
#include "core/records/QuirnRecord.h"
#include "output/ExportAviForm.h"
#include "output/PicturePropertiesForm.h"
#include "output/PrintPreviewForm.h"
#include "output/PrintPropertiesForm.h"
#include "platform/forms/Printer.h"
#include "shell/CamFilesSelectForm.h"
#include "shell/SecurityForm.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/EventLoop.h"
#include "tools/SampleProject.h"

namespace {

// The window's own controls of a kind that a key can reach: shown and enabled.
template <class Control>
std::vector<Control*> Reachable(QWidget* window)
{
    std::vector<Control*> found;
    for (auto* c : window->findChildren<Control*>())
        if (c->window() == window && c->isVisible() && c->isEnabled() && c->focusPolicy() != Qt::NoFocus)
            found.push_back(c);
    return found;
}

// A control's name, else its caption.
std::string NameOf(const QWidget* w)
{
    if (!w->objectName().isEmpty()) return w->objectName().toStdString();
    if (const auto* b = qobject_cast<const QAbstractButton*>(w)) return '"' + b->text().toStdString() + '"';
    return w->metaObject()->className();
}

// What one key did in a modal window: the buttons it clicked, by name, and
// the window's modal result (mrAbort: the key left it open).
struct Outcome {
    std::vector<std::string> Clicked;
    int Result = mrNone;
    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& o)
{
    out << "result " << o.Result << ", clicked";
    for (const std::string& name : o.Clicked) out << ' ' << name;
    return out;
}

class EnterKeyTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // A window that a button opens on top is closed at once: the key is
        // what is tested, not the window it leads to.
        QObject::connect(&closer_, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* f = dynamic_cast<TForm*>(w); f && f != current_ && f->Modal() && f->Visible())
                    f->SetModalResult(mrCancel);
        });
        closer_.start(5);
    }

    // Shows window modally, gives the focus to the control that focus picks
    // (with a Tab, as the user moves it), then, when typed is given, types it
    // there, and presses key.
    Outcome Press(TForm* window, const std::function<QWidget*()>& focus, int key, const char* typed = nullptr)
    {
        Outcome o;
        std::vector<QMetaObject::Connection> links;
        QTimer press;
        press.setSingleShot(true);
        QObject::connect(&press, &QTimer::timeout, [&] {
            if (!WaitUntil([window] { return QApplication::activeWindow() == window; }, 5000)) {
                ADD_FAILURE() << window->objectName().toStdString() << " did not show";
                window->SetModalResult(mrAbort);
                return;
            }
            for (QAbstractButton* b : Reachable<QAbstractButton>(window))
                links.push_back(
                    QObject::connect(b, &QAbstractButton::clicked, [&o, b] { o.Clicked.push_back(NameOf(b)); }));
            QWidget* target = focus();
            target->setFocus(Qt::TabFocusReason);
            if (typed) {
                QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(target, typed);
            }
            QTest::keyClick(target, Qt::Key(key));
            if (window->Visible()) window->SetModalResult(mrAbort);
        });
        current_ = window;
        press.start(0);
        o.Result = window->ShowModal();
        current_ = nullptr;
        for (const QMetaObject::Connection& l : links) QObject::disconnect(l);
        return o;
    }

    QTimer closer_;
    TForm* current_ = nullptr;
};

}  // namespace

TEST_F(EnterKeyTest, EnterClicksTheFocusedButtonElseTheDefaultButton)
{
    Start(12);
    ScriptedPrinter printer(files.File("enter.pdf"));
    TMDIChild* project = OpenSampleAtIR000001();
    ASSERT_TRUE(project);
    VQuirnRecord* record = project->GetSelectedRecord();
    ASSERT_TRUE(record);
    record->Areas.Selected = 0;

    struct Case {
        TForm* window;
        QPushButton* defaultButton;
        std::function<void()> prepare;  // what the command does before it shows the window
    } cases[] = {
        {AreaCalibrateForm, AreaCalibrateForm->OkBtn, [record] { AreaCalibrateForm->Record = record; }},
        {EditAreaForm, EditAreaForm->OkBtn, nullptr},
        {MeasureParamsForm, MeasureParamsForm->OkBtn, nullptr},
        {RecordNameForm, RecordNameForm->OkBtn, [] { RecordNameForm->Name = "Roof east"; }},
        {RecordParamEditForm, RecordParamEditForm->OkBtn, [] { RecordParamEditForm->Name = "Place"; }},
        {SetDistanceSampleForm, SetDistanceSampleForm->OkBtn, nullptr},
        {UserCorrectionForm, UserCorrectionForm->OKBtn, nullptr},
        {ExportAviForm, ExportAviForm->ExportBtn, nullptr},
        {PicturePropertiesForm, PicturePropertiesForm->OkBtn, nullptr},
        {PrintPreviewForm, PrintPreviewForm->PrintBtn, nullptr},
        {PrintPropertiesForm, PrintPropertiesForm->PrintBtn, nullptr},
        {CamFilesSelectForm, CamFilesSelectForm->OkBtn, nullptr},
        {SecurityForm, SecurityForm->OkBtn, nullptr},
    };
    int windows = 0, gestures = 0;
    for (const Case& c : cases) {
        ASSERT_TRUE(c.window);
        const std::string windowName = c.window->objectName().toStdString();
        SCOPED_TRACE(windowName);
        EXPECT_TRUE(c.defaultButton->isDefault());
        const std::string defaultName = NameOf(c.defaultButton);
        // The controls a key reaches, as the window shows them.
        std::vector<QPushButton*> buttons;
        std::vector<QLineEdit*> edits;
        if (c.prepare) c.prepare();
        Press(
            c.window,
            [&] {
                buttons = Reachable<QPushButton>(c.window);
                for (QLineEdit* e : Reachable<QLineEdit>(c.window))
                    if (!e->isReadOnly()) edits.push_back(e);
                return c.window;
            },
            Qt::Key_F24);
        ASSERT_GE(buttons.size(), 2u) << "no buttons found";
        ++windows;
        for (QPushButton* button : buttons) {
            SCOPED_TRACE(NameOf(button));
            if (c.prepare) c.prepare();
            const Outcome space = Press(
                c.window, [button] { return button; }, Qt::Key_Space);
            if (c.prepare) c.prepare();
            const Outcome enter = Press(
                c.window, [button] { return button; }, Qt::Key_Return);
            EXPECT_EQ(enter.Clicked, std::vector<std::string>{NameOf(button)});
            EXPECT_EQ(enter, space);
            gestures += 2;
        }
        // Enter in an edit takes its text, then clicks the default button.
        for (QLineEdit* edit : edits) {
            SCOPED_TRACE(NameOf(edit));
            if (c.prepare) c.prepare();
            const Outcome enter = Press(
                c.window, [edit] { return edit; }, Qt::Key_Enter);
            EXPECT_EQ(enter.Clicked, std::vector<std::string>{defaultName});
            ++gestures;
        }
    }
    // Every window of the program that has a default button is in the table.
    for (TForm* form : Application->Forms()) {
        const auto buttons = form->findChildren<QPushButton*>();
        const bool hasDefault = std::any_of(buttons.begin(), buttons.end(),
                                            [form](QPushButton* b) { return b->window() == form && b->isDefault(); });
        const bool inTable =
            std::any_of(std::begin(cases), std::end(cases), [form](const Case& c) { return c.window == form; });
        EXPECT_EQ(hasDefault, inTable) << '"' << form->Caption() << '"'
                                       << (hasDefault ? " has a default button and is not in the table" : " has none");
    }
    EXPECT_EQ(windows, 13);
    std::printf("[ table    ] %d windows with a default button, %d key gestures\n", windows, gestures);
}

// The measurement parameters: a typed emissivity reaches the record through
// Enter in its edit (OK by default), never through Enter on Cancel.
TEST_F(EnterKeyTest, EnterOnCancelKeepsTheMeasurementParameters)
{
    Start(12);
    TMDIChild* project = OpenSampleAtIR000001();
    ASSERT_TRUE(project);
    VQuirnRecord* record = project->GetSelectedRecord();
    ASSERT_TRUE(record);
    const float before = record->MeasureParams.Emis;
    ASSERT_NE(before, 0.7f);

    const struct {
        const char* focus;  // where Enter is pressed after typing
        float emissivity;   // the record's afterwards
    } cases[] = {{"CancelBtn", before}, {"EmisEdit", 0.7f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.focus);
        current_ = MeasureParamsForm;
        bool pressed = false;
        QTimer press;
        press.setSingleShot(true);
        QObject::connect(&press, &QTimer::timeout, [&] {
            if (!WaitUntil([] { return QApplication::activeWindow() == MeasureParamsForm; }, 5000)) return;
            MeasureParamsForm->EmisEdit->setFocus(Qt::TabFocusReason);
            QTest::keyClick(MeasureParamsForm->EmisEdit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(MeasureParamsForm->EmisEdit, "0.7");
            // Tab on to the control, as the user moves there.
            for (int i = 0; i < 8 && QApplication::focusWidget()->objectName() != c.focus; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget()->objectName(), c.focus);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            pressed = true;
            if (MeasureParamsForm->Visible()) MeasureParamsForm->SetModalResult(mrAbort);
        });
        press.start(0);
        project->VImageMeasureParamsEditItemClick();
        EXPECT_TRUE(pressed);
        EXPECT_FLOAT_EQ(record->MeasureParams.Emis, c.emissivity);
    }
}
