// A project of 300,000 short text items (QUIRN_BENCH_ITEMS) opened in a
// project window shown offscreen and closed again. A call that posts itself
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
#include <functional>
#include <string>

#include "bench/LoadMeasure.h"
#include "platform/base/Files.h"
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
            RunEventsUntil([&] { return w->RootNode && w->RootNode->childCount() == items && !w->Loading; });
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

}  // namespace

BENCHMARK(OpenAndCloseLargeProject)->Iterations(2)->Unit(benchmark::kMillisecond);
