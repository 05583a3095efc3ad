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
// same run, iteration by iteration, by wall time and by CPU time.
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

#include "bench/Timing.h"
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

// The same as a sequence of frames, each a little warmer than the one
// before, as playback shows them.
constexpr int SequenceFrames = 8;
std::unique_ptr<VQuirnRecord> Sequence(int width, int height)
{
    auto record = Thermogram(width, height);
    const VFrame first = *record->Frames.GetFrame(0);
    for (int i = 1; i < SequenceFrames; ++i) {
        VFrame frame = first;
        for (auto& s : frame.Samples) s = std::uint16_t(std::min(s + 40 * i, 65535));
        record->Frames.Add(frame);
    }
    return record;
}

// One project window per size and kind, shown offscreen with the thermogram
// selected.
TMDIChild* Window(int width, int height, bool sequence = false)
{
    static std::map<std::pair<int, bool>, TMDIChild*> windows;
    TMDIChild*& w = windows[{width, sequence}];
    if (w) return w;
    w = new TMDIChild(true, "Bench");
    w->Create();
    w->Show();
    // Wide and tall enough that the paint box beside the tree holds the
    // whole 640 x 480 image at 100 % and the 2560 x 1920 one at 40 %; after
    // the show, which places the window as the layout settings say.
    w->resize(2000, 1100);
    std::unique_ptr<VRecord> item(sequence ? Sequence(width, height).release() : Thermogram(width, height).release());
    w->AddItem(item, true);
    // The whole image on the view.
    w->ZoomState.Zoom = width > 1200 ? 40 : 100;
    QApplication::processEvents();
    w->Refresh(rfAll);
    return w;
}

// The bare work of a frame: conversion plus rendering of the bench's
// thermogram into a bitmap of its own.
struct Work {
    std::unique_ptr<VQuirnRecord> record;
    std::unique_ptr<VTempBuffer> buffer = std::make_unique<VTempBuffer>();
    TBitmap bitmap;

    Work(int width, int height) : record(Thermogram(width, height)), bitmap(width, height) {}
    void operator()()
    {
        record->GetTempBuffer(buffer.get(), 0);
        DrawThermogram(&bitmap, record.get(), buffer.get(), 0);
    }
};

// Times body once per iteration, each time beside a memory copy of the
// bitmap's bytes and (againstWork) the bare work of the same frame with as
// many threads, in turn so that all three see the same load. The ratios are
// of the medians, by wall time and (_cpu) by CPU time.
template <typename Body>
void Measure(benchmark::State& state, int threads, bool againstWork, Body&& body)
{
    using namespace BenchTiming;
    const int width = int(state.range(0)), height = int(state.range(1));
    const std::size_t bytes = std::size_t(width) * std::size_t(height) * 4;
    std::vector<char> a(bytes, 1), b(bytes, 2);
    std::unique_ptr<Work> work = againstWork ? std::make_unique<Work>(width, height) : nullptr;
    RowBands::SetThreadLimit(threads);
    if (work) (*work)();
    const bool one = threads == 1;
    Series copies, works, times;
    for (auto _ : state) {
        const Instant t0 = Now(one);
        std::memcpy(b.data(), a.data(), bytes);
        benchmark::ClobberMemory();
        const Instant t1 = Now(one);
        if (work) (*work)();
        benchmark::ClobberMemory();
        const Instant t2 = Now(one);
        body();
        benchmark::ClobberMemory();
        const Instant t3 = Now(one);
        copies.Add(t0, t1);
        works.Add(t1, t2);
        times.Add(t2, t3);
    }
    state.counters["ms"] = 1e3 * times.Wall();
    state.counters["cpu_ms"] = 1e3 * times.Cpu();
    state.counters["x_copy"] = times.Wall() / copies.Wall();
    state.counters["x_copy_cpu"] = times.Cpu() / copies.Cpu();
    if (againstWork) {
        state.counters["x_work"] = times.Wall() / works.Wall();
        state.counters["x_work_cpu"] = times.Cpu() / works.Cpu();
    }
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

// One frame of playback: the next frame of a sequence and the full refresh
// that a step of playback makes, by CPU time against conversion plus
// rendering of one frame (x_work_cpu); painted, with the paint that follows
// on screen (the window system's events run after each step, as in the
// program).
void Playback(benchmark::State& state, bool painted)
{
    TMDIChild* w = Window(int(state.range(0)), int(state.range(1)), true);
    VFramesList& frames = w->GetSelectedRecord()->Frames;
    Measure(state, 1, true, [w, &frames, painted] {
        frames.SetCurrentIndex((frames.GetCurrentIndex() + 1) % frames.GetCount());
        w->Refresh(rfAll);
        if (painted) QApplication::processEvents();
    });
}

void PlaybackFrame(benchmark::State& state) { Playback(state, false); }
void PlaybackFramePainted(benchmark::State& state) { Playback(state, true); }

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
BENCHMARK(PlaybackFrame)->Args({640, 480})->Unit(benchmark::kMicrosecond);
BENCHMARK(PlaybackFramePainted)->Args({640, 480})->Unit(benchmark::kMicrosecond);
