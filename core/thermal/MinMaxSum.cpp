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

constexpr std::int64_t Block = MinMaxSumBlock;
constexpr float Inf = std::numeric_limits<float>::infinity();

LANE_VECTORS VMinMaxSumBlock ScanBlock(const float* p, std::int64_t n)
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
    VMinMaxSumBlock r;
    for (int k = 0; k < Lanes; ++k) {
        r.Low = std::min(r.Low, lo[k]);
        r.High = std::max(r.High, hi[k]);
        r.Count += counted[k];
    }
    const Doubles s = sumA + sumB;
    r.Sum = ((s[0] + s[1]) + (s[2] + s[3])) + ((s[4] + s[5]) + (s[6] + s[7]));
    for (; i < n; ++i) {
        const float v = p[i];
        if (v == FLT_MAX) continue;
        ++r.Count;
        r.Sum += v;
        if (v < r.Low) r.Low = v;
        if (v > r.High) r.High = v;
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

// Block sums added in block order, the extremes' first blocks remembered.
class Combiner {
public:
    Combiner(float startMin, float startMax)
    {
        r_.Min = startMin;
        r_.Max = startMax;
    }

    void Add(const VMinMaxSumBlock& b, std::int64_t b0)
    {
        r_.Count += b.Count;
        sum_ += b.Sum;
        if (b.Low < r_.Min) {
            r_.Min = b.Low;
            minBlock_ = b0;
        }
        if (b.High > r_.Max) {
            r_.Max = b.High;
            maxBlock_ = b0;
        }
    }

    VMinMaxSum Finish(const float* values, std::int64_t n)
    {
        // The first place, and the value found there: of +0 and -0 the first wins.
        if (minBlock_ >= 0) {
            r_.MinIndex = FirstEqual(values, minBlock_, std::min(n, minBlock_ + Block), r_.Min);
            r_.Min = values[r_.MinIndex];
        }
        if (maxBlock_ >= 0) {
            r_.MaxIndex = FirstEqual(values, maxBlock_, std::min(n, maxBlock_ + Block), r_.Max);
            r_.Max = values[r_.MaxIndex];
        }
        // An infinity or NaN among the values leaves the sum, and so the
        // average, infinite or NaN as the values demand.
        if (r_.Count > 0) r_.Average = float(sum_ / double(r_.Count));
        return r_;
    }

private:
    VMinMaxSum r_;
    double sum_ = 0;
    std::int64_t minBlock_ = -1, maxBlock_ = -1;
};

}  // namespace

VMinMaxSum MinMaxSum(const float* values, std::int64_t n, float startMin, float startMax)
{
    Combiner c(startMin, startMax);
    if (!values || n <= 0) return c.Finish(values, 0);
    for (std::int64_t b0 = 0; b0 < n; b0 += Block) c.Add(ScanBlock(values + b0, std::min(Block, n - b0)), b0);
    return c.Finish(values, n);
}

void ScanMinMaxSumBlocks(const float* values, std::int64_t begin, std::int64_t end, VMinMaxSumBlock* blocks)
{
    for (std::int64_t b0 = begin; b0 < end; b0 += Block)
        blocks[b0 / Block] = ScanBlock(values + b0, std::min(Block, end - b0));
}

VMinMaxSum CombineMinMaxSumBlocks(const float* values, std::int64_t n, const VMinMaxSumBlock* blocks, float startMin,
                                  float startMax)
{
    Combiner c(startMin, startMax);
    if (!values || n <= 0) return c.Finish(values, 0);
    for (std::int64_t b0 = 0; b0 < n; b0 += Block) c.Add(blocks[b0 / Block], b0);
    return c.Finish(values, n);
}
