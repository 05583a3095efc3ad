// Every reader of a stored date, given one cut short or with fields out of
// range: the date is told as damaged and left without a value, never taken
// as the moment of reading.
#include <gtest/gtest.h>

#include <functional>

#include "core/device/DeviceParams.h"
#include "core/device/RTCSettings.h"
#include "core/device/SDFilesList.h"
#include "core/project/DamagedParts.h"
#include "core/records/Frame.h"
#include "core/records/RecordInfo.h"
#include "core/tags/LoadReport.h"
#include "core/tags/Tags.h"
#include "core/text/LanguageList.h"
#include "platform/base/Clock.h"
#include "tests/core/ElementBytes.h"
#include "tests/support/EnglishLanguage.h"

namespace {

// The offset of the first element with the tag inside the element at
// `at`, walking its children; npos for none.
std::size_t Find(const Bytes& b, std::size_t at, std::uint32_t tag)
{
    const byte* e = b.data() + at;
    if (!TagIsContainer(TagGetId(e))) return std::string::npos;
    for (const byte* c = TagFirstChild(e); c; c = TagNextChild(e, c)) {
        const std::size_t offset = std::size_t(c - b.data());
        if (TagGetId(c) == tag) return offset;
        if (const std::size_t inner = Find(b, offset, tag); inner != std::string::npos) return inner;
    }
    return std::string::npos;
}

// The date element at `date` cut to 12 bytes, every element around it
// shortened with it.
void CutShort(Bytes& b, std::size_t date)
{
    std::vector<std::size_t> around;
    for (std::size_t at = 0; at != date;) {
        around.push_back(at);
        const byte* e = b.data() + at;
        for (const byte* c = TagFirstChild(e); c; c = TagNextChild(e, c))
            if (std::size_t(c - b.data()) <= date && date < std::size_t(c - b.data()) + TagGetLength(c))
                at = std::size_t(c - b.data());
    }
    for (std::size_t at : around) TagStoreU32(b.data() + at + 4, TagGetLength(b.data() + at) - 4);
    TagStoreU32(b.data() + date + 4, 12);
    b.erase(b.begin() + std::ptrdiff_t(date + 12), b.begin() + std::ptrdiff_t(date + 16));
}

struct Reader {
    const char* name;
    std::uint32_t dateTag;
    Bytes element;
    // Reads the element: whether the reader took it, and the date it gave.
    std::function<bool(const Bytes&, TDateTime&)> read;
    bool refusedWhenDamaged = false;
};

}  // namespace

class DamagedDateTest : public testing::Test {
protected:
    void SetUp() override
    {
        clock.now = EncodeDateTime(2031, 4, 5, 6, 7, 8, 0);
        SetClockSource(&clock);
        LanguageList.Clear();
        LoadEnglishLanguage();
    }
    void TearDown() override
    {
        LanguageList.Clear();
        SetClockSource(nullptr);
    }
    ManualClock clock;
};

TEST_F(DamagedDateTest, ShortOrOutOfRangeDatesAreToldAndNeverTheMomentOfReading)
{
    const TDateTime stored = EncodeDateTime(2019, 8, 9, 10, 11, 12, 0);
    VRecordInfo info;
    info.Type = rtFolder;
    info.DateTime = stored;
    VFrame frame;
    ASSERT_TRUE(frame.SetGeometry(2, 1, TRect(0, 0, 2, 1)));
    frame.DateTime = stored;
    VSDFileInfo file;
    file.DateTime = stored;
    VDeviceParams device;
    device.ManufactDate = stored;
    VRTCSettings rtc;
    rtc.DateTime = stored;
    std::vector<Reader> readers = {
        {"item", Tag::RI_DATETIME, Written(info),
         [](const Bytes& b, TDateTime& d) {
             VRecordInfo r;
             const bool ok = r.ReadTag(b.data());
             d = r.DateTime;
             return ok;
         }},
        {"frame", Tag::FRI_DATETIME, Written(frame),
         [](const Bytes& b, TDateTime& d) {
             VFrame r;
             const bool ok = r.ReadTag(b.data(), VPlaneAllocator());
             d = r.DateTime;
             return ok;
         }},
        {"camera file", Tag::SDFI_DATETIME, Written(file),
         [](const Bytes& b, TDateTime& d) {
             VSDFileInfo r;
             const bool ok = r.ReadTag(b.data());
             d = r.DateTime;
             return ok;
         }},
        {"camera", Tag::DI_MANUFACTDATE, Written(device),
         [](const Bytes& b, TDateTime& d) {
             VDeviceParams r;
             const bool ok = r.ReadTag(b.data());
             d = r.ManufactDate;
             return ok;
         }},
        {"camera clock", Tag::RTC_DATETIME, Written(rtc),
         [](const Bytes& b, TDateTime& d) {
             VRTCSettings r;
             return r.ReadTag(b.data()) && (d = r.DateTime, true);
         },
         true},
    };
    // Damage by the date's offset: the month byte, the day byte, the length.
    const struct {
        const char* what;
        std::size_t offset;  // 0 for the length
        byte value;
    } damage[] = {{"month 13", 14, 12}, {"day 32", 13, 32}, {"hour 24", 12, 24}, {"12 bytes", 0, 0}};
    for (const Reader& r : readers)
        for (const auto& d : damage) {
            SCOPED_TRACE(std::string(r.name) + ", " + d.what);
            const std::size_t date = Find(r.element, 0, r.dateTag);
            ASSERT_NE(date, std::string::npos);
            TDateTime read = -1;
            {
                TLoadReport report;
                ASSERT_TRUE(r.read(r.element, read));
                EXPECT_EQ(read, stored);
                EXPECT_EQ(report.Dropped(), 0);
            }
            Bytes b = r.element;
            if (d.offset)
                b[date + d.offset] = d.value;
            else
                CutShort(b, date);
            TLoadReport report;
            read = -1;
            const bool taken = r.read(b, read);
            EXPECT_EQ(taken, !r.refusedWhenDamaged);
            if (!taken) continue;
            EXPECT_EQ(read, 0) << "a damaged date has no value, not " << read;
            EXPECT_EQ(report.Dropped(), 1);
            ASSERT_EQ(report.Parts().size(), 1u);
            EXPECT_EQ(report.Parts()[0].Tag, r.dateTag);
        }
    // An item or a file's frame whose date is not there at all (its tag one
    // its info does not know) has none either: two reads of one file agree.
    for (const Reader& r : readers) {
        if (r.dateTag != Tag::RI_DATETIME && r.dateTag != Tag::FRI_DATETIME) continue;
        SCOPED_TRACE(std::string(r.name) + ", no date");
        Bytes b = r.element;
        const std::size_t date = Find(b, 0, r.dateTag);
        ASSERT_NE(date, std::string::npos);
        TagStoreU32(b.data() + date, r.dateTag | 0xFF);
        TLoadReport report;
        TDateTime read = -1;
        ASSERT_TRUE(r.read(b, read));
        EXPECT_EQ(read, 0);
    }
}

TEST_F(DamagedDateTest, TheMessageSaysTheItemOrFrameIsShownWithoutADate)
{
    std::vector<TLoadReport::DamagedPart> parts = {{Tag::RI_DATETIME, 9924419, false, "\"Roof\""},
                                                   {Tag::FRI_DATETIME, 9924419, false, "\"IR000001\""}};
    EXPECT_EQ(DamagedPartLines(parts),
              "\"Roof\": date and time left out. It is shown without a date and time.\n"
              "\"IR000001\": date and time of a frame left out. It is shown without a date and time.");
}
