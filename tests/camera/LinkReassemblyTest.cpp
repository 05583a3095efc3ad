// The two receive paths' reassembly on their own: the TCP stream's element
// boundaries and the UDP head and fragment protocol with its faults.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "camera/TcpStream.h"
#include "camera/UdpReassembly.h"
#include "core/tags/TagElement.h"

namespace {

using Bytes = std::vector<byte>;

// The payload follows from each byte's position and the tag's low byte, so a shifted, missing or
// swapped stretch shows up when elements are compared whole. With tag 0x81180000, byte 8 is 104
// and byte 9 is 117. The length counts the 8 header bytes, so it must be at least 8.
Bytes Element(std::uint32_t tag, std::uint32_t length)
{
    Bytes e(length);
    TagPutHeader(e.data(), int(length), tag, length);
    for (std::uint32_t k = 8; k < length; ++k) e[k] = byte(k * 13 + tag);
    return e;
}

struct TcpFixture {
    VTcpStream stream;
    TcpFixture() { stream.Allocate(); }
    void Add(const Bytes& b)
    {
        // Space has to be reserved for the whole piece before it is copied in, and Added then
        // tells the stream how much really arrived.
        ASSERT_EQ(stream.Reserve(std::uint32_t(b.size())), b.size());
        std::memcpy(stream.Space(), b.data(), b.size());
        stream.Added(std::uint32_t(b.size()));
    }
    // Every complete element now at the front, in order.
    std::vector<Bytes> Take()
    {
        // Peek hands out a pointer into the stream's own buffer, so each element is copied before
        // Consume gives up its bytes. The loop ends at an incomplete element as well as at a bad
        // length, and leaves either where it is.
        std::vector<Bytes> out;
        const byte* e;
        std::uint32_t n;
        while (stream.Peek(&e, &n) == VTcpStream::Next::Element) {
            out.emplace_back(e, e + n);
            stream.Consume(n);
        }
        return out;
    }
};

TEST(TcpStreamTest, SplitAndCoalescedElementsComeWholeAndInOrder)
{
    TcpFixture t;
    // The three make 40 + 24 + 8 = 72 bytes; c is a bare header, the shortest element there can
    // be.
    const Bytes a = Element(0x81180000, 40), b = Element(0x83200000, 24), c = Element(0x0F011010, 8);
    Bytes all = a;
    all.insert(all.end(), b.begin(), b.end());
    all.insert(all.end(), c.begin(), c.end());
    // a whole and 5 bytes of b, then the rest of b and c together.
    t.Add(Bytes(all.begin(), all.begin() + 45));
    auto first = t.Take();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0], a);
    // Five bytes are less than a header, so not even the length of b is known yet; they must stay
    // until the other 19 arrive.
    EXPECT_EQ(t.stream.Count(), 5u);
    t.Add(Bytes(all.begin() + 45, all.end()));
    auto rest = t.Take();
    ASSERT_EQ(rest.size(), 2u);
    EXPECT_EQ(rest[0], b);
    EXPECT_EQ(rest[1], c);
    EXPECT_EQ(t.stream.Count(), 0u);
}

TEST(TcpStreamTest, LengthsOutsideEightToTenMebibytesAreRefused)
{
    // One value just outside each end of the range and one extreme at each end: 0 would never move
    // the stream on, and 0xFFFFFFFF would wrap if a header size were added to it.
    for (std::uint32_t length : {0u, 7u, VTcpStream::BufferSize + 1, 0xFFFFFFFFu}) {
        TcpFixture t;
        Bytes head(8);
        TagPutHeader(head.data(), 8, 0x81180000, 8);
        // The header is first written with a valid length, then the length field at offset 4 is
        // overwritten with the bad one.
        TagStoreU32(head.data() + 4, length);
        t.Add(head);
        const byte* e;
        std::uint32_t n;
        EXPECT_EQ(t.stream.Peek(&e, &n), VTcpStream::Next::BadLength) << length;
    }
    // The largest element fits the buffer exactly.
    TcpFixture t;
    Bytes head(8);
    TagPutHeader(head.data(), 8, 0x81180000, VTcpStream::BufferSize);
    t.Add(head);
    const byte* e;
    std::uint32_t n;
    // A length equal to the buffer size is legal, so the answer is to wait for more rather than to
    // refuse. The space left is then just what the element still lacks.
    EXPECT_EQ(t.stream.Peek(&e, &n), VTcpStream::Next::None);
    EXPECT_EQ(t.stream.SpaceLeft(), VTcpStream::BufferSize - 8);
}

// A head is 12 bytes: kind 1, its sequence number at offset 2, the number of fragments at 6 and
// the bytes per fragment at 8. The start of the element follows at once.
Bytes Head(std::uint16_t sequence, std::uint16_t count, std::uint16_t size, const Bytes& part)
{
    Bytes d(12);
    TagStoreU16(d.data(), 1);
    TagStoreU16(d.data() + 2, sequence);
    TagStoreU16(d.data() + 6, count);
    TagStoreU16(d.data() + 8, size);
    d.insert(d.end(), part.begin(), part.end());
    return d;
}

// A fragment's header is 8 bytes with kind 2. It carries no index of its own; that follows from
// the distance between its sequence number and the head's.
Bytes Fragment(std::uint16_t sequence, const Bytes& part)
{
    Bytes d(8);
    TagStoreU16(d.data(), 2);
    TagStoreU16(d.data() + 2, sequence);
    d.insert(d.end(), part.begin(), part.end());
    return d;
}

// An element of 8 + 2 * 16 - 4 bytes cut into a 12-byte head part and
// three 16-byte fragments, the last padded.
struct UdpCase {
    const char* name;
    std::uint16_t headSequence;
    std::vector<int> fragments;  // indices sent in this order; -1 the head again
    bool delivered;
};

TEST(UdpReassemblyTest, FragmentOrdersAndFaults)
{
    const Bytes element = Element(0x81180000, 56);
    // The fragment with the last index decides: if the others are there the element is delivered,
    // otherwise it is dropped. So 1, 0, 2 succeeds, while 2, 0, 1 fails although all three arrive.
    const UdpCase cases[] = {
        {"in order", 100, {0, 1, 2}, true},
        {"over the sequence wrap", 0xFFFF, {0, 1, 2}, true},
        {"out of order, last index last", 7, {1, 0, 2}, true},
        {"a repeat counts once", 7, {0, 0, 2}, false},
        {"last before the others", 7, {2, 0, 1}, false},
        {"one lost", 7, {0, 2}, false},
        {"a new head abandons the element", 7, {0, 1, -1, 2}, false},
        {"an index past the count abandons the element", 7, {0, 3, 1, 2}, false},
    };
    for (const UdpCase& c : cases) {
        VUdpReassembly r;
        ASSERT_TRUE(r.Allocate());
        const Bytes head = Head(c.headSequence, 3, 16, Bytes(element.begin(), element.begin() + 12));
        std::uint32_t got = r.Datagram(head.data(), head.size());
        for (int index : c.fragments) {
            if (index < 0) {
                got = r.Datagram(head.data(), head.size());
                continue;
            }
            Bytes part(16, 0);
            const std::size_t from = 12 + std::size_t(index) * 16;
            // Fragments start at 12, 28 and 44, and the last finds 12 bytes left and keeps 4 zeros
            // of padding. Index 3 would start at 60, past the 56 bytes, where the unsigned
            // subtraction would wrap; it is sent as zeros.
            if (from < element.size())
                std::memcpy(part.data(), element.data() + from, std::min<std::size_t>(16, element.size() - from));
            // The cast wraps the sum to 16 bits: after head 0xFFFF, index 0 travels as sequence 0.
            const Bytes f = Fragment(std::uint16_t(c.headSequence + 1 + index), part);
            got = r.Datagram(f.data(), f.size());
        }
        if (c.delivered) {
            ASSERT_EQ(got, element.size()) << c.name;
            EXPECT_EQ(Bytes(r.Element(), r.Element() + got), element) << c.name;
        } else {
            EXPECT_EQ(got, 0u) << c.name;
        }
        EXPECT_FALSE(r.Reassembling()) << c.name;
    }
}

TEST(UdpReassemblyTest, WrapWithTwoFragmentsAndMalformedDatagrams)
{
    VUdpReassembly r;
    ASSERT_TRUE(r.Allocate());
    const Bytes element = Element(0x0F015010, 24);
    // Head 0xFFFF: its fragments carry 0 and 1.
    Bytes h = Head(0xFFFF, 2, 8, Bytes(element.begin(), element.begin() + 8));
    Bytes f0 = Fragment(0, Bytes(element.begin() + 8, element.begin() + 16));
    Bytes f1 = Fragment(1, Bytes(element.begin() + 16, element.end()));
    EXPECT_EQ(r.Datagram(h.data(), h.size()), 0u);
    EXPECT_EQ(r.Datagram(f0.data(), f0.size()), 0u);
    EXPECT_EQ(r.Datagram(f1.data(), f1.size()), 24u);

    // 1 then 0 delivers nothing; a fragment before any head is ignored.
    EXPECT_EQ(r.Datagram(h.data(), h.size()), 0u);
    // Fragment 1 is the last index and finds 0 missing, which ends the element; fragment 0 then
    // arrives without a head.
    EXPECT_EQ(r.Datagram(f1.data(), f1.size()), 0u);
    EXPECT_EQ(r.Datagram(f0.data(), f0.size()), 0u);
    EXPECT_FALSE(r.Reassembling());

    // The widest fragment a datagram carries fills it to its last byte.
    const std::uint16_t widest = VUdpReassembly::DatagramSize - 8;
    const Bytes full = Element(0x0F015010, 8 + widest);
    const Bytes fh = Head(7, 1, widest, Bytes(full.begin(), full.begin() + 8));
    const Bytes ff = Fragment(8, Bytes(full.begin() + 8, full.end()));
    ASSERT_EQ(ff.size(), VUdpReassembly::DatagramSize);
    EXPECT_EQ(r.Datagram(fh.data(), fh.size()), 0u);
    EXPECT_EQ(r.Datagram(ff.data(), ff.size()), full.size());

    // A head announcing more than the buffer, a fragment size no datagram
    // can carry, a short head, a short fragment, an oversized datagram.
    Bytes huge = Head(1, 65535, 8192, {});
    // 65535 fragments of 8192 bytes would come to nearly 512 MiB.
    EXPECT_EQ(r.Datagram(huge.data(), huge.size()), 0u);
    EXPECT_FALSE(r.Reassembling());
    Bytes wide = Head(1, 1, 10235, {});
    EXPECT_EQ(r.Datagram(wide.data(), wide.size()), 0u);
    EXPECT_FALSE(r.Reassembling());
    // One byte short of the 12-byte head.
    EXPECT_EQ(r.Datagram(h.data(), 11), 0u);
    EXPECT_FALSE(r.Reassembling());
    EXPECT_EQ(r.Datagram(h.data(), h.size()), 0u);
    // The valid head before this opens an element, so the short fragment has something to abandon.
    EXPECT_EQ(r.Datagram(f0.data(), f0.size() - 1), 0u);
    EXPECT_FALSE(r.Reassembling());
    Bytes big(VUdpReassembly::DatagramSize + 1, 0);
    TagStoreU16(big.data(), 1);
    EXPECT_EQ(r.Datagram(big.data(), big.size()), 0u);

    // An element whose length says more than arrived, or less than 8.
    for (std::uint32_t length : {25u, 4u}) {
        Bytes bad = element;
        TagStoreU32(bad.data() + 4, length);
        Bytes bh = Head(50, 2, 8, Bytes(bad.begin(), bad.begin() + 8));
        Bytes b0 = Fragment(51, Bytes(bad.begin() + 8, bad.begin() + 16));
        Bytes b1 = Fragment(52, Bytes(bad.begin() + 16, bad.end()));
        r.Datagram(bh.data(), bh.size());
        r.Datagram(b0.data(), b0.size());
        // All the fragments are present here, so the element's own length field is what has to
        // stop the delivery: 25 is one more than the 24 bytes that came, 4 is less than a header.
        EXPECT_EQ(r.Datagram(b1.data(), b1.size()), 0u) << length;
    }
}

}  // namespace
