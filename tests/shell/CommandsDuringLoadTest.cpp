// Commands given while a long project loads (the load lets events through
// between its reads): a close of the project window stops the load and
// closes it, Exit and the window manager's close stop it and exit, Save
// says the project is still loading; the file is never touched, and the
// next click reaches the button under it.
#include "tests/shell/ShellFixture.h"

#include <QMdiSubWindow>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <functional>

#include "core/records/QuirnRecord.h"
#include "tests/support/EventLoop.h"
#include "tests/support/WhenModal.h"
#include "tools/SampleProject.h"

namespace {

// One sequence of this many frames of 640 x 480 (about 25 MB): its load
// gives way to events after its first frame and many times more.
constexpr int kFrames = 40;

// A left click at a point of a top-level window, through the window
// system's road: whatever widget lies there gets it, unless something
// holds the mouse. The pointer moves there first; a move to where it is
// already makes no event, as when a window comes up under a still pointer.
void ClickAt(QWidget* widget, QPoint at)
{
    QWindow* window = widget->window()->windowHandle();
    const QPoint inWindow = widget->mapTo(widget->window(), at);
    QTest::mouseMove(window, inWindow);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, inWindow);
}

// The tool button of a main-window action.
QToolButton* ButtonOf(QAction* action)
{
    for (QToolButton* button : MainForm->findChildren<QToolButton*>())
        if (button->defaultAction() == action && button->isVisible()) return button;
    return nullptr;
}

void ClickButton(QAction* action)
{
    QToolButton* button = ButtonOf(action);
    ASSERT_TRUE(button) << action->objectName().toStdString();
    ClickAt(button, button->rect().center());
}

// The close box in the title bar of a project window's frame.
void ClickCloseBox(TMDIChild* window)
{
    auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    ASSERT_TRUE(frame);
    QStyleOptionTitleBar option;
    option.initFrom(frame);
    option.titleBarFlags = frame->windowFlags();
    option.titleBarState = frame->windowState();
    option.subControls = QStyle::SC_TitleBarCloseButton;
    const int height = frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, frame);
    option.rect = QRect(0, 0, frame->width(), height);
    const QRect box =
        frame->style()->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarCloseButton, frame);
    ASSERT_FALSE(box.isEmpty());
    ClickAt(frame, box.center());
}

// The open project window of that file, or null.
TMDIChild* WindowOf(const std::string& fileName)
{
    for (TMDIChild* window : MainForm->ProjectWindows())
        if (window->FileName == fileName) return window;
    return nullptr;
}

}  // namespace

class CommandsDuringLoad : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        Start(12);
        name = files.File("long.vpr");
        ASSERT_TRUE(SampleProject::WriteLongSequence(name, kFrames, 640, 480));
        bytes = files.Read("long.vpr");
        // The progress the load shows, seen on its way to the status bar.
        const ProgressHandler shown = Services().Progress();
        Services().SetProgressHandler([this, shown](int percent) {
            progress.push_back(percent);
            if (shown) shown(percent);
        });
    }

    // Opens the long project and gives `gesture` from the load's first pass
    // of events; true when the gesture came while the window was loading.
    bool DuringLoad(const std::function<void()>& gesture)
    {
        bool loading = false;
        progress.clear();
        QTimer::singleShot(0, MainForm, [&] {
            TMDIChild* window = WindowOf(name);
            loading = window && window->Loading;
            shownAtGesture = progress.empty() ? 0 : *std::max_element(progress.begin(), progress.end());
            progressAtGesture = progress.size();
            gesture();
        });
        MainForm->OpenFile(name, false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return loading;
    }

    // Whether the load read nothing after the gesture: the progress it
    // showed never went past where it stood then.
    bool StoppedAtGesture() const
    {
        return std::all_of(progress.begin() + std::ptrdiff_t(progressAtGesture), progress.end(),
                           [this](int p) { return p <= shownAtGesture; });
    }

    std::string name, bytes;
    std::vector<int> progress;
    int shownAtGesture = 0;
    std::size_t progressAtGesture = 0;
};

// The project window's close during the load, by its close box and by
// File > Close: the load stops at once, the window goes without a word,
// and the next clicks (a tool button, another window's close box) work.
TEST_F(CommandsDuringLoad, AClosingWindowStopsItsLoadAndCloses)
{
    const struct {
        const char* gesture;
        std::function<void()> give;
    } cases[] = {
        {"the close box", [this] { ClickCloseBox(WindowOf(name)); }},
        {"File > Close", [] { MainForm->FileCloseItem->trigger(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gesture);
        services.Boxes.clear();
        ASSERT_TRUE(DuringLoad(c.give)) << "the gesture came after the load";
        EXPECT_FALSE(WindowOf(name));
        EXPECT_TRUE(MainForm->ProjectWindows().empty());
        EXPECT_TRUE(StoppedAtGesture()) << "shown " << shownAtGesture << " % at the gesture";
        EXPECT_TRUE(services.Boxes.empty()) << services.Boxes.front().text;
        EXPECT_EQ(files.Read("long.vpr"), bytes);
        EXPECT_TRUE(MainForm->Visible());

        // The next click on File > New's button opens a project, and a
        // click on that window's close box closes it.
        ClickButton(MainForm->ToolButton("FileNewBtn"));
        ASSERT_EQ(MainForm->ProjectWindows().size(), 1u) << "the click on New was lost";
        ClickCloseBox(MainForm->ProjectWindows().front());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(MainForm->ProjectWindows().empty()) << "the click on the close box was lost";
    }
}

// Save during the load, by its key, the menu and the tool button: the user
// is told that the project is still loading, and the load goes on to the
// end with nothing written.
TEST_F(CommandsDuringLoad, SaveDuringTheLoadSaysTheProjectIsStillLoading)
{
    const struct {
        const char* gesture;
        std::function<void()> give;
    } cases[] = {
        {"Ctrl+S", [] { QTest::keyClick(MainForm, Qt::Key_S, Qt::ControlModifier); }},
        {"File > Save", [] { MainForm->FileSaveItem->trigger(); }},
        {"the Save button", [] { ClickButton(MainForm->ToolButton("FileSaveBtn")); }},
        {"File > Save as", [] { MainForm->FileSaveAsItem->trigger(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gesture);
        services.Boxes.clear();
        ASSERT_TRUE(DuringLoad(c.give)) << "the gesture came after the load";
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{LanguageText(9920899)});
        EXPECT_TRUE(services.FileAnswers.empty());
        TMDIChild* window = WindowOf(name);
        ASSERT_TRUE(window);
        EXPECT_EQ(window->WindowState, wsIdle);
        EXPECT_FALSE(window->Modified);
        ASSERT_EQ(window->Document.TopCount(), 1);
        ASSERT_EQ(window->Document.Top(0)->ChildCount(), 1);
        const auto* sequence = dynamic_cast<const VQuirnRecord*>(window->Document.Top(0)->Child(0)->Record());
        ASSERT_TRUE(sequence);
        EXPECT_EQ(sequence->Frames.GetCount(), kFrames);
        EXPECT_EQ(files.Read("long.vpr"), bytes);

        // The next click reaches the close box.
        ClickCloseBox(window);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(WindowOf(name)) << "the click on the close box was lost";
    }
}

// File > Exit and the window manager's close during the load: the load
// stops, the modified project open beside it is asked about as at any
// exit, and the program exits with the loaded file untouched.
class ExitDuringLoad : public CommandsDuringLoad, public testing::WithParamInterface<int> {};

TEST_P(ExitDuringLoad, StopsTheLoadAndExitsAfterTheUsualQuestions)
{
    MainForm->FileNewItemClick();
    TMDIChild* other = MainForm->ActiveProjectWindow();
    ASSERT_TRUE(other);
    other->Modified = true;
    services.Answers.push_back(IDNO);
    WhenModal(AboutForm, [this] { services.Ticks.Allow(11); });
    const bool loading = DuringLoad([] {
        if (GetParam() == 0)
            MainForm->FileExitItem->trigger();
        else
            // The road of the window manager's close: the platform window's.
            MainForm->windowHandle()->close();
    });
    ASSERT_TRUE(loading) << "the gesture came after the load";
    EXPECT_TRUE(StoppedAtGesture()) << "shown " << shownAtGesture << " % at the gesture";
    ASSERT_TRUE(WaitUntil([] { return !MainForm->Visible(); })) << "the program did not exit";
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{LanguageText(9920129)});
    EXPECT_EQ(files.Read("long.vpr"), bytes);
}

INSTANTIATE_TEST_SUITE_P(Gestures, ExitDuringLoad, testing::Values(0, 1),
                         [](const testing::TestParamInfo<int>& info) {
                             return info.param == 0 ? "FileExit" : "WindowManagerClose";
                         });
