/*
 * Exercises the functions that read, write and search big-endian tagged elements: a 4-byte tag, a
 * 4-byte length that counts the 8-byte header, then the payload. Small builders make elements, and
 * the tests damage chosen length fields to see where the child walks stop or pick up again. The
 * strict walk ends at the first unsound child, the salvaging walk scans on for a wanted tag, and
 * the search goes down through nested containers to a bounded depth. The last tests cover the
 * 16-byte date element, including its one-byte year and its rejection of impossible field values.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "core/tags/TagDateTime.h"
#include "core/tags/TagElement.h"
#include "platform/base/Clock.h"

namespace {

using Bytes = std::vector<byte>;

Bytes Header(std::uint32_t tag, std::uint32_t length)
{
    Bytes b(8);
    TagStoreU32(b.data(), tag);
    TagStoreU32(b.data() + 4, length);
    return b;
}

// Adds no padding and leaves the tag alone; passing a tag with the top bit already set gives a
// container with hand-made content.
Bytes Leaf(std::uint32_t tag, const Bytes& payload = {})
{
    Bytes b = Header(tag, std::uint32_t(8 + payload.size()));
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

// The container bit is added here, so Box(0x01000000, ...) carries the tag 0x81000000 when read
// back.
Bytes Box(std::uint32_t tag, std::initializer_list<Bytes> children)
{
    Bytes body;
    for (const Bytes& c : children) body.insert(body.end(), c.begin(), c.end());
    return Leaf(tag | TagContainerBit, body);
}

// Overwrites the length field of the element at offset.
void SetLength(Bytes& b, std::size_t offset, std::uint32_t length) { TagStoreU32(b.data() + offset + 4, length); }

std::vector<std::size_t> ChildOffsets(const Bytes& parent)
{
    std::vector<std::size_t> offsets;
    for (const byte* c = TagNextChild(parent.data(), nullptr); c; c = TagNextChild(parent.data(), c))
        offsets.push_back(std::size_t(c - parent.data()));
    return offsets;
}

}  // namespace

TEST(TagElement, ByteOrder)
{
    byte b[4] = {};
    TagStoreU16(b, 0x1234);
    EXPECT_EQ(b[0], 0x12);
    EXPECT_EQ(b[1], 0x34);
    TagStoreI16(b, -2);
    EXPECT_EQ(b[0], 0xFF);
    EXPECT_EQ(b[1], 0xFE);
    EXPECT_EQ(TagLoadI16(b), -2);
    EXPECT_EQ(TagLoadU16(b), 0xFFFE);
    TagStoreU32(b, 0x81020304);
    EXPECT_EQ(Bytes(b, b + 4), (Bytes{0x81, 0x02, 0x03, 0x04}));
    EXPECT_EQ(TagLoadU32(b), 0x81020304u);
    TagStoreU8(b, 0xAB);
    EXPECT_EQ(b[0], 0xAB);
}

TEST(TagElement, WritersHonourRoom)
{
    struct Case {
        const char* what;
        int room;
        int expected;
    };
    // A tag with one word takes 8 + 4 = 12 bytes. The negative room guards against a comparison in
    // unsigned arithmetic, where -1 would pass as a huge space.
    const Case u32Cases[] = {{"room 11", 11, 0}, {"room 12", 12, 12}, {"negative room", -1, 0}, {"room 100", 100, 12}};
    for (const Case& c : u32Cases) {
        Bytes dest(16, 0xEE);
        EXPECT_EQ(TagPutU32(dest.data(), c.room, 0x01010100, 0xA1B2C3D4), c.expected) << c.what;
        if (c.expected == 0)
            EXPECT_EQ(dest, Bytes(16, 0xEE)) << c.what << " wrote something";
        else
            EXPECT_EQ(Bytes(dest.begin(), dest.begin() + 12),
                      (Bytes{0x01, 0x01, 0x01, 0x00, 0, 0, 0, 12, 0xA1, 0xB2, 0xC3, 0xD4}));
    }
    EXPECT_EQ(TagPutU32(nullptr, 100, 1, 2), 0);

    byte h[8];
    EXPECT_EQ(TagPutHeader(h, 7, 0x81000000, 400), 0);
    EXPECT_EQ(TagPutHeader(nullptr, 8, 0x81000000, 400), 0);
    // The room is compared with the 8 header bytes alone; the announced length of 400 plays no
    // part.
    EXPECT_EQ(TagPutHeader(h, 8, 0x81000000, 400), 8);
    EXPECT_EQ(Bytes(h, h + 8), Header(0x81000000, 400));
}

TEST(TagElement, BlobPadsToWords)
{
    const byte data[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    struct Case {
        int n;
        int room;
        int expected;
    };
    // The payload is rounded up to a multiple of four: 5 bytes take 8 + 8 = 16, and 9 take 8 + 12
    // = 20. Room must cover the padding as well, which is why 5 bytes do not go into 15 although
    // 13 would hold them bare.
    const Case cases[] = {
        {0, 8, 8}, {5, 16, 16}, {5, 15, 0}, {4, 12, 12}, {8, 16, 16}, {9, 20, 20}, {1, 12, 12}, {-1, 100, 0},
    };
    for (const Case& c : cases) {
        Bytes dest(24, 0xEE);
        EXPECT_EQ(TagPutBlob(dest.data(), c.room, 0x01062000, data, c.n), c.expected) << "n=" << c.n;
        if (c.expected == 0) {
            EXPECT_EQ(dest, Bytes(24, 0xEE));
            continue;
        }
        EXPECT_EQ(TagGetId(dest.data()), 0x01062000u);
        // The length field includes the padding, so a reader cannot tell 5 bytes of data from 8 by
        // it.
        EXPECT_EQ(TagGetLength(dest.data()), std::uint32_t(c.expected));
        EXPECT_EQ(0, std::memcmp(dest.data() + 8, data, std::size_t(c.n)));
        for (int i = 8 + c.n; i < c.expected; ++i)
            EXPECT_EQ(dest[std::size_t(i)], 0) << "padding byte " << i << " for n=" << c.n;
        EXPECT_EQ(dest[std::size_t(c.expected)], 0xEE) << "wrote past the element for n=" << c.n;
    }
    // n = 5: the exact 16 bytes.
    Bytes dest(16);
    ASSERT_EQ(TagPutBlob(dest.data(), 16, 0x01062000, data, 5), 16);
    EXPECT_EQ(dest, (Bytes{0x01, 0x06, 0x20, 0x00, 0, 0, 0, 16, 1, 2, 3, 4, 5, 0, 0, 0}));
    EXPECT_EQ(TagPutBlob(dest.data(), 16, 1, nullptr, 3), 0);
    EXPECT_EQ(TagPutBlob(nullptr, 16, 1, data, 3), 0);
}

TEST(TagElement, Readers)
{
    Bytes e = Leaf(0x01080100, {0x00, 0x00, 0x03, 0xE8});
    EXPECT_EQ(TagGetId(e.data()), 0x01080100u);
    EXPECT_EQ(TagGetLength(e.data()), 12u);
    EXPECT_EQ(TagGetPayloadLength(e.data()), 4);
    EXPECT_EQ(TagGetPayload(e.data()), e.data() + 8);
    EXPECT_EQ(TagGetU32(e.data()), 1000u);
    EXPECT_EQ(TagGetU32(nullptr), 0u);

    // Lengths 8 to 11 are too short for a word; only the length field decides.
    for (std::uint32_t length = 8; length <= 12; ++length) {
        // The four payload bytes are in the buffer each time, so a zero result comes from the
        // length field and not from missing data.
        Bytes b = Leaf(0x01010100, {0x12, 0x34, 0x56, 0x78});
        SetLength(b, 0, length);
        EXPECT_EQ(TagGetU32(b.data()), length == 12 ? 0x12345678u : 0u) << "length " << length;
    }
    // A length that is negative as a signed count is too short as well.
    Bytes neg = Leaf(0x01010100, {0x12, 0x34, 0x56, 0x78});
    SetLength(neg, 0, 0x80000000u);
    EXPECT_EQ(TagGetU32(neg.data()), 0u);
}

TEST(TagElement, FirstChildNeedsContainerLongerThan16)
{
    struct Case {
        const char* what;
        Bytes element;
        bool hasChild;
    };
    // Children are looked for from a length of 17 on, so a container of 16 reports none even when
    // a sound 8-byte child fills it. The last two rows lack the container bit, and a leaf's
    // payload is not searched however much it looks like a child.
    const Case cases[] = {
        {"container of 16 with a header-only child", Box(0x01000000, {Leaf(0x01010100)}), false},
        {"container of 17: child of 8 and one spare byte", Leaf(0x81000000, {0, 0, 0, 1, 0, 0, 0, 8, 0xAA}), true},
        {"container of 20 with a word child", Box(0x01000000, {Leaf(0x01010100, {0, 0, 0, 7})}), true},
        {"empty container", Box(0x01000000, {}), false},
        {"leaf of 20 bytes", Leaf(0x01000000, Leaf(0x01010100, {0, 0, 0, 7})), false},
        {"leaf of 100 bytes", Leaf(0x7FFFFFFF, Bytes(92, 0)), false},
    };
    for (const Case& c : cases) {
        const byte* first = TagFirstChild(c.element.data());
        EXPECT_EQ(first, c.hasChild ? c.element.data() + 8 : nullptr) << c.what;
        EXPECT_EQ(TagNextChild(c.element.data(), nullptr), first) << c.what;
    }
    EXPECT_EQ(TagFirstChild(static_cast<const byte*>(nullptr)), nullptr);
    EXPECT_EQ(TagNextChild(static_cast<const byte*>(nullptr), nullptr), nullptr);
}

TEST(TagElement, WalkVisitsEveryChildOnce)
{
    Bytes tree = Box(0x01000000, {Leaf(1, {0, 0, 0, 1}), Box(0x02000000, {Leaf(3)}), Leaf(4), Leaf(5, {9, 9, 9, 9})});
    // Children of 12, 16, 8 and 12 bytes start at 8, 20, 36 and 44. The leaf inside the second
    // one, at 28, is absent because this walk stays on one level.
    EXPECT_EQ(ChildOffsets(tree), (std::vector<std::size_t>{8, 20, 36, 44}));
    const byte* last = tree.data() + 44;
    EXPECT_EQ(TagNextChild(tree.data(), last), nullptr);
}

TEST(TagElement, MalformedChildrenEndTheWalk)
{
    // Each buffer is exactly as long as its bytes, so ASan reports any read
    // past it.
    struct Case {
        const char* what;
        Bytes element;
        std::vector<std::size_t> children;
    };
    Bytes zeroFirst = Box(0x01000000, {Leaf(1, {0, 0, 0, 1}), Leaf(2)});
    // A length of zero would leave the walk on the same child for good if it were not taken as the
    // end.
    SetLength(zeroFirst, 8, 0);
    Bytes zeroSecond = Box(0x01000000, {Leaf(1, {0, 0, 0, 1}), Leaf(2), Leaf(3)});
    SetLength(zeroSecond, 20, 0);
    Bytes shortSecond = zeroSecond;
    SetLength(shortSecond, 20, 7);
    Bytes pastParent = Box(0x01000000, {Leaf(1, {0, 0, 0, 1}), Leaf(2, {0, 0, 0, 2})});
    // The child at 20 now ends at 36, while its parent ends at 32.
    SetLength(pastParent, 20, 16);
    Bytes firstPastParent = pastParent;
    // As a signed number this length is -16, so a check that only compared end positions in signed
    // arithmetic would let it through.
    SetLength(firstPastParent, 8, 0xFFFFFFF0u);
    // Four bytes are left after the first child, too few for a header, so no length may be read
    // there.
    Bytes headerCut = Box(0x01000000, {Leaf(1, {0, 0, 0, 1}), Bytes{0, 0, 0, 2}});
    // The inner container spans 8 to 28 and the root ends at 36. With length 20 the grandchild at
    // 16 ends at 36 as well, so the inner bound is the one that catches it.
    Bytes nestedPast = Box(0x01000000, {Box(0x02000000, {Leaf(3, {0, 0, 0, 3})}), Leaf(4)});
    SetLength(nestedPast, 16, 20);  // grandchild runs past its own parent, not past the root
    const Case cases[] = {
        {"zero-length first child", zeroFirst, {}},
        {"zero-length second child", zeroSecond, {8}},
        {"child of length 7", shortSecond, {8}},
        {"child past its parent", pastParent, {8}},
        {"first child past its parent", firstPastParent, {}},
        {"half a header at the end", headerCut, {8}},
        {"grandchild past its parent", nestedPast, {8, 28}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChildOffsets(c.element), c.children) << c.what;
        // Find visits everything reachable and must end without a match.
        EXPECT_EQ(TagFindChild(c.element.data(), 0xDEADBEEF, true), nullptr) << c.what;
    }
    // The unsound grandchild ends the walk of its own parent only; the search goes on with the
    // next child at 28.
    EXPECT_EQ(TagFindChild(nestedPast.data(), 3, true), nullptr);
    EXPECT_EQ(TagFindChild(nestedPast.data(), 4, true), nestedPast.data() + 28);
}

TEST(TagElement, SalvagingWalkFindsTheWantedChildrenPastDamage)
{
    // Children 1, 9 (another tag), 1, 1; the third child is the damaged one.
    const Bytes a = Leaf(1, {0, 0, 0, 2}), b = Leaf(9, {0, 0, 0, 9}), c = Leaf(1, {0, 0, 0, 3}),
                d = Leaf(1, {0, 0, 0, 4});
    // The children start at 8, 20, 32 and 44, and the padding runs from 56 to 60.
    const Bytes clean = Box(0x01000000, {a, b, c, d, Bytes{0, 0, 0, 0}});  // 4 bytes of padding
    struct Case {
        const char* what;
        std::uint32_t length;  // of the child at offset 32
        std::vector<std::size_t> found;
        unsigned met;
    };
    // With length 8 the child at 32 is accepted, but the next header is then read at 40 as tag 3
    // with length 1. That is damage, and scanning from there reaches the child at 44. Length 24
    // ends exactly at 56, so the child at 44 counts as payload and no damage is reported.
    const Case cases[] = {
        {"sound", 12, {8, 32, 44}, TagMetOtherTag},
        {"zero length", 0, {8, 44}, TagMetOtherTag | TagMetDamage},
        {"past the parent", 0x80000000u, {8, 44}, TagMetOtherTag | TagMetDamage},
        {"short but sound", 8, {8, 32, 44}, TagMetOtherTag | TagMetDamage},  // the next is found again
        {"swallows the next", 24, {8, 32}, TagMetOtherTag},                  // a length that fits is believed
    };
    for (const Case& k : cases) {
        Bytes e = clean;
        SetLength(e, 32, k.length);
        const Bytes exact = e;  // ASan sees reads past the element
        std::vector<std::size_t> found;
        unsigned met = 0;
        for (const byte* p = TagNextChildSalvaging(exact.data(), nullptr, 1, &met); p;
             p = TagNextChildSalvaging(exact.data(), p, 1, &met))
            found.push_back(std::size_t(p - exact.data()));
        EXPECT_EQ(found, k.found) << k.what;
        EXPECT_EQ(met, k.met) << k.what;
    }
    // A damaged first child: the scan starts one byte in.
    Bytes first = clean;
    SetLength(first, 8, 3);
    unsigned met = 0;
    // The child at 20 has another tag, yet TagMetOtherTag stays unset: the scan after damage looks
    // for the wanted tag alone.
    EXPECT_EQ(TagNextChildSalvaging(first.data(), nullptr, 1, &met), first.data() + 32);
    EXPECT_EQ(met, unsigned(TagMetDamage));
    EXPECT_EQ(TagNextChildSalvaging(first.data(), nullptr, 0x77, nullptr), nullptr);
    EXPECT_EQ(TagNextChildSalvaging(Leaf(0x01000000, {0, 0, 0, 1, 0, 0, 0, 12}).data(), nullptr, 1, nullptr),
              nullptr);  // not a container
    // The last child a word short: its value left after it is no padding.
    Bytes cutLast = Box(0x01000000, {a, b, c, d});
    SetLength(cutLast, 44, 8);
    met = 0;
    std::vector<std::size_t> found;
    for (const byte* p = TagNextChildSalvaging(cutLast.data(), nullptr, 1, &met); p;
         p = TagNextChildSalvaging(cutLast.data(), p, 1, &met))
        found.push_back(std::size_t(p - cutLast.data()));
    // The child at 44 now ends at 52 and leaves 00 00 00 04 before the end at 56. It is still
    // returned, and the nonzero rest sets TagMetDamage.
    EXPECT_EQ(found, (std::vector<std::size_t>{8, 32, 44}));
    EXPECT_EQ(met, unsigned(TagMetOtherTag | TagMetDamage));
}

TEST(TagElement, ChildrenAreWholeUpToZeroPaddingAndNoneNestsInItsOwnKind)
{
    const Bytes a = Leaf(1, {0, 0, 0, 2}), b = Leaf(9, {0, 0, 0, 9});
    Bytes cutLast = Box(0x01000000, {a, b});
    SetLength(cutLast, 20, 8);
    Bytes damaged = Box(0x01000000, {a, b});
    SetLength(damaged, 8, 0);
    // Zero padding counts only when it is shorter than a header: 4 zero bytes pass, 8 do not. The
    // own-kind rule compares a container with its direct children, so the same tag one level
    // further down is accepted.
    const struct {
        const char* what;
        Bytes element;
        bool whole;
    } cases[] = {
        {"sound, with zero padding", Box(0x01000000, {a, b, Bytes{0, 0, 0, 0}}), true},
        {"the last child a word short", cutLast, false},
        {"a child's length damaged", damaged, false},
        {"a child of its own kind", Box(0x01000000, {a, Box(0x01000000, {b})}), false},
        {"a child of its own kind deeper down", Box(0x01000000, {Box(0x02000000, {Box(0x01000000, {a})})}), true},
        {"a leaf", a, true},
        // No walk enters a container of 16 bytes or less: its payload is
        // whole only as padding.
        {"a container of 16 bytes", Box(0x01000000, {Bytes{1, 2, 3, 4, 5, 6, 7, 8}}), false},
        {"a container of 16 zero bytes", Box(0x01000000, {Bytes(8, 0)}), false},
        {"a container of 12 bytes of padding", Box(0x01000000, {Bytes(4, 0)}), true},
        {"a container of 12 bytes", Box(0x01000000, {Bytes{0, 0, 0, 1}}), false},
        {"an empty container", Box(0x01000000, {}), true},
    };
    for (const auto& c : cases) EXPECT_EQ(TagChildrenAreWhole(c.element.data()), c.whole) << c.what;
    EXPECT_TRUE(TagChildrenAreWhole(nullptr));
}

TEST(TagElement, TopLevelMustFitItsBuffer)
{
    struct Case {
        const char* what;
        std::uint32_t length;
        std::size_t available;
        bool fits;
    };
    const Case cases[] = {
        {"exact", 20, 20, true},
        {"shorter than the buffer", 12, 20, true},
        {"length past the end", 21, 20, false},
        {"length below 8", 7, 20, false},
        {"zero length", 0, 20, false},
        {"header cut", 8, 7, false},
    };
    for (const Case& c : cases) {
        Bytes b = Leaf(0x81000000, Bytes(12, 0));
        SetLength(b, 0, c.length);
        EXPECT_EQ(TagFitsBuffer(b.data(), c.available), c.fits) << c.what;
    }
    EXPECT_FALSE(TagFitsBuffer(nullptr, 100));
}

TEST(TagElement, FindChild)
{
    // The grandchild with tag 7 inside the first child comes before the
    // direct child with tag 7.
    Bytes tree = Box(0x01000000, {Box(0x02000000, {Leaf(6), Leaf(7, {0, 0, 0, 1})}), Leaf(7, {0, 0, 0, 2}),
                                  Box(0x03000000, {Leaf(8, {0, 0, 0, 0})})});
    // Depth-first order meets tag 7 at 24, inside the first child, before the direct child at 36.
    // Without descending, the one at 36 is the first match.
    const byte* t = tree.data();
    EXPECT_EQ(TagGetU32(TagFindChild(t, 7, true)), 1u);
    EXPECT_EQ(TagGetU32(TagFindChild(t, 7, false)), 2u);
    EXPECT_EQ(TagFindChild(t, 8, false), nullptr);
    EXPECT_EQ(TagFindChild(t, 8, true), t + 56);
    // A child is compared before its own descendants; the element never is.
    EXPECT_EQ(TagFindChild(t, 0x82000000, true), t + 8);
    EXPECT_EQ(TagFindChild(t, 0x81000000, true), nullptr);
    EXPECT_EQ(TagFindChild(static_cast<const byte*>(nullptr), 7, true), nullptr);
    EXPECT_EQ(TagFindChild(Leaf(7).data(), 7, true), nullptr);
}

TEST(TagElement, DeepNestingIsSearchedWithinItsBound)
{
    // Containers nested far deeper than the search bound: each holds the next
    // and a trailing leaf, so the search has to climb back out again.
    const int levels = TagMaxSearchDepth + 50;
    Bytes tree = Leaf(0x55);
    // Each pass wraps the tree once more, so the highest leaf tag sits directly under the root,
    // while 0x1000 and 0x55 sit deepest, levels steps down.
    for (int i = 0; i < levels; ++i) tree = Box(0x01000000, {tree, Leaf(std::uint32_t(0x1000 + i))});
    EXPECT_NE(TagFindChild(tree.data(), 0x1000 + levels - 1, true), nullptr);
    // The leaf 0x1000 + levels - k lies k levels below the root, so this one is at the bound
    // itself and must still be found.
    EXPECT_NE(TagFindChild(tree.data(), 0x1000 + levels - TagMaxSearchDepth, true), nullptr);
    EXPECT_EQ(TagFindChild(tree.data(), 0x55, true), nullptr);
    EXPECT_EQ(TagFindChild(tree.data(), 0x1000, true), nullptr);
}

TEST(TagDateTime, KnownBytes)
{
    TDateTime t = EncodeDateTime(2016, 2, 16, 10, 20, 30, 456);
    Bytes b(16);
    ASSERT_EQ(TagPutDateTime(b.data(), 16, 0x01010300, t), 16);
    // 01 C8 is 456 milliseconds, then come 30 seconds, 20 minutes, hour 10 and day 16. The month
    // is counted from zero, so February is 01, and the year is stored minus 1900: 116, or 74 in
    // hex.
    EXPECT_EQ(b,
              (Bytes{0x01, 0x01, 0x03, 0x00, 0x00, 0x00, 0x00, 0x10, 0x01, 0xC8, 0x1E, 0x14, 0x0A, 0x10, 0x01, 0x74}));
    TDateTime read = 0;
    EXPECT_TRUE(TagGetDateTime(b.data(), read));
    EXPECT_EQ(read, t);

    Bytes untouched(16, 0xEE);
    EXPECT_EQ(TagPutDateTime(untouched.data(), 15, 0x01010300, t), 0);
    EXPECT_EQ(untouched, Bytes(16, 0xEE));
    EXPECT_EQ(TagPutDateTime(nullptr, 16, 0x01010300, t), 0);
}

TEST(TagDateTime, RoundTripsToTheMillisecondUpTo2155)
{
    struct Case {
        int y, mo, d, h, mi, s, ms;
    } cases[] = {
        {1900, 1, 1, 0, 0, 0, 0}, {2016, 2, 16, 10, 20, 30, 456}, {2027, 12, 31, 23, 59, 59, 999},
        {2028, 1, 1, 0, 0, 0, 1}, {2030, 6, 15, 8, 9, 10, 11},    {2155, 12, 31, 23, 59, 59, 999},
    };
    for (const Case& c : cases) {
        TDateTime t = EncodeDateTime(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms);
        Bytes b(16);
        ASSERT_EQ(TagPutDateTime(b.data(), 16, 0x01181100, t), 16);
        TDateTime read = 0;
        ASSERT_TRUE(TagGetDateTime(b.data(), read));
        DateTimeFields f = DecodeDateTime(read);
        EXPECT_EQ(f.year, c.y);
        EXPECT_EQ(f.month, c.mo);
        EXPECT_EQ(f.day, c.d);
        EXPECT_EQ(f.hour, c.h);
        EXPECT_EQ(f.min, c.mi);
        EXPECT_EQ(f.sec, c.s);
        EXPECT_EQ(f.msec, c.ms) << c.y;
    }
    // Past the one-byte range the year wraps on writing.
    Bytes b(16);
    // 2156 - 1900 = 256 leaves 0 in one byte, which reads back as 1900.
    TagPutDateTime(b.data(), 16, 1, EncodeDate(2156, 3, 1));
    EXPECT_EQ(b[15], 0);
    TDateTime read = 0;
    ASSERT_TRUE(TagGetDateTime(b.data(), read));
    EXPECT_EQ(DecodeDateTime(read).year, 1900);
    // A time without a date (day 0) keeps being day 0 rather than becoming 2155-12-30.
    TagPutDateTime(b.data(), 16, 1, EncodeTime(12, 0, 0, 0));
    // Day 0 is 1899-12-30, whose year offset of -1 becomes FF, the same byte as for 2155. The
    // reader settles the clash in favour of day 0.
    EXPECT_EQ(b[15], 0xFF);
    ASSERT_TRUE(TagGetDateTime(b.data(), read));
    EXPECT_EQ(read, 0.5);
}

TEST(TagDateTime, ShortOrInvalidElementsAreDamagedNotNow)
{
    const Bytes valid{0x01, 0x01, 0x03, 0x00, 0x00, 0x00, 0x00, 0x10, 0x01, 0xC8, 0x1E, 0x14, 0x0A, 0x10, 0x01, 0x74};
    struct Case {
        const char* what;
        std::size_t offset;
        byte value;
        std::uint32_t length = 16;
    } cases[] = {
        {"month 13", 14, 12},           {"month byte 0xFF", 14, 0xFF},  {"hour 24", 12, 24},
        {"minute 60", 11, 60},          {"second 0x80", 10, 0x80},      {"day 0", 13, 0},
        {"day 30 of February", 13, 30}, {"milliseconds 1000", 8, 0x03}, {"12 bytes", 0, 0x01, 12},
        {"8 bytes", 0, 0x01, 8},        {"length below a header", 0, 0x01, 4},
    };
    // Rows with offset 0 write back the 01 already there, so only their length is wrong. Month
    // byte 12 is refused because months run from 0 to 11, and 30 February fails on the calendar
    // although other months have a day 30.
    for (const Case& c : cases) {
        Bytes b = valid;
        b[c.offset] = c.value;
        // 1000 needs both bytes, 03 E8, so the low one is set here as well.
        if (c.offset == 8) b[9] = 0xE8;  // 0x03E8
        SetLength(b, 0, c.length);
        // A marker value: a refused element must leave the caller's variable untouched.
        TDateTime read = 7.25;
        EXPECT_FALSE(TagGetDateTime(b.data(), read)) << c.what;
        EXPECT_EQ(read, 7.25) << c.what;
    }
    TDateTime read = 7.25;
    EXPECT_FALSE(TagGetDateTime(nullptr, read));
    EXPECT_EQ(read, 7.25);
}
