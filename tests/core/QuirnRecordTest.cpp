/*
 * Checks that a VQuirnRecord keeps its contents through writing, reading, copying and clearing.
 * Most tests start from FullRecord, turn it into bytes, alter or cut those bytes through the tag
 * functions, and read them back either directly or through the record factory. The bytes serve as
 * the measure of equality, so two records count as the same when they write the same element. The
 * fixture holds the clock still, because a moving time could make records built moments apart
 * differ.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "core/records/QuirnRecord.h"
#include "core/records/RecordFactory.h"
#include "core/records/RecordStream.h"
#include "core/tags/Tags.h"
#include "platform/base/Clock.h"
#include "platform/base/Exception.h"
#include "platform/base/Files.h"
#include "tests/core/ElementBytes.h"
#include "tests/support/SourceDir.h"

using namespace Tag;

namespace {

// Installs a clock that moves only when a test moves it.
class QuirnRecordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock.now = EncodeDateTime(2024, 1, 9, 12, 0, 0, 0);
        SetClockSource(&clock);
    }
    // The clock is a member of the fixture, so the source has to be taken back before the fixture
    // goes; otherwise the global pointer would outlive what it points to.
    void TearDown() override { SetClockSource(nullptr); }
    ManualClock clock;
};

// Takes at most capacity bytes; a write beyond them moves fewer bytes, as a
// full disk does.
class CappedStream : public TMemoryStream {
public:
    explicit CappedStream(std::int64_t capacity) : capacity_(capacity) {}
    int Write(const void* buffer, int count) override
    {
        // The room is held at zero or more, so a position past the cap cannot turn into a negative
        // count. With a capacity of 200 and the position at 196, a write of 12 bytes moves 4.
        const std::int64_t room = std::max<std::int64_t>(0, capacity_ - Position());
        return TMemoryStream::Write(buffer, int(std::min<std::int64_t>(count, room)));
    }

private:
    std::int64_t capacity_;
};

// The samples count up from first, so the first sample tells which frame a test is looking at.
VFrame Frame(std::uint16_t first)
{
    VFrame frame;
    EXPECT_TRUE(frame.SetGeometry(4, 3, TRect(0, 0, 4, 3)));
    for (std::size_t i = 0; i < frame.Samples.size(); ++i) frame.Samples[i] = std::uint16_t(first + i);
    return frame;
}

// A thermogram with every part in use.
std::unique_ptr<VQuirnRecord> FullRecord()
{
    auto record = std::make_unique<VQuirnRecord>();
    record->Info.Name.Set("IR000007");
    record->Calib.TMin = -20.0f;
    record->Calib.TMax = 120.0f;
    record->MeasureParams.Emis = 0.9f;
    record->ViewParams.PaletteId = 3;
    record->Foto.PixelFormat = VFoto::FormatRGB0;
    record->Foto.Width = 2;
    record->Foto.Height = 1;
    // Two pixels of four bytes each, the fourth byte of each being zero.
    record->Foto.Data = {1, 2, 3, 0, 4, 5, 6, 0};
    record->Audio.SampleRate = 8000;
    record->Audio.Samples = {100, -100, 2000};
    VArea spot(AREA_POINT);
    spot.Values[0] = 1;
    spot.Values[1] = 2;
    record->Areas.Add(spot, true);
    for (std::uint16_t first : {10, 20, 30}) record->Frames.Add(Frame(first));
    return record;
}

// Lists the tags of the direct children in stored order. A null second argument starts the walk,
// and a null result ends it.
std::vector<std::uint32_t> ChildTags(const Bytes& element)
{
    std::vector<std::uint32_t> tags;
    for (const byte* c = TagNextChild(element.data(), nullptr); c; c = TagNextChild(element.data(), c))
        tags.push_back(TagGetId(c));
    return tags;
}

// The copy includes the child's own 8-byte header, since the length of an element counts it. A
// missing child gives empty bytes.
Bytes ChildBytes(const Bytes& element, std::uint32_t tag)
{
    const byte* c = TagFindChild(element.data(), tag, false);
    return c ? Bytes(c, c + TagGetLength(c)) : Bytes();
}

}  // namespace

TEST_F(QuirnRecordTest, PartsInOrderAndOnlyThoseInUse)
{
    VQuirnRecord empty;
    EXPECT_EQ(empty.Info.Type, rtQuirn);
    const Bytes plain = Written(empty);
    EXPECT_EQ(ChildTags(plain), (std::vector<std::uint32_t>{RECORDINFO, CALIB, MEASUREPARAMS, VIEWPARAMS, FRAMESLIST}));
    // The frames list is written even when it holds nothing, as a bare header whose length is 8.
    // Photo, audio and areas are left out instead.
    EXPECT_EQ(ChildBytes(plain, FRAMESLIST), Be32({FRAMESLIST, 8}));
    EXPECT_EQ(TagGetLength(plain.data()), plain.size());

    const auto full = FullRecord();
    const Bytes all = Written(*full);
    EXPECT_EQ(ChildTags(all), (std::vector<std::uint32_t>{RECORDINFO, CALIB, MEASUREPARAMS, VIEWPARAMS, FOTO, AUDIO,
                                                          AREASLIST, FRAMESLIST}));
    // Each part is exactly what the part itself writes.
    std::size_t at = 8;
    // Compares one part with the bytes at the running offset and then moves past it. The offset
    // starts at 8, behind the RECORD header, so the calls must follow the stored order.
    const auto own = [&](const auto& part) {
        const Bytes bytes = Written(part);
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), all.begin() + std::ptrdiff_t(at)));
        at += bytes.size();
    };
    own(full->Info);
    for (const VTagObject* part : std::initializer_list<const VTagObject*>{
             &full->Calib, &full->MeasureParams, &full->ViewParams, &full->Foto, &full->Audio, &full->Areas, &full->Frames})
        own(*part);
    // Nothing may follow the last part, and no part may be missing from the list above.
    EXPECT_EQ(at, all.size());
}

TEST_F(QuirnRecordTest, ReadingAcceptsWhatTheRulesAllow)
{
    const Bytes full = Written(*FullRecord());
    // Builds a RECORD again from the children of full, leaving out one tag. The length at offset 4
    // is stored last, because it is known only when the kept children are in.
    auto without = [&](std::uint32_t tag) {
        Bytes kept = Be32({RECORD, 8});
        for (const byte* c = TagNextChild(full.data(), nullptr); c; c = TagNextChild(full.data(), c))
            if (TagGetId(c) != tag) kept.insert(kept.end(), c, c + TagGetLength(c));
        TagStoreU32(kept.data() + 4, std::uint32_t(kept.size()));
        return kept;
    };
    for (std::uint32_t required : {RECORDINFO, CALIB, MEASUREPARAMS, VIEWPARAMS, FRAMESLIST}) {
        VQuirnRecord record;
        EXPECT_FALSE(record.ReadTag(without(required).data())) << TagName(required);
        // A failed read must not leave the record with a foreign or empty type.
        EXPECT_EQ(record.Info.Type, rtQuirn);
    }
    VQuirnRecord record;
    ASSERT_TRUE(record.ReadTag(without(FOTO).data()));
    EXPECT_FALSE(record.Foto.HasData());
    EXPECT_EQ(record.Frames.GetCount(), 3);
    // The same record is read again without being cleared here, so the area of the previous read
    // must go even though this element has no areas list.
    ASSERT_TRUE(record.ReadTag(without(AREASLIST).data()));
    EXPECT_EQ(record.Areas.Count, 0);

    // A CALIB with nothing readable in it leaves the calibration cleared.
    Bytes emptyCalib = without(CALIB);
    const Bytes calib = Be32({CALIB, 8});
    // The empty CALIB lands behind the other parts, so this read also shows that the parts need
    // not come in the order in which they are written.
    emptyCalib.insert(emptyCalib.end(), calib.begin(), calib.end());
    TagStoreU32(emptyCalib.data() + 4, std::uint32_t(emptyCalib.size()));
    ASSERT_TRUE(record.ReadTag(emptyCalib.data()));
    EXPECT_EQ(record.Calib.TMin, VCalib().TMin);

    // Type 1 reads as a thermogram and is written back as type 2.
    Bytes old = full;
    // Points into old itself, so both stores through it change the element in place. The value
    // lies 8 bytes in, behind the header of RI_TYPE; old must not be resized while the pointer is
    // in use.
    byte* type = TagFindChild(TagFindChild(old.data(), RECORDINFO, false), RI_TYPE, false);
    TagStoreU32(type + 8, rtQuirnOld);
    std::uint16_t code = 0;
    std::unique_ptr<VRecord> created = CreateRecordFromTag(old.data(), &code);
    ASSERT_NE(created, nullptr);
    // The caller is told the type as stored, while the record itself already carries the current
    // one.
    EXPECT_EQ(code, rtQuirnOld);
    EXPECT_EQ(created->Info.Type, rtQuirn);
    Bytes again(std::size_t(GetRecordTagSize(created.get())));
    MakeRecordTag(created.get(), again.data(), int(again.size()));
    // The type was the sole difference from full, so writing the current type brings back the same
    // bytes.
    EXPECT_EQ(again, full);

    TagStoreU32(type + 8, rtPlainText);
    EXPECT_FALSE(record.ReadTag(old.data()));
    EXPECT_FALSE(record.ReadTag(nullptr));
    // A frames list is a well-formed element, but not a RECORD.
    EXPECT_FALSE(record.ReadTag(ChildBytes(full, FRAMESLIST).data()));
}

TEST_F(QuirnRecordTest, ARecordWithoutFramesLoadsAndHasNoCurrentFrame)
{
    VQuirnRecord empty;
    empty.Info.Name.Set("no frames");
    const Bytes element = Written(empty);
    std::unique_ptr<VRecord> created = CreateRecordFromTag(element.data(), nullptr);
    ASSERT_NE(created, nullptr);
    auto* record = dynamic_cast<VQuirnRecord*>(created.get());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetCurrentFrame(), nullptr);
    EXPECT_EQ(record->Frames.GetCurrentIndex(), -1);
    EXPECT_FALSE(record->Frames.Next());

    // A list whose only frame is damaged loads the same way.
    Bytes damaged = Written(*FullRecord());
    byte* frames = TagFindChild(damaged.data(), FRAMESLIST, false);
    // Puts 9999 in the right edge of all three frames, which are 4 samples wide. The read drops
    // these frames and still accepts the record.
    for (byte* f = TagFirstChild(frames); f; f = TagNextChild(frames, f))
        TagStoreU32(TagFindChild(TagFindChild(f, FRAMEINFO, false), FRI_RIGHT, false) + 8, 9999);
    VQuirnRecord loaded;
    ASSERT_TRUE(loaded.ReadTag(damaged.data()));
    EXPECT_EQ(loaded.Frames.GetCount(), 0);
    EXPECT_EQ(loaded.GetCurrentFrame(), nullptr);
}

TEST_F(QuirnRecordTest, StreamedWriterMatchesMakeTagAndReportsFailure)
{
    const auto record = FullRecord();
    const Bytes whole = Written(*record);
    TMemoryStream stream;
    ASSERT_TRUE(record->WriteToStream(&stream));
    EXPECT_EQ(stream.Bytes(), whole);
    TMemoryStream viaHelper;
    ASSERT_TRUE(WriteRecordToStream(&viaHelper, record.get()));
    EXPECT_EQ(viaHelper.Bytes(), whole);

    EXPECT_FALSE(record->WriteToStream(nullptr));
    // On Linux this device can be opened, but every write to it fails for lack of space.
    TFileStream full("/dev/full", fmOpenWrite);
    EXPECT_FALSE(record->WriteToStream(&full));
    // Cut in the header, in a part and in the last frame.
    for (std::int64_t capacity : {std::int64_t(4), std::int64_t(200), std::int64_t(whole.size()) - 1}) {
        // A cap of 4 cuts the 8-byte RECORD header, 200 falls inside RECORDINFO, and one less than
        // the whole size loses just the last byte. Both writers get the same stream, which is not
        // emptied between the calls.
        CappedStream capped(capacity);
        EXPECT_FALSE(record->WriteToStream(&capped)) << capacity;
        EXPECT_FALSE(WriteRecordToStream(&capped, record.get())) << capacity;
    }
}

TEST_F(QuirnRecordTest, CopiesAreDeepAndClearKeepsTheRecordInfo)
{
    auto source = FullRecord();
    source->Info.InReport = true;
    VQuirnRecord copy(*source);
    VQuirnRecord assigned;
    assigned = *source;
    const Bytes before = Written(*source);
    EXPECT_EQ(Written(copy), before);
    EXPECT_EQ(Written(assigned), before);
    // The flag is not part of the written bytes, so the comparison of bytes above would not notice
    // its loss.
    EXPECT_TRUE(assigned.Info.InReport);

    source->Frames.Delete(0);
    // After the deletion, frame 0 is the former second one, which began with 20. The copies are
    // checked on that same frame, at their index 1.
    source->Frames.GetFrame(0)->Samples[0] = 999;
    source->Foto.Data[0] = 77;
    source->Audio.Samples[0] = 4;
    source->Areas.Delete(0);
    for (VQuirnRecord* r : {&copy, &assigned}) {
        EXPECT_EQ(r->Frames.GetCount(), 3);
        EXPECT_EQ(r->Frames.GetFrame(1)->Samples[0], 20);
        EXPECT_EQ(r->Foto.Data[0], 1);
        EXPECT_EQ(r->Audio.Samples[0], 100);
        EXPECT_EQ(r->Areas.Count, 1);
        EXPECT_EQ(Written(*r), before);
    }

    const TDateTime date = copy.Info.DateTime;
    // Moves the time on by three days, so that a Clear that took a new date from the clock would
    // be noticed.
    clock.now += 3;
    copy.Clear();
    EXPECT_EQ(copy.Info.Name.Text(), "IR000007");
    EXPECT_EQ(copy.Info.DateTime, date);
    EXPECT_EQ(copy.Frames.GetCount(), 0);
    EXPECT_FALSE(copy.Foto.HasData());
    EXPECT_EQ(copy.Areas.Count, 0);
    EXPECT_EQ(copy.Info.Type, rtQuirn);

    Bytes room(before.size());
    // One byte too few is refused with 0, as is a null destination.
    EXPECT_EQ(assigned.MakeTag(room.data(), int(room.size()) - 1), 0);
    EXPECT_EQ(assigned.MakeTag(nullptr, int(room.size())), 0);
}

TEST_F(QuirnRecordTest, StoredReadingsComeBackExactlySoTheRoundTripIsStable)
{
    // A thermogram whose frame reading is written as 0x7FFFFFFF hundredths:
    // kept as a float it came back as 0x7FFFFFD0.
    std::string file;
    ASSERT_TRUE(ReadFileToString(std::string(QuirnSourceDir()) + "/tests/fixtures/hostile/record-roundtrip.bin", file));
    const Bytes input(file.begin(), file.end());
    // CreateRecordFromTag is given no size, so the length claimed by the element has to be checked
    // against the bytes at hand first.
    ASSERT_TRUE(TagFitsBuffer(input.data(), input.size()));
    std::unique_ptr<VRecord> record = CreateRecordFromTag(input.data(), nullptr);
    ASSERT_NE(record, nullptr);
    Bytes first(std::size_t(GetRecordTagSize(record.get())));
    ASSERT_EQ(MakeRecordTag(record.get(), first.data(), int(first.size())), int(first.size()));
    std::unique_ptr<VRecord> again = CreateRecordFromTag(first.data(), nullptr);
    ASSERT_NE(again, nullptr);
    Bytes second(std::size_t(GetRecordTagSize(again.get())));
    ASSERT_EQ(MakeRecordTag(again.get(), second.data(), int(second.size())), int(second.size()));
    // The two written forms are compared, not the input: the first read may settle values into
    // another form, but after that nothing may change.
    EXPECT_EQ(first, second);

    // The remote sensor's tenths saturate in hundredths, and stay there.
    const byte* frame = TagFindChild(first.data(), FRAME, true);
    // The frame is searched for below the direct children, because it lies inside the frames list.
    ASSERT_NE(frame, nullptr);
    const byte* reading = TagFindChild(TagFindChild(frame, FRAMEINFO, false), FRI_TRMT2, false);
    ASSERT_NE(reading, nullptr);
    // This is the largest signed 32-bit value, the point at which the hundredths stop.
    EXPECT_EQ(TagGetU32(reading), 0x7FFFFFFFu);
}
