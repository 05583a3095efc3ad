/*
 * Builds device configuration elements byte by byte, or writes them from filled objects, and
 * checks how VRangeConfig and VDeviceConfig read, write, copy and limit them. The helpers at the
 * top supply the child elements, and the tests nest these in range and device elements. Several
 * tests reuse one object for successive reads, so the order of those reads matters: a later check
 * also shows that nothing of the earlier read is left.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "core/device/DeviceConfig.h"
#include "core/tags/Tags.h"
#include "tests/core/ElementBytes.h"

using namespace Tag;

namespace {

// Three 12-byte leaves behind an 8-byte header make 44 bytes, the figure the size check of a whole
// range relies on.
Bytes Measure(int range)
{
    return Element(MEASURECONFIG,
                   {Leaf(MC_RANGEIDX, std::uint32_t(range)), Leaf(MC_LENSIDX, 0), Leaf(MC_RESOLUTION, 1)});
}

// A correction of four pixels (no known format) with one bad pixel.
Bytes SmallNuc()
{
    // Each length counts its own 8-byte header, so 16 leaves 8 bytes: one pair of words for the
    // bad pixel (2, 3), or four 16-bit values, one per pixel.
    return Element(NUC,
                   {Be32({NC_BPTABLE, 16, 2, 3}), Bytes{0x03, 0x10, 0x50, 0x00, 0, 0, 0, 16, 0, 1, 0, 2, 0, 3, 0, 4},
                    Bytes{0x03, 0x10, 0x60, 0x00, 0, 0, 0, 16, 0x40, 0, 0x40, 0, 0x40, 0, 0x40, 0}});
}

Bytes Params()
{
    VDeviceParams p;
    p.DeviceSerial = 4711;
    return Written(p);
}

// The number goes into the range index, the calibration and the bad pixel, so a mix-up of ranges
// shows in each part. The element size stays the same for every number.
VRangeConfig RangeNumbered(int range)
{
    VRangeConfig r;
    r.MeasureConfig.RangeIdx = range;
    r.Calib.TMax = float(100 * range);
    r.NucData.ResetGains(76800);
    r.NucData.AddBadPixel(BadPixel{range, BadPixel::Unresolved}, true);
    return r;
}

}  // namespace

TEST(RangeConfig, OnlyTheMeasureConfigurationIsRequired)
{
    const Bytes measureOnly = Element(RANGECONFIG, {Measure(2)});
    VRangeConfig r;
    ASSERT_TRUE(r.ReadTag(measureOnly.data()));
    EXPECT_EQ(r.MeasureConfig.RangeIdx, 2);
    EXPECT_EQ(r.NucData.GetPixelCount(), 0);
    EXPECT_TRUE(r.Calib == VCalib());
    // Written whole: the cleared calibration and an empty correction.
    const VCalib cleared;
    // 8 for the range's header, 44 for the measure configuration, and 32 for an empty correction:
    // its own header and three leaves of 8 bytes without content.
    ASSERT_EQ(r.GetTagSize(), 8 + 44 + cleared.GetTagSize() + 32);
    const Bytes written = Written(r);
    EXPECT_EQ(Bytes(written.begin() + 8, written.begin() + 52), Measure(2));
    EXPECT_EQ(Bytes(written.end() - 32, written.end()), Be32({NUC, 32, NC_BPTABLE, 8, NC_OFFSET, 8, NC_GAIN, 8}));

    // Children are found by tag, in any order.
    const Bytes shuffled = Element(RANGECONFIG, {SmallNuc(), Measure(1)});
    ASSERT_TRUE(r.ReadTag(shuffled.data()));
    EXPECT_EQ(r.NucData.GetPixelCount(), 4);
    EXPECT_EQ(r.NucData.BadPixels().front(), (BadPixel{2, 3}));

    // The first lacks the measure configuration, the second has it but under the wrong outer tag.
    const Bytes refused[] = {Element(RANGECONFIG, {SmallNuc()}), Element(DEVICECONFIG, {Measure(1)})};
    for (const Bytes& b : refused) {
        EXPECT_FALSE(r.ReadTag(b.data()));
        // The read before this loop left four pixels and range index 1 in r, so these values show
        // that a refused read clears the object.
        EXPECT_EQ(r.NucData.GetPixelCount(), 0);
        EXPECT_EQ(r.MeasureConfig.RangeIdx, 0x7fffffff);
    }
    EXPECT_FALSE(r.ReadTag(nullptr));
}

TEST(DeviceConfig, UnreadableRangesAreDropped)
{
    // Of the five children, the range without a measure configuration and the stray leaf are
    // skipped. The kept ranges close up, so range index 2 ends at position 1.
    const Bytes element = Element(
        DEVICECONFIG, {Params(), Element(RANGECONFIG, {Measure(0), SmallNuc()}), Element(RANGECONFIG, {SmallNuc()}),
                       Leaf(MC_RANGEIDX, 5), Element(RANGECONFIG, {Measure(2)})});
    VDeviceConfig c;
    ASSERT_TRUE(c.ReadTag(element.data()));
    EXPECT_EQ(c.DeviceParams.DeviceSerial, 4711);
    ASSERT_EQ(c.GetRangeCount(), 2);
    EXPECT_EQ(c.GetRange(0)->MeasureConfig.RangeIdx, 0);
    EXPECT_EQ(c.GetRange(0)->NucData.GetPixelCount(), 4);
    EXPECT_EQ(c.GetRange(1)->MeasureConfig.RangeIdx, 2);
    EXPECT_EQ(c.GetRange(2), nullptr);
    EXPECT_EQ(c.GetRange(-1), nullptr);

    // Without device parameters nothing is read.
    const Bytes noParams = Element(DEVICECONFIG, {Element(RANGECONFIG, {Measure(0)})});
    // c still holds two ranges here; the failed read must empty it and reset the device
    // parameters.
    EXPECT_FALSE(c.ReadTag(noParams.data()));
    EXPECT_EQ(c.GetRangeCount(), 0);
    EXPECT_EQ(c.DeviceParams.DeviceSerial, VDeviceParams::NoValue);
    EXPECT_FALSE(c.ReadTag(Element(RANGECONFIG, {Params()}).data()));
    EXPECT_FALSE(c.ReadTag(nullptr));
}

TEST(DeviceConfig, WrittenAndReadBackInOrder)
{
    VDeviceConfig c;
    // An empty configuration is its header and the device parameters.
    EXPECT_EQ(c.GetTagSize(), 8 + 188);
    // Deliberately unsorted, so that a reader or writer that sorted by range index would fail the
    // comparison by position.
    const VRangeConfig ranges[] = {RangeNumbered(3), RangeNumbered(1), RangeNumbered(2)};
    for (const VRangeConfig& r : ranges) ASSERT_TRUE(c.AddRange(&r));
    EXPECT_FALSE(c.AddRange(nullptr));
    c.DeviceParams.SoftVer = 7;

    const Bytes b = Written(c);
    EXPECT_EQ(int(b.size()), 8 + 188 + 3 * ranges[0].GetTagSize());
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 8), Be32({DEVICECONFIG, std::uint32_t(b.size())}));

    VDeviceConfig back;
    ASSERT_TRUE(back.ReadTag(b.data()));
    ASSERT_EQ(back.GetRangeCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(back.GetRange(i)->MeasureConfig.RangeIdx, ranges[i].MeasureConfig.RangeIdx);
        EXPECT_TRUE(back.GetRange(i)->Calib == ranges[i].Calib);
        EXPECT_EQ(back.GetRange(i)->NucData.BadPixels(), ranges[i].NucData.BadPixels());
    }
    EXPECT_EQ(back.DeviceParams.SoftVer, 7);
    EXPECT_EQ(Written(back), b);

    // The filler shows that a buffer one byte too small gets nothing written, not even a part.
    Bytes room(b.size(), 0xCD);
    EXPECT_EQ(c.MakeTag(room.data(), int(b.size()) - 1), 0);
    EXPECT_EQ(room, Bytes(b.size(), 0xCD));
}

TEST(DeviceConfig, CopiesAreDeep)
{
    VDeviceConfig source;
    const VRangeConfig r = RangeNumbered(1);
    source.AddRange(&r);
    source.DeviceParams.LensesCount = 1;
    source.DeviceParams.LensNames[0].Set("Wide");

    VDeviceConfig copy;
    copy = source;
    ASSERT_EQ(copy.GetRangeCount(), 1);
    EXPECT_EQ(copy.DeviceParams.LensNames[0].Text(), "Wide");
    // Changes to the copy's range must not reach the source, which would happen if both held the
    // same range object.
    copy.GetRange(0)->NucData.ClearBadPixels();
    copy.GetRange(0)->MeasureConfig.RangeIdx = 9;
    EXPECT_EQ(source.GetRange(0)->NucData.GetBadPixelCount(), 1);
    EXPECT_EQ(source.GetRange(0)->MeasureConfig.RangeIdx, 1);

    VDeviceConfig constructed(source);
    EXPECT_EQ(Written(constructed), Written(source));
    // The reference makes the next line a self-assignment, which would lose the range if the old
    // ones were dropped before copying.
    const VDeviceConfig& alias = copy;
    copy = alias;
    EXPECT_EQ(copy.GetRangeCount(), 1);

    VRangeConfig range;
    range = r;
    range.NucData.SetGain(0, 1);
    EXPECT_EQ(r.NucData.Gains()[0], 16384);
}

TEST(DeviceConfig, RangesAreBounded)
{
    // One range per range and lens of the tables at most: a flood of tiny
    // ranges stops there.
    Bytes element = Element(DEVICECONFIG, {Params()});
    const Bytes range = Element(RANGECONFIG, {Measure(0)});
    for (int i = 0; i < VDeviceConfig::MaxRanges + 10; ++i) element.insert(element.end(), range.begin(), range.end());
    // The appended ranges lie outside the length stored when the element was built, so the header
    // has to be updated or the reader would not reach them.
    TagStoreU32(element.data() + 4, std::uint32_t(element.size()));
    VDeviceConfig c;
    ASSERT_TRUE(c.ReadTag(element.data()));
    // The ten surplus ranges are dropped without failing the read, while AddRange on the full
    // configuration reports a refusal.
    EXPECT_EQ(c.GetRangeCount(), VDeviceConfig::MaxRanges);
    const VRangeConfig one;
    EXPECT_FALSE(c.AddRange(&one));
}
