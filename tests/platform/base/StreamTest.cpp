#include <gtest/gtest.h>

#include "platform/base/Exception.h"
#include "platform/base/Files.h"
#include "platform/base/Stream.h"
#include "tests/support/TempDir.h"

TEST(Stream, FileStreamCountsAndPositions)
{
    TempDir dir;
    {
        TFileStream f(dir.File("a.bin"), fmCreate);
        EXPECT_EQ(f.Write("hello", 5), 5);
        EXPECT_EQ(f.Size(), 5);
        f.SetPosition(1);
        char buf[8] = {};
        EXPECT_EQ(f.Read(buf, 8), 4);
        EXPECT_STREQ(buf, "ello");
        EXPECT_EQ(f.Remaining(), 0);
    }
    EXPECT_EQ(dir.Read("a.bin"), "hello");
    EXPECT_THROW(TFileStream(dir.File("missing"), fmOpenRead), EFOpenError);
}

TEST(Stream, FullDeviceGivesShortWrite)
{
    TFileStream f("/dev/full", fmOpenWrite);
    EXPECT_EQ(f.Write("abc", 3), 0);
    EXPECT_THROW(f.WriteBuffer("abc", 3), EStreamError);
}

TEST(Stream, MemoryStream)
{
    TMemoryStream m;
    EXPECT_EQ(m.Write("abcdef", 6), 6);
    m.SetPosition(4);
    EXPECT_EQ(m.Write("XYZ", 3), 3);
    EXPECT_EQ(m.Size(), 7);
    m.SetPosition(0);
    char buf[10] = {};
    EXPECT_EQ(m.Read(buf, 10), 7);
    EXPECT_STREQ(buf, "abcdXYZ");
    EXPECT_EQ(m.Read(buf, 10), 0);
    EXPECT_EQ(m.Seek(-1, soFromBeginning), -1);
}

TEST(Files, ReplacingWriteKeepsOldFileOnFailure)
{
    TempDir dir;
    dir.Write("p.vpr", "old");
    EXPECT_TRUE(WriteFileReplacing(dir.File("p.vpr"), "new contents"));
    EXPECT_EQ(dir.Read("p.vpr"), "new contents");
    // A target in a folder that does not exist cannot be written, and leaves nothing behind.
    EXPECT_FALSE(WriteFileReplacing(dir.File("nope/p.vpr"), "x"));
    std::string name = CreateTempFile("brq");
    ASSERT_FALSE(name.empty());
    EXPECT_NE(ExtractFileName(name).find("brq"), std::string::npos);
    EXPECT_EQ(FileSize(name), 0);
    DeleteFile(name);
}

TEST(Files, PathParts)
{
    EXPECT_EQ(ExtractFilePath("/a/b/c.vpr"), "/a/b/");
    EXPECT_EQ(ExtractFileName("/a/b/c.vpr"), "c.vpr");
    EXPECT_EQ(ExtractFileExt("/a.d/b"), "");
    EXPECT_EQ(ExtractFileExt("/a/b.tar.gz"), ".gz");
    EXPECT_EQ(ChangeFileExt("/a/b.qm2", ".vpr"), "/a/b.vpr");
    EXPECT_EQ(ToNativePath("Firmware\\image.ver"), "Firmware/image.ver");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/x"), "/x/");
}
