// Temperature buffer and its image filters.
//
// Every filter visits each pixel's window in the same order (rows top to
// bottom, each left to right) whatever path computes it, so the interior fast
// paths and the checked border paths give bit-identical results. Weighted
// means add a neighbour that has no value as +0.0, which leaves the single
// precision sum exactly as skipping it would: the sum starts at +0.0 and can
// never become -0.0.
#include "core/TempBuffer.h"

#include <algorithm>
#include <climits>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "core/Preferences.h"

namespace {

constexpr float NoValue = FLT_MAX;
constexpr float Inf = std::numeric_limits<float>::infinity();

// Selections written on the bits, so that the compiler turns the row loops
// into vector code without speculating a floating-point division.
inline std::uint32_t Bits(float f)
{
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}
inline float FromBits(std::uint32_t b)
{
    float f;
    std::memcpy(&f, &b, sizeof f);
    return f;
}
inline float Select(bool c, float a, float b)
{
    const std::uint32_t m = -std::uint32_t(c);
    return FromBits((Bits(a) & m) | (Bits(b) & ~m));
}
inline bool IsFinite(float v) { return (Bits(v) & 0x7F800000u) != 0x7F800000u; }
// r when keep holds and r is finite (an overflowed mean is no temperature),
// else no value.
inline float ValueOrNone(bool keep, float r) { return Select(keep & IsFinite(r), r, NoValue); }

// With GCC the row loops are compiled twice, for the baseline processor and
// for AVX2, and the better one is chosen at load time. Neither may contract
// a multiply and an add, so both give the same bits. (Clang cannot clone
// templates; its builds keep the baseline loops.)
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define WIDE_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define WIDE_VECTORS
#endif
// Everything a row loop calls is inlined into each of its versions.
#define INLINE [[gnu::always_inline]] inline

struct Plane {
    const float* src;
    float* dst;
    int w, h;
};

// Calls f(std::integral_constant<int, 0>) .. f(<N-1>) in order, unrolled.
template <int N, typename F>
INLINE void Unroll(F&& f)
{
    [&]<int... T>(std::integer_sequence<int, T...>) __attribute__((always_inline)) {
        (f(std::integral_constant<int, T>()), ...);
    }(std::make_integer_sequence<int, N>());
}

// ---------------------------------------------------------------------------
// Weighted means: S = sum of weight * value over the valid neighbours, W the
// sum of their weights, result S / W. With the user rule a window whose W is
// below 1 gives the pixel's own value. WSum is wide enough for W: int for the
// built-in kernels, 64 bits for user kernels, whose weights are any int32.

template <int R, typename WSum, bool User>
struct WeightedFilter {
    static constexpr int D = 2 * R + 1;
    static constexpr int N = D * D;
    WSum k[N];
    float kf[N];

    explicit WeightedFilter(const std::int32_t* weights)
    {
        for (int t = 0; t < N; ++t) {
            k[t] = weights[t];
            kf[t] = float(weights[t]);
        }
    }

    // With a user kernel a window whose W is below 1 would divide by zero
    // or by a negative sum: the pixel keeps its own value then. The divisor
    // is never 0, also for a centre without value, whose result is dropped.
    INLINE static float Result(float centre, float s, WSum W)
    {
        if (User) {
            const bool own = W < 1;
            const float r = s / float(W * WSum(!own) + WSum(own));
            return Select(own, centre, ValueOrNone(centre != NoValue, r));
        }
        const float r = s / float(W + WSum(W == 0));
        return ValueOrNone(centre != NoValue, r);
    }

    // Any pixel, neighbours checked against the image.
    INLINE float Pixel(const Plane& p, int x, int y) const
    {
        const float centre = p.src[std::size_t(y) * p.w + x];
        if (centre == NoValue) return NoValue;
        float s = 0.0f;
        WSum W = 0;
        for (int dy = -R; dy <= R; ++dy) {
            const int yy = y + dy;
            for (int dx = -R; dx <= R; ++dx) {
                const int xx = x + dx;
                if (yy < 0 || yy >= p.h || xx < 0 || xx >= p.w) continue;
                const int t = (dy + R) * D + dx + R;
                const float v = p.src[std::size_t(yy) * p.w + xx];
                const bool ok = v != NoValue;
                s += kf[t] * (ok ? v : 0.0f);
                W += WSum(ok) * k[t];
            }
        }
        return Result(centre, s, W);
    }
};

// Columns x0..x1-1 of a row whose whole window lies inside the image. top:
// the first row of the window; out: the output row, which no source row
// overlaps. A missing neighbour adds weight * 0.0, a zero of either sign,
// which leaves the sum exactly as skipping it does.
template <int R, typename WSum, bool User>
[[gnu::noinline]] WIDE_VECTORS void WeightedInterior(const WeightedFilter<R, WSum, User>& f,
                                                     const float* __restrict top, float* __restrict out,
                                                     std::size_t w, int x0, int x1)
{
    constexpr int D = 2 * R + 1;
    const std::ptrdiff_t stride = std::ptrdiff_t(w);
    const float* __restrict centre = top + R * stride + x0;
    float* __restrict o = out + x0;
    const std::ptrdiff_t n = std::ptrdiff_t(x1) - x0;
    for (std::ptrdiff_t i = 0; i < n; ++i) {
        float s = 0.0f;
        WSum W = 0;
        Unroll<D * D>([&](auto t) __attribute__((always_inline)) {
            constexpr int dy = t / D - R, dx = t % D - R;
            const float v = centre[dy * stride + dx + i];
            const bool ok = v != NoValue;
            s += f.kf[t] * (ok ? v : 0.0f);
            W += WSum(ok) * f.k[t];
        });
        o[i] = f.Result(centre[i], s, W);
    }
}

// ---------------------------------------------------------------------------
// Medians: the valid values of the window sorted ascending; the element at
// count / 2, the upper middle one for an even count.

inline float MedianOf(float* v, int n)
{
    for (int i = 1; i < n; ++i) {
        const float x = v[i];
        int j = i;
        while (j > 0 && x < v[j - 1]) {
            v[j] = v[j - 1];
            --j;
        }
        v[j] = x;
    }
    return v[n / 2];
}

template <int R>
INLINE void MedianFilter(const Plane& p)
{
    float window[(2 * R + 1) * (2 * R + 1)];
    for (int y = 0; y < p.h; ++y) {
        const int y0 = std::max(y - R, 0), y1 = std::min(y + R, p.h - 1);
        const float* src = p.src;
        float* out = p.dst + std::size_t(y) * p.w;
        for (int x = 0; x < p.w; ++x) {
            if (src[std::size_t(y) * p.w + x] == NoValue) {
                out[x] = NoValue;
                continue;
            }
            const int x0 = std::max(x - R, 0), x1 = std::min(x + R, p.w - 1);
            int n = 0;
            for (int yy = y0; yy <= y1; ++yy) {
                const float* row = src + std::size_t(yy) * p.w;
                for (int xx = x0; xx <= x1; ++xx)
                    if (row[xx] != NoValue) window[n++] = row[xx];
            }
            out[x] = MedianOf(window, n);
        }
    }
}

// ---------------------------------------------------------------------------
// Minimum or maximum of the valid values of the 5 x 5 window, column extremes
// first, then across five columns. A value without one takes part as the
// neutral infinity, which can never win over the valid centre.

template <bool Max>
INLINE void ExtremeFilter(const Plane& p)
{
    constexpr int R = 2;
    float column[VTempBuffer::MaxWidth];
    const float neutral = Max ? -Inf : Inf;
    for (int y = 0; y < p.h; ++y) {
        const int y0 = std::max(y - R, 0), y1 = std::min(y + R, p.h - 1);
        for (int x = 0; x < p.w; ++x) column[x] = neutral;
        for (int yy = y0; yy <= y1; ++yy) {
            const float* row = p.src + std::size_t(yy) * p.w;
            for (int x = 0; x < p.w; ++x) {
                const float v = row[x] == NoValue ? neutral : row[x];
                column[x] = Max ? std::max(column[x], v) : std::min(column[x], v);
            }
        }
        const float* centre = p.src + std::size_t(y) * p.w;
        float* out = p.dst + std::size_t(y) * p.w;
        for (int x = 0; x < p.w; ++x) {
            const int x0 = std::max(x - R, 0), x1 = std::min(x + R, p.w - 1);
            float e = column[x0];
            for (int xx = x0 + 1; xx <= x1; ++xx)
                e = Max ? std::max(e, column[xx]) : std::min(e, column[xx]);
            out[x] = centre[x] == NoValue ? NoValue : e;
        }
    }
}

template <int R, typename WSum, bool User>
INLINE void RunWeighted(const Plane& p, const std::int32_t* weights)
{
    const WeightedFilter<R, WSum, User> f(weights);
    for (int y = 0; y < p.h; ++y) {
        float* out = p.dst + std::size_t(y) * p.w;
        const bool rowInside = y >= R && y + R < p.h;
        const int x0 = rowInside ? std::min(R, p.w) : p.w;
        const int x1 = rowInside ? std::max(p.w - R, x0) : p.w;
        for (int x = 0; x < x0; ++x) out[x] = f.Pixel(p, x, y);
        if (x1 > x0) WeightedInterior(f, p.src + std::size_t(y - R) * p.w, out, std::size_t(p.w), x0, x1);
        for (int x = x1; x < p.w; ++x) out[x] = f.Pixel(p, x, y);
    }
}

constexpr std::int32_t K1[9] = {1, 2, 1, 2, 5, 2, 1, 2, 1};
constexpr std::int32_t K2[25] = {1, 1, 2, 1, 1, 1, 2, 3, 2, 1, 2, 3, 5,
                                 3, 2, 1, 2, 3, 2, 1, 1, 1, 2, 1, 1};
constexpr std::int32_t K7[9] = {-1, -1, -1, -1, 17, -1, -1, -1, -1};

void Average3(const Plane& p) { RunWeighted<1, int, false>(p, K1); }
void Average5(const Plane& p) { RunWeighted<2, int, false>(p, K2); }
void Sharp(const Plane& p) { RunWeighted<1, int, false>(p, K7); }
WIDE_VECTORS void Median3(const Plane& p) { MedianFilter<1>(p); }
WIDE_VECTORS void Median5(const Plane& p) { MedianFilter<2>(p); }
WIDE_VECTORS void Erode(const Plane& p) { ExtremeFilter<false>(p); }
WIDE_VECTORS void Dilate(const Plane& p) { ExtremeFilter<true>(p); }

// Any partial sum of the weights fits 32 bits when the absolute sum does.
void User(const Plane& p, const std::int32_t* k)
{
    std::int64_t magnitude = 0;
    for (int i = 0; i < FilterKernel::Size; ++i) magnitude += k[i] < 0 ? -std::int64_t(k[i]) : k[i];
    if (magnitude <= INT32_MAX)
        RunWeighted<2, std::int32_t, true>(p, k);
    else
        RunWeighted<2, std::int64_t, true>(p, k);
}

} // namespace

VTempBuffer::VTempBuffer() : values_(new float[Capacity]) {}

VTempBuffer::VTempBuffer(const VTempBuffer& other) : VTempBuffer()
{
    *this = other;
}

VTempBuffer& VTempBuffer::operator=(const VTempBuffer& other)
{
    if (this == &other) return *this;
    const std::int64_t n = other.PixelCount();
    if (n > 0) std::memcpy(values_.get(), other.values_.get(), std::size_t(n) * sizeof(float));
    Width = other.Width;
    Height = other.Height;
    return *this;
}

std::int64_t VTempBuffer::PixelCount() const
{
    if (Width < 0 || Height < 0) return -1;
    const std::int64_t n = std::int64_t(Width) * Height;
    return n > Capacity ? -1 : n;
}

float VTempBuffer::Get(int x, int y) const
{
    if (PixelCount() < 0 || x < 0 || y < 0 || x >= Width || y >= Height) return NoValue;
    return values_[std::size_t(y) * Width + x];
}

bool VTempBuffer::Filter(const VTempBuffer* source, byte filterType)
{
    if (!source) return false;
    const std::int64_t n = source->PixelCount();
    if (n < 0) return false;
    if (source == this) {
        if (filterType != fltNone) return false;
        return true;
    }
    const Plane p{source->Values(), Values(), source->Width, source->Height};
    if (n > 0) {
        switch (filterType) {
        case fltNone:
            std::memcpy(p.dst, p.src, std::size_t(n) * sizeof(float));
            break;
        case fltAverage3:
            Average3(p);
            break;
        case fltAverage5:
            Average5(p);
            break;
        case fltSharp:
            Sharp(p);
            break;
        case fltMedian3:
            Median3(p);
            break;
        case fltMedian5:
            Median5(p);
            break;
        case fltErode:
            Erode(p);
            break;
        case fltDilate:
            Dilate(p);
            break;
        case fltUser1:
        case fltUser2:
        case fltUser3:
            User(p, Preferences.FilterKernels[filterType - fltUser1].Weights);
            break;
        default:
            std::fill(p.dst, p.dst + n, NoValue);
            break;
        }
    }
    Width = source->Width;
    Height = source->Height;
    return true;
}
