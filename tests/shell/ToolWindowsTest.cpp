// The tool windows inside the program: created at start-up, shown and
// hidden from the View menu, following the active project window; the
// voice-memo panel played on by the global timer.
#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QScreen>
#include <QTest>

#include "analysis/FotoPreviewForm.h"
#include "analysis/GetTempForm.h"
#include "analysis/PaletteForm.h"
#include "analysis/SetDistanceSampleForm.h"
#include "analysis/ShowParamsForm.h"
#include "analysis/VoiceMemoForm.h"
#include "camera/CameraWindowPlace.h"
#include "camera/QM2ConnectForm.h"
#include "core/records/QuirnRecord.h"
#include "platform/forms/StatusBar.h"
#include "tests/shell/LanguagesFixture.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/CaptionCheck.h"
#include "tests/support/EventLoop.h"

TEST_F(ShellTest, VoiceMemoPanelFollowsTheActiveWindowAndTheGlobalTimer)
{
    Start(12);
    ASSERT_TRUE(VoiceMemoForm);
    EXPECT_EQ(WindowRegistry.LayoutWindow(7), VoiceMemoForm);
    EXPECT_EQ(MainForm->ViewVoiceMemoItem->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F7));
    EXPECT_EQ(MainForm->ViewVoiceMemoItem->text().toStdString(), LanguageText(103471));
    EXPECT_EQ(VoiceMemoForm->Caption(), LanguageText(5900005));

    MainForm->ViewVoiceMemoItem->trigger();
    EXPECT_TRUE(VoiceMemoForm->Visible());
    EXPECT_TRUE(MainForm->ViewVoiceMemoItem->isChecked());

    TMDIChild* window = OpenSampleAtIR000001();
    ASSERT_TRUE(window);
    ASSERT_TRUE(window->GetSelectedRecord());
    EXPECT_EQ(VoiceMemoForm->Child, window);
    EXPECT_EQ(VoiceMemoForm->AudioLabel->text().toStdString(), "0:01.2");

    VoiceMemoForm->PlayBtnClick();
    ASSERT_TRUE(VoiceMemoForm->Player.IsPlaying());
    services.Clock.Advance(1300);
    services.Ticks.Run(1);
    EXPECT_FALSE(VoiceMemoForm->Player.IsPlaying()) << "the global timer's tick closed the played sound";

    // The last project window gone, the panel is empty and holds nothing.
    window->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_FALSE(MainForm->ActiveProjectWindow());
    EXPECT_FALSE(VoiceMemoForm->Child);
    EXPECT_FALSE(VoiceMemoForm->RecordSelected);
    EXPECT_EQ(VoiceMemoForm->AudioLabel->text().toStdString(), "");

    // The close box only hides it, and the menu follows.
    VoiceMemoForm->Close();
    EXPECT_FALSE(VoiceMemoForm->Visible());
    EXPECT_FALSE(MainForm->ViewVoiceMemoItem->isChecked());
}

TEST_F(ShellTest, PaletteAndImageViewFromTheViewMenu)
{
    Start(12);
    ASSERT_TRUE(PaletteForm && ShowParamsForm && GetTempForm && SetDistanceSampleForm);
    EXPECT_EQ(WindowRegistry.LayoutWindow(1), PaletteForm);
    EXPECT_EQ(WindowRegistry.LayoutWindow(3), ShowParamsForm);
    EXPECT_TRUE(WindowRegistry.Main.LineLength);
    EXPECT_EQ(MainForm->ViewPaletteParamsItem->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F1));
    EXPECT_EQ(MainForm->ViewShowParamsItem->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F3));
    EXPECT_EQ(MainForm->ViewPaletteParamsItem->text().toStdString(), LanguageText(103101));
    EXPECT_EQ(PaletteForm->Caption(), LanguageText(900005));
    EXPECT_EQ(ShowParamsForm->Caption(), LanguageText(1100005));

    for (QAction* item : {MainForm->ViewPaletteParamsItem, MainForm->ViewShowParamsItem}) {
        item->trigger();
        EXPECT_TRUE(item->isChecked());
    }
    EXPECT_TRUE(PaletteForm->Visible());
    EXPECT_TRUE(ShowParamsForm->Visible());

    TMDIChild* window = OpenSampleAtIR000001();
    ASSERT_TRUE(window);
    EXPECT_EQ(ShowParamsForm->Child, window);
    EXPECT_EQ(ShowParamsForm->ZoomLabel->text().toStdString(), "100%");
    EXPECT_TRUE(PaletteForm->InfraredRB->isEnabled());

    window->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_FALSE(ShowParamsForm->Child);
    EXPECT_FALSE(PaletteForm->InfraredRB->isEnabled());

    // The close box only hides; the item follows.
    PaletteForm->Close();
    EXPECT_FALSE(PaletteForm->Visible());
    EXPECT_FALSE(MainForm->ViewPaletteParamsItem->isChecked());
    MainForm->ViewShowParamsItem->trigger();
    EXPECT_FALSE(ShowParamsForm->Visible());
}

TEST_F(ShellTest, ToolWindowsFollowASwitchOfProjectWindowAndEmptyForANote)
{
    Start(12);
    MainForm->ViewPaletteParamsItem->trigger();
    MainForm->ViewShowParamsItem->trigger();
    std::vector<TMDIChild*> windows;
    for (const char* name : {"a.vpr", "b.vpr"}) {
        TMDIChild* window = OpenSampleAtIR000001(name);
        ASSERT_TRUE(window);
        ASSERT_TRUE(window->GetSelectedRecord());
        windows.push_back(window);
    }
    // The second window shows another palette at another zoom.
    windows[1]->GetSelectedRecord()->ViewParams.PaletteId = 2;
    windows[1]->ZoomState.Zoom = 400;

    // Each switch shows the active window's settings with no click in a tool window.
    for (int i : {0, 1, 0, 1}) {
        MainForm->ClientArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(windows[i]->parentWidget()));
        QApplication::processEvents();
        ASSERT_EQ(MainForm->ActiveProjectWindow(), windows[i]);
        EXPECT_EQ(ShowParamsForm->Child, windows[i]);
        EXPECT_EQ(ShowParamsForm->ZoomLabel->text().toStdString(), i ? "400%" : "100%");
        EXPECT_EQ(PaletteForm->PaletteLabel->text().toStdString(), i ? "2" : "1");
    }

    // A note selected: both windows empty at once, and still shown.
    for (TTreeNode* n = windows[1]->TreeView->First(); n; n = TProjectTree::Next(n))
        if (n->Record() && n->Record()->Info.Name.Text() == "Inspection notes") windows[1]->TreeView->setCurrentItem(n);
    QApplication::processEvents();
    ASSERT_FALSE(windows[1]->GetSelectedRecord());
    EXPECT_EQ(ShowParamsForm->ZoomLabel->text().toStdString(), "---");
    EXPECT_EQ(PaletteForm->PaletteLabel->text().toStdString(), "");
    EXPECT_FALSE(PaletteForm->InfraredRB->isEnabled());
    EXPECT_TRUE(PaletteForm->Visible());
    EXPECT_TRUE(ShowParamsForm->Visible());
}

// At a first start (no stored layout) Ctrl+F1 shows the palette window in
// its place along the screen's right edge, not over a project window's tree
// at the left; the voice memo window is wide enough to show its caption.
TEST_F(ShellTest, FirstStartPlacesToolWindowsAlongTheRightEdgeWithTheirCaptionsWhole)
{
    Start(12);
    MainForm->activateWindow();
    ASSERT_TRUE(WaitUntil([] { return QApplication::activeWindow() == MainForm; }));
    QTest::keyClick(MainForm, Qt::Key_F1, Qt::ControlModifier);
    ASSERT_TRUE(PaletteForm->Visible());
    // Kept on the screen the window shows on, which may be smaller than the
    // one the layout was made for.
    const QRect work = PaletteForm->screen()->availableGeometry();
    const TRect palette = PaletteForm->BoundsRect();
    EXPECT_GT(palette.left, work.left() + work.width() / 2);
    EXPECT_LE(palette.right, work.left() + work.width());
    // The title bar holds the caption beside its buttons.
    EXPECT_GE(VoiceMemoForm->width(),
              VoiceMemoForm->fontMetrics().horizontalAdvance(VoiceMemoForm->windowTitle()) + 60);
}

// A tool window the window manager puts past the work area's edge (its own
// placement at mapping, or a late answer to an earlier move) comes back
// inside it: the tool windows shown with their keys on 1024 x 768, then
// the photo window moved to where such an answer left it.
TEST_F(ShellTest, ToolWindowMovedPastTheWorkAreaComesBackInside)
{
    services.Screen = TPoint(1024, 768);
    Start(12);
    MainForm->activateWindow();
    ASSERT_TRUE(WaitUntil([] { return QApplication::activeWindow() == MainForm; }));
    for (int entry = 1; entry <= 7; ++entry) {
        QTest::keyClick(MainForm, Qt::Key(Qt::Key_F1 + entry - 1), Qt::ControlModifier);
        TForm* tool = WindowRegistry.LayoutWindow(entry);
        ASSERT_TRUE(tool && tool->Visible());
        // Mapped and placed: the start's plan is done with it.
        ASSERT_TRUE(WaitUntil([tool] { return tool->windowHandle() && tool->windowHandle()->isExposed(); }));
    }
    Pump(100);

    FotoPreviewForm->move(992, 665);
    const TRect area(0, 0, 1024, 768);
    EXPECT_TRUE(WaitUntil([&area] {
        const TRect r = FotoPreviewForm->BoundsRect();
        return r.left >= area.left && r.top >= area.top && r.right <= area.right && r.bottom <= area.bottom;
    })) << "left at " << FotoPreviewForm->BoundsRect().left << "," << FotoPreviewForm->BoundsRect().top;
}

// The window manager answers the program's moves late and out of order: a
// tool window the program placed twice may first come back to the earlier
// place. That is no move of the user's, and the window goes on to the later
// place (a place the program never asked for is the user's: see
// ToolWindowsKeepOffTheMainWindowsBarsOnEveryRoad).
TEST_F(ShellTest, ALateAnswerToAnEarlierMoveIsNoUserMove)
{
    services.Screen = TPoint(1024, 768);
    Start(12);
    QAction* arrange = MainForm->MenuItem("ViewArangeWindowsItem");
    arrange->trigger();
    Pump(50);
    std::vector<TRect> first;
    for (int entry = 1; entry <= 7; ++entry) first.push_back(WindowRegistry.LayoutWindow(entry)->BoundsRect());
    services.Screen = TPoint(1280, 800);
    arrange->trigger();
    Pump(50);
    auto overlap = [](const TRect& a, const TRect& b) {
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    };
    const TRect bars(0, 0, 1280, MainBarsBottom(MainForm));
    // Clear of the other windows' later places and of the menus.
    auto clear = [&](int entry, const TRect& r) {
        for (int other = 1; other <= 7; ++other)
            if (other != entry && overlap(r, WindowRegistry.LayoutWindow(other)->BoundsRect())) return false;
        return !overlap(r, bars);
    };
    int moved = 0;
    for (int entry = 1; entry <= 7; ++entry) {
        TForm* tool = WindowRegistry.LayoutWindow(entry);
        const TRect earlier = first[std::size_t(entry - 1)], later = tool->BoundsRect();
        if (earlier == later || !clear(entry, earlier)) continue;
        ++moved;
        SCOPED_TRACE(tool->Caption());
        tool->SetBounds(earlier);
        Pump(50);
        EXPECT_EQ(tool->BoundsRect(), later) << "left at " << tool->BoundsRect().left << "," << tool->BoundsRect().top;
    }
    EXPECT_GT(moved, 0);
}

// The main window minimised from outside (a task bar, the window manager's
// key) while a tool window is active: the program goes away whole and comes
// back with every tool window shown, a maximised one still maximised, each
// ticked in the View menu; so too with the camera window active. Only from
// the camera window's own minimise button does it go alone.
TEST_F(ShellTest, TheProgramMinimisedWithAToolWindowActiveComesBackWhole)
{
    Start(12);
    MainForm->MenuItem("ViewFotoPreviewItem")->trigger();
    MainForm->ViewVoiceMemoItem->trigger();
    FotoPreviewForm->showMaximized();
    QApplication::processEvents();
    ASSERT_TRUE(FotoPreviewForm->isMaximized());
    for (TForm* active : std::initializer_list<TForm*>{FotoPreviewForm, VoiceMemoForm}) {
        SCOPED_TRACE(active->Caption());
        active->activateWindow();
        ASSERT_TRUE(WaitUntil([active] { return QApplication::activeWindow() == active; }));
        MainForm->showMinimized();
        QApplication::processEvents();
        EXPECT_TRUE(MainForm->isMinimized());
        MainForm->BringBack();
        QApplication::processEvents();
        EXPECT_FALSE(MainForm->isMinimized());
        EXPECT_TRUE(FotoPreviewForm->Visible());
        EXPECT_TRUE(FotoPreviewForm->isMaximized());
        EXPECT_TRUE(VoiceMemoForm->Visible());
        EXPECT_TRUE(MainForm->MenuItem("ViewFotoPreviewItem")->isChecked());
        EXPECT_TRUE(MainForm->ViewVoiceMemoItem->isChecked());
    }

    // The camera window active: a task bar (the pointer outside the camera
    // window's frame) takes the program away whole; the camera window's own
    // minimise button (the pointer on its title bar) takes it alone.
    MainForm->DeviceQM2WindowItem->trigger();
    QM2ConnectForm->activateWindow();
    ASSERT_TRUE(WaitUntil([] { return QApplication::activeWindow() == QM2ConnectForm; }));
    const QRect frame = FrameGeometry(QM2ConnectForm);
    ASSERT_GT(QM2ConnectForm->geometry().top(), frame.top()) << "the camera window has a title bar";
    // The pointer is the process's: put back for the tests after this one.
    const QPoint pointer = QCursor::pos(QM2ConnectForm->screen());
    QCursor::setPos(QM2ConnectForm->screen(), frame.bottomRight() + QPoint(20, 20));
    MainForm->showMinimized();
    QApplication::processEvents();
    EXPECT_TRUE(MainForm->isMinimized()) << "a task bar's minimise";
    EXPECT_TRUE(QM2ConnectForm->Visible());
    MainForm->BringBack();
    QApplication::processEvents();
    EXPECT_FALSE(MainForm->isMinimized());
    EXPECT_TRUE(QM2ConnectForm->Visible());
    EXPECT_TRUE(FotoPreviewForm->isMaximized());

    QM2ConnectForm->activateWindow();
    ASSERT_TRUE(WaitUntil([] { return QApplication::activeWindow() == QM2ConnectForm; }));
    QCursor::setPos(QM2ConnectForm->screen(), QPoint(frame.right() - 30, frame.top()));
    MainForm->showMinimized();
    QApplication::processEvents();
    EXPECT_FALSE(MainForm->isMinimized()) << "the camera window's own minimise button";
    EXPECT_FALSE(QM2ConnectForm->Visible());
    EXPECT_TRUE(FotoPreviewForm->Visible());
    QCursor::setPos(QM2ConnectForm->screen(), pointer);
}

// The seven tool windows, at a first start and after View > Arrange tool
// windows, on a screen of each size: side by side along the right edge,
// none over another or over the main window's menus and tool bars, all in
// the work area, the photo's picture 320 x 240.
class ToolWindowPlaceTest : public ShellTest, public testing::WithParamInterface<TPoint> {
protected:
    static std::vector<TForm*> Tools()
    {
        std::vector<TForm*> tools;
        for (int entry = 1; entry <= 7; ++entry) tools.push_back(WindowRegistry.LayoutWindow(entry));
        return tools;
    }

    // The windows' outer rectangles laid out as the layout wants them.
    void ExpectLaidOut(const char* when)
    {
        SCOPED_TRACE(when);
        const TPoint screen = GetParam();
        const TRect area(0, 0, screen.x, screen.y);
        // The main window spans the screen, maximised.
        const TRect bars(0, 0, screen.x, MainBarsBottom(MainForm));
        const std::vector<TForm*> tools = Tools();
        auto overlap = [](const TRect& a, const TRect& b) {
            return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
        };
        for (std::size_t i = 0; i < tools.size(); ++i) {
            ASSERT_TRUE(tools[i]);
            const TRect r = tools[i]->BoundsRect();
            const std::string name = tools[i]->Caption() + " at " + std::to_string(r.left) + "," +
                                     std::to_string(r.top) + " " + std::to_string(r.Width()) + "x" +
                                     std::to_string(r.Height());
            EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= area.right && r.bottom <= area.bottom)
                << name << " leaves the work area: " << r.left << "," << r.top << " " << r.Width() << "x" << r.Height();
            EXPECT_FALSE(overlap(r, bars))
                << name << " covers the main bars, top " << r.top << ", bars end " << bars.bottom;
            for (std::size_t k = i + 1; k < tools.size(); ++k)
                EXPECT_FALSE(overlap(r, tools[k]->BoundsRect()))
                    << name << " covers " << tools[k]->Caption() << " at " << tools[k]->BoundsRect().left << ","
                    << tools[k]->BoundsRect().top << " " << tools[k]->BoundsRect().Width() << "x"
                    << tools[k]->BoundsRect().Height();
        }
        // The palette window keeps the top right corner with the filters
        // beside it and the areas window under it.
        const TRect palette = tools[0]->BoundsRect();
        EXPECT_EQ(palette.right, screen.x - 4);
        EXPECT_EQ(tools[3]->BoundsRect().right, palette.left - 2);
        EXPECT_EQ(tools[3]->BoundsRect().top, palette.top);
        EXPECT_EQ(tools[1]->BoundsRect().right, screen.x - 4);
        EXPECT_GT(tools[1]->BoundsRect().top, palette.top);
    }
};

TEST_P(ToolWindowPlaceTest, FirstStartAndArrangeLeaveEveryWindowFree)
{
    services.Screen = GetParam();
    Start(12);
    ASSERT_TRUE(MainForm->FirstTickDone);
    ExpectLaidOut("first start");

    QAction* arrange = MainForm->MenuItem("ViewArangeWindowsItem");
    ASSERT_TRUE(arrange);
    arrange->trigger();
    QApplication::processEvents();
    for (TForm* tool : Tools()) EXPECT_TRUE(tool->Visible());
    ExpectLaidOut("arranged");
    auto* photo = FotoPreviewForm->findChild<QWidget*>("FotoPaintBox");
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->size(), QSize(320, 240));

    // A caption as long as a longer language makes it widens the photo
    // window past what its picture asks: Arrange plans it at that width,
    // and with the short caption again no window is left overlapping. A
    // small screen has no free place for the wider window.
    if (GetParam().x < 1280) return;
    auto* size = FotoPreviewForm->findChild<QLabel*>("SizeLabel");
    ASSERT_TRUE(size);
    const QString english = size->text();
    size->setText("Größe des Bildes in Bildpunkten (Breite × Höhe):");
    arrange->trigger();
    QApplication::processEvents();
    EXPECT_GT(photo->width(), 320);
    ExpectLaidOut("arranged with a long caption");
    size->setText(english);
    arrange->trigger();
    QApplication::processEvents();
    ExpectLaidOut("arranged again");
}

INSTANTIATE_TEST_SUITE_P(Screens, ToolWindowPlaceTest,
                         testing::Values(TPoint(1024, 768), TPoint(1600, 1000), TPoint(1920, 1080)),
                         [](const testing::TestParamInfo<TPoint>& info) {
                             return std::to_string(info.param.x) + "x" + std::to_string(info.param.y);
                         });

// The main window's menus, tool bars and status bar are kept clear like the
// tool windows' contents: after a switch to the long language and back, an
// Arrange in it and a start with places saved on a larger screen, on
// 1024 x 768, no tool window lies over them. One the user moved there stays
// while the program places the others.
class ToolWindowLanguageTest : public InLanguages<> {
protected:
    void ExpectOffTheBars(const std::string& when)
    {
        SCOPED_TRACE(when);
        const QRect frame = MainForm->frameGeometry();
        const std::vector<QRect> bars{
            QRect(frame.left(), frame.top(), frame.width(), MainBarsBottom(MainForm) - frame.top()),
            QRect(MainForm->StatusBar->mapToGlobal(QPoint()), MainForm->StatusBar->size())};
        for (int entry = 1; entry <= 7; ++entry) {
            const TForm* tool = WindowRegistry.LayoutWindow(entry);
            if (!tool || !tool->Visible()) continue;
            const TRect b = tool->BoundsRect();
            const QRect r(b.left, b.top, b.Width(), b.Height());
            for (const QRect& bar : bars)
                EXPECT_FALSE(r.intersects(bar))
                    << tool->Caption() << " at " << b.left << "," << b.top << " " << b.Width() << "x" << b.Height()
                    << " over " << bar.y() << ".." << bar.bottom();
        }
    }
};

TEST_F(ToolWindowLanguageTest, ToolWindowsKeepOffTheMainWindowsBarsOnEveryRoad)
{
    services.Screen = TPoint(1024, 768);
    Start(12);
    MainForm->MenuItem("ViewArangeWindowsItem")->trigger();
    Pump(100);
    ExpectOffTheBars("arranged in English");
    ChooseLanguage(LongLanguage);
    Pump(100);
    ExpectOffTheBars("switched to the long language");
    MainForm->MenuItem("ViewArangeWindowsItem")->trigger();
    Pump(100);
    ExpectOffTheBars("arranged in the long language");
    ChooseLanguage(0);
    Pump(100);
    ExpectOffTheBars("back in English");

    // Places saved on a larger screen, taken at a start on this one.
    services.Screen = TPoint(1600, 1000);
    MainForm->MenuItem("ViewArangeWindowsItem")->trigger();
    Pump(100);
    MainForm->SaveWindowLayout();
    for (int entry = 1; entry <= 7; ++entry) WindowRegistry.LayoutWindow(entry)->Hide();
    services.Screen = TPoint(1024, 768);
    MainForm->LoadWindowLayout();
    MainForm->ApplyLanguage();
    Pump(100);
    ExpectOffTheBars("started with places saved on 1600 x 1000");

    // Image View hidden where the program put it near the bottom of a larger
    // screen, then shown on this one: its showing pulls it inside the
    // screen, into the corner over the status bar. That is still the
    // program's place, not the user's, and the window goes where room is free.
    const QRect screen = MainForm->screen()->availableGeometry();
    services.Screen = TPoint(screen.right() + 600, screen.bottom() + 200);
    WindowPlacement& view = Preferences.WindowLayoutPrefs[3];
    view.Left = services.Screen.x - 300;
    view.Top = services.Screen.y - 240;
    view.Visible = 0;
    MainForm->LoadWindowLayout();
    Pump(100);
    for (int entry = 1; entry <= 7; ++entry) WindowRegistry.LayoutWindow(entry)->Hide();
    services.Screen = TPoint(screen.right() + 1, screen.bottom() + 1);
    MainForm->ViewShowParamsItem->trigger();
    Pump(100);
    ASSERT_TRUE(ShowParamsForm->Visible());
    ExpectOffTheBars("Image View shown again after a place on a larger screen");

    // Voice Memo shown from the View menu and moved by the user over the menus at
    // the left, clear of the others, then another window shown and hidden:
    // it stays where the user put it, over the bars.
    for (int entry = 1; entry <= 6; ++entry) WindowRegistry.LayoutWindow(entry)->Hide();
    MainForm->ViewVoiceMemoItem->trigger();
    Pump(50);
    ASSERT_TRUE(VoiceMemoForm->Visible());
    VoiceMemoForm->move(0, 10);
    Pump(50);
    const TRect moved = VoiceMemoForm->BoundsRect();
    EXPECT_LT(moved.top, MainBarsBottom(MainForm)) << "Voice Memo taken off the bars the user moved it over";
    for (int i = 0; i < 2; ++i) {
        MainForm->ViewPaletteParamsItem->trigger();
        Pump(50);
        EXPECT_EQ(VoiceMemoForm->BoundsRect().left, moved.left);
        EXPECT_EQ(VoiceMemoForm->BoundsRect().top, moved.top);
    }
}

// Back in English after the long language, every tool window has the size
// it had before at once: the sizeable photo window too, showing a photo,
// also where Arrange placed the windows in the long language.
TEST_F(ToolWindowLanguageTest, EveryToolWindowTakesItsEnglishSizeBackAtOnce)
{
    services.Screen = TPoint(1600, 1000);
    Start(12);
    ASSERT_TRUE(OpenSampleAtIR000001());
    MainForm->MenuItem("ViewArangeWindowsItem")->trigger();
    Pump(100);
    std::vector<QSize> english;
    for (int entry = 1; entry <= 7; ++entry) english.push_back(WindowRegistry.LayoutWindow(entry)->size());
    // The switch alone, then with Arrange in the long language between, then
    // with a start with the places saved in it.
    for (const std::string road : {"switched", "arranged in the long language", "started in the long language"}) {
        SCOPED_TRACE(road);
        ChooseLanguage(LongLanguage);
        Pump(100);
        if (road == "switched") EXPECT_GT(FotoPreviewForm->width(), english[5].width());
        for (int entry = 1; entry <= 7; ++entry)
            for (const std::string& line : CaptionCheck::CutCaptions(*WindowRegistry.LayoutWindow(entry)))
                ADD_FAILURE() << WindowRegistry.LayoutWindow(entry)->Caption() << ": " << line;
        if (road != "switched") {
            MainForm->MenuItem("ViewArangeWindowsItem")->trigger();
            Pump(100);
        }
        if (road == "started in the long language") {
            MainForm->SaveWindowLayout();
            for (int entry = 1; entry <= 7; ++entry) WindowRegistry.LayoutWindow(entry)->Hide();
            MainForm->LoadWindowLayout();
            MainForm->ApplyLanguage();
            Pump(100);
        }
        ChooseLanguage(0);
        Pump(100);
        for (int entry = 1; entry <= 7; ++entry)
            EXPECT_EQ(WindowRegistry.LayoutWindow(entry)->size(), english[std::size_t(entry - 1)])
                << WindowRegistry.LayoutWindow(entry)->Caption();
    }
}

// A place the user chose is his: Voice Memo moved over the tool bars where
// Image View's place lies stays there as Image View, then the others, show
// with their keys, through a switch of language either way and a hide and
// show of its own; the program places the others clear of it. Arrange
// gives it the layout's place again.
TEST_F(ToolWindowLanguageTest, AToolWindowTheUserMovedStaysWhereHePutIt)
{
    services.Screen = TPoint(1024, 768);
    Start(12);
    ChooseLanguage(LongLanguage);
    QAction* arrange = MainForm->MenuItem("ViewArangeWindowsItem");
    arrange->trigger();
    Pump(100);
    const TRect view = ShowParamsForm->BoundsRect();
    for (int entry = 1; entry <= 6; ++entry) WindowRegistry.LayoutWindow(entry)->Hide();
    Pump(50);
    // Over the tool bars, and over Image View's place.
    const int barsMiddle = (MainForm->MainMenu->mapToGlobal(QPoint()).y() + MainBarsBottom(MainForm)) / 2;
    VoiceMemoForm->move(view.left, barsMiddle);
    Pump(50);
    const TRect moved = VoiceMemoForm->BoundsRect();
    auto expectStays = [&moved](const std::string& when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(VoiceMemoForm->BoundsRect().left, moved.left);
        EXPECT_EQ(VoiceMemoForm->BoundsRect().top, moved.top);
        const TRect r = VoiceMemoForm->BoundsRect();
        for (int entry = 1; entry <= 6; ++entry)
            if (const TForm* other = WindowRegistry.LayoutWindow(entry); other->Visible()) {
                const TRect o = other->BoundsRect();
                EXPECT_FALSE(r.left < o.right && o.left < r.right && r.top < o.bottom && o.top < r.bottom)
                    << other->Caption() << " placed over it";
            }
    };
    MainForm->ViewShowParamsItem->trigger();
    Pump(100);
    expectStays("Image View shown");
    for (int entry : {1, 5, 2, 4, 6}) {
        QTest::keyClick(MainForm, Qt::Key(Qt::Key_F1 + entry - 1), Qt::ControlModifier);
        Pump(50);
    }
    expectStays("the others shown");
    ChooseLanguage(0);
    Pump(100);
    expectStays("in English");
    ChooseLanguage(LongLanguage);
    Pump(100);
    expectStays("in the long language again");
    VoiceMemoForm->Hide();
    MainForm->ViewVoiceMemoItem->trigger();
    Pump(100);
    expectStays("hidden and shown again");

    // A dock at the screen's left edge leaves its place partly off the work
    // area, and the window manager pulls it inside, still over the bars: the
    // place is the program's again, and it is taken off the bars, also as
    // Image View shows.
    for (int entry = 1; entry <= 6; ++entry) WindowRegistry.LayoutWindow(entry)->Hide();
    Pump(50);
    const TRect before = VoiceMemoForm->BoundsRect();
    const int dock = before.left + 40;
    services.Areas = {TRect(dock, 0, 1024, 768)};
    VoiceMemoForm->move(VoiceMemoForm->pos() + QPoint(dock - before.left, 0));
    Pump(50);
    MainForm->ViewShowParamsItem->trigger();
    Pump(100);
    ExpectOffTheBars("its place left off the work area by a dock");
    services.Areas.clear();

    arrange->trigger();
    Pump(100);
    ExpectOffTheBars("arranged");
}

// A start in one language with places saved in either, then a switch to the
// other: every tool window has the size it has after Arrange in that
// language, the photo window too, which keeps a width of its own.
TEST_F(ToolWindowLanguageTest, AStartInOneLanguageAndASwitchGiveThePlannedSizes)
{
    services.Screen = TPoint(1600, 1000);
    Start(12);
    std::vector<QSize> planned[2];
    for (int language : {0, LongLanguage}) {
        ChooseLanguage(language);
        MainForm->MenuItem("ViewArangeWindowsItem")->trigger();
        Pump(100);
        for (int entry = 1; entry <= 7; ++entry)
            planned[language].push_back(WindowRegistry.LayoutWindow(entry)->size());
    }
    for (int saved : {0, LongLanguage})
        for (int started : {0, LongLanguage}) {
            SCOPED_TRACE("saved in " + std::to_string(saved) + ", started in " + std::to_string(started));
            ChooseLanguage(saved);
            MainForm->MenuItem("ViewArangeWindowsItem")->trigger();
            Pump(100);
            MainForm->SaveWindowLayout();
            Preferences.Language = started;
            ASSERT_TRUE(Preferences.SaveToFile(SettingsFileName()));
            // A start anew: the windows made afresh take the saved settings.
            Application->DestroyForms();
            CreateStartupForms();
            ProgramFolder = program.Path();
            Start(12);
            ASSERT_TRUE(MainForm->FirstTickDone);
            Pump(100);
            auto expectPlanned = [&planned](int language) {
                for (int entry = 1; entry <= 7; ++entry)
                    EXPECT_EQ(WindowRegistry.LayoutWindow(entry)->size(), planned[language][std::size_t(entry - 1)])
                        << WindowRegistry.LayoutWindow(entry)->Caption() << " in " << language;
            };
            expectPlanned(started);
            ChooseLanguage(started == 0 ? LongLanguage : 0);
            Pump(100);
            expectPlanned(started == 0 ? LongLanguage : 0);
        }
}

// Window > Cascade on 1600 x 1000 with the seven tool windows arranged, in
// both languages and with ever more projects: the start of every title bar
// (its icon and first words) lies in the client area clear of the tool
// windows and of the project windows stacked over it.
TEST_F(ToolWindowLanguageTest, CascadeKeepsEveryTitleClearOfTheToolWindows)
{
    services.Screen = TPoint(1600, 1000);
    Start(12);
    // The main window spans the screen, as maximised.
    MainForm->SetBounds(TRect(0, 0, 1600, 1000));
    Pump(50);
    int opened = 0;
    for (int language : {0, LongLanguage}) {
        ChooseLanguage(language);
        MainForm->MenuItem("ViewArangeWindowsItem")->trigger();
        Pump(100);
        const std::vector<QRect> covers = MainForm->ProjectWindowCovers();
        ASSERT_EQ(covers.size(), 7u);
        const QRect client = MainForm->ClientArea->viewport()->rect();
        for (int count : {7, 11, 15, 20}) {
            SCOPED_TRACE(std::to_string(count) + " projects in language " + std::to_string(language));
            while (int(MainForm->ClientArea->subWindowList().size()) < count)
                MainForm->OpenFile(ProjectFile("t" + std::to_string(++opened) + ".vpr"), true);
            QApplication::processEvents();
            MainForm->MenuItem("WindowCascadeItem")->trigger();
            Pump(50);
            const QList<QMdiSubWindow*> stack = MainForm->ClientArea->subWindowList(QMdiArea::StackingOrder);
            for (int i = 0; i < stack.size(); ++i) {
                const QRect frame = stack[i]->geometry();
                const QRect title(frame.left(), frame.top(), std::min(frame.width(), 160), stack[i]->widget()->y());
                SCOPED_TRACE(stack[i]->windowTitle().toStdString() + " at " + std::to_string(frame.x()) + "," +
                             std::to_string(frame.y()) + " " + std::to_string(frame.width()) + "x" +
                             std::to_string(frame.height()));
                EXPECT_TRUE(client.contains(frame));
                EXPECT_GE(frame.width(), 400);
                EXPECT_GE(frame.height(), 300);
                for (const QRect& c : covers) EXPECT_FALSE(title.intersects(c)) << "title under a tool window";
                for (int j = i + 1; j < stack.size(); ++j)
                    EXPECT_FALSE(title.intersects(stack[j]->geometry()))
                        << "title under " << stack[j]->windowTitle().toStdString();
            }
        }
        for (QMdiSubWindow* f : MainForm->ClientArea->subWindowList()) f->close();
        Pump(100);
    }
}

// Arrange takes the user's places back for the layout, also from a window
// the layout leaves where it stands: the photo window resized by the user
// and back to its planned size keeps its place through Arrange, and a
// window the user drags over it afterwards moves it, as it moves any window
// the program placed.
TEST_F(ToolWindowLanguageTest, ArrangeTakesBackTheUserPlacesOfWindowsItLeavesWhereTheyStand)
{
    services.Screen = TPoint(1600, 1000);
    Start(12);
    QAction* arrange = MainForm->MenuItem("ViewArangeWindowsItem");
    arrange->trigger();
    Pump(100);
    TForm* photo = WindowRegistry.LayoutWindow(6);
    const TRect planned = photo->BoundsRect();
    // The user's resizes reach the window from the window system.
    const QSize size = photo->size();
    photo->windowHandle()->resize(size + QSize(30, 20));
    Pump(50);
    photo->windowHandle()->resize(size);
    Pump(50);
    arrange->trigger();
    Pump(100);
    ASSERT_EQ(photo->BoundsRect(), planned);

    const TRect p = photo->BoundsRect();
    VoiceMemoForm->move(VoiceMemoForm->pos() + QPoint(p.left - VoiceMemoForm->BoundsRect().left,
                                                      p.top - VoiceMemoForm->BoundsRect().top));
    Pump(100);
    const TRect memo = VoiceMemoForm->BoundsRect(), now = photo->BoundsRect();
    EXPECT_EQ(memo.left, p.left);
    EXPECT_EQ(memo.top, p.top);
    EXPECT_FALSE(now.left < memo.right && memo.left < now.right && now.top < memo.bottom && memo.top < now.bottom)
        << "the photo window kept a place Arrange took back, under the window the user dragged there";
}
