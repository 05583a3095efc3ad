/*
 * Checks the bitmap decoder and encoder against files built byte by byte in memory. MakeBmp lays
 * out headers, extra data and pixels through the little-endian writers, Decode expects success and
 * hands back the image, and the tests compare its pixels as 0xRRGGBB numbers with row 0 at the
 * top. Later tests go the other way: they compare encoder output with an exact byte list, send
 * images through both directions, and finally go through real files in a temporary folder.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/Bmp.h"
#include "tests/support/TempDir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends the low 16 bits, low byte first; higher bits are dropped by the casts, so 0x12345 gives
// 0x45, 0x23.
void Le16(Bytes& b, std::uint32_t v)
{
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}
void Le32(Bytes& b, std::uint32_t v)
{
    Le16(b, v & 0xFFFF);
    Le16(b, v >> 16);
}

// A file with a 40-byte info header; extra (masks, palette) and pixels follow it.
Bytes MakeBmp(std::int32_t width, std::int32_t height, int bitCount, std::uint32_t compression, const Bytes& extra,
              const Bytes& pixels, std::uint32_t usedColours = 0)
{
    Bytes b = {'B', 'M'};
    // 54 is the 14-byte file header plus the 40-byte info header. The sizes come from the vectors
    // passed in, so a test that passes too little data gets a consistent file size and a header
    // that promises more.
    Le32(b, std::uint32_t(54 + extra.size() + pixels.size()));
    Le32(b, 0);
    // The pixels start after the extra block; a 3-entry palette of 12 bytes puts them at 66.
    Le32(b, std::uint32_t(54 + extra.size()));
    Le32(b, 40);
    Le32(b, std::uint32_t(width));
    // The cast keeps the two's complement bits, so a height of -1 is stored as 0xFFFFFFFF and
    // marks a top-down image.
    Le32(b, std::uint32_t(height));
    Le16(b, 1);
    Le16(b, std::uint32_t(bitCount));
    Le32(b, compression);
    Le32(b, std::uint32_t(pixels.size()));
    Le32(b, 0);
    Le32(b, 0);
    Le32(b, usedColours);
    Le32(b, 0);
    b.insert(b.end(), extra.begin(), extra.end());
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

TBmpImage Decode(const Bytes& b)
{
    TBmpImage img;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and do not
    // compile in a function that returns one. The caller therefore goes on after a failed decode.
    EXPECT_TRUE(DecodeBmp(b.data(), b.size(), img));
    return img;
}

}  // namespace

TEST(Bmp, Reads24BitBottomUpWithRowPadding)
{
    // 2 x 2: bottom row first, each row 6 bytes padded to 8.
    Bytes pixels = {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0, 0,   // bottom: red, green
                    0xFF, 0x00, 0x00, 0x10, 0x20, 0x30, 0, 0};  // top: blue, (0x30,0x20,0x10)
    TBmpImage img = Decode(MakeBmp(2, 2, 24, 0, {}, pixels));
    ASSERT_EQ(img.Width, 2);
    ASSERT_EQ(img.Height, 2);
    // Pixels are stored blue, green, red. The top row comes second in the file, and its first
    // bytes FF 00 00 are blue, hence 0x0000FF.
    EXPECT_EQ(img.Pixel(0, 0), 0x0000FFu);
    EXPECT_EQ(img.Pixel(1, 0), 0x302010u);
    EXPECT_EQ(img.Pixel(0, 1), 0xFF0000u);
    EXPECT_EQ(img.Pixel(1, 1), 0x00FF00u);
}

TEST(Bmp, ReadsTopDownAndPalettedDepths)
{
    Bytes palette = {0x00, 0x00, 0x00, 0, 0xFF, 0xFF, 0xFF, 0, 0x00, 0x00, 0xFF, 0};  // black, white, red
    // Top-down 8-bit, one row of 4 indices; index 7 is outside the 3-entry palette: black.
    TBmpImage img8 = Decode(MakeBmp(4, -1, 8, 0, palette, {2, 1, 0, 7}, 3));
    EXPECT_EQ(img8.Pixels, (std::vector<std::uint32_t>{0xFF0000, 0xFFFFFF, 0, 0}));
    // 4-bit: high nibble first.
    TBmpImage img4 = Decode(MakeBmp(3, 1, 4, 0, palette, {0x21, 0x00, 0, 0}, 3));
    EXPECT_EQ(img4.Pixels, (std::vector<std::uint32_t>{0xFF0000, 0xFFFFFF, 0}));
    // 1-bit: most significant bit first; no colour count means the full two entries.
    Bytes mono = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0};
    // Nine pixels need a second byte. 0xA0 is 1010 0000, giving white, black, white at the start,
    // and pixel 8 is the top bit of 0x80. Two more bytes pad the row to four.
    TBmpImage img1 = Decode(MakeBmp(9, 1, 1, 0, mono, {0xA0, 0x80, 0, 0}));
    EXPECT_EQ(img1.Pixel(0, 0), 0xFFFFFFu);
    EXPECT_EQ(img1.Pixel(1, 0), 0u);
    EXPECT_EQ(img1.Pixel(2, 0), 0xFFFFFFu);
    EXPECT_EQ(img1.Pixel(8, 0), 0xFFFFFFu);
}

TEST(Bmp, Reads16And32BitWithAndWithoutMasks)
{
    // 16-bit without masks is 5-5-5; channels widen with zero low bits.
    TBmpImage a = Decode(MakeBmp(2, 1, 16, 0, {}, {0xFF, 0x7F, 0x1F, 0x00}));
    // 0x7FFF holds 31 in each channel, and 31 << 3 is 0xF8, not 0xFF. The second pixel, 0x001F,
    // has blue alone.
    EXPECT_EQ(a.Pixel(0, 0), 0xF8F8F8u);
    EXPECT_EQ(a.Pixel(1, 0), 0x0000F8u);
    // 5-6-5 masks: green keeps six bits.
    Bytes masks565;
    // The masks go in the order red, green, blue, directly after the info header.
    Le32(masks565, 0xF800);
    Le32(masks565, 0x07E0);
    Le32(masks565, 0x001F);
    TBmpImage b = Decode(MakeBmp(2, 1, 16, 3, masks565, {0xE0, 0x07, 0x00, 0xF8}));
    // 0x07E0 is green 63, and 63 << 2 is 0xFC; with 5-5-5 handling the same word would decode
    // differently.
    EXPECT_EQ(b.Pixel(0, 0), 0x00FC00u);
    EXPECT_EQ(b.Pixel(1, 0), 0xF80000u);
    // 32-bit plain is B, G, R, unused.
    TBmpImage c = Decode(MakeBmp(1, 1, 32, 0, {}, {0x11, 0x22, 0x33, 0x99}));
    EXPECT_EQ(c.Pixel(0, 0), 0x332211u);
    // 32-bit with 10-bit masks keeps the top 8 bits of each channel.
    Bytes masks10;
    Le32(masks10, 0x3FF00000);
    Le32(masks10, 0x000FFC00);
    Le32(masks10, 0x000003FF);
    Bytes px;
    // Dropping two low bits from each channel gives red 0x3FF >> 2 = 0xFF, green 0x200 >> 2 = 0x80
    // and blue 3 >> 2 = 0.
    Le32(px, (0x3FFu << 20) | (0x200u << 10) | 0x003u);
    TBmpImage d = Decode(MakeBmp(1, 1, 32, 3, masks10, px));
    EXPECT_EQ(d.Pixel(0, 0), 0xFF8000u);
}

TEST(Bmp, ReadsOldCoreHeader)
{
    Bytes b = {'B', 'M'};
    Le32(b, 14 + 12 + 6 + 4);
    Le32(b, 0);
    Le32(b, 14 + 12 + 6);
    Le32(b, 12);
    // In the 12-byte header width, height, planes and bit count are 16-bit fields, unlike the
    // 32-bit sizes of the longer header.
    Le16(b, 1);
    Le16(b, 1);
    Le16(b, 1);
    Le16(b, 1);
    b.insert(b.end(), {0, 0, 0, 0x40, 0x50, 0x60});  // 3-byte palette entries
    // The top bit of 0x80 selects entry 1, whose bytes 40 50 60 are blue, green, red. Reading four
    // bytes per entry would miss it.
    b.insert(b.end(), {0x80, 0, 0, 0});
    EXPECT_EQ(Decode(b).Pixel(0, 0), 0x605040u);
}

TEST(Bmp, RefusesHostileHeaders)
{
    Bytes good = MakeBmp(2, 2, 24, 0, {}, Bytes(16, 0));
    // The unchanged file must decode first; otherwise the refusals below would prove nothing about
    // the field each one alters.
    ASSERT_TRUE(Decode(good).Width == 2);
    // Copies the good file and overwrites a field in place, low byte first. Offsets count from the
    // start of the file: 10 is the pixel offset, 14 the header size, 18 the width, 22 the height,
    // 28 the bit count and 30 the compression.
    auto withField = [&](std::size_t offset, std::uint32_t v, int bytes = 4) {
        Bytes b = good;
        for (int i = 0; i < bytes; ++i) b.at(offset + i) = std::uint8_t(v >> (8 * i));
        return b;
    };
    Bytes masks;
    Le32(masks, 0xF0F0);  // not contiguous
    Le32(masks, 0);
    Le32(masks, 0);
    // The good file is 70 bytes: 54 of headers and two rows of 6 pixel bytes plus 2 of padding.
    // Height 3 would need 24 pixel bytes where 16 exist, and cutting 3 bytes from the end takes
    // one byte of real pixel data.
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"file header only", Bytes(good.begin(), good.begin() + 14)},
        {"no BM", withField(0, 'X', 1)},
        {"info header cut", Bytes(good.begin(), good.begin() + 40)},
        {"unknown header size", withField(14, 41)},
        {"width 0", withField(18, 0)},
        {"negative width", withField(18, 0xFFFFFFFF)},
        {"width beyond the data", withField(18, 1000)},
        {"width over the limit", withField(18, 100000)},
        {"height 0", withField(22, 0)},
        {"height INT_MIN", withField(22, 0x80000000u)},
        {"rows beyond the data", withField(22, 3)},
        {"bit count 7", withField(28, 7, 2)},
        {"RLE compression", withField(30, 1)},
        {"pixel offset past the end", withField(10, 0xFFFFFFF0u)},
        {"last row cut", Bytes(good.begin(), good.end() - 3)},
        {"palette beyond the file", MakeBmp(1, 1, 8, 0, {}, {0, 0, 0, 0}, 200)},
        {"bit-field masks cut", MakeBmp(1, 1, 16, 3, {}, {})},
        {"mask not contiguous", MakeBmp(1, 1, 16, 3, masks, {0, 0, 0, 0})},
        {"masks with 24 bits", MakeBmp(1, 1, 24, 3, masks, {0, 0, 0, 0})},
    };
    for (const Case& c : cases) {
        TBmpImage img;
        // The image starts non-empty so that the checks below show a refused decode clears it
        // rather than leaving old pixels.
        img.SetSize(3, 3);
        EXPECT_FALSE(DecodeBmp(c.bytes.data(), c.bytes.size(), img)) << c.what;
        EXPECT_EQ(img.Width, 0) << c.what;
        EXPECT_TRUE(img.Pixels.empty()) << c.what;
    }
    // The padding of the last row may be missing.
    Bytes shortPad(good.begin(), good.end() - 2);
    TBmpImage img;
    EXPECT_TRUE(DecodeBmp(shortPad.data(), shortPad.size(), img));
    EXPECT_FALSE(DecodeBmp(nullptr, 100, img));
}

TEST(Bmp, Writes16BitWithFiveSixFiveMasks)
{
    TBmpImage img;
    img.SetSize(1, 1);
    img.SetPixel(0, 0, 0xFFFFFF);
    Bytes out;
    ASSERT_TRUE(EncodeBmp(img, 16, out));
    // White packs to 31 << 11 | 63 << 5 | 31 = 0xFFFF, and two zero bytes fill the row to four.
    // The pixel offset is 14 + 40 + 12 = 66, as the three masks sit before the pixels.
    Bytes expect = {'B', 'M'};
    Le32(expect, 70);  // 14 + 40 + 12 + one row of 4
    Le32(expect, 0);
    Le32(expect, 66);
    Le32(expect, 40);
    Le32(expect, 1);
    Le32(expect, 1);
    Le16(expect, 1);
    Le16(expect, 16);
    Le32(expect, 3);
    Le32(expect, 4);
    Le32(expect, 0);
    Le32(expect, 0);
    Le32(expect, 0);
    Le32(expect, 0);
    Le32(expect, 0xF800);
    Le32(expect, 0x07E0);
    Le32(expect, 0x001F);
    expect.insert(expect.end(), {0xFF, 0xFF, 0, 0});
    EXPECT_EQ(out, expect);
}

TEST(Bmp, EncodeDecodeEveryDepth)
{
    TBmpImage img;
    img.SetSize(5, 3);
    const std::uint32_t colours[] = {0x000000, 0xFFFFFF, 0xF80000, 0x00FC00, 0x0000F8, 0x123456};
    // The step of 2 per row brings in all six colours: row 0 uses entries 0 to 4 and row 1 starts
    // 2, 3, 4, 5. Six colours are too many for 1 bit but fit a 4-bit palette.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) img.SetPixel(x, y, colours[(x + 2 * y) % 6]);

    struct Case {
        int bits;
        bool ok;
    } cases[] = {{1, false}, {4, true}, {8, true}, {16, true}, {24, true}, {32, true}, {2, false}, {0, false}};
    for (const Case& c : cases) {
        Bytes out;
        ASSERT_EQ(EncodeBmp(img, c.bits, out), c.ok) << c.bits;
        if (!c.ok) {
            EXPECT_TRUE(out.empty());
            continue;
        }
        TBmpImage back = Decode(out);
        ASSERT_EQ(back.Width, 5);
        ASSERT_EQ(back.Height, 3);
        for (int i = 0; i < 15; ++i) {
            std::uint32_t want = img.Pixels[i];
            // The low bits lost in packing come back as zeros, so 0x123456 returns as 0x103450.
            if (c.bits == 16)  // reduced to 5-6-5
                want = want & 0xF8FCF8;
            EXPECT_EQ(back.Pixels[i], want) << c.bits << " bits, pixel " << i;
        }
    }
    // Two colours fit a 1-bit file.
    TBmpImage mono;
    mono.SetSize(9, 2);
    // The ninth pixel of the last row falls in the row's second byte, so a wrong row length or row
    // order would show.
    mono.SetPixel(8, 1, 0xFFFFFF);
    Bytes out;
    ASSERT_TRUE(EncodeBmp(mono, 1, out));
    EXPECT_EQ(Decode(out).Pixels, mono.Pixels);
    EXPECT_FALSE(EncodeBmp(TBmpImage(), 24, out));
}

TEST(Bmp, FilesKeepOldContentsOnFailure)
{
    TempDir dir;
    TBmpImage img;
    img.SetSize(3, 2);
    img.SetPixel(2, 1, 0x102030);
    ASSERT_TRUE(SaveBmpFile(dir.File("a.bmp"), img, 24));
    TBmpImage back;
    ASSERT_TRUE(LoadBmpFile(dir.File("a.bmp"), back));
    EXPECT_EQ(back.Pixels, img.Pixels);

    // Encoding an empty image fails, and the save must then leave the file already there readable.
    EXPECT_FALSE(SaveBmpFile(dir.File("a.bmp"), TBmpImage(), 24));
    ASSERT_TRUE(LoadBmpFile(dir.File("a.bmp"), back));
    EXPECT_EQ(back.Pixels, img.Pixels);

    // These 14 bytes start with the right letters but are no longer than a file header, so no info
    // header follows.
    dir.Write("bad.bmp", "BMnot a bitmap");
    EXPECT_FALSE(LoadBmpFile(dir.File("bad.bmp"), back));
    EXPECT_FALSE(LoadBmpFile(dir.File("missing.bmp"), back));
    EXPECT_EQ(back.Width, 0);
}
