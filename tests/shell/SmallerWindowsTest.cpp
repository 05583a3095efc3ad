// Windows met through their gestures in English and in the long test
// language, each opened twice: the password dialog of Security > Password
// in its modes, the project summary, the camera window on a screen of
// 1024 x 768, and the texts of the menus and the palette window. What is
// checked is what the user sees: every caption whole in its control, the
// controls inside the window and clear of each other.
#include <QAbstractButton>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>

#include <string>
#include <vector>

#include "analysis/PaletteForm.h"
#include "camera/QM2ConnectForm.h"
#include "shell/MainMenuTable.h"
#include "shell/PasswordForm.h"
#include "shell/SecurityForm.h"
#include "tests/shell/LanguagesFixture.h"
#include "tests/support/CaptionCheck.h"
#include "tests/support/WhenModal.h"

namespace {

class SmallerWindowsTest : public InLanguages<> {
protected:
    void StartIn()
    {
        Start(12);
        ChooseLanguage(GetParam());
    }

    static void ExpectWhole(QWidget& window, const std::string& what)
    {
        for (const std::string& line : CaptionCheck::CutCaptions(window)) ADD_FAILURE() << what << ": " << line;
    }
};

// A word of letters with nothing outside ASCII: in the long language it
// was never looked up. A single letter is a sign ("A" for automatic).
bool EnglishLeft(const QString& text)
{
    int letters = 0;
    for (QChar c : text) {
        if (c.unicode() > 127) return false;
        letters += std::isalpha(c.unicode()) ? 1 : 0;
    }
    return letters > 1;
}

// Where a control lies in its window's client area.
QRect InWindow(const QWidget* control)
{
    return QRect(control->mapTo(control->window(), QPoint(0, 0)), control->size());
}

}  // namespace

// OK in Security > Application > Level with no password set asks for a
// new one and its confirmation; Security > Application > Change password,
// with one set, also for the current one. Each label shows whole left of
// its edit, in a window inside the work area.
TEST_P(SmallerWindowsTest, PasswordDialogShowsEachLabelWholeBesideItsEdit)
{
    StartIn();
    int seen = 0;
    for (int opening = 0; opening < 4; ++opening) {
        if (opening == 2) ASSERT_TRUE(Preferences.SecurityPrefs.HasPassword());
        const int rows = opening < 2 ? 2 : 3;
        QAction* item = MainForm->MenuItem(rows == 2 ? "SecurityApplicationLevelItem" : "SecurityApplicationPasswordItem");
        ASSERT_TRUE(item && item->isEnabled());
        if (rows == 2)
            WhenModal(SecurityForm, [] {
                // The password dialog closed unanswered leaves this one open.
                SecurityForm->OkBtn->click();
                if (SecurityForm->Modal()) SecurityForm->Close();
            });
        SCOPED_TRACE((rows == 2 ? "set, opening " : "change, opening ") + std::to_string(opening % 2 + 1));
        WhenModal(PasswordForm, [&] {
            TPasswordForm* f = PasswordForm;
            // The second Set password sets one, as the user does.
            const bool set = opening == 1;
            ++seen;
            ExpectWhole(*f, f->Caption());
            const QLabel* labels[3] = {f->Pass1Label, f->Pass2Label, f->Pass3Label};
            const QLineEdit* edits[3] = {f->Pass1Edit, f->Pass2Edit, f->Pass3Edit};
            for (int row = 0; row < rows; ++row) {
                EXPECT_FALSE(labels[row]->text().isEmpty()) << row;
                const QRect label = InWindow(labels[row]), edit = InWindow(edits[row]);
                EXPECT_LE(labels[row]->fontMetrics().horizontalAdvance(labels[row]->text()), labels[row]->width())
                    << labels[row]->text().toStdString();
                EXPECT_FALSE(label.intersects(edit)) << labels[row]->text().toStdString();
                EXPECT_TRUE(f->rect().contains(label) && f->rect().contains(edit)) << labels[row]->text().toStdString();
            }
            const QRect work = f->screen()->availableGeometry();
            EXPECT_TRUE(work.contains(FrameGeometry(f)));
            if (!set) {
                f->Close();
                return;
            }
            f->Pass1Edit->setText("secret1");
            f->Pass2Edit->setText("secret1");
            f->PassEditEnter(f->Pass2Edit);
        });
        item->trigger();
        QApplication::processEvents();
    }
    EXPECT_EQ(seen, 4);
}

// The project window's summary, in two windows of the sample project: each
// row's name whole in its column, and the values' column still shown.
TEST_P(SmallerWindowsTest, ProjectSummaryShowsEveryNameWhole)
{
    StartIn();
    for (const char* file : {"first.vpr", "second.vpr"}) {
        SCOPED_TRACE(file);
        TMDIChild* window = OpenSample(file);
        ASSERT_TRUE(window);
        window->TreeView->setCurrentItem(window->TreeView->First());
        QApplication::processEvents();
        ASSERT_EQ(window->Notebook->currentWidget(), window->ProjectPage);
        QTableWidget* grid = window->ProjectStringGrid;
        // The cell draws its text inside these margins and the grid's line.
        const int margins = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1) + 1;
        for (int row = 0; row < grid->rowCount(); ++row) {
            const QString name = grid->item(row, 0)->text();
            ASSERT_FALSE(name.isEmpty()) << row;
            EXPECT_LE(grid->fontMetrics().horizontalAdvance(name) + margins, grid->columnWidth(0))
                << name.toStdString();
        }
        EXPECT_LT(grid->columnWidth(0) + 40, grid->viewport()->width());
    }
}

// Devices > Camera on a screen of 1024 x 768, opened twice: the window fits
// the work area with no scroll bar, and every control of its groups lies
// inside it, the groups clear of each other and their captions whole.
TEST_P(SmallerWindowsTest, CameraWindowFitsASmallScreenWithEveryCommandReachable)
{
    services.Screen = TPoint(1024, 768);
    StartIn();
    TQM2ConnectForm* camera = QM2ConnectForm;
    QAction* item = MainForm->DeviceQM2WindowItem;
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE("opening " + std::to_string(opening));
        item->trigger();
        ASSERT_TRUE(camera->Visible());
        QApplication::processEvents();
        EXPECT_LE(FrameGeometry(camera).width(), 1024);
        auto* scroll = camera->findChild<QScrollBar*>("PanelScrollBar");
        ASSERT_TRUE(scroll);
        EXPECT_FALSE(scroll->isVisible()) << "the window scrolls " << scroll->maximum() << " pixels";
        const std::vector<QGroupBox*> groups = {camera->MeasureGroupBox, camera->ParamsGroupBox,
                                                camera->CameraGroupBox,  camera->LampsGroupBox,
                                                camera->ExternalGroupBox, camera->ConnectionGroupBox,
                                                camera->DeviceGroupBox,  camera->RecordingGroupBox};
        for (std::size_t i = 0; i < groups.size(); ++i) {
            const std::string name = groups[i]->objectName().toStdString();
            EXPECT_TRUE(camera->rect().contains(InWindow(groups[i]))) << name << " reaches past the window's edge";
            for (std::size_t k = i + 1; k < groups.size(); ++k)
                EXPECT_FALSE(groups[i]->geometry().intersects(groups[k]->geometry()))
                    << name << " over " << groups[k]->objectName().toStdString();
            for (QWidget* control : groups[i]->findChildren<QWidget*>())
                if (control->isVisibleTo(camera) && control->focusPolicy() != Qt::NoFocus)
                    EXPECT_TRUE(camera->rect().contains(InWindow(control)))
                        << control->objectName().toStdString() << " of " << name << " lies past the window's edge";
        }
        ExpectWhole(*camera, "the camera window");
        item->trigger();
        ASSERT_FALSE(camera->Visible());
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, SmallerWindowsTest, testing::Values(0, LongLanguage), LanguageName);

// In the long language no item of the main menu and no caption of the
// palette window is left in English: each comes from the language file.
TEST_F(ShellTest, MenusAndThePaletteWindowTakeTheirTextsFromTheLanguage)
{
    program.Write("lang/QUIRN.lang.src", LongLanguageSource());
    Start(12);
    MainForm->Submenu("OptionsLanguageItem")->actions().at(LongLanguage)->trigger();
    ASSERT_EQ(Preferences.Language, LongLanguage);
    for (const MainItemDef& def : MainMenuItems()) {
        if (def.Place != MainPlace::Menu || !*def.Name || !def.Caption || !*def.Caption) continue;
        QAction* action = MainForm->MenuItem(def.Name);
        ASSERT_TRUE(action) << def.Name;
        EXPECT_FALSE(EnglishLeft(action->text())) << def.Name << " \"" << action->text().toStdString() << "\"";
    }
    for (int opening = 1; opening <= 2; ++opening) {
        MainForm->ViewPaletteParamsItem->trigger();
        ASSERT_TRUE(PaletteForm->Visible());
        for (QWidget* w : PaletteForm->findChildren<QWidget*>()) {
            const QString text = w->property("text").toString();
            const bool caption = qobject_cast<QAbstractButton*>(w) || qobject_cast<QGroupBox*>(w) ||
                                 (qobject_cast<QLabel*>(w) && static_cast<QLabel*>(w)->frameShape() == QFrame::NoFrame);
            if (caption && w->isVisibleTo(PaletteForm))
                EXPECT_FALSE(EnglishLeft(text)) << w->objectName().toStdString() << " \"" << text.toStdString() << "\"";
        }
        MainForm->ViewPaletteParamsItem->trigger();
    }
}

