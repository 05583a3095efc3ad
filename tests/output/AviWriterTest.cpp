// The AVI writer byte by byte, its refusals, the size limit and the safety
// of the file it replaces.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdint>
#include <filesystem>
#include <string>

#include <sys/stat.h>

#include "output/AviWriter.h"
#include "output/DibSection.h"
#include "output/VideoCompressors.h"
#include "platform/base/Files.h"
#include "platform/gfx/Bitmap.h"
#include "tests/output/CachedPages.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestApplication.h"

namespace {

std::uint32_t U32(const std::string& b, std::size_t at)
{
    return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8 |
           std::uint32_t(std::uint8_t(b[at + 2])) << 16 | std::uint32_t(std::uint8_t(b[at + 3])) << 24;
}
std::uint16_t U16(const std::string& b, std::size_t at)
{
    return std::uint16_t(std::uint8_t(b[at]) | std::uint8_t(b[at + 1]) << 8);
}

std::string ReadAll(const std::string& name)
{
    std::string data;
    EXPECT_TRUE(ReadFileToString(name, data)) << name;
    return data;
}

// Files left in the folder besides the ones expected.
int FileCount(const TempDir& dir)
{
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path())) ++n;
    return n;
}

}  // namespace

// Two frames of 4 x 2: every header field the players read, the frame
// rows bottom up in BGR, and the index of key frames.
TEST(AviWriter, WritesTheBytesOfATwoFrameUncompressedFile)
{
    TempDir dir;
    const std::string name = dir.File("two.avi");
    TBitmap bitmap(4, 2);
    bitmap.ScanLine(0)[0] = 0xFF0000;  // top-left red
    bitmap.ScanLine(1)[3] = 0x0000FF;  // bottom-right blue
    VDibSection frame(4, 2);
    frame.Assign(bitmap);

    VAviCreator avi;
    ASSERT_TRUE(avi.Open(name, 16667));
    ASSERT_TRUE(avi.SetFormat(&frame, nullptr));
    ASSERT_TRUE(avi.AddFrame(&frame));
    ASSERT_TRUE(avi.AddFrame(&frame));
    ASSERT_TRUE(avi.Close());

    const std::string b = ReadAll(name);
    ASSERT_EQ(b.size(), 224u + 2 * (8 + 24) + 8 + 2 * 16);
    EXPECT_EQ(b.substr(0, 4), "RIFF");
    EXPECT_EQ(U32(b, 4), b.size() - 8);
    EXPECT_EQ(b.substr(8, 4), "AVI ");
    EXPECT_EQ(b.substr(12, 4) + b.substr(20, 4), "LISThdrl");
    EXPECT_EQ(U32(b, 16), 192u);
    // avih
    EXPECT_EQ(b.substr(24, 4), "avih");
    EXPECT_EQ(U32(b, 28), 56u);
    EXPECT_EQ(U32(b, 32), 16667u);  // microseconds per frame
    EXPECT_EQ(U32(b, 44), 0x10u);   // has an index
    EXPECT_EQ(U32(b, 48), 2u);      // frames
    EXPECT_EQ(U32(b, 56), 1u);      // streams
    EXPECT_EQ(U32(b, 60), 24u);     // suggested buffer
    EXPECT_EQ(U32(b, 64), 4u);
    EXPECT_EQ(U32(b, 68), 2u);
    // strh
    EXPECT_EQ(b.substr(88, 4) + b.substr(96, 4), "LISTstrl");
    EXPECT_EQ(b.substr(100, 4), "strh");
    EXPECT_EQ(b.substr(108, 4), "vids");
    EXPECT_EQ(b.substr(112, 4), "DIB ");
    EXPECT_EQ(U32(b, 128), 16667u);    // scale
    EXPECT_EQ(U32(b, 132), 1000000u);  // rate
    EXPECT_EQ(U32(b, 140), 2u);        // length
    EXPECT_EQ(U16(b, 156), 0);
    EXPECT_EQ(U16(b, 158), 0);
    EXPECT_EQ(U16(b, 160), 4);
    EXPECT_EQ(U16(b, 162), 2);
    // strf: BITMAPINFOHEADER
    EXPECT_EQ(b.substr(164, 4), "strf");
    EXPECT_EQ(U32(b, 168), 40u);
    EXPECT_EQ(U32(b, 172), 40u);
    EXPECT_EQ(U32(b, 176), 4u);
    EXPECT_EQ(U32(b, 180), 2u);
    EXPECT_EQ(U16(b, 184), 1);
    EXPECT_EQ(U16(b, 186), 24);
    EXPECT_EQ(U32(b, 188), 0u);   // BI_RGB
    EXPECT_EQ(U32(b, 192), 24u);  // two rows of 12 bytes
    // movi and the first frame: the bottom row first.
    EXPECT_EQ(b.substr(212, 4) + b.substr(220, 4), "LISTmovi");
    EXPECT_EQ(U32(b, 216), 4u + 2 * 32);
    EXPECT_EQ(b.substr(224, 4), "00db");
    EXPECT_EQ(U32(b, 228), 24u);
    EXPECT_EQ(b.substr(232 + 9, 3), std::string("\xFF\x00\x00", 3));   // bottom-right blue (BGR)
    EXPECT_EQ(b.substr(232 + 12, 3), std::string("\x00\x00\xFF", 3));  // top-left red
    // idx1: key frames, offsets from the "movi" code.
    const std::size_t idx = 224 + 2 * 32;
    EXPECT_EQ(b.substr(idx, 4), "idx1");
    EXPECT_EQ(U32(b, idx + 4), 32u);
    for (int i = 0; i < 2; ++i) {
        const std::size_t e = idx + 8 + 16 * std::size_t(i);
        EXPECT_EQ(b.substr(e, 4), "00db");
        EXPECT_EQ(U32(b, e + 4), 0x10u);
        EXPECT_EQ(U32(b, e + 8), 4u + 32 * std::uint32_t(i));
        EXPECT_EQ(U32(b, e + 12), 24u);
    }
}

// Rows are padded to whole 32-bit words: 3 pixels of 3 bytes take 12.
TEST(AviWriter, PadsRowsToFourBytes)
{
    TempDir dir;
    VDibSection frame(3, 2);
    EXPECT_EQ(frame.RowBytes(), 12u);
    EXPECT_EQ(frame.ImageSize(), 24u);
    EXPECT_EQ(VDibSection(1, 1).RowBytes(), 4u);
    EXPECT_EQ(VDibSection(4, 1, 32).RowBytes(), 16u);
    VAviCreator avi;
    ASSERT_TRUE(avi.Open(dir.File("odd.avi"), 16667));
    ASSERT_TRUE(avi.SetFormat(&frame, nullptr));
    ASSERT_TRUE(avi.AddFrame(&frame));
    ASSERT_TRUE(avi.Close());
    const std::string b = ReadAll(dir.File("odd.avi"));
    EXPECT_EQ(U32(b, 192), 24u);
    EXPECT_EQ(U32(b, 228), 24u);
}

// Every pixel lands as B, G, R in its place with rows bottom up, for widths
// with each amount of row padding and rows packed sixteen pixels at a time
// with and without a rest; the padding, a 32-bit picture's fourth bytes and
// whatever a smaller bitmap does not cover stay zero.
TEST(AviWriter, PicturesTakeEveryPixelInBgrBottomUp)
{
    for (const int bits : {24, 32})
        for (const int width : {1, 2, 3, 4, 5, 6, 16, 17, 32, 35})
            for (const int covered : {width, width - 1}) {
                SCOPED_TRACE(std::to_string(bits) + " bits, " + std::to_string(covered) + " of " +
                             std::to_string(width));
                const int height = 3;
                TBitmap bitmap(covered, height);
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < covered; ++x)
                        bitmap.ScanLine(y)[x] = 0xFF000000u | std::uint32_t(0x10 * y + x + 1) << 16 |
                                                std::uint32_t(0x80 + x) << 8 | std::uint32_t(0xA0 + y);
                VDibSection frame(width, height, bits);
                frame.Assign(bitmap);
                const std::size_t step = std::size_t(bits / 8);
                for (int y = 0; y < height; ++y) {
                    const std::uint8_t* row = frame.Bits() + std::size_t(height - 1 - y) * frame.RowBytes();
                    for (std::size_t i = 0; i < frame.RowBytes(); ++i) {
                        const int x = int(i / step), byte = int(i % step);
                        int want = 0;
                        if (x < covered && byte < 3)
                            want = byte == 0 ? 0xA0 + y : byte == 1 ? 0x80 + x : 0x10 * y + x + 1;
                        ASSERT_EQ(row[i], want) << "row " << y << " byte " << i;
                    }
                }
            }
}

// A video of several times the bytes the writer sends on to the disk at a
// time keeps every frame whole and in its place.
TEST(AviWriter, ALargeVideoKeepsEveryFrame)
{
    TempDir dir;
    constexpr int Side = 1024, Frames = 7;  // 3 MB a frame
    TBitmap bitmap(Side, Side);
    VDibSection frame(Side, Side);
    VAviCreator avi;
    ASSERT_TRUE(avi.Open(dir.File("large.avi"), 40000));
    ASSERT_TRUE(avi.SetFormat(&frame, nullptr));
    for (int i = 0; i < Frames; ++i) {
        for (int y = 0; y < Side; ++y)
            for (int x = 0; x < Side; ++x)
                bitmap.ScanLine(y)[x] = std::uint32_t(0x10101 * (i + 1)) ^ std::uint32_t(x + y);
        frame.Assign(bitmap);
        ASSERT_TRUE(avi.AddFrame(&frame));
    }
    ASSERT_TRUE(avi.Close());
    const std::string b = ReadAll(dir.File("large.avi"));
    const std::size_t image = std::size_t(Side) * Side * 3;
    ASSERT_EQ(b.size(), 224 + Frames * (8 + image) + 8 + Frames * 16);
    for (int i = 0; i < Frames; ++i) {
        const std::size_t at = 224 + std::size_t(i) * (8 + image);
        EXPECT_EQ(b.substr(at, 4), "00db");
        EXPECT_EQ(U32(b, at + 4), image);
        // The bottom row comes first: its first pixel and the top row's last.
        const auto pixel = [&](int x, int y) { return std::uint32_t(0x10101 * (i + 1)) ^ std::uint32_t(x + y); };
        const auto* p = reinterpret_cast<const std::uint8_t*>(b.data() + at + 8);
        EXPECT_EQ(p[0] | p[1] << 8 | p[2] << 16, pixel(0, Side - 1) & 0xFFFFFF) << i;
        const std::uint8_t* last = p + image - 3;
        EXPECT_EQ(last[0] | last[1] << 8 | last[2] << 16, pixel(Side - 1, 0) & 0xFFFFFF) << i;
    }
}

TEST(AviWriter, RefusesWhatItCannotWrite)
{
    TempDir dir;
    VDibSection good(8, 6), wide(32, 2, 32), empty(0, 6), other(8, 5);
    {
        VAviCreator avi;
        EXPECT_FALSE(avi.SetFormat(&good, nullptr)) << "no file open";
        EXPECT_FALSE(avi.AddFrame(&good));
        EXPECT_FALSE(avi.Open("", 16667));
        EXPECT_FALSE(avi.Open(dir.File("missing/folder.avi"), 16667));
        EXPECT_FALSE(avi.Open(dir.File("a.avi"), 0));
    }
    VAviCreator avi;
    ASSERT_TRUE(avi.Open(dir.File("a.avi"), 16667));
    EXPECT_FALSE(avi.AddFrame(&good)) << "before the format";
    EXPECT_FALSE(avi.SetFormat(nullptr, nullptr));
    EXPECT_FALSE(avi.SetFormat(&wide, nullptr)) << "32-bit";
    EXPECT_FALSE(avi.SetFormat(&empty, nullptr));
    ASSERT_TRUE(avi.SetFormat(&good, nullptr));
    EXPECT_FALSE(avi.SetFormat(&good, nullptr)) << "a second time";
    EXPECT_FALSE(avi.AddFrame(&other)) << "another size";
    EXPECT_FALSE(avi.AddFrame(nullptr));
    EXPECT_TRUE(avi.AddFrame(&good));
    EXPECT_EQ(avi.FrameCount(), 1);
}

// The target is replaced only by a finished file: a file given up (or one
// whose writer goes without Close) leaves the old one and no remains.
TEST(AviWriter, AnExistingFileSurvivesAnExportGivenUp)
{
    TempDir dir;
    const std::string name = dir.File("keep.avi");
    dir.Write("keep.avi", "old video");
    VDibSection frame(8, 6);
    {
        VAviCreator avi;
        ASSERT_TRUE(avi.Open(name, 16667));
        ASSERT_TRUE(avi.SetFormat(&frame, nullptr));
        ASSERT_TRUE(avi.AddFrame(&frame));
        avi.Discard();
        EXPECT_EQ(ReadAll(name), "old video");
        ASSERT_TRUE(avi.Open(name, 16667));
        ASSERT_TRUE(avi.SetFormat(&frame, nullptr));
    }
    EXPECT_EQ(ReadAll(name), "old video");
    EXPECT_EQ(FileCount(dir), 1);

    VAviCreator avi;
    ASSERT_TRUE(avi.Open(name, 16667));
    EXPECT_FALSE(avi.Close()) << "a file without format is no video";
    EXPECT_EQ(ReadAll(name), "old video");
    ASSERT_TRUE(avi.Open(name, 16667));
    ASSERT_TRUE(avi.SetFormat(&frame, nullptr));
    ASSERT_TRUE(avi.AddFrame(&frame));
    ASSERT_TRUE(avi.Close());
    EXPECT_EQ(ReadAll(name).substr(0, 4), "RIFF");
    EXPECT_EQ(FileCount(dir), 1);
}

// A long video goes to the disk past the system's cache: once written, the
// cache holds no more of it than its first and last pages, however many
// frames it has; a long export given up on the way leaves the old file and
// nothing else.
TEST(AviWriter, ALongVideoGoesPastTheCache)
{
    TempDir dir;
    if (!WritesBypassTheCache(dir)) GTEST_SKIP() << "the file system takes no direct writes past its cache";
    constexpr int Width = 640, Height = 480, Frames = 24;  // 22 MB
    TBitmap bitmap(Width, Height);
    VDibSection frame(Width, Height);
    const auto paint = [&](int i) {
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) bitmap.ScanLine(y)[x] = std::uint32_t(0x10307 * (i + 1) + x * 3 + y);
        frame.Assign(bitmap);
    };
    const std::string name = dir.File("long.avi");
    VAviCreator avi;
    ASSERT_TRUE(avi.Open(name, 40000));
    ASSERT_TRUE(avi.SetFormat(&frame, nullptr));
    for (int i = 0; i < Frames; ++i) {
        paint(i);
        ASSERT_TRUE(avi.AddFrame(&frame)) << i;
    }
    ASSERT_TRUE(avi.Close());
    const std::int64_t size = FileSize(name);
    ASSERT_EQ(std::uint64_t(size), VAviCreator::UncompressedFileSize(Width, Height, Frames));
    EXPECT_LE(CachedPages(name), 4) << "of " << size / 4096;
    // Every frame's every byte.
    const std::string b = ReadAll(name);
    for (int i = 0; i < Frames; ++i) {
        paint(i);
        const std::size_t at = 224 + std::size_t(i) * (8 + frame.ImageSize());
        EXPECT_EQ(b.substr(at, 4), "00db");
        EXPECT_EQ(b.compare(at + 8, frame.ImageSize(), reinterpret_cast<const char*>(frame.Bits()), frame.ImageSize()),
                  0)
            << i;
    }

    ASSERT_TRUE(avi.Open(name, 40000));
    ASSERT_TRUE(avi.SetFormat(&frame, nullptr));
    for (int i = 0; i < Frames / 2; ++i) ASSERT_TRUE(avi.AddFrame(&frame));
    avi.Discard();
    EXPECT_EQ(ReadAll(name), b);
    EXPECT_EQ(FileCount(dir), 1);
}

// A file never grows past its limit: the frame that would pass it is
// refused and what was written stays a valid file.
TEST(AviWriter, RefusesTheFrameThatWouldPassTheSizeLimit)
{
    TempDir dir;
    VDibSection frame(4, 2);  // 24 bytes: 8 + 24 + 16 per frame
    const std::uint64_t limit = VAviCreator::HeaderSize + 8 + 3 * 48;
    VAviCreator avi(limit);
    ASSERT_TRUE(avi.Open(dir.File("limit.avi"), 16667));
    ASSERT_TRUE(avi.SetFormat(&frame, nullptr));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(avi.AddFrame(&frame)) << i;
    EXPECT_FALSE(avi.AddFrame(&frame));
    ASSERT_TRUE(avi.Close());
    EXPECT_EQ(FileSize(dir.File("limit.avi")), std::int64_t(limit));

    // The whole uncompressed file, known before writing.
    EXPECT_EQ(VAviCreator::UncompressedFileSize(4, 2, 3), limit);
    EXPECT_LE(VAviCreator::UncompressedFileSize(2560, 1920, 72), VAviCreator::MaxFileSize);
    EXPECT_GT(VAviCreator::UncompressedFileSize(2560, 1920, 73), VAviCreator::MaxFileSize);
    EXPECT_EQ(VAviCreator::UncompressedFileSize(2560, 1920, INT64_MAX), UINT64_MAX);
}

// An uncompressed video's space is set aside on the disk before its frames
// are written, the file keeping the size of what is written: the same bytes
// as without, also for a video that ends before the frames reserved.
TEST(AviWriter, SetsAsideTheSpaceOfAnUncompressedVideo)
{
    TempDir dir;
    TBitmap bitmap(64, 48);
    VDibSection frame(64, 48);
    const auto write = [&](const std::string& name, int reserve, int frames) {
        VAviCreator avi(VAviCreator::UncompressedFileSize(64, 48, 6));
        EXPECT_TRUE(avi.Open(dir.File(name), 16667));
        EXPECT_FALSE(avi.TryReserveFrames(reserve)) << "before the format";
        EXPECT_TRUE(avi.SetFormat(&frame, nullptr));
        EXPECT_FALSE(avi.TryReserveFrames(7)) << "past the writer's limit";
        if (reserve > 0) {
            if (!avi.TryReserveFrames(reserve)) return false;
            // The temporary beside the target holds the space, not yet the
            // size: at most the headers, which may still wait in memory for
            // a whole block to write.
            for (const auto& e : std::filesystem::directory_iterator(dir.Path())) {
                if (e.path().filename().string().find(SiblingTempMarker) == std::string::npos) continue;
                struct stat st {};
                EXPECT_EQ(::stat(e.path().c_str(), &st), 0);
                EXPECT_LE(st.st_size, std::int64_t(VAviCreator::HeaderSize));
                EXPECT_GE(std::uint64_t(st.st_blocks) * 512, VAviCreator::UncompressedFileSize(64, 48, reserve));
            }
        }
        for (int i = 0; i < frames; ++i) {
            for (int y = 0; y < 48; ++y)
                for (int x = 0; x < 64; ++x) bitmap.ScanLine(y)[x] = std::uint32_t(0x30507 * (i + 1) + x * y);
            frame.Assign(bitmap);
            EXPECT_TRUE(avi.AddFrame(&frame));
        }
        EXPECT_TRUE(avi.Close());
        return true;
    };
    if (!write("reserved.avi", 5, 5)) GTEST_SKIP() << "the file system sets no space aside";
    write("plain.avi", 0, 5);
    EXPECT_EQ(ReadAll(dir.File("reserved.avi")), ReadAll(dir.File("plain.avi")));
    EXPECT_EQ(FileSize(dir.File("reserved.avi")), std::int64_t(VAviCreator::UncompressedFileSize(64, 48, 5)));
    write("short.avi", 5, 3);
    write("plain-short.avi", 0, 3);
    EXPECT_EQ(ReadAll(dir.File("short.avi")), ReadAll(dir.File("plain-short.avi")));
    EXPECT_EQ(FileSize(dir.File("short.avi")), std::int64_t(VAviCreator::UncompressedFileSize(64, 48, 3)));
}

// Motion-JPEG frames are "00dc" chunks of JPEG pictures that decode back
// into the picture; a repeated picture is the same chunk again.
TEST(AviWriter, WritesMotionJpegFrames)
{
    TestApplication();
    TempDir dir;
    VVideoCompressorList list;
    ASSERT_EQ(list.Build(), 2);
    EXPECT_EQ(FourCCText(list.GetItem(0)->Handler), "DIB ");
    EXPECT_EQ(list.GetItem(0)->Flags & VIDCF_QUALITY, 0u);
    VVideoCompressor* mjpg = list.GetItem(1);
    ASSERT_TRUE(mjpg);
    EXPECT_EQ(FourCCText(mjpg->Handler), "MJPG");
    EXPECT_NE(mjpg->Flags & VIDCF_QUALITY, 0u);
    EXPECT_EQ(list.GetItem(2), nullptr);
    EXPECT_EQ(list.GetItem(-1), nullptr);
    mjpg->Quality = 90;

    TBitmap bitmap(32, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) bitmap.ScanLine(y)[x] = y < 8 ? 0xE02020 : 0x2020E0;
    VDibSection frame(32, 16);
    frame.Assign(bitmap);
    VAviCreator avi;
    ASSERT_TRUE(avi.Open(dir.File("m.avi"), 16667));
    ASSERT_TRUE(avi.SetFormat(&frame, mjpg));
    EXPECT_FALSE(avi.TryReserveFrames(2)) << "its size is not known";
    ASSERT_TRUE(avi.AddFrame(&frame));
    ASSERT_TRUE(avi.AddFrame(&frame));
    ASSERT_TRUE(avi.Close());

    const std::string b = ReadAll(dir.File("m.avi"));
    EXPECT_EQ(b.substr(112, 4), "MJPG");
    EXPECT_EQ(U32(b, 148), 9000u);  // quality on the 0..10000 scale
    EXPECT_EQ(b.substr(188, 4), "MJPG");
    EXPECT_EQ(b.substr(224, 4), "00dc");
    const std::uint32_t size = U32(b, 228);
    const std::string jpeg = b.substr(232, size);
    const std::size_t second = 232 + size + (size & 1);
    EXPECT_EQ(b.substr(second, 4), "00dc");
    EXPECT_EQ(b.substr(second + 8, size), jpeg);
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(reinterpret_cast<const uchar*>(jpeg.data()), int(jpeg.size()), "JPEG"));
    ASSERT_EQ(decoded.size(), QSize(32, 16));
    const QColor top = decoded.pixelColor(16, 2), bottom = decoded.pixelColor(16, 13);
    EXPECT_GT(top.red(), 180);
    EXPECT_LT(top.blue(), 80);
    EXPECT_GT(bottom.blue(), 180);
    EXPECT_LT(bottom.red(), 80);
}
