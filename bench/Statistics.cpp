// The statistics a trend graph, a text export, a report or an AVI export
// asks of every frame: TThermogramView::CalcRecordStatistics on a table-model
// thermogram at 640 x 480 and 2560 x 1920, with no filter and with a 3 x 3
// median, over a warm scene (10..60 degrees) and one around zero (-10..30,
// where the sum cancels most). Each benchmark reports x_copy,
// its time over a memory copy of the frame's temperatures, and x_convert,
// its time over the bare conversion of the same frame: the three take turns
// in every round and their medians are compared, all in the thread's CPU time. All on one thread; pin the process to one core.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/BenchThermogram.h"
#include "bench/Timing.h"
#include "core/records/QuirnRecord.h"
#include "core/records/TempConversion.h"
#include "core/thermal/RowBands.h"
#include "core/thermal/TempBuffer.h"
#include "view/ThermogramView.h"

namespace {

// The thread's CPU time: the machine is shared, and waiting for a core
// would count in wall time.
double Now() { return BenchTiming::Now(true).cpu; }

std::unique_ptr<VQuirnRecord> MakeThermogram(int w, int h, float lowTemp, float highTemp)
{
    return MakeBenchThermogram(w, h, false, lowTemp, highTemp);
}

void RecordStatistics(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    const byte filter = byte(state.range(2));
    const bool aroundZero = state.range(3) != 0;
    state.SetLabel(std::string(filter == fltNone ? "no filter" : "median 3x3") +
                   (aroundZero ? ", -10..30" : ", 10..60"));
    RowBands::SetThreadLimit(1);
    const auto record = aroundZero ? MakeThermogram(w, h, -10.0f, 30.0f) : MakeThermogram(w, h, 10.0f, 60.0f);
    auto buf = std::make_unique<VTempBuffer>();
    if (!record->GetTempBuffer(buf.get(), dmTemp)) state.SkipWithError("conversion failed");
    // Copy, conversion and statistics take turns in every round, so a
    // change in the machine's load touches all three alike; medians compared.
    const std::size_t bytes = std::size_t(w) * h * sizeof(float);
    std::vector<char> from(bytes, 1), to(bytes, 2);
    TThermogramView view;
    view.FilterSettings.TempFilter = filter;
    VStatistics s;
    view.CalcRecordStatistics(*record, nullptr, s);
    std::vector<double> copies, conversions, statistics;
    for (auto _ : state) {
        const double t0 = Now();
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        const double t1 = Now();
        record->GetTempBuffer(buf.get(), dmTemp);
        benchmark::DoNotOptimize(buf->Values());
        const double t2 = Now();
        view.CalcRecordStatistics(*record, nullptr, s);
        benchmark::DoNotOptimize(s);
        const double t3 = Now();
        copies.push_back(t1 - t0);
        conversions.push_back(t2 - t1);
        statistics.push_back(t3 - t2);
        state.SetIterationTime(t3 - t2);
    }
    const double copy = BenchTiming::Series::Median(copies), convert = BenchTiming::Series::Median(conversions);
    const double each = BenchTiming::Series::Median(statistics);
    state.counters["x_copy"] = each / copy;
    state.counters["x_convert"] = each / convert;
    state.counters["convert_ms"] = convert * 1e3;
}

void Args(benchmark::internal::Benchmark* b)
{
    for (const byte filter : {byte(fltNone), byte(fltMedian3)})
        for (int zero = 0; zero <= 1; ++zero) {
            b->Args({640, 480, filter, zero});
            b->Args({2560, 1920, filter, zero});
        }
}

}  // namespace

BENCHMARK(RecordStatistics)->Apply(Args)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
