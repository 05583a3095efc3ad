#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/base/Exception.h"
#include "platform/base/Files.h"
#include "platform/base/Stream.h"
#include "tests/support/SystemReads.h"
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

namespace {

// Bytes that differ from their neighbours, so a piece read from the wrong
// place shows.
std::string Pattern(std::size_t n, int seed = 0)
{
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = char((i * 7 + i / 251 + std::size_t(seed)) & 0xFF);
    return s;
}

std::string ReadPiece(TStream& stream, int count)
{
    std::string piece(std::size_t(count), '\0');
    piece.resize(std::size_t(std::max(0, stream.Read(piece.data(), count))));
    return piece;
}

}  // namespace

// Reads of every size from every kind of place give the file's bytes and
// move the position by what they gave: within the read-ahead, across its
// end, from a place it no longer holds, as large as it or larger, and past
// the end of the file; and reading a file in small pieces calls the system
// once per read-ahead.
TEST(Stream, FileStreamReadsGiveTheFilesBytes)
{
    constexpr int A = TFileStream::ReadAhead;
    const std::string bytes = Pattern(3 * std::size_t(A) + 123);
    const auto size = std::int64_t(bytes.size());
    TempDir dir;
    dir.Write("f.bin", bytes);
    TFileStream f(dir.File("f.bin"), fmOpenRead);
    EXPECT_EQ(f.Size(), size);
    struct Case {
        std::int64_t seekTo;  // -1: read on from where the last read ended
        int count;
    } cases[] = {
        {0, 8},     {-1, 100},       {-1, A - 200},  {-1, 300},        {-1, A},       {-1, 1},
        {10, 5},    {5, A + 77},     {2 * A - 3, 7}, {-1, 2 * A},      {size - 4, 4}, {size - 4, 100},
        {size, 10}, {size + 10, 10}, {A - 1, 2},     {0, 3 * A + 123}, {A, 0},
    };
    std::int64_t at = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.seekTo) + " + " + std::to_string(c.count));
        if (c.seekTo >= 0) {
            ASSERT_EQ(f.Seek(c.seekTo, soFromBeginning), c.seekTo);
            at = c.seekTo;
        }
        const std::int64_t expected = std::max<std::int64_t>(0, std::min<std::int64_t>(c.count, size - at));
        const std::string got = ReadPiece(f, c.count);
        ASSERT_EQ(std::int64_t(got.size()), expected);
        EXPECT_TRUE(got == bytes.substr(std::size_t(std::min(at, size)), std::size_t(expected)));
        at += expected;
        EXPECT_EQ(f.Position(), at);
        EXPECT_EQ(f.Size(), size);
        EXPECT_EQ(f.Remaining(), size - at);
    }

    // Small pieces read on one after another cost the system a read per
    // ReadAhead bytes, and asking for the position and size none at all.
    f.SetPosition(0);
    const long before = SystemReadCalls();
    ASSERT_GE(before, 0);
    for (std::int64_t piece = 0; piece < size / 8; ++piece) {
        ASSERT_EQ(f.Remaining(), size - 8 * piece);
        ASSERT_EQ(ReadPiece(f, 8), bytes.substr(std::size_t(8 * piece), 8));
    }
    EXPECT_LE(SystemReadCalls() - before, size / TFileStream::ReadAhead + 3);
}

// The position and size a file stream keeps stay those of the file across
// writes, reads and seeks on it, reads of what was just written, and a
// file that another program grows or cuts meanwhile: a read never gives
// more than it asked for nor stops short of what is there.
TEST(Stream, FileStreamKeepsPositionAndSizeAcrossChanges)
{
    TempDir dir;
    const std::string name = dir.File("f.bin");
    dir.Write("f.bin", Pattern(100));
    TFileStream f(name, fmOpenReadWrite);
    EXPECT_EQ(f.Size(), 100);
    EXPECT_EQ(f.Position(), 0);
    EXPECT_EQ(ReadPiece(f, 10), Pattern(100).substr(0, 10));

    // A write where the read-ahead holds the old bytes: read back, the new ones.
    f.SetPosition(50);
    EXPECT_EQ(f.Write("XYZ", 3), 3);
    EXPECT_EQ(f.Position(), 53);
    f.SetPosition(49);
    EXPECT_EQ(ReadPiece(f, 5), Pattern(100).substr(49, 1) + "XYZ" + Pattern(100).substr(53, 1));
    EXPECT_EQ(f.Seek(-5, soFromEnd), 95);
    EXPECT_EQ(ReadPiece(f, 10).size(), 5u);
    EXPECT_EQ(f.Remaining(), 0);
    // Writes past the end grow the file.
    EXPECT_EQ(f.Write("0123456789", 10), 10);
    EXPECT_EQ(f.Size(), 110);
    EXPECT_EQ(f.Seek(5, soFromCurrent), 115);
    EXPECT_EQ(f.Write("!", 1), 1);
    EXPECT_EQ(f.Size(), 116);
    EXPECT_EQ(f.Seek(-1, soFromBeginning), -1);
    EXPECT_EQ(f.Seek(-200, soFromCurrent), -1);
    EXPECT_EQ(f.Position(), 116);
    EXPECT_EQ(FileSize(name), 116);
    f.SetPosition(108);
    EXPECT_EQ(ReadPiece(f, 8), std::string("89\0\0\0\0\0!", 8));

    // Grown by another program: read on past the size known, or ask for
    // the end.
    const int other = ::open(name.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::write(other, "abcdefghij", 10), 10);
    EXPECT_EQ(ReadPiece(f, 100), "abcdefghij");
    EXPECT_EQ(f.Position(), 126);
    EXPECT_EQ(f.Size(), 126);
    EXPECT_EQ(f.Remaining(), 0);
    ASSERT_EQ(::write(other, "klmno", 5), 5);
    EXPECT_EQ(f.Seek(0, soFromEnd), 131);
    EXPECT_EQ(f.Size(), 131);

    // Cut by another program: a read meets the new end and stops there,
    // and the size follows it.
    ASSERT_EQ(::ftruncate(other, 60), 0);
    f.SetPosition(200);
    EXPECT_EQ(ReadPiece(f, 10), "");
    f.SetPosition(40);
    EXPECT_EQ(ReadPiece(f, 100).size(), 20u);
    EXPECT_EQ(f.Position(), 60);
    EXPECT_EQ(f.Size(), 60);
    EXPECT_EQ(f.Remaining(), 0);
    // Cut below what the read-ahead holds: a read gives at most what it
    // asked for, and the end is found again.
    f.SetPosition(0);
    EXPECT_EQ(ReadPiece(f, 10).size(), 10u);
    ASSERT_EQ(::ftruncate(other, 5), 0);
    EXPECT_LE(ReadPiece(f, 10).size(), 10u);
    EXPECT_EQ(f.Seek(0, soFromEnd), 5);
    EXPECT_EQ(f.Remaining(), 0);
    f.SetPosition(0);
    EXPECT_GE(f.Remaining(), 0);
    EXPECT_EQ(ReadPiece(f, 200).size(), 5u);
    ::close(other);

    // A new file starts empty whatever was there.
    TFileStream created(name, fmCreate);
    EXPECT_EQ(created.Size(), 0);
    EXPECT_EQ(ReadPiece(created, 10), "");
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

TEST(Files, AReadOnlyTargetIsNeverReplaced)
{
    TempDir dir;
    dir.Write("p.vpr", "old");
    const std::string name = dir.File("p.vpr");
    ASSERT_EQ(::chmod(name.c_str(), 0444), 0);
    EXPECT_TRUE(IsReadOnlyFile(name));
    EXPECT_FALSE(WriteFileReplacing(name, "new"));
    TSaveTempFile temp(name);
    const std::string tempName = temp.Name();
    ASSERT_FALSE(tempName.empty());
    EXPECT_FALSE(temp.Commit(name));
    EXPECT_FALSE(FileExists(tempName));
    EXPECT_EQ(dir.Read("p.vpr"), "old");
    struct stat st {};
    ASSERT_EQ(::stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    ASSERT_EQ(::chmod(name.c_str(), 0644), 0);
    EXPECT_FALSE(IsReadOnlyFile(name));
    EXPECT_FALSE(IsReadOnlyFile(dir.File("none.vpr")));
    EXPECT_TRUE(WriteFileReplacing(name, "new"));
}

TEST(Files, SaveTemporariesNoRunningProgramOwnsGoAtTheNextSave)
{
    TempDir dir;
    const std::string target = dir.File("p.vpr");
    struct Orphan {
        const char* name;
        const char* bytes;
        bool held, removed;
    };
    // Whatever their age: a killed save's file goes at once.
    const Orphan orphans[] = {
        {"p.vpr.quirn-save-a1B2c3", "partial", false, true},
        {"p.vpr.quirn-save-empty1", "", false, true},
        {"p.vpr.quirn-save-open12", "partial", true, false},  // still open somewhere
        {"q.vpr.quirn-save-a1B2c3", "partial", false, false},  // another project's
        {"p.vpr.quirn-save-toolong", "partial", false, false},  // not a name we make
        {"p.vpr.tmpa1B2c3", "partial", false, false},
    };
    std::vector<int> held;
    for (const Orphan& o : orphans) {
        dir.Write(o.name, o.bytes);
        if (o.held) held.push_back(::open(dir.File(o.name).c_str(), O_RDONLY));
    }
    {
        TSaveTempFile temp(target);
        ASSERT_EQ(temp.Name().substr(0, target.size() + 12), target + ".quirn-save-");
        EXPECT_EQ(temp.Name().size(), target.size() + 18);
        for (const Orphan& o : orphans) EXPECT_EQ(FileExists(dir.File(o.name)), !o.removed) << o.name;
        // A second save of the same file leaves the first one's alone.
        TSaveTempFile second(target);
        EXPECT_TRUE(FileExists(temp.Name()));
        EXPECT_NE(second.Name(), temp.Name());
    }
    for (int fd : held) ::close(fd);
}

TEST(Files, TheTemporaryOfAKilledSaveGoesAtTheNextSave)
{
    TempDir dir;
    const std::string target = dir.File("p.vpr");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // A save in another process, killed in the middle of writing.
    const pid_t writer = ::fork();
    if (writer == 0) {
        TSaveTempFile temp(target);
        const int fd = ::open(temp.Name().c_str(), O_WRONLY);
        const bool wrote = fd >= 0 && ::write(fd, "partial", 7) == 7;
        const char done = wrote ? '1' : '0';
        if (::write(ready[1], &done, 1) != 1) ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    ASSERT_GT(writer, 0);
    ::close(ready[1]);
    char done = 0;
    ASSERT_EQ(::read(ready[0], &done, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(done, '1');
    auto temporaries = [&] {
        int count = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
            count += e.path().filename().string().find(".quirn-save-") != std::string::npos;
        return count;
    };
    // While the writer runs, another save leaves its temporary alone.
    EXPECT_TRUE(WriteFileReplacing(target, "one"));
    EXPECT_EQ(temporaries(), 1);
    ::kill(writer, SIGKILL);
    ASSERT_EQ(::waitpid(writer, nullptr, 0), writer);
    EXPECT_TRUE(WriteFileReplacing(target, "two"));
    EXPECT_EQ(temporaries(), 0);
    EXPECT_EQ(dir.Read("p.vpr"), "two");
}

// A sysfs attribute gives its size as a page and delivers a few bytes: the
// read ends early as it does for a file cut while it is read.
constexpr char kShortFile[] = "/sys/devices/system/cpu/online";

TEST(Files, WholeFileReadFailsWhenFewerBytesThanItsSizeArrive)
{
    TempDir dir;
    dir.Write("image.bin", std::string(5000, 'x'));
    std::string data = "before";
    ASSERT_TRUE(ReadFileToString(dir.File("image.bin"), data));
    EXPECT_EQ(data, std::string(5000, 'x'));
    EXPECT_FALSE(ReadFileToString(dir.File("image.bin"), data, 4999));
    EXPECT_FALSE(ReadFileToString(dir.File("missing.bin"), data));

    if (FileSize(kShortFile) <= 0) GTEST_SKIP() << kShortFile << " is not there";
    data = "before";
    EXPECT_FALSE(ReadFileToString(kShortFile, data));
    EXPECT_EQ(data, "before");
}

TEST(Files, WholeFileReadDoesNotWaitForAFifosWriter)
{
    TempDir dir;
    const std::string fifo = dir.File("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string data;
    auto read = std::async(std::launch::async, [&] { return ReadFileToString(fifo, data); });
    const bool returned = read.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    if (!returned) ::close(::open(fifo.c_str(), O_WRONLY));  // lets a waiting open return
    EXPECT_TRUE(returned);
    EXPECT_FALSE(read.get());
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

namespace {

std::vector<std::string> SaveTemporariesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().filename().string().find(SiblingTempMarker) != std::string::npos)
            names.push_back(e.path().filename().string());
    return names;
}

}  // namespace

// Names up to the file system's limit of 255 bytes save like short ones:
// the temporary's name is cut to fit and stays one the sweep recognises.
TEST(Files, SavesOfNamesUpToTheLimitUseTemporariesThatFit)
{
    TempDir dir;
    const std::string accents = "\xC5\x82\xC3\xB3\xC5\xBC";  // three 2-byte characters
    const std::string names[] = {
        std::string(237, 'a'),  // the longest that takes the whole name
        std::string(238, 'b'),
        std::string(240, 'c'),
        std::string(250, 'd') + ".vpr",
        std::string(226, 'e') + accents + std::string(20, 'f'),  // a cut that falls inside a character
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name.size());
        const std::string target = dir.File(name);
        dir.Write(name, "old");
        EXPECT_TRUE(WriteFileReplacing(target, "new")) << SystemErrorText(errno);
        EXPECT_EQ(dir.Read(name), "new");
        EXPECT_TRUE(SaveTemporariesIn(dir.Path()).empty());

        const std::string prefix = SaveTempPrefix(name, 255);
        EXPECT_LE(prefix.size() + 6, 255u);
        EXPECT_EQ(prefix.substr(prefix.size() - 12), SiblingTempMarker);
        if (name.size() > 237) {
            // Cut at a character's start, marked by the whole name's hash.
            EXPECT_EQ(prefix.find('~'), prefix.size() - 21);
            EXPECT_EQ(name.compare(0, prefix.size() - 21, prefix, 0, prefix.size() - 21), 0);
            EXPECT_NE((static_cast<unsigned char>(name[prefix.size() - 21]) & 0xC0), 0x80u);
        } else {
            EXPECT_EQ(prefix, name + SiblingTempMarker);
        }

        // A killed save's temporary of this name goes at the next save; one
        // of another long name with the same start stays.
        std::string other = name;
        other.back() = other.back() == 'x' ? 'y' : 'x';
        const std::string orphan = prefix + "a1B2c3";
        const std::string stranger = SaveTempPrefix(other, 255) + "a1B2c3";
        ASSERT_NE(orphan, stranger);
        dir.Write(orphan, "partial");
        dir.Write(stranger, "partial");
        TSaveTempFile temp(target);
        ASSERT_FALSE(temp.Name().empty()) << SystemErrorText(temp.Error());
        EXPECT_EQ(temp.Name().compare(0, dir.Path().size() + prefix.size(), dir.Path() + prefix), 0);
        EXPECT_FALSE(FileExists(dir.File(orphan)));
        EXPECT_TRUE(FileExists(dir.File(stranger)));
        DeleteFile(dir.File(stranger));
    }
}

TEST(Files, FailedSavesTellTheSystemsReason)
{
    TempDir dir;
    errno = 0;
    EXPECT_FALSE(WriteFileReplacing(dir.File("none/p.vpr"), "x"));
    EXPECT_EQ(errno, ENOENT);
    TSaveTempFile missing(dir.File("none/p.vpr"));
    EXPECT_TRUE(missing.Name().empty());
    EXPECT_EQ(missing.Error(), ENOENT);
    EXPECT_EQ(SystemErrorText(ENOENT), "No such file or directory");
    EXPECT_EQ(SystemErrorText(0), "");

    // A name longer than any the file system takes.
    const std::string tooLong = dir.File(std::string(256, 'n'));
    EXPECT_FALSE(WriteFileReplacing(tooLong, "x"));
    EXPECT_EQ(errno, ENAMETOOLONG);

    dir.Write("p.vpr", "old");
    ASSERT_EQ(::chmod(dir.File("p.vpr").c_str(), 0444), 0);
    EXPECT_FALSE(WriteFileReplacing(dir.File("p.vpr"), "new"));
    EXPECT_EQ(errno, EACCES);
}

// A save through a symbolic link writes the file the link names, in that
// file's folder, with that file's permissions; the link stays a link.
TEST(Files, SavesThroughASymbolicLinkReplaceTheFileItNames)
{
    TempDir dir;
    ForceDirectories(dir.File("real"));
    ForceDirectories(dir.File("links"));
    dir.Write("real/p.vpr", "old");
    ASSERT_EQ(::chmod(dir.File("real/p.vpr").c_str(), 0640), 0);
    // A relative link to a link in another folder.
    ASSERT_EQ(::symlink(dir.File("real/p.vpr").c_str(), dir.File("links/first.vpr").c_str()), 0);
    ASSERT_EQ(::symlink("first.vpr", dir.File("links/p.vpr").c_str()), 0);
    const std::string link = dir.File("links/p.vpr");
    EXPECT_EQ(SaveTargetOf(link), dir.File("real/p.vpr"));

    {
        TSaveTempFile temp(link);
        ASSERT_FALSE(temp.Name().empty());
        EXPECT_EQ(ExtractFilePath(temp.Name()), dir.File("real/"));
        EXPECT_EQ(ExtractFileName(temp.Name()).rfind("p.vpr.quirn-save-", 0), 0u);
    }
    EXPECT_TRUE(WriteFileReplacing(link, "new"));
    struct stat st {};
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(::lstat(dir.File("links/first.vpr").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(dir.Read("real/p.vpr"), "new");
    ASSERT_EQ(::stat(dir.File("real/p.vpr").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_TRUE(SaveTemporariesIn(dir.File("real")).empty());
    EXPECT_TRUE(SaveTemporariesIn(dir.File("links")).empty());

    // A link to a file not made yet: the save makes it there.
    ASSERT_EQ(::symlink("../real/new.vpr", dir.File("links/new.vpr").c_str()), 0);
    EXPECT_TRUE(WriteFileReplacing(dir.File("links/new.vpr"), "made"));
    EXPECT_EQ(dir.Read("real/new.vpr"), "made");
    ASSERT_EQ(::lstat(dir.File("links/new.vpr").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));

    // Links that name each other are not replaced.
    ASSERT_EQ(::symlink("b.vpr", dir.File("links/a.vpr").c_str()), 0);
    ASSERT_EQ(::symlink("a.vpr", dir.File("links/b.vpr").c_str()), 0);
    EXPECT_FALSE(WriteFileReplacing(dir.File("links/a.vpr"), "x"));
    EXPECT_EQ(errno, ELOOP);
    ASSERT_EQ(::lstat(dir.File("links/a.vpr").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}
