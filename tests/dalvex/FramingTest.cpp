// Both wire formats: checksum, what a send puts on the wire, and how the
// receiver cuts messages out of a stream however it is split.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "dalvex/Errors.h"
#include "dalvex/Framing.h"
#include "platform/base/Clock.h"

using namespace dalvex;
using Bytes = std::vector<std::uint8_t>;

namespace {

Bytes B(std::initializer_list<int> values)
{
    Bytes out;
    for (int v : values) out.push_back(std::uint8_t(v));
    return out;
}

// Joins the parts without separators, so a stream built from frames has each head directly behind
// the previous trailer.
Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The string's terminator is not included, so "abc" gives three bytes.
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A transport that keeps every write; it can take fewer bytes than offered
// and fail at a chosen write.
class RecordingTransport : public Transport {
public:
    // Needed by the interface only. It reports success with no bytes.
    int Read(std::uint8_t*, std::size_t, std::size_t* count) override
    {
        *count = 0;
        return DVX_OK;
    }
    int Write(const std::uint8_t* data, std::size_t size, std::size_t* count) override
    {
        *count = 0;
        // The number of writes recorded so far is the index of this one, so failAt 0 fails the
        // first write, and -1 matches none. A failed write is not recorded.
        if (int(writes.size()) == failAt) return DVX_ERR_CONNECTION_LOST;
        const std::size_t n = std::min(size, takeAtMost);
        // The bytes are copied, so the record does not depend on the sender keeping its buffer
        // unchanged.
        writes.emplace_back(data, data + n);
        *count = n;
        return DVX_OK;
    }
    // Counts the pause and returns at once, which keeps the tests fast and lets them check where
    // pauses happen.
    void AfterWrite() override { ++pauses; }

    // The writes joined together, for tests that care about the bytes and not about how they were
    // cut.
    Bytes Wire() const
    {
        Bytes out;
        for (const Bytes& w : writes) out.insert(out.end(), w.begin(), w.end());
        return out;
    }
    std::vector<std::size_t> Sizes() const
    {
        std::vector<std::size_t> out;
        for (const Bytes& w : writes) out.push_back(w.size());
        return out;
    }

    std::vector<Bytes> writes;
    // No limit by default, so a write takes all that it is offered.
    std::size_t takeAtMost = SIZE_MAX;
    int failAt = -1;
    int pauses = 0;
};

// Frames are built by the sender itself, so the receiver tests rely on SendMessage being right.
// The FramedVectors test checks its output against bytes written out by hand.
Bytes Framed(const Bytes& payload)
{
    RecordingTransport wire;
    EXPECT_EQ(SendMessage(wire, payload.data(), payload.size(), false), 0);
    return wire.Wire();
}

// The total includes the 8-byte head and must be at least 8. The body pattern i * 7 + 1 repeats
// only after 256 bytes, so lost or shifted bytes show up in a comparison.
Bytes RawElement(std::uint32_t tag, std::size_t total)
{
    Bytes e(total);
    for (std::size_t i = 0; i < total; ++i) e[i] = std::uint8_t(i * 7 + 1);
    const std::uint32_t words[2] = {tag, std::uint32_t(total)};
    for (int w = 0; w < 2; ++w)
        for (int i = 0; i < 4; ++i) e[w * 4 + i] = std::uint8_t(words[w] >> (24 - 8 * i));
    // By now the first eight pattern bytes have been overwritten with tag and length, most
    // significant byte first.
    return e;
}

// Feeds a stream in pieces of the given sizes (cycled) and collects every
// message; stops at the first error, which it returns.
struct Feed {
    std::vector<Bytes> messages;
    int error = 0;
};

// Plays the part of the reading thread: ask for room, copy into the receiver's buffer, report the
// count, take out what is complete. With exact set, a read stops at the end of the current head or
// body; without it, a read may run on into later messages.
Feed FeedStream(MessageReceiver& rx, const Bytes& stream, std::vector<std::size_t> pieces, bool exact = true)
{
    Feed out;
    std::size_t pos = 0, piece = 0;
    while (pos < stream.size()) {
        std::size_t room = rx.ReadRoom(pieces[piece++ % pieces.size()], exact);
        // No room while stream bytes are left means that the receiver cannot go on. Without this
        // exit the loop would never end.
        if (room == 0) {
            out.error = -1;
            return out;
        }
        // The last piece may be shorter than the room granted.
        room = std::min(room, stream.size() - pos);
        std::memcpy(rx.ReadPosition(), stream.data() + pos, room);
        pos += room;
        int rc = rx.Received(room);
        // One read can complete several messages, so they are taken out until Next has none ready.
        // This must happen before the next read, because ReadRoom gives 0 while a message is
        // waiting.
        while (rc == 0) {
            // Copied before Next is called, since the message lies in the receiver's buffer, which
            // is used again.
            out.messages.emplace_back(rx.Message(), rx.Message() + rx.MessageLength());
            rc = rx.Next();
        }
        if (rc != kNothingYet) {
            out.error = rc;
            return out;
        }
    }
    return out;
}

}  // namespace

TEST(DalvexChecksum, Vectors)
{
    const Checksum empty = CalcChecksum(nullptr, 0);
    EXPECT_EQ(empty.a, 0);
    EXPECT_EQ(empty.b, 0);
    const Bytes abc = Text("abc");
    const Checksum sum = CalcChecksum(abc.data(), abc.size());
    // The first sum is 0x61 + 0x62 + 0x63 = 0x126, kept as 0x26. The second adds up the running
    // values of the first, 0x61 + 0xC3 + 0x126 = 0x24A, kept as 0x4A.
    EXPECT_EQ(sum.a, 0x26);
    EXPECT_EQ(sum.b, 0x4A);
    EXPECT_TRUE(CompareChecksum(abc.data(), abc.size(), 0x26, 0x4A));
    // The two sums have fixed places and are not interchangeable.
    EXPECT_FALSE(CompareChecksum(abc.data(), abc.size(), 0x4A, 0x26));
    // Both sums wrap modulo 256.
    const Bytes ff(300, 0xFF);
    const Checksum wrapped = CalcChecksum(ff.data(), ff.size());
    EXPECT_EQ(wrapped.a, std::uint8_t(300 * 255));
    // With 300 equal bytes the running sums are 255 times 1, 2, up to 300, which add up to 255 *
    // 300 * 301 / 2.
    EXPECT_EQ(wrapped.b, std::uint8_t(255ull * 300 * 301 / 2));
}

TEST(DalvexFrameHead, PutAndRead)
{
    std::uint8_t head[8];
    PutFrameHeader(head, 0x01020304);
    EXPECT_EQ(Bytes(head, head + 8), B({0xFF, 0xFF, 0, 0, 1, 2, 3, 4}));
    EXPECT_TRUE(IsFrameHeader(head, 8));
    // The four marker bytes are enough to recognise a head, but reading the length takes all
    // eight.
    EXPECT_TRUE(IsFrameHeader(head, 4));
    EXPECT_FALSE(IsFrameHeader(head, 3));
    EXPECT_FALSE(IsFrameHeader(nullptr, 8));
    EXPECT_EQ(GetFrameLength(head, 8), 0x01020304u);
    EXPECT_EQ(GetFrameLength(head, 7), 0u);
    EXPECT_EQ(GetFrameLength(nullptr, 8), 0u);
    head[1] = 0xFE;
    EXPECT_FALSE(IsFrameHeader(head, 8));
}

TEST(DalvexFrameHead, ChecksumOfAFrameInABuffer)
{
    Bytes frame = Framed(Text("abc"));
    EXPECT_TRUE(CheckFrameChecksum(frame.data(), frame.size()));
    // Head 8 + payload 3 puts the checksum at indexes 11 and 12, so 13 bytes are enough to verify
    // it.
    EXPECT_TRUE(CheckFrameChecksum(frame.data(), 13));   // trailer padding not needed
    EXPECT_FALSE(CheckFrameChecksum(frame.data(), 12));  // checksum B missing
    // Index 9 is the second payload byte, which changes the computed sums while the stored ones
    // stay as they were.
    frame[9] ^= 1;
    EXPECT_FALSE(CheckFrameChecksum(frame.data(), frame.size()));
    // A length that runs past the bytes held, or wraps, is no frame.
    Bytes huge = B({0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0});
    EXPECT_FALSE(CheckFrameChecksum(huge.data(), huge.size()));
}

TEST(DalvexSend, FramedVectors)
{
    // An empty payload still gives a full head and trailer, 16 bytes, with both sums 0.
    EXPECT_EQ(Framed({}), B({0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Framed(Text("abc")), B({0xFF, 0xFF, 0, 0, 0, 0, 0, 3, 'a', 'b', 'c', 0x26, 0x4A, 0, 0, 0, 0, 0, 0}));

    // Head, payload in pieces of 512, trailer; a pause after each write.
    RecordingTransport wire;
    const Bytes payload(1100, 0x5A);
    EXPECT_EQ(SendMessage(wire, payload.data(), payload.size(), false), 0);
    // The payload of 1100 is cut into 512 + 512 + 76, between 8 bytes of head and 8 of trailer.
    EXPECT_EQ(wire.Sizes(), (std::vector<std::size_t>{8, 512, 512, 76, 8}));
    EXPECT_EQ(wire.pauses, 5);
    const Bytes sent = wire.Wire();
    // 1100 is 0x044C, and the length field counts the payload only, without head or trailer.
    EXPECT_EQ(Bytes(sent.begin(), sent.begin() + 8), B({0xFF, 0xFF, 0, 0, 0, 0, 0x04, 0x4C}));
    EXPECT_EQ(Bytes(sent.begin() + 8, sent.end() - 8), payload);
}

TEST(DalvexSend, RawHeadAloneThenPiecesOf512)
{
    const Bytes element = RawElement(0xF0100000, 1200);
    RecordingTransport wire;
    EXPECT_EQ(SendMessage(wire, element.data(), element.size(), true), 0);
    // The head is the element's own first 8 bytes, so 1192 remain: 512 + 512 + 168.
    EXPECT_EQ(wire.Sizes(), (std::vector<std::size_t>{8, 512, 512, 168}));
    // Raw mode adds nothing, so the wire carries exactly the element.
    EXPECT_EQ(wire.Wire(), element);
    EXPECT_EQ(wire.pauses, 3);  // none after the head

    // Shorter than a head: pieces only.
    RecordingTransport shortWire;
    const Bytes five = B({1, 2, 3, 4, 5});
    EXPECT_EQ(SendMessage(shortWire, five.data(), five.size(), true), 0);
    EXPECT_EQ(shortWire.Sizes(), (std::vector<std::size_t>{5}));

    RecordingTransport emptyWire;
    EXPECT_EQ(SendMessage(emptyWire, nullptr, 0, true), 0);
    EXPECT_TRUE(emptyWire.writes.empty());
}

TEST(DalvexSend, ShortWritesContinueWhereTheTransportStopped)
{
    const Bytes element = RawElement(0x80000000, 700);
    for (bool raw : {true, false}) {
        RecordingTransport wire;
        // Below the piece size of 512, so a full piece is taken only in part.
        wire.takeAtMost = 300;
        EXPECT_EQ(SendMessage(wire, element.data(), element.size(), raw), 0);
        const Bytes sent = wire.Wire();
        if (raw) {
            EXPECT_EQ(sent, element);
            // After the head 692 bytes remain. The first piece offers 512 and 300 are taken; the
            // next is cut afresh from the 392 left, 300 are taken again, and 92 go last. Sending
            // the rest of the first piece on its own would have given a write of 212.
            EXPECT_EQ(wire.Sizes(), (std::vector<std::size_t>{8, 300, 300, 92}));
        } else {
            EXPECT_EQ(sent, Framed(element));
        }
    }
}

TEST(DalvexSend, NothingMoreAfterAnError)
{
    const Bytes payload(2000, 1);
    // The frame takes six writes: head, pieces of 512, 512, 512 and 464, trailer. Index 0
    // therefore fails the head, 1 and 2 fail payload pieces, and 5 fails the trailer.
    for (int failAt : {0, 1, 2, 5}) {
        RecordingTransport wire;
        wire.failAt = failAt;
        EXPECT_EQ(SendMessage(wire, payload.data(), payload.size(), false), DVX_ERR_CONNECTION_LOST);
        // As many writes are recorded as came before the failing one, so nothing was sent after
        // it.
        EXPECT_EQ(int(wire.writes.size()), failAt);
    }
}

TEST(DalvexSend, ATransportThatTakesNothingTimesOut)
{
    class FullTransport : public RecordingTransport {
    public:
        int Write(const std::uint8_t*, std::size_t, std::size_t* count) override
        {
            *count = 0;
            ++calls;
            // Time passes only here, so the timeout is reached through the number of calls and
            // without real waiting.
            clock.Advance(100);
            return DVX_OK;
        }
        ManualClock clock;
        int calls = 0;
    } wire;
    // The clock source is shared by the whole program. It must be put back before wire goes out of
    // scope, because the clock is a member of it.
    SetClockSource(&wire.clock);
    const Bytes payload(10, 1);
    EXPECT_EQ(SendMessage(wire, payload.data(), payload.size(), false), DVX_ERR_TIMEOUT);
    SetClockSource(nullptr);
    // At 100 a call, six to eight calls put the timeout between about 600 and 800 on the clock.
    // The range leaves some freedom in when the sender looks at the time.
    EXPECT_GE(wire.calls, 6);
    EXPECT_LE(wire.calls, 8);
}

TEST(DalvexReceive, FramedMessagesWholeAndSplitEveryWay)
{
    const Bytes a = Text("abc");
    const Bytes b(3000, 0xFF);  // all FF: looks like a head prefix everywhere
    const Bytes c{};
    const Bytes stream = Concat({Framed(a), Framed(b), Framed(c)});
    std::vector<std::uint8_t> buffer(kReceiveBufferSize);
    // Sizes of 1, 3 and 7 split heads and trailers at changing places, while 16384 offers more
    // than the whole stream. With {2, 5, 1} the size changes from read to read.
    for (auto pieces : std::vector<std::vector<std::size_t>>{{1}, {3}, {7}, {16384}, {2, 5, 1}}) {
        for (bool exact : {true, false}) {
            // A new receiver for each run, on a buffer that still holds the last run's bytes, so
            // leftovers must not be taken for input.
            MessageReceiver rx(buffer.data(), buffer.size(), false);
            const Feed feed = FeedStream(rx, stream, pieces, exact);
            EXPECT_EQ(feed.error, 0);
            ASSERT_EQ(feed.messages.size(), 3u);
            EXPECT_EQ(feed.messages[0], a);
            EXPECT_EQ(feed.messages[1], b);
            EXPECT_EQ(feed.messages[2], c);
        }
    }
}

TEST(DalvexReceive, FramedHeadFoundAtAnyOffset)
{
    const Bytes a = Text("hello");
    std::vector<std::uint8_t> buffer(4096);
    // Garbage of every length before the head, including partial heads
    // (FF, FF FF, FF FF 00) that turn out not to be one.
    const Bytes junk = B({0x12, 0xFF, 0x00, 0xFF, 0xFF, 0x01, 0xFF, 0xFF, 0x00, 0x07, 0x55, 0xFF, 0xFF, 0xFF});
    // From n = 12 on, the garbage ends in one to three FF bytes right before the real head. The
    // search must then settle on the last two FF of the run, not on the first two.
    for (std::size_t n = 0; n <= junk.size(); ++n) {
        const Bytes stream = Concat({Bytes(junk.begin(), junk.begin() + n), Framed(a)});
        for (auto pieces : std::vector<std::vector<std::size_t>>{{1}, {8}, {64}}) {
            MessageReceiver rx(buffer.data(), buffer.size(), false);
            // Pieces of 64 are read greedily, so garbage and frame, at most 14 + 21 bytes, arrive
            // in a single read. The smaller pieces use exact reads.
            const Feed feed = FeedStream(rx, stream, pieces, pieces[0] != 64);
            EXPECT_EQ(feed.error, 0) << n;
            ASSERT_EQ(feed.messages.size(), 1u) << n;
            EXPECT_EQ(feed.messages[0], a);
        }
    }
}

TEST(DalvexReceive, HeadSplitAcrossEmptyReadsIsKept)
{
    // Three bytes of the head, then reads that bring nothing, then the rest.
    const Bytes element = RawElement(0xF0100000, 10);
    std::vector<std::uint8_t> buffer(64);
    MessageReceiver rx(buffer.data(), buffer.size(), true);
    std::memcpy(rx.ReadPosition(), element.data(), 3);
    EXPECT_EQ(rx.Received(3), kNothingYet);
    EXPECT_FALSE(rx.InBody());
    EXPECT_EQ(rx.Received(0), kNothingYet);
    EXPECT_EQ(rx.Received(0), kNothingYet);
    // Three of the eight head bytes are in, so an exact read may take 5 and no byte of the body.
    EXPECT_EQ(rx.ReadRoom(16384, true), 5u);
    std::memcpy(rx.ReadPosition(), element.data() + 3, 5);
    EXPECT_EQ(rx.Received(5), kNothingYet);
    EXPECT_TRUE(rx.InBody());
    EXPECT_EQ(rx.Total(), 10u);
    // The length of 10 includes the head, which leaves 2 bytes.
    EXPECT_EQ(rx.ReadRoom(16384, true), 2u);
    std::memcpy(rx.ReadPosition(), element.data() + 8, 2);
    ASSERT_EQ(rx.Received(2), 0);
    EXPECT_EQ(Bytes(rx.Message(), rx.Message() + rx.MessageLength()), element);
    EXPECT_EQ(rx.ReadRoom(16384, true), 0u);  // until the message is taken
    // Next gives up the message just read. With nothing behind it in the buffer, the fill level
    // goes back to 0.
    EXPECT_EQ(rx.Next(), kNothingYet);
    EXPECT_EQ(rx.Fill(), 0u);
}

TEST(DalvexReceive, RawMessagesAreWholeElements)
{
    const Bytes e1 = RawElement(0xF0100000, 10);
    const Bytes e2 = RawElement(0x70100100, 8);  // a head alone is a message
    // Larger than the biggest read of 65536, so this element needs more than one read in each of
    // the runs.
    const Bytes e3 = RawElement(0x80000000, 70000);
    const Bytes stream = Concat({e1, e2, e3, e1});
    std::vector<std::uint8_t> buffer(kReceiveBufferSize);
    // A greedy read of 65536 brings e1, e2 and the start of e3 together, so two messages are
    // handed out while the third is still incomplete.
    for (auto pieces : std::vector<std::vector<std::size_t>>{{1, 9}, {16384}, {65536}}) {
        MessageReceiver rx(buffer.data(), buffer.size(), true);
        const Feed feed = FeedStream(rx, stream, pieces, pieces[0] != 65536);
        EXPECT_EQ(feed.error, 0);
        ASSERT_EQ(feed.messages.size(), 4u);
        EXPECT_EQ(feed.messages[0], e1);
        EXPECT_EQ(feed.messages[1], e2);
        EXPECT_EQ(feed.messages[2], e3);
        EXPECT_EQ(feed.messages[3], e1);
    }
}

TEST(DalvexReceive, ImpossibleLengthsAreRefused)
{
    std::vector<std::uint8_t> buffer(kReceiveBufferSize);
    // A raw length counts its head, so it may run from 8 to the buffer's size. A framed length
    // leaves out 16 bytes of head and trailer, so its maximum is the buffer's size less 16. A
    // result of kNothingYet means that the length was accepted and the body is awaited.
    const struct {
        bool raw;
        std::uint32_t length;
        int result;
    } table[] = {
        {true, 0, DVX_ERR_INVALID_BUFFER},
        {true, 7, DVX_ERR_INVALID_BUFFER},
        {true, kReceiveBufferSize + 1, DVX_ERR_INVALID_BUFFER},
        {true, 0xFFFFFFFF, DVX_ERR_INVALID_BUFFER},
        {false, kReceiveBufferSize - 15, DVX_ERR_INVALID_BUFFER},
        {false, 0xFFFFFFF0, DVX_ERR_INVALID_BUFFER},  // + 16 wraps to 0 in 32 bits
        {false, 0xFFFFFFF8, DVX_ERR_INVALID_BUFFER},  // + 16 wraps to 8
        {false, 0xFFFFFFFF, DVX_ERR_INVALID_BUFFER},
        {true, 8, 0},
        {true, kReceiveBufferSize, kNothingYet},
        {false, kReceiveBufferSize - 16, kNothingYet},
    };
    for (const auto& row : table) {
        MessageReceiver rx(buffer.data(), buffer.size(), row.raw);
        const Bytes head = row.raw ? B({0x70, 0x10, 0x01, 0x00}) : B({0xFF, 0xFF, 0, 0});
        std::memcpy(rx.ReadPosition(), head.data(), 4);
        // The length goes in most significant byte first. Written straight to the read position,
        // as a real read would do.
        for (int i = 0; i < 4; ++i) rx.ReadPosition()[4 + i] = std::uint8_t(row.length >> (24 - 8 * i));
        // The verdict comes as soon as the head is in, before any body byte is read.
        EXPECT_EQ(rx.Received(8), row.result) << row.raw << " " << row.length;
        if (row.result == DVX_ERR_INVALID_BUFFER) {
            // Failed for good: no more room, same answer.
            EXPECT_EQ(rx.ReadRoom(65536, false), 0u);
            EXPECT_EQ(rx.Received(0), DVX_ERR_INVALID_BUFFER);
            EXPECT_EQ(rx.Next(), DVX_ERR_INVALID_BUFFER);
        }
    }
}

TEST(DalvexReceive, LargestMessagesFillTheBufferExactly)
{
    std::vector<std::uint8_t> buffer(kReceiveBufferSize);
    for (bool raw : {true, false}) {
        Bytes stream;
        if (raw) {
            stream = RawElement(0x80000000, kReceiveBufferSize);
        } else {
            // Head and trailer bring this payload to exactly the buffer's size.
            stream = Framed(Bytes(kReceiveBufferSize - 16, 0x33));
        }
        MessageReceiver rx(buffer.data(), buffer.size(), raw);
        const Feed feed = FeedStream(rx, stream, {65536}, false);
        EXPECT_EQ(feed.error, 0);
        ASSERT_EQ(feed.messages.size(), 1u);
        EXPECT_EQ(feed.messages[0].size(), raw ? kReceiveBufferSize : kReceiveBufferSize - 16);
    }
}

TEST(DalvexReceive, ReadsNeverReachPastTheBuffer)
{
    // Greedy reads ask for the rest of the buffer at most, also when a
    // message ends near the buffer's end and the next one has begun.
    std::vector<std::uint8_t> buffer(100);
    MessageReceiver rx(buffer.data(), buffer.size(), true);
    EXPECT_EQ(rx.ReadRoom(65536, false), 100u);
    // The first element ends at 96 of 100, so a greedy read also brings 4 bytes of the next one,
    // half a head. The second element does not fit behind them and must be moved to the front
    // before it can be completed.
    const Bytes e = RawElement(0x80000000, 96);
    const Bytes stream = Concat({e, e});
    const Feed feed = FeedStream(rx, stream, {65536}, false);
    EXPECT_EQ(feed.error, 0);
    EXPECT_EQ(feed.messages.size(), 2u);
    // A receiver without a usable buffer takes nothing.
    MessageReceiver none(nullptr, 100, true);
    EXPECT_EQ(none.ReadRoom(65536, false), 0u);
    // An error straight away, even with nothing received.
    EXPECT_EQ(none.Received(0), DVX_ERR_INVALID_BUFFER);
}

TEST(DalvexReceive, ChecksumMismatchEndsTheStream)
{
    Bytes frame = Framed(Text("abc"));
    frame[12] ^= 0x01;  // checksum B
    std::vector<std::uint8_t> buffer(256);
    MessageReceiver rx(buffer.data(), buffer.size(), false);
    // The second frame is intact but is never delivered, because a checksum error ends the stream
    // and the receiver does not look for another head.
    const Feed feed = FeedStream(rx, Concat({frame, Framed(Text("x"))}), {4});
    EXPECT_EQ(feed.error, DVX_ERR_CHECKSUM);
    EXPECT_TRUE(feed.messages.empty());

    // The six padding bytes of the trailer are not looked at.
    Bytes padded = Framed(Text("abc"));
    // The trailer starts at index 11 with the two sums, so 15 is one of the padding bytes.
    padded[15] = 0x99;
    MessageReceiver rx2(buffer.data(), buffer.size(), false);
    const Feed ok = FeedStream(rx2, padded, {16384});
    EXPECT_EQ(ok.error, 0);
    EXPECT_EQ(ok.messages.size(), 1u);
}

TEST(DalvexReceive, ModeAppliesFromTheNextHead)
{
    std::vector<std::uint8_t> buffer(256);
    MessageReceiver rx(buffer.data(), buffer.size(), false);
    const Bytes element = RawElement(0x70100100, 12);
    Feed feed = FeedStream(rx, Framed(Text("ab")), {16384});
    ASSERT_EQ(feed.messages.size(), 1u);
    // Switched between messages: the frame has been taken out and the next bytes begin a new head.
    // The same receiver goes on in the other format.
    rx.SetRawMode(true);
    feed = FeedStream(rx, element, {16384});
    ASSERT_EQ(feed.messages.size(), 1u);
    EXPECT_EQ(feed.messages[0], element);
}

namespace {

// One call of the post function, with its arguments kept as they came.
struct Posted {
    std::uint32_t message;
    std::uintptr_t wParam;
    std::intptr_t lParam;
};

struct TestWindow {
    std::mutex lock;
    std::vector<Posted> queue;
    bool accept = true;

    // Static because DvxWindow holds a plain function pointer. The object comes back through
    // target, so the TestWindow must outlive its use there.
    static int Post(void* target, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam)
    {
        auto* self = static_cast<TestWindow*>(target);
        std::lock_guard guard(self->lock);
        // A refusal keeps no record of the buffer's address, so nobody on this side can free it.
        if (!self->accept) return 0;
        self->queue.push_back({message, wParam, lParam});
        return 1;
    }
};

}  // namespace

TEST(DalvexDeliver, CopiesAndPostsTheMessage)
{
    TestWindow window;
    const DvxWindow target{TestWindow::Post, &window};
    const Bytes payload = Text("abc");
    EXPECT_EQ(DeliverMessage(target, 0x404, payload.data(), 3, 3), 0);
    EXPECT_EQ(DeliverMessage(target, 0x404, nullptr, 0, 0), 0);
    ASSERT_EQ(window.queue.size(), 2u);
    EXPECT_EQ(window.queue[0].message, 0x404u);
    EXPECT_EQ(window.queue[0].lParam, 3);
    auto* copy = reinterpret_cast<std::uint8_t*>(window.queue[0].wParam);
    // The receiver of the post gets a copy, so the sender's buffer can be used again at once.
    EXPECT_NE(copy, payload.data());
    EXPECT_EQ(Bytes(copy, copy + 3), payload);
    // An empty message still comes as a buffer of its own.
    EXPECT_NE(window.queue[1].wParam, 0u);
    // Each accepted post hands its buffer over to the window's side, which must release it with
    // DVX_Free, the empty one included.
    for (const Posted& p : window.queue) EXPECT_EQ(DVX_Free(reinterpret_cast<void*>(p.wParam)), 0);

    // A refused post leaves nothing behind (ASan checks the leak).
    window.accept = false;
    // The result is 0 although the window refused, so a caller cannot tell from it that the
    // message was dropped.
    EXPECT_EQ(DeliverMessage(target, 0x404, payload.data(), 3, 3), 0);
}
