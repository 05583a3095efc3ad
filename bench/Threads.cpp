// How whole-image work scales with threads: conversion to temperatures,
// false-colour rendering and the two together for the sample thermogram
// tiled to 2560 x 1920, with 1, 2, 4 and 8 threads.
//
// The machine this runs on is often busy, so the thread counts take turns
// (one timing of each per round, medians over the rounds), and beside the
// wall time each timing reports the process's CPU time. The wall-time
// speed-up says what this run got; the CPU-time estimate, the one-thread
// CPU time over the n-thread CPU time per thread, says what n free cores
// would give if the work were spread evenly: waiting for memory counts as
// CPU time, so a memory-bound part shows there as well.
//
// Linux schedules by session (autogroup): under load all threads of this
// process together get one session's share of the cores, and the wall-time
// speed-up stays near 1 whatever the thread count. To see what the cores
// give, run it in a session of its own with a larger share (as root):
//   setsid sh -c 'echo -10 > /proc/self/autogroup; exec bench/bench_threads'
//
// Usage: bench_threads [rounds] [width height]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/Timing.h"
#include "core/records/QuirnRecord.h"
#include "core/thermal/RowBands.h"
#include "core/thermal/TempBuffer.h"
#include "tools/SampleProject.h"
#include "view/draw/Thermogram.h"

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 41;
    const int width = argc > 3 ? std::atoi(argv[2]) : 2560, height = argc > 3 ? std::atoi(argv[3]) : 1920;
    auto record = SampleProject::TiledStillThermogram(width, height);
    auto buffer = std::make_unique<VTempBuffer>();
    TBitmap bitmap(width, height);
    const int threads[] = {1, 2, 4, 8};
    constexpr int counts = 4, parts = 3;
    const char* names[parts] = {"conversion", "rendering", "conversion+rendering"};
    BenchTiming::Series t[parts][counts];
    // Warm up every thread count once (tables, scratch rows, the pool).
    for (int n : threads) {
        RowBands::SetThreadLimit(n);
        record->GetTempBuffer(buffer.get(), 0);
        DrawThermogram(&bitmap, record.get(), buffer.get(), 0);
    }
    for (int r = 0; r < rounds; ++r)
        for (int i = 0; i < counts; ++i) {
            RowBands::SetThreadLimit(threads[i]);
            // With one thread the caller's CPU time: workers still spinning
            // after an earlier round do not count.
            const bool one = threads[i] == 1;
            const BenchTiming::Instant t0 = BenchTiming::Now(one);
            record->GetTempBuffer(buffer.get(), 0);
            const BenchTiming::Instant t1 = BenchTiming::Now(one);
            DrawThermogram(&bitmap, record.get(), buffer.get(), 0);
            const BenchTiming::Instant t2 = BenchTiming::Now(one);
            record->GetTempBuffer(buffer.get(), 0);
            DrawThermogram(&bitmap, record.get(), buffer.get(), 0);
            const BenchTiming::Instant t3 = BenchTiming::Now(one);
            t[0][i].Add(t0, t1);
            t[1][i].Add(t1, t2);
            t[2][i].Add(t2, t3);
        }
    RowBands::SetThreadLimit(0);

    std::printf("%d x %d, %d rounds, medians; speed-up over 1 thread: wall = this run, cpu est. = n free cores\n",
                width, height, rounds);
    std::printf("%-22s %7s %10s %10s %12s %14s\n", "part", "threads", "wall ms", "cpu ms", "x_wall", "x_cpu_est");
    for (int p = 0; p < parts; ++p) {
        const double wall1 = t[p][0].Wall(), cpu1 = t[p][0].Cpu();
        for (int i = 0; i < counts; ++i) {
            const double wall = t[p][i].Wall(), cpu = t[p][i].Cpu();
            const double perThread = cpu / threads[i];
            std::printf("%-22s %7d %10.3f %10.3f %12.2f %14.2f\n", names[p], threads[i], 1e3 * wall, 1e3 * cpu,
                        wall1 / wall, cpu1 / perThread);
        }
    }
    return 0;
}
