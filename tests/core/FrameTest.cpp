/*
 * Checks how a VFrame turns into tagged bytes and back, how it confines pixel access to its
 * window, and how it flips and turns. The helpers ahead of the tests assemble elements by hand, so
 * a frame's written bytes are compared with a separately built copy, and ReadTag can be fed older
 * or damaged shapes. An element is a big-endian tag, then a length that counts its own 8-byte
 * header, then payload or children. The fixture replaces the clock around each test, because a
 * frame stamps itself with the current time and the expected bytes contain that stamp.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "core/records/Frame.h"
#include "core/tags/LoadReport.h"
#include "core/tags/TagDateTime.h"
#include "core/tags/Tags.h"
#include "platform/base/Clock.h"
#include "platform/base/Exception.h"
#include "tests/core/ElementBytes.h"

using namespace Tag;

namespace {

// Holds time still. A cleared frame takes its date from the clock source, so with a ManualClock
// that the tests leave alone the date element can be predicted to the byte.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The 250 ms make the round trip cover the fraction of a second, since the date read back
        // is compared for equality.
        clock.now = EncodeDateTime(2024, 3, 5, 14, 30, 15, 250);
        SetClockSource(&clock);
    }
    // The clock source was given the address of a fixture member, so it is reset before the
    // fixture and its clock are destroyed.
    void TearDown() override { SetClockSource(nullptr); }
    ManualClock clock;
};

// The 16 bytes are the 8-byte header and 8 bytes of date; the room passed to TagPutDateTime has to
// match the buffer.
Bytes DateTimeElement(TDateTime t)
{
    Bytes b(16);
    TagPutDateTime(b.data(), 16, FRI_DATETIME, t);
    return b;
}

// Samples go out high byte first whatever the host's byte order: 0x0102 gives 01 02, and 10 gives
// 00 0A.
Bytes Words16(std::initializer_list<std::uint16_t> values)
{
    Bytes b;
    for (std::uint16_t v : values) {
        b.push_back(std::uint8_t(v >> 8));
        b.push_back(std::uint8_t(v));
    }
    return b;
}

// A FRAMEINFO with the size and window and any further children.
Bytes Info(int w, int h, int l, int t, int r, int b, std::initializer_list<Bytes> more = {})
{
    Bytes info = Element(FRAMEINFO, {Leaf(FRI_WIDTH, std::uint32_t(w)), Leaf(FRI_HEIGHT, std::uint32_t(h)),
                                     Leaf(FRI_LEFT, std::uint32_t(l)), Leaf(FRI_TOP, std::uint32_t(t)),
                                     Leaf(FRI_RIGHT, std::uint32_t(r)), Leaf(FRI_BOTTOM, std::uint32_t(b))});
    // Element has already stored the length when these children are appended, so the length field
    // at offset 4 is rewritten afterwards. Otherwise the extra children would lie outside the
    // element: one 12-byte leaf takes it from 8 + 6 * 12 = 80 bytes to 92.
    for (const Bytes& m : more) info.insert(info.end(), m.begin(), m.end());
    TagStoreU32(info.data() + 4, std::uint32_t(info.size()));
    return info;
}

// A 3 x 2 image with a 2 x 2 window at (1, 0) and four samples.
Bytes SmallFrame(std::initializer_list<Bytes> infoMore = {}, std::uint32_t dataTag = FRAMEDATA)
{
    // The window needs exactly the four samples given, so a test using this frame varies only the
    // extra children or the data tag.
    return Element(FRAME, {Info(3, 2, 1, 0, 3, 2, infoMore), Element(dataTag, {Words16({10, 11, 12, 13})})});
}

}  // namespace

TEST_F(FrameTest, ClearedFrameIs112BytesWithTheMandatoryChildrenOnly)
{
    VFrame frame;
    EXPECT_EQ(frame.GetWindow(), TRect(0, 0, 384, 288));
    // A cleared frame has a full-size window but no samples, which is why its data element below
    // is a bare 8-byte header.
    EXPECT_EQ(frame.GetSampleCount(), 0);
    // 8 for FRAME, 8 for FRAMEINFO, 16 for the date, 6 * 12 for size and window, and 8 for the
    // empty data element make 112.
    EXPECT_EQ(frame.GetTagSize(), 112);
    const Bytes expected = Element(
        FRAME, {Element(FRAMEINFO, {DateTimeElement(clock.now), Leaf(FRI_WIDTH, 384), Leaf(FRI_HEIGHT, 288),
                                    Leaf(FRI_LEFT, 0), Leaf(FRI_TOP, 0), Leaf(FRI_RIGHT, 384), Leaf(FRI_BOTTOM, 288)}),
                Be32({FRAMEDATA, 8})});
    ASSERT_EQ(expected.size(), 112u);
    EXPECT_EQ(Written(frame), expected);
}

// Temperatures are stored as whole hundredths and VFid as thousandths; a reading that was not set
// gets no leaf at all. The test compares the bytes first and then reads them back, so an error
// made alike in writing and reading cannot cancel itself out.
TEST_F(FrameTest, ReadingsAreStoredScaledAndOnlyWhenTheyHoldAValue)
{
    VFrame frame;
    ASSERT_TRUE(frame.SetGeometry(3, 2, TRect(1, 0, 3, 2)));
    frame.Samples = {10, 11, 12, 13};
    frame.RefSamples = {20, 21, 22, 23};
    frame.DataMode = fdmRaw;
    frame.TFpa = 21.37f;
    // Has more digits than the tag can hold: -12.345 is stored as -1235 and comes back as -12.35.
    // In the same way 3.2105 becomes 3211 and 99.994 becomes 9999.
    frame.TRmt = -12.345f;
    frame.VFid = 3.2105f;
    frame.NucLevel = -7;
    frame.TExtB = 99.994f;
    // Children are compared in order as well as in value: date, size, window, readings, then the
    // sample plane and the reference plane.
    const Bytes expected = Element(
        FRAME,
        {Element(FRAMEINFO, {DateTimeElement(clock.now), Leaf(FRI_WIDTH, 3), Leaf(FRI_HEIGHT, 2), Leaf(FRI_LEFT, 1),
                             Leaf(FRI_TOP, 0), Leaf(FRI_RIGHT, 3), Leaf(FRI_BOTTOM, 2), Leaf(FRI_TFPA2, 2137),
                             Leaf(FRI_TRMT2, std::uint32_t(-1235)), Leaf(FRI_VFID, 3211),
                             Leaf(FRI_NUCLEVEL, std::uint32_t(-7)), Leaf(FRI_TEXTB, 9999)}),
         Element(FRAMEDATA_RAW, {Words16({10, 11, 12, 13})}), Element(FRAMEDATA_REF, {Words16({20, 21, 22, 23})})});
    const Bytes written = Written(frame);
    EXPECT_EQ(written, expected);

    VFrame back;
    ASSERT_TRUE(back.ReadTag(written.data()));
    EXPECT_FLOAT_EQ(back.TFpa, 21.37f);
    EXPECT_FLOAT_EQ(back.TRmt, -12.35f);
    EXPECT_FLOAT_EQ(back.VFid, 3.211f);
    EXPECT_EQ(back.NucLevel, -7);
    EXPECT_FLOAT_EQ(back.TExtB, 99.99f);
    // TLen and Sync were not set, so no leaf was written and the reader leaves their "no value"
    // markers, FLT_MAX and FrameNoValue.
    EXPECT_EQ(back.TLen, FLT_MAX);
    EXPECT_EQ(back.Sync, FrameNoValue);
    EXPECT_EQ(back.DataMode, fdmRaw);
    EXPECT_EQ(back.DateTime, clock.now);
    EXPECT_EQ(back.Samples, frame.Samples);
    EXPECT_EQ(back.RefSamples, frame.RefSamples);
    // Rounding happens once: writing the rounded values again gives the same bytes, so repeated
    // load and save does not drift.
    EXPECT_EQ(Written(back), expected);
}

// The older leaves hold tenths of a degree, so 214 is 21.4. When both kinds are present the two
// sensors differ: TFpa takes the tenths (250 gives 25.0, not 21.37), TRmt the hundredths (1234
// gives 12.34, not 50.0). A remote reading under -50 degrees counts as no value, and the limit
// itself is kept: -6000 hundredths is dropped, -500 tenths stays -50.0.
TEST_F(FrameTest, OlderTenthDegreeTags)
{
    struct Case {
        const char* what;
        Bytes frame;
        float tfpa, trmt;
    };
    const Case cases[] = {
        {"tenths alone", SmallFrame({Leaf(FRI_TFPA, 214)}), 21.4f, FLT_MAX},
        {"tenths win over hundredths", SmallFrame({Leaf(FRI_TFPA2, 2137), Leaf(FRI_TFPA, 250)}), 25.0f, FLT_MAX},
        {"remote prefers hundredths", SmallFrame({Leaf(FRI_TRMT2, 1234), Leaf(FRI_TRMT, 500)}), FLT_MAX, 12.34f},
        {"remote tenths alone", SmallFrame({Leaf(FRI_TRMT, 500)}), FLT_MAX, 50.0f},
        {"remote below -50 dropped", SmallFrame({Leaf(FRI_TRMT2, std::uint32_t(-6000))}), FLT_MAX, FLT_MAX},
        {"remote at -50 kept", SmallFrame({Leaf(FRI_TRMT, std::uint32_t(-500))}), FLT_MAX, -50.0f},
    };
    for (const Case& c : cases) {
        VFrame frame;
        ASSERT_TRUE(frame.ReadTag(c.frame.data())) << c.what;
        EXPECT_FLOAT_EQ(frame.TFpa, c.tfpa) << c.what;
        EXPECT_FLOAT_EQ(frame.TRmt, c.trmt) << c.what;
    }
}

// The mode is not stored as a value of its own; the tag of the data element carries it, so it has
// to survive both reading and writing.
TEST_F(FrameTest, DataModeFollowsTheDataElementFound)
{
    const std::pair<std::uint32_t, std::uint8_t> cases[] = {
        {FRAMEDATA, fdmNormal}, {FRAMEDATA_N1P, fdmN1P}, {FRAMEDATA_RAW, fdmRaw}};
    for (const auto& [tag, mode] : cases) {
        const Bytes element = SmallFrame({}, tag);
        VFrame frame;
        ASSERT_TRUE(frame.ReadTag(element.data()));
        EXPECT_EQ(frame.DataMode, mode);
        bool ok = false;
        // The window starts at (1, 0) and is 2 wide, so image point (2, 1) is sample (1 - 0) * 2 +
        // (2 - 1) = 3, which holds 13.
        EXPECT_EQ(frame.GetPixel(2, 1, ok), 13);
        EXPECT_TRUE(ok);
        // A FRAMEINFO without its date keeps the moment of reading.
        EXPECT_EQ(frame.DateTime, clock.now);
        Bytes again = Written(frame);
        EXPECT_EQ(TagGetId(TagFindChild(again.data(), tag, false)), tag);
    }
}

// Most cases break one rule and keep the rest valid, so that the refusal can be put down to that
// rule. The negative left edge, for example, still spans 2 x 2 pixels and comes with four samples.
// In the huge window, 0x7FFFFFFF squared wraps to 1 in 32-bit arithmetic, a count that four
// samples would satisfy, so the sizes must be rejected without trusting such a product.
TEST_F(FrameTest, MalformedFramesAreRefusedAndLeaveAClearedFrame)
{
    const Bytes four = Words16({1, 2, 3, 4});
    struct Case {
        const char* what;
        Bytes element;
    };
    const Case cases[] = {
        {"no FRAMEINFO", Element(FRAME, {Element(FRAMEDATA, {four})})},
        {"no data element", Element(FRAME, {Info(3, 2, 1, 0, 3, 2)})},
        {"payload one sample short",
         Element(FRAME, {Info(3, 2, 1, 0, 3, 2), Element(FRAMEDATA, {Words16({1, 2, 3})})})},
        {"payload one byte short",
         Element(FRAME, {Info(3, 2, 1, 0, 3, 2), Element(FRAMEDATA, {Bytes{0, 1, 0, 2, 0, 3, 0}})})},
        {"reference plane short",
         Element(FRAME, {Info(3, 2, 1, 0, 3, 2), Element(FRAMEDATA, {four}), Element(FRAMEDATA_REF, {Words16({9})})})},
        {"negative left", Element(FRAME, {Info(3, 2, std::uint32_t(-1), 0, 1, 2), Element(FRAMEDATA, {four})})},
        {"inverted window", Element(FRAME, {Info(3, 2, 3, 0, 1, 2), Element(FRAMEDATA, {four})})},
        {"window past the image", Element(FRAME, {Info(3, 2, 2, 0, 4, 2), Element(FRAMEDATA, {four})})},
        {"negative width", Element(FRAME, {Info(-3, 2, 0, 0, 0, 0), Element(FRAMEDATA, {})})},
        {"edge above 2560", Element(FRAME, {Info(2561, 2, 0, 0, 2, 2), Element(FRAMEDATA, {four})})},
        {"more pixels than 2560 x 1920", Element(FRAME, {Info(2560, 1921, 0, 0, 2, 2), Element(FRAMEDATA, {four})})},
        {"huge window, tiny payload",
         Element(FRAME, {Info(0x7FFFFFFF, 0x7FFFFFFF, 0, 0, 0x7FFFFFFF, 0x7FFFFFFF), Element(FRAMEDATA, {four})})},
        {"wrong tag", Element(FRAMESLIST, {Info(3, 2, 1, 0, 3, 2), Element(FRAMEDATA, {four})})},
    };
    for (const Case& c : cases) {
        VFrame frame;
        // Leaves something behind for the failed read to clear; on a fresh frame the checks below
        // would hold even if ReadTag touched nothing.
        frame.Samples = {5};
        EXPECT_FALSE(frame.ReadTag(c.element.data())) << c.what;
        EXPECT_EQ(frame.GetWindow(), TRect(0, 0, 384, 288)) << c.what;
        EXPECT_EQ(frame.GetSampleCount(), 0) << c.what;
        EXPECT_EQ(frame.GetRefCount(), 0) << c.what;
    }
    EXPECT_FALSE(VFrame().ReadTag(nullptr));

    // The largest image on its side still loads.
    const Bytes sideways =
        Element(FRAME, {Info(1920, 2560, 0, 0, 2, 2), Element(FRAMEDATA, {Words16({1, 2, 3, 4, 5, 6})})});
    // The limits are 2560 for either edge and 2560 x 1920 for the area, not 1920 for the height,
    // so 1920 x 2560 passes. Only the window's 2 x 2 samples are kept of the six supplied.
    VFrame frame;
    EXPECT_TRUE(frame.ReadTag(sideways.data()));
    EXPECT_EQ(frame.GetSampleCount(), 4);
}

// Surplus data is cut and the frame still loads, while data that is too short is refused. The
// window decides how much is kept.
TEST_F(FrameTest, DataLongerThanTheWindowKeepsTheWindowAndIsReported)
{
    // A 1 x 2 window (the right edge turned from 3 to 2) over four samples.
    const Bytes narrow = Info(3, 2, 1, 0, 2, 2);
    const Bytes two = Words16({10, 11});
    struct Case {
        const char* what;
        Bytes element;
        int dropped;
    };
    const Case cases[] = {
        {"exact", Element(FRAME, {narrow, Element(FRAMEDATA, {two})}), 0},
        {"two samples more", Element(FRAME, {narrow, Element(FRAMEDATA, {Words16({10, 11, 12, 13})})}), 1},
        {"one byte more", Element(FRAME, {narrow, Element(FRAMEDATA, {two, Bytes{7}})}), 1},
        {"reference plane longer",
         Element(FRAME, {narrow, Element(FRAMEDATA, {two}), Element(FRAMEDATA_REF, {Words16({20, 21, 22})})}), 1},
    };
    for (const Case& c : cases) {
        // Not passed to ReadTag, so it has to exist before the call to collect what that call
        // drops. Each case gets a new one and counts from zero.
        TLoadReport report;
        VFrame frame;
        ASSERT_TRUE(frame.ReadTag(c.element.data())) << c.what;
        // The count is per shortened plane, not per sample: two surplus samples and one surplus
        // byte both count 1.
        EXPECT_EQ(report.Dropped(), c.dropped) << c.what;
        EXPECT_EQ(frame.GetWindow(), TRect(1, 0, 2, 2)) << c.what;
        // What the next save writes is what the window holds.
        const Bytes written = Written(frame);
        const byte* data = TagFindChild(written.data(), FRAMEDATA, false);
        ASSERT_TRUE(data) << c.what;
        // Compares the whole element, header included, so a length field still counting the cut
        // samples would show up.
        EXPECT_EQ(Bytes(data, data + TagGetLength(data)), Element(FRAMEDATA, {two})) << c.what;
        if (frame.GetRefCount() > 0) {
            EXPECT_EQ(frame.RefSamples, (VSamplePlane{20, 21})) << c.what;
        }
    }
}

// Coordinates are those of the full image, while indices run row by row through the window alone.
// The right and bottom edges are exclusive.
TEST_F(FrameTest, PixelAccessStaysInsideTheWindowAndTheSamples)
{
    VFrame frame;
    ASSERT_TRUE(frame.SetGeometry(10, 8, TRect(2, 3, 6, 5)));
    EXPECT_EQ(frame.GetPixelCount(), 8);
    EXPECT_TRUE(frame.SetPixel(5, 4, 777));
    bool ok = false;
    // (5, 4) in a window 4 wide that starts at (2, 3) has the index (4 - 3) * 4 + (5 - 2) = 7, the
    // last of 8.
    EXPECT_EQ(frame.GetPixelByIndex(7, ok), 777);
    EXPECT_TRUE(ok);
    int index = -1;
    EXPECT_TRUE(frame.GetPixelIndex(index, TPoint(3, 4)));
    EXPECT_EQ(index, 5);
    TPoint p;
    EXPECT_TRUE(frame.GetPixelPoint(p, 5));
    EXPECT_EQ(p, TPoint(3, 4));

    EXPECT_FALSE(frame.GetPixelPoint(p, 8));
    EXPECT_FALSE(frame.GetPixelPoint(p, -1));
    // One point just beyond each side: left, right, top, bottom. (6, 3) and (2, 5) lie on the
    // exclusive edges.
    for (TPoint outside : {TPoint(1, 3), TPoint(6, 3), TPoint(2, 2), TPoint(2, 5)}) {
        EXPECT_EQ(frame.GetPixel(outside.x, outside.y, ok), 0);
        EXPECT_FALSE(ok);
        EXPECT_FALSE(frame.SetPixel(outside.x, outside.y, 1));
    }
    frame.GetRefPixel(2, 3, ok);
    EXPECT_FALSE(ok) << "no reference plane";
    EXPECT_FALSE(frame.SetPixelByIndex(8, 1));

    // A window whose samples were dropped: reads fail instead of running past them.
    frame.Samples.resize(3);
    // Index 3 is inside the window of 8 but one past the three samples left, so the window check
    // alone is not enough.
    frame.GetPixelByIndex(3, ok);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(frame.SetPixelByIndex(5, 1));

    // A right edge of 11 exceeds the width of 10. The refused call must leave the previous window
    // as it was.
    EXPECT_FALSE(frame.SetGeometry(10, 8, TRect(2, 3, 11, 5)));
    EXPECT_EQ(frame.GetWindow(), TRect(2, 3, 6, 5));
    // Fields can be set directly without SetGeometry's checks; with Right below Left the count is
    // 0 rather than negative.
    frame.Right = 1;
    EXPECT_EQ(frame.GetPixelCount(), 0);
}

// Each kind is checked by looking up every old pixel at its new place. The window is off centre
// and the image is not square, so swapped axes or a wrong edge give different results.
TEST_F(FrameTest, TransformsMoveEveryPixelAndTheReferencePlane)
{
    const int W = 7, H = 5;
    const TRect window(1, 2, 5, 5);
    // Gives each pixel of the window its own value: y stays below 100, so (3, 4) is 304 and no
    // other point shares it.
    auto value = [](int x, int y) { return std::uint16_t(100 * x + y); };
    struct Case {
        std::uint8_t kind;
        int width, height;
        TRect window;
        TPoint (*moved)(int x, int y);
    };
    // Pixels move with a -1 but the exclusive window edges without it. Flipped horizontally at
    // width 7, x = 1 goes to 7 - 1 - 1 = 5, while the edges 1 and 5 become 7 - 5 = 2 and 7 - 1 =
    // 6.
    const Case cases[] = {
        {ftFlipHorizontal, W, H, TRect(2, 2, 6, 5), [](int x, int y) { return TPoint(7 - 1 - x, y); }},
        {ftFlipVertical, W, H, TRect(1, 0, 5, 3), [](int x, int y) { return TPoint(x, 5 - 1 - y); }},
        {ftRotateLeft, H, W, TRect(2, 2, 5, 6), [](int x, int y) { return TPoint(y, 7 - 1 - x); }},
        {ftRotateRight, H, W, TRect(0, 1, 3, 5), [](int x, int y) { return TPoint(5 - 1 - y, x); }},
    };
    for (const Case& c : cases) {
        VFrame frame;
        ASSERT_TRUE(frame.SetGeometry(W, H, window));
        frame.RefSamples.resize(frame.Samples.size());
        for (int y = window.top; y < window.bottom; ++y)
            for (int x = window.left; x < window.right; ++x) {
                int i = 0;
                ASSERT_TRUE(frame.GetPixelIndex(i, TPoint(x, y)));
                frame.Samples[std::size_t(i)] = value(x, y);
                // One more than the sample at the same point, so mixing up the two planes cannot
                // pass.
                frame.RefSamples[std::size_t(i)] = std::uint16_t(value(x, y) + 1);
            }
        ASSERT_TRUE(frame.Transform(c.kind));
        EXPECT_EQ(frame.Width, c.width);
        EXPECT_EQ(frame.Height, c.height);
        EXPECT_EQ(frame.GetWindow(), c.window) << int(c.kind);
        for (int y = window.top; y < window.bottom; ++y)
            for (int x = window.left; x < window.right; ++x) {
                const TPoint to = c.moved(x, y);
                bool ok = false;
                EXPECT_EQ(frame.GetPixel(to.x, to.y, ok), value(x, y)) << int(c.kind) << " " << x << "," << y;
                EXPECT_TRUE(ok);
                EXPECT_EQ(frame.GetRefPixel(to.x, to.y, ok), value(x, y) + 1);
            }
    }

    // The full 384 x 288 frame turned left: old (x, y) is found at (y, 383 - x).
    VFrame full;
    ASSERT_TRUE(full.SetGeometry(384, 288, TRect(0, 0, 384, 288)));
    // The index runs up to 110591 and wraps at 65536, so the expected values below go through the
    // same 16-bit cast.
    for (int i = 0; i < full.GetPixelCount(); ++i) full.Samples[std::size_t(i)] = std::uint16_t(i);
    ASSERT_TRUE(full.Transform(ftRotateLeft));
    EXPECT_EQ(full.Width, 288);
    EXPECT_EQ(full.Height, 384);
    bool ok = false;
    EXPECT_EQ(full.GetPixel(10, 383 - 20, ok), std::uint16_t(10 * 384 + 20));
    EXPECT_EQ(full.GetPixel(287, 0, ok), std::uint16_t(287 * 384 + 383));

    VFrame frame;
    ASSERT_TRUE(frame.SetGeometry(W, H, window));
    EXPECT_TRUE(frame.Transform(ftNone));
    EXPECT_FALSE(frame.Transform(5));
    // Leaves 11 samples for a window of 12 pixels.
    frame.Samples.pop_back();
    EXPECT_FALSE(frame.Transform(ftRotateLeft)) << "a plane short of the window";
    frame.Samples.clear();
    EXPECT_TRUE(frame.Transform(ftRotateLeft)) << "no samples: only the window turns";
    // Equals a single left turn of the first window, so the refused calls before it must not have
    // turned anything.
    EXPECT_EQ(frame.GetWindow(), TRect(2, 2, 5, 6));
}

TEST_F(FrameTest, CopiesAreDeepAndMakeTagChecksItsRoom)
{
    VFrame a;
    ASSERT_TRUE(a.SetGeometry(4, 4, TRect(0, 0, 2, 2)));
    a.Samples = {1, 2, 3, 4};
    VFrame b = a;
    b.Samples[0] = 99;
    EXPECT_EQ(a.Samples[0], 1);
    // Four samples of two bytes each are added to the object itself.
    EXPECT_EQ(a.GetSize(), int(sizeof(VFrame)) + 8);

    Bytes room(std::size_t(a.GetTagSize()));
    // MakeTag returns 0 for a null buffer or one byte too little room, and the written length when
    // the room is exact.
    EXPECT_EQ(a.MakeTag(nullptr, 1000), 0);
    EXPECT_EQ(a.MakeTag(room.data(), int(room.size()) - 1), 0);
    EXPECT_EQ(a.MakeTag(room.data(), int(room.size())), int(room.size()));
}
