// Blocks of 1024 values go through wide lanes with plain minimum and maximum
// instructions; a block whose extreme beats the running one is remembered,
// and only that block is searched again for the first place at the end.
// The lane sum gives the plain loop's average when the error bounds of both
// orders leave one float, or when it is exact: every value a multiple of the
// smallest magnitude's unit in the last place and the magnitudes adding up
// to less than 2^53 such units, so that no order can round.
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
    double sum = 0;       // in lane order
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

// Smallest magnitude other than zero among the values (FLT_MAX: no value).
LANE_VECTORS float LowestMagnitude(const float* p, std::int64_t n)
{
    const Floats noValue = Floats{} + FLT_MAX, inf = Floats{} + Inf, zero = {};
    Floats lo = inf;
    std::int64_t i = 0;
    for (; i + Lanes <= n; i += Lanes) {
        Floats v;
        std::memcpy(&v, p + i, sizeof v);
        const Floats a = (Floats)((Ints)v & 0x7FFFFFFF);
        const Floats c = ((v == noValue) | (a == zero)) ? inf : a;
        lo = c < lo ? c : lo;
    }
    float r = Inf;
    for (int k = 0; k < Lanes; ++k) r = std::min(r, lo[k]);
    for (; i < n; ++i) {
        const float a = std::fabs(p[i]);
        if (p[i] != FLT_MAX && a != 0 && a < r) r = a;
    }
    return r;
}

int BiasedExponent(float v)
{
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return int((bits >> 23) & 0xFF);
}

// First place in [begin, end) holding a value equal to target other than
// FLT_MAX; the block is known to hold one.
std::int64_t FirstEqual(const float* values, std::int64_t begin, std::int64_t end, float target)
{
    for (std::int64_t i = begin; i < end; ++i)
        if (values[i] == target && values[i] != FLT_MAX) return i;
    return -1;
}

// True when adding count values, each a multiple of the unit in the last place
// of lowestAbs and at most highestAbs in magnitude, is exact in double in any
// order.
bool SumIsExact(float lowestAbs, float highestAbs, std::int64_t count)
{
    if (highestAbs == 0) return true;
    // A float of biased exponent e (1 for subnormals) is a multiple of
    // 2^(e - 150) and below 2^(e - 126).
    const int low = std::max(BiasedExponent(lowestAbs), 1);
    const int high = BiasedExponent(highestAbs);
    // count * 2^(high - 126) <= 2^(low - 150 + 53)
    return double(count) <= std::ldexp(1.0, low - high + 29);
}

float AverageOf(double sum, std::int64_t count) { return float(sum / double(count)); }

// The plain loop's average when it follows from the lane sum: either order
// of n additions of magnitudes at most highestAbs is within
// (n - 1) u n highestAbs of the exact sum (u = 2^-53), and the average is
// monotonic in the sum, so equal averages at both ends of twice that
// interval decide it. False when they differ.
bool AverageFromBounds(double laneSum, float highestAbs, std::int64_t count, float& average)
{
    const double n = double(count), u = std::ldexp(1.0, -53);
    const double error = 2.0 * (n * u * n * double(highestAbs)) * 1.01 + 1e-300;
    const float low = AverageOf(laneSum - error, count), high = AverageOf(laneSum + error, count);
    if (std::memcmp(&low, &high, sizeof low) != 0) return false;
    average = low;
    return true;
}

double PlainSum(const float* values, std::int64_t n)
{
    double sum = 0;
    for (std::int64_t i = 0; i < n; ++i)
        if (values[i] != FLT_MAX) sum += values[i];
    return sum;
}

}  // namespace

VMinMaxSum MinMaxSum(const float* values, std::int64_t n, float startMin, float startMax)
{
    VMinMaxSum r;
    r.Min = startMin;
    r.Max = startMax;
    if (!values || n <= 0) return r;

    double laneSum = 0;
    float lowest = FLT_MAX, highest = -Inf;
    std::int64_t minBlock = -1, maxBlock = -1;
    for (std::int64_t b0 = 0; b0 < n; b0 += Block) {
        const std::int64_t size = std::min(Block, n - b0);
        const BlockScan b = ScanBlock(values + b0, size);
        r.Count += b.count;
        laneSum += b.sum;
        if (b.low < r.Min) {
            r.Min = b.low;
            minBlock = b0;
        }
        if (b.high > r.Max) {
            r.Max = b.high;
            maxBlock = b0;
        }
        lowest = std::min(lowest, b.low);
        highest = std::max(highest, b.high);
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

    if (r.Count == 0) return r;
    // Infinities and NaNs leave the lane sum not finite (finite floats cannot
    // overflow a double), and the plain order then decides which NaN comes
    // out. Otherwise lowest and highest are the true extremes.
    // The bounds decide nearly always; the exactness test needs another read.
    const float highestAbs = std::max(std::fabs(lowest), std::fabs(highest));
    if (std::isfinite(laneSum) && AverageFromBounds(laneSum, highestAbs, r.Count, r.Average)) return r;
    if (std::isfinite(laneSum) && SumIsExact(LowestMagnitude(values, n), highestAbs, r.Count))
        r.Average = AverageOf(laneSum, r.Count);
    else
        r.Average = AverageOf(PlainSum(values, n), r.Count);
    return r;
}
