// Starts of the whole program, each a process of its own, under a window
// manager (openbox, started here on the virtual display): in English and in
// the long test language, the main window is put in the middle of the
// screen and every tool window dragged by its title bar to an edge or a
// corner of the screen; then ten starts, each ended by a close of the main
// window, give back every window's frame at its place and size as the
// first start left them. Then the photo window's size along roads of starts
// and language switches: a start in one language, a switch to the other
// and a start again; and, with the sample's thermogram selected in the long
// language, a switch to English. Each time the photo window has the size
// Arrange gives it in the language shown. The places and sizes are written
// as a table, and a picture of the screen after the tenth start in the long
// language kept, in the out folder.
// usage: quirn_restart_places <out folder> <user folder> <source folder>
// (a start of its own: quirn_restart_places --start <user folder> <program folder> <what>)
#include <QApplication>
#include <QProcess>
#include <QScreen>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/settings/Preferences.h"
#include "core/text/Globals.h"
#include "platform/base/Files.h"
#include "platform/forms/Application.h"
#include "shell/MainForm.h"
#include "shell/StartupForms.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ProgramShot.h"
#include "tests/support/ProgramWindows.h"
#include "tests/support/ShotSetup.h"
#include "tests/support/WindowManagerSync.h"
#include "tests/support/XInput.h"
#include "view/MDIChild.h"
#include "view/WindowRegistry.h"

namespace {

Shot::Checks Check;
using Shot::ToolWindows;

constexpr int kPhoto = 6;
constexpr int kStarts = 10;
const char* const kLanguages[] = {"English", "Long"};

// ---- one start of the program -------------------------------------------

// Every shown window's frame, main window first, as lines the first
// process reads: "<entry> <x> <y> <width> <height>", and the photo window's
// client size as "photo <width> <height>".
void TellPlaces()
{
    const auto tell = [](int entry, const QWidget* w) {
        const QRect r = FrameGeometry(w);
        std::printf("place %d %d %d %d %d\n", entry, r.x(), r.y(), r.width(), r.height());
    };
    tell(0, MainForm);
    for (int entry = 1; entry <= 7; ++entry)
        if (const TForm* w = WindowRegistry.LayoutWindow(entry); Shot::Seen(w)) tell(entry, w);
    if (const TForm* photo = WindowRegistry.LayoutWindow(kPhoto))
        std::printf("photo %d %d\n", photo->width(), photo->height());
    std::fflush(stdout);
}

void Arrange()
{
    MainForm->MenuItem("ViewArangeWindowsItem")->trigger();
    Shot::Settle(Shot::AllFramed);
}

// The places of the first start: the main window in the middle, not
// maximised; each tool window dragged by its title bar from where Arrange
// put it to its edge or corner, clear of the others and of the main
// window's bars.
void DragToTheEdges()
{
    if (MainForm->isMaximized()) MainForm->showNormal();
    Shot::Settle(Shot::AllFramed);
    MainForm->SetBounds(TRect(300, 228, 660, 408));
    Shot::Settle(Shot::AllFramed);
    const QRect work = MainForm->screen()->availableGeometry();
    const int right = work.right() + 1, bottom = work.bottom() + 1;
    // By layout entry: Palette, Selected Areas, Image View, Filters,
    // Measure, Photo, Voice Memo.
    const auto spot = [&](int entry, const QSize& s) {
        switch (entry) {
        case 1: return QPoint(work.left(), work.top());
        case 2: return QPoint(right - s.width(), work.top());
        case 3: return QPoint(work.left(), work.top() + 340);
        case 4: return QPoint(work.left() + 250, work.top());
        case 5: return QPoint(work.left() + (work.width() - s.width()) / 2, bottom - s.height());
        case 6: return QPoint(right - s.width(), work.top() + 240);
        default: return QPoint(work.left(), bottom - s.height());
        }
    };
    for (int entry = 1; entry <= 7; ++entry) {
        TForm* w = WindowRegistry.LayoutWindow(entry);
        if (!Shot::Seen(w)) continue;
        // In front, where a window dragged before may have covered it.
        w->raise();
        Shot::WindowManagerDone();
        const QRect frame = FrameGeometry(w);
        // A grip on the title bar, left of the caption's end.
        const QPoint grip(30, (w->geometry().top() - frame.top()) / 2);
        Shot::DragScreen(frame.topLeft() + grip, spot(entry, frame.size()) + grip);
        Shot::Settle(Shot::AllFramed);
    }
}

// The sample project opened with its thermogram IR000001 selected.
void SelectThermogram(const std::string& userFolder)
{
    MainForm->OpenFile(IncludeTrailingPathDelimiter(userFolder) + "sample.vpr", false);
    TMDIChild* project = MainForm->ActiveProjectWindow();
    if (!project || !WaitUntil([project] { return project->WindowState == wsIdle; })) return;
    Shot::SelectItem(*project, "IR000001");
    Shot::Settle(Shot::AllFramed);
}

// What a start does between its settling and the close of the main
// window: "edges-<language>", "arrange-<language>", "switch-<language>",
// "thermogram", "picture-<file>" or "again" (nothing).
int OneStart(int argc, char** argv)
{
    const std::string folder = argv[2], program = argv[3], what = argv[4];
    ::setenv("QUIRN_HOME", folder.c_str(), 1);
    TApplication app(argc, argv);
    QProcess none;
    CreateStartupForms();
    ProgramFolder = program;
    Shot::RunStarted(app, none, [&] {
        Shot::Settle(Shot::AllFramed);
        TellPlaces();
        const auto language = [&what](const char* prefix) {
            return what.rfind(prefix, 0) == 0 ? std::atoi(what.c_str() + std::strlen(prefix)) : -1;
        };
        if (const int l = language("edges-"); l >= 0) {
            Shot::ChooseLanguage(l);
            Shot::ShowToolWindows();
            Arrange();
            DragToTheEdges();
        } else if (const int l = language("arrange-"); l >= 0) {
            Shot::ChooseLanguage(l);
            Shot::ShowToolWindows();
            Arrange();
        } else if (const int l = language("switch-"); l >= 0) {
            Shot::ChooseLanguage(l);
            Shot::Settle(Shot::AllFramed);
        } else if (what == "thermogram") {
            SelectThermogram(folder);
            TellPlaces();
            Shot::ChooseLanguage(0);
            Shot::Settle(Shot::AllFramed);
        } else if (what.rfind("picture-", 0) == 0) {
            Shot::GrabScreen(what.substr(8));
        }
        TellPlaces();
        MainForm->Close();
    });
    return 0;
}

// ---- the first process ---------------------------------------------------

struct Places {
    std::map<int, QRect> frames;  // by layout entry, the main window's 0
    QSize photo;
    bool ok = false;
};

// The places a start told, in order: at its settling, after what it did
// and before its close; none when it did not end by itself.
std::vector<Places> Start(const std::string& self, const std::string& folder, const std::string& program,
                          const std::string& what)
{
    QProcess start;
    start.start(QString::fromStdString(self), {"--start", QString::fromStdString(folder),
                                                QString::fromStdString(program), QString::fromStdString(what)});
    // A start that drags every tool window takes many of the program's
    // ticks and round trips through the window manager.
    if (!start.waitForStarted() ||
        !WaitUntil([&start] { return start.state() == QProcess::NotRunning; }, 4 * kEventWaitMs)) {
        start.kill();
        start.waitForFinished();
        return {};
    }
    std::vector<Places> seen;
    QTextStream out(start.readAllStandardOutput());
    for (QString line; out.readLineInto(&line);) {
        const QStringList f = line.split(' ');
        if (f.size() == 6 && f[0] == "place") {
            if (f[1] == "0") seen.emplace_back();
            if (!seen.empty())
                seen.back().frames[f[1].toInt()] = QRect(f[2].toInt(), f[3].toInt(), f[4].toInt(), f[5].toInt());
        } else if (f.size() == 3 && f[0] == "photo" && !seen.empty()) {
            seen.back().photo = QSize(f[1].toInt(), f[2].toInt());
            seen.back().ok = true;
        }
    }
    if (start.exitCode() != 0) return {};
    return seen;
}

const Places& First(const std::vector<Places>& told)
{
    static const Places none;
    return told.empty() ? none : told.front();
}

const Places& Last(const std::vector<Places>& told)
{
    static const Places none;
    return told.empty() ? none : told.back();
}

std::string Text(const QRect& r)
{
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

std::string Text(const QSize& s) { return std::to_string(s.width()) + "x" + std::to_string(s.height()); }

const char* const kNames[] = {"Main window", "Palette", "Selected Areas", "Image View", "Filters",
                              "Measure",     "Photo",   "Voice Memo"};

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--start") == 0) return OneStart(argc, argv);
    Shot::Arguments args;
    if (!Shot::ParseArguments(argc, argv, "<out folder> <user folder> <source folder>", args)) return 2;
    const std::string out = IncludeTrailingPathDelimiter(args.Out), home = IncludeTrailingPathDelimiter(args.Folder);
    Shot::FreshUserFolder(home);
    const std::string program = Shot::LongLanguageProgram(home, args.Source);
    TApplication app(argc, argv);
    QProcess wm;
    if (!Shot::StartWindowManager(wm)) return 1;
    const std::string self = QCoreApplication::applicationFilePath().toStdString();
    std::ofstream table(out + "quirn-restart-places.md");
    table << "# Places and sizes of the windows' frames after each start (x,y width x height)\n";

    // A fresh user folder per road.
    int folders = 0;
    const auto fresh = [&] {
        const std::string folder = home + "road-" + std::to_string(++folders);
        Shot::FreshUserFolder(folder);
        Shot::WriteSampleProject(IncludeTrailingPathDelimiter(folder) + "sample.vpr");
        return folder;
    };

    for (int language : {0, 1}) {
        const std::string folder = fresh();
        const Places first = Last(Start(self, folder, program, "edges-" + std::to_string(language)));
        Check(first.ok && first.frames.size() == 8,
              std::string("every window placed at the first start in ") + kLanguages[language]);
        table << "\n## " << kLanguages[language] << "\n\n| window | first start |";
        for (int n = 1; n <= kStarts; ++n) table << " start " << n + 1 << " |";
        table << "\n|---|---|" << std::string(std::size_t(kStarts) * 4, '-') << "\n";
        std::vector<Places> starts;
        for (int n = 1; n <= kStarts; ++n) {
            const bool last = n == kStarts && language == 1;
            starts.push_back(First(
                Start(self, folder, program, last ? "picture-" + out + "quirn-restart-places-1024x768.png" : "again")));
        }
        for (const auto& [entry, frame] : first.frames) {
            table << "| " << kNames[entry] << " | " << Text(frame) << " |";
            int moved = 0;
            for (const Places& p : starts) {
                const auto at = p.frames.find(entry);
                const bool same = at != p.frames.end() && at->second == frame;
                moved += !same;
                table << " " << (same ? "same" : at == p.frames.end() ? "not shown" : Text(at->second)) << " |";
            }
            table << "\n";
            Check(moved == 0, std::string(kLanguages[language]) + ": " + kNames[entry] + " at " + Text(frame) +
                                  " after each of " + std::to_string(kStarts) + " starts (" +
                                  std::to_string(moved) + " elsewhere)");
        }
    }

    // Roads of starts and switches, the photo window's size at each end
    // beside the size Arrange gives it in the language shown.
    QSize planned[2];
    std::vector<std::pair<std::string, QSize>> roads[2];
    for (int from : {1, 0}) {
        const int to = 1 - from;
        const std::string folder = fresh();
        const std::string road = std::string("start in ") + kLanguages[from] + ", switch to " + kLanguages[to];
        planned[from] = Last(Start(self, folder, program, "arrange-" + std::to_string(from))).photo;
        roads[to].emplace_back(road, Last(Start(self, folder, program, "switch-" + std::to_string(to))).photo);
        roads[to].emplace_back(road + ", start", First(Start(self, folder, program, "again")).photo);
    }
    {
        const std::string folder = fresh();
        Start(self, folder, program, "arrange-1");
        const std::vector<Places> told = Start(self, folder, program, "thermogram");
        table << "\nPhoto in the long language with IR000001 selected: "
              << Text(told.size() == 3 ? told[1].photo : QSize()) << "\n";
        roads[0].emplace_back("long language, IR000001 selected, switch to English", Last(told).photo);
        roads[0].emplace_back("then a start", First(Start(self, folder, program, "again")).photo);
    }
    table << "\n## Photo's size along starts and switches\n\n| road | size | planned |\n|---|---|---|\n";
    for (int language : {0, 1})
        for (const auto& [road, size] : roads[language]) {
            table << "| " << road << " | " << Text(size) << " | " << Text(planned[language]) << " |\n";
            Check(!size.isEmpty() && size == planned[language],
                  road + ": the photo window " + Text(size) + ", planned " + Text(planned[language]));
        }
    table.close();
    std::printf("table: %squirn-restart-places.md\n", out.c_str());
    wm.terminate();
    wm.waitForFinished(5000);
    return Check.End();
}
