/*
 * Checks the icon decoder against icon files built in memory. Dib writes one image, Ico puts a
 * directory in front of a set of them, and Decode hands the bytes to DecodeIco, whose pixels come
 * out as 0xRRGGBB, top row first. The tests cover colour depths, mask and alpha, the choice among
 * several images, and refusal of spoiled or shortened files. The last one loads an icon from disk
 * as a photo.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/records/Foto.h"
#include "core/records/IconFile.h"
#include "tests/support/TempDir.h"

namespace {

// Icon files are little-endian: 0x1234 is written as 34 12. Put32 builds on this by writing the
// low half first.
void Put16(std::string& out, std::uint32_t v)
{
    out.push_back(char(v));
    out.push_back(char(v >> 8));
}
void Put32(std::string& out, std::uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// One image of an icon: the info header (height doubled), the palette, the
// colour rows and the mask rows, both bottom-up and padded to 32 bits.
// value(x, y) is a palette index, or the pixel itself from 16 bits up
// (0xAARRGGBB at 32).
struct Dib {
    // The tests fill the first members by position, as in Dib{3, 2, 24, {}}, so their order
    // matters. The two functions keep their defaults, colour 0 and nothing masked, unless they are
    // replaced.
    int width = 0, height = 0, bitCount = 0;
    std::vector<std::uint32_t> palette;
    std::function<std::uint32_t(int, int)> value = [](int, int) { return 0u; };
    std::function<bool(int, int)> masked = [](int, int) { return false; };

    std::string Bytes() const
    {
        std::string out;
        Put32(out, 40);
        Put32(out, std::uint32_t(width));
        Put32(out, std::uint32_t(2 * height));
        Put16(out, 1);
        Put16(out, std::uint32_t(bitCount));
        for (int i = 0; i < 4; ++i) Put32(out, 0);
        Put32(out, std::uint32_t(palette.size()));
        Put32(out, 0);
        for (std::uint32_t c : palette) Put32(out, c);
        // Rounds a row up to whole 32-bit words: 3 pixels at 24 bits are 72 bits, which take 3
        // words or 12 bytes.
        const std::size_t colourStride = (std::size_t(width) * std::size_t(bitCount) + 31) / 32 * 4;
        for (int y = height - 1; y >= 0; --y) {
            std::string row(colourStride, '\0');
            for (int x = 0; x < width; ++x) {
                const std::uint32_t v = value(x, y);
                if (bitCount < 8) {
                    const std::size_t bit = std::size_t(x) * std::size_t(bitCount);
                    // The leftmost pixel takes the high bits. At 4 bits, x = 0 is shifted by 4 and
                    // x = 1 by 0 within the same byte.
                    row[bit / 8] = char(row[bit / 8] | v << (8 - bitCount - int(bit % 8)));
                } else {
                    for (int b = 0; b < bitCount / 8; ++b)
                        row[std::size_t(x) * std::size_t(bitCount / 8) + std::size_t(b)] = char(v >> (8 * b));
                }
            }
            out += row;
        }
        const std::size_t maskStride = (std::size_t(width) + 31) / 32 * 4;
        for (int y = height - 1; y >= 0; --y) {
            std::string row(maskStride, '\0');
            // One bit per pixel, leftmost in the top bit; a set bit marks the pixel as masked.
            for (int x = 0; x < width; ++x)
                if (masked(x, y)) row[std::size_t(x / 8)] = char(row[std::size_t(x / 8)] | 0x80 >> (x % 8));
            out += row;
        }
        return out;
    }
};

// An icon file holding the images in this order.
std::string Ico(const std::vector<std::string>& images)
{
    std::string out;
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, std::uint32_t(images.size()));
    // Image data starts behind the 6-byte file header and one 16-byte entry per image, so two
    // images begin at 38.
    std::size_t offset = 6 + 16 * images.size();
    for (const std::string& image : images) {
        // The entry's own size and depth fields stay zero, so the decoder can learn them only from
        // each image's header.
        out += std::string(8, '\0');
        Put32(out, std::uint32_t(image.size()));
        Put32(out, std::uint32_t(offset));
        offset += image.size();
    }
    for (const std::string& image : images) out += image;
    return out;
}

bool Decode(const std::string& file, TBmpImage& image)
{
    return DecodeIco(reinterpret_cast<const std::uint8_t*>(file.data()), file.size(), image);
}

std::vector<std::uint32_t> Pixels(const TBmpImage& image) { return image.Pixels; }

}  // namespace

TEST(IconFile, EveryDepthWithItsMask)
{
    // 3 x 2, so rows are padded; the top row's last pixel is transparent
    // (colour 0 under the mask gives white) and the bottom row's first is
    // inverted (colour bits under the mask invert white).
    const std::vector<std::uint32_t> expected = {0x102030, 0x405060, 0xFFFFFF,  //
                                                 0xEFDFCF, 0xA0B0C0, 0x000000};
    const auto masked = [](int x, int y) { return (x == 2 && y == 0) || (x == 0 && y == 1); };
    struct Case {
        int bitCount;
        std::vector<std::uint32_t> palette;
        std::uint32_t values[2][3];
    } cases[] = {
        {4, {0, 0x102030, 0x405060, 0x102030, 0xA0B0C0}, {{1, 2, 0}, {3, 4, 0}}},
        {8, {0, 0x102030, 0x405060, 0x102030, 0xA0B0C0}, {{1, 2, 0}, {3, 4, 0}}},
        {24, {}, {{0x102030, 0x405060, 0}, {0x102030, 0xA0B0C0, 0}}},
        {32, {}, {{0x102030, 0x405060, 0}, {0x102030, 0xA0B0C0, 0}}},
    };
    // A masked pixel is its colour XORed with white: 0 gives 0xFFFFFF, and 0x102030 gives
    // 0xEFDFCF. The 32-bit values all have a zero top byte, so that image carries no alpha and the
    // mask still applies.
    for (const Case& c : cases) {
        Dib dib{3, 2, c.bitCount, c.palette};
        dib.value = [&c](int x, int y) { return c.values[y][x]; };
        dib.masked = masked;
        TBmpImage image;
        ASSERT_TRUE(Decode(Ico({dib.Bytes()}), image)) << c.bitCount;
        EXPECT_EQ(image.Width, 3);
        EXPECT_EQ(image.Height, 2);
        EXPECT_EQ(Pixels(image), expected) << c.bitCount;
    }

    // The classic monochrome icon: 33 pixels wide, so each mask row has two
    // words; white where transparent, black where not.
    Dib mono{33, 1, 1, {0x000000, 0xFFFFFF}};
    mono.masked = [](int x, int) { return x >= 32; };
    TBmpImage image;
    // Pixel 32 is the top bit of the fifth mask byte, so it is found only if the mask row is read
    // as 8 bytes.
    ASSERT_TRUE(Decode(Ico({mono.Bytes()}), image));
    EXPECT_EQ(image.Pixel(31, 0), 0x000000u);
    EXPECT_EQ(image.Pixel(32, 0), 0xFFFFFFu);
}

TEST(IconFile, AlphaBlendsOverWhiteAndOverridesTheMask)
{
    Dib dib{3, 1, 32, {}};
    dib.value = [](int x, int) {
        return std::array<std::uint32_t, 3>{0xFF102030, 0x00102030, 0x80000000}[std::size_t(x)];
    };
    // Masks every pixel. If the mask still counted beside real alpha, the opaque first pixel would
    // come out inverted as 0xEFDFCF.
    dib.masked = [](int, int) { return true; };
    TBmpImage image;
    ASSERT_TRUE(Decode(Ico({dib.Bytes()}), image));
    // Alpha 0xFF keeps the colour, 0 gives white, and black at 0x80 leaves 255 - 128 = 127, or
    // 0x7F, of the white.
    EXPECT_EQ(Pixels(image), (std::vector<std::uint32_t>{0x102030, 0xFFFFFF, 0x7F7F7F}));
}

TEST(IconFile, TakesTheLargestThenDeepestCompleteImage)
{
    const auto solid = [](int width, int bitCount, std::uint32_t colour) {
        Dib dib{width, width, bitCount, {colour}};
        // Up to 8 bits the pixel is an index into the one-entry palette; above that it is the
        // colour itself.
        dib.value = [colour, bitCount](int, int) { return bitCount <= 8 ? 0 : colour; };
        return dib.Bytes();
    };
    std::string png = "\x89PNG\r\n\x1a\n" + std::string(64, '\0');
    // At 64 pixels this would win on size, so the result shows that completeness is checked before
    // size.
    std::string cut = solid(64, 24, 0x111111);
    cut.pop_back();  // one mask byte short
    // The 24-bit image stands between the 4-bit and 8-bit ones of the same width, so neither the
    // first nor the last match wins by position.
    const std::string file = Ico(
        {solid(16, 8, 0x222222), solid(32, 4, 0x333333), solid(32, 24, 0x444444), solid(32, 8, 0x555555), png, cut});
    TBmpImage image;
    ASSERT_TRUE(Decode(file, image));
    EXPECT_EQ(image.Width, 32);
    EXPECT_EQ(image.Pixel(31, 31), 0x444444u);

    // Only the unreadable ones: nothing.
    EXPECT_FALSE(Decode(Ico({png, cut}), image));
    // The image still held the earlier result, so a failed decode has to empty it.
    EXPECT_TRUE(image.Pixels.empty());
}

TEST(IconFile, RefusesMalformedFiles)
{
    Dib dib{2, 2, 24, {}};
    const std::string good = Ico({dib.Bytes()});
    TBmpImage image;
    ASSERT_TRUE(Decode(good, image));

    // Each case spoils one field of the good file: byte offset and new bytes.
    const std::size_t header = 6 + 16;
    struct Case {
        const char* what;
        std::size_t at;
        std::string bytes;
    } cases[] = {
        {"cursor, not icon", 2, std::string("\x02\x00", 2)},
        {"no images", 4, std::string("\x00\x00", 2)},
        {"more entries than bytes", 4, std::string("\xFF\xFF", 2)},
        {"offset past the end", 6 + 12, std::string("\xFF\xFF\x00\x00", 4)},
        {"length past the end", 6 + 8, std::string("\xFF\xFF\xFF\xFF", 4)},
        {"other header size", header, std::string("\x28\x01\x00\x00", 4)},
        {"zero width", header + 4, std::string("\x00\x00\x00\x00", 4)},
        {"width over the limit", header + 4, std::string("\x01\x10\x00\x00", 4)},
        {"odd doubled height", header + 8, std::string("\x03\x00\x00\x00", 4)},
        {"negative height", header + 8, std::string("\xFC\xFF\xFF\xFF", 4)},
        {"two bits a pixel", header + 14, std::string("\x02\x00", 2)},
        {"run-length compressed", header + 16, std::string("\x01\x00\x00\x00", 4)},
        {"palette past the image", header + 32, std::string("\x00\x01\x00\x00", 4)},
    };
    for (const Case& c : cases) {
        std::string bad = good;
        bad.replace(c.at, c.bytes.size(), c.bytes);
        EXPECT_FALSE(Decode(bad, image)) << c.what;
        EXPECT_TRUE(image.Pixels.empty()) << c.what;
    }
    // Tries every shorter prefix, the empty one included. The file is 86 bytes long, and even the
    // last mask byte is required.
    for (std::size_t size = 0; size < good.size(); ++size) EXPECT_FALSE(Decode(good.substr(0, size), image)) << size;
}

TEST(IconFile, PhotoLoadsFromAnIcon)
{
    TempDir dir;
    Dib dib{2, 1, 24, {}};
    // Two different colours in one row show both the pixel order and the channel order after
    // loading.
    dib.value = [](int x, int) { return x ? 0x0000FFu : 0x123456u; };
    dir.Write("photo.ico", Ico({dib.Bytes()}));
    VFoto foto;
    ASSERT_TRUE(foto.LoadFromFile(dir.File("photo.ico")));
    EXPECT_EQ(foto.PixelFormat, VFoto::FormatRGB0);
    EXPECT_EQ(foto.RightBottom, TPoint(2, 1));
    EXPECT_EQ(foto.GetPixel(0, 0), 0x123456u);
    EXPECT_EQ(foto.GetPixel(1, 0), 0x0000FFu);
}
