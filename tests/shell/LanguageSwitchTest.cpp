// Switching the language while the program runs: the main window's texts by
// their computed ids, every built window and every project window at once.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

#include <cstring>
#include <set>

#include "analysis/FireCalculateForm.h"
#include "analysis/PaletteForm.h"
#include "analysis/SetDistanceSampleForm.h"
#include "analysis/TrendGraphForm.h"
#include "camera/ChooseUsbDeviceForm.h"
#include "camera/QM2ConnectForm.h"
#include "core/text/NameTables.h"
#include "device/AddBadLineForm.h"
#include "device/AutoCalibForm.h"
#include "device/BadPixelEditForm.h"
#include "device/CPointFromDeviceForm.h"
#include "device/CalibParamsForm.h"
#include "device/CalibPointForm.h"
#include "device/DeviceConfigForm.h"
#include "device/DeviceParamsForm.h"
#include "device/LensEditForm.h"
#include "device/Nuc2PDataForm.h"
#include "device/RangeParamsForm.h"
#include "device/RecalcCalibParamsForm.h"
#include "device/SetFPAForm.h"
#include "platform/forms/QtServices.h"
#include "tests/shell/ShellFixture.h"
#include "shell/FramesRangeForm.h"
#include "shell/MainMenuTable.h"
#include "tools/LanguageFixture.h"

namespace {

// Texts that stay in the first language on purpose.
bool Exempt(const QWidget* top, const QObject* o)
{
    // Qt's own window menus of the project windows: Qt translates them.
    if (qobject_cast<const QAction*>(o) && o->objectName().isEmpty()) return true;
    // Windows without texts of their own.
    if (top == ChooseUsbDeviceForm || top == FramesRangeForm || top == FireCalculateForm) return true;
    for (const QWidget* fixed : std::initializer_list<const QWidget*>{DeviceParamsForm, LensEditForm, RangeParamsForm,
                                                                      DeviceConfigForm, BadPixelEditForm, AddBadLineForm,
                                                                      CalibParamsForm, CalibPointForm, CPointFromDeviceForm,
                                                                      RecalcCalibParamsForm, SetFPAForm, AutoCalibForm,
                                                                      NUC2PDataForm})
        if (top == fixed) return true;
    // The line-length dialog's OK button has no text id.
    if (top == SetDistanceSampleForm && o == SetDistanceSampleForm->OkBtn) return true;
    // A fixed scale mark that reads the same in every language.
    if (top == PaletteForm && o == PaletteForm->Transparency1Label) return true;
    // The splash's comment line follows the state at every showing.
    if (top == AboutForm && o == AboutForm->CommentLabel) return true;
    // The trend graph's camera-temperature labels keep their fixed names.
    if (top == TrendGraphForm && qobject_cast<const QLabel*>(o) && o->parent() == TrendGraphForm->RightServicePanel)
        return true;
    // The camera window's service panels keep design texts the language
    // table does not name yet.
    return top == QM2ConnectForm;
}

// Every text a person can see or hover over, with where it sits.
std::vector<std::pair<std::string, std::string>> VisibleTexts()
{
    std::vector<std::pair<std::string, std::string>> texts;
    QWidget* top = nullptr;
    auto add = [&](const QObject* o, const QString& what, const QString& text) {
        if (text.isEmpty() || Exempt(top, o)) return;
        const QString where = top->objectName() + "/" + o->objectName() + "(" + o->metaObject()->className() + ") " + what;
        texts.emplace_back(where.toStdString(), text.toStdString());
    };
    for (QWidget* window : QApplication::topLevelWidgets()) {
        top = window;
        QList<QWidget*> widgets = top->findChildren<QWidget*>();
        widgets.prepend(top);
        for (QWidget* w : widgets) {
            add(w, "title", w->windowTitle());
            add(w, "hint", w->toolTip());
            add(w, "status", w->statusTip());
            if (auto* b = qobject_cast<QAbstractButton*>(w)) add(w, "text", b->text());
            if (auto* l = qobject_cast<QLabel*>(w)) add(w, "text", l->text());
            if (auto* g = qobject_cast<QGroupBox*>(w)) add(w, "text", g->title());
            if (auto* c = qobject_cast<QComboBox*>(w))
                for (int i = 0; i < c->count(); ++i) add(w, "item", c->itemText(i));
            if (auto* t = qobject_cast<QTabBar*>(w))
                for (int i = 0; i < t->count(); ++i) {
                    add(w, "tab", t->tabText(i));
                    add(w, "tab hint", t->tabToolTip(i));
                }
            if (auto* t = qobject_cast<QTableWidget*>(w))
                for (int r = 0; r < t->rowCount(); ++r)
                    if (QTableWidgetItem* cell = t->item(r, 0)) add(w, "cell", cell->text());
            if (auto* t = qobject_cast<QTreeWidget*>(w))
                for (int c = 0; c < t->columnCount(); ++c) add(w, "header", t->headerItem()->text(c));
        }
        for (QAction* a : top->findChildren<QAction*>()) {
            add(a, "text", a->text());
            add(a, "hint", a->toolTip());
            add(a, "status", a->statusTip());
        }
    }
    return texts;
}

class LanguageSwitchTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        program.Write("lang/QUIRN.lang.src", AddMarkedLanguage(LanguageSource()));
    }

    void SwitchTo(int language)
    {
        QAction item;
        item.setData(language);
        MainForm->OptionsLanguageAnyItemClick(&item);
    }

    // The texts of language 0 that the marked language replaces.
    static std::set<std::string> FirstLanguageTexts()
    {
        std::set<std::string> texts;
        for (int i = 0; i < LanguageList.GetEntryCount(); ++i) {
            const std::string text = LanguageList.GetText(LanguageList.GetEntryId(i), 0);
            if (!text.empty()) texts.insert(text);
        }
        return texts;
    }
};

QString Lang1(int id) { return QString::fromUtf8(LanguageList.GetText(id, 1)); }

// A spy on the language routines that leaves with its form.
struct LanguageSpy {
    TForm form;
    int calls = 0;
    explicit LanguageSpy(LanguageWindow slot) { WindowRegistry.SetLanguageWindow(slot, &form, [this] { ++calls; }); }
};

}  // namespace

TEST_F(LanguageSwitchTest, MainWindowTextsComeFromTheirComputedIds)
{
    Start(12);
    SwitchTo(1);
    EXPECT_EQ(Preferences.Language, 1);
    EXPECT_EQ(MainForm->Submenu("FileItem")->menuAction()->text(), Lang1(101001));
    EXPECT_EQ(MainForm->Submenu("FileItem")->menuAction()->statusTip(), Lang1(101002));
    EXPECT_EQ(MainForm->ToolButton("FileNewBtn")->toolTip(), Lang1(101104));
    EXPECT_EQ(MainForm->ToolButton("AreasAddPolygonBtn")->toolTip(), Lang1(106474));
    EXPECT_EQ(MainForm->ToolButton("AreasCalibrateBtn")->toolTip(), Lang1(106503));
    EXPECT_EQ(MainForm->MenuItem("ServiceImageCopyCalibItem")->text(), Lang1(113121));
    EXPECT_EQ(MainForm->MenuItem("ServiceImageCopyCalibItem")->statusTip(), Lang1(113121));
    EXPECT_EQ(MainForm->MenuItem("OptionsShowDistUnit4Item")->text(), "in. " + Lang1(108541));
    EXPECT_EQ(MainForm->MenuItem("OptionsShowUnit1Item")->text(), QString::fromUtf8("°C ") + Lang1(108411));
    EXPECT_EQ(QString::fromStdString(MainForm->ConfigOpenDialog.Filter), Lang1(122617));
    EXPECT_EQ(QString::fromStdString(MainForm->OpenDialog.Title), Lang1(122107));
    // The language's item is ticked.
    const QList<QAction*> languages = MainForm->Submenu("OptionsLanguageItem")->actions();
    ASSERT_EQ(languages.size(), 2);
    EXPECT_FALSE(languages[0]->isChecked());
    EXPECT_TRUE(languages[1]->isChecked());
}

TEST_F(LanguageSwitchTest, EveryWindowFollowsAtOnceAndLaterProjectWindowsToo)
{
    Start(12);
    MainForm->FileNewItemClick();
    MainForm->FileNewItemClick();
    ASSERT_EQ(MainForm->ProjectWindows().size(), 2u);
    const std::set<std::string> first = FirstLanguageTexts();
    // One line per text, so a failure lists every one of them.
    auto leftovers = [&] {
        std::string found;
        for (const auto& [where, text] : VisibleTexts())
            if (first.count(text)) found += where + ": " + text + "\n";
        return found;
    };
    ASSERT_FALSE(leftovers().empty());
    SwitchTo(1);
    EXPECT_EQ(leftovers(), "");

    MainForm->FileNewItemClick();
    ASSERT_EQ(MainForm->ProjectWindows().size(), 3u);
    TMDIChild* later = MainForm->ProjectWindows().back();
    later->show();
    EXPECT_EQ(leftovers(), "");
    int marked = 0;
    for (QAction* a : later->findChildren<QAction*>())
        if (a->text().startsWith(SecondLanguageMark)) ++marked;
    EXPECT_GT(marked, 10);
}

// Texts shown outside the windows' language routines follow the switch too:
// the Service menu's own items, the camera window's status line (before the
// link's next event) and the buttons of a message box, answered by a click.
TEST_F(LanguageSwitchTest, ServiceItemsStatusLineAndMessageBoxButtonsFollow)
{
    Start(12);
    QM2ConnectForm->ShowStatusText(5510019, StatusBlack);
    SwitchTo(1);
    for (const char* name : {"ServiceUseDefaultSettingsItem", "savepalettestobitmaps1"})
        EXPECT_TRUE(MainForm->MenuItem(name)->text().startsWith(SecondLanguageMark))
            << name << ": " << MainForm->MenuItem(name)->text().toStdString();
    EXPECT_EQ(QM2ConnectForm->StatusLabel->text(), Lang1(5510019));

    QtMessageService boxes;
    Services().SetMessages(&boxes);
    std::vector<std::string> buttons;
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        for (QAbstractButton* b : box->buttons()) buttons.push_back(b->text().toStdString());
        QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
    });
    answerer.start(5);
    const int answer = Services().Messages().MessageBox("?", "QUIRN", MB_YESNO | MB_ICONQUESTION);
    answerer.stop();
    Services().SetMessages(&services);
    EXPECT_EQ(answer, IDNO);
    const std::set<std::string> shown(buttons.begin(), buttons.end());
    EXPECT_EQ(shown, (std::set<std::string>{Lang1(124021).toStdString(), Lang1(124031).toStdString()}));
}

TEST_F(LanguageSwitchTest, LanguagesOutsideTheFileAndNoLanguageChangeNothing)
{
    // Three languages: an item tagged 3 is one past the last.
    program.Write("lang/QUIRN.lang.src", AddMarkedLanguage(AddMarkedLanguage(LanguageSource()), "Third"));
    Start(12);
    ASSERT_EQ(LanguageList.GetLangCount(), 3);
    SwitchTo(1);
    const auto before = VisibleTexts();
    SwitchTo(3);
    SwitchTo(-1);
    EXPECT_EQ(Preferences.Language, 1);
    EXPECT_EQ(VisibleTexts(), before);

    // No language at all: not even the name tables or the windows' routines run.
    Preferences.Language = -1;
    std::strcpy(AreaKindNames[0], "untouched");
    LanguageSpy spy(LanguageWindow::Histogram);
    MainForm->ApplyLanguage();
    EXPECT_STREQ(AreaKindNames[0], "untouched");
    EXPECT_EQ(spy.calls, 0);
    EXPECT_EQ(VisibleTexts(), before);
    Preferences.Language = 0;
    MainForm->ApplyLanguage();
    EXPECT_EQ(spy.calls, 1);
}
