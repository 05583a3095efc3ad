/*
 * Checks the photo and the sound attached to a record: their pixel and sample encodings, their
 * elements and, for photos, bitmap files. A photo keeps its pixels as raw bytes in one of two
 * forms, and GetPixel turns either into 0xRRGGBB, which is how the tests compare pictures across
 * forms. Sound is held as 16-bit samples but stored with 15 bits, so a round trip may change the
 * lowest bit. Both classes share a contract: without data they write no element, and a refused
 * read leaves them cleared, which is why several tests fill the object before a read that must
 * fail.
 */
#include <gtest/gtest.h>

#include "core/records/Audio.h"
#include "core/records/Foto.h"
#include "core/tags/LoadReport.h"
#include "core/tags/Tags.h"
#include "platform/base/Bmp.h"
#include "platform/base/Files.h"
#include "tests/core/ElementBytes.h"
#include "tests/support/TempDir.h"

using namespace Tag;

namespace {

// A photo in the camera's 16-bit form from stored (bit-inverted) words.
VFoto Format1(int width, int height, std::initializer_list<std::uint16_t> words)
{
    // The pixel form is left at its default, the 16-bit one. Words are stored high byte first, so
    // 0x1234 becomes 0x12, 0x34, and the caller must pass width * height of them.
    VFoto f;
    f.Width = width;
    f.Height = height;
    for (std::uint16_t w : words) {
        f.Data.push_back(std::uint8_t(w >> 8));
        f.Data.push_back(std::uint8_t(w));
    }
    return f;
}

Bytes FotoInfo(std::initializer_list<Bytes> leaves) { return Element(FOTOINFO, leaves); }

}  // namespace

// Five-bit channels are moved up by 3 and six-bit green by 2, with zeros below, so full white is
// 0xF8FCF8. For q = 0x0421 each five-bit field is 1: red and blue give 8, and green is 1 * 2 + 0 =
// 2, moved up by 2, also 8.
TEST(Foto, Format1Pixels)
{
    // Stored words are inverted: q = p ^ 0xFFFF has blue 10..14, green 5..9
    // plus bit 15 as its lowest bit, red 0..4.
    struct Case {
        std::uint16_t stored;
        std::uint32_t rgb;
    } cases[] = {
        {0xFFFF, 0x000000},          {0x0000, 0xF8FCF8}, {0xFFFF ^ 0x001F, 0xF80000},  // red only
        {0xFFFF ^ 0x7C00, 0x0000F8},                                                   // blue only
        {0xFFFF ^ 0x03E0, 0x00F800},                                                   // green without its low bit
        {0xFFFF ^ 0x8000, 0x000400},                                                   // the extra green bit alone
        {0xFFFF ^ 0x0421, 0x080808},                                                   // the lowest bit of each five
    };
    for (const Case& c : cases) {
        VFoto f = Format1(1, 1, {c.stored});
        EXPECT_EQ(f.GetPixel(0, 0), c.rgb) << std::hex << c.stored;
    }
}

TEST(Foto, Format2PixelsAndPointsOutside)
{
    VFoto f;
    f.Width = 2;
    f.Height = 2;
    f.PixelFormat = VFoto::FormatRGB0;
    // Four bytes per pixel, red first and the last one unused, row after row. Pixel (1, 1) starts
    // at byte (1 * 2 + 1) * 4 = 12.
    f.Data = {0x11, 0x22, 0x33, 0, 0x44, 0x55, 0x66, 0, 0x77, 0x88, 0x99, 0, 0xAA, 0xBB, 0xCC, 0};
    EXPECT_EQ(f.GetPixel(0, 0), 0x112233u);
    EXPECT_EQ(f.GetPixel(1, 0), 0x445566u);
    EXPECT_EQ(f.GetPixel(1, 1), 0xAABBCCu);
    const TPoint outside[] = {{-1, 0}, {2, 0}, {0, -1}, {0, 2}, {-5, -5}};
    for (TPoint p : outside) EXPECT_EQ(f.GetPixel(p.x, p.y), VFoto::NoPixel) << p.x << "," << p.y;
    // An unknown form gives black for a point inside the picture, whereas points outside give
    // NoPixel.
    f.PixelFormat = 3;
    EXPECT_EQ(f.GetPixel(0, 0), 0u);
    // Pixel bytes cut short by a caller give black, never a read past them.
    f.PixelFormat = VFoto::FormatRGB0;
    // One byte is left of pixel (1, 1), which needs bytes 12 to 15.
    f.Data.resize(13);
    EXPECT_EQ(f.GetPixel(1, 1), 0u);
}

TEST(Foto, ElementBytes)
{
    // Corners that are not set here, right top and left bottom, keep their cleared values 640, 0
    // and 0, 480, and these are expected in the element as well. Scales are stored in thousandths.
    VFoto f = Format1(2, 1, {0x1234, 0xABCD});
    f.LeftTop = TPoint(-1, -2);
    f.RightBottom = TPoint(2, 1);
    f.OffsetX = 5;
    f.OffsetY = -6;
    f.ScaleX = 0.5f;
    f.ScaleY = 1.0625f;  // 1062.5 -> 1063
    Bytes info = FotoInfo({Leaf(FOI_WIDTH, 2), Leaf(FOI_HEIGHT, 1), Leaf(FOI_LEFTTOPX, std::uint32_t(-1)),
                           Leaf(FOI_LEFTTOPY, std::uint32_t(-2)), Leaf(FOI_RIGHTTOPX, 640), Leaf(FOI_RIGHTTOPY, 0),
                           Leaf(FOI_LEFTBOTTOMX, 0), Leaf(FOI_LEFTBOTTOMY, 480), Leaf(FOI_RIGHTBOTTOMX, 2),
                           Leaf(FOI_RIGHTBOTTOMY, 1), Leaf(FOI_PIXELFORMAT, 1), Leaf(FOI_OFFSETX, 5),
                           Leaf(FOI_OFFSETY, std::uint32_t(-6)), Leaf(FOI_SCALEX, 500), Leaf(FOI_SCALEY, 1063)});
    ASSERT_EQ(info.size(), 188u);
    Bytes expect = Element(FOTO, {info, Element(FOTODATA, {{0x12, 0x34, 0xAB, 0xCD}})});
    ASSERT_EQ(expect.size(), 8u + 188 + 12);
    EXPECT_EQ(Written(f), expect);

    VFoto back;
    ASSERT_TRUE(back.ReadTag(expect.data()));
    EXPECT_EQ(back.Data, f.Data);
    EXPECT_EQ(back.LeftTop, TPoint(-1, -2));
    EXPECT_EQ(back.OffsetY, -6);
    // The scale was rounded to 1063 thousandths when written, so 1.0625 comes back as 1.063.
    // Writing that again gives 1063, so the bytes no longer change after the first trip.
    EXPECT_FLOAT_EQ(back.ScaleY, 1.063f);
    EXPECT_EQ(Written(back), expect);

    // Pixel bytes whose count is not a multiple of 4 are written as they are.
    VFoto odd = Format1(3, 1, {1, 2, 3});
    Bytes oddBytes = Written(odd);
    EXPECT_EQ(oddBytes.size(), 8u + 188 + 8 + 6);
    ASSERT_TRUE(back.ReadTag(oddBytes.data()));
    EXPECT_EQ(back.Data, odd.Data);

    VFoto empty;
    EXPECT_EQ(empty.GetTagSize(), 0);
    // A photo without pixels has no element, so MakeTag returns 0 even with ample room. The next
    // call fails for another reason, a buffer one byte too short.
    Bytes room(300, 0xCD);
    EXPECT_EQ(empty.MakeTag(room.data(), int(room.size())), 0);
    EXPECT_EQ(f.MakeTag(room.data(), int(expect.size()) - 1), 0);
    EXPECT_EQ(room, Bytes(300, 0xCD));
}

TEST(Foto, ReadingKeepsDefaultsAndRefusesPhotosTheDataCannotHold)
{
    // Only the size: every other leaf keeps its cleared value.
    Bytes sizeOnly =
        Element(FOTO, {FotoInfo({Leaf(FOI_WIDTH, 2), Leaf(FOI_HEIGHT, 2)}), Element(FOTODATA, {Bytes(8, 0)})});
    VFoto f;
    ASSERT_TRUE(f.ReadTag(sizeOnly.data()));
    EXPECT_EQ(f.OffsetX, 0);
    EXPECT_FLOAT_EQ(f.ScaleX, 0.68f);
    EXPECT_EQ(f.PixelFormat, VFoto::Format16Bit);
    EXPECT_EQ(f.RightTop, TPoint(640, 0));
    // The pixel bytes are all zero, and as stored words are inverted this reads as white.
    EXPECT_EQ(f.GetPixel(1, 1), 0xF8FCF8u);

    // Each element breaks one condition. The data must cover width * height * bytes per pixel: 3 x
    // 2 needs 12 bytes in the 16-bit form and 2 x 2 needs 16 in format 2, but 8 are there. The
    // product 0x10000 * 0x10000 is 2^32, which would wrap to 0 in 32 bits and seem to fit, so the
    // size check must not be done in that width.
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"another tag", Element(AUDIO, {FotoInfo({}), Element(FOTODATA, {Bytes(8, 0)})})},
        {"no info", Element(FOTO, {Element(FOTODATA, {Bytes(8, 0)})})},
        {"no data", Element(FOTO, {FotoInfo({Leaf(FOI_WIDTH, 2), Leaf(FOI_HEIGHT, 2)})})},
        {"default 640 x 480 with 8 bytes", Element(FOTO, {FotoInfo({}), Element(FOTODATA, {Bytes(8, 0)})})},
        {"3 x 2 with 8 bytes",
         Element(FOTO, {FotoInfo({Leaf(FOI_WIDTH, 3), Leaf(FOI_HEIGHT, 2)}), Element(FOTODATA, {Bytes(8, 0)})})},
        {"2 x 2 of format 2 with 8 bytes",
         Element(FOTO, {FotoInfo({Leaf(FOI_WIDTH, 2), Leaf(FOI_HEIGHT, 2), Leaf(FOI_PIXELFORMAT, 2)}),
                        Element(FOTODATA, {Bytes(8, 0)})})},
        {"unknown pixel format",
         Element(FOTO, {FotoInfo({Leaf(FOI_WIDTH, 2), Leaf(FOI_HEIGHT, 2), Leaf(FOI_PIXELFORMAT, 3)}),
                        Element(FOTODATA, {Bytes(64, 0)})})},
        {"width 0",
         Element(FOTO, {FotoInfo({Leaf(FOI_WIDTH, 0), Leaf(FOI_HEIGHT, 2)}), Element(FOTODATA, {Bytes(8, 0)})})},
        {"negative height", Element(FOTO, {FotoInfo({Leaf(FOI_WIDTH, 2), Leaf(FOI_HEIGHT, std::uint32_t(-2))}),
                                           Element(FOTODATA, {Bytes(8, 0)})})},
        {"product beyond 32 bits", Element(FOTO, {FotoInfo({Leaf(FOI_WIDTH, 0x10000), Leaf(FOI_HEIGHT, 0x10000)}),
                                                  Element(FOTODATA, {Bytes(8, 0)})})},
    };
    for (const Case& c : cases) {
        // Starts as a filled photo with an offset, so the checks below show that the old picture
        // and placement are gone after a refusal.
        VFoto photo = Format1(1, 1, {0});
        photo.OffsetX = 9;
        EXPECT_FALSE(photo.ReadTag(c.bytes.data())) << c.what;
        EXPECT_FALSE(photo.HasData()) << c.what;
        EXPECT_EQ(photo.OffsetX, 0) << c.what;
        EXPECT_EQ(photo.Width, 640) << c.what;
    }
}

// Assignment and copy construction carry over pixels, size and corner points, while scale and
// offset stay at the defaults of the new object.
TEST(Foto, CopyTakesThePictureButNotItsPlacement)
{
    VFoto f = Format1(1, 2, {0x0000, 0xFFFF});
    f.PixelFormat = VFoto::Format16Bit;
    f.LeftBottom = TPoint(3, 4);
    f.ScaleX = 0.5f;
    f.OffsetX = 12;
    VFoto copy;
    copy = f;
    EXPECT_EQ(copy.Data, f.Data);
    EXPECT_EQ(copy.Height, 2);
    EXPECT_EQ(copy.LeftBottom, TPoint(3, 4));
    EXPECT_FLOAT_EQ(copy.ScaleX, 0.68f);
    EXPECT_EQ(copy.OffsetX, 0);
    VFoto constructed(f);
    EXPECT_EQ(constructed.Data, f.Data);
    EXPECT_FLOAT_EQ(constructed.ScaleX, 0.68f);
}

TEST(Foto, BitmapSaveAndLoadKeepPixels)
{
    TempDir dir;
    // Every channel value the camera's form can hold survives the 16-bit file.
    VFoto f;
    f.Width = 256;
    f.Height = 256;
    // Pixel (x, y) holds the word y * 256 + x, so the 65536 pixels go through every 16-bit value
    // once.
    for (int i = 0; i < 65536; ++i) {
        f.Data.push_back(std::uint8_t(i >> 8));
        f.Data.push_back(std::uint8_t(i));
    }
    ASSERT_TRUE(f.SaveToFile(dir.File("photo.bmp")));
    std::string bytes = dir.Read("photo.bmp");
    // A bitmap starts with a 14-byte file header and a 40-byte info header; the bit depth lies at
    // offset 28, so the size is checked before that byte is read.
    ASSERT_GE(bytes.size(), 54u);
    EXPECT_EQ(bytes[28], 16);  // bits per pixel

    VFoto back;
    ASSERT_TRUE(back.LoadFromFile(dir.File("photo.bmp")));
    EXPECT_EQ(back.PixelFormat, VFoto::FormatRGB0);
    EXPECT_EQ(back.Width, 256);
    EXPECT_EQ(back.RightBottom, TPoint(256, 256));
    // Loading turns the 16-bit file into the four-byte form. The raw bytes therefore differ from
    // the original photo, and the loop compares pixel colours instead.
    EXPECT_EQ(back.GetDataSize(), 256 * 256 * 4);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) ASSERT_EQ(back.GetPixel(x, y), f.GetPixel(x, y)) << x << "," << y;

    // Colours of a loaded picture are reduced to five, six and five bits.
    TBmpImage img;
    img.SetSize(2, 1);
    img.SetPixel(0, 0, 0x123456);
    img.SetPixel(1, 0, 0xFFFFFF);
    ASSERT_TRUE(SaveBmpFile(dir.File("rgb.bmp"), img, 24));
    ASSERT_TRUE(back.LoadFromFile(dir.File("rgb.bmp")));
    // A 24-bit file loads without loss, as the four-byte form keeps eight bits per channel. The
    // reduction happens when saving.
    EXPECT_EQ(back.GetPixel(0, 0), 0x123456u);
    ASSERT_TRUE(back.SaveToFile(dir.File("rgb16.bmp")));
    ASSERT_TRUE(back.LoadFromFile(dir.File("rgb16.bmp")));
    // Saving drops the low 3, 2 and 3 bits: 0x12 becomes 0x10, 0x34 stays and 0x56 becomes 0x50.
    EXPECT_EQ(back.GetPixel(0, 0), 0x103450u);
    EXPECT_EQ(back.GetPixel(1, 0), 0xF8FCF8u);
}

TEST(Foto, FailedLoadsAndSaves)
{
    TempDir dir;
    VFoto empty;
    // With no pixels to save, the call fails and must not leave an empty file behind.
    EXPECT_FALSE(empty.SaveToFile(dir.File("none.bmp")));
    EXPECT_FALSE(FileExists(dir.File("none.bmp")));

    VFoto f = Format1(1, 1, {0});
    dir.Write("text.bmp", "not a picture");
    EXPECT_FALSE(f.LoadFromFile(dir.File("text.bmp")));
    EXPECT_FALSE(f.HasData());
    EXPECT_EQ(f.Width, 640);
    // Filled again, since the failed load above cleared it; otherwise the next check would hold
    // without the second load doing anything.
    f = Format1(1, 1, {0});
    EXPECT_FALSE(f.LoadFromFile(dir.File("missing.bmp")));
    EXPECT_FALSE(f.HasData());
}

// Encoding halves the sample, rounding down, and keeps 15 bits; decoding doubles it. Thus -3
// becomes -2, stored as 0x7FFE, and returns as -4. Even samples survive unchanged, odd ones come
// back one lower.
TEST(Audio, SamplesKeepTheirUpperFifteenBits)
{
    struct Case {
        std::int16_t sample;
        std::uint16_t stored;
        std::int16_t back;
    } cases[] = {
        {32767, 0x3FFF, 32766},
        {-32768, 0x4000, -32768},
        {-2, 0x7FFF, -2},
        {-1, 0x7FFF, -2},
        {0, 0, 0},
        {1, 0, 0},
        {2, 1, 2},
        {-3, 0x7FFE, -4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VAudio::EncodeSample(c.sample), c.stored) << c.sample;
        EXPECT_EQ(VAudio::DecodeSample(c.stored), c.back) << c.sample;
    }
    // A stored word with its top bit set (not written by us) keeps its low 15 bits.
    EXPECT_EQ(VAudio::DecodeSample(0xC000), -32768);
}

TEST(Audio, ElementBytes)
{
    VAudio a;
    a.SampleRate = 8000;
    a.Samples = {32767, -32768, -2};
    // The lengths include the headers: 8 + 12 = 20 for the info, 8 + 6 = 14 for three samples, and
    // 8 + 20 + 14 = 42 for the whole.
    Bytes expect = Be32({AUDIO, 42, AUDIOINFO, 20, AI_SAMPLERATE, 12, 8000, AUDIODATA, 14});
    expect.insert(expect.end(), {0x3F, 0xFF, 0x40, 0x00, 0x7F, 0xFF});
    EXPECT_EQ(Written(a), expect);

    VAudio back;
    ASSERT_TRUE(back.ReadTag(expect.data()));
    EXPECT_EQ(back.GetSampleRate(), 8000);
    EXPECT_EQ(back.Samples, (std::vector<std::int16_t>{32766, -32768, -2}));

    VAudio copy;
    copy = back;
    EXPECT_EQ(copy.Samples, back.Samples);
    EXPECT_EQ(copy.GetSampleRate(), 8000);

    VAudio empty;
    // The field is set, but GetSampleRate reports 0 as long as there are no samples, and a rate
    // alone does not produce an element.
    empty.SampleRate = 44100;
    EXPECT_FALSE(empty.HasSamples());
    EXPECT_EQ(empty.GetSampleRate(), 0);
    EXPECT_EQ(empty.GetTagSize(), 0);
    Bytes room(64, 0xCD);
    EXPECT_EQ(empty.MakeTag(room.data(), 64), 0);
    EXPECT_EQ(a.MakeTag(room.data(), 41), 0);
    EXPECT_EQ(room, Bytes(64, 0xCD));
}

TEST(Audio, Reading)
{
    // An odd byte at the end of the data is not a sample; a missing rate stays 0.
    Bytes odd = Element(AUDIO, {Element(AUDIOINFO, {}), Be32({AUDIODATA, 13})});
    odd.insert(odd.end(), {0x00, 0x01, 0x00, 0x02, 0x77});
    // The data bytes were appended after the outer header was made, so its length is corrected
    // here. The total is 29, which fits in the lowest byte of the length word.
    odd[7] = std::uint8_t(odd.size());
    VAudio a;
    ASSERT_TRUE(a.ReadTag(odd.data()));
    EXPECT_EQ(a.Samples, (std::vector<std::int16_t>{2, 4}));
    EXPECT_EQ(a.SampleRate, 0);

    Bytes noSamples = Element(AUDIO, {Element(AUDIOINFO, {Leaf(AI_SAMPLERATE, 8000)}), Element(AUDIODATA, {})});
    // An empty data element is valid, unlike an absent one. It replaces the two samples from the
    // previous read with none.
    ASSERT_TRUE(a.ReadTag(noSamples.data()));
    EXPECT_FALSE(a.HasSamples());

    const Bytes refused[] = {
        Element(FOTO, {Element(AUDIOINFO, {}), Element(AUDIODATA, {{0, 1}})}),
        Element(AUDIO, {Element(AUDIODATA, {{0, 1, 0, 2}})}),
        Element(AUDIO, {Element(AUDIOINFO, {Leaf(AI_SAMPLERATE, 8000)})}),
    };
    for (const Bytes& b : refused) {
        // Filled anew in every round, so that each refusal has something to clear.
        a.Samples = {1, 2};
        a.SampleRate = 5;
        EXPECT_FALSE(a.ReadTag(b.data()));
        EXPECT_FALSE(a.HasSamples());
        EXPECT_EQ(a.SampleRate, 0);
    }
}

TEST(Audio, ItsDataRunningPastTheElementEndsWhereTheElementEnds)
{
    VAudio a;
    a.SampleRate = 8000;
    // All four samples are even, so encoding does not alter them and they can be compared directly
    // after reading.
    a.Samples = {32766, -32768, -2, 4};
    const Bytes sound = Written(a);
    // The data element comes last, so its header starts 8 bytes before the samples: 44 - 8 - 8 =
    // 28.
    const std::size_t data = sound.size() - 8 - 2 * a.Samples.size();
    ASSERT_EQ(TagGetId(sound.data() + data), AUDIODATA);
    // An overrun by half a sample, by four whole samples, and by far more than the element holds.
    for (std::uint32_t by : {1u, 8u, 4096u}) {
        SCOPED_TRACE(by);
        // The buffer ends where the element does: a read of the samples by
        // their stated length would leave it.
        Bytes bytes = sound;
        // Just the length of the data grows, for example from 16 to 17. The outer length stays
        // right and is the limit the reader has to go by.
        TagStoreU32(bytes.data() + data + 4, TagGetLength(sound.data() + data) + by);
        // The report is not passed to ReadTag, yet it receives what the read notes, so it has to
        // exist before the call. A new one per round keeps the count at one.
        TLoadReport report(TLoadReport::File);
        VAudio back;
        ASSERT_TRUE(back.ReadTag(bytes.data()));
        EXPECT_EQ(back.Samples, a.Samples);
        EXPECT_EQ(back.SampleRate, 8000);
        // The data is told, for its value may be wrong; nothing else is.
        ASSERT_EQ(report.Parts().size(), 1u);
        EXPECT_EQ(report.Parts()[0].Tag, AUDIODATA);
        EXPECT_FALSE(report.Parts()[0].Mended);
    }
}
