// Hot paths of the measurement side at 640 x 480 and 2560 x 1920: raw codes
// to temperatures with a ready table (table and polynomial model), building
// one table, and every image filter. Each benchmark reports x_copy, its time
// over the time of a memory copy of the same output bytes; MemCopy prints
// that copy itself; x_copy_cpu the same for the CPU time (see Timing.h),
// which says more on a busy machine. On one thread, unless
// QUIRN_BENCH_THREADS sets a thread limit (a number, or 0 for the
// program's default).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "bench/BenchThermogram.h"
#include "bench/Timing.h"
#include "core/records/QuirnRecord.h"
#include "core/records/TempConversion.h"
#include "core/settings/Preferences.h"
#include "core/thermal/RowBands.h"
#include "core/thermal/TempBuffer.h"

namespace {

// Median wall and CPU time of one copy of bytes between two warm buffers.
BenchTiming::Instant CopySeconds(std::size_t bytes, bool oneThread)
{
    static std::vector<std::pair<std::size_t, BenchTiming::Instant>> known[2];
    for (const auto& k : known[oneThread])
        if (k.first == bytes) return k.second;
    std::vector<char> a(bytes, 1), b(bytes, 2);
    BenchTiming::Series times;
    for (int round = 0; round < 301; ++round) {
        const BenchTiming::Instant t0 = BenchTiming::Now(oneThread);
        std::memcpy(b.data(), a.data(), bytes);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
        times.Add(t0, BenchTiming::Now(oneThread));
    }
    // The median: the machine may be busy with other work.
    const BenchTiming::Instant copy{times.Wall(), times.Cpu()};
    known[oneThread].emplace_back(bytes, copy);
    return copy;
}

// Runs body once per iteration and reports its time against the copy.
template <typename Body>
void Measure(benchmark::State& state, std::size_t outputBytes, Body&& body)
{
    const char* threads = std::getenv("QUIRN_BENCH_THREADS");
    RowBands::SetThreadLimit(threads ? std::atoi(threads) : 1);
    const bool one = RowBands::ThreadLimit() == 1;
    const BenchTiming::Instant copy = CopySeconds(outputBytes, one);
    body();
    const BenchTiming::Instant t0 = BenchTiming::Now(one);
    for (auto _ : state) body();
    const BenchTiming::Instant t1 = BenchTiming::Now(one);
    const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["x_copy"] = (t1.wall - t0.wall) / n / copy.wall;
    state.counters["x_copy_cpu"] = (t1.cpu - t0.cpu) / n / copy.cpu;
    state.SetBytesProcessed(state.iterations() * std::int64_t(outputBytes));
}

// A smooth scene with sensor noise and a few pixels without a value.
void FillScene(VTempBuffer& b, int w, int h)
{
    std::mt19937 rng(1);
    std::normal_distribution<float> noise(0.0f, 0.2f);
    b.Width = w;
    b.Height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float t = 20.0f + 15.0f * std::sin(x * 0.01f) * std::cos(y * 0.013f) + noise(rng);
            if (rng() % 1000 == 0) t = FLT_MAX;
            b.Values()[y * w + x] = t;
        }
}

void MemCopy(benchmark::State& state)
{
    const std::size_t pixels = state.range(1) ? std::size_t(state.range(0)) * state.range(1) : state.range(0);
    const std::size_t bytes = pixels * sizeof(float);
    std::vector<char> a(bytes, 1), b(bytes, 2);
    Measure(state, bytes, [&] {
        std::memcpy(b.data(), a.data(), bytes);
        benchmark::DoNotOptimize(b.data());
    });
}

void FilterType(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    const byte type = byte(state.range(2));
    static const char* names[] = {"None",   "Average3", "Average5", "Median3", "Median5", "Erode",
                                  "Dilate", "Sharp",    "User1",    "User2",   "User3"};
    state.SetLabel(names[type]);
    // User kernels: a 5 x 5 mean, a ring and the default identity.
    std::fill(std::begin(Preferences.FilterKernels[0].Weights), std::end(Preferences.FilterKernels[0].Weights), 1);
    for (int i = 0; i < 25; ++i) Preferences.FilterKernels[1].Weights[i] = (i == 12) ? 4 : (i % 2 ? -1 : 1);
    auto src = std::make_unique<VTempBuffer>();
    auto dst = std::make_unique<VTempBuffer>();
    FillScene(*src, w, h);
    dst->Filter(src.get(), fltNone);
    Measure(state, std::size_t(w) * h * sizeof(float), [&] {
        dst->Filter(src.get(), type);
        benchmark::DoNotOptimize(dst->Values());
    });
}

// A thermogram of one w x h frame whose codes span a scene of 10..60 degrees.
std::unique_ptr<VQuirnRecord> MakeThermogram(int w, int h, bool polynomial)
{
    return MakeBenchThermogram(w, h, polynomial, 10.0f, 60.0f);
}

void Convert(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    const bool polynomial = state.range(2) != 0;
    state.SetLabel(polynomial ? "polynomial, ready table" : "table model, ready table");
    const auto record = MakeThermogram(w, h, polynomial);
    auto buf = std::make_unique<VTempBuffer>();
    if (!record->GetTempBuffer(buf.get(), dmTemp)) state.SkipWithError("conversion failed");
    Measure(state, std::size_t(w) * h * sizeof(float), [&] {
        record->GetTempBuffer(buf.get(), dmTemp);
        benchmark::DoNotOptimize(buf->Values());
    });
}

void BuildTable(benchmark::State& state)
{
    const bool polynomial = state.range(0) != 0;
    state.SetLabel(polynomial ? "polynomial" : "table model");
    const auto record = MakeThermogram(16, 16, polynomial);
    std::vector<float> table(TempTableSize);
    Measure(state, table.size() * sizeof(float), [&] {
        record->BuildTempTable(0.95f, table.data(), TempTableSize);
        benchmark::DoNotOptimize(table.data());
    });
}

void ConvertArgs(benchmark::internal::Benchmark* b)
{
    for (int polynomial = 0; polynomial <= 1; ++polynomial) {
        b->Args({640, 480, polynomial});
        b->Args({2560, 1920, polynomial});
    }
}

void Sizes(benchmark::internal::Benchmark* b) { b->Args({640, 480})->Args({2560, 1920}); }

void FilterArgs(benchmark::internal::Benchmark* b)
{
    for (int type = 0; type <= fltUser3; ++type) {
        b->Args({640, 480, type});
        b->Args({2560, 1920, type});
    }
}

}  // namespace

BENCHMARK(MemCopy)->Apply(Sizes)->Args({TempTableSize, 0})->Unit(benchmark::kMicrosecond);
BENCHMARK(Convert)->Apply(ConvertArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BuildTable)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(FilterType)->Apply(FilterArgs)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
