/*
 * Checks the list of frames: moving the current position, reading and writing the FRAMESLIST
 * element, recovering from damage, and copying. Frames are made so that their first sample tells
 * which one they are, which lets a test see what a list holds after deletions or losses. Damage is
 * made by changing bytes of a correctly written list and reading it again, with a load report
 * alive during the read to count what was dropped or mended. The fixture fixes the clock, since
 * every frame written carries a date.
 */
#include <gtest/gtest.h>

#include "core/records/FramesList.h"
#include "core/tags/LoadReport.h"
#include "core/tags/Tags.h"
#include "platform/base/Clock.h"
#include "platform/base/Stream.h"
#include "tests/core/ElementBytes.h"

using namespace Tag;

namespace {

class FramesListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock.now = EncodeDateTime(2023, 11, 2, 9, 0, 0, 0);
        SetClockSource(&clock);
    }
    // Detaches the clock before the fixture that owns it goes away.
    void TearDown() override { SetClockSource(nullptr); }
    ManualClock clock;
};

// A 3 x 2 frame whose samples start at first.
VFrame SmallFrame(std::uint16_t first)
{
    VFrame frame;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(frame.SetGeometry(3, 2, TRect(0, 0, 3, 2)));
    for (std::size_t i = 0; i < frame.Samples.size(); ++i) frame.Samples[i] = std::uint16_t(first + i);
    return frame;
}

// Frame i holds samples 100 * i to 100 * i + 5, so values never overlap between frames. Add
// returns the index of the new frame.
VFramesList ListOf(int count)
{
    VFramesList list;
    for (int i = 0; i < count; ++i) EXPECT_EQ(list.Add(SmallFrame(std::uint16_t(100 * i))), i);
    return list;
}

// A missing frame gives 0xFFFF, a value no frame here starts with, so a comparison fails instead
// of dereferencing null.
std::uint16_t FirstSample(const VFrame* frame) { return frame ? frame->Samples.at(0) : 0xFFFF; }

}  // namespace

// Next and Prev return false at the ends and leave the position alone, whereas SetCurrentIndex
// clamps: -5 gives 0 and 99 gives 2. An empty list has the index -1, and setting 0 on it changes
// nothing.
TEST_F(FramesListTest, NavigationStopsAtBothEnds)
{
    VFramesList list = ListOf(3);
    EXPECT_EQ(list.GetCurrentIndex(), 2) << "the frame added last is current";
    EXPECT_FALSE(list.Next());
    EXPECT_EQ(list.GetCurrentIndex(), 2);
    EXPECT_TRUE(list.Prev());
    EXPECT_TRUE(list.Prev());
    EXPECT_EQ(FirstSample(list.GetCurrentFrame()), 0);
    EXPECT_FALSE(list.Prev());
    EXPECT_EQ(list.GetCurrentIndex(), 0);
    EXPECT_TRUE(list.Next());
    EXPECT_EQ(FirstSample(list.GetCurrentFrame()), 100);

    list.SetCurrentIndex(-5);
    EXPECT_EQ(list.GetCurrentIndex(), 0);
    list.SetCurrentIndex(99);
    EXPECT_EQ(list.GetCurrentIndex(), 2);
    EXPECT_EQ(list.GetFrame(3), nullptr);
    EXPECT_EQ(list.GetFrame(-1), nullptr);

    // Deleting the current last frame moves to the new last one.
    EXPECT_TRUE(list.Delete(2));
    EXPECT_EQ(list.GetCurrentIndex(), 1);
    // Two frames are left, so index 2 no longer exists.
    EXPECT_FALSE(list.Delete(2));
    EXPECT_TRUE(list.Delete(0));
    EXPECT_TRUE(list.Delete(0));
    EXPECT_EQ(list.GetCurrentIndex(), -1);
    EXPECT_EQ(list.GetCurrentFrame(), nullptr);
    EXPECT_FALSE(list.Next());
    EXPECT_FALSE(list.Prev());
    list.SetCurrentIndex(0);
    EXPECT_EQ(list.GetCurrentIndex(), -1);
}

TEST_F(FramesListTest, EmptyListIsAnEightByteElement)
{
    VFramesList list;
    EXPECT_EQ(Written(list), Be32({FRAMESLIST, 8}));
    // Starts with two frames to show that reading replaces the contents instead of adding to them.
    VFramesList back = ListOf(2);
    ASSERT_TRUE(back.ReadTag(Be32({FRAMESLIST, 8}).data()));
    EXPECT_EQ(back.GetCount(), 0);
    EXPECT_EQ(back.GetCurrentIndex(), -1);
    EXPECT_FALSE(back.ReadTag(Be32({FRAME, 8}).data()));
    EXPECT_FALSE(back.ReadTag(nullptr));
}

TEST_F(FramesListTest, ReadingSkipsForeignChildrenAndBrokenFrames)
{
    VFrame good = SmallFrame(7);
    Bytes frame = Written(good);
    // The data element's payload cut by two samples (and its parent's length).
    ASSERT_GT(frame.size(), 20u);
    // FRAMEDATA is the last child, so cutting 4 bytes takes two of its six samples. Both lengths
    // are then corrected: the frame shrinks from 124 to 120 bytes, and the data element, now 8 + 2
    // * 4 = 16 bytes, starts at 104. The structure is sound again, and only the sample count falls
    // short of the window.
    Bytes broken(frame.begin(), frame.end() - 4);
    TagStoreU32(broken.data() + 4, std::uint32_t(broken.size()));
    const std::size_t dataAt = broken.size() - (8 + 2 * 4);
    TagStoreU32(broken.data() + dataAt + 4, 8 + 2 * 4);

    const Bytes element = Element(FRAMESLIST, {broken, Leaf(FRI_SYNC, 1), frame, frame});
    VFramesList list;
    ASSERT_TRUE(list.ReadTag(element.data()));
    EXPECT_EQ(list.GetCount(), 2);
    // Reading makes the first frame current, unlike Add, which moves to the last.
    EXPECT_EQ(list.GetCurrentIndex(), 0);
    EXPECT_EQ(Written(list), Element(FRAMESLIST, {frame, frame}));
}

TEST_F(FramesListTest, ADamagedFrameHeaderCostsThatFrameAlone)
{
    // 37 frames of 3 x 2 samples; frame 3 gets a damaged header. Its
    // parts give its length back; a damaged tag loses it.
    VFramesList source = ListOf(37);
    const Bytes element = Written(source);
    const std::size_t frameSize = std::size_t(source.GetFrame(0)->GetTagSize());
    // Skips the list's 8-byte header and three frames of 124 bytes, so frame 3 starts at 380.
    const std::size_t third = 8 + 3 * frameSize;
    struct Case {
        const char* what;
        std::size_t at;
        byte flip;
        bool frameLost;
    };
    // The length 124 is stored as 00 00 00 7C. Flipping 0x40 in its first byte makes it huge, 0x30
    // in its last byte makes it 0x4C = 76, and flipping 0x7C there makes it 0.
    const Case cases[] = {
        {"length past the list", third + 4, 0x40, false},
        {"length too short", third + 7, 0x30, false},
        {"length zero", third + 7, byte(frameSize), false},
        {"tag", third + 1, 0x01, true},
        // The frame keeps all but its time stamp.
        {"the time stamp's length", third + 8 + 8 + 4, 0x10, false},
    };
    for (const Case& c : cases) {
        Bytes damaged = element;
        damaged[c.at] ^= c.flip;
        TLoadReport report;
        VFramesList list;
        ASSERT_TRUE(list.ReadTag(damaged.data())) << c.what;
        EXPECT_EQ(list.GetCount(), c.frameLost ? 36 : 37) << c.what;
        EXPECT_GT(report.Dropped() + report.Mended(), 0) << c.what;
        EXPECT_EQ(report.Tally().FramesLost, c.frameLost ? 1 : 0) << c.what;
        EXPECT_EQ(FirstSample(list.GetFrame(2)), 200) << c.what;
        // With frame 3 lost the later ones move up by one, so index 3 holds the frame starting at
        // 400 and index 35 the one at 3600.
        EXPECT_EQ(FirstSample(list.GetFrame(3)), c.frameLost ? 400 : 300) << c.what;
        EXPECT_EQ(FirstSample(list.GetFrame(35)), c.frameLost ? 3600 : 3500) << c.what;
    }
    // The undamaged list is the control: a report must stay at zero when nothing was wrong.
    TLoadReport clean;
    VFramesList list;
    ASSERT_TRUE(list.ReadTag(element.data()));
    EXPECT_EQ(list.GetCount(), 37);
    EXPECT_EQ(clean.Dropped(), 0);
}

TEST_F(FramesListTest, StreamedWriterGivesTheSameBytesAndReportsAFailingStream)
{
    VFramesList list = ListOf(4);
    // Makes one frame longer than the others, so equal frame sizes cannot hide a mistake.
    list.GetFrame(1)->RefSamples = {1, 2, 3, 4, 5, 6};
    const Bytes whole = Written(list);
    TMemoryStream stream;
    ASSERT_TRUE(list.WriteToStream(&stream));
    EXPECT_EQ(stream.Bytes(), whole);
    EXPECT_FALSE(list.WriteToStream(nullptr));

    // On Linux this device opens normally and fails writes with "no space left", so the error
    // appears only while writing.
    TFileStream full("/dev/full", fmOpenWrite);
    EXPECT_FALSE(list.WriteToStream(&full));
}

TEST_F(FramesListTest, CopiesAreDeep)
{
    VFramesList source = ListOf(3);
    source.SetCurrentIndex(1);
    VFramesList copy;
    copy = source;
    EXPECT_EQ(copy.GetCount(), 3);
    EXPECT_EQ(copy.GetCurrentIndex(), 1);
    EXPECT_NE(copy.GetFrame(0), source.GetFrame(0));
    // Changes both a sample and the frame count of the source; the copy must notice neither.
    source.GetFrame(0)->Samples[0] = 4242;
    EXPECT_TRUE(source.Delete(2));
    EXPECT_EQ(copy.GetCount(), 3);
    EXPECT_EQ(FirstSample(copy.GetFrame(0)), 0);

    VFramesList constructed(copy);
    copy.Clear();
    EXPECT_EQ(constructed.GetCount(), 3);
    EXPECT_EQ(constructed.GetCurrentIndex(), 1);
    // Assigning a list to itself (through a reference, as callers reach it) keeps it.
    VFramesList& same = constructed;
    // An assignment that cleared its target before copying would leave the list empty here.
    constructed = same;
    EXPECT_EQ(constructed.GetCount(), 3);

    // Add stores a copy: the caller's frame stays its own.
    VFrame mine = SmallFrame(1);
    VFramesList list;
    list.Add(mine);
    mine.Samples[0] = 9;
    EXPECT_EQ(FirstSample(list.GetFrame(0)), 1);
    EXPECT_EQ(list.GetSize(), 16 + 4 + list.GetFrame(0)->GetSize());
}
