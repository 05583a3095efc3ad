// A project of 300,000 short text items (QUIRN_BENCH_ITEMS) opened in a
// project window shown offscreen and closed again, and the tree commands
// over it one after another: Sort by Name, Full Expand and Collapse, Save
// As, 10,000 notes copied and pasted one by one into a folder and that
// folder dragged into another, Remove Selected (every other item), Remove
// All with an item selected and the close. Last, the memory a project of 1,000,000 tiny folders
// (QUIRN_BENCH_FOLDERS) takes at its peak with its window open and after
// the window has closed, beside the empty program's before the open (a
// window of a few folders opened and closed first: the code and fonts a
// window pages in stay with the program, `cold_mb` is before them); run it
// alone (--benchmark_filter=ManyFolders), as the peak is the process's. A call that posts itself
// again each time it runs comes once every pass of the window's event loop;
// the longest time between two of its runs is the longest the window kept
// its user waiting: over the open (from the open command until the tree
// shows the root's items) and over the close (from the close command until
// the window and its project are gone). Beside each, the longest the
// window's thread worked between two passes (its processor time), which a
// busy machine does not stretch.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPointer>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "bench/LoadMeasure.h"
#include "core/records/Record.h"
#include "platform/base/Files.h"
#include "platform/base/UserInterface.h"
#include "platform/forms/Services.h"
#include "tests/support/EveryPass.h"
#include "view/MDIChild.h"
#include "view/ProjectDisposal.h"

namespace {

using namespace LoadMeasure;

int BenchItems()
{
    const char* env = std::getenv("QUIRN_BENCH_ITEMS");
    return env && std::atoi(env) > 0 ? std::atoi(env) : 300000;
}

// The longest time, real and worked, between two passes of the event loop
// while it runs.
class PassGaps {
public:
    double Longest() const { return longest_; }
    double LongestWorked() const { return longestCpu_; }

private:
    void Pass()
    {
        const auto now = Clock::now();
        longest_ = std::max(longest_, std::chrono::duration<double>(now - last_).count());
        last_ = now;
        const double cpu = PumpTimer::ThreadCpuSeconds();
        longestCpu_ = std::max(longestCpu_, cpu - lastCpu_);
        lastCpu_ = cpu;
    }

    Clock::time_point last_ = Clock::now();
    double longest_ = 0, lastCpu_ = PumpTimer::ThreadCpuSeconds(), longestCpu_ = 0;
    EveryPass watch_{[this] { Pass(); }};
};

// Runs events until `done` holds and the loop has passed a few more times.
void RunEventsUntil(const std::function<bool()>& done)
{
    while (!done()) QApplication::processEvents(QEventLoop::AllEvents, 5);
    for (int i = 0; i < 5; ++i) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

void OpenAndCloseLargeProject(benchmark::State& state)
{
    const int items = BenchItems();
    const std::string file = std::string(getenv("QUIRN_HOME")) + "/large.vpr";
    if (!WriteFileReplacing(file, ProjectOf(NoteItem(), items))) std::abort();
    FreshReadSeconds(file);
    double openGap = 0, closeGap = 0, openWork = 0, closeWork = 0, open = 0, close = 0;
    for (auto _ : state) {
        QPointer<TMDIChild> w;
        {
            PassGaps gaps;
            const auto t0 = Clock::now();
            w = new TMDIChild(false, file);
            w->Create();
            w->resize(1200, 800);
            w->Show();
            RunEventsUntil([&] { return w->RootNode && w->RootNode->ChildCount() == items && !w->Loading; });
            open += Seconds(t0);
            openGap = std::max(openGap, gaps.Longest());
            openWork = std::max(openWork, gaps.LongestWorked());
        }
        {
            PassGaps gaps;
            const auto t0 = Clock::now();
            w->Close();
            RunEventsUntil([&] { return w.isNull() && ProjectDisposal::Done(); });
            close += Seconds(t0);
            closeGap = std::max(closeGap, gaps.Longest());
            closeWork = std::max(closeWork, gaps.LongestWorked());
        }
    }
    const double n = double(state.iterations());
    state.counters["items"] = items;
    state.counters["open_ms"] = 1000 * open / n;
    state.counters["open_longest_wait_ms"] = 1000 * openGap;
    state.counters["open_longest_work_ms"] = 1000 * openWork;
    state.counters["close_ms"] = 1000 * close / n;
    state.counters["close_longest_wait_ms"] = 1000 * closeGap;
    state.counters["close_longest_work_ms"] = 1000 * closeWork;
    std::remove(file.c_str());
}

// Answers every question as a user going on would: OK, and No to saving.
class Agreeing : public MessageService {
public:
    int MessageBox(const std::string&, const std::string&, unsigned flags) override { return Answer(flags); }
    int GrowingMessageBox(BoxText&, const std::string&, unsigned flags) override { return Answer(flags); }

private:
    static int Answer(unsigned flags) { return (flags & 0x0F) == MB_YESNOCANCEL ? IDNO : IDOK; }
};

void TreeCommandsOnLargeProject(benchmark::State& state)
{
    constexpr int kCopied = 10000;
    const int items = BenchItems();
    const std::string home = getenv("QUIRN_HOME");
    const std::string file = home + "/large.vpr", copy = home + "/large-copy.vpr";
    if (!WriteFileReplacing(file, ProjectOf(NoteItem(), items))) std::abort();
    Agreeing agreeing;
    Services().SetMessages(&agreeing);
    // The time of each command and the longest wait between event passes
    // over it (real and worked), added over the iterations.
    const auto measure = [&state](const char* name, const std::function<void()>& command,
                                  const std::function<bool()>& done) {
        PassGaps gaps;
        const auto t0 = Clock::now();
        command();
        RunEventsUntil(done);
        state.counters[std::string(name) + "_ms"] += 1000 * Seconds(t0);
        auto& wait = state.counters[std::string(name) + "_longest_wait_ms"];
        wait = std::max(double(wait), 1000 * gaps.Longest());
        auto& work = state.counters[std::string(name) + "_longest_work_ms"];
        work = std::max(double(work), 1000 * gaps.LongestWorked());
    };
    const auto always = [] { return true; };
    for (auto _ : state) {
        QPointer<TMDIChild> w = new TMDIChild(false, file);
        w->Create();
        w->resize(1200, 800);
        w->Show();
        RunEventsUntil([&] { return w->RootNode && w->RootNode->ChildCount() == items && !w->Loading; });
        measure("sort_by_name", [&] { w->PSortTypeItemClick(1); }, always);
        measure("full_expand", [&] { w->PFullExpandItemClick(); }, always);
        measure("full_collapse", [&] { w->PFullCollapseItemClick(); }, always);
        measure("save_as", [&] { w->SaveProject(copy); }, always);
        // 10,000 notes copied one by one into a new folder, an event pass
        // after each copy and paste as after a user's command; then that
        // folder dragged into another.
        w->TreeView->setCurrentItem(w->RootNode);
        w->AddFolderItem();
        TTreeNode* into = w->TreeView->Selected();
        std::vector<TTreeNode*> notes;
        for (int i = 0; int(notes.size()) < kCopied && i < w->RootNode->ChildCount(); ++i)
            if (w->RootNode->Child(i)->Type() != rtFolder) notes.push_back(w->RootNode->Child(i));
        measure("copy_paste_10000", [&] {
            for (TTreeNode* note : notes) {
                w->TreeView->setCurrentItem(note);
                w->PCopyItemClick();
                QApplication::processEvents();
                w->TreeView->setCurrentItem(into);
                w->PPasteItemClick();
                QApplication::processEvents();
            }
        }, always);
        w->TreeView->setCurrentItem(w->RootNode);
        w->AddFolderItem();
        TTreeNode* onto = w->TreeView->Selected();
        measure("drag_folder_10000", [&] {
            w->TreeView->setCurrentItem(into);
            w->TreeViewEndDrag(w->TreeView, onto);
        }, always);
        if (into->Parent() != onto || into->ChildCount() != kCopied) std::abort();
        std::vector<VRecord*> chosen;
        for (int i = 0; i < w->RootNode->ChildCount(); i += 2) chosen.push_back(w->RootNode->Child(i)->Record());
        WindowRegistry.Main.SelectRecords = [&chosen](TMDIChild&, RecordChoiceFlags) {
            return std::optional<std::vector<VRecord*>>(chosen);
        };
        w->TreeView->setCurrentItem(w->RootNode->Child(0));
        measure("remove_selected", [&] { w->PRemoveSelectedItemClick(); }, [] { return ProjectDisposal::Done(); });
        WindowRegistry.Main.SelectRecords = nullptr;
        w->TreeView->setCurrentItem(w->RootNode->Child(w->RootNode->ChildCount() / 2));
        measure("remove_all", [&] { w->PRemoveAllItemClick(); }, [] { return ProjectDisposal::Done(); });
        measure("close", [&] { w->Close(); }, [&] { return w.isNull() && ProjectDisposal::Done(); });
    }
    for (auto& [name, counter] : state.counters)
        if (name.find("longest") == std::string::npos) counter = counter / double(state.iterations());
    state.counters["items"] = items;
    Services().SetMessages(nullptr);
    std::remove(file.c_str());
    std::remove(copy.c_str());
}

// A line of /proc/self/status ("VmRSS", "VmHWM") in MB.
double StatusMb(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key + ":", 0) == 0) return std::atof(line.c_str() + key.size() + 1) / 1024;
    return 0;
}

// Opens the project of `folders` folders in a window and closes it again;
// `opened` runs while it is open.
void OpenAndClose(const std::string& file, int folders, const std::function<void()>& opened)
{
    QPointer<TMDIChild> w = new TMDIChild(false, file);
    w->Create();
    w->resize(1200, 800);
    w->Show();
    RunEventsUntil([&] { return w->RootNode && w->RootNode->ChildCount() == folders && !w->Loading; });
    opened();
    w->Close();
    RunEventsUntil([&] { return w.isNull() && ProjectDisposal::Done(); });
}

void ManyFoldersMemory(benchmark::State& state)
{
    const char* env = std::getenv("QUIRN_BENCH_FOLDERS");
    const int folders = env && std::atoi(env) > 0 ? std::atoi(env) : 1000000;
    constexpr int kFirstFolders = 10;
    const std::string home = getenv("QUIRN_HOME");
    const std::string file = home + "/folders.vpr", first = home + "/first.vpr";
    {
        const std::string bytes = ProjectOf(TinyFolder(), folders);
        if (!WriteFileReplacing(file, bytes) || !WriteFileReplacing(first, ProjectOf(TinyFolder(), kFirstFolders)))
            std::abort();
        state.counters["file_mb"] = double(bytes.size()) / (1024 * 1024);
    }
    for (auto _ : state) {
        state.counters["cold_mb"] = StatusMb("VmRSS");
        OpenAndClose(first, kFirstFolders, [] {});
        state.counters["before_open_mb"] = StatusMb("VmRSS");
        OpenAndClose(file, folders, [&] {
            state.counters["open_rss_mb"] = StatusMb("VmRSS");
            state.counters["open_peak_mb"] = StatusMb("VmHWM");
        });
        state.counters["closed_rss_mb"] = StatusMb("VmRSS");
    }
    std::remove(file.c_str());
    std::remove(first.c_str());
}

}  // namespace

BENCHMARK(ManyFoldersMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenAndCloseLargeProject)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(TreeCommandsOnLargeProject)->Iterations(1)->Unit(benchmark::kMillisecond);
