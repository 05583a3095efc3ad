/*
 * Checks the settings block of the device, both its separate sub-settings and the whole
 * VDeviceSettings that joins them. Default elements are spelled out by hand and serve twice: as
 * the expected output of each sub-setting and as pieces of the expected whole. Reading starts from
 * the defaults and overlays what the element contains, so absent leaves and absent members end up
 * at their default values. The fixture replaces the clock with a fixed one, because the clock
 * setting takes its default from the current time and byte comparisons would otherwise depend on
 * when the test runs.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "core/device/DeviceSettings.h"
#include "core/tags/Tags.h"
#include "platform/base/Clock.h"
#include "tests/core/ElementBytes.h"

using namespace Tag;

namespace {

Bytes Address(std::uint32_t tag, std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d)
{
    Bytes e = Be32({tag, 12});
    e.insert(e.end(), {a, b, c, d});
    return e;
}

// The default elements of the seven sub-settings, leaf by leaf.
const Bytes kMeasure = Element(MEASURESETTINGS, {Leaf(MEAS_AVERAGING, 0), Leaf(MEAS_NUCPERIOD, 120),
                                                 Leaf(MEAS_DIGITALIO, 0), Leaf(MEAS_REMOTE, 0)});
const Bytes kOsd =
    Element(OSDSETTINGS, {Leaf(OSDS_MAINCURSOR, 1), Leaf(OSDS_CURSORS, 1), Leaf(OSDS_MINMAX, 1), Leaf(OSDS_PALETTE, 1),
                          Leaf(OSDS_ICONS, 1), Leaf(OSDS_DATETIME, 1), Leaf(OSDS_LOGO, 1), Leaf(0x05200800, 1)});
const Bytes kDisplay = Element(DISPLAYSETTINGS, {Leaf(DSPS_LANGUAGE, 0), Leaf(DSPS_BRIGHTNESS, 4),
                                                 Leaf(DSPS_TVOUTPUT, 1), Leaf(DSPS_TRANSPARENCY, 0)});
// Interval and delay are stored in milliseconds while the object holds seconds: 1000 stands for
// 1.0 and 60000 for 60.0.
const Bytes kRecord = Element(
    RECORDSETTINGS, {Leaf(RECS_MODE, 0), Leaf(RECS_FPS, 20), Leaf(RECS_PHOTO, 0), Leaf(RECS_VOICE, 0),
                     Leaf(RECS_FILEINDEX, 1), Leaf(RECS_IMAGES, 1), Leaf(RECS_INTERVAL, 1000), Leaf(RECS_DELAY, 60000),
                     Leaf(RECS_MAKENUC, 0), Leaf(RECS_ACTIVE, 0), Leaf(0x05402500, 0), Leaf(RECS_COUNTER, 0)});
const Bytes kIlluminator =
    Element(ILLUMINATORSETTINGS, {Leaf(ILLS_LIGHT, 0), Leaf(ILLS_ASSIST, 0), Leaf(ILLS_LEVEL, 5)});
const Bytes kNetwork =
    Element(NETWORKSETTINGS, {Leaf(NETS_ENABLED, 1), Leaf(NETS_SOCKET, 4003), Address(NETS_ADDRESS, 192, 168, 0, 1),
                              Address(NETS_MASK, 255, 255, 255, 0), Address(NETS_GATEWAY, 192, 168, 1, 255)});
const Bytes kSounds = Element(SOUNDSSETTINGS, {Leaf(SNDS_VOLUME, 8), Leaf(SNDS_MICROPHONE, 8)});

// Holds the fixed clock for the duration of one test. The clock is registered by address, so it
// has to be unregistered before the fixture is destroyed.
class DeviceSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock.now = EncodeDateTime(2031, 1, 2, 3, 4, 5, 0);
        SetClockSource(&clock);
    }
    void TearDown() override { SetClockSource(nullptr); }
    ManualClock clock;
};

}  // namespace

TEST_F(DeviceSettingsTest, SubSettingsDefaultsAndContract)
{
    // One row per sub-setting. The expected bytes are held by reference, which works because the
    // elements are constants that outlive the table.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<VTagObject>()> make;
        const Bytes& expected;
        int size;
    } cases[] = {
        {"VMeasureSettings", [] { return std::make_unique<VMeasureSettings>(); }, kMeasure, 56},
        {"VOSDSettings", [] { return std::make_unique<VOSDSettings>(); }, kOsd, 104},
        {"VDisplaySettings", [] { return std::make_unique<VDisplaySettings>(); }, kDisplay, 56},
        {"VRecordSettings", [] { return std::make_unique<VRecordSettings>(); }, kRecord, 152},
        {"VIlluminatorSettings", [] { return std::make_unique<VIlluminatorSettings>(); }, kIlluminator, 44},
        {"VNetworkSettings", [] { return std::make_unique<VNetworkSettings>(); }, kNetwork, 68},
        {"VSoundsSettings", [] { return std::make_unique<VSoundsSettings>(); }, kSounds, 32},
    };
    for (const Case& c : cases) {
        // From here on the object is used through the base class alone, so all seven types have to
        // meet the same contract for size, writing and reading.
        std::unique_ptr<VTagObject> o = c.make();
        ASSERT_EQ(int(c.expected.size()), c.size) << c.name;
        ASSERT_EQ(o->GetTagSize(), c.size) << c.name;
        EXPECT_EQ(Written(*o), c.expected) << c.name;

        Bytes room(std::size_t(c.size), 0xCD);
        // One byte too few, like a null buffer, makes MakeTag return 0 with the buffer unchanged.
        EXPECT_EQ(o->MakeTag(room.data(), c.size - 1), 0) << c.name;
        EXPECT_EQ(o->MakeTag(nullptr, c.size), 0) << c.name;
        EXPECT_EQ(room, Bytes(std::size_t(c.size), 0xCD)) << c.name;

        // An element of the right tag without leaves keeps the defaults.
        EXPECT_TRUE(o->ReadTag(Be32({TagGetId(c.expected.data()), 8}).data())) << c.name;
        EXPECT_EQ(Written(*o), c.expected) << c.name;
        EXPECT_FALSE(o->ReadTag(nullptr)) << c.name;
        // The tag of the enclosing settings block is refused, even though the element is well
        // formed.
        EXPECT_FALSE(o->ReadTag(Be32({DEVICESETTINGS, 8}).data())) << c.name;
    }
}

TEST_F(DeviceSettingsTest, RecordTimesInMillisecondsAndWholeFrameRates)
{
    VRecordSettings r;
    ASSERT_TRUE(r.ReadTag(Element(RECORDSETTINGS, {Leaf(RECS_INTERVAL, 2500), Leaf(RECS_FPS, 25)}).data()));
    EXPECT_FLOAT_EQ(r.Interval, 2.5f);
    EXPECT_FLOAT_EQ(r.Fps, 25.0f);
    EXPECT_FLOAT_EQ(r.Delay, 60.0f);
    // Values are cut, not rounded, when written: 12.5 frames become 12, and 0.0015 s is 1.5 ms and
    // becomes 1.
    r.Fps = 12.5f;
    r.Delay = 0.0015f;
    const Bytes b = Written(r);
    // Leaves follow the 8-byte header in steps of 12, so leaf n starts at 8 + 12 * n: the rate is
    // leaf 1 at 20, the interval leaf 6 at 80 and the delay leaf 7 at 92.
    EXPECT_EQ(Bytes(b.begin() + 20, b.begin() + 32), Leaf(RECS_FPS, 12));
    EXPECT_EQ(Bytes(b.begin() + 80, b.begin() + 92), Leaf(RECS_INTERVAL, 2500));
    EXPECT_EQ(Bytes(b.begin() + 92, b.begin() + 104), Leaf(RECS_DELAY, 1));
}

// The word is taken as a signed number, so 0xFFFFFFFF is -1 and leaves the flag off, while 7 turns
// it on.
TEST_F(DeviceSettingsTest, FlagsAreSetByPositiveWords)
{
    struct Case {
        std::uint32_t word;
        bool set;
    } cases[] = {{0xFFFFFFFF, false}, {0x80000000, false}, {0, false}, {1, true}, {7, true}, {0x7FFFFFFF, true}};
    for (const Case& c : cases) {
        VIlluminatorSettings s;
        ASSERT_TRUE(s.ReadTag(Element(ILLUMINATORSETTINGS, {Leaf(ILLS_LIGHT, c.word)}).data()));
        EXPECT_EQ(s.Light, c.set) << c.word;
        const Bytes b = Written(s);
        // Writing reduces the flag to 1 or 0; a word of 7 that was read comes back as 1.
        EXPECT_EQ(Bytes(b.begin() + 8, b.begin() + 20), Leaf(ILLS_LIGHT, c.set ? 1 : 0)) << c.word;
    }
}

TEST_F(DeviceSettingsTest, AddressesAreFourPayloadBytes)
{
    VNetworkSettings n;
    const Bytes element =
        Element(NETWORKSETTINGS, {Address(NETS_ADDRESS, 10, 0, 0, 7), Be32({NETS_MASK, 8}), Leaf(NETS_SOCKET, 80)});
    ASSERT_TRUE(n.ReadTag(element.data()));
    EXPECT_EQ(Bytes(n.Address, n.Address + 4), (Bytes{10, 0, 0, 7}));
    // A leaf without payload keeps the default.
    EXPECT_EQ(Bytes(n.Mask, n.Mask + 4), (Bytes{255, 255, 255, 0}));
    EXPECT_EQ(n.Socket, 80u);
    EXPECT_TRUE(n.Enabled);
}

TEST_F(DeviceSettingsTest, DefaultElementIsTheMembersInOrder)
{
    VDeviceSettings s;
    // Members without a hand-made element are written by the object itself, so for those this
    // checks order and placement, not their contents.
    const Bytes expected =
        Element(DEVICESETTINGS,
                {Written(s.MeasureConfig), kMeasure, Written(s.MeasureParams), Written(s.ViewParams), kOsd, kDisplay,
                 kRecord, kIlluminator, Written(s.AlarmsConfig), kNetwork, kSounds, Written(s.RTCSettings)});
    // 8 + 44 + 56 + 80 + 164 + 104 + (no areas) + 56 + 152 + 44 + 56 + 68 + 32 + 24.
    ASSERT_EQ(expected.size(), 888u);
    EXPECT_EQ(s.GetTagSize(), 888);
    EXPECT_EQ(Written(s), expected);
    EXPECT_GT(s.GetSize(), 0);

    // With one area the list is written in its place.
    VArea area;
    ASSERT_TRUE(s.AreasList.Add(area, false));
    const Bytes withArea = Written(s);
    const int areas = s.AreasList.GetTagSize();
    EXPECT_EQ(int(withArea.size()), 888 + areas);
    // The offset is 456, directly behind the OSD settings and before the display settings. An
    // empty area list writes nothing at all, not even a header.
    EXPECT_EQ(TagGetId(withArea.data() + 8 + 44 + 56 + 80 + 164 + 104), AREASLIST);

    VDeviceSettings back;
    ASSERT_TRUE(back.ReadTag(withArea.data()));
    EXPECT_EQ(back.AreasList.Count, 1);
    EXPECT_EQ(Written(back), withArea);

    Bytes room(withArea.size(), 0xCD);
    EXPECT_EQ(s.MakeTag(room.data(), int(withArea.size()) - 1), 0);
    EXPECT_EQ(room, Bytes(withArea.size(), 0xCD));
}

TEST_F(DeviceSettingsTest, MissingMembersKeepTheirDefaults)
{
    const Bytes element =
        Element(DEVICESETTINGS, {Element(NETWORKSETTINGS, {Leaf(NETS_SOCKET, 5000)}),
                                 Element(SOUNDSSETTINGS, {Leaf(SNDS_VOLUME, 2)}), Element(RTCSETTINGS, {})});
    VDeviceSettings s;
    // Changed before reading to show that ReadTag goes back to the defaults first: the element has
    // no display settings, and brightness returns to 4.
    s.DisplaySettings.Brightness = 9;
    ASSERT_TRUE(s.ReadTag(element.data()));
    EXPECT_EQ(s.NetworkSettings.Socket, 5000u);
    EXPECT_EQ(s.SoundsSettings.Volume, 2u);
    EXPECT_EQ(s.SoundsSettings.Microphone, 8u);
    EXPECT_EQ(s.DisplaySettings.Brightness, 4u);
    // The clock refuses its empty element and stays at the computer's time.
    EXPECT_EQ(s.RTCSettings.DateTime, clock.now);

    VDeviceSettings defaults;
    // A copy of what was read, with the two members that the element did change put back to
    // default. If its bytes equal those of a fresh object, reading altered nothing else. Both
    // objects take their time from the same fixed clock.
    VDeviceSettings onlyNetwork = s;
    onlyNetwork.NetworkSettings = defaults.NetworkSettings;
    onlyNetwork.SoundsSettings = defaults.SoundsSettings;
    EXPECT_EQ(Written(onlyNetwork), Written(defaults));

    // A refused element also resets the object, so the socket 5000 read above is back at 4003.
    EXPECT_FALSE(s.ReadTag(Be32({NETWORKSETTINGS, 8}).data()));
    EXPECT_EQ(s.NetworkSettings.Socket, 4003u);
    EXPECT_FALSE(s.ReadTag(nullptr));
}
