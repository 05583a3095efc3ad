// Only the field the keys go to shows a selection, in English and in the
// long test language: the palette window's edits as the project fills them
// and refills them, and every window with committing fields as it opens
// (the pixels of each field are looked at, not only its selected text).
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <string>
#include <vector>

#include "analysis/PaletteForm.h"
#include "device/AutoCalibForm.h"
#include "tests/shell/CommittingWindows.h"
#include "tests/shell/LanguagesFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/Refusals.h"
#include "tests/support/WhenModal.h"

namespace {

bool TakesKeys(QWidget* window, QWidget* field)
{
    QWidget* focus = window->focusWidget();
    return focus && (focus == field || field->isAncestorOf(focus) || focus->isAncestorOf(field));
}

// The window's shown fields with text that paint a selection though the
// keys go elsewhere; looked counts the fields looked at.
std::vector<std::string> SelectedUnfocused(QWidget* window, int& looked)
{
    std::vector<std::string> found;
    for (QLineEdit* e : window->findChildren<QLineEdit*>()) {
        if (e->window() != window || !e->isVisible() || e->text().isEmpty() || TakesKeys(window, e)) continue;
        ++looked;
        if (!e->selectedText().isEmpty() || SelectionPixels(e) > 0)
            found.push_back(window->objectName().toStdString() + "." + e->objectName().toStdString());
    }
    return found;
}

using FieldSelectionTest = InLanguages<WithCommittingWindows<>>;

}  // namespace

TEST_P(FieldSelectionTest, OnlyTheFieldTheKeysGoToShowsASelection)
{
    Start(12);
    ChooseLanguage(GetParam());
    project = OpenSampleAtIR000001();
    ASSERT_TRUE(project);

    // The palette window as the project fills it, and refills it while the
    // user is in a field entered with Tab (selected whole, as it stays).
    MainForm->ViewPaletteParamsItem->trigger();
    PaletteForm->activateWindow();
    ASSERT_TRUE(WaitUntil([] { return QApplication::activeWindow() == PaletteForm; }, 5000));
    project->Refresh(rfAll);
    QApplication::processEvents();
    int looked = 0;
    std::vector<std::string> found = SelectedUnfocused(PaletteForm, looked);
    EXPECT_GE(looked, 2);
    PaletteForm->LimitLowEdit->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(WaitUntil([] { return PaletteForm->LimitLowEdit->hasFocus(); }, 5000));
    PaletteForm->LimitLowEdit->selectAll();
    project->GetSelectedRecord()->ViewParams.LimitLow -= 1.25f;
    project->Refresh(rfAll);
    QApplication::processEvents();
    EXPECT_EQ(PaletteForm->LimitLowEdit->selectedText(), PaletteForm->LimitLowEdit->text())
        << "the refilled focused field lost its whole selection";
    EXPECT_GT(SelectionPixels(PaletteForm->LimitLowEdit), 0);
    for (const std::string& f : SelectedUnfocused(PaletteForm, looked)) found.push_back(f);
    // The keys go to the main window, and the thermogram changes there:
    // the palette window fills the field they left, and shows no selection
    // until they come back.
    QApplication::setActiveWindow(MainForm);
    ASSERT_TRUE(WaitUntil([] { return QApplication::activeWindow() == MainForm; }));
    const QString before = PaletteForm->LimitLowEdit->text();
    project->GetSelectedRecord()->ViewParams.LimitLow += 2.5f;
    project->Refresh(rfAll);
    QApplication::processEvents();
    EXPECT_NE(PaletteForm->LimitLowEdit->text(), before) << "the field was not filled again";
    EXPECT_EQ(PaletteForm->focusWidget(), PaletteForm->LimitLowEdit);
    EXPECT_EQ(SelectionPixels(PaletteForm->LimitLowEdit), 0) << "a window the keys do not go to shows a selection";
    PaletteForm->activateWindow();
    QApplication::setActiveWindow(PaletteForm);
    ASSERT_TRUE(WaitUntil([] { return PaletteForm->LimitLowEdit->hasFocus(); }));
    EXPECT_GT(SelectionPixels(PaletteForm->LimitLowEdit), 0) << "back in the window, the field lost its selection";
    MainForm->ViewPaletteParamsItem->trigger();

    // The windows with committing fields, as the program opens them, and
    // the calibration run's window.
    ScriptedPrinter printer(files.File("page.pdf"));
    int windows = 0;
    for (const CommittingWindow& row : CommittingWindows(printer)) {
        SCOPED_TRACE(row.name);
        if (row.prepare) row.prepare();
        QApplication::processEvents();
        WhenModal(row.form, [&] {
            TForm* form = row.form;
            WaitUntil([form] { return QApplication::activeWindow() == form; }, 5000);
            for (const std::string& f : SelectedUnfocused(form, looked)) found.push_back(f);
            ++windows;
            if (form->Visible()) form->SetModalResult(mrCancel);
        });
        row.open();
        QApplication::processEvents();
    }
    WhenModal(AutoCalibForm, [&] {
        WaitUntil([] { return QApplication::activeWindow() == AutoCalibForm; }, 5000);
        for (const std::string& f : SelectedUnfocused(AutoCalibForm, looked)) found.push_back(f);
        ++windows;
        AutoCalibForm->SetModalResult(mrCancel);
    });
    AutoCalibForm->ShowModal();
    EXPECT_GT(windows, 10);
    EXPECT_GT(looked, 40);
    EXPECT_TRUE(found.empty()) << found.size() << " fields, the first " << found.front();
}

INSTANTIATE_TEST_SUITE_P(Languages, FieldSelectionTest, testing::Values(0, LongLanguage), LanguageName);
