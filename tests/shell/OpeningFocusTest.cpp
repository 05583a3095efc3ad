// The keyboard focus at every opening of every window of the program but the
// main window and the tool windows, with the sample project open, in English
// and in the long test language: each
// window is opened twice as the program opens it, the second time after a
// button had the focus when it closed; at both openings the focus is in its
// first field (or in the control the window gives it to), and a digit typed
// to the window replaces what that field held, at the second opening also
// after the program filled the field again. A tool window shown again keeps
// its focus where the user left it.
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "analysis/GetTempForm.h"
#include "analysis/MeasureParamsForm.h"
#include "analysis/PaletteForm.h"
#include "analysis/ScreenPreviewForm.h"
#include "camera/AlarmMessageForm.h"
#include "camera/QM2ConnectForm.h"
#include "core/records/QuirnRecord.h"
#include "device/CalibPointForm.h"
#include "device/SetFPAForm.h"
#include "shell/AboutForm.h"
#include "shell/PasswordForm.h"
#include "tests/shell/LanguagesFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/InputFields.h"
#include "tests/support/WhenModal.h"

namespace {

// Whether the window shows a control that Tab reaches (with field: one a
// key could type into).
bool HasControl(QWidget* window, bool field)
{
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->window() == window && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
            (!field || TakesInput(w)) && !qobject_cast<QAbstractSpinBox*>(w->parentWidget()) &&
            !qobject_cast<QComboBox*>(w->parentWidget()))
            return true;
    return false;
}

std::string NameOf(const QWidget* w)
{
    if (!w) return "nothing";
    if (!w->objectName().isEmpty()) return w->objectName().toStdString();
    return std::string("a ") + w->metaObject()->className();
}

// What one opening found.
struct Opening {
    bool Shown = false;
    bool Controls = false;  // the window shows a control that takes the focus
    bool Fields = false;    // and a field among them
    QWidget* Focus = nullptr;
    std::string Typed;  // the text of a one-line field after a digit was typed
};

// In English and in the long test language (the parameter: the language's
// index), chosen from Options > Language as a user chooses it.
class OpeningFocusTest : public InLanguages<> {
protected:
    // Opens the window as the program does (modally, or shown and activated
    // as the window manager activates a new window), waits for the focus,
    // types a digit to the window and, for the first opening, gives a button
    // the focus before it closes. With refill the program sets the focused
    // line edit's text anew before the digit comes, as a camera's answer or
    // a recomputed value does.
    Opening Open(TForm* form, bool modal, bool focusButtonAfter, bool refill = false)
    {
        Opening o;
        auto look = [&] {
            o.Shown = WaitUntil(
                [form] { return QApplication::focusWidget() && QApplication::focusWidget()->window() == form; }, 5000);
            o.Focus = QApplication::focusWidget();
            o.Controls = HasControl(form, false);
            o.Fields = HasControl(form, true);
            if (o.Shown) {
                // A key as the window system gives it: to the window, which
                // hands it to its focus.
                if (auto* e = qobject_cast<QLineEdit*>(o.Focus); e && refill) {
                    const QString held = e->text();
                    e->setText(QString());
                    e->setText(held);
                }
                if (qobject_cast<QLineEdit*>(o.Focus) || qobject_cast<QAbstractSpinBox*>(o.Focus)) {
                    QTest::keyClick(form->windowHandle(), Qt::Key_7);
                    if (auto* e = qobject_cast<QLineEdit*>(o.Focus)) o.Typed = e->text().toStdString();
                    if (auto* s = qobject_cast<QAbstractSpinBox*>(o.Focus)) o.Typed = s->text().toStdString();
                }
                if (focusButtonAfter)
                    for (QPushButton* b : form->findChildren<QPushButton*>())
                        if (b->window() == form && b->isVisible() && b->isEnabled() && b != o.Focus) {
                            b->setFocus(Qt::TabFocusReason);
                            break;
                        }
            }
            form->Hide();
        };
        if (modal) {
            bool looked = false;
            WhenModal(form, [&] {
                look();
                looked = true;
            });
            form->ShowModal();
            if (!looked) o.Shown = false;
        } else {
            form->Show();
            form->activateWindow();
            look();
        }
        QApplication::processEvents();
        return o;
    }
};

}  // namespace

TEST_P(OpeningFocusTest, EveryWindowHasItsFirstFieldFocusedAtEveryOpening)
{
    Start(12);
    ChooseLanguage(GetParam());
    ASSERT_TRUE(OpenSampleAtIR000001());

    // The windows the program shows without a modal loop; every other one
    // opens modally.
    const std::set<TForm*> modeless = {QM2ConnectForm, SetFPAForm, AlarmMessageForm, ScreenPreviewForm};
    // The control that the window itself gives the focus to at its opening,
    // where that is not its first field.
    const std::map<TForm*, QWidget*> named = {
        {QM2ConnectForm, QM2ConnectForm->ConnOpenBtn},
        {AboutForm, AboutForm},
    };
    // The fields of the dialogs that typed values most often go to.
    const std::map<TForm*, QWidget*> first = {
        {CalibPointForm, CalibPointForm->TempEdit},
        {MeasureParamsForm, MeasureParamsForm->EmisEdit},
        {PasswordForm, PasswordForm->Pass1Edit},
        {GetTempForm, GetTempForm->VEdit},
    };

    int covered = 0, withField = 0;
    const std::vector<TForm*> forms = Application->Forms();
    for (std::size_t i = 0; i < forms.size(); ++i) {
        TForm* form = forms[i];
        if (form == MainForm || form->windowType() == Qt::Tool) continue;
        SCOPED_TRACE("window " + std::to_string(i + 1) + " \"" + form->Caption() + '"');
        const bool modal = !modeless.count(form);
        const Opening once = Open(form, modal, true);
        const Opening again = Open(form, modal, false, true);
        ++covered;
        // The full-screen preview has no control: it takes keys as a whole.
        if (!once.Controls) {
            std::printf("[ table    ] window %zu \"%s\" has no control for the focus\n", i + 1, form->Caption().c_str());
            continue;
        }
        EXPECT_TRUE(once.Shown) << "no focus in the window at its first opening";
        EXPECT_TRUE(again.Shown) << "no focus in the window at its second opening, where "
                                 << NameOf(again.Focus) << " has it";
        EXPECT_EQ(NameOf(again.Focus), NameOf(once.Focus)) << "the second opening keeps another control";
        if (auto n = named.find(form); n != named.end()) {
            EXPECT_EQ(NameOf(once.Focus), NameOf(n->second));
            continue;
        }
        if (auto f = first.find(form); f != first.end()) {
            EXPECT_EQ(NameOf(once.Focus), NameOf(f->second));
        }
        if (!once.Fields) continue;
        ++withField;
        EXPECT_TRUE(once.Focus && TakesInput(once.Focus)) << NameOf(once.Focus) << " has the focus, not a field";
        for (const Opening* o : {&once, &again}) {
            if (!o->Typed.empty() || qobject_cast<QLineEdit*>(o->Focus)) {
                EXPECT_EQ(o->Typed, "7") << "the typed digit does not replace what " << NameOf(o->Focus) << " held";
            }
        }
    }
    std::printf("[ table    ] %s: %d windows opened twice, %d of them with fields\n",
                GetParam() ? "Long" : "English", covered, withField);
    EXPECT_EQ(covered, 60);
}

INSTANTIATE_TEST_SUITE_P(Languages, OpeningFocusTest, testing::Values(0, LongLanguage),
                         LanguageName);

// Image > Measurement parameters twice: the emissivity typed as the dialog
// comes up is taken, the first time with a click on OK, the second time, with
// OK the control used last, with Enter.
TEST_F(ShellTest, MeasurementParametersTakeTheTypedEmissivityAtEveryOpening)
{
    Start(12);
    TMDIChild* project = OpenSampleAtIR000001();
    ASSERT_TRUE(project);
    VQuirnRecord* record = project->GetSelectedRecord();
    ASSERT_TRUE(record);
    const struct {
        const char* typed;
        bool clickOk;  // else Enter
        float emissivity;
    } openings[] = {{"0.8", true, 0.8f}, {"0.65", false, 0.65f}};
    for (const auto& o : openings) {
        SCOPED_TRACE(o.typed);
        WhenModal(MeasureParamsForm, [&o] {
            TMeasureParamsForm* form = MeasureParamsForm;
            if (WaitUntil([form] { return QApplication::activeWindow() == form; }, 5000))
                for (const char* c = o.typed; *c; ++c) QTest::keyClick(form->windowHandle(), *c);
            if (o.clickOk)
                QTest::mouseClick(form->OkBtn, Qt::LeftButton);
            else
                QTest::keyClick(form->windowHandle(), Qt::Key_Return);
            if (form->Visible()) form->SetModalResult(mrAbort);
        });
        project->VImageMeasureParamsEditItemClick();
        EXPECT_FLOAT_EQ(record->MeasureParams.Emis, o.emissivity);
    }
}

// A tool window keeps the focus where the user left it: the palette's last
// field clicked, the window hidden and shown again from the View menu, and
// a digit typed to the window goes into that field, after what it held.
TEST_F(ShellTest, AToolWindowShownAgainKeepsTheFieldTheUserLeft)
{
    Start(12);
    ASSERT_TRUE(OpenSampleAtIR000001());
    QAction* item = MainForm->ViewPaletteParamsItem;
    auto showActive = [item] {
        item->trigger();
        PaletteForm->activateWindow();
        return PaletteForm->Visible() && WaitUntil([] { return QApplication::activeWindow() == PaletteForm; }, 5000);
    };
    ASSERT_TRUE(showActive());
    // The last field in tab order that takes the keyboard: not the one an
    // opening would choose.
    QLineEdit* field = nullptr;
    int fields = 0;
    for (QWidget* w = PaletteForm->nextInFocusChain(); w && w != PaletteForm; w = w->nextInFocusChain())
        if (auto* edit = qobject_cast<QLineEdit*>(w);
            edit && edit->isVisible() && edit->isEnabled() && !edit->isReadOnly()) {
            field = edit;
            ++fields;
        }
    ASSERT_GE(fields, 2);
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(field->width() - 4, field->height() / 2));
    ASSERT_EQ(QApplication::focusWidget(), field);
    field->end(false);
    const QString held = field->text();
    item->trigger();
    ASSERT_FALSE(PaletteForm->Visible());
    ASSERT_TRUE(showActive());
    EXPECT_EQ(NameOf(QApplication::focusWidget()), NameOf(field));
    QTest::keyClick(PaletteForm->windowHandle(), Qt::Key_7);
    EXPECT_EQ(field->text().toStdString(), (held + "7").toStdString());
}
