#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "core/thermal/MedianNetworks.h"
#include "core/thermal/TempBuffer.h"

namespace {

constexpr float X = FLT_MAX;  // no value

// Every input of zeros and ones to the column sorts followed by the median
// selection, 64 inputs per run: bit l of wire k is bit k of input number
// block * 64 + l. The median of such an input is 1 exactly when more than
// half of its bits are 1, and a network right for all of them is right for
// every input.
template <int D>
void ProveMedianNetwork()
{
    constexpr int N = D * D;
    constexpr int Low = N < 6 ? N : 6;  // wires that vary within a block
    std::uint64_t laneBits[Low];
    for (int k = 0; k < Low; ++k) {
        laneBits[k] = 0;
        for (int l = 0; l < 64; ++l)
            if ((l >> k) & 1) laneBits[k] |= std::uint64_t(1) << l;
    }
    const std::uint64_t lanes = Low < 6 ? (std::uint64_t(1) << (1 << Low)) - 1 : ~std::uint64_t(0);
    int failures = 0;
    for (std::uint64_t block = 0; block < (std::uint64_t(1) << (N - Low)); ++block) {
        std::uint64_t col[D][D];
        for (int k = 0; k < N; ++k)
            col[k % D][k / D] = k < Low ? laneBits[k] : ((block >> (k - Low)) & 1) ? ~std::uint64_t(0) : 0;
        for (auto& c : col) median_net::Sort<D>(c);
        const std::uint64_t got = median_net::MedianOfSortedColumns<D>(col) & lanes;
        std::uint64_t want = 0;
        for (int l = 0; l < 64; ++l)
            if (std::popcount(unsigned(l) & ((1u << Low) - 1)) + std::popcount(block) > N / 2)
                want |= std::uint64_t(1) << l;
        if (got != (want & lanes) && failures++ < 3) ADD_FAILURE() << D << " x " << D << " block " << block;
    }
}

// The networks of two windows that share all rows but one, on every input of
// zeros and ones as above: the shared ranks out of the (D - 1) x D shared
// values, directly and from the ranks of a core of D - 1 of its columns, and
// rank D of those with a window's own sorted row. Rank r of zeros and ones
// is 1 exactly when r is at least the number of zeros.
template <int D>
void ProveSharedNetworks()
{
    constexpr int N = (D - 1) * D;
    constexpr int Low = N < 6 ? N : 6;
    using S = median_net::Shared<D>;
    std::uint64_t laneBits[Low];
    for (int k = 0; k < Low; ++k) {
        laneBits[k] = 0;
        for (int l = 0; l < 64; ++l)
            if ((l >> k) & 1) laneBits[k] |= std::uint64_t(1) << l;
    }
    const std::uint64_t lanes = Low < 6 ? (std::uint64_t(1) << (1 << Low)) - 1 : ~std::uint64_t(0);
    int failures = 0;
    for (std::uint64_t block = 0; block < (std::uint64_t(1) << (N - Low)); ++block) {
        std::uint64_t col[D][D - 1];
        for (int k = 0; k < N; ++k)
            col[k % D][k / D] = k < Low ? laneBits[k] : ((block >> (k - Low)) & 1) ? ~std::uint64_t(0) : 0;
        for (auto& c : col) median_net::Sort<D - 1>(c);
        std::uint64_t a[D + 1];
        median_net::SharedRanks<D>(col, a);
        // The same ranks by way of the core that two such pairs side by side
        // share: columns 1..D-1 here, column 0 the outer one.
        std::uint64_t fromCore[D + 1];
        if constexpr (S::CoreLow >= 0) {
            std::uint64_t core[D - 1][D - 1], coreRanks[2 * D];
            for (int j = 0; j < D - 1; ++j)
                for (int k = 0; k < D - 1; ++k) core[j][k] = col[j + 1][k];
            median_net::CoreRanks<D>(core, coreRanks);
            median_net::SharedRanksFromCore<D>(coreRanks, col[0], fromCore);
        } else {
            std::copy(a, a + D + 1, fromCore);
        }
        for (int r = 0; r <= D; ++r) {
            std::uint64_t want = 0;
            for (int l = 0; l < 64; ++l) {
                const int zeros = N - std::popcount(unsigned(l) & ((1u << Low) - 1)) - std::popcount(block);
                if (S::Low + r >= zeros) want |= std::uint64_t(1) << l;
            }
            if ((a[r] & lanes) != (want & lanes) && failures++ < 3)
                ADD_FAILURE() << D << " x " << D << " block " << block << " rank " << r;
            if ((fromCore[r] & lanes) != (want & lanes) && failures++ < 3)
                ADD_FAILURE() << D << " x " << D << " block " << block << " rank " << r << " from the core";
        }
    }
    // Sorted zeros and ones are told by their number of zeros.
    for (int za = 0; za <= D + 1; ++za)
        for (int zb = 0; zb <= D; ++zb) {
            std::uint64_t a[D + 1], b[D];
            for (int i = 0; i <= D; ++i) a[i] = i < za ? 0 : ~std::uint64_t(0);
            for (int i = 0; i < D; ++i) b[i] = i < zb ? 0 : ~std::uint64_t(0);
            const bool want = D >= za + zb;
            EXPECT_EQ(median_net::RankD<D>(a, b), want ? ~std::uint64_t(0) : 0) << za << " " << zb;
        }
}

// The median rule as the filters have always computed it: the valid values
// of the clipped window in reading order, a stable insertion sort, the
// element at count / 2.
float OldMedian(const float* src, int w, int h, int x, int y, int r)
{
    if (src[y * w + x] == X) return X;
    float v[25];
    int n = 0;
    for (int yy = std::max(y - r, 0); yy <= std::min(y + r, h - 1); ++yy)
        for (int xx = std::max(x - r, 0); xx <= std::min(x + r, w - 1); ++xx)
            if (src[yy * w + xx] != X) v[n++] = src[yy * w + xx];
    for (int i = 1; i < n; ++i) {
        const float t = v[i];
        int j = i;
        while (j > 0 && t < v[j - 1]) {
            v[j] = v[j - 1];
            --j;
        }
        v[j] = t;
    }
    return v[n / 2];
}

std::uint32_t Bits(float f)
{
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

}  // namespace

TEST(MedianFilter, NetworksSelectTheMedianOfEveryZeroOneInput)
{
    ProveMedianNetwork<1>();
    ProveMedianNetwork<3>();
    ProveMedianNetwork<5>();
    ProveSharedNetworks<3>();
    ProveSharedNetworks<5>();
}

// Bit for bit the old results on many images: few distinct values (ties),
// both zeros, infinities, NaN, scattered and clustered pixels without value,
// sizes below, at and just above the windows and beyond one strip of columns,
// wide images of fewer rows than a window, narrow ones beyond one strip of rows.
TEST(MedianFilter, SameBitsAsTheInsertionSortOnRandomImages)
{
    const int sizes[][2] = {{1, 1},   {2, 1},  {1, 2},  {2, 9},   {9, 2},   {3, 3},  {4, 4},   {5, 5},
                            {6, 5},   {5, 6},  {7, 7},  {13, 11}, {31, 3},  {3, 31}, {258, 5}, {263, 7},
                            {517, 6}, {40, 1}, {41, 2}, {300, 3}, {301, 4}, {12, 9}, {6, 300}, {2, 263}};
    const float specials[] = {0.0f,
                              -0.0f,
                              std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(),
                              std::nanf(""),
                              -FLT_MAX,
                              FLT_MIN,
                              -1.0f};
    std::mt19937 rng(21);
    auto src = std::make_unique<VTempBuffer>();
    auto dst = std::make_unique<VTempBuffer>();
    int mismatches = 0;
    for (int round = 0; round < 12; ++round)
        for (const auto& size : sizes) {
            const int w = size[0], h = size[1];
            src->Width = w;
            src->Height = h;
            float* v = src->Values();
            // Rounds differ in how often values repeat, go missing or are special.
            const unsigned missing = 3 + round % 4 * 6, special = 5 + round % 3 * 20;
            const unsigned levels = round % 2 ? 4 : 1000;
            const bool nans = round % 3 != 2;
            for (int i = 0; i < w * h; ++i) {
                float f = float(int(rng() % levels) - int(levels / 2)) * 0.25f;
                if (rng() % special == 0) f = specials[rng() % (nans ? 8 : 4)];
                if (rng() % missing == 0) f = X;
                v[i] = f;
            }
            if (round == 11)  // a block without values inside
                for (int y = h / 3; y < h / 2; ++y)
                    for (int x = w / 3; x < w / 2; ++x) v[y * w + x] = X;
            for (const byte type : {fltMedian3, fltMedian5}) {
                ASSERT_TRUE(dst->Filter(src.get(), type));
                const int r = type == fltMedian3 ? 1 : 2;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        const float want = OldMedian(v, w, h, x, y, r);
                        const float got = dst->Values()[y * w + x];
                        if (Bits(got) != Bits(want) && mismatches++ < 5)
                            ADD_FAILURE() << w << " x " << h << " radius " << r << " round " << round << " at (" << x
                                          << ", " << y << "): " << got << " != " << want;
                    }
            }
        }
}
