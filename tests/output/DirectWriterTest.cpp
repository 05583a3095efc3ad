// Appending straight to the disk: every byte in its place across stages and
// a last part shorter than a block, the file's pages kept out of the
// system's cache, and what the writer meets when the file cannot be written.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "output/DirectWriter.h"
#include "platform/base/Stream.h"
#include "tests/output/CachedPages.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"

namespace {

constexpr std::size_t Stage = VDirectWriter::StageBytes;

// Bytes that differ from piece to piece and from place to place.
std::string Piece(std::size_t size, int seed)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = char((i * 131 + std::size_t(seed) * 7919) >> 3);
    return bytes;
}

}  // namespace

// Pieces of every size (a byte, a stage, more than a stage, ending on a
// stage's end and inside a block): the file holds them in order, writes of
// the caller's own follow, and only the last block and what the caller
// wrote itself went through the cache.
TEST(DirectWriter, WritesEveryByteInOrderPastTheCache)
{
    TempDir dir;
    if (!WritesBypassTheCache(dir)) GTEST_SKIP() << "the file system takes no direct writes past its cache";
    const std::string name = dir.File("out.bin");
    std::string expected;
    {
        TFileStream stream(name, fmCreate);
        VDirectWriter writer(stream);
        ASSERT_TRUE(writer.Started());
        const std::size_t sizes[] = {224, 1, 4095, Stage, Stage + 3 * 4096 + 7, 1, Stage - 16616, 12345, 3};
        int seed = 0;
        for (const std::size_t size : sizes) {
            const std::string piece = Piece(size, ++seed);
            ASSERT_TRUE(writer.Append(piece.data(), piece.size())) << size;
            expected += piece;
        }
        ASSERT_EQ((expected.size() - 12348) % Stage, 0u) << "one piece ends on a stage's end";
        ASSERT_TRUE(writer.Finish());
        EXPECT_EQ(writer.Error(), 0);
        EXPECT_FALSE(writer.Started());
        EXPECT_FALSE(writer.Append("x", 1)) << "after Finish";
        // The stream writes through the cache again, anywhere.
        stream.SetPosition(5);
        ASSERT_EQ(stream.Write("HEADER", 6), 6);
        expected.replace(5, 6, "HEADER");
    }
    ASSERT_GT(expected.size(), 3 * Stage);
    EXPECT_LT(CachedPages(name), 8) << "of " << expected.size() / 4096;
    EXPECT_EQ(dir.Read("out.bin"), expected);
}

// A stream that already holds bytes, and a file that takes no direct
// writes, are left to ordinary writes; a file the system lets grow only so
// far fails with the system's reason, at the latest when finished; a writer
// given up while a stage is on its way waits for it and leaves.
TEST(DirectWriter, LeavesWhatItCannotWriteToTheCaller)
{
    TempDir dir;
    if (!DirectWritesWork(dir)) GTEST_SKIP() << "the file system takes no direct writes";
    {
        TFileStream stream(dir.File("full.bin"), fmCreate);
        ASSERT_EQ(stream.Write("old", 3), 3);
        VDirectWriter writer(stream);
        EXPECT_FALSE(writer.Started());
        EXPECT_FALSE(writer.Append("x", 1));
        EXPECT_FALSE(writer.Finish());
        stream.SetPosition(3);
        EXPECT_EQ(stream.Write("er", 2), 2) << "the stream still writes anywhere";
    }
    EXPECT_EQ(dir.Read("full.bin"), "older");
    {
        TFileStream device("/dev/full", fmOpenWrite);
        VDirectWriter writer(device);
        EXPECT_FALSE(writer.Started());
    }

    const std::string piece = Piece(Stage / 2 + 1, 1);
    {
        TFileStream stream(dir.File("limited.bin"), fmCreate);
        VDirectWriter writer(stream);
        ASSERT_TRUE(writer.Started());
        bool appended = true, finished = false;
        {
            const FileSizeLimit limit(6 << 20);
            for (int i = 0; i < 6 && appended; ++i) appended = writer.Append(piece.data(), piece.size());
            finished = appended && writer.Finish();
        }
        EXPECT_FALSE(finished);
        EXPECT_EQ(writer.Error(), EFBIG);
        EXPECT_FALSE(writer.Append(piece.data(), 1)) << "after a failure";
    }
    {
        TFileStream stream(dir.File("given-up.bin"), fmCreate);
        VDirectWriter writer(stream);
        ASSERT_TRUE(writer.Started());
        for (int i = 0; i < 5; ++i) ASSERT_TRUE(writer.Append(piece.data(), piece.size()));
    }
}
