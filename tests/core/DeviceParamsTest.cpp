/*
 * Checks how VDeviceParams is read from a tagged byte element and written back. Small builders put
 * together a device info block and its lens, range and resolution entries by hand. The tests pass
 * the finished bytes to ReadTag, inspect the fields, then compare what Written returns with an
 * element built independently of MakeTag. The counts in the info block decide which list entries
 * are accepted, so info and lists have to be chosen together. The tests share no object, so they
 * can run in any order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/device/DeviceParams.h"
#include "core/tags/TagDateTime.h"
#include "core/tags/Tags.h"
#include "tests/core/ElementBytes.h"

using namespace Tag;

namespace {

// The word a cleared object writes for the serials, versions, camera offsets and shutter time. The
// device type and the three counts are written as 0 instead.
constexpr std::uint32_t kNone = 0x7fffffff;

// A date takes 16 bytes, an 8-byte header and 8 bytes of payload, so it cannot be made with Leaf,
// which holds one 4-byte word.
Bytes Date(std::uint32_t tag, TDateTime t)
{
    Bytes b(16);
    TagPutDateTime(b.data(), 16, tag, t);
    return b;
}

// Eleven 12-byte leaves and the 16-byte date after an 8-byte header give 156 bytes. The leaf order
// matters, because the round trip compares this block byte for byte with the written one.
Bytes Info(int lenses, int ranges, int resolutions)
{
    return Element(
        DEVICEINFO,
        {Leaf(DI_DEVICETYPE, 0xFFFFFF85), Leaf(DI_DEVICESERIAL, 1234), Leaf(DI_FPASERIAL, 99), Leaf(DI_SOFTVER, 0x0229),
         Leaf(DI_DEVICEVER, 3), Date(DI_MANUFACTDATE, EncodeDate(2019, 4, 1)), Leaf(DI_CAMX0, 10), Leaf(DI_CAMY0, 12),
         Leaf(DI_SHUTTERTIME, 40), Leaf(DI_LENSESCOUNT, std::uint32_t(lenses)),
         Leaf(DI_RANGESCOUNT, std::uint32_t(ranges)), Leaf(DI_IMGRESCOUNT, std::uint32_t(resolutions))});
}

// The name field is a fixed 256 bytes: a short name is filled up with zeros, a longer one is cut
// and then has no terminating zero. An entry takes 8 + 12 + 8 + 256 = 284 bytes.
Bytes Lens(std::uint32_t index, const std::string& name)
{
    Bytes text(name.begin(), name.end());
    text.resize(256, 0);
    return Element(LENSINFO, {Leaf(LSI_INDEX, index), Element(LSI_NAME, {text})});
}

// Temperatures are given in tenths of a degree, as stored: -200 is read back as -20.0. An entry
// takes 8 + 4 * 12 = 56 bytes.
Bytes Range(int range, int lens, int tmin, int tmax)
{
    return Element(RANGEINFO, {Leaf(RGI_RANGEIDX, std::uint32_t(range)), Leaf(RGI_LENSIDX, std::uint32_t(lens)),
                               Leaf(RGI_TMIN, std::uint32_t(tmin)), Leaf(RGI_TMAX, std::uint32_t(tmax))});
}

Bytes Resolution(int index, int w, int h)
{
    return Element(IMGRESINFO, {Leaf(IRI_INDEX, std::uint32_t(index)), Leaf(IRI_WIDTH, std::uint32_t(w)),
                                Leaf(IRI_HEIGHT, std::uint32_t(h))});
}

}  // namespace

TEST(DeviceParams, ClearedObjectWrites188Bytes)
{
    VDeviceParams p;
    const Bytes expected =
        Element(DEVICEPARAMS,
                {Element(DEVICEINFO, {Leaf(DI_DEVICETYPE, 0), Leaf(DI_DEVICESERIAL, kNone), Leaf(DI_FPASERIAL, kNone),
                                      Leaf(DI_SOFTVER, kNone), Leaf(DI_DEVICEVER, kNone),
                                      // Day 0 is 1899-12-30: day 30, month 11, year byte 1899 - 1900.
                                      Bytes{0x03, 0x21, 0x00, 0x50, 0, 0, 0, 16, 0, 0, 0, 0, 0, 30, 11, 0xFF},
                                      Leaf(DI_CAMX0, kNone), Leaf(DI_CAMY0, kNone), Leaf(DI_SHUTTERTIME, kNone),
                                      Leaf(DI_LENSESCOUNT, 0), Leaf(DI_RANGESCOUNT, 0), Leaf(DI_IMGRESCOUNT, 0)}),
                 Be32({LENSESLIST, 8}), Be32({RANGESLIST, 8}), Be32({IMGRESLIST, 8})});
    // 8 for the outer header, 156 for the info block and 8 for each of the three empty lists.
    ASSERT_EQ(expected.size(), 188u);
    EXPECT_EQ(p.GetRangesCount(), 0);
    EXPECT_EQ(Written(p), expected);
}

TEST(DeviceParams, FullElementRoundTrip)
{
    // Lenses and resolutions are stored in reverse order on purpose, to show that an entry lands
    // in the slot its index names and not in the order of arrival.
    const Bytes element = Element(
        DEVICEPARAMS, {Info(2, 3, 2), Element(LENSESLIST, {Lens(1, "Tele 12"), Lens(0, "Wide 45")}),
                       Element(RANGESLIST, {Range(0, 0, -200, 1500), Range(2, 3, 0, 100), Range(2, 1, 1000, 20000)}),
                       Element(IMGRESLIST, {Resolution(1, 320, 240), Resolution(0, 640, 480)})});
    VDeviceParams p;
    ASSERT_TRUE(p.ReadTag(element.data()));
    // The leaf holds 0xFFFFFF85, the sign-extended form of the byte 0x85, so the field is -123 and
    // writing it gives the same word again.
    EXPECT_EQ(p.DeviceType, std::int8_t(0x85));
    EXPECT_EQ(p.DeviceSerial, 1234);
    EXPECT_EQ(p.ShutterTime, 40);
    EXPECT_EQ(p.ManufactDate, EncodeDate(2019, 4, 1));
    EXPECT_EQ(p.LensNames[0].Text(), "Wide 45");
    EXPECT_EQ(p.LensNames[1].Text(), "Tele 12");
    // Lens 3 does not exist: that range is skipped and the next one moves up.
    EXPECT_EQ(p.GetRangesCount(), 2);
    EXPECT_FLOAT_EQ(p.GetRangeInfo(0)->TMin, -20.0f);
    EXPECT_FLOAT_EQ(p.GetRangeInfo(0)->TMax, 150.0f);
    EXPECT_EQ(p.GetRangeInfo(1)->RangeIdx, 2);
    EXPECT_EQ(p.GetRangeInfo(1)->LensIdx, 1);
    // Slots after the last valid range can still be fetched and hold -1 in both indices. A null
    // pointer comes back just for positions outside the table of 16.
    EXPECT_EQ(p.GetRangeInfo(2)->RangeIdx, -1);
    EXPECT_EQ(p.GetRangeInfo(15)->LensIdx, -1);
    EXPECT_EQ(p.GetRangeInfo(16), nullptr);
    EXPECT_EQ(p.GetRangeInfo(-1), nullptr);
    ASSERT_NE(p.GetImageResolution(1), nullptr);
    EXPECT_EQ(p.GetImageResolution(1)->Height, 240);
    EXPECT_EQ(p.GetImageResolution(0)->Width, 640);
    // Resolutions are bounded by the count in use, here 2, unlike ranges, where unused slots are
    // returned too.
    EXPECT_EQ(p.GetImageResolution(2), nullptr);
    EXPECT_EQ(p.GetImageResolution(-1), nullptr);

    // Written in index order, the valid ranges only, temperatures in tenths.
    const Bytes expected =
        Element(DEVICEPARAMS, {Info(2, 3, 2), Element(LENSESLIST, {Lens(0, "Wide 45"), Lens(1, "Tele 12")}),
                               Element(RANGESLIST, {Range(0, 0, -200, 1500), Range(2, 1, 1000, 20000)}),
                               Element(IMGRESLIST, {Resolution(0, 640, 480), Resolution(1, 320, 240)})});
    // 188 + 568 + 112 + 88 = 956 bytes, with two ranges counted although the info block that was
    // read announced three.
    ASSERT_EQ(p.GetTagSize(), 188 + 2 * 284 + 2 * 56 + 2 * 44);
    EXPECT_EQ(Written(p), expected);
}

TEST(DeviceParams, EntriesOutsideTheCountsAreSkipped)
{
    // Neither entry can fill a slot: without an index there is no place to put the name, and
    // without a name slot 1 stays empty.
    const Bytes noIndex = Element(LENSINFO, {Element(LSI_NAME, {Bytes{'x', 0, 0, 0}})});
    const Bytes noName = Element(LENSINFO, {Leaf(LSI_INDEX, 1)});
    const Bytes longName = Lens(0, std::string(300, 'n'));
    // With two lenses announced, index 2 is one too far and 0xFFFFFFFF acts as -1. With one range
    // and one resolution, index 1 is already outside.
    const Bytes element = Element(
        DEVICEPARAMS,
        {Info(2, 1, 1), Element(LENSESLIST, {noIndex, noName, longName, Lens(2, "beyond"), Lens(0xFFFFFFFF, "neg")}),
         Element(RANGESLIST, {Range(1, 0, 0, 10), Range(0, -1, 0, 10), Element(RANGEINFO, {Leaf(RGI_RANGEIDX, 0)}),
                              Element(RANGEINFO, {Leaf(RGI_RANGEIDX, 0), Leaf(RGI_LENSIDX, 1)})}),
         Element(IMGRESLIST, {Resolution(1, 1, 1), Element(IMGRESINFO, {Leaf(IRI_WIDTH, 5)})})});
    VDeviceParams p;
    ASSERT_TRUE(p.ReadTag(element.data()));
    // Of 300 characters 255 are kept, which leaves the last of the 256 bytes for the terminating
    // zero.
    EXPECT_EQ(p.LensNames[0].Text(), std::string(255, 'n'));
    EXPECT_TRUE(p.LensNames[1].Empty());
    EXPECT_TRUE(p.LensNames[2].Empty());
    // Only the last range is valid; one without temperatures reads them as 0.
    EXPECT_EQ(p.GetRangesCount(), 1);
    EXPECT_EQ(p.Ranges[0].LensIdx, 1);
    EXPECT_EQ(p.Ranges[0].TMax, 0.0f);
    EXPECT_EQ(p.ImgRes[0].Width, 0);
    EXPECT_EQ(p.ImgRes[1].Width, 0);
}

// The tables hold 16 entries. A larger count is cut to 16, and a word with its top bit set is a
// negative count and becomes 0.
TEST(DeviceParams, CountsAreCutToTheTables)
{
    struct Case {
        std::uint32_t count;
        int inUse;
    } cases[] = {{40, 16}, {17, 16}, {16, 16}, {3, 3}, {0xFFFFFFFF, 0}, {0x80000000, 0}};
    for (const Case& c : cases) {
        Bytes lenses = Be32({LENSESLIST, 8});
        for (int i = 0; i < 20; ++i) {
            const Bytes l = Lens(std::uint32_t(i), "L" + std::to_string(i));
            lenses.insert(lenses.end(), l.begin(), l.end());
        }
        // The list header was written with length 8 before the entries were appended, so its
        // length word has to be brought up to date or the entries would lie outside the list.
        TagStoreU32(lenses.data() + 4, std::uint32_t(lenses.size()));
        Bytes ranges = Be32({RANGESLIST, 8});
        for (int i = 0; i < 20; ++i) {
            const Bytes r = Range(i, 0, 0, 10);
            ranges.insert(ranges.end(), r.begin(), r.end());
        }
        TagStoreU32(ranges.data() + 4, std::uint32_t(ranges.size()));
        const Bytes element = Element(
            DEVICEPARAMS, {Info(int(c.count), int(c.count), int(c.count)), lenses, ranges, Be32({IMGRESLIST, 8})});

        VDeviceParams p;
        ASSERT_TRUE(p.ReadTag(element.data())) << c.count;
        EXPECT_EQ(p.GetLensesInUse(), c.inUse) << c.count;
        EXPECT_EQ(p.LensesCount, c.inUse) << c.count;
        EXPECT_EQ(p.GetRangesCount(), c.inUse) << c.count;
        if (c.inUse > 0) {
            EXPECT_EQ(p.LensNames[c.inUse - 1].Text(), "L" + std::to_string(c.inUse - 1));
        }
        // The resolution list is empty here, yet 44 bytes per announced resolution are counted: a
        // count of 3 gives 188 + 3 * 384 = 1340.
        EXPECT_EQ(p.GetTagSize(), 188 + (284 + 56 + 44) * c.inUse) << c.count;
        Written(p);
    }

    // Counts set out of range by a caller are written as the lists hold them.
    VDeviceParams p;
    // The fields are public, so a caller can set any count. Writing limits 99 to 16 and -4 to 0,
    // and the element read back carries the limited values.
    p.LensesCount = 99;
    p.ImgResCount = -4;
    EXPECT_EQ(p.GetTagSize(), 188 + 16 * 284);
    const Bytes b = Written(p);
    VDeviceParams back;
    ASSERT_TRUE(back.ReadTag(b.data()));
    EXPECT_EQ(back.LensesCount, 16);
    EXPECT_EQ(back.ImgResCount, 0);
}

TEST(DeviceParams, RefusedElements)
{
    const Bytes lenses = Be32({LENSESLIST, 8});
    const Bytes ranges = Be32({RANGESLIST, 8});
    // In order: no info block, no lens list, no range list, and complete contents under another
    // tag.
    const Bytes cases[] = {
        Element(DEVICEPARAMS, {lenses, ranges}),
        Element(DEVICEPARAMS, {Info(1, 1, 1), ranges}),
        Element(DEVICEPARAMS, {Info(1, 1, 1), lenses}),
        Element(DEVICECONFIG, {Info(1, 1, 1), lenses, ranges}),
    };
    for (const Bytes& c : cases) {
        VDeviceParams p;
        // Set beforehand so that the check below proves a refused read clears the object and does
        // not leave old values in it.
        p.DeviceSerial = 5;
        EXPECT_FALSE(p.ReadTag(c.data()));
        EXPECT_EQ(p.DeviceSerial, VDeviceParams::NoValue);
    }
    VDeviceParams p;
    EXPECT_FALSE(p.ReadTag(nullptr));
    // Without IMGRESLIST the element is still read.
    EXPECT_TRUE(p.ReadTag(Element(DEVICEPARAMS, {Info(1, 1, 1), lenses, ranges}).data()));
    EXPECT_EQ(p.DeviceSerial, 1234);
    Bytes room(188, 0xCD);
    // When the buffer is too small MakeTag returns 0 before writing anything, so the 0xCD filling
    // is untouched.
    EXPECT_EQ(p.MakeTag(room.data(), 187), 0);
    EXPECT_EQ(room, Bytes(188, 0xCD));
}
