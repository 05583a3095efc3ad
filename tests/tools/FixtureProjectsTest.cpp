// The fixture projects as a test reads them: written into a folder, loaded
// back through the project file, with the temperatures, stamps, areas and
// parameters their header promises.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/project/ProjectDocument.h"
#include "core/records/QuirnRecord.h"
#include "platform/base/Files.h"
#include "tests/support/TempDir.h"
#include "tools/FixtureProjects.h"

extern char** environ;

namespace {

using namespace FixtureProjects;

// The files are written once for the suite and only read by its tests, while GoogleTest makes a
// new fixture object, and so a new document, for each test.
class FixtureProjectsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = new TempDir;
        std::string error;
        ASSERT_TRUE(WriteAll(dir->File("fixtures"), &error)) << error;
    }
    static void TearDownTestSuite() { delete dir; }

    // The fixture's one thermogram as loaded from its file.
    VQuirnRecord* Load(Fixture fixture)
    {
        const VProjectLoadResult result = document.Load(PathOf(dir->File("fixtures"), fixture), false);
        EXPECT_TRUE(result.Ok) << FileName(fixture);
        EXPECT_EQ(result.Dropped, 0);
        EXPECT_EQ(result.Unplaced, 0);
        VProjectItem* root = document.First();
        // The root must hold exactly one item. A null result stands for a wrong tree or a record
        // of another class, so callers assert on it before they use the record.
        if (!root || root->ChildCount() != 1) return nullptr;
        auto* record = dynamic_cast<VQuirnRecord*>(root->Child(0)->Record());
        EXPECT_TRUE(record && record->Info.Name.Text() == RecordName(fixture));
        return record;
    }

    // Every frame's temperatures against the expected ones, and the stamps.
    template <class Expected>
    void ExpectFrames(Fixture fixture, VQuirnRecord& record, int frames, int width, int height, Expected expected)
    {
        // A fatal assertion leaves only this helper, not the test that called it; the test goes on
        // with its own checks. The frame count comes first because the loop selects frames by
        // index.
        ASSERT_EQ(record.Frames.GetCount(), frames);
        std::vector<float> t(std::size_t(width) * height);
        for (int f = 0; f < frames; ++f) {
            // The frame has to be made current first: both GetCurrentFrame and GetTempArray are
            // called without an index.
            record.Frames.SetCurrentIndex(f);
            const VFrame* frame = record.GetCurrentFrame();
            ASSERT_EQ(frame->Width, width);
            ASSERT_EQ(frame->Height, height);
            // Stamps count in days of 86400 s, so the tolerance is half a millisecond.
            EXPECT_NEAR(frame->DateTime, FrameStamp(fixture, f), 0.0005 / 86400) << f;
            ASSERT_TRUE(record.GetTempArray(t.data(), int(t.size())));
            // Wrong pixels are counted and reported once for the frame, since an expectation for
            // each pixel could print thousands of failures. The comparison is exact, so the
            // expected function must give the very float that the loaded record computes.
            int wrong = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) wrong += t[std::size_t(y) * width + x] != expected(x, y, f);
            EXPECT_EQ(wrong, 0) << "frame " << f;
        }
    }

    // Static because the suite's set-up and tear-down have no fixture object; deleting it waits
    // until the last test has run.
    static inline TempDir* dir = nullptr;
    VProjectDocument document;
};

TEST_F(FixtureProjectsTest, AreasThermogramLoadsWithEveryAreaKindPhotoMemoAndReportParameters)
{
    VQuirnRecord* record = Load(Fixture::Areas);
    ASSERT_TRUE(record);
    ExpectFrames(Fixture::Areas, *record, 1, SmallWidth, SmallHeight,
                 [](int x, int y, int) { return AreasTemperature(x, y); });
    ASSERT_EQ(record->Areas.Count, 8);
    // The kind serves as the index too, so the fixture must store its areas in the order of the
    // kind constants, from the point to the full frame.
    for (int kind = AREA_POINT; kind <= AREA_FULLFRAME; ++kind) {
        const VArea& area = record->Areas.Areas[kind];
        EXPECT_EQ(area.Kind, kind);
        const TRect bounds = area.GetBoundsRect();
        if (kind == AREA_FULLFRAME) continue;
        // Right and bottom may equal the image size, as they are one past the last pixel in a
        // rectangle whose end is exclusive.
        EXPECT_TRUE(bounds.left >= 0 && bounds.top >= 0 && bounds.right <= SmallWidth && bounds.bottom <= SmallHeight)
            << "kind " << kind;
    }
    // Each vertex takes two entries, so five vertices count as 10.
    EXPECT_EQ(record->Areas.Areas[AREA_POLYGON].Count, 10) << "five vertices";
    EXPECT_TRUE(record->Foto.HasData());
    EXPECT_GT(record->Audio.Samples.size(), 0u);
    for (int i = 0; i < 4; ++i) {
        // Parameters are looked up by name, so their order in the record does not matter, but the
        // two expected arrays must stay parallel.
        const int index = record->Info.IndexOfParam(ReportParamNames[i]);
        ASSERT_GE(index, 0) << ReportParamNames[i];
        EXPECT_EQ(record->Info.GetParamValue(index), ReportParamValues[i]);
    }
    EXPECT_FLOAT_EQ(record->MeasureParams.Scale, SmallScale);
}

TEST_F(FixtureProjectsTest, SequencesLoadOneSecondApartAndTheCopyRepeatsOneStamp)
{
    for (Fixture fixture : {Fixture::Sequence, Fixture::RepeatedStamp}) {
        VQuirnRecord* record = Load(fixture);
        ASSERT_TRUE(record);
        ExpectFrames(fixture, *record, SequenceFrames, SmallWidth, SmallHeight, SequenceTemperature);
        int repeats = 0;
        for (int f = 1; f < SequenceFrames; ++f) {
            // The difference is in days; times 86400 it gives seconds.
            const double seconds =
                (record->Frames.GetFrame(f)->DateTime - record->Frames.GetFrame(f - 1)->DateTime) * 86400.0;
            // A gap under a millisecond counts as a repeated stamp. In the copy, one frame keeps
            // its predecessor's stamp while later frames stay on the one-second grid, so stamps
            // run like 4, 5, 5, 7: a gap of 0, then one of 2 s at RepeatedFrame + 1.
            if (std::abs(seconds) < 1e-3)
                ++repeats;
            else
                EXPECT_NEAR(seconds, f == RepeatedFrame + 1 && fixture == Fixture::RepeatedStamp ? 2.0 : 1.0, 1e-3)
                    << f;
        }
        EXPECT_EQ(repeats, fixture == Fixture::RepeatedStamp ? 1 : 0);
        EXPECT_EQ(record->Areas.Count, 2);
    }
}

TEST_F(FixtureProjectsTest, UniformAndLargeSequencesLoadWithTheirScale)
{
    VQuirnRecord* record = Load(Fixture::Uniform);
    ASSERT_TRUE(record);
    ExpectFrames(Fixture::Uniform, *record, UniformFrames, UniformWidth, UniformHeight,
                 [](int, int, int f) { return UniformTemperature(f); });
    // ExpectFrames takes its expected values from this same function, so a fixed number is needed
    // to pin the function itself.
    EXPECT_FLOAT_EQ(UniformTemperature(UniformFrames - 1), 80.0f);
    EXPECT_FLOAT_EQ(record->MeasureParams.Scale, 10.0f);

    record = Load(Fixture::Large);
    ASSERT_TRUE(record);
    ExpectFrames(Fixture::Large, *record, LargeFrames, LargeWidth, LargeHeight, LargeTemperature);
    // These two columns lie side by side, 383 and 384, yet differ by 100 degrees: the values hold
    // the sharp step in the scene in place.
    EXPECT_FLOAT_EQ(LargeTemperature(383, 287, 0), 30.0f);
    EXPECT_FLOAT_EQ(LargeTemperature(384, 0, 0), 130.0f);
    EXPECT_FLOAT_EQ(record->MeasureParams.Scale, 10.0f);
}

TEST(FixtureProjectsProgram, WritesEveryFixtureIntoTheFolderGiven)
{
    TempDir dir;
    const std::string folder = dir.File("made/here");
    const char* argv[] = {FIXTURE_PROGRAM, folder.c_str(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, FIXTURE_PROGRAM, nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // The exit code below has a meaning only after a normal exit, so this check is fatal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    for (Fixture fixture : AllFixtures) EXPECT_GT(FileSize(PathOf(folder, fixture)), 0) << FileName(fixture);
}

}  // namespace
