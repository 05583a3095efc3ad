// Blocks of 1024 values go through wide lanes with plain minimum and maximum
// instructions; a block whose extreme beats the running one is remembered,
// and only that block is searched again for the first place at the end.
// The sum runs in 16 double lanes per block and the block sums are added in
// order: each double accumulates a sixteenth of a block, so its rounding
// error stays below that of one double adding every value in turn.
#include "core/thermal/MinMaxSum.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

#define LANE_VECTORS __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))

typedef float Floats __attribute__((vector_size(64)));
typedef float HalfFloats __attribute__((vector_size(32)));
typedef double Doubles __attribute__((vector_size(64)));
typedef std::int32_t Ints __attribute__((vector_size(64)));
constexpr int Lanes = 16;

constexpr std::int64_t Block = 1024;
constexpr float Inf = std::numeric_limits<float>::infinity();

struct BlockScan {
    float low = FLT_MAX;  // lowest value; a NaN never counts
    float high = -Inf;    // highest value other than FLT_MAX
    std::int64_t count = 0;
    double sum = 0;  // in lane order
};

LANE_VECTORS BlockScan ScanBlock(const float* p, std::int64_t n)
{
    const Floats noValue = Floats{} + FLT_MAX, negInf = Floats{} - Inf, zero = {};
    Floats lo = noValue, hi = negInf;
    Doubles sumA = {}, sumB = {};
    Ints counted = {};
    std::int64_t i = 0;
    for (; i + Lanes <= n; i += Lanes) {
        Floats v;
        std::memcpy(&v, p + i, sizeof v);
        const Ints has = v != noValue;
        // FLT_MAX never beats a minimum that starts at most at FLT_MAX, so
        // only the maximum needs it masked; a NaN in v keeps lo and hi.
        lo = v < lo ? v : lo;
        const Floats h = has ? v : negInf;
        hi = h > hi ? h : hi;
        counted -= has;
        const Floats kept = has ? v : zero;
        sumA += __builtin_convertvector(__builtin_shufflevector(kept, kept, 0, 1, 2, 3, 4, 5, 6, 7), Doubles);
        sumB += __builtin_convertvector(__builtin_shufflevector(kept, kept, 8, 9, 10, 11, 12, 13, 14, 15), Doubles);
    }
    BlockScan r;
    for (int k = 0; k < Lanes; ++k) {
        r.low = std::min(r.low, lo[k]);
        r.high = std::max(r.high, hi[k]);
        r.count += counted[k];
    }
    const Doubles s = sumA + sumB;
    r.sum = ((s[0] + s[1]) + (s[2] + s[3])) + ((s[4] + s[5]) + (s[6] + s[7]));
    for (; i < n; ++i) {
        const float v = p[i];
        if (v == FLT_MAX) continue;
        ++r.count;
        r.sum += v;
        if (v < r.low) r.low = v;
        if (v > r.high) r.high = v;
    }
    return r;
}

// First place in [begin, end) holding a value equal to target other than
// FLT_MAX; the block is known to hold one.
std::int64_t FirstEqual(const float* values, std::int64_t begin, std::int64_t end, float target)
{
    for (std::int64_t i = begin; i < end; ++i)
        if (values[i] == target && values[i] != FLT_MAX) return i;
    return -1;
}

}  // namespace

VMinMaxSum MinMaxSum(const float* values, std::int64_t n, float startMin, float startMax)
{
    VMinMaxSum r;
    r.Min = startMin;
    r.Max = startMax;
    if (!values || n <= 0) return r;

    double sum = 0;
    std::int64_t minBlock = -1, maxBlock = -1;
    for (std::int64_t b0 = 0; b0 < n; b0 += Block) {
        const std::int64_t size = std::min(Block, n - b0);
        const BlockScan b = ScanBlock(values + b0, size);
        r.Count += b.count;
        sum += b.sum;
        if (b.low < r.Min) {
            r.Min = b.low;
            minBlock = b0;
        }
        if (b.high > r.Max) {
            r.Max = b.high;
            maxBlock = b0;
        }
    }

    // The first place, and the value found there: of +0 and -0 the first wins.
    if (minBlock >= 0) {
        r.MinIndex = FirstEqual(values, minBlock, std::min(n, minBlock + Block), r.Min);
        r.Min = values[r.MinIndex];
    }
    if (maxBlock >= 0) {
        r.MaxIndex = FirstEqual(values, maxBlock, std::min(n, maxBlock + Block), r.Max);
        r.Max = values[r.MaxIndex];
    }

    // An infinity or NaN among the values leaves the sum, and so the
    // average, infinite or NaN as the values demand.
    if (r.Count > 0) r.Average = float(sum / double(r.Count));
    return r;
}
