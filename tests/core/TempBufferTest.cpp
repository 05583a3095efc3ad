#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "core/settings/Preferences.h"
#include "core/thermal/TempBuffer.h"

namespace {

constexpr float X = FLT_MAX;  // no value

std::unique_ptr<VTempBuffer> MakeBuffer(int w, int h, const std::vector<float>& values)
{
    auto b = std::make_unique<VTempBuffer>();
    b->Width = w;
    b->Height = h;
    std::copy(values.begin(), values.end(), b->Values());
    return b;
}

std::vector<float> Contents(const VTempBuffer& b)
{
    return std::vector<float>(b.Values(), b.Values() + b.Width * b.Height);
}

// Sets the user kernels for one test and puts the defaults back afterwards.
class UserKernels {
public:
    UserKernels() = default;
    ~UserKernels()
    {
        for (FilterKernel& k : Preferences.FilterKernels) k = FilterKernel();
    }
    void Set(int index, std::int32_t all, std::int32_t centre)
    {
        FilterKernel& k = Preferences.FilterKernels[index];
        std::fill(std::begin(k.Weights), std::end(k.Weights), all);
        k.Weights[FilterKernel::Centre] = centre;
    }
};

// The filter rules pixel by pixel, straight from their description: the
// oracle for the row-wise fast paths of the buffer.
float ReferencePixel(const std::vector<float>& src, int w, int h, int x, int y, int type)
{
    static const int k1[9] = {1, 2, 1, 2, 5, 2, 1, 2, 1};
    static const int k2[25] = {1, 1, 2, 1, 1, 1, 2, 3, 2, 1, 2, 3, 5, 3, 2, 1, 2, 3, 2, 1, 1, 1, 2, 1, 1};
    static const int k7[9] = {-1, -1, -1, -1, 17, -1, -1, -1, -1};
    const float centre = src[y * w + x];
    if (centre == X) return X;
    if (type < 0 || type > 10) return X;
    const int r = (type == 1 || type == 3 || type == 7) ? 1 : 2;
    const int* kernel = type == 1 ? k1 : type == 2 ? k2 : type == 7 ? k7 : nullptr;
    if (type >= 8) kernel = Preferences.FilterKernels[type - 8].Weights;
    std::vector<float> valid;
    float s = 0;
    std::int64_t weights = 0;
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
            const int xx = x + dx, yy = y + dy;
            if (xx < 0 || yy < 0 || xx >= w || yy >= h || src[yy * w + xx] == X) continue;
            const float v = src[yy * w + xx];
            valid.push_back(v);
            if (kernel) {
                const int weight = kernel[(dy + r) * (2 * r + 1) + dx + r];
                s += float(weight) * v;
                weights += weight;
            }
        }
    switch (type) {
    case 3:
    case 4: std::sort(valid.begin(), valid.end()); return valid[valid.size() / 2];
    case 5: return *std::min_element(valid.begin(), valid.end());
    case 6: return *std::max_element(valid.begin(), valid.end());
    default:
        if (type >= 8 && weights < 1) return centre;
        return s / float(weights);
    }
}

}  // namespace

TEST(TempBuffer, WeightedMeansAtCornersAndInside)
{
    // 3 x 3, values 1..9 row by row.
    const std::vector<float> v = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    struct Case {
        const char* what;
        byte type;
        int x, y;
        float expected;
    } cases[] = {
        // K1 corner: weights 5, 2, 2, 1 over 1, 2, 4, 5, divided by 10.
        {"K1 corner", fltAverage3, 0, 0, (5 * 1 + 2 * 2 + 2 * 4 + 1 * 5) / 10.0f},
        {"K1 edge", fltAverage3, 1, 0, (2 * 1 + 5 * 2 + 2 * 3 + 1 * 4 + 2 * 5 + 1 * 6) / 13.0f},
        {"K1 interior", fltAverage3, 1, 1, (1 + 2 * 2 + 3 + 2 * 4 + 5 * 5 + 2 * 6 + 7 + 2 * 8 + 9) / 17.0f},
        // K7 interior: 17 v - neighbours, over 9; corner divisor 17 - 3.
        {"K7 interior", fltSharp, 1, 1, (17 * 5 - (45 - 5)) / 9.0f},
        {"K7 corner", fltSharp, 2, 2, (17 * 9 - (5 + 6 + 8)) / 14.0f},
        // K2 on a 3 x 3 image: the centre sees the inner 3 x 3 of the kernel.
        {"K2 clipped", fltAverage5, 1, 1,
         (2 * 1 + 3 * 2 + 2 * 3 + 3 * 4 + 5 * 5 + 3 * 6 + 2 * 7 + 3 * 8 + 2 * 9) / 25.0f},
        {"K2 corner", fltAverage5, 0, 0,
         (5 * 1 + 3 * 2 + 2 * 3 + 3 * 4 + 2 * 5 + 1 * 6 + 2 * 7 + 1 * 8 + 1 * 9) / 20.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto src = MakeBuffer(3, 3, v);
        VTempBuffer dst;
        ASSERT_TRUE(dst.Filter(src.get(), c.type));
        EXPECT_FLOAT_EQ(dst.Get(c.x, c.y), c.expected);
    }
}

TEST(TempBuffer, NeighboursWithoutValueAreLeftOut)
{
    struct Case {
        const char* what;
        byte type;
        std::vector<float> src;  // 3 x 3
        int x, y;
        float expected;
    } cases[] = {
        {"K1 centre with a hole",
         fltAverage3,
         {1, X, 3, 4, 5, 6, 7, 8, 9},
         1,
         1,
         (1 + 3 + 2 * 4 + 5 * 5 + 2 * 6 + 7 + 2 * 8 + 9) / 15.0f},
        {"K7 centre with two holes",
         fltSharp,
         {X, 2, 3, 4, 5, 6, 7, 8, X},
         1,
         1,
         (17 * 5 - (2 + 3 + 4 + 6 + 7 + 8)) / 11.0f},
        // Median of the four valid values 1, 2, 3, 4 is the upper middle one.
        {"median of four", fltMedian3, {1, 2, X, 3, 4, X, X, X, X}, 0, 0, 3},
        {"median of three", fltMedian3, {9, X, X, 1, 5, X, X, X, X}, 1, 1, 5},
        {"erode skips holes", fltErode, {X, 7, 8, 9, 10, 11, X, 13, 14}, 2, 2, 7},
        {"dilate skips holes", fltDilate, {X, 7, 8, 9, 10, 11, X, 13, 1}, 0, 1, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto src = MakeBuffer(3, 3, c.src);
        VTempBuffer dst;
        ASSERT_TRUE(dst.Filter(src.get(), c.type));
        EXPECT_FLOAT_EQ(dst.Get(c.x, c.y), c.expected);
    }
}

TEST(TempBuffer, ErodeAndDilateUseTheFiveByFiveWindow)
{
    std::vector<float> v(25, 10.0f);
    v[0] = 1.0f;    // corner, two steps from the centre
    v[24] = 30.0f;  // opposite corner
    auto src = MakeBuffer(5, 5, v);
    VTempBuffer dst;
    ASSERT_TRUE(dst.Filter(src.get(), fltErode));
    EXPECT_EQ(dst.Get(2, 2), 1.0f);
    EXPECT_EQ(dst.Get(4, 4), 10.0f);  // (0, 0) is four steps away
    ASSERT_TRUE(dst.Filter(src.get(), fltDilate));
    EXPECT_EQ(dst.Get(2, 2), 30.0f);
    EXPECT_EQ(dst.Get(0, 0), 10.0f);
}

TEST(TempBuffer, IsolatedPixelKeepsItsValueUnderEveryFilter)
{
    UserKernels kernels;
    kernels.Set(0, 3, 1);
    kernels.Set(1, -1, 2);  // W < 1 once the neighbours count, W = 2 alone
    kernels.Set(2, 0, 0);
    std::vector<float> v(25, X);
    v[12] = 42.5f;
    auto src = MakeBuffer(5, 5, v);
    for (byte type = 0; type <= fltUser3; ++type) {
        SCOPED_TRACE(int(type));
        VTempBuffer dst;
        ASSERT_TRUE(dst.Filter(src.get(), type));
        EXPECT_EQ(Contents(dst), v);
    }
}

TEST(TempBuffer, UserKernels)
{
    UserKernels kernels;
    const std::vector<float> v = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    auto src = MakeBuffer(4, 4, v);
    VTempBuffer dst;

    // Identity by default.
    ASSERT_TRUE(dst.Filter(src.get(), fltUser1));
    EXPECT_EQ(Contents(dst), v);

    // All weights 0: W < 1 everywhere, the image stays as it was.
    kernels.Set(1, 0, 0);
    ASSERT_TRUE(dst.Filter(src.get(), fltUser2));
    EXPECT_EQ(Contents(dst), v);

    // Negative sum of weights: own value. A corner with centre 1 and
    // neighbours -1 has W = 1 - 8 < 1.
    kernels.Set(2, -1, 1);
    ASSERT_TRUE(dst.Filter(src.get(), fltUser3));
    EXPECT_EQ(dst.Get(0, 0), 1.0f);

    // Weights whose sum does not fit 32 bits still give the mean.
    kernels.Set(0, INT32_MAX, INT32_MAX);
    auto flat = MakeBuffer(4, 4, std::vector<float>(16, 2.0f));
    ASSERT_TRUE(dst.Filter(flat.get(), fltUser1));
    EXPECT_FLOAT_EQ(dst.Get(1, 1), 2.0f);
}

TEST(TempBuffer, UserKernelCountsOnlyValidNeighboursByTheirOffsets)
{
    // Centre 1, the right neighbour (dx +1) 2, the one below (dy +1) 3: at
    // the border and next to a pixel without value the sum is divided by
    // the weights of the neighbours that count.
    UserKernels kernels;
    kernels.Set(0, 0, 1);
    Preferences.FilterKernels[0].Weights[5 * 2 + 3] = 2;
    Preferences.FilterKernels[0].Weights[5 * 3 + 2] = 3;
    auto src = MakeBuffer(2, 2, {1, 4, X, 10});
    VTempBuffer dst;
    ASSERT_TRUE(dst.Filter(src.get(), fltUser1));
    EXPECT_EQ(Contents(dst), (std::vector<float>{3.0f, 8.5f, X, 10.0f}));
}

TEST(TempBuffer, NoValueStaysUnderEveryFilterAndUnknownTypeClearsAll)
{
    UserKernels kernels;
    kernels.Set(0, 1, 1);
    const std::vector<float> v = {X, 1, 2, X, 3, 4, X, 5, 6, 7, 8, X};
    auto src = MakeBuffer(4, 3, v);
    for (int type = 0; type <= 12; ++type) {
        SCOPED_TRACE(type);
        VTempBuffer dst;
        ASSERT_TRUE(dst.Filter(src.get(), byte(type)));
        EXPECT_EQ(dst.Width, 4);
        EXPECT_EQ(dst.Height, 3);
        for (int i = 0; i < 12; ++i) {
            if (v[i] == X || type > fltUser3)
                EXPECT_EQ(dst.Values()[i], X) << i;
            else
                EXPECT_NE(dst.Values()[i], X) << i;
        }
    }
}

TEST(TempBuffer, OverflowingMeanHasNoValue)
{
    auto src = MakeBuffer(3, 1, {3e38f, 3e38f, 3e38f});
    VTempBuffer dst;
    ASSERT_TRUE(dst.Filter(src.get(), fltAverage3));
    EXPECT_EQ(dst.Get(1, 0), X);
}

TEST(TempBuffer, FastPathsMatchTheRulesPixelByPixel)
{
    UserKernels kernels;
    // User kernels with mixed signs, one with a negative sum.
    for (int k = 0; k < 3; ++k) {
        FilterKernel& kernel = Preferences.FilterKernels[k];
        for (int i = 0; i < FilterKernel::Size; ++i) kernel.Weights[i] = (i * 7 + k * 3) % 9 - 4 + (k == 2 ? -2 : 0);
    }
    std::mt19937 rng(8);
    std::uniform_real_distribution<float> temp(-40.0f, 600.0f);
    // The last is wider than the widest frame, which the buffer holds when
    // the image is low enough.
    const int sizes[][2] = {{1, 1}, {2, 7}, {4, 4}, {5, 5}, {37, 23}, {6, 1}, {3000, 6}};
    for (const auto& size : sizes) {
        const int w = size[0], h = size[1];
        std::vector<float> v(w * h);
        for (float& f : v) f = rng() % 7 == 0 ? X : temp(rng);
        auto src = MakeBuffer(w, h, v);
        for (int type = 0; type <= 11; ++type) {
            SCOPED_TRACE(testing::Message() << w << " x " << h << " type " << type);
            VTempBuffer dst;
            ASSERT_TRUE(dst.Filter(src.get(), byte(type)));
            int mismatches = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const float want = type == 0 ? v[y * w + x] : ReferencePixel(v, w, h, x, y, type);
                    if (dst.Get(x, y) != want && mismatches++ < 3)
                        ADD_FAILURE() << "(" << x << ", " << y << ") " << dst.Get(x, y) << " != " << want;
                }
        }
    }
}

TEST(TempBuffer, SizeLimitsAndRefusals)
{
    auto src = std::make_unique<VTempBuffer>();
    std::fill(src->Values(), src->Values() + VTempBuffer::Capacity, 1.0f);
    VTempBuffer dst;
    dst.Width = 7;
    dst.Height = 9;

    // The largest image filters.
    ASSERT_TRUE(dst.Filter(src.get(), fltAverage3));
    EXPECT_EQ(dst.Width, 2560);
    EXPECT_EQ(dst.Height, 1920);
    EXPECT_EQ(dst.Get(2559, 1919), 1.0f);

    struct Case {
        const char* what;
        int w, h;
    } cases[] = {{"one column too many", 2561, 1920},
                 {"one row too many", 2560, 1921},
                 {"negative", -1, 5},
                 {"product overflows", 65536, 65536}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        src->Width = c.w;
        src->Height = c.h;
        dst.Width = 7;
        dst.Height = 9;
        EXPECT_FALSE(dst.Filter(src.get(), fltMedian5));
        EXPECT_EQ(dst.Width, 7);
        EXPECT_EQ(dst.Height, 9);
    }
    EXPECT_FALSE(dst.Filter(nullptr, fltNone));
    EXPECT_EQ(dst.Width, 7);
    // Filtering a buffer into itself would read what it already wrote.
    EXPECT_FALSE(dst.Filter(&dst, fltAverage3));
    EXPECT_TRUE(dst.Filter(&dst, fltNone));

    // An empty image is a valid image.
    src->Width = 0;
    EXPECT_TRUE(dst.Filter(src.get(), fltAverage5));
    EXPECT_EQ(dst.Width, 0);
}

TEST(TempBuffer, CopyTakesTheImageInUse)
{
    auto a = MakeBuffer(2, 2, {1, 2, 3, X});
    VTempBuffer b(*a);
    EXPECT_EQ(b.Width, 2);
    EXPECT_EQ(Contents(b), Contents(*a));
    EXPECT_EQ(b.Get(2, 0), X);
    EXPECT_EQ(b.Get(-1, 0), X);
    VTempBuffer c;
    c = b;
    EXPECT_EQ(Contents(c), Contents(*a));
}
