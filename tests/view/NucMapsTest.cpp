// Correction-data maps: colour rules, placement and cutting.
#include <gtest/gtest.h>

#include <vector>

#include "tests/view/ChartTestSupport.h"
#include "view/draw/NucMaps.h"

namespace {

// The same function fills the palette and gives the expected pixels, so a test can state its
// result as an entry number.
std::vector<std::uint32_t> Palette()
{
    std::vector<std::uint32_t> p(256);
    for (int i = 0; i < 256; ++i) p[std::size_t(i)] = TestPaletteColour(i);
    return p;
}

// 320 x 240 tables: gain and offset of pixel i given by the functions.
VNucData Nuc(std::uint16_t (*gain)(int), std::int16_t (*offset)(int))
{
    // Pixel i is column i % 320 of row i / 320; the tests below build their gradients on that
    // order.
    std::vector<std::uint16_t> g(320 * 240);
    std::vector<std::int16_t> o(320 * 240);
    for (int i = 0; i < 320 * 240; ++i) {
        g[std::size_t(i)] = gain(i);
        o[std::size_t(i)] = offset(i);
    }
    VNucData n;
    // EXPECT and not ASSERT, because a fatal assertion needs a function returning void.
    EXPECT_TRUE(n.SetTables(std::move(g), std::move(o)));
    return n;
}

}  // namespace

// The entry is (gain - low) * 255 / (high - low), cut to a whole number and clamped to 0..255: 384
// * 255 / 1000 = 97.92 gives 97. A gain with its top bit set is shown red before any scaling, so
// 65535 is red even inside 0..65536, while 0x7FFF is still an ordinary value. With
// INT_MIN..INT_MAX the span is 2^32 - 1, more than an int can hold.
TEST(NucMaps, GainColourRules)
{
    struct Case {
        std::uint16_t gain;
        int low, high;
        TColor colour;
    };
    const Case cases[] = {
        {16384, 16000, 17000, TestPaletteColour(97)},
        {0x8000, 16000, 17000, clRed},  // defective whatever the range
        {0x8000, 0, 65535, clRed},
        {65535, 0, 65536, clRed},
        {0x7FFF, 0, 0x7FFF, TestPaletteColour(255)},
        {15000, 16000, 17000, TestPaletteColour(0)},
        {17000, 16000, 17000, TestPaletteColour(255)},
        {18000, 16000, 17000, TestPaletteColour(255)},
        {16500, INT_MIN, INT_MAX, TestPaletteColour(127)},  // no overflow in the scaling
    };
    const std::vector<std::uint32_t> palette = Palette();
    // Nuc takes plain function pointers, which a capturing lambda cannot become. A static can be
    // read without a capture.
    static std::uint16_t current;
    for (const Case& c : cases) {
        current = c.gain;
        const VNucData nuc = Nuc([](int) { return current; }, [](int) { return std::int16_t(0); });
        TBitmap b(400, 300);
        ASSERT_TRUE(DrawNucGainMap(&b, &nuc, c.low, c.high, palette.data()));
        // Every pixel has the same gain, so any point inside the centred image would do; (200,
        // 150) is its middle.
        EXPECT_EQ(b.Canvas()->Pixel(200, 150), c.colour) << c.gain << " in " << c.low << ".." << c.high;
    }
}

// Offsets are signed and use the same scaling without a defect mark: -32768 in -40000..0 is 7232 *
// 255 / 40000 = 46.1, so entry 46.
TEST(NucMaps, OffsetColourRules)
{
    struct Case {
        std::int16_t offset;
        int low, high;
        int entry;
    };
    const Case cases[] = {
        {-100, -50, 50, 0},                                                  // clamped
        {0, -50, 50, 127},     {50, -50, 50, 255}, {-32768, -40000, 0, 46},  // no marking of the top bit in offsets
        {32767, -50, 50, 255},
    };
    const std::vector<std::uint32_t> palette = Palette();
    static std::int16_t current;
    for (const Case& c : cases) {
        current = c.offset;
        // Every gain carries the defect mark, yet palette colours are expected: the offset map
        // must not look at the gains.
        const VNucData nuc = Nuc([](int) { return std::uint16_t(0x8000); }, [](int) { return current; });
        TBitmap b(400, 300);
        ASSERT_TRUE(DrawNucOffsetMap(&b, &nuc, c.low, c.high, palette.data()));
        EXPECT_EQ(b.Canvas()->Pixel(200, 150), TestPaletteColour(c.entry)) << c.offset;
    }
}

TEST(NucMaps, CentredAndFramed)
{
    // The gain grows by one per column, so the first and last columns have different, known
    // colours.
    const VNucData nuc = Nuc([](int i) { return std::uint16_t(i % 320 + 16000); }, [](int) { return std::int16_t(0); });
    const std::vector<std::uint32_t> palette = Palette();
    TBitmap b(400, 300);
    ASSERT_TRUE(DrawNucGainMap(&b, &nuc, 16000, 16320, palette.data()));
    TCanvas* c = b.Canvas();
    // (400 - 320) / 2 and (300 - 240) / 2.
    const int ox = 40, oy = 30;
    EXPECT_EQ(c->Pixel(ox, oy), TestPaletteColour(0));
    EXPECT_EQ(c->Pixel(ox + 319, oy + 239), TestPaletteColour(319 * 255 / 320));
    EXPECT_EQ(c->Pixel(ox - 1, oy + 10), clWhite);
    EXPECT_EQ(c->Pixel(ox - 2, oy + 10), clBlack);
    // The image ends at column ox + 319, the white ring takes ox + 320 and the black one ox + 321.
    // The rows below work alike from oy + 239.
    EXPECT_EQ(c->Pixel(ox + 321, oy + 10), clBlack);
    EXPECT_EQ(c->Pixel(ox + 10, oy + 241), clBlack);
    // clBtnFace names a system colour, so it is resolved to the real colour before it is compared
    // with a pixel.
    EXPECT_EQ(c->Pixel(ox - 3, oy + 10), ColorToRGB(clBtnFace));
    EXPECT_EQ(c->Pixel(0, 0), ColorToRGB(clBtnFace));
}

TEST(NucMaps, SmallBitmapShowsTheMiddle)
{
    // Gain holds the column and offset the row, so over the range 0..255 the palette entry reads
    // back as the image coordinate, one map for each axis.
    const VNucData nuc = Nuc([](int i) { return std::uint16_t(i % 320); }, [](int i) { return std::int16_t(i / 320); });
    const std::vector<std::uint32_t> palette = Palette();
    TBitmap b(100, 80);
    ASSERT_TRUE(DrawNucOffsetMap(&b, &nuc, 0, 255, palette.data()));
    // ox = 50 - 160, oy = 40 - 120: bitmap (0, 0) shows image (110, 80).
    EXPECT_EQ(b.Canvas()->Pixel(0, 0), TestPaletteColour(80));
    // Image (99 + 110, 79 + 80) = (209, 159), and the offset map shows the row.
    EXPECT_EQ(b.Canvas()->Pixel(99, 79), TestPaletteColour(159));
    ASSERT_TRUE(DrawNucGainMap(&b, &nuc, 0, 255, palette.data()));
    EXPECT_EQ(b.Canvas()->Pixel(0, 0), TestPaletteColour(110));
    EXPECT_EQ(b.Canvas()->Pixel(99, 0), TestPaletteColour(209 * 255 / 255));
}

TEST(NucMaps, RefusalsAndEmptyData)
{
    const std::vector<std::uint32_t> palette = Palette();
    const VNucData nuc = Nuc([](int) { return std::uint16_t(1); }, [](int) { return std::int16_t(1); });
    TBitmap b(50, 40);
    // An empty or reversed range is refused before the bitmap is touched, so it is still blank at
    // the check below.
    EXPECT_FALSE(DrawNucGainMap(&b, &nuc, 5, 5, palette.data()));
    EXPECT_FALSE(DrawNucOffsetMap(&b, &nuc, 6, 5, palette.data()));
    EXPECT_EQ(InkBox(b, clWhite), TRect()) << "nothing drawn";
    EXPECT_FALSE(DrawNucGainMap(nullptr, &nuc, 0, 5, palette.data()));
    EXPECT_FALSE(DrawNucGainMap(&b, &nuc, 0, 5, nullptr));

    // Missing data is not a refusal: the call succeeds and leaves only the background.
    ASSERT_TRUE(DrawNucGainMap(&b, nullptr, 0, 5, palette.data()));
    EXPECT_EQ(CountColour(b, clBtnFace, TRect(0, 0, 50, 40)), 50 * 40);
    // Tables of a size no detector has are not read.
    VNucData odd;
    ASSERT_TRUE(odd.SetTables(std::vector<std::uint16_t>(1000, 1), std::vector<std::int16_t>(1000, 1)));
    // Cleared to white, because the background left by the call above would otherwise satisfy the
    // count below.
    ClearBitmap(&b, clWhite);
    ASSERT_TRUE(DrawNucOffsetMap(&b, &odd, 0, 5, palette.data()));
    EXPECT_EQ(CountColour(b, clBtnFace, TRect(0, 0, 50, 40)), 50 * 40);
}
