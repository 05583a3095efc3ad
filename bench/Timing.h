#pragma once
// Wall and CPU time of the pieces a benchmark times in turn. On a busy
// machine the wall time of a piece includes the time the process waited for
// a core; the CPU time does not, so ratios of CPU times say more about the
// code. With one thread the calling thread's CPU time is used (all the work
// is its own, and idle pool workers do not count), else the process's.
#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

namespace BenchTiming {

struct Instant {
    double wall, cpu;
};

inline Instant Now(bool oneThread)
{
    timespec t{};
    clock_gettime(oneThread ? CLOCK_THREAD_CPUTIME_ID : CLOCK_PROCESS_CPUTIME_ID, &t);
    return {std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(),
            double(t.tv_sec) + 1e-9 * double(t.tv_nsec)};
}

// The times of one piece over the iterations.
struct Series {
    std::vector<double> wall, cpu;

    void Add(Instant from, Instant to)
    {
        wall.push_back(to.wall - from.wall);
        cpu.push_back(to.cpu - from.cpu);
    }
    static double Median(std::vector<double> v)
    {
        if (v.empty()) return 0;
        std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
        return v[v.size() / 2];
    }
    double Wall() const { return Median(wall); }
    double Cpu() const { return Median(cpu); }
};

}  // namespace BenchTiming
