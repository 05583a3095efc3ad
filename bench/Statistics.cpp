// The statistics a trend graph, a text export, a report or an AVI export
// asks of every frame: TThermogramView::CalcRecordStatistics on a table-model
// thermogram at 640 x 480 and 2560 x 1920, with no filter and with a 3 x 3
// median, over a warm scene (10..60 degrees) and one around zero (-10..30,
// where the sum cancels most). Each benchmark reports x_copy,
// its time over a memory copy of the frame's temperatures, and x_convert,
// its time over the bare conversion of the same frame, both measured in the
// same run, all in the thread's CPU time. All on one thread; pin the process to one core.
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

// Median of rounds of body, in seconds.
template <typename Body>
double MedianSeconds(int rounds, Body&& body)
{
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        const double t0 = Now();
        body();
        times.push_back(Now() - t0);
    }
    std::nth_element(times.begin(), times.begin() + rounds / 2, times.end());
    return times[std::size_t(rounds / 2)];
}

double CopySeconds(std::size_t bytes)
{
    std::vector<char> a(bytes, 1), b(bytes, 2);
    return MedianSeconds(101, [&] {
        std::memcpy(b.data(), a.data(), bytes);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    });
}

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
    const double copy = CopySeconds(std::size_t(w) * h * sizeof(float));
    const double convert = MedianSeconds(31, [&] {
        record->GetTempBuffer(buf.get(), dmTemp);
        benchmark::DoNotOptimize(buf->Values());
    });
    TThermogramView view;
    view.FilterSettings.TempFilter = filter;
    VStatistics s;
    view.CalcRecordStatistics(*record, nullptr, s);
    const double t0 = Now();
    for (auto _ : state) {
        view.CalcRecordStatistics(*record, nullptr, s);
        benchmark::DoNotOptimize(s);
    }
    const double each = (Now() - t0) / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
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

BENCHMARK(RecordStatistics)->Apply(Args)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
