/*
 * Checks how an area is turned into a tagged byte element and back. The helpers build elements by
 * hand from a tag, a big-endian length that counts its own header, and the payload, so expected
 * bytes do not depend on the writer under test. Written areas go through Write, which also holds
 * GetTagSize and MakeTag to the same size. The reading tests start from cleared, filled or damaged
 * input and look at what ReadTag leaves in the object. Where something is to be dropped, a
 * TLoadReport that is alive during the read collects it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <memory>
#include <vector>

#include "core/records/Area.h"
#include "core/tags/LoadReport.h"
#include "core/tags/Tags.h"
#include "tests/core/AreaTestSupport.h"

namespace {

using Bytes = std::vector<byte>;

// The buffer gets exactly the size the object asks for, and MakeTag must fill all of it, so a size
// rule and a write rule that drift apart fail in whichever test calls this.
Bytes Write(const VTagObject& o)
{
    Bytes out(size_t(o.GetTagSize()));
    EXPECT_EQ(o.MakeTag(out.data(), int(out.size())), int(out.size()));
    return out;
}

void Append(Bytes& b, std::initializer_list<int> bytes)
{
    for (int v : bytes) b.push_back(byte(v));
}

// The highest byte goes first: 46 becomes 00 00 00 2E. The masks keep each piece within one byte
// before the cast.
void AppendU32(Bytes& b, std::uint32_t v)
{
    Append(b, {int(v >> 24), int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF)});
}

// A container whose length field is fixed up once its children are in.
Bytes Container(std::uint32_t tag, const std::vector<Bytes>& children)
{
    Bytes b;
    AppendU32(b, tag);
    AppendU32(b, 0);
    for (const Bytes& c : children) b.insert(b.end(), c.begin(), c.end());
    // The length covers the 8 header bytes as well as the children, so a container without
    // children has length 8.
    const std::uint32_t n = std::uint32_t(b.size());
    // Bytes 4 to 7 hold the length. For i = 0 the shift is 24, which puts the top byte into b[4].
    for (int i = 0; i < 4; ++i) b[4 + size_t(i)] = byte(n >> (24 - 8 * i));
    return b;
}

// The length is fixed at 12: four bytes each for tag, length and value.
Bytes Leaf32(std::uint32_t tag, std::uint32_t value)
{
    Bytes b;
    AppendU32(b, tag);
    AppendU32(b, 12);
    AppendU32(b, value);
    return b;
}

// Values take two bytes with the high one first, and negative ones keep their two's complement
// form: -2 gives FF FE. Nothing pads the end, so three values make a length of 14.
Bytes Params(const std::vector<int>& values)
{
    Bytes b;
    AppendU32(b, Tag::AR_PARAMS);
    AppendU32(b, std::uint32_t(8 + 2 * values.size()));
    for (int v : values) Append(b, {(v >> 8) & 0xFF, v & 0xFF});
    return b;
}

}  // namespace

TEST(AreaTag, SquareElementBytes)
{
    // 0x0102 would show swapped bytes, and -2 shows that the sign survives the 16-bit field.
    VArea a = MakeArea(AREA_SQUARE, {0x0102, -2, 10});
    a.Visible = true;
    a.Value = 25.0f;  // never stored
    const Bytes expected = {
        0x81, 0x0B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2E,                                      // AREA, 46 bytes
        0x01, 0x0B, 0x01, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x03,              // AR_TYPE 3
        0x01, 0x0B, 0x02, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x01,              // AR_VISIBLE 1
        0x01, 0x0B, 0x08, 0x00, 0x00, 0x00, 0x00, 0x0E, 0x01, 0x02, 0xFF, 0xFE, 0x00, 0x0A,  // AR_PARAMS, unpadded
    };
    // 8 for the header, 12 for the kind, 12 for the visibility and 8 + 3 * 2 for the values.
    EXPECT_EQ(a.GetTagSize(), 46);
    EXPECT_EQ(Write(a), expected);

    VArea back;
    ASSERT_TRUE(back.ReadTag(expected.data()));
    EXPECT_EQ(back.Kind, AREA_SQUARE);
    EXPECT_TRUE(back.Visible);
    EXPECT_EQ(back.Count, 3);
    EXPECT_EQ(ValuesOf(back), (std::vector<int>{0x0102, -2, 10}));
    // The element has no AR_EMIS child, and FLT_MAX is how a missing value looks after reading.
    EXPECT_EQ(back.Emissivity, FLT_MAX);
    EXPECT_EQ(back.Value, FLT_MAX);
}

TEST(AreaTag, EmissivityElementBytes)
{
    VArea a = MakeArea(AREA_CIRCLE, {20, 20, 10});
    // Emissivity is stored in thousandths, so 0.95 becomes 950 or 0x03B6, in a leaf that adds 12
    // bytes to the 46 of an area with three values.
    a.Emissivity = 0.95f;
    const Bytes expected = {
        0x81, 0x0B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3A,  // AREA, 58 bytes
        0x01, 0x0B, 0x01, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x05, 0x01, 0x0B,
        0x02, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x01, 0x0B, 0x03, 0x00,
        0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x03, 0xB6,  // AR_EMIS 950
        0x01, 0x0B, 0x08, 0x00, 0x00, 0x00, 0x00, 0x0E, 0x00, 0x14, 0x00, 0x14, 0x00, 0x0A,
    };
    EXPECT_EQ(Write(a), expected);
    VArea back;
    ASSERT_TRUE(back.ReadTag(expected.data()));
    EXPECT_FLOAT_EQ(back.Emissivity, 0.95f);
    EXPECT_FALSE(back.Visible);
}

TEST(AreaTag, Sizes)
{
    struct Case {
        VArea area;
        bool emissivity;
        int size;
    };
    // An area without values or emissivity takes 8 + 12 + 12 + 8 = 40 bytes. Each value adds 2 and
    // an emissivity adds 12, so the circle needs 40 + 6 + 12 = 58.
    const Case cases[] = {
        {VArea(), false, 44},  // the cleared point
        {MakeArea(AREA_SQUARE, {1, 2, 3}), false, 46},
        {MakeArea(AREA_CIRCLE, {1, 2, 3}), true, 58},
        {MakeArea(AREA_RECTANGLE, {1, 2, 3, 4}), false, 48},
        {MakeArea(AREA_FULLFRAME, {}), false, 40},
        {MakeArea(AREA_POLYGON, std::initializer_list<int>{}), true, 52},
    };
    for (Case c : cases) {
        if (c.emissivity) c.area.Emissivity = 0.5f;
        EXPECT_EQ(c.area.GetTagSize(), c.size);
        EXPECT_EQ(Write(c.area).size(), size_t(c.size));
    }
    // Count alone drives the size: 128 values of two bytes are the 256 added here.
    VArea poly(AREA_POLYGON);
    poly.Count = VArea::MaxValues;
    EXPECT_EQ(poly.GetTagSize(), 40 + 256);
}

TEST(AreaTag, ClearedAreaRoundTrip)
{
    const Bytes bytes = Write(VArea());
    EXPECT_EQ(bytes.size(), 44u);
    // A missing emissivity leaves its leaf out; FLT_MAX is not written as a number.
    EXPECT_EQ(TagFindChild(bytes.data(), Tag::AR_EMIS, false), nullptr);
    // Starting from a line with four values proves that reading replaces the old kind and count.
    VArea back = MakeArea(AREA_LINE, {1, 2, 3, 4});
    ASSERT_TRUE(back.ReadTag(bytes.data()));
    EXPECT_EQ(back.Kind, AREA_POINT);
    EXPECT_FALSE(back.Visible);
    EXPECT_EQ(ValuesOf(back), (std::vector<int>{0, 0}));
}

TEST(AreaTag, WriteNeedsRoom)
{
    const VArea a = MakeArea(AREA_SQUARE, {1, 2, 3});
    // The 0xAA filling would reveal a partial write, since a refused MakeTag must leave the buffer
    // untouched.
    Bytes buf(46, 0xAA);
    EXPECT_EQ(a.MakeTag(nullptr, 46), 0);
    EXPECT_EQ(a.MakeTag(buf.data(), 45), 0);
    EXPECT_EQ(buf, Bytes(46, 0xAA));
    // The result is the number of bytes written, not the room offered.
    EXPECT_EQ(a.MakeTag(buf.data(), 100), 46);
}

TEST(AreaTag, ValuesKeepTheirLow16Bits)
{
    // 70000 is 0x11170, whose low half 0x1170 reads back as 4464. -40000 ends in 0x63C0, which
    // reads back as 25536.
    const VArea a = MakeArea(AREA_POINT, {70000, -40000});
    VArea back;
    ASSERT_TRUE(back.ReadTag(Write(a).data()));
    EXPECT_EQ(ValuesOf(back), (std::vector<int>{70000 - 65536, -40000 + 65536}));
}

TEST(AreaTag, Reading)
{
    // The values run from -5 to 124, so a cut after 128 of them ends at 122.
    std::vector<int> many(130);
    for (int i = 0; i < 130; ++i) many[size_t(i)] = i - 5;
    Bytes odd = Params({7, 8});
    odd.push_back(0x33);  // a stray fifth byte
    // The low length byte goes from 12 to 13 so that the stray byte belongs to the element.
    odd[7] = 13;

    struct Case {
        const char* what;
        Bytes element;
        bool ok;
        int kind;
        bool visible;
        std::vector<int> values;
    };
    // The kind uses the lowest byte alone, so 0x0106 is kind 6, while visibility looks at the
    // whole number, so 0x100 counts although its low byte is zero. A kind without AR_PARAMS keeps
    // the two zeros of the cleared point.
    const Case cases[] = {
        {"no children: cleared point", Container(Tag::AREA, {}), true, AREA_POINT, false, {0, 0}},
        {"kind from the low byte",
         Container(Tag::AREA, {Leaf32(Tag::AR_TYPE, 0x0106)}),
         true,
         AREA_POLYGON,
         false,
         {0, 0}},
        {"visible is any non-zero value",
         Container(Tag::AREA, {Leaf32(Tag::AR_VISIBLE, 0x100)}),
         true,
         AREA_POINT,
         true,
         {0, 0}},
        {"children in any order",
         Container(Tag::AREA, {Params({1, 2, 3, 4}), Leaf32(Tag::AR_TYPE, 1)}),
         true,
         AREA_LINE,
         false,
         {1, 2, 3, 4}},
        {"more than 128 values are cut", Container(Tag::AREA, {Leaf32(Tag::AR_TYPE, 6), Params(many)}), true,
         AREA_POLYGON, false, std::vector<int>(many.begin(), many.begin() + 128)},
        {"odd payload byte ignored", Container(Tag::AREA, {odd}), true, AREA_POINT, false, {7, 8}},
        {"empty params", Container(Tag::AREA, {Leaf32(Tag::AR_TYPE, 0), Params({})}), true, AREA_POINT, false, {}},
        {"wrong tag", Container(Tag::AREASLIST, {Leaf32(Tag::AR_TYPE, 1)}), false, AREA_POINT, false, {0, 0}},
        {"grandchild not taken",
         Container(Tag::AREA, {Container(0x81FF0000u, {Leaf32(Tag::AR_TYPE, 2)})}),
         true,
         AREA_POINT,
         false,
         {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The object starts with other contents in all the checked fields, so the expected values
        // can only come from ReadTag. That holds for the refused element too, which leaves a
        // cleared point.
        VArea a = MakeArea(AREA_RECTANGLE, {9, 9, 9, 9});
        a.Visible = true;
        a.Emissivity = 0.5f;
        EXPECT_EQ(a.ReadTag(c.element.data()), c.ok);
        EXPECT_EQ(int(a.Kind), c.kind);
        EXPECT_EQ(a.Visible, c.visible);
        EXPECT_EQ(a.Emissivity, FLT_MAX);
        EXPECT_EQ(ValuesOf(a), c.values);
    }
    VArea a;
    EXPECT_FALSE(a.ReadTag(nullptr));
}

TEST(AreaTag, AnEmissivityNoEditorKeepsIsToldAndTheRecordsApplies)
{
    // The stored numbers test both edges of the accepted range, 50 to 1000 thousandths or 0.05 to
    // 1.0. A negative number travels as its unsigned 32-bit pattern.
    const struct {
        std::int32_t stored;
        bool kept;
        bool visible;  // AR_VISIBLE beside it
    } cases[] = {{50, true, true},   {1000, true, true},  {49, false, true}, {1001, false, true},
                 {0, false, true},   {-950, false, true}, {1, false, false}, {950, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        const Bytes element =
            c.visible ? Container(Tag::AREA, {Leaf32(Tag::AR_VISIBLE, 1), Leaf32(Tag::AR_EMIS, std::uint32_t(c.stored))})
                      : Container(Tag::AREA, {Leaf32(Tag::AR_EMIS, std::uint32_t(c.stored))});
        // The report is not passed to ReadTag. It has to exist before the call to collect what
        // that read drops.
        TLoadReport report;
        VArea a;
        ASSERT_TRUE(a.ReadTag(element.data()));
        EXPECT_EQ(a.Emissivity, c.kept ? float(c.stored * 0.001) : FLT_MAX);
        EXPECT_EQ(report.Dropped(), c.kept ? 0 : 1);
        if (c.kept) continue;
        ASSERT_EQ(report.Parts().size(), 1u);
        EXPECT_EQ(report.Parts()[0].Tag, Tag::AR_EMIS);
        // Without its visibility the area is hidden too, and the message says so.
        EXPECT_EQ(report.Parts()[0].Effect, c.visible ? 9924439 : 9924459);
    }
}

TEST(AreaTag, ParamsRunningPastTheAreaAreNotRead)
{
    // AR_PARAMS claims 200 values but its parent ends after 4 bytes of them;
    // the buffer is exactly the element, so any overread shows under ASan.
    Bytes params = Params({1, 2});
    // 0x0198 is 408, that is 8 + 2 * 200, while the child really has 12 bytes.
    params[6] = 0x01;
    params[7] = 0x98;  // 408 bytes
    // The parent's length comes from the bytes present, 8 + 12 + 12 = 32, so it contradicts the
    // child's claim.
    const Bytes element = Container(Tag::AREA, {Leaf32(Tag::AR_TYPE, 2), params});
    // A vector may own spare capacity behind its last element, which could hide an overread; this
    // block ends with the last byte.
    auto exact = std::make_unique<byte[]>(element.size());
    std::copy(element.begin(), element.end(), exact.get());
    VArea a;
    // The damaged child does not fail the whole area: the kind is taken and the values stay those
    // of a cleared area.
    EXPECT_TRUE(a.ReadTag(exact.get()));
    EXPECT_EQ(a.Kind, AREA_RECTANGLE);
    EXPECT_EQ(ValuesOf(a), (std::vector<int>{0, 0}));
}
