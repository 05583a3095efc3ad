// The pool is oneTBB's: its worker threads are started once per process and
// shared by every arena; an arena only caps how many of them take part.
#include "core/thermal/RowBands.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/info.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/partitioner.h>
#include <oneapi/tbb/task_arena.h>

namespace RowBands {
namespace {

constexpr int MaxThreads = 8;
// Rows per band at least: shorter bands cost more in hand-over than they win.
constexpr int MinBandRows = 16;

int DefaultLimit()
{
    if (const char* env = std::getenv("QUIRN_THREADS")) {
        char* end = nullptr;
        const long n = std::strtol(env, &end, 10);
        if (end != env && *end == '\0' && n >= 1) return int(std::min<long>(n, MaxThreads));
    }
    return std::clamp(tbb::info::default_concurrency(), 1, MaxThreads);
}

struct Pool {
    std::mutex lock;
    int limit = 0;  // 0: not yet worked out
    // One arena per limit once used: switching the limit back and forth
    // (a setting, a benchmark) then finds the workers' arena in place.
    std::shared_ptr<tbb::task_arena> arenas[MaxThreads + 1];
};

Pool& ThePool()
{
    static Pool pool;
    return pool;
}

// The arena for the current limit; null for one thread.
std::shared_ptr<tbb::task_arena> Arena(int& limit)
{
    Pool& p = ThePool();
    std::lock_guard<std::mutex> hold(p.lock);
    if (p.limit == 0) p.limit = DefaultLimit();
    limit = p.limit;
    if (limit <= 1) return nullptr;
    std::shared_ptr<tbb::task_arena>& arena = p.arenas[limit];
    if (!arena) arena = std::make_shared<tbb::task_arena>(limit);
    return arena;
}

}  // namespace

void SetThreadLimit(int n)
{
    Pool& p = ThePool();
    std::lock_guard<std::mutex> hold(p.lock);
    p.limit = n >= 1 ? std::min(n, MaxThreads) : DefaultLimit();
}

int ThreadLimit()
{
    int limit = 1;
    Arena(limit);
    return limit;
}

void ForRows(int rows, std::int64_t pixels, const std::function<void(int y0, int y1)>& body)
{
    if (rows <= 0) return;
    int limit = 1;
    std::shared_ptr<tbb::task_arena> arena = pixels >= SmallImage ? Arena(limit) : nullptr;
    if (!arena || rows < 2 * MinBandRows) {
        body(0, rows);
        return;
    }
    // A few bands per thread, so that a thread slowed by other work is
    // helped out by the rest.
    const int grain = std::max(MinBandRows, rows / (4 * limit));
    // Passes over the same rows one after the other (conversion, then
    // rendering) give each band to the thread that had it last time, whose
    // cache still holds the rows; one record per calling thread and limit.
    thread_local tbb::affinity_partitioner affinity[MaxThreads + 1];
    arena->execute([&] {
        tbb::parallel_for(
            tbb::blocked_range<int>(0, rows, grain),
            [&](const tbb::blocked_range<int>& r) { body(r.begin(), r.end()); }, affinity[limit]);
    });
}

}  // namespace RowBands
