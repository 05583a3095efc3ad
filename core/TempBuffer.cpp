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

struct Plane {
    const float* src;
    float* dst;
    int w, h;
};

// Calls f(std::integral_constant<int, 0>) .. f(<N-1>) in order, unrolled.
template <int N, typename F>
inline void Unroll(F&& f)
{
    [&]<int... T>(std::integer_sequence<int, T...>) {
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
    static float Result(float centre, float s, WSum W)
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
    float Pixel(const Plane& p, int x, int y) const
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

    // Columns x0..x1-1 of a row whose whole window lies inside the image.
    // A missing neighbour adds weight * 0.0, a zero of either sign, which
    // leaves the sum exactly as skipping it does.
    void Interior(const Plane& p, int y, int x0, int x1) const
    {
        const float* __restrict rows[D];
        for (int i = 0; i < D; ++i) rows[i] = p.src + std::size_t(y - R + i) * p.w;
        float* __restrict out = p.dst + std::size_t(y) * p.w;
        for (int x = x0; x < x1; ++x) {
            float s = 0.0f;
            WSum W = 0;
            Unroll<N>([&](auto t) {
                constexpr int dy = t / D, dx = t % D - R;
                const float v = rows[dy][x + dx];
                const bool ok = v != NoValue;
                s += kf[t] * (ok ? v : 0.0f);
                W += WSum(ok) * k[t];
            });
            out[x] = Result(rows[R][x], s, W);
        }
    }
};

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
void MedianFilter(const Plane& p)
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
void ExtremeFilter(const Plane& p)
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
void RunWeighted(const Plane& p, const std::int32_t* weights)
{
    const WeightedFilter<R, WSum, User> f(weights);
    for (int y = 0; y < p.h; ++y) {
        float* out = p.dst + std::size_t(y) * p.w;
        const bool rowInside = y >= R && y + R < p.h;
        const int x0 = rowInside ? std::min(R, p.w) : p.w;
        const int x1 = rowInside ? std::max(p.w - R, x0) : p.w;
        for (int x = 0; x < x0; ++x) out[x] = f.Pixel(p, x, y);
        if (x1 > x0) f.Interior(p, y, x0, x1);
        for (int x = x1; x < p.w; ++x) out[x] = f.Pixel(p, x, y);
    }
}

constexpr std::int32_t K1[9] = {1, 2, 1, 2, 5, 2, 1, 2, 1};
constexpr std::int32_t K2[25] = {1, 1, 2, 1, 1, 1, 2, 3, 2, 1, 2, 3, 5,
                                 3, 2, 1, 2, 3, 2, 1, 1, 1, 2, 1, 1};
constexpr std::int32_t K7[9] = {-1, -1, -1, -1, 17, -1, -1, -1, -1};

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
            RunWeighted<1, int, false>(p, K1);
            break;
        case fltAverage5:
            RunWeighted<2, int, false>(p, K2);
            break;
        case fltSharp:
            RunWeighted<1, int, false>(p, K7);
            break;
        case fltMedian3:
            MedianFilter<1>(p);
            break;
        case fltMedian5:
            MedianFilter<2>(p);
            break;
        case fltErode:
            ExtremeFilter<false>(p);
            break;
        case fltDilate:
            ExtremeFilter<true>(p);
            break;
        case fltUser1:
        case fltUser2:
        case fltUser3: {
            const std::int32_t* k = Preferences.FilterKernels[filterType - fltUser1].Weights;
            // Any partial sum of weights fits 32 bits when the absolute sum does.
            std::int64_t magnitude = 0;
            for (int i = 0; i < FilterKernel::Size; ++i) magnitude += k[i] < 0 ? -std::int64_t(k[i]) : k[i];
            if (magnitude <= INT32_MAX)
                RunWeighted<2, std::int32_t, true>(p, k);
            else
                RunWeighted<2, std::int64_t, true>(p, k);
            break;
        }
        default:
            std::fill(p.dst, p.dst + n, NoValue);
            break;
        }
    }
    Width = source->Width;
    Height = source->Height;
    return true;
}
