/*
 * Checks reading, writing and searching of tagged elements on a stream: a big-endian 32-bit tag, a
 * big-endian 32-bit length that counts its own 8 header bytes, then the content. Hand-built bytes
 * in memory streams are the usual input, and two faulty stream types play a full disk and a
 * failing device. Failures are expected back as null, 0 or false, not as exceptions. In a file the
 * 8-byte signature precedes the first element, so it has to be read first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/tags/TagStream.h"
#include "platform/base/Exception.h"
#include "tests/support/TempDir.h"

namespace {

using Bytes = std::vector<byte>;

// Rewinds after filling, because Write leaves the position behind the last byte and a read from
// there would find nothing.
TMemoryStream StreamOf(const Bytes& bytes)
{
    TMemoryStream m;
    m.Write(bytes.data(), int(bytes.size()));
    m.SetPosition(0);
    return m;
}

// A memory stream that takes at most `limit` bytes in all, as a full disk would.
class LimitedStream : public TMemoryStream {
public:
    explicit LimitedStream(int limit) : limit_(limit) {}
    int Write(const void* buffer, int count) override
    {
        int n = std::min(count, limit_);
        // The allowance shrinks with each write: with a limit of 11, a 12-byte write takes 11
        // bytes and returns 11, and later writes take 0.
        limit_ -= n;
        return TMemoryStream::Write(buffer, n);
    }

private:
    int limit_;
};

// A stream whose reads fail with the framework's stream error.
class BrokenStream : public TMemoryStream {
public:
    int Read(void*, int) override { throw EStreamError("Stream read error"); }
    int Write(const void*, int) override { throw EStreamError("Stream write error"); }
};

}  // namespace

TEST(TagStream, Signature)
{
    // The version returned is not the digit in the text: QM3 gives 3, QM2 gives 1 and QM5 gives 2.
    // Lower case, an unlisted digit or fewer than 8 bytes gives 0.
    struct Case {
        std::string bytes;
        int version;
    } cases[] = {
        {"BRAQ QM3", 3}, {"BRAQ QM2", 1}, {"BRAQ QM5", 2},          {"BRAQ QM4", 0},
        {"BRAQ QM", 0},  {"", 0},         {"BRAQ QM3 and more", 3}, {"braq qm3", 0},
    };
    for (const Case& c : cases) {
        TMemoryStream m;
        m.Write(c.bytes.data(), int(c.bytes.size()));
        m.SetPosition(0);
        EXPECT_EQ(ReadProjectSignature(&m), c.version) << c.bytes;
        // The reader consumes up to 8 bytes whether or not they match, so after a good signature
        // the position is at the first element.
        EXPECT_EQ(m.Position(), std::min<std::int64_t>(8, std::int64_t(c.bytes.size())));
    }
    EXPECT_EQ(ReadProjectSignature(nullptr), 0);
    BrokenStream broken;
    EXPECT_EQ(ReadProjectSignature(&broken), 0);
    EXPECT_TRUE(BytesEqual("abc", "abd", 2));
    EXPECT_FALSE(BytesEqual("abc", "abd", 3));
    EXPECT_TRUE(BytesEqual(nullptr, nullptr, 0));
}

TEST(TagStream, ReadsWholeElementsInTurn)
{
    // The first length, 20, is 8 header bytes plus the 12-byte child, so the second element starts
    // at offset 20.
    Bytes bytes{0x81, 0,    0,    0,    0, 0,  0, 20, 0x01, 0x01,
                0x01, 0x00, 0,    0,    0, 12, 0, 0,  0,    2,  // RECORD{RI_TYPE 2}
                0x01, 0x02, 0x03, 0x04, 0, 0,  0, 8};           // header only
    TMemoryStream m = StreamOf(bytes);
    byte* first = ReadTagFromStream(&m);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Bytes(first, first + 20), Bytes(bytes.begin(), bytes.begin() + 20));
    byte* second = ReadTagFromStream(&m);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Bytes(second, second + 8), Bytes(bytes.begin() + 20, bytes.end()));
    EXPECT_EQ(ReadTagFromStream(&m), nullptr);
    // The caller owns each buffer returned and gives it back with TagFree.
    TagFree(first);
    TagFree(second);
}

TEST(TagStream, RejectsBadLengths)
{
    // Bytes 4 to 7 hold the length. With 12 bytes in the stream, 24 runs past the end, and 7 would
    // not even cover the element's own header.
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"length past the end", {0x81, 0, 0, 0, 0, 0, 0, 24, 1, 2, 3, 4}},
        {"length of 4 GB", {0x81, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4}},
        {"length below 8", {0x81, 0, 0, 0, 0, 0, 0, 7, 1, 2, 3, 4}},
        {"length 0", {0x81, 0, 0, 0, 0, 0, 0, 0}},
        {"header cut", {0x81, 0, 0, 0, 0, 0, 0}},
        {"empty stream", {}},
    };
    for (const Case& c : cases) {
        TMemoryStream m = StreamOf(c.bytes);
        EXPECT_EQ(ReadTagFromStream(&m), nullptr) << c.what;  // and nothing leaks
    }
    EXPECT_EQ(ReadTagFromStream(nullptr), nullptr);
    BrokenStream broken;
    EXPECT_EQ(ReadTagFromStream(&broken), nullptr);
}

TEST(TagStream, WriteReportsShortWrites)
{
    const Bytes element{0x01, 0x01, 0x01, 0x00, 0, 0, 0, 12, 0, 0, 0, 2};
    TMemoryStream m;
    EXPECT_EQ(WriteTagToStream(&m, element.data()), 12u);
    EXPECT_EQ(m.Bytes(), element);

    // One byte short of 12: the result is 0, not the 11 bytes that did go out, so a caller has one
    // value to test for failure.
    LimitedStream partial(11);
    EXPECT_EQ(WriteTagToStream(&partial, element.data()), 0u);
    BrokenStream broken;
    EXPECT_EQ(WriteTagToStream(&broken, element.data()), 0u);
    // The Linux device /dev/full refuses written data with a no-space error, which exercises the
    // failure path of a real file.
    TFileStream full("/dev/full", fmOpenWrite);
    EXPECT_EQ(WriteTagToStream(&full, element.data()), 0u);
    EXPECT_EQ(WriteTagToStream(nullptr, element.data()), 0u);
    EXPECT_EQ(WriteTagToStream(&m, nullptr), 0u);
    const Bytes tooShort{0x01, 0x01, 0x01, 0x00, 0, 0, 0, 4};
    EXPECT_EQ(WriteTagToStream(&m, tooShort.data()), 0u);
}

TEST(TagStream, FileRoundTrip)
{
    TempDir dir;
    const Bytes element{0x81, 0, 0, 0, 0, 0, 0, 20, 0x01, 0x01, 0x01, 0x00, 0, 0, 0, 12, 0, 0, 0, 2};
    {
        TFileStream f(dir.File("p.bin"), fmCreate);
        ASSERT_EQ(f.Write(ProjectSignature, 8), 8);
        ASSERT_EQ(WriteTagToStream(&f, element.data()), 20u);
    }
    TFileStream f(dir.File("p.bin"), fmOpenRead);
    EXPECT_EQ(ReadProjectSignature(&f), 3);
    byte* read = ReadTagFromStream(&f);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(Bytes(read, read + 20), element);
    TagFree(read);
}

TEST(TagStream, SeekFindsTheNextElementOfARunPastDamage)
{
    // RECORD (0x81000000) with RECORDINFO (0x81010000) as its first child,
    // 24 bytes, its length field set by each case.
    struct Case {
        const char* what;
        std::size_t at;  // where the element starts
        std::uint32_t length;
        bool found;
    };
    const std::size_t piece = 1 << 20;
    // With a child of 16 bytes, 24 is the smallest length that holds it: 8 + 16. Offset 4096 - 3
    // splits the tag between two pieces and 1 MiB - 5 splits the length field, which a search that
    // treats each piece alone would miss.
    const Case cases[] = {
        {"near the start", 9, 24, true},
        {"across the first small piece's end", 4096 - 3, 24, true},
        {"in the third piece", 3 * 4096, 24, true},
        {"across the first piece's end", piece - 5, 24, true},
        {"in the second piece", piece + 301, 24, true},
        {"length past the end", 40, 0x7FFFFFF0u, false},
        {"length below its first child", 40, 8, false},
    };
    for (const Case& c : cases) {
        std::vector<byte> bytes(piece + 400, 0x81);  // no element starts in these
        byte* e = bytes.data() + c.at;
        TagStoreU32(e, 0x81000000u);
        TagStoreU32(e + 4, c.length);
        TagStoreU32(e + 8, 0x81010000u);
        TagStoreU32(e + 12, 16);
        TMemoryStream stream;
        stream.Write(bytes.data(), int(bytes.size()));
        EXPECT_EQ(SeekElementInStream(&stream, 1, 0x81000000u, 0x81010000u), c.found) << c.what;
        // A hit leaves the stream at the element's first byte, ready for ReadTagFromStream; a miss
        // leaves it at the end.
        EXPECT_EQ(stream.Position(), c.found ? std::int64_t(c.at) : std::int64_t(bytes.size())) << c.what;
    }
    // A search reads about what it passes over, not a large window each
    // time: a load that meets many damaged items in a row stays linear.
    class CountingStream : public TMemoryStream {
    public:
        int Read(void* buffer, int count) override
        {
            const int n = TMemoryStream::Read(buffer, count);
            read += n;
            return n;
        }
        std::int64_t read = 0;
    };
    std::vector<byte> run(4 << 20, 0x81);
    for (std::size_t at = 0; at + 24 <= run.size(); at += 100) {
        TagStoreU32(run.data() + at, 0x81000000u);
        TagStoreU32(run.data() + at + 4, 24);
        TagStoreU32(run.data() + at + 8, 0x81010000u);
        TagStoreU32(run.data() + at + 12, 16);
    }
    CountingStream counting;
    counting.Write(run.data(), int(run.size()));
    // From offset 1 the next element is at 100, from 101 at 200, so each of the 1000 searches
    // moves on 99 bytes.
    for (std::int64_t from = 1; from < 100 * 1000; from += 100) {
        ASSERT_TRUE(SeekElementInStream(&counting, from, 0x81000000u, 0x81010000u));
        ASSERT_EQ(counting.Position(), from + 99);
    }
    // This allows 8 KiB a search on average; reading 1 MiB each time would come to about 1 GB.
    EXPECT_LT(counting.read, 1000 * 8192);

    TMemoryStream empty;
    EXPECT_FALSE(SeekElementInStream(&empty, 0, 0x81000000u, 0x81010000u));
    EXPECT_FALSE(SeekElementInStream(nullptr, 0, 0x81000000u, 0x81010000u));
}

TEST(TagStream, SeekLetsTheCallerInBetweenPiecesOfALongSearch)
{
    // 8 MiB without an element: the search reads it in pieces of at most
    // 1 MiB and hears the caller after each, so a load can let events run.
    std::vector<byte> bytes(8 << 20, 0x81);
    TMemoryStream stream;
    stream.Write(bytes.data(), int(bytes.size()));
    std::int64_t last = 0, most = 0;
    int calls = 0;
    EXPECT_FALSE(SeekElementInStream(&stream, 0, 0x81000000u, 0x81010000u, [&] {
        most = std::max(most, stream.Position() - last);
        last = stream.Position();
        ++calls;
    }));
    EXPECT_GE(calls, 8);
    EXPECT_LE(most, (1 << 20) + 12);
    // The last call must come within a piece of the end, or the tail would be searched without the
    // caller being heard.
    EXPECT_GE(last, std::int64_t(bytes.size()) - (1 << 20) - 12);
}
