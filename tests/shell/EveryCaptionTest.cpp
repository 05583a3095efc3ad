// Every window of the program, shown in English and in the long test
// language as it opens and on each of the pages it turns, while a project
// window holds a thermogram with a photo and its areas selected, and a
// project window on each of its pages: every label, button, group and title
// shows its caption whole. The camera window is seen in both of its views.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <set>

#include "analysis/EditAreaForm.h"
#include "analysis/MeasureForm.h"
#include "analysis/SelectAreaForm.h"
#include "analysis/ShowParamsForm.h"
#include "camera/QM2ConnectForm.h"
#include "core/records/QuirnRecord.h"
#include "tests/shell/LanguagesFixture.h"
#include "tests/support/CaptionCheck.h"

namespace {

std::string Named(const TForm* form, std::size_t place)
{
    return "window " + std::to_string(place) + " \"" + form->Caption() + "\"";
}

class EveryCaptionTest : public InLanguages<> {
protected:
    using InLanguages::ChooseLanguage;
    void ChooseLanguage() { ChooseLanguage(GetParam()); }
};

using CaptionFitTest = EveryCaptionTest;

}  // namespace

TEST_P(EveryCaptionTest, EveryWindowShowsEveryCaptionWhole)
{
    Start(12);
    ChooseLanguage();
    const std::vector<TForm*> forms = Application->Forms();
    // The windows of the fixed creation order, the main window first.
    ASSERT_EQ(forms.size(), 68u);
    // The still thermogram, its photo and areas, the rectangle selected.
    TMDIChild* window = OpenSampleAtIR000001();
    ASSERT_TRUE(window);
    VQuirnRecord* record = window->GetSelectedRecord();
    ASSERT_TRUE(record && record->Foto.HasData());
    ASSERT_GT(record->Areas.Count, 1);
    ASSERT_EQ(record->Areas.Selected, 0);
    window->Refresh(rfRefreshAll);
    QApplication::processEvents();

    int seen = 0;
    for (std::size_t i = 0; i < forms.size(); ++i) {
        TForm* form = forms[i];
        const bool shown = form->Visible();
        if (!shown) form->Show();
        QApplication::processEvents();
        ++seen;
        // The area editor sizes itself for each kind of area: its pages are
        // turned through its kind list, as the user turns them.
        if (form == EditAreaForm) {
            QComboBox* kinds = EditAreaForm->AreaTypeCB;
            ASSERT_TRUE(kinds->isEnabled());
            kinds->setFocus();
            QTest::keyClick(kinds, Qt::Key_Home);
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
        // The camera window's service column, opened with its ">>" button.
        if (form == QM2ConnectForm) {
            QPushButton* service = QM2ConnectForm->ConnServiceBtn;
            QTest::mouseClick(service, Qt::LeftButton, {}, service->rect().center());
            QApplication::processEvents();
            EXPECT_TRUE(QM2ConnectForm->ServiceView);
            ++seen;
            for (const std::string& line : CaptionCheck::CutCaptions(*form))
                ADD_FAILURE() << Named(form, i + 1) << " with its service column: " << line;
            QTest::mouseClick(service, Qt::LeftButton, {}, service->rect().center());
        }
        if (!shown) form->Hide();
    }

    // The project window on each of its pages.
    std::set<QWidget*> pages;
    for (TTreeNode* n = window->TreeView->First(); n; n = TProjectTree::Next(n)) {
        window->TreeView->setCurrentItem(n);
        QApplication::processEvents();
        if (!pages.insert(window->Notebook->currentWidget()).second) continue;
        for (const std::string& line : CaptionCheck::CutCaptions(*window))
            ADD_FAILURE() << "project window, item \"" << NodeText(n).toStdString() << "\": " << line;
    }
    EXPECT_EQ(pages.size(), 6u);
    seen += int(pages.size());
    std::printf("%s: %d windows and views, %zu project window pages among them\n", GetParam() ? "Long" : "English",
                seen, pages.size());
}

// Windows grown for the long language get their planned sizes back in
// English: the tool windows the table found cut, with their controls.
TEST_F(CaptionFitTest, WindowsGrowForLongerCaptionsAndShrinkBackInEnglish)
{
    Start(12);
    for (TForm* form : {static_cast<TForm*>(SelectAreaForm), static_cast<TForm*>(ShowParamsForm),
                        static_cast<TForm*>(MeasureForm)})
        form->Show();
    QApplication::processEvents();
    struct Seen {
        QWidget* widget;
        QRect english;
    };
    std::vector<Seen> seen;
    for (QWidget* w : std::initializer_list<QWidget*>{SelectAreaForm, SelectAreaForm->EmisLabel, SelectAreaForm->TMinPanel,
                                                      ShowParamsForm, ShowParamsForm->ZDescLabel, ShowParamsForm->CenterBtn,
                                                      ShowParamsForm->AreaBtn, MeasureForm})
        seen.push_back({w, w->geometry()});
    ChooseLanguage(LongLanguage);
    QApplication::processEvents();
    // Only widths change; where the windows stand is the placement's.
    for (const Seen& s : seen) {
        if (!s.widget->isWindow()) {
            EXPECT_EQ(s.widget->y(), s.english.y()) << s.widget->objectName().toStdString();
        }
        EXPECT_EQ(s.widget->height(), s.english.height()) << s.widget->objectName().toStdString();
    }
    EXPECT_GT(SelectAreaForm->width(), seen[0].english.width());
    EXPECT_GT(SelectAreaForm->EmisLabel->width(), seen[1].english.width());
    // The second value column moves right as far as the widest caption of
    // each caption column left of it grew.
    const TSelectAreaForm* areas = SelectAreaForm;
    const int first = std::max({areas->EmisLabel->width(), areas->PerimLabel->width(), areas->AreaLabel->width()});
    const int second = std::max({areas->TMinLabel->width(), areas->TMaxLabel->width(), areas->TAvgLabel->width()});
    EXPECT_GT(second, 64);
    EXPECT_EQ(areas->TMinPanel->x() - seen[2].english.x(), first - 64 + second - 64);
    EXPECT_GT(ShowParamsForm->width(), seen[3].english.width());
    EXPECT_GT(ShowParamsForm->AreaBtn->x(), seen[6].english.x());
    EXPECT_GT(MeasureForm->width(), seen[7].english.width());
    for (TForm* form : {static_cast<TForm*>(SelectAreaForm), static_cast<TForm*>(ShowParamsForm),
                        static_cast<TForm*>(MeasureForm)})
        for (const std::string& line : CaptionCheck::CutCaptions(*form)) ADD_FAILURE() << form->Caption() << ": " << line;

    ChooseLanguage(0);
    QApplication::processEvents();
    for (const Seen& s : seen)
        EXPECT_EQ(s.widget->isWindow() ? QRect(s.english.topLeft(), s.widget->size()) : s.widget->geometry(), s.english)
            << s.widget->objectName().toStdString();
    EXPECT_EQ(SelectAreaForm->minimumSize(), SelectAreaForm->maximumSize());
}

INSTANTIATE_TEST_SUITE_P(Languages, EveryCaptionTest, testing::Values(0, LongLanguage),
                         LanguageName);
