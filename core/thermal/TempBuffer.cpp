// Temperature buffer and its image filters.
//
// Every filter visits each pixel's window in the same order (rows top to
// bottom, each left to right) whatever path computes it, so the interior fast
// paths and the checked border paths give bit-identical results. Weighted
// means add a neighbour that has no value as +0.0, which leaves the single
// precision sum exactly as skipping it would: the sum starts at +0.0 and can
// never become -0.0.
#include "core/thermal/TempBuffer.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <utility>
#include <vector>

#include "core/settings/Preferences.h"
#include "core/thermal/MedianNetworks.h"
#include "core/thermal/RowBands.h"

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
// templates; its builds keep the baseline loops.) The median loops, only
// comparisons and no arithmetic, also get an AVX-512 version: its 32
// registers hold a whole window's network without spilling.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define WIDE_VECTORS __attribute__((target_clones("avx2", "default")))
#define MEDIAN_VECTORS __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#else
#define WIDE_VECTORS
#define MEDIAN_VECTORS
#endif
// Everything a row loop calls is inlined into each of its versions.
#define INLINE [[gnu::always_inline]] inline

// A filter's source and target; rows y0..y1-1 of the target are written.
struct Plane {
    const float* src;
    float* dst;
    int w, h;
    int y0, y1;
};

using median_net::Unroll;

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
                                                     const float* __restrict top, float* __restrict out, std::size_t w,
                                                     int x0, int x1)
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
// Medians: the valid values of the window in reading order, sorted
// ascending by a stable insertion sort; the element at count / 2, the upper
// middle one for an even count. The sort decides which zero comes out where
// -0.0 and +0.0 are both in the window, and what a NaN does.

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

// The element the stable sort above puts at n / 2 in v[0..n-1], none NaN:
// the one with n / 2 values before it, counting the smaller ones and the
// equal ones earlier in v. v has room for N values; those from n on must be
// NaN, which counts for nothing. Without branches on the data, unlike the
// sort, and so much faster on noisy windows.
template <int N>
INLINE float StableMedianOf(const float* v, int n)
{
    const int target = n / 2;
    for (int i = 0;; ++i) {
        const float x = v[i];
        int before = 0;
        for (int j = 0; j < N; ++j) before += int(v[j] < x) | (int(v[j] == x) & int(j < i));
        if (before == target || i == n - 1) return x;
    }
}

// Any pixel, the window clipped to the image.
template <int R>
[[gnu::noinline]] float MedianPixel(const Plane& p, int x, int y)
{
    constexpr int N = (2 * R + 1) * (2 * R + 1);
    if (p.src[std::size_t(y) * p.w + x] == NoValue) return NoValue;
    float window[N];
    std::fill(window, window + N, std::numeric_limits<float>::quiet_NaN());
    const int y0 = std::max(y - R, 0), y1 = std::min(y + R, p.h - 1);
    const int x0 = std::max(x - R, 0), x1 = std::min(x + R, p.w - 1);
    int n = 0;
    bool nan = false;
    for (int yy = y0; yy <= y1; ++yy) {
        const float* row = p.src + std::size_t(yy) * p.w;
        for (int xx = x0; xx <= x1; ++xx)
            if (row[xx] != NoValue) {
                nan |= row[xx] != row[xx];
                window[n++] = row[xx];
            }
    }
    return nan ? MedianOf(window, n) : StableMedianOf<N>(window, n);
}

// Rows whose whole window lies inside the image go through the selection
// networks in strips of columns: the sorted columns of a strip first (each
// serves 2R + 1 pixels), then the medians. Two such rows are taken together
// where they can be: their windows share all rows but one, and so does the
// larger part of the work. A value without one enters the networks as
// +infinity: with one such value in the window the median of all
// (2R + 1)^2 is still the upper middle of the valid ones. The networks give
// the median's value; a window with more missing values or a NaN, or a
// median of zero, whose sign the networks may not take from the element the
// stable sort puts there, goes back to MedianPixel. So every result has the
// bits MedianPixel gives, however the rows are paired.
constexpr int MedianStrip = 256;

// 1 for a value without one, 2 for a NaN.
INLINE std::uint32_t Missing(float v) { return std::uint32_t(v == NoValue) + 2 * std::uint32_t(v != v); }

// The result of a network for the window of (x, y): m counts its missing
// values as Missing does, of which allowed (1 for a window of an odd
// number of pixels, else 0) leave the network's rank right. Marks the pixel
// in redo where MedianPixel decides.
INLINE float NetworkResult(float centre, float median, std::uint32_t m, std::uint32_t& redo, std::uint32_t allowed = 1)
{
    const bool valid = centre != NoValue;
    redo = std::uint32_t(valid) & (std::uint32_t(m > allowed) | std::uint32_t(median == 0.0f));
    return Select(valid, median, NoValue);
}

template <int R>
INLINE void RedoPixels(const Plane& p, int s0, int n, int y, const std::uint32_t* redo)
{
    // Mostly there is none: a vector pass finds that faster than a branch
    // per pixel.
    std::uint32_t any = 0;
    for (int i = 0; i < n; ++i) any |= redo[i];
    if (!any) return;
    float* o = p.dst + std::size_t(y) * p.w + s0;
    for (int i = 0; i < n; ++i)
        if (redo[i]) o[i] = MedianPixel<R>(p, s0 + i, y);
}

// The networks' results for n pixels side by side, each with the centre
// value centre[i]: rows[k][i .. i + 2R] is row k of pixel i's window, allowed
// as for NetworkResult.
template <int R>
INLINE void StripMedians(const float* const (&rows)[2 * R + 1], const float* centre, int n, std::uint32_t allowed,
                         float* out, std::uint32_t* redo)
{
    constexpr int D = 2 * R + 1;
    float sorted[D][MedianStrip + 2 * R];
    std::uint32_t missing[MedianStrip + 2 * R];
    for (int i = 0; i < n + 2 * R; ++i) {
        float c[D];
        std::uint32_t m = 0;
        Unroll<D>([&](auto k) __attribute__((always_inline)) {
            const float v = rows[k][i];
            m += Missing(v);
            c[k] = Select(v == NoValue, Inf, v);
        });
        median_net::Sort<D>(c);
        Unroll<D>([&](auto k) __attribute__((always_inline)) { sorted[k][i] = c[k]; });
        missing[i] = m;
    }
    for (int i = 0; i < n; ++i) {
        float col[D][D];
        std::uint32_t m = 0;
        Unroll<D>([&](auto j) __attribute__((always_inline)) {
            Unroll<D>([&](auto k) __attribute__((always_inline)) { col[j][k] = sorted[k][i + j]; });
            m += missing[i + j];
        });
        out[i] = NetworkResult(centre[i], median_net::MedianOfSortedColumns<D>(col), m, redo[i], allowed);
    }
}

// Columns s0..s0+n-1 of row y; rows[k] is row k of the window from column
// s0 - R on, allowed as for NetworkResult.
template <int R>
INLINE void MedianStripOfRow(const Plane& p, int y, int s0, int n, const float* const (&rows)[2 * R + 1],
                             std::uint32_t allowed)
{
    std::uint32_t redo[MedianStrip];
    const std::size_t at = std::size_t(y) * p.w + s0;
    StripMedians<R>(rows, p.src + at, n, allowed, p.dst + at, redo);
    RedoPixels<R>(p, s0, n, y, redo);
}

// Fills the rows of a window that lie outside the image (inside[k] false)
// for a strip of n pixels starting at position s0 along it, with the
// -infinity and +infinity that make the median of the full window the one
// of the count values inside: Middle - count / 2 of -infinity in every
// window, spread over the rows outside so that each holds a fixed number
// per run of 2R + 1 positions (a period of 2R + 1). The strip's columns then
// serve their neighbours as inside the image.
template <int R>
INLINE void FillOutside(const bool (&inside)[2 * R + 1], int count, int s0, int n,
                        float (&fillers)[2 * R + 1][MedianStrip + 2 * R], const float* (&rows)[2 * R + 1])
{
    constexpr int D = 2 * R + 1, Middle = D * D / 2;
    int low = Middle - count / 2;  // -infinity per window still to place
    for (int k = 0; k < D; ++k) {
        if (inside[k]) continue;
        const int here = std::min(low, D);
        low -= here;
        for (int i = 0; i < n + 2 * R; ++i) fillers[k][i] = (s0 - R + i) % D < here ? -Inf : Inf;
        rows[k] = fillers[k];
    }
}

// Columns s0..s0+n-1 of a row whose window lies inside the image.
template <int R>
INLINE void MedianStripOfRow(const Plane& p, int y, int s0, int n)
{
    constexpr int D = 2 * R + 1;
    const float* rows[D];
    for (int k = 0; k < D; ++k) rows[k] = p.src + std::size_t(y - R + k) * p.w + (s0 - R);
    MedianStripOfRow<R>(p, y, s0, n, rows, 1);
}

// Columns s0..s0+n-1 (all with the full width of the window inside the
// image) of a row whose window the image clips at the top or bottom.
template <int R>
INLINE void MedianStripOfClippedRow(const Plane& p, int y, int s0, int n)
{
    constexpr int D = 2 * R + 1;
    float fillers[D][MedianStrip + 2 * R];
    const float* rows[D];
    bool inside[D];
    int count = 0;
    for (int k = 0; k < D; ++k) {
        const int yy = y - R + k;
        inside[k] = yy >= 0 && yy < p.h;
        if (inside[k]) rows[k] = p.src + std::size_t(yy) * p.w + (s0 - R);
        count += inside[k] ? D : 0;
    }
    FillOutside<R>(inside, count, s0, n, fillers, rows);
    MedianStripOfRow<R>(p, y, s0, n, rows, std::uint32_t(count % 2));
}

// Rows s0..s0+n-1 (all with the full height of the window inside the image)
// of column x, whose window the image clips at the left or right: the
// window's columns read down the strip, as rows are for a clipped row.
template <int R>
INLINE void MedianStripOfClippedColumn(const Plane& p, int x, int s0, int n)
{
    constexpr int D = 2 * R + 1;
    float columns[D][MedianStrip + 2 * R];
    float centre[MedianStrip], out[MedianStrip];
    std::uint32_t redo[MedianStrip];
    const float* rows[D];
    bool inside[D];
    int count = 0;
    const std::size_t w = std::size_t(p.w);
    for (int k = 0; k < D; ++k) {
        const int xx = x - R + k;
        inside[k] = xx >= 0 && xx < p.w;
        if (!inside[k]) continue;
        const float* from = p.src + std::size_t(s0 - R) * w + xx;
        for (int i = 0; i < n + 2 * R; ++i) columns[k][i] = from[std::size_t(i) * w];
        rows[k] = columns[k];
        count += D;
    }
    FillOutside<R>(inside, count, s0, n, columns, rows);
    for (int i = 0; i < n; ++i) centre[i] = p.src[std::size_t(s0 + i) * w + x];
    StripMedians<R>(rows, centre, n, std::uint32_t(count % 2), out, redo);
    for (int i = 0; i < n; ++i)
        p.dst[std::size_t(s0 + i) * w + x] = redo[i] ? MedianPixel<R>(p, x, s0 + i) : out[i];
}

// Columns s0..s0+n-1 of rows y and y + 1.
template <int R>
INLINE void MedianStripOfTwoRows(const Plane& p, int y, int s0, int n)
{
    constexpr int D = 2 * R + 1;
    // Per column: the shared rows sorted, the upper window's own top value
    // and the lower one's own bottom value, the missing values of each window.
    float shared[D - 1][MedianStrip + 2 * R];
    float top[MedianStrip + 2 * R], bottom[MedianStrip + 2 * R];
    std::uint32_t missingUpper[MedianStrip + 2 * R], missingLower[MedianStrip + 2 * R];
    std::uint32_t redoUpper[MedianStrip], redoLower[MedianStrip];
    const float* first = p.src + std::size_t(y - R) * p.w + (s0 - R);
    for (int i = 0; i < n + 2 * R; ++i) {
        float v[D + 1];
        std::uint32_t m[D + 1];
        Unroll<D + 1>([&](auto k) __attribute__((always_inline)) {
            const float x = first[std::size_t(k) * p.w + i];
            m[k] = Missing(x);
            v[k] = Select(x == NoValue, Inf, x);
        });
        std::uint32_t common = 0;
        Unroll<D - 1>([&](auto k) __attribute__((always_inline)) { common += m[k + 1]; });
        median_net::Sort<D - 1>(v + 1);
        Unroll<D - 1>([&](auto k) __attribute__((always_inline)) { shared[k][i] = v[k + 1]; });
        top[i] = v[0];
        bottom[i] = v[D];
        missingUpper[i] = common + m[0];
        missingLower[i] = common + m[D];
    }
    const float* centre = p.src + std::size_t(y) * p.w + s0;
    float* upper = p.dst + std::size_t(y) * p.w + s0;
    float* lower = upper + p.w;
    for (int i = 0; i < n; ++i) {
        float col[D][D - 1];
        float a[D + 1], b[D], c[D];
        std::uint32_t mu = 0, ml = 0;
        Unroll<D>([&](auto j) __attribute__((always_inline)) {
            Unroll<D - 1>([&](auto k) __attribute__((always_inline)) { col[j][k] = shared[k][i + j]; });
            b[j] = top[i + j];
            c[j] = bottom[i + j];
            mu += missingUpper[i + j];
            ml += missingLower[i + j];
        });
        median_net::SharedRanks<D>(col, a);
        median_net::Sort<D>(b);
        median_net::Sort<D>(c);
        upper[i] = NetworkResult(centre[i], median_net::RankD<D>(a, b), mu, redoUpper[i]);
        lower[i] = NetworkResult(centre[i + p.w], median_net::RankD<D>(a, c), ml, redoLower[i]);
    }
    RedoPixels<R>(p, s0, n, y, redoUpper);
    RedoPixels<R>(p, s0, n, y + 1, redoLower);
}

// Columns s0..s0+n-1 of rows y and y + 1, n even, two columns at a time:
// the windows of a 2 x 2 block of pixels share a core of (D - 1) x (D - 1)
// values, whose ranks serve both pairs of rows. The columns are kept split
// into even and odd ones, so that a block's loads stay contiguous.
template <int R>
INLINE void MedianStripOfBlocks(const Plane& p, int y, int s0, int n)
{
    constexpr int D = 2 * R + 1;
    constexpr int Half = MedianStrip / 2 + R;
    struct Columns {
        float shared[D - 1][Half];
        float top[Half], bottom[Half];
        std::uint32_t missingUpper[Half], missingLower[Half];
    };
    Columns even, odd;
    std::uint32_t redoUpper[MedianStrip], redoLower[MedianStrip];
    const float* first = p.src + std::size_t(y - R) * p.w + (s0 - R);
    auto column = [&](int i, Columns& c, int q) __attribute__((always_inline)) {
        float v[D + 1];
        std::uint32_t m[D + 1];
        Unroll<D + 1>([&](auto k) __attribute__((always_inline)) {
            const float x = first[std::size_t(k) * p.w + i];
            m[k] = Missing(x);
            v[k] = Select(x == NoValue, Inf, x);
        });
        std::uint32_t common = 0;
        Unroll<D - 1>([&](auto k) __attribute__((always_inline)) { common += m[k + 1]; });
        median_net::Sort<D - 1>(v + 1);
        Unroll<D - 1>([&](auto k) __attribute__((always_inline)) { c.shared[k][q] = v[k + 1]; });
        c.top[q] = v[0];
        c.bottom[q] = v[D];
        c.missingUpper[q] = common + m[0];
        c.missingLower[q] = common + m[D];
    };
    const int pairs = (n + 2 * R) / 2;
    for (int q = 0; q < pairs; ++q) {
        column(2 * q, even, q);
        column(2 * q + 1, odd, q);
    }
    const float* centre = p.src + std::size_t(y) * p.w + s0;
    float* upper = p.dst + std::size_t(y) * p.w + s0;
    float* lower = upper + p.w;
    for (int q = 0; q < n / 2; ++q) {
        // Window columns 2q .. 2q + D of the strip, alternately even and odd.
        auto at = [&](auto j) __attribute__((always_inline)) -> const Columns& { return j % 2 ? odd : even; };
        auto index = [q](auto j) { return q + j / 2; };
        float core[D - 1][D - 1];
        float left[D - 1], right[D - 1];
        Unroll<D - 1>([&](auto k) __attribute__((always_inline)) {
            Unroll<D - 1>([&](auto j) __attribute__((always_inline)) {
                constexpr int c = j + 1;
                core[j][k] = at(c).shared[k][index(c)];
            });
            left[k] = even.shared[k][q];
            right[k] = at(D).shared[k][index(D)];
        });
        float coreRanks[2 * D], a[D + 1], b[D + 1];
        median_net::CoreRanks<D>(core, coreRanks);
        median_net::SharedRanksFromCore<D>(coreRanks, left, a);
        median_net::SharedRanksFromCore<D>(coreRanks, right, b);
        // Each pixel's own top and bottom rows, and its missing values.
        float topL[D], topR[D], bottomL[D], bottomR[D];
        std::uint32_t muL = 0, muR = 0, mlL = 0, mlR = 0;
        Unroll<D>([&](auto j) __attribute__((always_inline)) {
            constexpr int c = j + 1;
            topL[j] = at(j).top[index(j)];
            bottomL[j] = at(j).bottom[index(j)];
            muL += at(j).missingUpper[index(j)];
            mlL += at(j).missingLower[index(j)];
            topR[j] = at(c).top[index(c)];
            bottomR[j] = at(c).bottom[index(c)];
            muR += at(c).missingUpper[index(c)];
            mlR += at(c).missingLower[index(c)];
        });
        median_net::Sort<D>(topL);
        median_net::Sort<D>(topR);
        median_net::Sort<D>(bottomL);
        median_net::Sort<D>(bottomR);
        const int x = 2 * q;
        upper[x] = NetworkResult(centre[x], median_net::RankD<D>(a, topL), muL, redoUpper[x]);
        upper[x + 1] = NetworkResult(centre[x + 1], median_net::RankD<D>(b, topR), muR, redoUpper[x + 1]);
        lower[x] = NetworkResult(centre[x + p.w], median_net::RankD<D>(a, bottomL), mlL, redoLower[x]);
        lower[x + 1] = NetworkResult(centre[x + 1 + p.w], median_net::RankD<D>(b, bottomR), mlR, redoLower[x + 1]);
    }
    RedoPixels<R>(p, s0, n, y, redoUpper);
    RedoPixels<R>(p, s0, n, y + 1, redoLower);
}

// Pixels whose window the image clips at a corner or on both sides, gathered
// a batch at a time and put through the network of a full window, the
// batch's pixels side by side. The n values of a clipped window are filled
// up to (2R + 1)^2 with Middle - n / 2 copies of -infinity and the rest
// +infinity, which makes the full window's median element n / 2 of the
// sorted n. A window with a value without one or a NaN, or a median of
// zero, goes back to MedianPixel as above.
template <int R>
class ClippedMedians {
public:
    explicit ClippedMedians(const Plane& p) : p_(p) {}

    INLINE void Add(int x, int y)
    {
        Gather(x, y);
        if (++count_ == Batch) Flush();
    }

    // Inlined like the networks, which then take the vector units of the
    // caller's version.
    INLINE void Flush()
    {
        if (count_ == 0) return;
        Networks(count_);
        for (int c = 0; c < count_; ++c) {
            float* o = p_.dst + std::size_t(ys_[c]) * p_.w + xs_[c];
            *o = redo_[c] ? MedianPixel<R>(p_, xs_[c], ys_[c]) : median_[c];
        }
        count_ = 0;
    }

private:
    static constexpr int D = 2 * R + 1, N = D * D, Middle = N / 2, Batch = 64;

    // The network's result does not depend on where a value sits in the
    // window, so the clipped window's values go first, row by row, and the
    // fillers after them.
    void Gather(int x, int y)
    {
        const int c = count_;
        xs_[c] = x;
        ys_[c] = y;
        const int y0 = std::max(y - R, 0), y1 = std::min(y + R, p_.h - 1);
        const int x0 = std::max(x - R, 0), x1 = std::min(x + R, p_.w - 1);
        const float* src = p_.src;
        const std::size_t w = std::size_t(p_.w);
        int k = 0;
        std::uint32_t bad = 0;
        for (int yy = y0; yy <= y1; ++yy) {
            const float* row = src + std::size_t(yy) * w;
            for (int xx = x0; xx <= x1; ++xx, ++k) {
                const float v = row[xx];
                bad |= Missing(v);
                window_[k][c] = v;
            }
        }
        const int low = k + Middle - k / 2;  // -infinity below, +infinity from here on
        for (; k < low; ++k) window_[k][c] = -Inf;
        for (; k < N; ++k) window_[k][c] = Inf;
        bad_[c] = bad;
    }

    // A loop over the batch without branches, so it becomes vector code.
    INLINE void Networks(int count)
    {
        for (int c = 0; c < count; ++c) {
            float col[D][D];
            Unroll<D>([&](auto j) __attribute__((always_inline)) {
                Unroll<D>([&](auto k) __attribute__((always_inline)) { col[j][k] = window_[k * D + j][c]; });
                median_net::Sort<D>(col[j]);
            });
            const float m = median_net::MedianOfSortedColumns<D>(col);
            median_[c] = m;
            redo_[c] = std::uint32_t(bad_[c] != 0) | std::uint32_t(m == 0.0f);
        }
    }

    const Plane& p_;
    int count_ = 0;
    float window_[N][Batch];
    float median_[Batch];
    std::uint32_t bad_[Batch], redo_[Batch];
    int xs_[Batch], ys_[Batch];
};

template <int R>
INLINE void MedianFilter(const Plane& p)
{
    auto inside = [&](int y) { return y >= R && y + R < p.h; };
    const int x0 = std::min(R, p.w), x1 = std::max(p.w - R, x0);
    ClippedMedians<R> clipped(p);
    for (int y = p.y0; y < p.y1;) {
        const int rows = inside(y) ? (y + 1 < p.y1 && inside(y + 1) ? 2 : 1) : 0;
        if (rows == 0) {
            for (int x = 0; x < x0; ++x) clipped.Add(x, y);
            for (int x = x1; x < p.w; ++x) clipped.Add(x, y);
        }
        for (int s0 = x0; s0 < x1; s0 += MedianStrip) {
            const int n = std::min(MedianStrip, x1 - s0);
            if (rows == 0)
                MedianStripOfClippedRow<R>(p, y, s0, n);
            else if (rows == 1)
                MedianStripOfRow<R>(p, y, s0, n);
            else if constexpr (R == 2) {
                const int even = n & ~1;
                if (even) MedianStripOfBlocks<R>(p, y, s0, even);
                if (even < n) MedianStripOfTwoRows<R>(p, y, s0 + even, n - even);
            } else
                MedianStripOfTwoRows<R>(p, y, s0, n);
        }
        y += std::max(rows, 1);
    }
    clipped.Flush();
    // The columns at the sides, in the rows whose window the image does not
    // clip at the top or bottom.
    const int inner0 = std::max(p.y0, R), inner1 = std::min(p.y1, p.h - R);
    for (int s0 = inner0; s0 < inner1; s0 += MedianStrip) {
        const int n = std::min(MedianStrip, inner1 - s0);
        for (int x = 0; x < x0; ++x) MedianStripOfClippedColumn<R>(p, x, s0, n);
        for (int x = x1; x < p.w; ++x) MedianStripOfClippedColumn<R>(p, x, s0, n);
    }
}

// ---------------------------------------------------------------------------
// Minimum or maximum of the valid values of the 5 x 5 window, column extremes
// first, then across five columns. A value without one takes part as the
// neutral infinity, which can never win over the valid centre. The extremes
// are taken in the same order on every path (from the neutral value down the
// rows, then left to right), which decides between -0.0 and +0.0; the rows
// and columns whose window lies inside the image need no clamping.

template <bool Max>
INLINE float Extreme(float a, float b)
{
    return Max ? std::max(a, b) : std::min(a, b);
}

template <bool Max>
INLINE void ExtremeFilter(const Plane& p)
{
    constexpr int R = 2;
    const float neutral = Max ? -Inf : Inf;
    const std::size_t w = std::size_t(p.w);
    // The column extremes of one row, kept by each thread between calls.
    thread_local std::vector<float> columns;
    if (columns.size() < w) columns.resize(w);
    float* __restrict column = columns.data();
    for (int y = p.y0; y < p.y1; ++y) {
        if (y >= R && y + R < p.h) {
            const float* r0 = p.src + std::size_t(y - R) * w;
            const float* r1 = r0 + w;
            const float* r2 = r1 + w;
            const float* r3 = r2 + w;
            const float* r4 = r3 + w;
            auto use = [neutral](float v) __attribute__((always_inline)) { return v == NoValue ? neutral : v; };
            for (std::size_t x = 0; x < w; ++x) {
                float c = Extreme<Max>(neutral, use(r0[x]));
                c = Extreme<Max>(c, use(r1[x]));
                c = Extreme<Max>(c, use(r2[x]));
                c = Extreme<Max>(c, use(r3[x]));
                column[x] = Extreme<Max>(c, use(r4[x]));
            }
        } else {
            const int y0 = std::max(y - R, 0), y1 = std::min(y + R, p.h - 1);
            for (std::size_t x = 0; x < w; ++x) column[x] = neutral;
            for (int yy = y0; yy <= y1; ++yy) {
                const float* row = p.src + std::size_t(yy) * w;
                for (std::size_t x = 0; x < w; ++x)
                    column[x] = Extreme<Max>(column[x], row[x] == NoValue ? neutral : row[x]);
            }
        }
        const float* __restrict centre = p.src + std::size_t(y) * w;
        float* __restrict out = p.dst + std::size_t(y) * w;
        auto clamped = [&](int x) {
            const int x0 = std::max(x - R, 0), x1 = std::min(x + R, p.w - 1);
            float e = column[x0];
            for (int xx = x0 + 1; xx <= x1; ++xx) e = Extreme<Max>(e, column[xx]);
            out[x] = centre[x] == NoValue ? NoValue : e;
        };
        const int inner0 = std::min(R, p.w), inner1 = std::max(p.w - R, inner0);
        for (int x = 0; x < inner0; ++x) clamped(x);
        for (int x = inner0; x < inner1; ++x) {
            float e = Extreme<Max>(column[x - 2], column[x - 1]);
            e = Extreme<Max>(e, column[x]);
            e = Extreme<Max>(e, column[x + 1]);
            e = Extreme<Max>(e, column[x + 2]);
            out[x] = Select(centre[x] == NoValue, NoValue, e);
        }
        for (int x = inner1; x < p.w; ++x) clamped(x);
    }
}

template <int R, typename WSum, bool User>
INLINE void RunWeighted(const Plane& p, const std::int32_t* weights)
{
    const WeightedFilter<R, WSum, User> f(weights);
    for (int y = p.y0; y < p.y1; ++y) {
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
constexpr std::int32_t K2[25] = {1, 1, 2, 1, 1, 1, 2, 3, 2, 1, 2, 3, 5, 3, 2, 1, 2, 3, 2, 1, 1, 1, 2, 1, 1};
constexpr std::int32_t K7[9] = {-1, -1, -1, -1, 17, -1, -1, -1, -1};

void Average3(const Plane& p) { RunWeighted<1, int, false>(p, K1); }
void Average5(const Plane& p) { RunWeighted<2, int, false>(p, K2); }
void Sharp(const Plane& p) { RunWeighted<1, int, false>(p, K7); }
MEDIAN_VECTORS void Median3(const Plane& p) { MedianFilter<1>(p); }
MEDIAN_VECTORS void Median5(const Plane& p) { MedianFilter<2>(p); }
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

// Rows p.y0..p.y1-1 of one filter.
void FilterRows(const Plane& p, byte filterType)
{
    switch (filterType) {
    case fltNone:
        std::memcpy(p.dst + std::size_t(p.y0) * p.w, p.src + std::size_t(p.y0) * p.w,
                    std::size_t(p.y1 - p.y0) * std::size_t(p.w) * sizeof(float));
        break;
    case fltAverage3: Average3(p); break;
    case fltAverage5: Average5(p); break;
    case fltSharp: Sharp(p); break;
    case fltMedian3: Median3(p); break;
    case fltMedian5: Median5(p); break;
    case fltErode: Erode(p); break;
    case fltDilate: Dilate(p); break;
    case fltUser1:
    case fltUser2:
    case fltUser3: User(p, Preferences.FilterKernels[filterType - fltUser1].Weights); break;
    default: std::fill(p.dst + std::size_t(p.y0) * p.w, p.dst + std::size_t(p.y1) * p.w, NoValue); break;
    }
}

}  // namespace

VTempBuffer::VTempBuffer() : values_(new float[Capacity]) {}

VTempBuffer::VTempBuffer(const VTempBuffer& other) : VTempBuffer() { *this = other; }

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
    if (n > 0) {
        const float* src = source->Values();
        float* dst = Values();
        const int w = source->Width, h = source->Height;
        RowBands::ForRows(h, n, [&](int y0, int y1) { FilterRows(Plane{src, dst, w, h, y0, y1}, filterType); });
    }
    Width = source->Width;
    Height = source->Height;
    return true;
}
