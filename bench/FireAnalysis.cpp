// The fire analysis of the sample project's 36-frame 384 x 288 sequence with
// a window of 10 frames: the averages and the power, once from the record
// (every frame converted to temperatures on the way) and once from frames
// already converted. Each reports x_copy, its time over a memory copy of the
// sequence's source temperatures (36 x 384 x 288 floats).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "analysis/FireAnalysis.h"
#include "core/records/QuirnRecord.h"
#include "core/thermal/RowBands.h"
#include "core/thermal/TempBuffer.h"
#include "tools/SampleProject.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWindow = 10;

// The first record of the sample project that is a VQuirnRecord with the full number of frames.
// The static vector owns the records for the rest of the run, so the reference stays valid and the
// project is built only once. With no such record the bench aborts, as there is nothing to
// measure.
const VQuirnRecord& Sequence()
{
    static std::vector<std::unique_ptr<VRecord>> records = SampleProject::MakeRecords("");
    for (const auto& r : records)
        if (auto* q = dynamic_cast<VQuirnRecord*>(r.get()); q && q->Frames.GetCount() == SampleProject::SequenceFrames)
            return *q;
    std::abort();
}

std::size_t SourceBytes() { return std::size_t(SampleProject::SequenceFrames) * FireImagePixels * sizeof(float); }

// Median time of one copy of the source temperatures between warm buffers.
double CopySeconds()
{
    // Measured on the first call only; later calls return the same value, so both analyses are
    // divided by one yardstick.
    static double seconds = [] {
        // Filling both buffers touches their pages, so no copy pays for first access.
        std::vector<char> a(SourceBytes(), 1), b(SourceBytes(), 2);
        std::vector<double> times;
        for (int round = 0; round < 101; ++round) {
            const auto t0 = Clock::now();
            std::memcpy(b.data(), a.data(), a.size());
            // These two calls keep the compiler from dropping a copy whose result nobody reads.
            benchmark::DoNotOptimize(b.data());
            benchmark::ClobberMemory();
            times.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
        }
        // Puts only the middle of the 101 times in its place: 50 lie on either side of index 50,
        // so a few disturbed rounds don't move the result.
        std::nth_element(times.begin(), times.begin() + 50, times.end());
        return times[50];
    }();
    return seconds;
}

template <typename Body>
void Measure(benchmark::State& state, Body&& body)
{
    // Taken before the clock starts, as the first call runs 101 copies.
    const double copy = CopySeconds();
    RowBands::SetThreadLimit(1);
    const auto t0 = Clock::now();
    for (auto _ : state) body();
    // Seconds per iteration; the max keeps the divisor from being zero.
    const double each = std::chrono::duration<double>(Clock::now() - t0).count() /
                        double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    // For example, 0.020 s an iteration against a copy of 0.004 s gives 5.
    state.counters["x_copy"] = each / copy;
    state.SetBytesProcessed(state.iterations() * std::int64_t(SourceBytes()));
}

// A new FireAnalysis each time carries nothing over between iterations. The averages come first:
// ComputePower gets no frames and relies on what the object already holds.
void Analyse(const FireFrameReader& read)
{
    FireAnalysis analysis;
    analysis.ComputeAverages(SampleProject::SequenceFrames, kWindow, read, {});
    analysis.ComputePower(FireParams{}, FirePixelArea(Sequence().MeasureParams.Scale), {});
    benchmark::DoNotOptimize(analysis.Energy);
}

void MemCopy(benchmark::State& state)
{
    std::vector<char> a(SourceBytes(), 1), b(SourceBytes(), 2);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(SourceBytes()));
}

void FireAnalysisFromRecord(benchmark::State& state)
{
    const VQuirnRecord& record = Sequence();
    auto buffer = std::make_unique<VTempBuffer>();
    Measure(state,
            [&] { Analyse([&](int i, VTempTableEx& table) { return ReadFireFrame(record, i, *buffer, table); }); });
}

void FireAnalysisFromTemperatures(benchmark::State& state)
{
    const VQuirnRecord& record = Sequence();
    auto buffer = std::make_unique<VTempBuffer>();
    std::vector<std::unique_ptr<VTempTableEx>> frames;
    // Converted before Measure, so the conversion stays out of the time.
    for (int i = 0; i < SampleProject::SequenceFrames; ++i) {
        frames.push_back(std::make_unique<VTempTableEx>(FireImageWidth, FireImageHeight));
        ReadFireFrame(record, i, *buffer, *frames.back());
    }
    Measure(state, [&] {
        Analyse([&](int i, VTempTableEx& table) {
            // This assignment is inside the timed body and counts towards x_copy.
            table = *frames[std::size_t(i)];
            return true;
        });
    });
}

}  // namespace

BENCHMARK(MemCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(FireAnalysisFromRecord)->Unit(benchmark::kMillisecond);
BENCHMARK(FireAnalysisFromTemperatures)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
