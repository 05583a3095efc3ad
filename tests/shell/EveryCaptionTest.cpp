// Every window of the program, shown in English as it opens and on each of
// the pages it turns, and a project window on each of its pages: every
// label, button, group and title shows its caption whole.
#include <QApplication>
#include <QComboBox>
#include <QStackedWidget>
#include <QTest>

#include <set>

#include "analysis/EditAreaForm.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/CaptionCheck.h"

namespace {

std::string Named(const TForm* form, std::size_t place)
{
    return "window " + std::to_string(place) + " \"" + form->Caption() + "\"";
}

}  // namespace

TEST_F(ShellTest, EveryWindowShowsEveryCaptionWhole)
{
    Start(12);
    const std::vector<TForm*> forms = Application->Forms();
    // The windows of the fixed creation order, the main window first.
    ASSERT_EQ(forms.size(), 68u);
    for (std::size_t i = 0; i < forms.size(); ++i) {
        TForm* form = forms[i];
        const bool shown = form->Visible();
        if (!shown) form->Show();
        QApplication::processEvents();
        // The area editor sizes itself for each kind of area: its pages are
        // turned through its kind list, as the user turns them.
        if (form == EditAreaForm) {
            QComboBox* kinds = EditAreaForm->AreaTypeCB;
            ASSERT_TRUE(kinds->isEnabled());
            kinds->setFocus();
            for (int kind = 0; kind < kinds->count(); ++kind) {
                if (kind > 0) QTest::keyClick(kinds, Qt::Key_Down);
                ASSERT_EQ(EditAreaForm->Notebook->currentIndex(), kind);
                for (const std::string& line : CaptionCheck::CutCaptions(*form, false))
                    ADD_FAILURE() << Named(form, i + 1) << ", " << kinds->currentText().toStdString() << ": " << line;
            }
        } else {
            for (const std::string& line : CaptionCheck::CutCaptions(*form))
                ADD_FAILURE() << Named(form, i + 1) << ": " << line;
        }
        if (!shown) form->Hide();
    }

    // The project window, created with each project, on each of its pages.
    TMDIChild* window = OpenSample();
    ASSERT_TRUE(window);
    std::set<QWidget*> pages;
    for (TTreeNode* n = window->TreeView->First(); n; n = TProjectTree::Next(n)) {
        window->TreeView->setCurrentItem(n);
        QApplication::processEvents();
        if (!pages.insert(window->Notebook->currentWidget()).second) continue;
        for (const std::string& line : CaptionCheck::CutCaptions(*window))
            ADD_FAILURE() << "project window, item \"" << n->text(0).toStdString() << "\": " << line;
    }
    EXPECT_EQ(pages.size(), 6u);
}
