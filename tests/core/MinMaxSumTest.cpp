#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/thermal/MinMaxSum.h"

namespace {

constexpr float X = FLT_MAX;  // no value
constexpr float Inf = std::numeric_limits<float>::infinity();

template <class T>
bool SameBits(T a, T b)
{
    if (std::isnan(a) && std::isnan(b)) return true;
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The loop the pass must match bit for bit in all but the average.
VMinMaxSum Reference(const std::vector<float>& values, float startMin, float startMax)
{
    VMinMaxSum r;
    r.Min = startMin;
    r.Max = startMax;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const float v = values[i];
        if (v == FLT_MAX) continue;
        ++r.Count;
        if (v < r.Min) {
            r.Min = v;
            r.MinIndex = std::int64_t(i);
        }
        if (v > r.Max) {
            r.Max = v;
            r.MaxIndex = std::int64_t(i);
        }
    }
    return r;
}

// The average of the values as near exact as long double holds it: each
// float is an integer times 2^(e - 150) for its biased exponent e (1 for
// subnormals), those integers add up exactly per exponent, and only the 255
// exact partial sums are rounded, smallest first. Infinities and NaNs are
// left to the caller.
long double ExactAverage(const std::vector<float>& values)
{
    std::int64_t parts[256] = {};
    std::int64_t count = 0;
    for (const float v : values) {
        if (v == FLT_MAX) continue;
        ++count;
        std::uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        const int e = int((bits >> 23) & 0xFF);
        const std::int64_t m = std::int64_t(bits & 0x7FFFFF) | (e ? 0x800000 : 0);
        parts[std::max(e, 1)] += bits >> 31 ? -m : m;
    }
    long double sum = 0;
    for (int e = 1; e < 255; ++e) sum += std::ldexp(static_cast<long double>(parts[e]), e - 150);
    return count ? sum / count : 0;
}

// Any order of double additions of the values lands within this of their
// exact sum (n u sum|v|, u = 2^-53), as a share of the average.
long double DoubleSumError(const std::vector<float>& values)
{
    long double magnitudes = 0;
    std::int64_t count = 0;
    for (const float v : values)
        if (v != FLT_MAX) {
            magnitudes += std::fabs(v);
            ++count;
        }
    return count ? std::ldexp(static_cast<long double>(count) * magnitudes, -53) / count : 0;
}

// The float average must be within one unit in the last place of the exact
// average, widened only by the error every double sum may have.
// Without values it is 0; an infinity or NaN decides it in any order.
void ExpectAverage(const std::vector<float>& values, float got)
{
    double plain = 0;
    bool any = false;
    for (const float v : values)
        if (v != FLT_MAX) {
            plain += v;
            any = true;
        }
    if (!any || !std::isfinite(plain)) {
        EXPECT_TRUE(SameBits(any ? float(plain) : 0.0f, got)) << got;
        return;
    }
    const long double exact = ExactAverage(values);
    const float nearest = float(exact);
    const long double ulp = std::nextafter(std::fabs(nearest), Inf) - std::fabs(nearest);
    EXPECT_LE(std::fabs(static_cast<long double>(got) - exact), ulp + DoubleSumError(values))
        << got << " exact " << double(exact);
}

struct Image {
    std::string name;
    int width, height;
    std::function<float(std::mt19937&, int)> value;  // of place i
};

float Uniform(std::mt19937& rng, float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }

TEST(MinMaxSum, MatchesThePlainLoopAndTheExactAverage)
{
    const std::vector<Image> images = {
        {"one pixel", 1, 1, [](std::mt19937&, int) { return 21.5f; }},
        {"one pixel without value", 1, 1, [](std::mt19937&, int) { return X; }},
        {"odd width", 7, 3, [](std::mt19937& g, int) { return Uniform(g, 15, 40); }},
        {"block edge", 1029, 3, [](std::mt19937& g, int) { return Uniform(g, 15, 40); }},
        {"room temperature", 640, 480, [](std::mt19937& g, int) { return Uniform(g, 15, 40); }},
        {"largest image", 2560, 1920, [](std::mt19937& g, int) { return Uniform(g, 18, 60); }},
        {"around zero", 641, 479, [](std::mt19937& g, int) { return Uniform(g, -5, 5); }},
        {"tiny and huge", 333, 3, [](std::mt19937& g, int i) { return i % 2 ? 1e7f : Uniform(g, 0, 1e-3f); }},
        {"balanced around zero", 640, 480,
         [](std::mt19937& g, int i) { return (i % 2 ? 1.0f : -1.0f) * Uniform(g, 0, 100); }},
        {"balanced whole numbers", 640, 480,
         [](std::mt19937& g, int i) { return (i % 2 ? 1.0f : -1.0f) * float(int(Uniform(g, 1, 1000))); }},
        // Each tiny value added to the giant rounds up.
        {"cancelling giants", 2053, 1, [](std::mt19937&, int i) { return i == 0      ? 1e7f
                                                                         : i == 2052 ? -1e7f
                                                                                     : 1e-9f; }},
        {"raw codes", 640, 480, [](std::mt19937& g, int) { return float(int(Uniform(g, 4000, 20000))); }},
        {"a few without value", 641, 481, [](std::mt19937& g, int i) { return i % 97 == 3 ? X : Uniform(g, 15, 40); }},
        {"all without value", 35, 33, [](std::mt19937&, int) { return X; }},
        {"beyond the start extremes", 19, 7, [](std::mt19937& g, int) { return Uniform(g, 2e6f, 3e6f); }},
        {"equal extremes in many blocks", 3000, 3, [](std::mt19937&, int i) { return float(i % 5); }},
        {"signed zeros as minimum", 4100, 1,
         [](std::mt19937&, int i) { return i == 2049   ? -0.0f
                                           : i == 3001 ? 0.0f
                                                       : 1.0f + float(i % 3); }},
        {"a NaN", 100, 11, [](std::mt19937& g, int i) { return i == 613 ? std::nanf("") : Uniform(g, 15, 40); }},
        {"infinities", 100, 11,
         [](std::mt19937& g, int i) { return i == 5      ? Inf
                                             : i == 1000 ? -Inf
                                                         : Uniform(g, 15, 40); }},
        {"subnormals", 99, 3, [](std::mt19937&, int i) { return i % 2 ? 1e-40f : -3e-42f; }},
    };
    const float starts[][2] = {{1e6f, -1e6f}, {FLT_MAX, -FLT_MAX}};
    for (const Image& image : images) {
        std::mt19937 rng(7);
        std::vector<float> values(std::size_t(image.width) * image.height);
        for (std::size_t i = 0; i < values.size(); ++i) values[i] = image.value(rng, int(i));
        for (const auto& start : starts) {
            SCOPED_TRACE(image.name + " from " + std::to_string(start[0]));
            const VMinMaxSum want = Reference(values, start[0], start[1]);
            const VMinMaxSum got = MinMaxSum(values.data(), std::int64_t(values.size()), start[0], start[1]);
            EXPECT_TRUE(SameBits(want.Min, got.Min)) << want.Min << " " << got.Min;
            EXPECT_TRUE(SameBits(want.Max, got.Max)) << want.Max << " " << got.Max;
            EXPECT_EQ(want.MinIndex, got.MinIndex);
            EXPECT_EQ(want.MaxIndex, got.MaxIndex);
            EXPECT_EQ(want.Count, got.Count);
            ExpectAverage(values, got.Average);

            // In pieces of three blocks, scanned last piece first: the same, bit for bit.
            const std::int64_t n = std::int64_t(values.size()), piece = 3 * MinMaxSumBlock;
            std::vector<VMinMaxSumBlock> blocks(std::size_t((n + MinMaxSumBlock - 1) / MinMaxSumBlock));
            for (std::int64_t begin = (n - 1) / piece * piece; begin >= 0; begin -= piece)
                ScanMinMaxSumBlocks(values.data(), begin, std::min(n, begin + piece), blocks.data());
            const VMinMaxSum pieces = CombineMinMaxSumBlocks(values.data(), n, blocks.data(), start[0], start[1]);
            EXPECT_EQ(std::memcmp(&pieces.Min, &got.Min, sizeof got.Min), 0);
            EXPECT_EQ(std::memcmp(&pieces.Max, &got.Max, sizeof got.Max), 0);
            EXPECT_EQ(pieces.MinIndex, got.MinIndex);
            EXPECT_EQ(pieces.MaxIndex, got.MaxIndex);
            EXPECT_EQ(pieces.Count, got.Count);
            EXPECT_EQ(std::memcmp(&pieces.Average, &got.Average, sizeof got.Average), 0);

            // A machine without AVX-512 scans every block to the same bits.
            for (std::int64_t b0 = 0; b0 < n; b0 += MinMaxSumBlock) {
                const VMinMaxSumBlock& fast = blocks[std::size_t(b0 / MinMaxSumBlock)];
                const VMinMaxSumBlock portable =
                    ScanMinMaxSumBlockPortable(values.data() + b0, std::min(MinMaxSumBlock, n - b0));
                EXPECT_TRUE(SameBits(fast.Low, portable.Low) && SameBits(fast.High, portable.High) &&
                            fast.Count == portable.Count &&
                            std::memcmp(&fast.Sum, &portable.Sum, sizeof fast.Sum) == 0)
                    << "block at " << b0;
            }
        }
    }
}

TEST(MinMaxSum, NothingToReadKeepsTheStart)
{
    const VMinMaxSum r = MinMaxSum(nullptr, 10, 1e6f, -1e6f);
    EXPECT_EQ(r.Min, 1e6f);
    EXPECT_EQ(r.Max, -1e6f);
    EXPECT_EQ(r.MinIndex, -1);
    EXPECT_EQ(r.Count, 0);
    const float one = 3;
    EXPECT_EQ(MinMaxSum(&one, 0, 1e6f, -1e6f).Count, 0);
}

}  // namespace
