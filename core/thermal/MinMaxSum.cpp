// Blocks of 1024 values go through SSE2 lanes with plain minimum and maximum
// instructions; a block whose extreme beats the running one is remembered,
// and only that block is searched again for the first place at the end. Lane
// sums are exact whenever every value is a multiple of the smallest value's
// unit in the last place and the magnitudes add up to less than 2^53 such
// units; then any order of additions gives the plain loop's double.
#include "core/thermal/MinMaxSum.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include <emmintrin.h>

namespace {

constexpr std::int64_t Block = 1024;
constexpr float Inf = std::numeric_limits<float>::infinity();

float LowestOf(__m128 v)
{
    v = _mm_min_ps(v, _mm_movehl_ps(v, v));
    v = _mm_min_ss(v, _mm_shuffle_ps(v, v, 1));
    return _mm_cvtss_f32(v);
}

float HighestOf(__m128 v)
{
    v = _mm_max_ps(v, _mm_movehl_ps(v, v));
    v = _mm_max_ss(v, _mm_shuffle_ps(v, v, 1));
    return _mm_cvtss_f32(v);
}

int BiasedExponent(float v)
{
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return int((bits >> 23) & 0xFF);
}

// First place in [begin, end) holding a value equal to target (and a value,
// for the maximum); the block is known to hold one.
std::int64_t FirstEqual(const float* values, std::int64_t begin, std::int64_t end, float target)
{
    for (std::int64_t i = begin; i < end; ++i)
        if (values[i] == target && values[i] != FLT_MAX) return i;
    return -1;
}

// True when adding count values, each a multiple of the unit in the last place
// of lowestAbs and below 2 * highestAbs in magnitude, is exact in double in
// any order.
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

    const __m128 noValue = _mm_set1_ps(FLT_MAX), negInf = _mm_set1_ps(-Inf), posInf = _mm_set1_ps(Inf);
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)), zero = _mm_setzero_ps();
    __m128d sumA = _mm_setzero_pd(), sumB = _mm_setzero_pd();
    __m128 lowAbs = posInf, highAbs = zero;
    double tailSum = 0;
    float tailLowAbs = Inf, tailHighAbs = 0;
    std::int64_t minBlock = -1, maxBlock = -1;

    for (std::int64_t b0 = 0; b0 < n; b0 += Block) {
        const std::int64_t b1 = std::min(n, b0 + Block);
        // FLT_MAX never beats a minimum that starts at most at FLT_MAX, so
        // only the maximum needs it masked.
        __m128 lo = noValue, hi = negInf;
        __m128i counted = _mm_setzero_si128();
        std::int64_t i = b0;
        for (; i + 4 <= b1; i += 4) {
            const __m128 v = _mm_loadu_ps(values + i);
            const __m128 has = _mm_cmpneq_ps(v, noValue);
            const __m128 kept = _mm_and_ps(v, has);  // no value adds +0
            lo = _mm_min_ps(v, lo);                  // a NaN in v keeps lo
            hi = _mm_max_ps(_mm_or_ps(kept, _mm_andnot_ps(has, negInf)), hi);
            counted = _mm_sub_epi32(counted, _mm_castps_si128(has));
            sumA = _mm_add_pd(sumA, _mm_cvtps_pd(kept));
            sumB = _mm_add_pd(sumB, _mm_cvtps_pd(_mm_movehl_ps(kept, kept)));
            const __m128 a = _mm_and_ps(kept, absMask);
            highAbs = _mm_max_ps(a, highAbs);
            lowAbs = _mm_min_ps(_mm_or_ps(a, _mm_and_ps(_mm_cmpeq_ps(a, zero), posInf)), lowAbs);
        }
        float blockLow = LowestOf(lo), blockHigh = HighestOf(hi);
        alignas(16) std::int32_t lanes[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), counted);
        r.Count += std::int64_t(lanes[0]) + lanes[1] + lanes[2] + lanes[3];
        for (; i < b1; ++i) {
            const float v = values[i];
            if (v == FLT_MAX) continue;
            ++r.Count;
            tailSum += v;
            if (v < blockLow) blockLow = v;
            if (v > blockHigh) blockHigh = v;
            const float a = std::fabs(v);
            if (a > tailHighAbs) tailHighAbs = a;
            if (a != 0 && a < tailLowAbs) tailLowAbs = a;
        }
        if (blockLow < r.Min) {
            r.Min = blockLow;
            minBlock = b0;
        }
        if (blockHigh > r.Max) {
            r.Max = blockHigh;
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

    alignas(16) double halves[4];
    _mm_store_pd(halves, sumA);
    _mm_store_pd(halves + 2, sumB);
    const double laneSum = ((halves[0] + halves[1]) + (halves[2] + halves[3])) + tailSum;
    const float lowestAbs = std::min(LowestOf(lowAbs), tailLowAbs);
    const float highestAbs = std::max(HighestOf(highAbs), tailHighAbs);
    // Infinities and NaNs leave the lane sum not finite; finite floats cannot
    // overflow a double. The plain order then decides which NaN comes out.
    if (std::isfinite(laneSum) && SumIsExact(lowestAbs, highestAbs, r.Count))
        r.Sum = laneSum;
    else
        r.Sum = PlainSum(values, n);
    return r;
}
