#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/records/Foto.h"
#include "tests/view/DrawTestSupport.h"
#include "view/draw/FotoBitmap.h"

TEST(FotoBitmap, BothPixelFormatsLandInTheScanLines)
{
    // Format 1, 3 x 2: stored bit-inverted and big-endian.
    VFoto camera;
    camera.Width = 3;
    camera.Height = 2;
    camera.PixelFormat = VFoto::Format16Bit;
    camera.Data = {0xFF, 0xFF,   // q = 0: black
                   0x00, 0x00,   // q = 0xFFFF: blue 248, green 252, red 248
                   0xFF, 0xE0,   // q = 0x001F: red 248
                   0xFC, 0x1F,   // q = 0x03E0: green 248
                   0x83, 0xFF,   // q = 0x7C00: blue 248
                   0x7F, 0xFF};  // q = 0x8000: green 4
    TBitmap b(7, 9);
    ASSERT_TRUE(CopyFotoToBitmap(camera, &b));
    ASSERT_EQ(b.Width(), 3);
    ASSERT_EQ(b.Height(), 2);
    const std::vector<std::uint32_t> expected = {0x000000, 0xF8FCF8, 0xF80000, 0x00F800, 0x0000F8, 0x000400};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(b.ScanLine(i / 3)[i % 3], expected[std::size_t(i)]) << i;
    EXPECT_EQ(b.Canvas()->Pixel(2, 0), clRed & 0xF8);

    // Format 2 (red, green, blue, 0), as loaded from a picture file.
    VFoto loaded;
    loaded.Width = 2;
    loaded.Height = 1;
    loaded.PixelFormat = VFoto::FormatRGB0;
    loaded.Data = {0x12, 0x34, 0x56, 0, 0xAB, 0xCD, 0xEF, 0};
    ASSERT_TRUE(CopyFotoToBitmap(loaded, &b));
    EXPECT_EQ(b.Width(), 2);
    EXPECT_EQ(b.ScanLine(0)[0], 0x123456u);
    EXPECT_EQ(b.ScanLine(0)[1], 0xABCDEFu);
}

TEST(FotoBitmap, ShortOrMissingDataAndNoBitmap)
{
    // Pixels the data does not reach are black, never read past the buffer.
    VFoto shortData;
    shortData.Width = 4;
    shortData.Height = 4;
    shortData.PixelFormat = VFoto::FormatRGB0;
    shortData.Data = {0xFF, 0xFF, 0xFF, 0};
    TBitmap b;
    ASSERT_TRUE(CopyFotoToBitmap(shortData, &b));
    EXPECT_EQ(b.ScanLine(0)[0], 0xFFFFFFu);
    EXPECT_EQ(CountColour(b, clBlack, TRect(0, 0, 4, 4)), 15);

    // A cleared photo has its stated size and no data: all black.
    VFoto empty;
    ASSERT_TRUE(CopyFotoToBitmap(empty, &b));
    EXPECT_EQ(b.Width(), 640);
    EXPECT_EQ(b.Height(), 480);
    EXPECT_EQ(CountColour(b, clBlack, TRect(0, 0, 640, 480)), 640 * 480);

    EXPECT_FALSE(CopyFotoToBitmap(shortData, nullptr));
}
