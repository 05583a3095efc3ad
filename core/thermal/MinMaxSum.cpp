// Blocks of 1024 values go through wide lanes with plain minimum and maximum
// instructions; a block whose extreme beats the running one is remembered,
// and only that block is searched again for the first place at the end.
// The sum runs in 32 double lanes per block, the lanes are folded in halves
// and the block sums added in order: each double accumulates a thirty-second
// of a block, so its rounding error stays below that of one double adding
// every value in turn. The AVX-512 scan and the portable one add the same
// numbers in the same order, so every machine gives the same average.
#include "core/thermal/MinMaxSum.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

typedef float Floats __attribute__((vector_size(64)));
typedef float HalfFloats __attribute__((vector_size(32)));
typedef double Doubles __attribute__((vector_size(64)));
typedef std::int32_t Ints __attribute__((vector_size(64)));
constexpr int Lanes = 16;
constexpr int Step = 2 * Lanes;  // values per round of the loops

constexpr std::int64_t Block = MinMaxSumBlock;
constexpr float Inf = std::numeric_limits<float>::infinity();

typedef float F8 __attribute__((vector_size(32)));
typedef float F4 __attribute__((vector_size(16)));
typedef float F2 __attribute__((vector_size(8)));
typedef double D4 __attribute__((vector_size(32)));
typedef double D2 __attribute__((vector_size(16)));
typedef std::int32_t I8 __attribute__((vector_size(32)));
typedef std::int32_t I4 __attribute__((vector_size(16)));
typedef std::int32_t I2 __attribute__((vector_size(8)));

// Halves of a vector, for folding lanes in a fixed order.
#define LOW_HALF(v, ...) __builtin_shufflevector(v, v, __VA_ARGS__)
#define LEAST(a, b) ((b) < (a) ? (b) : (a))
#define MOST(a, b) ((b) > (a) ? (b) : (a))

// The lanes a scan's vector loop leaves, folded in halves (the same steps
// for both scans, in registers), then the values after the loop one by one.
__attribute__((always_inline)) inline VMinMaxSumBlock Finish(const Floats (&lo)[2], const Floats (&hi)[2],
                                                             const Ints (&counted)[2], const Doubles (&sums)[4],
                                                             const float* p, std::int64_t i, std::int64_t n)
{
    VMinMaxSumBlock r;
    {
        const Floats m16 = LEAST(lo[0], lo[1]);
        const F8 m8 = LEAST(LOW_HALF(m16, 0, 1, 2, 3, 4, 5, 6, 7), LOW_HALF(m16, 8, 9, 10, 11, 12, 13, 14, 15));
        const F4 m4 = LEAST(LOW_HALF(m8, 0, 1, 2, 3), LOW_HALF(m8, 4, 5, 6, 7));
        const F2 m2 = LEAST(LOW_HALF(m4, 0, 1), LOW_HALF(m4, 2, 3));
        r.Low = LEAST(m2[0], m2[1]);
    }
    {
        const Floats m16 = MOST(hi[0], hi[1]);
        const F8 m8 = MOST(LOW_HALF(m16, 0, 1, 2, 3, 4, 5, 6, 7), LOW_HALF(m16, 8, 9, 10, 11, 12, 13, 14, 15));
        const F4 m4 = MOST(LOW_HALF(m8, 0, 1, 2, 3), LOW_HALF(m8, 4, 5, 6, 7));
        const F2 m2 = MOST(LOW_HALF(m4, 0, 1), LOW_HALF(m4, 2, 3));
        r.High = MOST(m2[0], m2[1]);
    }
    {
        const Ints c16 = counted[0] + counted[1];
        const I8 c8 = LOW_HALF(c16, 0, 1, 2, 3, 4, 5, 6, 7) + LOW_HALF(c16, 8, 9, 10, 11, 12, 13, 14, 15);
        const I4 c4 = LOW_HALF(c8, 0, 1, 2, 3) + LOW_HALF(c8, 4, 5, 6, 7);
        const I2 c2 = LOW_HALF(c4, 0, 1) + LOW_HALF(c4, 2, 3);
        r.Count = c2[0] + c2[1];
    }
    {
        const Doubles t8 = (sums[0] + sums[1]) + (sums[2] + sums[3]);
        const D4 t4 = LOW_HALF(t8, 0, 1, 2, 3) + LOW_HALF(t8, 4, 5, 6, 7);
        const D2 t2 = LOW_HALF(t4, 0, 1) + LOW_HALF(t4, 2, 3);
        r.Sum = t2[0] + t2[1];
    }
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
#undef LOW_HALF
#undef LEAST
#undef MOST

__attribute__((target_clones("avx2", "default"))) VMinMaxSumBlock ScanPortable(const float* p, std::int64_t n)
{
    const Floats noValue = Floats{} + FLT_MAX, negInf = Floats{} - Inf, zero = {};
    Floats lo[2] = {noValue, noValue}, hi[2] = {negInf, negInf};
    Doubles sums[4] = {};
    Ints counted[2] = {};
    std::int64_t i = 0;
    for (; i + Step <= n; i += Step)
// Unrolled, so that each lane set stays in its own register.
#pragma GCC unroll 2
        for (int j = 0; j < 2; ++j) {
            Floats v;
            std::memcpy(&v, p + i + j * Lanes, sizeof v);
            const Ints has = v != noValue;
            // FLT_MAX never beats a minimum that starts at most at FLT_MAX, so
            // only the maximum needs it masked; a NaN in v keeps lo and hi.
            lo[j] = v < lo[j] ? v : lo[j];
            const Floats h = has ? v : negInf;
            hi[j] = h > hi[j] ? h : hi[j];
            counted[j] -= has;
            const Floats kept = has ? v : zero;
            sums[2 * j] += __builtin_convertvector(__builtin_shufflevector(kept, kept, 0, 1, 2, 3, 4, 5, 6, 7), Doubles);
            sums[2 * j + 1] +=
                __builtin_convertvector(__builtin_shufflevector(kept, kept, 8, 9, 10, 11, 12, 13, 14, 15), Doubles);
        }
    return Finish(lo, hi, counted, sums, p, i, n);
}

#if defined(__x86_64__)
// GCC 12's AVX-512 intrinsics pass an undefined vector for the lanes they
// fill anyway, which its own analysis then reports as uninitialised.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// The portable loop with AVX-512's masks and its one-step conversion of
// eight floats to eight doubles. Without Masked, FLT_MAX is taken as a value:
// a block that holds none (the usual case) comes out the same, bit for bit,
// with a third less work; the caller scans the others again masked.
template <bool Masked>
__attribute__((target("avx512f"))) VMinMaxSumBlock ScanAvx512(const float* p, std::int64_t n, bool* noneMissing)
{
    const __m512 noValue = _mm512_set1_ps(FLT_MAX), negInf = _mm512_set1_ps(-Inf);
    const __m512i one = _mm512_set1_epi32(1);
    __m512 lo[2] = {noValue, noValue}, hi[2] = {negInf, negInf};
    __m512d sums[4] = {_mm512_setzero_pd(), _mm512_setzero_pd(), _mm512_setzero_pd(), _mm512_setzero_pd()};
    __m512i counted[2] = {_mm512_setzero_si512(), _mm512_setzero_si512()};
    std::int64_t i = 0;
    for (; i + Step <= n; i += Step)
// Unrolled, so that each lane set stays in its own register.
#pragma GCC unroll 2
        for (int j = 0; j < 2; ++j) {
            const float* q = p + i + j * Lanes;
            const __m512 v = _mm512_loadu_ps(q);
            const __mmask16 has = Masked ? _mm512_cmp_ps_mask(v, noValue, _CMP_NEQ_UQ) : __mmask16(0xffff);
            lo[j] = _mm512_mask_min_ps(lo[j], 0xffff, v, lo[j]);
            hi[j] = _mm512_mask_max_ps(hi[j], has, v, hi[j]);
            if (Masked) counted[j] = _mm512_mask_add_epi32(counted[j], has, counted[j], one);
            const __m512 kept = Masked ? _mm512_maskz_mov_ps(has, v) : v;
            sums[2 * j] = _mm512_add_pd(sums[2 * j], _mm512_cvtps_pd(_mm512_castps512_ps256(kept)));
            sums[2 * j + 1] = _mm512_add_pd(
                sums[2 * j + 1], _mm512_cvtps_pd(_mm512_castps512_ps256(_mm512_shuffle_f32x4(kept, kept, 0xee))));
        }
    if (!Masked) {
        // FLT_MAX or +inf among the maxima: a value may be missing.
        *noneMissing = !_mm512_cmp_ps_mask(_mm512_mask_max_ps(hi[0], 0xffff, hi[0], hi[1]), noValue, _CMP_GE_OQ);
        if (!*noneMissing) return {};
        // Every lane counted each of its i / Step rounds.
        counted[0] = counted[1] = _mm512_set1_epi32(std::int32_t(i / Step));
    }
    const Floats l[2] = {Floats(lo[0]), Floats(lo[1])}, h[2] = {Floats(hi[0]), Floats(hi[1])};
    const Ints c[2] = {Ints(counted[0]), Ints(counted[1])};
    const Doubles d[4] = {Doubles(sums[0]), Doubles(sums[1]), Doubles(sums[2]), Doubles(sums[3])};
    return Finish(l, h, c, d, p, i, n);
}
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

VMinMaxSumBlock ScanBlock(const float* p, std::int64_t n)
{
#if defined(__x86_64__)
    static const bool avx512 = __builtin_cpu_supports("avx512f");
    if (avx512) {
        bool noneMissing = false;
        const VMinMaxSumBlock r = ScanAvx512<false>(p, n, &noneMissing);
        return noneMissing ? r : ScanAvx512<true>(p, n, nullptr);
    }
#endif
    return ScanPortable(p, n);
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
        r_.Sum = sum_;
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

VMinMaxSumBlock ScanMinMaxSumBlockPortable(const float* values, std::int64_t n) { return ScanPortable(values, n); }
