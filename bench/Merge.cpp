// Image merge: composing two 640 x 480 thermograms (one turned by 30
// degrees) on a 2560 x 1920 workspace and rendering a 1280 x 960 view of
// it, beside a memory copy of the float workspace. Run in Release; the
// ratio of Merge/ComposeAndRender to the copy (x_copy) should stay within
// 3 x; the two parts and the reset of the workspace are timed on their own
// too. Each iteration times a copy and the piece in turn, so that both see
// the same load; x_copy_cpu is the same ratio by CPU time.
#include <benchmark/benchmark.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "analysis/MergeGeometry.h"
#include "bench/Timing.h"
#include "core/thermal/MergeData.h"

namespace {

constexpr int kW = 2560, kH = 1920, kImageW = 640, kImageH = 480, kViewW = 1280, kViewH = 960;

VMergeData Scene(int x, int y, float base)
{
    VMergeData d(kImageW, kImageH, 0);
    unsigned noise = 12345;
    for (int j = 0; j < kImageH; ++j)
        for (int i = 0; i < kImageW; ++i) {
            noise = noise * 1103515245u + 12345u;
            const float dx = float(i - kImageW / 2) / kImageW, dy = float(j - kImageH / 2) / kImageH;
            d.Row(j)[i] = base + 22.0f * std::exp(-8.0f * (dx * dx + dy * dy)) + float((noise >> 16) & 255) / 512.0f;
        }
    d.PlaceAt(x, y);
    return d;
}

void CopyWorkspace(benchmark::State& state)
{
    const std::vector<float> source(std::size_t(kW) * kH, 20.0f);
    std::vector<float> target(source.size());
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size() * sizeof(float));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(source.size() * sizeof(float)));
}

// What a composition and a rendering take: 0 both, 1 composition only, 2 rendering only.
void Merge(benchmark::State& state, int part)
{
    VMergeData workspace(kW, kH, 0);
    VMergeData upright = Scene(300, 200, 18.0f);
    VMergeData turned = Scene(800, 700, 25.0f);
    turned.Corners = AdjustCorners(turned.Corners, 1.0f, 30.0f);
    const std::vector<const VMergeData*> images = {&turned, &upright};
    std::vector<std::uint32_t> pixels(std::size_t(kViewW) * kViewH);
    std::vector<std::uint32_t*> rows(kViewH);
    for (int y = 0; y < kViewH; ++y) rows[std::size_t(y)] = pixels.data() + std::size_t(y) * kViewW;
    std::vector<std::uint32_t> palette(256);
    for (std::uint32_t i = 0; i < 256; ++i) palette[i] = i * 0x010203;
    MergeRenderInput in;
    in.Rows = rows.data();
    in.ViewWidth = kViewW;
    in.ViewHeight = kViewH;
    in.Workspace = &workspace;
    in.AnyImage = true;
    // The whole workspace at zoom 0.45 with a margin round it.
    in.WorkspaceRect = MergeWorkspaceRect(kViewW, kViewH, kW, kH, 0.45f, 0, 0);
    in.ResultRect = in.WorkspaceRect;
    in.Palette = palette.data();
    in.Lower = 18.0f;
    in.Upper = 48.0f;
    ComposeMerge(workspace, images);
    std::vector<float> copyFrom(workspace.Buffer.size(), 20.0f), copyTo(workspace.Buffer.size());
    BenchTiming::Series copies, times;
    for (auto _ : state) {
        const BenchTiming::Instant t0 = BenchTiming::Now(true);
        std::memcpy(copyTo.data(), copyFrom.data(), copyFrom.size() * sizeof(float));
        benchmark::ClobberMemory();
        const BenchTiming::Instant t1 = BenchTiming::Now(true);
        if (part != 2) ComposeMerge(workspace, images);
        if (part != 1) RenderMerge(in);
        benchmark::ClobberMemory();
        const BenchTiming::Instant t2 = BenchTiming::Now(true);
        copies.Add(t0, t1);
        times.Add(t1, t2);
    }
    state.counters["ms"] = 1e3 * times.Wall();
    state.counters["x_copy"] = times.Wall() / copies.Wall();
    state.counters["x_copy_cpu"] = times.Cpu() / copies.Cpu();
}

// The composition's first step alone: every workspace value reset.
void FillOnly(benchmark::State& state)
{
    VMergeData workspace(kW, kH, 0);
    std::vector<float> copyFrom(workspace.Buffer.size(), 20.0f), copyTo(workspace.Buffer.size());
    BenchTiming::Series copies, times;
    for (auto _ : state) {
        const BenchTiming::Instant t0 = BenchTiming::Now(true);
        std::memcpy(copyTo.data(), copyFrom.data(), copyFrom.size() * sizeof(float));
        benchmark::ClobberMemory();
        const BenchTiming::Instant t1 = BenchTiming::Now(true);
        ComposeMerge(workspace, {});
        benchmark::ClobberMemory();
        const BenchTiming::Instant t2 = BenchTiming::Now(true);
        copies.Add(t0, t1);
        times.Add(t1, t2);
    }
    state.counters["x_copy"] = times.Wall() / copies.Wall();
    state.counters["x_copy_cpu"] = times.Cpu() / copies.Cpu();
}

}  // namespace

BENCHMARK(CopyWorkspace)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Merge, ComposeAndRender, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Merge, ComposeOnly, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Merge, RenderOnly, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(FillOnly)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
