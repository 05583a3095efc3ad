#pragma once
// Comparator networks that select the median of a full D x D window without
// a branch, so that a loop over adjacent pixels becomes vector code.
//
// A window is taken as D columns, each sorted on its own (one column serves
// D neighbouring pixels of a row). Sorting every rank across the columns
// then leaves rows and columns sorted, and element (i, j) of that matrix is
// at least as large as the (i + 1)(j + 1) elements above and left of it and
// at most as large as the (D - i)(D - j) below and right of it. Only the
// elements that neither count rules out can be the median; the compiler
// drops every exchange whose result the median does not read.
//
// A network of exchanges selects correctly for all inputs when it does for
// all inputs of zeros and ones, so the tests run these same templates on 64
// lanes of 0/1 bits at a time and cover every such input.
#include <array>
#include <cstdint>
#include <utility>

namespace median_net {

// Calls f(std::integral_constant<int, 0>) .. f(<N-1>) in order, unrolled.
template <int N, typename F>
[[gnu::always_inline]] inline void Unroll(F&& f)
{
    [&]<int... T>(std::integer_sequence<int, T...>) __attribute__((always_inline))
    {
        (f(std::integral_constant<int, T>()), ...);
    }
    (std::make_integer_sequence<int, N>());
}

// The written form of min and max that compilers turn into vector min/max.
// Values that compare equal may come out either way round; the only such
// pair without NaN whose bits differ is -0.0 and +0.0.
[[gnu::always_inline]] inline float Lower(float a, float b) { return b < a ? b : a; }
[[gnu::always_inline]] inline float Higher(float a, float b) { return a < b ? b : a; }
// 64 independent 0/1 inputs, one per bit.
[[gnu::always_inline]] inline std::uint64_t Lower(std::uint64_t a, std::uint64_t b) { return a & b; }
[[gnu::always_inline]] inline std::uint64_t Higher(std::uint64_t a, std::uint64_t b) { return a | b; }

struct Exchange {
    int lo, hi;
};

// Batcher's odd-even merge sort cut to n wires: the missing wires of the
// next power of two would hold +infinity and never move.
template <int N>
constexpr int BatcherSize(Exchange* out = nullptr)
{
    int count = 0;
    for (int p = 1; p < N; p *= 2)
        for (int k = p; k >= 1; k /= 2)
            for (int j = k % p; j + k < N; j += 2 * k)
                for (int i = 0; i < k && i + j + k < N; ++i)
                    if ((i + j) / (2 * p) == (i + j + k) / (2 * p)) {
                        if (out) out[count] = {i + j, i + j + k};
                        ++count;
                    }
    return count;
}

template <int N>
constexpr std::array<Exchange, BatcherSize<N>()> BatcherNetwork()
{
    std::array<Exchange, BatcherSize<N>()> net{};
    BatcherSize<N>(net.data());
    return net;
}

template <int N>
inline constexpr auto Batcher = BatcherNetwork<N>();

// Sorts v[0..N-1] ascending.
template <int N, typename T>
[[gnu::always_inline]] inline void Sort(T* v)
{
    if constexpr (N > 1)
        Unroll<int(Batcher<N>.size())>([&](auto k) __attribute__((always_inline)) {
            constexpr Exchange e = Batcher<N>[k];
            const T a = v[e.lo], b = v[e.hi];
            v[e.lo] = Lower(a, b);
            v[e.hi] = Higher(a, b);
        });
}

// The elements (i, j) of the row- and column-sorted D x D matrix that may
// be the median, and the rank of the median among them.
template <int D>
struct Candidates {
    static constexpr int Middle = D * D / 2;
    static constexpr bool May(int i, int j)
    {
        return (i + 1) * (j + 1) <= Middle + 1 && (D - i) * (D - j) <= Middle + 1;
    }
    static constexpr int Count()
    {
        int n = 0;
        for (int i = 0; i < D; ++i)
            for (int j = 0; j < D; ++j) n += May(i, j);
        return n;
    }
    // Elements ruled out as too small: each lies at or below the median.
    static constexpr int Below()
    {
        int n = 0;
        for (int i = 0; i < D; ++i)
            for (int j = 0; j < D; ++j) n += !May(i, j) && (D - i) * (D - j) > Middle + 1;
        return n;
    }
    static constexpr std::array<int, Count()> Cells()
    {
        std::array<int, Count()> cells{};
        int n = 0;
        for (int i = 0; i < D; ++i)
            for (int j = 0; j < D; ++j)
                if (May(i, j)) cells[n++] = i * D + j;
        return cells;
    }
};

template <int D>
inline constexpr auto CandidateCells = Candidates<D>::Cells();

// The median of the D * D values whose columns col[j][0..D-1] are each
// sorted ascending. Changes col.
template <int D, typename T>
[[gnu::always_inline]] inline T MedianOfSortedColumns(T (&col)[D][D])
{
    using C = Candidates<D>;
    T m[D][D];
    Unroll<D>([&](auto i) __attribute__((always_inline)) {
        T rank[D];
        Unroll<D>([&](auto j) __attribute__((always_inline)) { rank[j] = col[j][i]; });
        Sort<D>(rank);
        Unroll<D>([&](auto j) __attribute__((always_inline)) { m[i][j] = rank[j]; });
    });
    T c[C::Count()];
    Unroll<C::Count()>([&](auto k) __attribute__((always_inline)) {
        constexpr int cell = CandidateCells<D>[k];
        c[k] = m[cell / D][cell % D];
    });
    Sort<C::Count()>(c);
    return c[C::Middle - C::Below()];
}

// Batcher's merge of two sorted lists of P and Q values, each padded with
// +infinity to the next power of two. The padding is followed at compile
// time: an exchange with a padded wire is no exchange, at most a move, so
// only exchanges between values remain, on the slots a[0..P-1] then
// b[0..Q-1] of one array.
template <int P, int Q>
struct MergeNetwork {
    static constexpr int Half()
    {
        int n = 1;
        while (n < P || n < Q) n *= 2;
        return n;
    }
    struct Plan {
        Exchange exchanges[(P + Q) * (P + Q)];
        int count = 0;
        int output[P + Q];  // slot of rank r
    };
    static constexpr Plan Make()
    {
        constexpr int n = Half();
        Plan plan{};
        int slot[2 * n] = {};
        bool pad[2 * n] = {};
        for (int w = 0; w < n; ++w) {
            pad[w] = w >= P;
            slot[w] = w;
            pad[n + w] = w >= Q;
            slot[n + w] = P + w;
        }
        // The last stage of the sorting network: two sorted halves merged.
        for (int k = n; k >= 1; k /= 2)
            for (int j = k % n; j + k < 2 * n; j += 2 * k)
                for (int i = 0; i < k && i + j + k < 2 * n; ++i) {
                    const int lo = i + j, hi = i + j + k;
                    if ((lo / (2 * n)) != (hi / (2 * n)) || pad[hi]) continue;
                    if (pad[lo]) {
                        std::swap(slot[lo], slot[hi]);
                        std::swap(pad[lo], pad[hi]);
                    } else {
                        plan.exchanges[plan.count++] = {slot[lo], slot[hi]};
                    }
                }
        for (int r = 0; r < P + Q; ++r) plan.output[r] = slot[r];
        return plan;
    }
    static constexpr Plan Network = Make();
};

// out[0..P+Q-1]: the sorted union of a[0..P-1] and b[0..Q-1], each sorted.
template <int P, int Q, typename T>
[[gnu::always_inline]] inline void Merge(const T* a, const T* b, T* out)
{
    using M = MergeNetwork<P, Q>;
    T v[P + Q];
    Unroll<P>([&](auto i) __attribute__((always_inline)) { v[i] = a[i]; });
    Unroll<Q>([&](auto i) __attribute__((always_inline)) { v[P + i] = b[i]; });
    Unroll<M::Network.count>([&](auto k) __attribute__((always_inline)) {
        constexpr Exchange e = M::Network.exchanges[k];
        const T x = v[e.lo], y = v[e.hi];
        v[e.lo] = Lower(x, y);
        v[e.hi] = Higher(x, y);
    });
    Unroll<P + Q>([&](auto r) __attribute__((always_inline)) { out[r] = v[M::Network.output[r]]; });
}

// Ranks Low..High of the Rows x Cols values whose columns are each sorted.
// Once every rank is sorted across the columns too, element (i, j) has at
// least (i + 1)(j + 1) - 1 values below it and at most
// Rows * Cols - (Rows - i)(Cols - j) values below it: the candidates of each
// row are a run of columns, and the elements ruled out as too small are
// counted.
template <int Rows, int Cols, int Low, int High>
struct Ranks {
    static constexpr int Size = Rows * Cols;
    static constexpr bool May(int i, int j)
    {
        return (i + 1) * (j + 1) - 1 <= High && Size - (Rows - i) * (Cols - j) >= Low;
    }
    static constexpr int First(int i)
    {
        int j = 0;
        while (!May(i, j)) ++j;
        return j;
    }
    static constexpr int Count(int i)
    {
        int n = 0;
        for (int j = 0; j < Cols; ++j) n += May(i, j);
        return n;
    }
    static constexpr int Below()
    {
        int n = 0;
        for (int i = 0; i < Rows; ++i)
            for (int j = 0; j < Cols; ++j) n += !May(i, j) && Size - (Rows - i) * (Cols - j) < Low;
        return n;
    }
};

// out[0..High-Low]: ranks Low..High of the values whose columns
// col[j][0..Rows-1] are each sorted ascending.
template <int Rows, int Cols, int Low, int High, typename T>
[[gnu::always_inline]] inline void RanksOfSortedColumns(T (&col)[Cols][Rows], T* out)
{
    using K = Ranks<Rows, Cols, Low, High>;
    static_assert(Rows == 2 || Rows == 4);
    T m[Rows][Cols];
    Unroll<Rows>([&](auto i) __attribute__((always_inline)) {
        Unroll<Cols>([&](auto j) __attribute__((always_inline)) { m[i][j] = col[j][i]; });
        Sort<Cols>(m[i]);
    });
    constexpr int c0 = K::Count(0), c1 = K::Count(1);
    if constexpr (Rows == 2) {
        T all[c0 + c1];
        Merge<c0, c1>(m[0] + K::First(0), m[1] + K::First(1), all);
        Unroll<High - Low + 1>([&](auto r) __attribute__((always_inline)) { out[r] = all[Low - K::Below() + r]; });
    } else {
        // The outer rows first, then the inner ones: the cheaper tree.
        constexpr int c2 = K::Count(2), c3 = K::Count(3);
        T outer[c0 + c3], inner[c1 + c2], all[c0 + c1 + c2 + c3];
        Merge<c0, c3>(m[0] + K::First(0), m[3] + K::First(3), outer);
        Merge<c1, c2>(m[1] + K::First(1), m[2] + K::First(2), inner);
        Merge<c0 + c3, c1 + c2>(outer, inner, all);
        Unroll<High - Low + 1>([&](auto r) __attribute__((always_inline)) { out[r] = all[Low - K::Below() + r]; });
    }
}

// Two windows of rows y - R .. y + R and y + 1 - R .. y + 1 + R share D - 1
// rows. Of those (D - 1) D shared values only the ranks Middle - D ..
// Middle can be either window's median, whatever its own row holds: the
// lower ones have too few values above them, the higher ones too few below.
// Each median is then rank D among these D + 1 values and the window's own
// D values.
template <int D>
struct Shared {
    static constexpr int Rows = D - 1;
    static constexpr int Size = Rows * D;
    static constexpr int Middle = D * D / 2;
    static constexpr int Low = Middle - D, High = Middle;
    // Two such pairs side by side, at columns x and x + 1, share the D - 1
    // columns between their outer ones, the core. Of the core's values only
    // the ranks CoreLow..High can be among the shared ranks above of either
    // pair, once its outer column is added.
    static constexpr int CoreLow = Low - (D - 1);
};

// Ranks Low..High of the shared values whose columns col[j][0..D-2] are each
// sorted ascending, into a[0..D].
template <int D, typename T>
[[gnu::always_inline]] inline void SharedRanks(T (&col)[D][D - 1], T* a)
{
    using S = Shared<D>;
    RanksOfSortedColumns<S::Rows, D, S::Low, S::High>(col, a);
}

// Ranks CoreLow..High of the core whose columns col[j][0..D-2] are each
// sorted ascending, into core[0..2D-1].
template <int D, typename T>
[[gnu::always_inline]] inline void CoreRanks(T (&col)[D - 1][D - 1], T* core)
{
    using S = Shared<D>;
    static_assert(S::CoreLow >= 0, "the core holds the lower ranks of the shared values");
    RanksOfSortedColumns<S::Rows, D - 1, S::CoreLow, S::High>(col, core);
}

// What SharedRanks gives for the core's ranks from CoreRanks and the pair's
// outer column side[0..D-2], sorted: the values below rank CoreLow of the
// core stay below, those above High above.
template <int D, typename T>
[[gnu::always_inline]] inline void SharedRanksFromCore(const T* core, const T* side, T* a)
{
    T all[2 * D + D - 1];
    Merge<2 * D, D - 1>(core, side, all);
    Unroll<D + 1>([&](auto r) __attribute__((always_inline)) { a[r] = all[D - 1 + r]; });
}

// Rank D of the union of a[0..D] and b[0..D-1], both sorted: the largest of
// a[0] and min(a[i], b[D - i]), i = 1..D.
template <int D, typename T>
[[gnu::always_inline]] inline T RankD(const T* a, const T* b)
{
    T r = a[0];
    Unroll<D>([&](auto k) __attribute__((always_inline)) {
        constexpr int i = k + 1;
        r = Higher(r, Lower(a[i], b[D - i]));
    });
    return r;
}

}  // namespace median_net
