/*
 * Checks the stored form of the camera's setting and record objects: MakeTag writes an object as
 * one tagged element and ReadTag takes it back. Expected bytes are built with Element and Leaf,
 * where an element has an 8-byte header and a one-word leaf takes 12 bytes, and are compared with
 * what Written returns. The first tests cover the values, defaults and equality of single classes;
 * the last runs one set of rules over the whole family. The clock test replaces the process-wide
 * clock source while it runs.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "core/device/Alarms.h"
#include "core/device/MeasureConfig.h"
#include "core/device/RTCSettings.h"
#include "core/records/Audio.h"
#include "core/records/Foto.h"
#include "core/records/ViewParams.h"
#include "core/tags/Tags.h"
#include "core/thermal/Calib.h"
#include "core/thermal/MeasureParams.h"
#include "platform/base/Clock.h"
#include "tests/core/ElementBytes.h"

using namespace Tag;

TEST(MeasureConfig, MissingLeavesStayUnsetAndAllAreWritten)
{
    Bytes lensOnly = Element(MEASURECONFIG, {Leaf(MC_LENSIDX, 2)});
    VMeasureConfig m;
    ASSERT_TRUE(m.ReadTag(lensOnly.data()));
    EXPECT_EQ(m.RangeIdx, 0x7fffffff);
    EXPECT_EQ(m.LensIdx, 2);
    EXPECT_EQ(m.Resolution, 0x7fffffff);
    Bytes expect =
        Element(MEASURECONFIG, {Leaf(MC_RANGEIDX, 0x7fffffff), Leaf(MC_LENSIDX, 2), Leaf(MC_RESOLUTION, 0x7fffffff)});
    // 8 bytes of header and three leaves of 12. The two values that were never read are written as
    // well, with their unset mark.
    ASSERT_EQ(expect.size(), 44u);
    EXPECT_EQ(Written(m), expect);

    VMeasureConfig other;
    other.LensIdx = 2;
    // A new object starts with the same unset marks, so setting the lens alone makes it equal to
    // the one read.
    EXPECT_TRUE(m == other);
    other.Resolution = 0;
    EXPECT_FALSE(m == other);
}

TEST(Alarms, LimitsInTenthsAndTypesAsBytes)
{
    VAlarmsConfig a;
    EXPECT_EQ(Written(a), Element(ALARMSCONFIG, {Leaf(ALC_LOWLIMIT, 0), Leaf(ALC_HIGHLIMIT, 1000), Leaf(ALC_LOWTYPE, 0),
                                                 Leaf(ALC_HIGHTYPE, 0)}));
    // Limits are rounded to the nearest tenth: -12.34 is stored as -123 in two's complement, and
    // 250.05 as 2501. Reading back therefore gives -12.3 and 250.1, not the values set here.
    a.LowLimit = -12.34f;
    a.HighLimit = 250.05f;
    a.LowType = 1;
    a.HighType = 3;
    Bytes expect = Element(ALARMSCONFIG, {Leaf(ALC_LOWLIMIT, std::uint32_t(-123)), Leaf(ALC_HIGHLIMIT, 2501),
                                          Leaf(ALC_LOWTYPE, 1), Leaf(ALC_HIGHTYPE, 3)});
    ASSERT_EQ(expect.size(), 56u);
    EXPECT_EQ(Written(a), expect);

    VAlarmsConfig back;
    ASSERT_TRUE(back.ReadTag(expect.data()));
    EXPECT_FLOAT_EQ(back.LowLimit, -12.3f);
    EXPECT_FLOAT_EQ(back.HighLimit, 250.1f);
    EXPECT_EQ(back.HighType, 3);

    // The leaves carry the container bit but, being 12 bytes, no children.
    Bytes typeOnly = Element(ALARMSCONFIG, {Leaf(ALC_HIGHTYPE, 0x0102)});
    ASSERT_TRUE(back.ReadTag(typeOnly.data()));
    EXPECT_EQ(back.HighType, 2);
    // The object held 250.1 from the read before. A leaf that is missing sets its field back to
    // the default of 100 and does not keep the old value.
    EXPECT_FLOAT_EQ(back.HighLimit, 100.0f);

    VAlarmsConfig x, y;
    EXPECT_TRUE(x == y);
    y.HighType = 2;
    EXPECT_FALSE(x == y);
    y = x;
    // Both limits would be stored as 0 tenths, yet the objects differ: equality compares the
    // fields, not their stored form.
    y.LowLimit = 0.01f;
    EXPECT_FALSE(x == y);
}

TEST(Alarms, OutputState)
{
    VAlarmsOutput o;
    o.State = 3;
    Bytes expect = Element(ALARMSOUTPUT, {Leaf(ALO_STATE, 3)});
    ASSERT_EQ(expect.size(), 20u);
    EXPECT_EQ(Written(o), expect);
    VAlarmsOutput back;
    ASSERT_TRUE(back.ReadTag(expect.data()));
    EXPECT_TRUE(back == o);
    back.State = 1;
    EXPECT_FALSE(back == o);
}

TEST(RTCSettings, ClockElement)
{
    ManualClock clock;
    // A fixed time makes the default of a new VRTCSettings, and the value left after a refused
    // read, exact to compare.
    clock.now = EncodeDateTime(2030, 7, 1, 12, 0, 0, 0);
    SetClockSource(&clock);

    VRTCSettings r;
    EXPECT_EQ(r.DateTime, clock.now);
    r.DateTime = EncodeDateTime(2016, 2, 16, 10, 20, 30, 456);
    Bytes expect = Be32({RTCSETTINGS, 24});
    // Written out by hand because this leaf is 16 bytes long, 8 of header and 8 of value, while
    // Leaf makes one-word leaves. With the outer header that gives the 24 above.
    const Bytes leaf = {0x01, 0x09, 0x91, 0x00, 0, 0, 0, 0x10, 0x01, 0xC8, 0x1E, 0x14, 0x0A, 0x10, 0x01, 0x74};
    expect.insert(expect.end(), leaf.begin(), leaf.end());
    EXPECT_EQ(Written(r), expect);

    VRTCSettings back;
    back.DateTime = 0;
    ASSERT_TRUE(back.ReadTag(expect.data()));
    // Times count in days, so the tolerance is one millisecond.
    EXPECT_NEAR(back.DateTime, r.DateTime, 1.0 / MSecsPerDay);

    // Another tag, or no clock leaf: refused, the clock at the computer's time.
    const Bytes refused[] = {Element(ALARMSOUTPUT, {leaf}), Element(RTCSETTINGS, {}),
                             Element(RTCSETTINGS, {Leaf(RTC_DATETIME, 5)})};
    for (const Bytes& b : refused) {
        // Zeroed before each read, so that the clock's time afterwards can only come from the
        // refused read itself.
        back.DateTime = 0;
        EXPECT_FALSE(back.ReadTag(b.data()));
        EXPECT_EQ(back.DateTime, clock.now);
    }
    // The source was given the address of a clock local to this test, so it must be replaced
    // before that clock goes.
    SetClockSource(nullptr);
}

// What every object of this family shares: the size it reports is what it
// writes, short or missing room writes nothing, and null or foreign elements
// are refused.
TEST(CameraObjects, CommonContract)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<VTagObject>()> make;
        int size;
    } cases[] = {
        {"VCalib", [] { return std::make_unique<VCalib>(); }, 536},
        {"VMeasureParams", [] { return std::make_unique<VMeasureParams>(); }, 80},
        {"VViewParams", [] { return std::make_unique<VViewParams>(); }, 164},
        {"VMeasureConfig", [] { return std::make_unique<VMeasureConfig>(); }, 44},
        {"VAlarmsConfig", [] { return std::make_unique<VAlarmsConfig>(); }, 56},
        {"VAlarmsOutput", [] { return std::make_unique<VAlarmsOutput>(); }, 20},
        {"VRTCSettings", [] { return std::make_unique<VRTCSettings>(); }, 24},
        {"VFoto",
         [] {
             auto f = std::make_unique<VFoto>();
             f->Width = f->Height = 1;
             // One pixel takes 4 bytes of data, which with an 8-byte header make the 12 in the
             // size below.
             f->Data = {0, 0, 0, 0};
             return f;
         },
         8 + 188 + 12},
        {"VAudio",
         [] {
             auto a = std::make_unique<VAudio>();
             a->Samples = {1, 2};
             return a;
         },
         40},
    };
    for (const Case& c : cases) {
        std::unique_ptr<VTagObject> o = c.make();
        ASSERT_EQ(o->GetTagSize(), c.size) << c.name;
        EXPECT_GE(o->GetSize(), 8) << c.name;
        Bytes b = Written(*o);
        // The room is 4 bytes larger than the element and filled with a pattern, so a partial
        // write or one past the end would show. One byte too few is already refused.
        Bytes room(std::size_t(c.size) + 4, 0xCD);
        EXPECT_EQ(o->MakeTag(room.data(), c.size - 1), 0) << c.name;
        EXPECT_EQ(o->MakeTag(nullptr, c.size), 0) << c.name;
        EXPECT_EQ(room, Bytes(std::size_t(c.size) + 4, 0xCD)) << c.name;

        std::unique_ptr<VTagObject> back = c.make();
        ASSERT_TRUE(back->ReadTag(b.data())) << c.name;
        // Writing again must give the same bytes, so no field is lost or altered between reading
        // and writing.
        EXPECT_EQ(Written(*back), b) << c.name;
        EXPECT_FALSE(back->ReadTag(nullptr)) << c.name;
        Bytes foreign = b;
        // Tags are stored with the high byte first, so this flips the lowest bit of the tag and
        // leaves the length intact.
        foreign[3] ^= 0x01;  // same layout, another tag
        EXPECT_FALSE(back->ReadTag(foreign.data())) << c.name;
    }
}
