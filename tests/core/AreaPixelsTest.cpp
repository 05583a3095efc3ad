/*
 * Checks which pixels a VArea covers, in what order they are listed and how the polygon mask
 * behind such a listing is laid out. Small shapes are compared with lists written by hand, while
 * larger ones are tested through rules: a reversed shape covers the same pixels, a short buffer
 * receives the start of the full list, and pixels stay inside bounds and field. Two property tests
 * feed seeded random areas through GetPixels, Transform and ClipToImage. The helpers turn points
 * into pairs, so that whole listings can be compared at once.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <random>
#include <vector>

#include "core/records/Area.h"
#include "tests/core/AreaTestSupport.h"

namespace {

// Returns what GetPixels reports, limited to max entries. A shape with more pixels than that is
// cut short without notice, so tests on large shapes pass VArea::MaskSize.
std::vector<std::pair<int, int>> Pixels(const VArea& a, int max = 100000)
{
    // The extra element keeps the buffer non-empty, and its pointer usable, even for max = 0.
    std::vector<TPoint> buf(size_t(max) + 1);
    const int n = a.GetPixels(buf.data(), max);
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < n; ++i) out.push_back(Pt(buf[i]));
    return out;
}

// Requires strictly rising positions, by y and then by x, so a pixel listed twice fails just like
// one out of order.
bool RowOrder(const std::vector<std::pair<int, int>>& px)
{
    for (size_t i = 1; i < px.size(); ++i) {
        const auto& p = px[i - 1];
        const auto& q = px[i];
        if (q.second < p.second || (q.second == p.second && q.first <= p.first)) return false;
    }
    return true;
}

std::unique_ptr<byte[]> NewMask(byte fill)
{
    // new[] leaves the bytes unset, so they are filled with a known value; any byte that still
    // holds it later was not written.
    std::unique_ptr<byte[]> mask(new byte[VArea::MaskSize]);
    std::fill(mask.get(), mask.get() + VArea::MaskSize, fill);
    return mask;
}

// Columns are stored one after another: a step in y is one byte, a step in x is MaskHeight bytes.
byte MaskAt(const byte* mask, int x, int y) { return mask[size_t(x) * VArea::MaskHeight + y]; }

}  // namespace

TEST(AreaPixels, CircleListsTheRowsOfItsDisc)
{
    // Diameter 10 at (20, 20): every pixel with (x-20)^2 + (y-20)^2 <= 25,
    // rows 15..25 in row order.
    std::vector<std::pair<int, int>> expected;
    for (int y = 15; y <= 25; ++y)
        for (int x = 15; x <= 25; ++x)
            if ((x - 20) * (x - 20) + (y - 20) * (y - 20) <= 25) expected.push_back({x, y});
    const auto got = Pixels(MakeArea(AREA_CIRCLE, {20, 20, 10}));
    EXPECT_EQ(got, expected);
    // Pixels at exactly the radius belong to the disc. In row 15 the vertical part alone is 25, so
    // x = 20 is the one pixel left. This is also why a diameter of 10 covers 11 rows.
    EXPECT_EQ(got.front(), std::make_pair(20, 15));
    EXPECT_EQ(got.back(), std::make_pair(20, 25));
}

TEST(AreaPixels, ListingsByKind)
{
    using P = std::vector<std::pair<int, int>>;
    struct Case {
        const char* what;
        VArea area;
        P pixels;
    };
    // A line starts at its first end and truncates the offset along the shorter direction: from
    // (2,3) to (0,0) the x offsets are 0, -2/3, -4/3 and -2, giving x = 2, 2, 1, 0. Pixels outside
    // the field are dropped, except for a point, which is reported as stored. A square of side 2
    // covers exactly 2 x 2 pixels, whereas an ellipse includes both tips of each axis and so spans
    // 5 columns for a width of 4.
    const Case cases[] = {
        {"point", MakeArea(AREA_POINT, {4, 5}), {{4, 5}}},
        {"point outside is listed as it is", MakeArea(AREA_POINT, {-4, 5000}), {{-4, 5000}}},
        {"line, truncating steps", MakeArea(AREA_LINE, {0, 0, 4, 2}), {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        {"line backwards", MakeArea(AREA_LINE, {2, 3, 0, 0}), {{2, 3}, {2, 2}, {1, 1}, {0, 0}}},
        {"line partly outside", MakeArea(AREA_LINE, {-2, 0, 1, 0}), {{0, 0}, {1, 0}}},
        {"zero-length line", MakeArea(AREA_LINE, {3, 3, 3, 3}), {{3, 3}}},
        {"rectangle excludes right and bottom",
         MakeArea(AREA_RECTANGLE, {1, 2, 3, 4}),
         {{1, 2}, {2, 2}, {1, 3}, {2, 3}}},
        {"rectangle given from its bottom-right corner",
         MakeArea(AREA_RECTANGLE, {3, 4, 1, 2}),
         {{1, 2}, {2, 2}, {1, 3}, {2, 3}}},
        {"rectangle over the corner", MakeArea(AREA_RECTANGLE, {-5, -5, 1, 2}), {{0, 0}, {0, 1}}},
        {"square s x s", MakeArea(AREA_SQUARE, {5, 5, 2}), {{4, 4}, {5, 4}, {4, 5}, {5, 5}}},
        {"square at the far corner", MakeArea(AREA_SQUARE, {2560, 1920, 2}), {{2559, 1919}}},
        {"ellipse",
         MakeArea(AREA_ELLIPSE, {10, 10, 4, 2}),
         {{10, 9}, {8, 10}, {9, 10}, {10, 10}, {11, 10}, {12, 10}, {10, 11}}},
        {"ellipse without width", MakeArea(AREA_ELLIPSE, {10, 10, 0, 4}), {}},
        {"triangle: top row toggled twice",
         MakeArea(AREA_POLYGON, {0, 0, 3, 0, 0, 3}),
         {{0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}}},
        {"polygon without vertices", MakeArea(AREA_POLYGON, {}), {}},
        {"unknown kind", MakeArea(8, {1, 1}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Pixels(c.area), c.pixels);
    }
}

// Every kind that has a direction, given the usual way and the other way
// round: the same pixels, bounds, surface and perimeter, also after
// clipping, which keeps the shape in the usual form.
TEST(AreaPixels, ReversedShapesCoverWhatTheUsualOnesCover)
{
    struct Case {
        const char* what;
        VArea usual;
        VArea reversed;
    };
    // The reversed forms are swapped corners, negative sizes or vertices in the opposite order.
    // All of them fit well inside 100 x 100, so the clipping below has nothing to cut and the
    // pixel lists can stay equal.
    const Case cases[] = {
        {"rectangle right to left", MakeArea(AREA_RECTANGLE, {10, 20, 50, 60}),
         MakeArea(AREA_RECTANGLE, {50, 20, 10, 60})},
        {"rectangle bottom to top", MakeArea(AREA_RECTANGLE, {10, 20, 50, 60}),
         MakeArea(AREA_RECTANGLE, {10, 60, 50, 20})},
        {"rectangle both ways", MakeArea(AREA_RECTANGLE, {10, 20, 50, 60}), MakeArea(AREA_RECTANGLE, {50, 60, 10, 20})},
        {"square of negative side", MakeArea(AREA_SQUARE, {30, 30, 9}), MakeArea(AREA_SQUARE, {30, 30, -9})},
        {"ellipse of negative width", MakeArea(AREA_ELLIPSE, {30, 30, 15, 9}),
         MakeArea(AREA_ELLIPSE, {30, 30, -15, 9})},
        {"ellipse of negative height", MakeArea(AREA_ELLIPSE, {30, 30, 15, 9}),
         MakeArea(AREA_ELLIPSE, {30, 30, 15, -9})},
        {"circle of negative diameter", MakeArea(AREA_CIRCLE, {30, 30, 11}), MakeArea(AREA_CIRCLE, {30, 30, -11})},
        {"polygon walked the other way", MakeArea(AREA_POLYGON, {5, 5, 40, 10, 20, 35}),
         MakeArea(AREA_POLYGON, {20, 35, 40, 10, 5, 5})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto usual = Pixels(c.usual);
        // Guards against a pass by default: two empty listings would compare equal as well.
        ASSERT_GT(usual.size(), 20u);
        EXPECT_EQ(Pixels(c.reversed), usual);
        EXPECT_EQ(Rc(c.reversed.GetBoundsRect()), Rc(c.usual.GetBoundsRect()));
        EXPECT_FLOAT_EQ(c.reversed.GetAreaSize(0.5f), c.usual.GetAreaSize(0.5f));
        EXPECT_FLOAT_EQ(c.reversed.GetPerimeter(0.5f), c.usual.GetPerimeter(0.5f));
        EXPECT_FALSE(c.usual.Reversed());
        VArea clipped = c.reversed;
        // The result must be true before the clipped shape is used, since a refused area makes no
        // promise about its values.
        ASSERT_TRUE(clipped.ClipToImage(100, 100));
        EXPECT_FALSE(clipped.Reversed());
        EXPECT_EQ(Pixels(clipped), usual);
    }
    // The extreme size a file can hold does not overflow.
    EXPECT_EQ(MakeArea(AREA_SQUARE, {5, 5, INT_MIN}).Normalised().Values[2], INT_MAX);
}

TEST(AreaPixels, StopsAtMaxInRowOrder)
{
    // The line runs right and downwards, which puts its pixels in row order. One running upwards
    // would fail the order check below.
    const VArea areas[] = {
        MakeArea(AREA_LINE, {0, 0, 40, 7}),  MakeArea(AREA_RECTANGLE, {10, 10, 30, 30}),
        MakeArea(AREA_SQUARE, {20, 20, 9}),  MakeArea(AREA_ELLIPSE, {20, 20, 15, 9}),
        MakeArea(AREA_CIRCLE, {20, 20, 11}), MakeArea(AREA_POLYGON, {5, 5, 40, 10, 20, 35}),
        MakeArea(AREA_FULLFRAME, {}),
    };
    for (const VArea& a : areas) {
        SCOPED_TRACE(int(a.Kind));
        const auto all = Pixels(a, VArea::MaskSize);
        // There must be more than 13 pixels, or asking for 13 would not cut anything off.
        ASSERT_GT(all.size(), 13u);
        EXPECT_TRUE(RowOrder(all));
        const auto first = Pixels(a, 13);
        const std::vector<std::pair<int, int>> head(all.begin(), all.begin() + 13);
        // Stopping early must not change the choice of pixels: the short list is the exact start
        // of the full one.
        EXPECT_EQ(first, head);
    }
    EXPECT_EQ(Pixels(MakeArea(AREA_FULLFRAME, {}), VArea::MaskSize).size(), size_t(VArea::MaskSize));
    TPoint p;
    // No room and no buffer both give 0 instead of a count of what would have fitted.
    EXPECT_EQ(MakeArea(AREA_RECTANGLE, {0, 0, 5, 5}).GetPixels(&p, 0), 0);
    EXPECT_EQ(MakeArea(AREA_RECTANGLE, {0, 0, 5, 5}).GetPixels(nullptr, 10), 0);
}

TEST(AreaPixels, PolygonMaskIsColumnMajorAndClosesTheLastEdge)
{
    // The fill 0x55 separates three cases: 1 for a pixel inside, 0 for one that was cleared and
    // 0x55 for a byte never touched.
    auto mask = NewMask(0x55);
    const VArea square = MakeArea(AREA_POLYGON, {10, 10, 20, 10, 20, 20, 10, 20});
    ASSERT_TRUE(square.MakePolygonMask(mask.get()));
    // Rows 11..20 are filled from column 10 to 20; row 10 is doubled away.
    for (int y = 9; y <= 21; ++y)
        for (int x = 9; x <= 21; ++x) {
            const bool in = y >= 11 && y <= 20 && x >= 10 && x <= 20;
            // The cleared box reaches one column and one row past the largest vertex: position 21
            // is expected to be 0, although the square ends at 20. Row 10 is cleared as well but
            // stays 0.
            EXPECT_EQ(MaskAt(mask.get(), x, y), in ? 1 : (x >= 10 && y >= 10 ? 0 : 0x55)) << x << "," << y;
        }
    // Far away from the box the caller's bytes are left alone.
    EXPECT_EQ(MaskAt(mask.get(), 2000, 1000), 0x55);

    // Without its closing edge (0,9)->(0,0) the left side would be open
    // and the rows would fill to the right edge of the box.
    const VArea open = MakeArea(AREA_POLYGON, {0, 0, 9, 0, 0, 9});
    ASSERT_TRUE(open.MakePolygonMask(mask.get()));
    EXPECT_EQ(MaskAt(mask.get(), 0, 5), 1);
    EXPECT_EQ(MaskAt(mask.get(), 4, 5), 1);
    EXPECT_EQ(MaskAt(mask.get(), 5, 5), 0);

    VArea notPolygon = MakeArea(AREA_RECTANGLE, {0, 0, 5, 5});
    // A kind other than polygon is refused, yet the mask is still cleared: the far byte that the
    // polygon calls left at 0x55 reads 0 afterwards.
    EXPECT_FALSE(notPolygon.MakePolygonMask(mask.get()));
    EXPECT_EQ(MaskAt(mask.get(), 2000, 1000), 0);
    EXPECT_FALSE(square.MakePolygonMask(nullptr));
}

TEST(AreaPixels, PolygonWithVerticesOutsideTheMaskStaysInside)
{
    // Vertices from a file can lie far outside; the mask is neither read
    // nor written outside its bytes (ASan watches the exact allocation).
    const VArea polys[] = {
        MakeArea(AREA_POLYGON, {-32768, -32768, 32767, -32768, 32767, 32767, -32768, 32767}),
        MakeArea(AREA_POLYGON, {-100, 10, 2600, 50, 1200, 2000}),
        MakeArea(AREA_POLYGON, {2559, 1919, 3000, 1919, 3000, 5000}),
    };
    for (const VArea& a : polys) {
        // Room for the whole field is needed here, because the first polygon covers all of it.
        const auto px = Pixels(a, VArea::MaskSize);
        const TRect b = a.GetBoundsRect();
        for (const auto& p : px) {
            ASSERT_TRUE(p.first >= 0 && p.first < VArea::MaskWidth && p.second >= 0 && p.second < VArea::MaskHeight);
            // The bounds are cut to the field too, so they must enclose the remaining pixels and
            // not the distant vertices.
            ASSERT_TRUE(p.first >= b.left && p.first < b.right && p.second >= b.top && p.second < b.bottom);
        }
        auto mask = NewMask(0);
        EXPECT_TRUE(a.MakePolygonMask(mask.get()));
    }
    // Covering the whole field fills it.
    EXPECT_EQ(Pixels(polys[0], VArea::MaskSize).size(), size_t(VArea::MaskSize));
}

namespace {

// A random area of any kind near a 2560 x 1920 field, partly outside it.
VArea RandomArea(std::mt19937& rng)
{
    // Both limits can occur. The standard fixes the output of mt19937 but not that of the
    // distribution, so the same seed can give different areas with another standard library.
    auto coord = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const int kind = coord(0, 6);
    VArea a;
    // Set before the switch because the shared cases pass a.Kind on to MakeArea.
    a.Kind = static_cast<signed char>(kind);
    switch (kind) {
    case AREA_POINT: a = MakeArea(AREA_POINT, {coord(-50, 2600), coord(-50, 1960)}); break;
    case AREA_LINE:
    case AREA_RECTANGLE:
        a = MakeArea(a.Kind, {coord(-300, 2800), coord(-300, 2200), coord(-300, 2800), coord(-300, 2200)});
        break;
    case AREA_SQUARE:
    // Sizes start at -5, so zero and negative ones turn up as well.
    case AREA_CIRCLE: a = MakeArea(a.Kind, {coord(-100, 2700), coord(-100, 2000), coord(-5, 400)}); break;
    case AREA_ELLIPSE:
        a = MakeArea(a.Kind, {coord(-100, 2700), coord(-100, 2000), coord(-5, 400), coord(-5, 400)});
        break;
    // A kind without a case of its own ends up here and becomes a polygon, so no full frame is
    // produced.
    default: {
        const int n = coord(1, VArea::MaxVertices);
        // Vertices are scattered up to r around a common centre in random order, so edges may
        // cross, and one or two vertices are possible.
        const int cx = coord(-200, 2700), cy = coord(-200, 2100), r = coord(1, 500);
        a = VArea(AREA_POLYGON);
        // Count holds values, not vertices, hence twice n; it replaces the 2 set by the
        // constructor.
        a.Count = 2 * n;
        for (int i = 0; i < n; ++i) {
            a.Values[2 * i] = cx + coord(-r, r);
            a.Values[2 * i + 1] = cy + coord(-r, r);
        }
        break;
    }
    }
    return a;
}

}  // namespace

TEST(AreaPixels, PropertyEveryPixelLiesInsideBoundsAndField)
{
    // The fixed seed repeats the same sequence on each run, so a failing area can be reproduced.
    std::mt19937 rng(20240611);
    // One buffer for all rounds, large enough for the whole field, so no listing is cut short.
    std::vector<TPoint> buf(VArea::MaskSize);
    for (int iteration = 0; iteration < 400; ++iteration) {
        const VArea a = RandomArea(rng);
        const int n = a.GetPixels(buf.data(), VArea::MaskSize);
        const TRect b = a.GetBoundsRect();
        // A line's bounds hold both ends; elsewhere right and bottom are outside.
        const int slack = a.Kind == AREA_LINE ? 1 : 0;
        for (int i = 0; i < n; ++i) {
            const TPoint p = buf[size_t(i)];
            // A point is listed as stored, even outside the field, so it is compared with its own
            // coordinates and skips the range checks.
            if (a.Kind == AREA_POINT) {
                ASSERT_EQ(n, 1);
                ASSERT_EQ(Pt(p), std::make_pair(a.Values[0], a.Values[1]));
                continue;
            }
            ASSERT_TRUE(p.x >= 0 && p.x < VArea::MaskWidth && p.y >= 0 && p.y < VArea::MaskHeight)
                << "kind " << int(a.Kind) << " pixel " << p.x << "," << p.y;
            ASSERT_TRUE(p.x >= b.left && p.x < b.right + slack && p.y >= b.top && p.y < b.bottom + slack)
                << "kind " << int(a.Kind) << " pixel " << p.x << "," << p.y;
            if (i > 0) {
                const TPoint q = buf[size_t(i) - 1];
                // Lines are exempt because they are listed from their first end, which may lead
                // upwards or to the left.
                if (a.Kind != AREA_LINE) {
                    ASSERT_TRUE(q.y < p.y || (q.y == p.y && q.x < p.x));
                }
            }
        }
    }
}

TEST(AreaPixels, PropertyTransformThenClipLeavesNoPointOutside)
{
    std::mt19937 rng(7);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // Counts the areas that reach the final checks. The test demands more than half of the 20000
    // rounds, so it cannot pass by having nearly everything refused.
    int keptCount = 0;
    for (int iteration = 0; iteration < 20000; ++iteration) {
        VArea a = RandomArea(rng);
        const int w = pick(3, 2560), h = pick(3, 1920);
        // Codes 1 to 4 are the two flips and the two rotations.
        const byte t = byte(pick(1, 4));
        const bool turned = t >= AREA_ROTATE_LEFT;
        // A rotation exchanges width and height, and clipping after the transform has to use the
        // new ones.
        const int w2 = turned ? h : w, h2 = turned ? w : h;
        // Scale the random area onto this image size so that many are kept.
        for (int i = 0; i < a.ValueCount(); ++i) {
            // In these kinds the values from index 2 on are sizes, which keep their random
            // magnitude. The others alternate x and y, so even indices scale by w / 2560 and odd
            // ones by h / 1920: with w = 640 an x of 1280 becomes 320.
            const bool isSize = (a.Kind == AREA_SQUARE || a.Kind == AREA_CIRCLE || a.Kind == AREA_ELLIPSE) && i >= 2;
            if (!isSize)
                a.Values[i] = int(static_cast<long long>(a.Values[i]) * (i % 2 ? h : w) / (i % 2 ? 1920 : 2560));
        }
        // This copy is clipped in the original image, before a is transformed, to learn whether
        // the area was acceptable there.
        VArea before = a;
        const bool keptBefore = before.ClipToImage(w, h);

        a.Transform(t, w, h);
        VArea again = a;
        const bool kept = again.ClipToImage(w2, h2);
        SCOPED_TRACE(testing::Message() << "iteration " << iteration << " kind " << int(a.Kind));
        if (keptBefore) {
            // An area that fits its image still fits after the transform.
            VArea t2 = before;
            // Uses the old sizes w and h, because the area still lies in the image as it was
            // before turning.
            t2.Transform(t, w, h);
            VArea t3 = t2;
            ASSERT_TRUE(t3.ClipToImage(w2, h2));
        }
        if (!kept) continue;
        ++keptCount;
        // Clipping is stable and every defining point is inside.
        ASSERT_EQ(ValuesOf(again), ValuesOf(a));
        auto inside = [&](int x, int y) { return x >= 0 && x < w2 && y >= 0 && y < h2; };
        // Counts the coordinate pairs to test: each vertex of a polygon, both ends or corners of a
        // line or rectangle, and otherwise the first pair alone, since what follows it is a size.
        const int points = a.Kind == AREA_POLYGON                              ? a.VertexCount()
                           : (a.Kind == AREA_LINE || a.Kind == AREA_RECTANGLE) ? 2
                                                                               : 1;
        for (int i = 0; i < points; ++i)
            ASSERT_TRUE(inside(a.Values[2 * i], a.Values[2 * i + 1]))
                << a.Values[2 * i] << "," << a.Values[2 * i + 1] << " in " << w2 << "x" << h2;
    }
    // Most random areas reach the checks above.
    EXPECT_GT(keptCount, 10000);
}
