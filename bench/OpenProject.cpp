// Opening the sample project in a project window shown offscreen: the time
// from the open command to the first paint of the view with the thermogram,
// the part of it spent making the view's buffers, and the memory the
// process took on for it (resident growth and peak). Then one second of
// 50 ms ticks with nothing changed: the view's paint events over it
// (repaints) should be 0. And loading a project of 100,000 small items,
// whole and with every item damaged, beside a read of its file into fresh
// memory, the physical limit of the same work (the load, too, writes
// memory never touched before): the whole one within 20 times that, and
// the damaged one no slower than the whole one. And a long sequence
// (QUIRN_BENCH_FRAMES frames of 640 x 480, default 300; 2000 make a file of
// 1.23 GB), made at run time, opened beside one read of its file into fresh
// memory: the time per read, the peak memory per file size, and the longest
// stretch without events during the load.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/project/ProjectDocument.h"
#include "core/records/QuirnRecord.h"
#include "core/records/Record.h"
#include "core/records/RecordFactory.h"
#include "core/tags/TagStream.h"
#include "core/tags/Tags.h"
#include "core/settings/Preferences.h"
#include "platform/base/Files.h"
#include "platform/base/UserInterface.h"
#include "platform/forms/PaintBox.h"
#include "bench/LoadMeasure.h"
#include "tools/SampleProject.h"
#include "view/MDIChild.h"
#include "view/ThermogramView.h"

namespace {

using namespace LoadMeasure;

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

constexpr int kItems = 100000;

// A project of kItems text items; damaged, each item's kind is unknown, so
// no item can be read and the load searches past each one for the next.
std::string ManyItemsFile(bool damaged)
{
    std::string item = NoteItem();
    if (damaged) {
        byte* info = TagFindChild(reinterpret_cast<byte*>(item.data()), Tag::RECORDINFO, false);
        byte* type = info ? TagFindChild(info, Tag::RI_TYPE, false) : nullptr;
        if (!type) std::abort();
        TagStoreU32(type + TagHeaderSize, rtNone);
    }
    const std::string name = std::string(getenv("QUIRN_HOME")) + (damaged ? "/damaged.vpr" : "/whole.vpr");
    if (!WriteFileReplacing(name, ProjectOf(item, kItems))) std::abort();
    return name;
}

void LoadDamagedItems(benchmark::State& state)
{
    static const std::string whole = ManyItemsFile(false);
    static const std::string damaged = ManyItemsFile(true);
    QuietLoads quiet{whole, damaged};
    double wholeLoad = 0, damagedLoad = 0, wholeRead = 0, damagedRead = 0;
    long loadFaults = 0, readFaults = 0;
    for (auto _ : state) {
        wholeLoad += LoadSeconds(whole, kItems + 1, &loadFaults);
        damagedLoad += LoadSeconds(damaged, 1);
        wholeRead += FreshReadSeconds(whole, &readFaults);
        damagedRead += FreshReadSeconds(damaged);
    }
    const double n = double(state.iterations());
    state.counters["whole_ms"] = 1000 * wholeLoad / n;
    state.counters["damaged_ms"] = 1000 * damagedLoad / n;
    state.counters["read_ms"] = 1000 * wholeRead / n;
    state.counters["whole_per_read"] = wholeLoad / wholeRead;
    state.counters["damaged_per_read"] = damagedLoad / damagedRead;
    state.counters["damaged_per_whole"] = damagedLoad / wholeLoad;
    // Where the whole load's time goes on a machine whose first touches are
    // dear: the pages of fresh memory it touched, per item and beside the
    // read's.
    state.counters["whole_faults_per_item"] = double(loadFaults) / n / kItems;
    state.counters["whole_faults_per_read"] = readFaults ? double(loadFaults) / double(readFaults) : 0;
    state.counters["whole_MB"] = double(FileSize(whole)) / 1048576.0;
    state.counters["damaged_MB"] = double(FileSize(damaged)) / 1048576.0;
}

std::string LongSequenceFile(int frames)
{
    const std::string name = std::string(getenv("QUIRN_HOME")) + "/long.vpr";
    if (!SampleProject::WriteLongSequence(name, frames, 640, 480)) std::abort();
    return name;
}

void OpenLongSequence(benchmark::State& state)
{
    const int frames = BenchFrames();
    const std::string file = LongSequenceFile(frames);
    // Once untimed, so that every timed read and load finds the file's
    // pages in the cache alike.
    FreshReadSeconds(file);
    std::vector<double> ratios, peaks, gaps, opens, reads, faultRatios;
    long openFaults = 0, readFaults = 0;
    for (auto _ : state) {
        long faults = 0;
        reads.push_back(FreshReadSeconds(file, &faults));
        const LongLoad load = LoadInChild(file);
        if (load.frames != frames) std::abort();
        opens.push_back(load.seconds);
        ratios.push_back(load.seconds / reads.back());
        faultRatios.push_back(faults ? double(load.faults) / double(faults) : 0);
        openFaults += load.faults;
        readFaults += faults;
        peaks.push_back(load.peakPerFile);
        gaps.push_back(load.longestGap);
    }
    auto range = [](const std::vector<double>& v) {
        return std::make_pair(*std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()));
    };
    state.counters["frames"] = frames;
    state.counters["file_MB"] = double(FileSize(file)) / 1048576.0;
    state.counters["open_s_min"] = range(opens).first;
    state.counters["open_s_max"] = range(opens).second;
    state.counters["read_s_min"] = range(reads).first;
    state.counters["read_s_max"] = range(reads).second;
    state.counters["open_per_read_min"] = range(ratios).first;
    state.counters["open_per_read_max"] = range(ratios).second;
    // First touches of fresh memory, the load's beside the read's.
    const double n = double(state.iterations());
    state.counters["open_faults"] = double(openFaults) / n;
    state.counters["read_faults"] = double(readFaults) / n;
    state.counters["open_faults_per_read_min"] = range(faultRatios).first;
    state.counters["open_faults_per_read_max"] = range(faultRatios).second;
    state.counters["peak_per_file_max"] = range(peaks).second;
    state.counters["longest_gap_ms"] = 1000 * range(gaps).second;
    std::remove(file.c_str());
}

}  // namespace

BENCHMARK(OpenLongSequence)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenProject)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(IdleTicks)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadDamagedItems)->Iterations(3)->Unit(benchmark::kMillisecond);
