// Opening the sample project in a project window shown offscreen: the time
// from the open command to the first paint of the view with the thermogram,
// the part of it spent making the view's buffers, and the memory the
// process took on for it (resident growth and peak). Then one second of
// 50 ms ticks with nothing changed: the view's paint events over it
// (repaints) should be 0.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/records/Record.h"
#include "core/settings/Preferences.h"
#include "platform/base/Files.h"
#include "platform/forms/PaintBox.h"
#include "tools/SampleProject.h"
#include "view/MDIChild.h"
#include "view/ThermogramView.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string ProjectFile()
{
    static const std::string file = [] {
        const std::string name = std::string(getenv("QUIRN_HOME")) + "/sample.brq";
        if (!SampleProject::Write(name)) std::abort();
        return name;
    }();
    return file;
}

double ResidentMB()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

double PeakMB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

// Selects the first thermogram and runs events until the view has painted
// it, at most 10 s.
void WaitForPaint(TMDIChild* w)
{
    for (TTreeNode* n = w->TreeView->First(); n; n = TProjectTree::Next(n))
        if (n->Type() == rtQuirn) {
            w->TreeView->setCurrentItem(n);
            break;
        }
    const auto end = Clock::now() + std::chrono::seconds(10);
    while (w->ScanPaintBox->PaintCount() == 0 && Clock::now() < end)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

void OpenProject(benchmark::State& state)
{
    const std::string file = ProjectFile();
    double open = 0, allocate = 0, growth = 0;
    for (auto _ : state) {
        const double before = ResidentMB();
        const auto t0 = Clock::now();
        auto* w = new TMDIChild(false, file);
        w->Create();
        w->resize(1200, 800);
        w->Show();
        WaitForPaint(w);
        open += std::chrono::duration<double>(Clock::now() - t0).count();
        growth += ResidentMB() - before;
        delete w;
        QApplication::processEvents();

        // The buffers alone, as the window makes them.
        const auto a0 = Clock::now();
        {
            TThermogramView view;
            view.AllocateView();
        }
        allocate += std::chrono::duration<double>(Clock::now() - a0).count();
    }
    const double n = double(state.iterations());
    state.counters["open_ms"] = 1000 * open / n;
    state.counters["allocate_ms"] = 1000 * allocate / n;
    state.counters["allocate_share"] = allocate / open;
    state.counters["resident_growth_MB"] = growth / n;
    state.counters["peak_MB"] = PeakMB();
}

void IdleTicks(benchmark::State& state)
{
    auto* w = new TMDIChild(false, ProjectFile());
    w->Create();
    w->resize(1200, 800);
    w->Show();
    WaitForPaint(w);
    // Let the first show settle.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300) QApplication::processEvents(QEventLoop::AllEvents, 5);
    int repaints = 0;
    for (auto _ : state) {
        const int before = w->ScanPaintBox->PaintCount();
        QElapsedTimer second;
        second.start();
        for (int tick = 1; tick <= 20; ++tick) {
            w->PlaySequenceStep();
            while (second.elapsed() < 50 * tick) QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        repaints += w->ScanPaintBox->PaintCount() - before;
    }
    state.counters["repaints_per_second"] = double(repaints) / double(state.iterations());
    delete w;
}

}  // namespace

BENCHMARK(OpenProject)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(IdleTicks)->Iterations(2)->Unit(benchmark::kMillisecond);
