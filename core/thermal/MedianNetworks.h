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
    [&]<int... T>(std::integer_sequence<int, T...>) __attribute__((always_inline)) {
        (f(std::integral_constant<int, T>()), ...);
    }(std::make_integer_sequence<int, N>());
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

} // namespace median_net
