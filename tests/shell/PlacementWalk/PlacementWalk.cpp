// The program under a window manager (openbox, started here on the virtual
// display) walked through a seeded random series of gestures: a language
// switch either way between English, the long test language and the
// pseudo-localised one; File > New, Ctrl+N six times, projects dropped from
// the desktop and handed over by a second start of the program with several
// names; tool windows shown and hidden with their keys; the program
// minimised from outside (a task bar, the window manager) with a tool
// window active, maximised or not, or the camera window active, and
// brought back from the task bar;
// View > Arrange tool windows; the camera window with ">>" and Ctrl+N in it;
// Window > Tile and Cascade, Cascade with 12 projects; a start with the
// saved places, also on another screen size than theirs; and the
// screen's work area changed between 1024 x 768, 1280 x 800,
// 1600 x 1000 and 1920 x 1080. After every step the placement is checked:
// every shown window inside the work area; the tool windows clear of each
// other and of the main window's menus, tool bars and status bar where they
// take at most half of it, and never over Image View's picture or
// Measure's values; every window shown before a minimise shown after it,
// in its state; the project windows' titles readable after Cascade; each
// new project window whole in the visible client area on a place of its
// own, over no other project window's title bar, and clear of the tool
// windows and the camera window where the area has room beside them.
// Before the walk, in each test language: the About box (closed with a
// click on its button), the tool windows after a language switch on
// 1024 x 768 and after Arrange there, the View menu after the task bar
// brought back the program minimised with Photo active, and six projects
// made with Ctrl+N beside the tool windows, each kept as a picture; in the
// long language on 1024 x 768 also Voice Memo dragged by its title bar
// over the tool bars, where it stays as Image View shows, the photo
// window's bottom edge dragged over the status bar, where it stays as
// Image View shows, Cascade beside
// the arranged tool windows with 7 and with 20 projects (pictures), and a
// start with the places saved in the long language and a switch to
// English, each giving the photo window the width Arrange gives it in
// that language.
// usage: quirn_placement_walk <out folder> <user folder> <source folder> <program> [<steps> [<seed>]]
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "camera/CameraWindowPlace.h"
#include "camera/QM2ConnectForm.h"
#include "core/settings/Preferences.h"
#include "core/text/Globals.h"
#include "platform/base/Files.h"
#include "platform/forms/Application.h"
#include "platform/forms/StatusBar.h"
#include "shell/AboutForm.h"
#include "shell/MainForm.h"
#include "shell/StartupForms.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ProgramShot.h"
#include "tests/support/ProgramWindows.h"
#include "tests/support/ShotSetup.h"
#include "tests/support/TaskBar.h"
#include "tests/support/WhenModal.h"
#include "tests/support/WindowManagerSync.h"
#include "tests/support/WorkAreaDock.h"
#include "view/WindowRegistry.h"

namespace {

Shot::Checks Check;
using Shot::AllFramed;
using Shot::GlobalRect;
using Shot::Key;
using Shot::ProjectFrames;
using Shot::Seen;
using Shot::Settle;
using Shot::Text;
using Shot::ToolWindows;

const char* const kLanguages[] = {"English", "Long", "Pseudo"};
const QSize kScreens[] = {{1024, 768}, {1280, 800}, {1600, 1000}, {1920, 1080}};
// Layout entries of the windows whose contents no tool window may cover.
constexpr int kImageView = 3, kMeasure = 5;
constexpr int kPhoto = 6;

QRect ScreenFrame(const QMdiSubWindow* project)
{
    return QRect(project->parentWidget()->mapToGlobal(project->pos()), project->size());
}

// The main window's menus and tool bars (with its title bar), and its
// status bar, on the screen.
std::vector<QRect> MainBars()
{
    if (!Seen(MainForm)) return {};
    const QRect frame = FrameGeometry(MainForm);
    std::vector<QRect> bars{QRect(frame.left(), frame.top(), frame.width(), MainBarsBottom(MainForm) - frame.top())};
    if (const QWidget* status = MainForm->StatusBar; status && status->isVisible()) bars.push_back(GlobalRect(status));
    return bars;
}

// The parts of Image View and Measure that show what the user reads: the
// picture, and the values' panels.
std::vector<std::pair<const TForm*, QRect>> ReadParts()
{
    std::vector<std::pair<const TForm*, QRect>> parts;
    if (const TForm* view = WindowRegistry.LayoutWindow(kImageView); Seen(view))
        if (const auto* picture = view->findChild<QWidget*>("PaintBox")) parts.emplace_back(view, GlobalRect(picture));
    if (const TForm* measure = WindowRegistry.LayoutWindow(kMeasure); Seen(measure)) {
        QRect values;
        for (const QWidget* w : measure->findChildren<QWidget*>())
            if (w->objectName().endsWith("Panel") && w->isVisible()) values |= GlobalRect(w);
        if (!values.isEmpty()) parts.emplace_back(measure, values);
    }
    return parts;
}

class Walk {
public:
    Walk(const std::string& out, const std::string& folder, const std::string& program, WorkAreaDock& dock)
        : out_(IncludeTrailingPathDelimiter(out)), folder_(IncludeTrailingPathDelimiter(folder)), program_(program),
          dock_(dock)
    {
    }

    void Scenes();
    void Run(int steps, unsigned seed);
    void Report() const;

private:
    // One check of the invariant; what is out of place is printed and kept.
    void Expect(bool ok, const std::string& window, const std::string& what);
    void CheckInvariant(const std::vector<QMdiSubWindow*>& before);
    void Step(const std::string& gesture, const std::function<void()>& act);

    void SetScreen(int index);
    void ChooseLanguage(int index);
    void NewProjects(int count, QWidget* from);
    std::vector<std::string> ProjectCopies(int count);
    void SecondStart(int count);
    void ShowAllToolWindows();
    void CloseProjects(std::size_t keep);
    void CameraWithService();
    void MinimiseFromOutside(TForm* tool, bool maximised, bool fromTool);
    void CheckCascadeTitles();
    void About(const std::string& picture);
    void ViewMenu(const std::string& picture);
    void DragOverTheBars();
    void ResizeOverTheStatusBar();
    void CascadeBesideTheToolWindows(const std::string& picture);
    void StartAndSwitch();

    std::string out_, folder_, program_;
    WorkAreaDock& dock_;
    std::mt19937 random_;
    int steps_ = 0, checks_ = 0, copies_ = 0;
    int language_ = 0, screen_ = 3;
    std::string gesture_;
    std::map<std::string, int> stepsIn_;
    // The project windows the cascade placed, not since tiled or cascaded.
    std::set<const QMdiSubWindow*> cascaded_;
    // The step's new project windows have the Window menu's places, not
    // those of new windows.
    bool windowMenuPlaces_ = false;
    std::set<std::string> outOfPlace_;
    // The tool windows the user dragged or resized, where they may stay over
    // the bars until the next Arrange.
    std::set<const TForm*> userPlaced_;
    std::deque<std::string> recent_;
    int faults_ = 0;
    // The step of the last fault, whose windows were printed.
    int faultStep_ = 0;
};

void Walk::Expect(bool ok, const std::string& window, const std::string& what)
{
    ++checks_;
    if (ok) return;
    ++faults_;
    if (std::exchange(faultStep_, steps_) != steps_) {
        // How the walk got there: the steps before and every window then.
        for (const std::string& step : recent_) std::printf("  after %s\n", step.c_str());
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* form = dynamic_cast<const TForm*>(w); form && form->isVisible())
                std::printf("  then %s %s%s%s\n", form->Caption().c_str(), Text(FrameGeometry(form)).c_str(),
                            form->isMaximized() ? " maximised" : "", form->isMinimized() ? " minimised" : "");
        // Where the program lets new project windows go now.
        const QWidget* viewport = MainForm->ClientArea->viewport();
        const QRect room = MainForm->ProjectWindowRoom();
        std::printf("  then the project windows' room %s in the client area %s\n",
                    Text(QRect(viewport->mapToGlobal(room.topLeft()), room.size())).c_str(),
                    Text(GlobalRect(viewport)).c_str());
        recent_.clear();
    }
    outOfPlace_.insert(window);
    std::printf("  step %d (%s, %s, %dx%d): %s %s\n", steps_, gesture_.c_str(), kLanguages[language_],
                kScreens[screen_].width(), kScreens[screen_].height(), window.c_str(), what.c_str());
}

void Walk::CheckInvariant(const std::vector<QMdiSubWindow*>& before)
{
    const QRect work = MainForm->screen()->availableGeometry();
    std::vector<const TForm*> shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* form = dynamic_cast<const TForm*>(w); Seen(form)) shown.push_back(form);
    for (const TForm* w : shown) {
        Expect(work.contains(FrameGeometry(w)), w->Caption(),
               Text(FrameGeometry(w)) + " leaves the work area " + Text(work));
        // What the window lays out is what it shows.
        Expect(w->geometry() == w->windowHandle()->geometry(), w->Caption(),
               "lays out " + Text(w->geometry()) + " in its window " + Text(w->windowHandle()->geometry()));
    }

    std::vector<const TForm*> tools;
    long long toolArea = 0;
    // A maximised one has the window manager's place.
    for (const TForm* w : ToolWindows())
        if (Seen(w) && !w->isMaximized()) {
            tools.push_back(w);
            toolArea += 1LL * FrameGeometry(w).width() * FrameGeometry(w).height();
        }
    const bool room = toolArea * 2 <= 1LL * work.width() * work.height();
    for (std::size_t i = 0; i < tools.size(); ++i) {
        const QRect r = FrameGeometry(tools[i]);
        if (room)
            for (std::size_t k = i + 1; k < tools.size(); ++k)
                Expect(!r.intersects(FrameGeometry(tools[k])), tools[i]->Caption(),
                       Text(r) + " over " + tools[k]->Caption() + " " + Text(FrameGeometry(tools[k])));
        for (const auto& [owner, part] : ReadParts())
            if (owner != tools[i])
                Expect(!r.intersects(part), tools[i]->Caption(), Text(r) + " over what " + owner->Caption() + " shows");
        // One over the main window's bars was put there by the program,
        // unless the user dragged it there.
        if (room && !userPlaced_.count(tools[i]))
            for (const QRect& bar : MainBars())
                Expect(!r.intersects(bar), tools[i]->Caption(), Text(r) + " over the main window's bars " + Text(bar));
    }

    // Each project window the step made.
    const QWidget* viewport = MainForm->ClientArea->viewport();
    const QRect client = GlobalRect(viewport);
    const QRect projectRoom = MainForm->ProjectWindowRoom();
    const bool roomBeside = projectRoom != viewport->rect();
    const QPoint roomEnd = viewport->mapToGlobal(projectRoom.bottomRight());
    std::vector<const QWidget*> covers(tools.begin(), tools.end());
    if (Seen(QM2ConnectForm)) covers.push_back(QM2ConnectForm);
    const std::vector<QMdiSubWindow*> all = ProjectFrames();
    const bool newPlaces = !std::exchange(windowMenuPlaces_, false);
    for (std::size_t m = 0; m < all.size() && newPlaces; ++m) {
        QMdiSubWindow* made = all[m];
        if (std::find(before.begin(), before.end(), made) != before.end() || !made->isVisible()) continue;
        const QRect frame = ScreenFrame(made);
        const std::string name = "project " + made->windowTitle().toStdString();
        Expect(client.contains(frame), name, Text(frame) + " leaves the client area " + Text(client));
        // Each against those the cascade placed before it, which it lies
        // over (tiled and cascaded ones have the Window menu's places). A
        // window that ends in the room's far corner has come to where the
        // cascade shrinks its windows: the room is used up, and it may lie
        // over a title bar.
        const bool roomUsedUp = frame.bottomRight() == roomEnd;
        // A room that holds no second cascade step is used up by one
        // window: another goes to the area's place that the windows over it
        // (tool windows first, then title bars) cover least, and may lie
        // under them or over a title bar.
        const int titleStep = made->widget() ? made->widget()->y() : 24;
        const bool roomHoldsACascade = projectRoom.width() >= frame.width() + titleStep &&
                                       projectRoom.height() >= frame.height() + titleStep;
        const QRect roomOnScreen(viewport->mapToGlobal(projectRoom.topLeft()), projectRoom.size());
        const bool roomFull = !roomHoldsACascade && std::any_of(all.begin(), all.end(), [&](const QMdiSubWindow* o) {
            return o != made && o->isVisible() && !o->isMinimized() && ScreenFrame(o).intersects(roomOnScreen);
        });
        for (std::size_t k = 0; k < m; ++k) {
            QMdiSubWindow* other = all[k];
            if (!other->isVisible() || other->isMinimized() || !cascaded_.count(other)) continue;
            const QRect o = ScreenFrame(other);
            Expect(o.topLeft() != frame.topLeft(), name, "at the place of " + other->windowTitle().toStdString());
            // The start of its title bar: its icon and the first words.
            const QRect title(o.left(), o.top(), std::min(o.width(), 160), other->widget() ? other->widget()->y() : 24);
            Expect(roomUsedUp || roomFull || !frame.intersects(title), name,
                   Text(frame) + " over the title bar of " + other->windowTitle().toStdString() + " " + Text(o));
        }
        if (roomBeside && !roomFull)
            for (const QWidget* c : covers)
                Expect(!frame.intersects(FrameGeometry(c)), name,
                       Text(frame) + " under " + c->windowTitle().toStdString());
        cascaded_.insert(made);
    }
}

void Walk::Step(const std::string& gesture, const std::function<void()>& act)
{
    ++steps_;
    gesture_ = gesture;
    recent_.push_back(std::to_string(steps_) + " " + gesture + ", " + kLanguages[language_] + ", " +
                      std::to_string(kScreens[screen_].width()) + "x" + std::to_string(kScreens[screen_].height()));
    if (recent_.size() > 12) recent_.pop_front();
    ++stepsIn_[std::string(kLanguages[language_]) + " " + std::to_string(kScreens[screen_].width()) + "x" +
               std::to_string(kScreens[screen_].height())];
    const std::vector<QMdiSubWindow*> before = ProjectFrames();
    act();
    Settle(AllFramed);
    CheckInvariant(before);
}

void Walk::SetScreen(int index)
{
    screen_ = index;
    Shot::SetWorkArea(dock_, kScreens[index]);
}

void Walk::ChooseLanguage(int index)
{
    language_ = index;
    Shot::ChooseLanguage(index);
}

void Walk::NewProjects(int count, QWidget* from)
{
    for (int i = 0; i < count; ++i) Shot::NewProject(from);
}

// Copies of the sample project under names not opened yet.
std::vector<std::string> Walk::ProjectCopies(int count)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        names.push_back(folder_ + "project" + std::to_string(++copies_) + ".vpr");
        std::filesystem::copy_file(folder_ + "sample.vpr", names.back(),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    return names;
}

// The program started a second time with several names: it hands them
// over to this instance and ends.
void Walk::SecondStart(int count)
{
    const std::vector<std::string> names = ProjectCopies(count);
    QStringList arguments;
    for (const std::string& n : names) arguments << QString::fromStdString(n);
    const std::size_t before = ProjectFrames().size();
    QProcess second;
    second.start(QString::fromStdString(program_), arguments);
    WaitUntil([&second] { return second.state() == QProcess::NotRunning; });
    WaitUntil([before, count] { return ProjectFrames().size() >= before + std::size_t(count); });
}

void Walk::ShowAllToolWindows()
{
    Shot::ShowToolWindows();
    WaitUntil([] {
        const std::vector<TForm*> tools = ToolWindows();
        return std::all_of(tools.begin(), tools.end(), [](const TForm* w) { return Seen(w); });
    });
}

void Walk::CloseProjects(std::size_t keep)
{
    while (ProjectFrames().size() > keep) {
        cascaded_.erase(ProjectFrames().back());
        if (!Shot::CloseLastProject()) {
            std::printf("  a project window did not close\n");
            break;
        }
    }
}

void Walk::CameraWithService()
{
    TQM2ConnectForm* camera = QM2ConnectForm;
    if (!Seen(camera)) MainForm->DeviceQM2WindowItem->trigger();
    WaitUntil([camera] { return Seen(camera) && Shot::Framed(camera); });
    Settle(AllFramed);
    if (!camera->ServiceView) QTest::mouseClick(camera->ConnServiceBtn, Qt::LeftButton);
}

// The program minimised from outside while a tool window (or the camera
// window) is the active one: the main window by a task bar, or the tool
// window by the window
// manager (its key acts on the active window), which takes the whole
// program with it. The task bar brings the main window back: every window
// shown before is shown after, in the state it had, and each tool window
// is ticked in the View menu. A tool window maximised for the step is
// restored after it from its frame.
void Walk::MinimiseFromOutside(TForm* tool, bool maximised, bool fromTool)
{
    if (maximised) {
        tool->showMaximized();
        Settle(AllFramed);
    }
    tool->activateWindow();
    WaitUntil([tool] { return QApplication::activeWindow() == tool; });
    const auto stateOf = [](const QWidget* w) {
        return w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
    };
    std::vector<std::pair<TForm*, Qt::WindowStates>> shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* form = dynamic_cast<TForm*>(w); Seen(form)) shown.emplace_back(form, stateOf(form));
    // A task bar is clicked where it lies: outside the work area, at the
    // screen's edge.
    if (!fromTool) QCursor::setPos(MainForm->screen()->geometry().bottomRight());
    Shot::TaskBarMinimise(fromTool ? static_cast<QWidget*>(tool) : MainForm);
    WaitUntil([] { return !MainForm->windowHandle()->isExposed(); });
    Shot::WindowManagerDone();
    Shot::TaskBarActivate(MainForm);
    WaitUntil([&shown, stateOf] {
        return std::all_of(shown.begin(), shown.end(),
                           [stateOf](const auto& s) { return Seen(s.first) && stateOf(s.first) == s.second; });
    });
    Shot::WindowManagerDone();
    static const char* const kViewItems[] = {"ViewPaletteParamsItem", "ViewSelectedAreaItem", "ViewShowParamsItem",
                                             "ViewFilterBrowserItem", "ViewMeasureItem",      "ViewFotoPreviewItem",
                                             "ViewVoiceMemoItem"};
    for (const auto& [w, state] : shown) {
        Expect(Seen(w), w->Caption(), "shown before the minimise and not after it");
        Expect(stateOf(w) == state, w->Caption(), "back from the minimise in another state");
        for (int entry = 1; entry <= 7; ++entry)
            if (WindowRegistry.LayoutWindow(entry) == w)
                Expect(MainForm->MenuItem(kViewItems[entry - 1])->isChecked(), w->Caption(),
                       "not ticked in the View menu after the minimise");
    }
    // Restored from its frame, which the window manager answers at its own
    // pace: the next step starts from its answer.
    if (maximised) {
        Shot::TaskBarRestore(tool);
        WaitUntil([tool] { return !tool->isMaximized(); });
        Shot::WindowManagerDone();
    }
}

// After Window > Cascade: the start of every project window's title bar
// (its icon and first words) clear of the windows stacked over it.
void Walk::CheckCascadeTitles()
{
    const QList<QMdiSubWindow*> stack = MainForm->ClientArea->subWindowList(QMdiArea::StackingOrder);
    for (int i = 0; i < stack.size(); ++i) {
        if (!stack[i]->isVisible() || stack[i]->isMinimized()) continue;
        const QRect o = stack[i]->geometry();
        const QRect title(o.left(), o.top(), std::min(o.width(), 160),
                          stack[i]->widget() ? stack[i]->widget()->y() : 24);
        for (int j = i + 1; j < stack.size(); ++j)
            if (stack[j]->isVisible() && !stack[j]->isMinimized())
                Expect(!title.intersects(stack[j]->geometry()), "project " + stack[i]->windowTitle().toStdString(),
                       "title bar under " + stack[j]->windowTitle().toStdString() + " after Cascade");
    }
}

// Help > About: a picture of it, then a click on its close button as a
// user makes it; a box that does not close blocks the program, and is
// closed here so that the walk goes on.
void Walk::About(const std::string& picture)
{
    bool closed = false;
    WhenModal(AboutForm, [&] {
        Settle(AllFramed);
        const QRect frame = FrameGeometry(AboutForm);
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0, frame.x(), frame.y(), frame.width(),
                                                                          frame.height()).toImage();
        Check(!shot.isNull() && shot.save(QString::fromStdString(picture)), "picture saved: " + picture);
        Expect(MainForm->screen()->availableGeometry().contains(frame), AboutForm->Caption(),
               Text(frame) + " leaves the work area");
        const QRect button = GlobalRect(AboutForm->ExitBtn);
        Expect(AboutForm->mask().contains(AboutForm->ExitBtn->geometry().center()), AboutForm->Caption(),
               "its close button lies outside its shape");
        Expect(WaitUntil([] { return Shot::ClickReaches(AboutForm->ExitBtn); }), AboutForm->Caption(),
               "its close button is not where a click reaches it");
        Shot::ClickScreen(button.center());
        closed = WaitUntil([] { return !AboutForm->isVisible(); });
        Expect(closed, AboutForm->Caption(), "does not close at a click on its close button");
        if (!closed) AboutForm->Close();
    });
    MainForm->HelpAboutItem->trigger();
}

// The View menu opened by a click on its title in the menu bar: a picture
// of the screen with it, every tool window's item ticked; closed with Esc.
void Walk::ViewMenu(const std::string& picture)
{
    QMenu* view = MainForm->MenuItem("ViewItem")->menu();
    Check(Shot::OpenMenu("ViewItem"), "the View menu opens at a click on its title");
    Settle(AllFramed);
    Check(Shot::GrabScreen(picture, MainForm->screen()->availableGeometry()), "picture saved: " + picture);
    for (QAction* item : view->actions())
        if (item->isCheckable()) Check(item->isChecked(), item->text().toStdString() + " ticked in the View menu");
    QTest::keyClick(view, Qt::Key_Escape);
    WaitUntil([view] { return !view->isVisible(); });
}

// Voice Memo dragged by its title bar, as a user drags it, over the main
// window's tool bars onto the place Image View had, with Image View hidden;
// then Image View shown with its key: Voice Memo stays where it was
// dropped, and Image View is placed around it.
void Walk::DragOverTheBars()
{
    TForm* view = WindowRegistry.LayoutWindow(kImageView);
    TForm* memo = ToolWindows().back();
    const QRect place = FrameGeometry(view);
    view->Hide();
    Settle(AllFramed);
    const QRect frame = FrameGeometry(memo);
    const QPoint grip(frame.left() + 40, (frame.top() + memo->geometry().top()) / 2);
    const int barsMiddle = (MainForm->MainMenu->mapToGlobal(QPoint()).y() + MainBarsBottom(MainForm)) / 2;
    Check(Shot::DragScreen(grip, grip + QPoint(place.left() - frame.left(), barsMiddle - frame.top())),
          "Voice Memo dragged by its title bar");
    WaitUntil([memo, frame] { return FrameGeometry(memo).topLeft() != frame.topLeft(); });
    Settle(AllFramed);
    const QRect dropped = FrameGeometry(memo);
    userPlaced_.insert(memo);
    Expect(MainBars().empty() || dropped.intersects(MainBars().front()), memo->Caption(),
           Text(dropped) + " not over the tool bars after the drag");
    Key(MainForm, Qt::Key_F3);
    WaitUntil([view] { return Seen(view); });
    Settle(AllFramed);
    Expect(FrameGeometry(memo).topLeft() == dropped.topLeft(), memo->Caption(),
           "dragged to " + Text(dropped) + ", moved to " + Text(FrameGeometry(memo)) + " as Image View showed");
}

// The photo window's bottom edge dragged, as a user drags it, down over the
// main window's status bar, with Image View hidden; then Image View shown
// with its key: the photo window keeps the place and size the user gave it.
void Walk::ResizeOverTheStatusBar()
{
    TForm* view = WindowRegistry.LayoutWindow(kImageView);
    TForm* photo = WindowRegistry.LayoutWindow(kPhoto);
    view->Hide();
    Settle(AllFramed);
    const std::vector<QRect> bars = MainBars();
    const QRect frame = FrameGeometry(photo);
    if (bars.size() < 2 || frame.bottom() >= bars.back().top()) {
        Expect(false, photo->Caption(), Text(frame) + " leaves no room to drag its edge down to the status bar");
        return;
    }
    const QPoint edge(frame.center().x(), frame.bottom());
    Check(Shot::DragScreen(edge, QPoint(edge.x(), bars.back().center().y())), "the photo window's bottom edge dragged");
    WaitUntil([photo, frame] { return FrameGeometry(photo).height() != frame.height(); });
    Settle(AllFramed);
    const QRect resized = FrameGeometry(photo);
    userPlaced_.insert(photo);
    Expect(resized.intersects(bars.back()), photo->Caption(), Text(resized) + " not over the status bar after the drag");
    Key(MainForm, Qt::Key_F3);
    WaitUntil([view] { return Seen(view); });
    Settle(AllFramed);
    Expect(FrameGeometry(photo) == resized, photo->Caption(),
           "resized to " + Text(resized) + ", then " + Text(FrameGeometry(photo)) + " as Image View showed");
}

// Window > Cascade beside the arranged tool windows with 7 and with 20
// projects, every title bar's start clear of the project windows over it
// (CheckCascadeTitles), each kept as a picture.
void Walk::CascadeBesideTheToolWindows(const std::string& picture)
{
    Step("View > Arrange tool windows", [this] {
        MainForm->MenuItem("ViewArangeWindowsItem")->trigger();
        userPlaced_.clear();
    });
    for (int count : {7, 20}) {
        Step("Window > Cascade with " + std::to_string(count) + " projects", [this, count] {
            NewProjects(count - int(std::min<std::size_t>(ProjectFrames().size(), std::size_t(count))), MainForm);
            MainForm->MenuItem("WindowCascadeItem")->trigger();
            cascaded_.clear();
            windowMenuPlaces_ = true;
        });
        CheckCascadeTitles();
        const std::string shot = picture + "-" + std::to_string(count) + ".png";
        Check(Shot::GrabScreen(shot, MainForm->screen()->availableGeometry()), "picture saved: " + shot);
    }
    CloseProjects(0);
}

// The photo window's width after Arrange in English and in the long
// language, then a start in the long language with the places saved in
// it, and a switch to English: the width Arrange gives in each.
void Walk::StartAndSwitch()
{
    TForm* photo = WindowRegistry.LayoutWindow(kPhoto);
    int planned[2] = {};
    for (int language : {0, 1}) {
        Step(std::string("language ") + kLanguages[language] + ", View > Arrange tool windows", [this, language] {
            ChooseLanguage(language);
            MainForm->MenuItem("ViewArangeWindowsItem")->trigger();
        });
        planned[language] = photo->width();
    }
    Step("start with the places saved in the long language", [] {
        MainForm->SaveWindowLayout();
        for (TForm* w : ToolWindows()) w->Hide();
        MainForm->LoadWindowLayout();
        MainForm->ApplyLanguage();
    });
    Expect(photo->width() == planned[1], photo->Caption(),
           std::to_string(photo->width()) + " wide at the start, " + std::to_string(planned[1]) + " planned");
    Step("language English", [this] { ChooseLanguage(0); });
    Expect(photo->width() == planned[0], photo->Caption(),
           std::to_string(photo->width()) + " wide in English, " + std::to_string(planned[0]) + " planned");
}

void Walk::Scenes()
{
    for (int language : {1, 2}) {
        const std::string name = kLanguages[language];
        Step("screen 1024x768, English", [this] {
            SetScreen(0);
            ChooseLanguage(0);
        });
        Step("tool windows shown", [this] { ShowAllToolWindows(); });
        Step("language " + name, [this, language] { ChooseLanguage(language); });
        const std::string tools = out_ + "quirn-placement-tool-windows-" + name + "-1024x768.png";
        Check(Shot::GrabScreen(tools, QRect(0, 0, 1024, 768)), "picture saved: " + tools);
        // A maximised tool window keeps the window manager's place through
        // the placement rule, Arrange and the captions' fitting.
        TForm* tool = ToolWindows().front();
        Step(tool->Caption() + " maximised", [tool] { tool->showMaximized(); });
        Step("View > Arrange tool windows", [] { MainForm->MenuItem("ViewArangeWindowsItem")->trigger(); });
        Step("language English", [this] { ChooseLanguage(0); });
        Step("language " + name, [this, language] { ChooseLanguage(language); });
        Check(tool->isMaximized(), name + ": a maximised tool window stays maximised");
        Step(tool->Caption() + " restored", [tool] { tool->showNormal(); });
        Step("View > Arrange tool windows", [] { MainForm->MenuItem("ViewArangeWindowsItem")->trigger(); });
        const std::string arranged = out_ + "quirn-placement-arranged-" + name + "-1024x768.png";
        Check(Shot::GrabScreen(arranged, QRect(0, 0, 1024, 768)), "picture saved: " + arranged);
        if (language == 1) {
            Step("Voice Memo dragged over the tool bars, Ctrl+F3", [this] { DragOverTheBars(); });
            Step("the photo window's edge dragged over the status bar, Ctrl+F3",
                 [this] { ResizeOverTheStatusBar(); });
            CascadeBesideTheToolWindows(out_ + "quirn-placement-cascade-" + name + "-1024x768");
            StartAndSwitch();
            Step("language " + name + ", View > Arrange tool windows", [this, language] {
                ChooseLanguage(language);
                MainForm->MenuItem("ViewArangeWindowsItem")->trigger();
            });
        }
        TForm* photo = WindowRegistry.LayoutWindow(kPhoto);
        Step(photo->Caption() + " active, the task bar brings it back",
             [this, photo] { MinimiseFromOutside(photo, false, false); });
        ViewMenu(out_ + "quirn-placement-view-menu-" + name + "-1024x768.png");
        Step("screen 1280x800", [this] { SetScreen(1); });
        Step("Ctrl+N six times", [this] { NewProjects(6, MainForm); });
        const std::string six = out_ + "quirn-placement-six-projects-" + name + "-1280x800.png";
        Check(Shot::GrabScreen(six, QRect(0, 0, 1280, 800)), "picture saved: " + six);
        Step("Help > About", [&] { About(out_ + "quirn-placement-about-" + name + ".png"); });
        CloseProjects(0);
    }
}

void Walk::Run(int steps, unsigned seed)
{
    random_.seed(seed);
    const auto pick = [this](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); };
    for (int i = 0; i < steps; ++i) {
        // Bounded counts of project windows: the walk is about places.
        if (ProjectFrames().size() > 6) CloseProjects(2);
        switch (pick(14)) {
        case 0: {
            const int to = (language_ + 1 + pick(2)) % 3;
            Step(std::string("language ") + kLanguages[to], [this, to] { ChooseLanguage(to); });
            break;
        }
        case 1: Step("Ctrl+N", [this] { NewProjects(1, MainForm); }); break;
        case 2: Step("Ctrl+N six times", [this] { NewProjects(6, MainForm); }); break;
        case 3: {
            const int count = 1 + pick(2);
            Step("projects dropped", [this, count] {
                const std::size_t before = ProjectFrames().size();
                MainForm->DropFiles(ProjectCopies(count));
                WaitUntil([before, count] { return ProjectFrames().size() >= before + std::size_t(count); });
            });
            break;
        }
        case 4:
            if (pick(3) == 0) {
                const int count = 2 + pick(4);
                // Every other count to the minimised main window, which
                // comes back in the state it had.
                const bool minimised = count % 2 == 1;
                Step("second start with " + std::to_string(count) + " names" +
                         (minimised ? " to the minimised main window" : ""),
                     [this, count, minimised] {
                         const auto stateOf = [] {
                             return MainForm->windowState() &
                                    (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen);
                         };
                         const Qt::WindowStates state = stateOf();
                         if (minimised) {
                             MainForm->showMinimized();
                             WaitUntil([] { return !MainForm->windowHandle()->isExposed(); });
                             Shot::WindowManagerDone();
                         }
                         SecondStart(count);
                         if (minimised)
                             Expect(WaitUntil([state, stateOf] {
                                        return stateOf() == state && MainForm->windowHandle()->isExposed();
                                    }),
                                    MainForm->Caption(), "does not come back as it was from minimised");
                     });
            }
            break;
        case 5:
        case 6: {
            const int entry = 1 + pick(7);
            Step("Ctrl+F" + std::to_string(entry), [entry] { Key(MainForm, Qt::Key(Qt::Key_F1 + entry - 1)); });
            break;
        }
        case 7: {
            std::vector<TForm*> seen;
            for (TForm* w : ToolWindows())
                if (Seen(w)) seen.push_back(w);
            if (seen.empty()) break;
            TForm* tool = seen[std::size_t(pick(int(seen.size())))];
            // Maximised only where the window manager lets the user do so:
            // a window of a size of its own (the photo window).
            const bool sizeable = tool->minimumSize() != tool->maximumSize();
            const bool maximised = pick(2) == 0 && sizeable, fromTool = pick(2) == 0;
            Step(
                std::string(fromTool ? "the window manager minimises " : "a task bar minimises the main window with ") +
                    tool->Caption() + (maximised ? " maximised" : "") + " active, the task bar brings it back",
                [this, tool, maximised, fromTool] { MinimiseFromOutside(tool, maximised, fromTool); });
            // The same with the camera window active, which has a minimise
            // button of its own: the task bar's takes the program whole.
            if (!fromTool && Seen(QM2ConnectForm))
                Step("a task bar minimises the main window with the camera window active, the task bar brings it back",
                     [this] { MinimiseFromOutside(QM2ConnectForm, false, false); });
            break;
        }
        case 8: Step("View > Arrange tool windows", [] { MainForm->MenuItem("ViewArangeWindowsItem")->trigger(); }); break;
        case 9:
            if (pick(2) == 0)
                Step("camera window with >>", [this] { CameraWithService(); });
            else
                Step("Ctrl+N in the camera window", [this] {
                    CameraWithService();
                    Settle(AllFramed);
                    NewProjects(1, QM2ConnectForm);
                });
            break;
        case 10: {
            const int to = (screen_ + 1 + pick(3)) % 4;
            Step("screen " + std::to_string(kScreens[to].width()) + "x" + std::to_string(kScreens[to].height()),
                 [this, to] { SetScreen(to); });
            break;
        }
        case 11: {
            // Every other start on another screen size than the places' own.
            const int to = pick(2) == 0 ? screen_ : (screen_ + 1 + pick(3)) % 4;
            Step(to == screen_
                     ? std::string("start with the saved places")
                     : "start on " + std::to_string(kScreens[to].width()) + "x" +
                           std::to_string(kScreens[to].height()) + " with the places saved on " +
                           std::to_string(kScreens[screen_].width()) + "x" + std::to_string(kScreens[screen_].height()),
                 [this, to] {
                     MainForm->SaveWindowLayout();
                     for (TForm* w : ToolWindows()) w->Hide();
                     if (to != screen_) SetScreen(to);
                     MainForm->LoadWindowLayout();
                     MainForm->ApplyLanguage();
                 });
            break;
        }
        case 12:
        case 13:
            if (i % 2 == 0 && pick(3) == 0) {
                Step("Window > Cascade with 12 projects", [this] {
                    NewProjects(12 - int(std::min<std::size_t>(ProjectFrames().size(), 12)), MainForm);
                    MainForm->MenuItem("WindowCascadeItem")->trigger();
                    cascaded_.clear();
                    windowMenuPlaces_ = true;
                });
                CheckCascadeTitles();
                break;
            }
            Step(i % 2 ? "Window > Tile" : "Window > Cascade", [this, i] {
                MainForm->MenuItem(i % 2 ? "WindowTileItem" : "WindowCascadeItem")->trigger();
                cascaded_.clear();
            });
            break;
        }
    }
}

void Walk::Report() const
{
    std::printf("walk: %d steps, %d invariant checks, %d out of place\n", steps_, checks_, faults_);
    for (const auto& [where, count] : stepsIn_) std::printf("  %d steps in %s\n", count, where.c_str());
    for (const std::string& window : outOfPlace_) std::printf("  found out of place: %s\n", window.c_str());
    Check(faults_ == 0, "every window in place after every step");
}

}  // namespace

int main(int argc, char** argv)
{
    Shot::Arguments args;
    std::string program;
    if (!Shot::ParseArguments(argc, argv, "<out folder> <user folder> <source folder> <program> [<steps> [<seed>]]",
                              args, program))
        return 2;
    const int steps = argc > 5 ? std::atoi(argv[5]) : 240;
    const unsigned seed = argc > 6 ? unsigned(std::strtoul(argv[6], nullptr, 10)) : 20261215u;
    Shot::FreshUserFolder(args.Folder);
    const std::string languages = Shot::PseudoLanguageProgram(args.Folder, args.Source);
    if (!Shot::WriteSampleProject(IncludeTrailingPathDelimiter(args.Folder) + "sample.vpr")) return 1;

    TApplication app(argc, argv);
    QProcess wm;
    if (!Shot::StartWindowManager(wm)) return 1;
    WorkAreaDock dock;
    CreateStartupForms();
    ProgramFolder = languages;

    // Modal boxes the walk does not answer would stop it: each is told
    // and closed.
    QTimer boxes;
    boxes.setInterval(200);
    QObject::connect(&boxes, &QTimer::timeout, [] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == AboutForm) return;
        std::printf("  a modal window closed: %s\n", modal->windowTitle().toStdString().c_str());
        modal->close();
    });

    Walk walk(args.Out, args.Folder, program, dock);
    std::printf("seed %u, %d steps\n", seed, steps);
    Shot::RunStarted(app, wm, [&] {
        boxes.start();
        Settle(AllFramed);
        walk.Scenes();
        walk.Run(steps, seed);
        walk.Report();
        MainForm->Close();
    });
    return Check.End();
}
