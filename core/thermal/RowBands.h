#pragma once
// Whole-image work split into bands of rows over a small pool of worker
// threads. Every row is computed by the same code whichever thread runs it,
// so results do not depend on the number of threads.
#include <cstdint>
#include <functional>

namespace RowBands {

// Threads whole-image work may use: n >= 1 sets the limit, 0 goes back to
// the default, which is QUIRN_THREADS from the environment when it holds a
// number >= 1, else the processors this process may run on (at most 8).
void SetThreadLimit(int n);
int ThreadLimit();

// Runs body(y0, y1) over bands covering rows 0..rows-1, each row exactly
// once. An image of fewer than SmallImage pixels, or a limit of 1, runs as
// one band on the calling thread. body must not throw.
constexpr std::int64_t SmallImage = 200000;
void ForRows(int rows, std::int64_t pixels, const std::function<void(int y0, int y1)>& body);

}  // namespace RowBands
