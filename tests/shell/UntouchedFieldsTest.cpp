// Leaving a field as it stands changes nothing: each window of the program
// with fields that commit on leaving is opened as the program opens it, with
// the sample project open and values that do not survive the way through
// their rounded text; the user Tabs through every field (on every page)
// without typing and clicks OK at the button's place, or closes a window
// without one. What the program keeps (the selected thermogram's saved
// bytes and the project's modified flag, the settings, the graph's record)
// is the same afterwards.
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

#include <cstdio>
#include <set>
#include <string>

#include "tests/shell/CommittingWindows.h"
#include "tests/support/EventLoop.h"
#include "tests/support/InputFields.h"
#include "tests/support/WhenModal.h"

namespace {

// The control a user sees for a focused inner editor.
QWidget* Outer(QWidget* w)
{
    if (w && (qobject_cast<QAbstractSpinBox*>(w->parentWidget()) || qobject_cast<QComboBox*>(w->parentWidget())))
        return w->parentWidget();
    return w;
}

int TabStops(QWidget* window)
{
    int n = 0;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->window() == window && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
            Outer(w) == w)
            ++n;
    return n;
}

// Tab once round the window's visible controls, noting the fields passed.
void TabRound(TForm* form, std::set<QWidget*>& fields)
{
    const int stops = TabStops(form);
    for (int i = 0; i <= stops; ++i) {
        QWidget* focus = QApplication::focusWidget();
        if (!focus || focus->window() != form) break;
        if (TakesInput(Outer(focus), true)) fields.insert(Outer(focus));
        // A memo takes Tab as a character: the user leaves it for the next
        // control as Ctrl+Tab does.
        const auto* memo = qobject_cast<QPlainTextEdit*>(focus);
        const auto* rich = qobject_cast<QTextEdit*>(focus);
        if ((memo && !memo->tabChangesFocus()) || (rich && !rich->tabChangesFocus())) {
            QWidget* next = focus->nextInFocusChain();
            while (next != focus && !(next->window() == form && next->isVisible() && next->isEnabled() &&
                                      (next->focusPolicy() & Qt::TabFocus)))
                next = next->nextInFocusChain();
            next->setFocus(Qt::TabFocusReason);
        } else {
            QTest::keyClick(form->windowHandle(), Qt::Key_Tab);
        }
        QApplication::processEvents();
    }
}

// Every field of the window left once without typing, page after page; the
// fields passed.
std::set<QWidget*> LeaveEveryField(TForm* form)
{
    std::set<QWidget*> fields;
    TabRound(form, fields);
    for (QTabWidget* pages : form->findChildren<QTabWidget*>()) {
        if (pages->window() != form || !pages->isVisible()) continue;
        for (int i = 0; i < pages->count(); ++i) {
            if (!pages->isTabEnabled(i)) continue;
            QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(i).center());
            if (QWidget* first = pages->widget(i)->nextInFocusChain(); first && pages->widget(i)->isAncestorOf(first))
                first->setFocus(Qt::TabFocusReason);
            TabRound(form, fields);
        }
    }
    return fields;
}

class UntouchedFieldsTest : public WithCommittingWindows<> {};

}  // namespace

TEST_F(UntouchedFieldsTest, LeavingEveryFieldAsItStandsChangesNothing)
{
    Start(12);
    project = OpenSampleAtIR000001();
    ASSERT_TRUE(project);
    ScriptedPrinter printer(files.File("page.pdf"));
    const std::vector<CommittingWindow> rows = CommittingWindows(printer);

    int dialogs = 0, fields = 0;
    for (const CommittingWindow& row : rows) {
        SCOPED_TRACE(row.name);
        project->Modified = false;
        if (row.prepare) row.prepare();
        QApplication::processEvents();
        std::string before = row.inside ? "" : row.kept(), after;
        bool shown = false;
        std::set<QWidget*> left;
        WhenModal(row.form, [&] {
            TForm* form = row.form;
            shown = WaitUntil(
                [form] { return QApplication::focusWidget() && QApplication::focusWidget()->window() == form; }, 5000);
            if (row.inside) before = row.kept();
            left = LeaveEveryField(form);
            QPushButton* ok = row.ok ? row.ok(form) : nullptr;
            if (row.ok && !ok) ADD_FAILURE() << "no OK button";
            if (ok)
                QTest::mouseClick(ok, Qt::LeftButton);
            else
                form->Close();
            if (row.inside) after = row.kept();
            if (form->Visible()) form->SetModalResult(mrAbort);
        });
        row.open();
        QApplication::processEvents();
        if (!row.inside) after = row.kept();
        EXPECT_TRUE(shown) << "the window did not come up with the focus in it";
        EXPECT_FALSE(left.empty()) << "no field was passed";
        EXPECT_TRUE(after == before) << "what the program keeps changed: " << Difference(before, after);
        std::printf("[ table    ] %-34s %zu fields left\n", row.name, left.size());
        std::fflush(stdout);
        ++dialogs;
        fields += int(left.size());
    }
    std::printf("[ table    ] %d windows, %d fields left as they stood\n", dialogs, fields);
}
