// The project window's refresh on a real window shown offscreen, for a
// 640 x 480 and a 2560 x 1920 thermogram: Refresh(0xFFFF), the full pipeline,
// and Refresh(0x0600), the view and overlays that a mouse move repaints.
// Beside them the bare work of a frame (conversion to temperatures plus
// false-colour rendering) and a memory copy of the frame's bitmap bytes.
// Run in Release; FullRefresh over ConvertAndRender is the pipeline's
// overhead, ViewAndOverlays over it what a mouse move costs. The third
// argument is the number of threads whole-image work may use. Each one
// reports x_copy, its time over that of a memory copy of the bitmap's bytes,
// and the two refreshes x_work, their time over that of conversion plus
// rendering of the same frame with as many threads, all measured in the
// same run.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/records/QuirnRecord.h"
#include "core/settings/Preferences.h"
#include "core/thermal/RowBands.h"
#include "core/thermal/TempBuffer.h"
#include "platform/base/Files.h"
#include "tools/SampleProject.h"
#include "view/MDIChild.h"
#include "view/draw/Thermogram.h"

namespace {

// The sample still thermogram tiled up to width x height.
std::unique_ptr<VQuirnRecord> Thermogram(int width, int height)
{
    auto record = SampleProject::TiledStillThermogram(width, height);
    record->Info.Name.Set("bench");
    return record;
}

// One project window per size, shown offscreen with the thermogram selected.
TMDIChild* Window(int width, int height)
{
    static std::map<int, TMDIChild*> windows;
    TMDIChild*& w = windows[width];
    if (w) return w;
    w = new TMDIChild(true, "Bench");
    w->Create();
    w->resize(1500, 1000);
    w->Show();
    std::unique_ptr<VRecord> item(Thermogram(width, height).release());
    w->AddItem(item, true);
    // The whole image on the view.
    w->ZoomState.Zoom = width > 1200 ? 40 : 100;
    QApplication::processEvents();
    w->Refresh(rfAll);
    return w;
}

using Clock = std::chrono::steady_clock;

// The median time of body over runs calls: the machine may be busy.
template <typename Body>
double MedianSeconds(int runs, Body&& body)
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const auto t0 = Clock::now();
        body();
        benchmark::ClobberMemory();
        times.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
    }
    std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
    return times[std::size_t(runs / 2)];
}

// One copy of the bytes of a width x height bitmap.
double CopySeconds(int width, int height)
{
    static std::map<int, double> known;
    if (auto k = known.find(width); k != known.end()) return k->second;
    const std::size_t bytes = std::size_t(width) * std::size_t(height) * 4;
    std::vector<char> a(bytes, 1), b(bytes, 2);
    return known[width] = MedianSeconds(101, [&] { std::memcpy(b.data(), a.data(), bytes); });
}

// Conversion plus rendering of the bench's thermogram with as many threads.
double WorkSeconds(int width, int height, int threads)
{
    static std::map<std::pair<int, int>, double> known;
    if (auto k = known.find({width, threads}); k != known.end()) return k->second;
    auto record = Thermogram(width, height);
    auto buffer = std::make_unique<VTempBuffer>();
    TBitmap bitmap(width, height);
    RowBands::SetThreadLimit(threads);
    return known[{width, threads}] = MedianSeconds(31, [&] {
               record->GetTempBuffer(buffer.get(), 0);
               DrawThermogram(&bitmap, record.get(), buffer.get(), 0);
           });
}

// Times body once per iteration and reports the ratios.
template <typename Body>
void Measure(benchmark::State& state, int threads, bool againstWork, Body&& body)
{
    const int width = int(state.range(0)), height = int(state.range(1));
    const double copy = CopySeconds(width, height);
    const double work = againstWork ? WorkSeconds(width, height, threads) : 0.0;
    RowBands::SetThreadLimit(threads);
    const auto t0 = Clock::now();
    for (auto _ : state) body();
    const double each = std::chrono::duration<double>(Clock::now() - t0).count() /
                        double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["x_copy"] = each / copy;
    if (againstWork) state.counters["x_work"] = each / work;
}

void Copy(benchmark::State& state)
{
    const std::size_t bytes = std::size_t(state.range(0)) * std::size_t(state.range(1)) * 4;
    std::unique_ptr<char[]> a(new char[bytes]), b(new char[bytes]);
    std::memset(a.get(), 1, bytes);
    for (auto _ : state) {
        std::memcpy(b.get(), a.get(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
}

void ConvertAndRender(benchmark::State& state)
{
    auto record = Thermogram(int(state.range(0)), int(state.range(1)));
    auto buffer = std::make_unique<VTempBuffer>();
    TBitmap bitmap(int(state.range(0)), int(state.range(1)));
    Measure(state, int(state.range(2)), false, [&] {
        record->GetTempBuffer(buffer.get(), 0);
        DrawThermogram(&bitmap, record.get(), buffer.get(), 0);
        benchmark::ClobberMemory();
    });
}

void FullRefresh(benchmark::State& state)
{
    TMDIChild* w = Window(int(state.range(0)), int(state.range(1)));
    Measure(state, int(state.range(2)), true, [w] { w->Refresh(0xFFFF); });
}

void ViewAndOverlays(benchmark::State& state)
{
    TMDIChild* w = Window(int(state.range(0)), int(state.range(1)));
    Measure(state, 1, true, [w] { w->Refresh(0x0600); });
}

}  // namespace

#define SIZES Args({640, 480})->Args({2560, 1920})->Unit(benchmark::kMicrosecond)
#define THREADS Args({640, 480, 1})->Args({2560, 1920, 1})->Args({2560, 1920, 4})->Unit(benchmark::kMicrosecond)
BENCHMARK(Copy)->SIZES;
BENCHMARK(ConvertAndRender)->THREADS;
BENCHMARK(FullRefresh)->THREADS;
BENCHMARK(ViewAndOverlays)->SIZES;
