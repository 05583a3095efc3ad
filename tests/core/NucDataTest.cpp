/*
 * Checks VNucData, which holds a gain and an offset per pixel and a list of bad pixels, each with
 * the pixel that replaces it. Some tests compare hand-built big-endian elements with what the
 * object writes or reads. Others edit the bad pixel list, resolve replacements, or compute gains
 * from two frames. Image width and height follow from the number of pixels in the tables, so tests
 * that need rows, columns or neighbours start from a 384 x 288 table.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/device/NucData.h"
#include "core/records/Frame.h"
#include "core/tags/Tags.h"
#include "tests/core/ElementBytes.h"

using namespace Tag;

namespace {

// n big-endian 16-bit values, value(i) each.
template <typename F>
Bytes Table16(int n, F value)
{
    Bytes b;
    for (int i = 0; i < n; ++i) {
        // The cast wraps modulo 65536, so a value of -1 is stored as the bytes FF FF.
        const std::uint16_t v = std::uint16_t(value(i));
        b.push_back(std::uint8_t(v >> 8));
        b.push_back(std::uint8_t(v));
    }
    return b;
}

Bytes Nuc(const Bytes& bad, int offsets, int gains)
{
    // Values depend on the index, so a swapped or shifted table shows: pixel 7 has offset -7 and
    // gain 16391.
    return Element(NUC, {Element(NC_BPTABLE, {bad}), Element(NC_OFFSET, {Table16(offsets, [](int i) { return -i; })}),
                         Element(NC_GAIN, {Table16(gains, [](int i) { return 16384 + i; })})});
}

// Correction data of the 384 x 288 format with no bad pixels.
VNucData Format384()
{
    VNucData n;
    // EXPECT is used because ASSERT returns without a value, which does not compile in a function
    // that returns an object.
    EXPECT_TRUE(n.ResetGains(384 * 288));
    return n;
}

std::vector<std::int32_t> Indices(const VNucData& n)
{
    std::vector<std::int32_t> v;
    for (const BadPixel& p : n.BadPixels()) v.push_back(p.Index);
    return v;
}

}  // namespace

TEST(NucData, ClearedObjectWritesThreeEmptyChildrenIn32Bytes)
{
    VNucData n;
    EXPECT_EQ(n.GetPixelCount(), 0);
    // Each element starts with an 8-byte header of tag and length, and the length counts the
    // header: 32 is the outer 8 plus three empty children of 8.
    const Bytes expected = Be32({NUC, 32, NC_BPTABLE, 8, NC_OFFSET, 8, NC_GAIN, 8});
    EXPECT_EQ(Written(n), expected);
    // Empty tables are refused on reading.
    EXPECT_FALSE(n.ReadTag(expected.data()));
}

TEST(NucData, TablesAndListAreBigEndianWithoutPadding)
{
    // Three pixels (an odd count: no padding) and one bad pixel.
    VNucData n;
    ASSERT_TRUE(n.SetTables({0x4000, 0xFFFF, 0x0102}, {-2, 0, 0x0304}));
    ASSERT_TRUE(n.AddBadPixel(BadPixel{1, BadPixel::NoNeighbour}, false));
    // The list holds one entry of two 32-bit numbers, 8 + 8 = 16 bytes; offsets and gains hold
    // three 16-bit values, 8 + 6 = 14 bytes each. With the outer header that makes 52. Offsets are
    // written before gains, although SetTables takes the gains first.
    const Bytes expected = {0x83, 0x10, 0x00, 0x00, 0,    0, 0, 52,  // NUC
                            0x03, 0x10, 0x40, 0x00, 0,    0, 0, 16, 0,    0,    0,    1,    0xFF, 0xFF, 0xFF,
                            0xFF, 0x03, 0x10, 0x50, 0x00, 0, 0, 0,  14,   0xFF, 0xFE, 0,    0,    0x03, 0x04,
                            0x03, 0x10, 0x60, 0x00, 0,    0, 0, 14, 0x40, 0x00, 0xFF, 0xFF, 0x01, 0x02};
    EXPECT_EQ(n.GetTagSize(), 32 + 4 * 3 + 8);
    EXPECT_EQ(Written(n), expected);

    VNucData back;
    ASSERT_TRUE(back.ReadTag(expected.data()));
    EXPECT_EQ(back.Gains(), n.Gains());
    EXPECT_EQ(back.Offsets(), n.Offsets());
    EXPECT_EQ(back.BadPixels(), n.BadPixels());
}

TEST(NucData, ReadingNeedsThreeChildrenAndEqualTables)
{
    // Two entries of index and replacement, in descending order so that reading has to sort them.
    const Bytes twoBad = Be32({500, 499, 20, 21});
    struct Case {
        const char* name;
        Bytes element;
        bool ok;
        int width, height;
    } cases[] = {
        {"320 x 240", Nuc(twoBad, 76800, 76800), true, 320, 240},
        {"640 x 480", Nuc({}, 307200, 307200), true, 640, 480},
        {"384 x 288", Nuc({}, 110592, 110592), true, 384, 288},
        {"unusual count kept, no size", Nuc(twoBad, 5, 5), true, 0, 0},
        {"one gain more", Nuc({}, 76800, 76801), false, 0, 0},
        {"no gains", Nuc({}, 4, 0), false, 0, 0},
        {"no offset child",
         Element(NUC, {Element(NC_BPTABLE, {}), Element(NC_GAIN, {Table16(4, [](int) { return 1; })})}), false, 0, 0},
        {"no list child",
         Element(NUC, {Element(NC_OFFSET, {Table16(4, [](int) { return 1; })}),
                       Element(NC_GAIN, {Table16(4, [](int) { return 1; })})}),
         false, 0, 0},
        {"another tag",
         Element(NUCDONE, {Element(NC_BPTABLE, {}), Element(NC_OFFSET, {Table16(4, [](int) { return 1; })}),
                           Element(NC_GAIN, {Table16(4, [](int) { return 1; })})}),
         false, 0, 0},
    };
    for (const Case& c : cases) {
        VNucData n;
        // The object starts with four pixels, so the zero counts after a refused read prove that a
        // failure empties it and does not keep the old tables.
        ASSERT_TRUE(n.ResetGains(4));
        EXPECT_EQ(n.ReadTag(c.element.data()), c.ok) << c.name;
        EXPECT_EQ(n.GetWidth(), c.width) << c.name;
        EXPECT_EQ(n.GetHeight(), c.height) << c.name;
        if (!c.ok) {
            EXPECT_EQ(n.GetPixelCount(), 0) << c.name;
            EXPECT_EQ(n.GetBadPixelCount(), 0) << c.name;
        }
    }

    // Values and the list as stored, the list ordered by index.
    VNucData n;
    ASSERT_TRUE(n.ReadTag(cases[0].element.data()));
    EXPECT_EQ(n.Offsets()[7], -7);
    EXPECT_EQ(n.Gains()[7], 16384 + 7);
    EXPECT_EQ(n.BadPixels(), (std::vector<BadPixel>{{20, 21}, {500, 499}}));
}

TEST(NucData, ListFromOutsideIsOrderedAndWithoutRepeats)
{
    // Out of order, 30 twice, and a negative index (last, as unsigned).
    const Bytes bad = Be32({30, 1, 0xFFFFFFFF, 2, 10, 3, 30, 4});
    VNucData n;
    ASSERT_TRUE(n.ReadTag(Nuc(bad, 384 * 288, 384 * 288).data()));
    // Of the two entries for pixel 30 the first, with replacement 1, is the one kept.
    EXPECT_EQ(n.BadPixels(), (std::vector<BadPixel>{{10, 3}, {30, 1}, {-1, 2}}));

    // Resolving rewrites the pixels of the image and leaves the stray entry.
    EXPECT_TRUE(n.ResolveBadPixels());
    // Both pixels lie in row 0, so there is none above and the one below is taken, 384 further on.
    // The replacements that were read are overwritten, and the entry at -1 does not make the call
    // fail.
    EXPECT_EQ(n.BadPixels(), (std::vector<BadPixel>{{10, 10 + 384}, {30, 30 + 384}, {-1, 2}}));
}

TEST(NucData, BadPixelsAreKeptInIndexOrder)
{
    VNucData n = Format384();
    for (int i : {500, 20, 900}) ASSERT_TRUE(n.AddBadPixel(BadPixel{i, BadPixel::Unresolved}, false));
    EXPECT_EQ(Indices(n), (std::vector<std::int32_t>{20, 500, 900}));
    // Pixel 500 is already listed, so its replacement changes and no second entry appears.
    ASSERT_TRUE(n.AddBadPixel(BadPixel{500, 7}, false));
    EXPECT_EQ(n.GetBadPixelCount(), 3);
    EXPECT_EQ(n.BadPixels()[1].Replacement, 7);

    // The argument is a position in the list, not a pixel index: with three entries 3 is one too
    // far, and 0 removes pixel 20.
    EXPECT_FALSE(n.DeleteBadPixel(3, false));
    EXPECT_FALSE(n.DeleteBadPixel(-1, false));
    ASSERT_TRUE(n.DeleteBadPixel(0, false));
    EXPECT_EQ(Indices(n), (std::vector<std::int32_t>{500, 900}));
    // Deleting with resolve resolves what is left.
    ASSERT_TRUE(n.DeleteBadPixel(0, true));
    EXPECT_EQ(n.BadPixels(), (std::vector<BadPixel>{{900, 900 - 384}}));
    n.ClearBadPixels();
    EXPECT_EQ(n.GetBadPixelCount(), 0);
}

TEST(NucData, RowsAndColumnsInsideTheImageOnly)
{
    VNucData n = Format384();
    EXPECT_FALSE(n.AddBadRow(288, false));
    EXPECT_FALSE(n.AddBadRow(-1, false));
    EXPECT_FALSE(n.AddBadColumn(384, false));
    ASSERT_TRUE(n.AddBadRow(287, false));
    EXPECT_EQ(n.GetBadPixelCount(), 384);
    EXPECT_EQ(n.BadPixels().front(), (BadPixel{287 * 384, BadPixel::Unresolved}));
    // The column crosses the row once.
    ASSERT_TRUE(n.AddBadColumn(5, true));
    EXPECT_EQ(n.GetBadPixelCount(), 384 + 287);
    // Every pixel of the bottom row takes the one above it, and the column
    // the pixel to its left, (0, -1) and (0, 1) being bad or outside.
    EXPECT_EQ(n.BadPixels().back(), (BadPixel{287 * 384 + 383, 286 * 384 + 383}));
    EXPECT_EQ(n.BadPixels().front(), (BadPixel{5, 4}));

    // A table of no known format has no rows or columns, and resolving
    // changes nothing and says so.
    VNucData odd;
    ASSERT_TRUE(odd.ResetGains(1000));
    EXPECT_TRUE(odd.ResolveBadPixels());
    EXPECT_FALSE(odd.AddBadRow(0, false));
    EXPECT_FALSE(odd.AddBadColumn(0, false));
    // False reports the failed resolving, not a failed insertion: the pixel is in the list all the
    // same.
    EXPECT_FALSE(odd.AddBadPixel(BadPixel{3, BadPixel::Unresolved}, true));
    ASSERT_EQ(odd.GetBadPixelCount(), 1);
    EXPECT_EQ(odd.BadPixels().front().Replacement, BadPixel::Unresolved);
}

// Neighbours are tried in the order above, below, left, right, and one that is outside the image
// or itself bad is passed over. With pixels 0 and 384 bad, pixel 0 has nothing above or to the
// left and a bad pixel below, so it takes pixel 1. If none of the four will do, the search goes on
// within the 5 x 5 square around the pixel.
TEST(NucData, ResolvingTakesTheFirstGoodNeighbour)
{
    const int w = 384;
    struct Case {
        const char* name;
        std::vector<std::int32_t> bad;
        std::int32_t pixel;
        std::int32_t replacement;
        bool ok;
    } cases[] = {
        {"corner takes the pixel below", {0}, 0, w, true},
        {"corner with the pixel below bad takes the right one", {0, w}, 0, 1, true},
        {"far corner takes the pixel above", {288 * w - 1}, 288 * w - 1, 287 * w - 1, true},
        {"inner pixel takes the one above", {10 * w + 10}, 10 * w + 10, 9 * w + 10, true},
        {"bad above and below: the left one", {9 * w + 10, 10 * w + 10, 11 * w + 10}, 10 * w + 10, 10 * w + 9, true},
    };
    for (const Case& c : cases) {
        VNucData n = Format384();
        for (std::int32_t i : c.bad) n.AddBadPixel(BadPixel{i, BadPixel::Unresolved}, false);
        EXPECT_EQ(n.ResolveBadPixels(), c.ok) << c.name;
        for (const BadPixel& p : n.BadPixels()) {
            if (p.Index == c.pixel) {
                EXPECT_EQ(p.Replacement, c.replacement) << c.name;
            }
        }
    }

    // A pixel whose 5 x 5 surroundings are all bad finds none; the rest of
    // the block is still resolved from outside it.
    VNucData n = Format384();
    for (int y = 8; y <= 12; ++y)
        for (int x = 8; x <= 12; ++x) n.AddBadPixel(BadPixel{y * w + x, BadPixel::Unresolved}, false);
    // The result is false as soon as one pixel stays without a replacement. Pixel (9, 9) has only
    // bad pixels directly around it and is resolved from row 7 or column 7, two steps away.
    EXPECT_FALSE(n.ResolveBadPixels());
    for (const BadPixel& p : n.BadPixels()) {
        if (p.Index == 10 * w + 10) {
            EXPECT_EQ(p.Replacement, BadPixel::NoNeighbour);
        } else {
            EXPECT_GE(p.Replacement, 0) << p.Index;
        }
    }
    EXPECT_EQ(n.BadPixels().front(), (BadPixel{8 * w + 8, 7 * w + 8}));

    // The same at the corner: the 3 x 3 block there leaves (0, 0) without one.
    VNucData corner = Format384();
    for (int y = 0; y <= 2; ++y)
        for (int x = 0; x <= 2; ++x) corner.AddBadPixel(BadPixel{y * w + x, BadPixel::Unresolved}, false);
    EXPECT_FALSE(corner.ResolveBadPixels());
    EXPECT_EQ(corner.BadPixels().front(), (BadPixel{0, BadPixel::NoNeighbour}));

    // Without tables nothing is resolved.
    VNucData empty;
    EXPECT_FALSE(empty.AddBadPixel(BadPixel{0, BadPixel::Unresolved}, true));
    EXPECT_EQ(empty.GetBadPixelCount(), 1);
}

TEST(NucData, ResetGainsKeepsOffsetsOfTheSameSize)
{
    VNucData n;
    ASSERT_TRUE(n.ResetGains(76800));
    EXPECT_EQ(n.GetWidth(), 320);
    EXPECT_EQ(n.Gains(), std::vector<std::uint16_t>(76800, 16384));
    EXPECT_EQ(n.Offsets(), std::vector<std::int16_t>(76800, 0));

    ASSERT_TRUE(n.SetOffset(5, -40));
    ASSERT_TRUE(n.SetGain(5, 3));
    EXPECT_FALSE(n.SetGain(76800, 3));
    // The pixel count is the same as before, so only the gains return to 16384 and the offset of
    // -40 survives.
    ASSERT_TRUE(n.ResetGains(76800));
    EXPECT_EQ(n.Gains()[5], 16384);
    EXPECT_EQ(n.Offsets()[5], -40);

    // A negative count and one above MaxPixels are refused without touching the tables, so the
    // 76800 pixels remain.
    EXPECT_FALSE(n.ResetGains(-1));
    EXPECT_FALSE(n.ResetGains(VNucData::MaxPixels + 1));
    EXPECT_EQ(n.GetPixelCount(), 76800);
    EXPECT_FALSE(n.SetTables({1, 2}, {1}));

    // A copy is independent.
    VNucData copy = n;
    copy.SetOffset(5, 0);
    EXPECT_EQ(n.Offsets()[5], -40);
}

namespace {

// A 384 x 288 frame whose samples are value(i).
template <typename F>
VFrame FlatFrame(F value, int w = 384, int h = 288)
{
    VFrame f;
    // SetGeometry has to come first: the loop indexes Samples and relies on it having w * h
    // elements.
    EXPECT_TRUE(f.SetGeometry(w, h, TRect(0, 0, w, h)));
    for (int i = 0; i < w * h; ++i) f.Samples[std::size_t(i)] = std::uint16_t(value(i));
    return f;
}

}  // namespace

TEST(NucData, GainsFromTwoFlatFields)
{
    // A gain is the median difference times 16384, divided by the pixel's own difference. A pixel
    // that responds like the median gets 16384, and one that responds twice as strongly gets 8192.
    const VFrame cold = FlatFrame([](int) { return 3000; });
    // Pixel 0 differs by 250 (not above 1000 / 4), pixel 1 by 251, pixel 2
    // by 2000, pixel 3 not at all; the rest by 1000.
    const VFrame warm = FlatFrame([](int i) {
        return i == 0 ? 3250 : i == 1 ? 3251 : i == 2 ? 5000 : i == 3 ? 3000 : 4000;
    });
    VNucData n;
    ASSERT_TRUE(n.ComputeGains(&cold, &warm));
    ASSERT_EQ(n.GetPixelCount(), 384 * 288);
    // A difference of 250, a quarter of the median, would give 1000 * 16384 / 250 = 65536, one
    // more than 16 bits hold, so such a pixel is marked NoResponse. A difference of 251 gives
    // 65274 and still fits. The same limit keeps a difference of 0 out of the division.
    EXPECT_EQ(n.Gains()[0], VNucData::NoResponse);
    EXPECT_EQ(n.Gains()[1], 1000 * 16384 / 251);
    EXPECT_EQ(n.Gains()[2], 8192);
    EXPECT_EQ(n.Gains()[3], VNucData::NoResponse);
    // ASSERT stops at the first wrong pixel, where EXPECT could report more than 110000 of them.
    for (std::size_t i = 4; i < n.Gains().size(); ++i) ASSERT_EQ(n.Gains()[i], 16384) << i;

    // The order of the frames does not matter: the median is made positive.
    VNucData swapped;
    ASSERT_TRUE(swapped.ComputeGains(&warm, &cold));
    EXPECT_EQ(swapped.Gains(), n.Gains());

    // Only the central 64 x 64 block sets the median: a frame that differs by
    // 1000 there and by 500 elsewhere keeps 1000 as the scale.
    const VFrame mixed = FlatFrame([](int i) {
        const int x = i % 384, y = i / 384;
        return x >= 160 && x < 224 && y >= 112 && y < 176 ? 4000 : 3500;
    });
    ASSERT_TRUE(n.ComputeGains(&cold, &mixed));
    // The block starts at column (384 - 64) / 2 = 160 and row (288 - 64) / 2 = 112. Outside it the
    // gain is 1000 * 16384 / 500 = 32768. Row 176 is the first below the block, and 175 * 384 +
    // 223 is the block's last pixel.
    EXPECT_EQ(n.Gains()[0], 32768);
    EXPECT_EQ(n.Gains()[176 * 384], 32768);
    EXPECT_EQ(n.Gains()[175 * 384 + 223], 16384);
}

TEST(NucData, GainsRefusedLeaveTheTablesAlone)
{
    const VFrame cold = FlatFrame([](int) { return 3000; });
    const VFrame dim = FlatFrame([](int) { return 3199; });
    const VFrame enough = FlatFrame([](int) { return 3200; });
    const VFrame otherSize = FlatFrame([](int) { return 4000; }, 320, 240);
    // Only the width of 63 can cause the refusal here: the height is 100 and the difference
    // between the two frames is 1000.
    const VFrame narrow = FlatFrame([](int) { return 3000; }, 63, 100);
    const VFrame narrowWarm = FlatFrame([](int) { return 4000; }, 63, 100);
    VFrame shortSamples = FlatFrame([](int) { return 4000; });
    // The geometry still says 384 x 288, so the sample count has to be compared with the window
    // before any pixel is read.
    shortSamples.Samples.resize(1000);

    VNucData n;
    ASSERT_TRUE(n.ResetGains(4));
    // The gain of 77 and the count of 4 identify the old tables after each refusal.
    n.SetGain(0, 77);
    struct Case {
        const char* name;
        const VFrame* a;
        const VFrame* b;
    } refused[] = {
        {"no first frame", nullptr, &enough},
        {"no second frame", &cold, nullptr},
        {"median 199", &cold, &dim},
        {"windows differ", &cold, &otherSize},
        {"window below 64", &narrow, &narrowWarm},
        {"samples short of the window", &cold, &shortSamples},
    };
    for (const Case& c : refused) {
        EXPECT_FALSE(n.ComputeGains(c.a, c.b)) << c.name;
        EXPECT_EQ(n.GetPixelCount(), 4) << c.name;
        EXPECT_EQ(n.Gains()[0], 77) << c.name;
    }
    // A median of exactly 200 is enough.
    EXPECT_TRUE(n.ComputeGains(&cold, &enough));
}

TEST(NucData, RoomAndSizes)
{
    VNucData n;
    ASSERT_TRUE(n.ResetGains(10));
    n.AddBadPixel(BadPixel{2, 3}, false);
    // Four headers take 32 bytes, ten pixels 4 bytes each and the one bad pixel 8, which makes 80.
    ASSERT_EQ(n.GetTagSize(), 32 + 40 + 8);
    EXPECT_GE(n.GetSize(), 40 + 8);
    // The buffer is one byte longer than the element. Its fill value shows that a refused call
    // writes nothing and that a successful one stops after 80 bytes.
    Bytes room(81, 0xCD);
    EXPECT_EQ(n.MakeTag(room.data(), 79), 0);
    EXPECT_EQ(n.MakeTag(nullptr, 80), 0);
    EXPECT_EQ(room, Bytes(81, 0xCD));
    EXPECT_EQ(n.MakeTag(room.data(), 81), 80);
    EXPECT_EQ(room[80], 0xCD);
    EXPECT_FALSE(n.ReadTag(nullptr));
}
