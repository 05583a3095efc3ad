/*
 * Writes the sample project to a temporary folder once and checks what can be read back from it.
 * The suite's set-up cuts the file into its tagged elements and keeps the bytes of each beside the
 * record the factory makes from them. The tests share that list and find records by their fixed
 * place in it, so a change in the order of the items changes the indexes used throughout.
 * Temperatures are checked by averaging raw pixels and then undoing the camera model. The last
 * test writes further copies, to compare the bytes and to see what a failed write leaves behind.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/records/Area.h"
#include "core/records/FileLinkRecord.h"
#include "core/records/QuirnRecord.h"
#include "core/records/RecordFactory.h"
#include "core/records/RecordStream.h"
#include "core/records/TextRecords.h"
#include "core/tags/TagStream.h"
#include "core/tags/Tags.h"
#include "platform/base/Files.h"
#include "tests/support/TempDir.h"
#include "tools/SampleProject.h"

namespace {

using Bytes = std::vector<byte>;

// The element's bytes stay beside the record so that the round-trip test can compare them with
// what the record writes. The record may be null when the factory makes none, which the tests
// check before using it.
struct Item {
    Bytes element;
    std::unique_ptr<VRecord> record;
};

// The sample project written once for all tests, read back element by
// element through the factory.
class SampleProjectTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = new TempDir;
        fileName = dir->File("sample.vpr");
        std::string error;
        ASSERT_TRUE(SampleProject::Write(fileName, &error)) << error;
        items = new std::vector<Item>;
        TFileStream stream(fileName, fmOpenRead);
        // The signature stands before the first element, so it has to be read before the loop can
        // take elements from the stream.
        ASSERT_EQ(ReadProjectSignature(&stream), 3);
        while (stream.Remaining() > 0) {
            byte* element = ReadTagFromStream(&stream);
            ASSERT_NE(element, nullptr);
            Item item;
            // The element is copied and then released with TagFree, and the record is made from
            // the copy. Moving the item into the list moves the vector's buffer without
            // reallocating it, so the bytes keep their address.
            item.element.assign(element, element + TagGetLength(element));
            TagFree(element);
            item.record = CreateRecordFromTag(item.element.data(), nullptr);
            items->push_back(std::move(item));
        }
    }
    static void TearDownTestSuite()
    {
        delete items;
        delete dir;
    }

    // The index is the place in the whole list, not among thermograms: 2 is the still, 3 the
    // sequence.
    static VQuirnRecord& Thermogram(std::size_t index)
    {
        auto* record = dynamic_cast<VQuirnRecord*>((*items)[index].record.get());
        EXPECT_NE(record, nullptr);
        return *record;
    }

    // Created in the suite's set-up and deleted in its tear-down; the tests only read through
    // them.
    static inline TempDir* dir = nullptr;
    static inline std::string fileName;
    static inline std::vector<Item>* items = nullptr;
};

// The scene temperature of a raw code, inverting the camera model the
// samples were made with (emissivity and reflected ambient, no atmosphere).
double TemperatureOf(const VQuirnRecord& record, double raw)
{
    // The model is raw = eps * object + (1 - eps) * reflected, solved here for the object's code.
    // With eps 0.9, reflected 1000 and raw 1900 it gives 2111.1 - 111.1 = 2000, which is 0.9 *
    // 2000 + 0.1 * 1000 = 1900 the other way. Adding 0.5 before the cast rounds a positive code to
    // the nearest. An emissivity of 0 would divide by zero.
    const double eps = record.MeasureParams.Emis;
    const double reflected = record.Calib.TempToRaw(record.MeasureParams.TAmb);
    return record.Calib.RawToTemp(int(raw / eps - reflected * (1 - eps) / eps + 0.5));
}

// The mean raw code of the 5 x 5 pixels around (x, y).
double MeanRaw(const VFrame& frame, int x, int y)
{
    // Averaging 25 pixels keeps the noise of a single one out of the temperature checks. The
    // centre must lie at least two pixels inside the image, or GetPixel reports a failure through
    // ok.
    double sum = 0;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            bool ok = false;
            sum += frame.GetPixel(x + dx, y + dy, ok);
            EXPECT_TRUE(ok);
        }
    return sum / 25;
}

}  // namespace

TEST_F(SampleProjectTest, ItemsInTreeOrderWithTheirLevels)
{
    struct Expected {
        std::uint16_t type;
        std::uint32_t level;
        const char* name;
    };
    // A parent comes before its children, and the level gives the depth: the two thermograms at
    // level 2 belong to the folder at level 1 above them, and the notes at level 1 leave that
    // folder again.
    const Expected expected[] = {
        {rtProject, 0, "Sample project"},
        {rtFolder, 1, "Boiler room"},
        {rtQuirn, 2, "IR000001"},
        {rtQuirn, 2, "IR000002"},
        {rtPlainText, 1, "Inspection notes"},
        {rtRichText, 1, "Findings"},
        {rtFileLink, 1, "Inspection checklist"},
    };
    // Fatal, because the loop indexes expected by the size of the list.
    ASSERT_EQ(items->size(), std::size(expected));
    for (std::size_t i = 0; i < items->size(); ++i) {
        const VRecord* record = (*items)[i].record.get();
        ASSERT_NE(record, nullptr) << i;
        EXPECT_EQ(record->Info.Type, expected[i].type) << i;
        EXPECT_EQ(record->Info.Level, expected[i].level) << i;
        EXPECT_EQ(record->Info.Name.Text(), expected[i].name) << i;
    }
    const auto* link = dynamic_cast<const VFileLinkRecord*>((*items)[6].record.get());
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->FileName.Text(), SampleProject::LinkedFileName(fileName));
    EXPECT_TRUE(FileExists(link->FileName.Text()));
    const auto* notes = dynamic_cast<const VPlainTextRecord*>((*items)[4].record.get());
    ASSERT_NE(notes, nullptr);
    // The degree sign is given as its two UTF-8 bytes. The "C" stands in a literal of its own
    // because a hex escape takes every hex digit that follows, and C is one.
    EXPECT_NE(notes->Text.Text().find("62 \xC2\xB0"
                                      "C"),
              std::string::npos);
}

TEST_F(SampleProjectTest, EveryRecordKindRoundTripsByteExactlyAndStreamsTheSameBytes)
{
    for (const Item& item : *items) {
        const VRecord* record = item.record.get();
        ASSERT_NE(record, nullptr);
        // The size is asked for first and the buffer made to fit it exactly; the maker must then
        // report the same number of bytes.
        Bytes made(std::size_t(GetRecordTagSize(record)));
        ASSERT_EQ(MakeRecordTag(record, made.data(), int(made.size())), int(made.size()));
        EXPECT_EQ(made, item.element) << record->Info.Name.Text();
        TMemoryStream stream;
        // Records have two ways out, into a buffer and straight to a stream, and both must give
        // the same bytes.
        ASSERT_TRUE(WriteRecordToStream(&stream, record));
        EXPECT_EQ(stream.Bytes(), made) << record->Info.Name.Text();
    }
}

TEST_F(SampleProjectTest, ThermogramsShowTheScene)
{
    const VQuirnRecord& still = Thermogram(2);
    EXPECT_TRUE(still.Foto.HasData());
    EXPECT_TRUE(still.Audio.HasSamples());
    EXPECT_EQ(still.Areas.Count, 4);
    ASSERT_EQ(still.Frames.GetCount(), 1);
    const VFrame* frame = still.GetCurrentFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->Width, SampleProject::ImageWidth);
    // The frame holds one sample for each pixel.
    EXPECT_EQ(frame->GetSampleCount(), SampleProject::ImageWidth * SampleProject::ImageHeight);
    const int cx = SampleProject::ObjectCentreX, cy = SampleProject::ObjectCentreY;
    EXPECT_NEAR(TemperatureOf(still, MeanRaw(*frame, cx, cy)), SampleProject::StillObjectTemperature, 0.3);
    // The wall is cooler, warmer to the right.
    const double left = TemperatureOf(still, MeanRaw(*frame, 10, 10));
    // Both points are in the same row, 360 pixels apart, so the difference comes from the slope
    // across the wall.
    const double right = TemperatureOf(still, MeanRaw(*frame, 370, 10));
    EXPECT_NEAR(left, 18.7, 0.4);
    EXPECT_GT(right, left + 3);
    // Noise: neighbouring wall pixels differ.
    bool ok = false;
    EXPECT_NE(frame->GetPixel(10, 10, ok), frame->GetPixel(11, 10, ok));

    const VQuirnRecord& sequence = Thermogram(3);
    ASSERT_EQ(sequence.Frames.GetCount(), SampleProject::SequenceFrames);
    EXPECT_EQ(sequence.Frames.GetCurrentIndex(), 0);
    // Starts far below any scene temperature so that the first frame passes. The slack of 0.1 lets
    // noise lower the mean slightly, but a real fall from one frame to the next fails.
    double previous = -1000;
    for (int i = 0; i < sequence.Frames.GetCount(); ++i) {
        const double t = TemperatureOf(sequence, MeanRaw(*sequence.Frames.GetFrame(i), cx, cy));
        EXPECT_GT(t, previous - 0.1) << i;
        previous = t;
        if (i > 0) {
            EXPECT_GT(sequence.Frames.GetFrame(i)->DateTime, sequence.Frames.GetFrame(i - 1)->DateTime);
        }
    }
    EXPECT_NEAR(TemperatureOf(sequence, MeanRaw(*sequence.Frames.GetFrame(0), cx, cy)),
                SampleProject::SequenceStartTemperature, 0.3);
    // After the loop previous holds the last frame's temperature, so the sequence is checked at
    // its end as well as its start.
    EXPECT_NEAR(previous, SampleProject::SequenceEndTemperature, 0.3);
}

// As the demo opens them: each thermogram spreads its palette over a range
// that holds its object's temperatures (without one every pixel would take
// palette colour 0), and the box around the object is the selected area, so
// the view marks the coldest and hottest pixel in it.
TEST_F(SampleProjectTest, ThermogramsOpenWithADisplayRangeAndTheBoxSelected)
{
    // The still has one object temperature, so its coolest and warmest are the same; the sequence
    // has to fit its whole rise between 20 and 90.
    const struct {
        std::size_t index;
        float low, high, coolest, warmest;
    } cases[] = {
        {2, 15.0f, 70.0f, SampleProject::StillObjectTemperature, SampleProject::StillObjectTemperature},
        {3, 20.0f, 90.0f, SampleProject::SequenceStartTemperature, SampleProject::SequenceEndTemperature},
    };
    for (const auto& c : cases) {
        const VQuirnRecord& record = Thermogram(c.index);
        SCOPED_TRACE(record.Info.Name.Text());
        EXPECT_FLOAT_EQ(record.ViewParams.SubRangeMin, c.low);
        EXPECT_FLOAT_EQ(record.ViewParams.SubRangeMax, c.high);
        // Strict on both sides: an object temperature exactly on a limit of the range would fail.
        EXPECT_LT(record.ViewParams.SubRangeMin, c.coolest);
        EXPECT_GT(record.ViewParams.SubRangeMax, c.warmest);
        const VArea* selected = record.Areas.GetSelected();
        ASSERT_NE(selected, nullptr);
        EXPECT_EQ(selected->Kind, AREA_RECTANGLE);
    }
}

TEST_F(SampleProjectTest, SameBytesEveryRunAndAFailedWriteKeepsTheOldFile)
{
    std::string first, second;
    ASSERT_TRUE(ReadFileToString(fileName, first));
    TempDir other;
    ASSERT_TRUE(SampleProject::Write(other.File("sample.vpr")));
    ASSERT_TRUE(ReadFileToString(other.File("sample.vpr"), second));
    // Only the link's path differs.
    EXPECT_EQ(first.size() - fileName.size(), second.size() - other.File("sample.vpr").size());
    // The link is the last item, so its path lies towards the end of the file and the leading
    // bytes compared here must not depend on the folder. The sizes above are compared less the
    // length of each path: a path 5 characters longer makes a file 5 bytes longer.
    EXPECT_EQ(first.substr(0, 1000000), second.substr(0, 1000000));

    std::string error;
    // Write does not create missing folders; it returns false and has to fill in the error text.
    EXPECT_FALSE(SampleProject::Write(other.File("missing/folder/sample.vpr"), &error));
    EXPECT_FALSE(error.empty());

    // The linked file cannot be written (a folder holds its name): nothing
    // replaces the project file already there.
    TempDir blocked;
    blocked.Write("sample.vpr", "old");
    // ForceDirectories puts a folder where the linked file belongs, so the failure comes from the
    // second file while the project's own path could still be written.
    ASSERT_TRUE(ForceDirectories(SampleProject::LinkedFileName(blocked.File("sample.vpr"))));
    EXPECT_FALSE(SampleProject::Write(blocked.File("sample.vpr")));
    EXPECT_EQ(blocked.Read("sample.vpr"), "old");
}
