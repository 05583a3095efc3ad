// Items read from a project file: a thermogram read part by part must give
// the record and the message that reading its whole element gives, for sound
// and damaged elements alike; a sound item read alone leaves the stream
// behind it.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "core/project/ProjectDocument.h"
#include "core/project/RecordLoader.h"
#include "core/records/FileLinkRecord.h"
#include "core/records/QuirnRecord.h"
#include "core/records/RecordFactory.h"
#include "core/tags/LoadReport.h"
#include "core/tags/TagStream.h"
#include "core/tags/Tags.h"
#include "core/text/LanguageList.h"
#include "tests/support/EnglishLanguage.h"
#include "tests/support/LoadAccount.h"
#include "tests/support/ProjectBytes.h"
#include "tests/support/TempDir.h"

namespace {

using Bytes = std::vector<byte>;

// A thermogram of `frames` frames of width x height with a reference plane
// on the second frame.
Bytes Thermogram(int frames, int width, int height)
{
    VQuirnRecord record;
    record.Info.Name.Set("Sequence");
    // Under the project's root, as a writer puts it.
    record.Info.Level = 1;
    for (int i = 0; i < frames; ++i) {
        VFrame frame;
        EXPECT_TRUE(frame.SetGeometry(width, height, TRect(0, 0, width, height)));
        for (std::size_t s = 0; s < frame.Samples.size(); ++s) frame.Samples[s] = std::uint16_t(1000 * i + s);
        frame.TFpa = 20.5 + i;
        if (i == 1) frame.RefSamples.assign(frame.Samples.size(), 7);
        EXPECT_EQ(record.Frames.Add(frame), i);
    }
    return ProjectBytes::ElementBytes(record);
}

// Offset of the n-th element with the tag (counted from 0), found by its
// header and the first child's tag.
std::size_t Find(const Bytes& b, std::uint32_t tag, std::uint32_t firstChild, int n = 0)
{
    for (std::size_t at = 0; at + 12 <= b.size(); ++at)
        if (TagLoadU32(&b[at]) == tag && TagLoadU32(&b[at + 8]) == firstChild && n-- == 0) return at;
    ADD_FAILURE() << "no element";
    return 0;
}

void AddLength(Bytes& b, std::size_t at, std::int64_t delta)
{
    TagStoreU32(&b[at + 4], std::uint32_t(TagLoadU32(&b[at + 4]) + delta));
}

// Inserts n zero bytes at `at`, growing the containers at `owners`.
void Pad(Bytes& b, std::size_t at, int n, std::initializer_list<std::size_t> owners)
{
    b.insert(b.begin() + std::ptrdiff_t(at), std::size_t(n), 0);
    for (std::size_t owner : owners) AddLength(b, owner, n);
}

// A file of the items' elements after the signature, read as the program
// loads a file (the load gives them a project root), with items of
// `partByPartFrom` bytes or more read part by part.
struct FileOutcome {
    // Every item's element as it would be saved, but the root's.
    std::vector<Bytes> records;
    // The frames of each thermogram, in order.
    std::vector<std::vector<VSamplePlane>> frames;
    int dropped = 0, mended = 0;
    std::string message;
    LoadAccount::Message told;
};

FileOutcome LoadFile(const Bytes& items, std::uint32_t partByPartFrom)
{
    // One folder for every load, so that every message names one file.
    static const TempDir dir;
    dir.Write("items.vpr", ProjectBytes::Signature() + std::string(items.begin(), items.end()));
    LoadAccount::LoadMessages messages;
    VProjectDocument document;
    document.ReadPartByPartFrom = partByPartFrom;
    const VProjectLoadResult result = document.Load(dir.File("items.vpr"));
    FileOutcome o;
    for (VProjectItem* i = document.First(); i; i = VProjectDocument::Next(i)) {
        if (i == document.First()) continue;
        o.records.push_back(ProjectBytes::ElementBytes(*i->Record()));
        if (auto* t = dynamic_cast<VQuirnRecord*>(i->Record())) {
            o.frames.emplace_back();
            for (int f = 0; f < t->Frames.GetCount(); ++f) o.frames.back().push_back(t->Frames.GetFrame(f)->Samples);
        }
    }
    o.dropped = result.Dropped;
    o.mended = result.Mended;
    o.message = messages.Text();
    o.told = LoadAccount::ParseMessage(o.message);
    return o;
}

// What the two reads of one file disagree on; empty for nothing.
std::string Differences(const FileOutcome& whole, const FileOutcome& parts)
{
    std::string d;
    if (parts.records != whole.records) d += "records; ";
    if (parts.frames != whole.frames) d += "frames; ";
    if (parts.dropped != whole.dropped || parts.mended != whole.mended) d += "counts; ";
    if (parts.message != whole.message) d += "messages:\n" + whole.message + "\n/\n" + parts.message;
    return d;
}

// The length from which the load reads an item part by part.
std::uint32_t PartByPartFrom() { return VProjectDocument().ReadPartByPartFrom; }

// A sound element read alone from `stream`, as the load reads sound items;
// `progress` as the load's.
VRecordLoad ReadSound(TMemoryStream& stream, const Bytes& element, std::uint32_t streamFrom,
                      const std::function<void()>& progress = {})
{
    stream.Write(element.data(), int(element.size()));
    stream.SetPosition(0);
    return LoadRecordFromStream(&stream, progress, streamFrom, true);
}

class RecordLoaderTest : public testing::Test {
protected:
    void SetUp() override
    {
        LanguageList.Clear();
        LoadEnglishLanguage();
    }
    void TearDown() override { LanguageList.Clear(); }
};

}  // namespace

TEST_F(RecordLoaderTest, StreamedThermogramsMatchTheWholeElementReadThroughDamage)
{
    // Large enough (2.4 MB) to be read part by part.
    const Bytes sound = Thermogram(4, 640, 480);
    const std::size_t list = Find(sound, Tag::FRAMESLIST, Tag::FRAME);
    const std::size_t frame1 = Find(sound, Tag::FRAME, Tag::FRAMEINFO, 1);
    const std::size_t frame2 = Find(sound, Tag::FRAME, Tag::FRAMEINFO, 2);
    // The last frame ends the record.
    const std::int64_t lastFrame = std::int64_t(sound.size() - Find(sound, Tag::FRAME, Tag::FRAMEINFO, 3));
    const std::size_t calib = Find(sound, Tag::CALIB, Tag::CALIBINFO);
    const std::size_t listEnd = list + TagLoadU32(&sound[list + 4]);
    std::string textElement = ProjectBytes::Text("After", 1);
    const Bytes after(textElement.begin(), textElement.end());

    auto with = [&](auto change) {
        Bytes b = sound;
        change(b);
        return b;
    };
    auto findIn = [](const Bytes& b, std::uint32_t tag, std::size_t from) {
        for (std::size_t at = from; at + 8 <= b.size(); ++at)
            if (TagLoadU32(&b[at]) == tag) return at;
        ADD_FAILURE() << "no tag";
        return std::size_t(0);
    };
    struct Case {
        const char* name;
        Bytes element;
        int frames;  // what the record keeps; -1 for no thermogram
        bool reported = false;  // damage the sound-looking walk alone would miss
        bool endsFile = false;  // no item after it
    } cases[] = {
        {"sound", sound, 4},
        {"padding after the last frame", with([&](Bytes& b) { Pad(b, listEnd, 5, {0, list}); }), 4},
        {"bytes other than zeros after the last frame", with([&](Bytes& b) {
             Pad(b, listEnd, 5, {0, list});
             b[listEnd + 2] = 1;
         }), 4, true},
        {"padding after the last child", with([&](Bytes& b) { Pad(b, b.size(), 7, {0}); }), 4},
        // A frame whose length is damaged ends where its parts end, and the
        // frames after it follow.
        {"frame length running into the next", with([&](Bytes& b) { AddLength(b, frame1, 6); }), 4},
        {"frame length past the list", with([&](Bytes& b) { AddLength(b, frame2, 1 << 20); }), 4},
        {"frame length below a header", with([&](Bytes& b) { TagStoreU32(&b[frame1 + 4], 3); }), 4},
        {"other tag in the list", with([&](Bytes& b) { TagStoreU32(&b[frame1], Tag::FRAMESLIST); }), 3},
        {"frame too wide to read",
         with([&](Bytes& b) { TagStoreU32(&b[findIn(b, Tag::FRI_WIDTH, frame2) + 8], 100000); }), 3},
        {"samples beyond the window are dropped but the frame kept",
         with([&](Bytes& b) { TagStoreU32(&b[findIn(b, Tag::FRI_RIGHT, frame1) + 8], 5); }), 4},
        // What was counted before the damage is counted once.
        {"samples beyond the window, then a frame past the list", with([&](Bytes& b) {
             TagStoreU32(&b[findIn(b, Tag::FRI_RIGHT, frame1) + 8], 5);
             AddLength(b, frame2, 1 << 20);
         }), 4},
        {"damaged record child before the frames", with([&](Bytes& b) { AddLength(b, calib, 3); }), 4},
        // A damaged part loses only itself, whatever its length says: the
        // calibration is lost, told, and the thermogram kept.
        {"record child running past the record", with([&](Bytes& b) { AddLength(b, calib, 1 << 24); }), 4, true},
        {"second frame list", with([&](Bytes& b) {
             Bytes copy(b.begin() + std::ptrdiff_t(list), b.begin() + std::ptrdiff_t(listEnd));
             b.insert(b.end(), copy.begin(), copy.end());
             AddLength(b, 0, std::int64_t(copy.size()));
         }), 4},
        // Frames that a damaged list length leaves in the record are the
        // list's; the items a damaged record length swallowed are not its.
        {"frame list of 8 bytes", with([&](Bytes& b) { TagStoreU32(&b[list + 4], 8); }), 4, true},
        {"frame list of 16 bytes", with([&](Bytes& b) { TagStoreU32(&b[list + 4], 16); }), 4, true},
        {"frame list ending inside a frame",
         with([&](Bytes& b) { TagStoreU32(&b[list + 4], std::uint32_t(frame1 - list + 40)); }), 4, true},
        // A whole frame among the record's parts joins the list.
        {"frame beside the list", with([&](Bytes& b) {
             Bytes copy(b.begin() + std::ptrdiff_t(frame1), b.begin() + std::ptrdiff_t(frame2));
             b.insert(b.begin() + std::ptrdiff_t(calib), copy.begin(), copy.end());
             AddLength(b, 0, std::int64_t(copy.size()));
         }), 5, true},
        {"record swallowing the item after it",
         with([&](Bytes& b) { AddLength(b, 0, std::int64_t(after.size())); }), 4, true},
        // Frames are the list's whatever its length says, also those a short
        // record left after it; an item a long list swallowed is an item.
        {"frame list of 3 bytes", with([&](Bytes& b) { TagStoreU32(&b[list + 4], 3); }), 4, true},
        {"frame list past the record", with([&](Bytes& b) { AddLength(b, list, 100); }), 4, true},
        {"record a frame short", with([&](Bytes& b) { AddLength(b, 0, -lastFrame); }), 4, true},
        {"record and list a frame short", with([&](Bytes& b) {
             AddLength(b, 0, -lastFrame);
             AddLength(b, list, -lastFrame);
         }), 4, true},
        // A frame whose own length runs a byte into the item after it ends
        // where its parts end, and that item is read.
        {"last frame a byte long", with([&](Bytes& b) { AddLength(b, b.size() - std::size_t(lastFrame), 1); }), 4,
         true},
        // A frame that a short record's end cuts lies whole in the file.
        {"record cut inside its last frame", with([&](Bytes& b) { AddLength(b, 0, -lastFrame / 2); }), 4, true},
        {"record and list cut inside the last frame", with([&](Bytes& b) {
             AddLength(b, 0, -lastFrame / 2);
             AddLength(b, list, -lastFrame / 2);
         }), 4, true},
        // Also where the file ends with that frame.
        {"record cut inside its last frame at the end of the file",
         with([&](Bytes& b) { AddLength(b, 0, -lastFrame / 2); }), 4, true, true},
        {"record and list cut inside the last frame at the end of the file", with([&](Bytes& b) {
             AddLength(b, 0, -lastFrame / 2);
             AddLength(b, list, -lastFrame / 2);
         }), 4, true, true},
        {"record and list swallowing the item after them", with([&](Bytes& b) {
             AddLength(b, 0, std::int64_t(after.size()));
             AddLength(b, list, std::int64_t(after.size()));
         }), 4, true},
        {"empty frame list", Thermogram(0, 6, 5), 0},
        {"small thermogram read whole", Thermogram(3, 6, 5), 3},
        // The frames before the cut are kept.
        {"element cut short", with([&](Bytes& b) { b.resize(frame2 + 20); }), 2, true, true},
        // An item whose header is damaged keeps its frames and its parts.
        {"element of another tag", with([&](Bytes& b) { TagStoreU32(&b[0], Tag::FRAMESLIST); }), 4, true},
        {"an item without frames", after, -1},
    };
    const std::uint32_t partByPartFrom = VProjectDocument().ReadPartByPartFrom;
    ASSERT_GT(sound.size(), partByPartFrom);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = c.element;
        if (!c.endsFile) file.insert(file.end(), after.begin(), after.end());
        const FileOutcome whole = LoadFile(file, UINT32_MAX), streamed = LoadFile(file, partByPartFrom);
        EXPECT_EQ(Differences(whole, streamed), "");
        ASSERT_FALSE(streamed.records.empty());
        EXPECT_EQ(streamed.frames.empty() ? -1 : int(streamed.frames.front().size()), c.frames);
        // The item after it comes back as it was.
        if (!c.endsFile) {
            EXPECT_EQ(streamed.records.back(), after);
        }
        if (c.reported) {
            EXPECT_GT(streamed.dropped + streamed.mended, 0);
        }
        if (std::string(c.name) == "sound") {
            EXPECT_EQ(streamed.records.front(), sound);
            EXPECT_EQ(streamed.message, "");
        }
    }
}

TEST_F(RecordLoaderTest, LongSequencesReportProgressWhileTheirFramesAreRead)
{
    // 14 frames of 640 x 480: about 8.6 MB in one item.
    const Bytes element = Thermogram(14, 640, 480);
    int calls = 0;
    TMemoryStream stream;
    const VRecordLoad load = ReadSound(stream, element, PartByPartFrom(), [&calls] { ++calls; });
    ASSERT_TRUE(load.Record);
    EXPECT_EQ(ProjectBytes::ElementBytes(*load.Record), element);
    EXPECT_EQ(stream.Position(), std::int64_t(element.size()));
    // After every frame: the caller decides by the time worked whether to
    // let events through.
    EXPECT_EQ(calls, 14);
}

// The planes of a long sequence share one arena of large pages, read part
// by part or whole, which lives as long as a frame uses it; copies, and the
// frames of a short sequence, are on the heap.
TEST_F(RecordLoaderTest, TheFramesOfALongSequenceShareOneArena)
{
    // 28 frames of 640 x 480, one with a reference plane: 17 MB.
    const Bytes element = Thermogram(28, 640, 480);
    for (const std::uint32_t streamFrom : {PartByPartFrom(), std::uint32_t(UINT32_MAX)}) {
        SCOPED_TRACE(streamFrom == UINT32_MAX ? "whole" : "part by part");
        TMemoryStream stream;
        VRecordLoad load = ReadSound(stream, element, streamFrom);
        auto* thermogram = dynamic_cast<VQuirnRecord*>(load.Record.get());
        ASSERT_NE(thermogram, nullptr);
        ASSERT_EQ(thermogram->Frames.GetCount(), 28);
        const TPageArena* arena = thermogram->Frames.GetFrame(0)->Samples.get_allocator().Arena();
        ASSERT_NE(arena, nullptr);
        for (int i = 0; i < 28; ++i) {
            const VFrame& frame = *thermogram->Frames.GetFrame(i);
            EXPECT_TRUE(arena->Holds(frame.Samples.data())) << i;
            EXPECT_TRUE(frame.RefSamples.empty() || arena->Holds(frame.RefSamples.data())) << i;
        }
        const VFramesList copy = thermogram->Frames;
        EXPECT_EQ(copy.GetFrame(1)->Samples.get_allocator().Arena(), nullptr);
        EXPECT_EQ(copy.GetFrame(1)->RefSamples.get_allocator().Arena(), nullptr);
        EXPECT_EQ(copy.GetFrame(1)->RefSamples, thermogram->Frames.GetFrame(1)->RefSamples);
        // The last frame keeps the arena after the others went.
        VFrame last = std::move(*thermogram->Frames.GetFrame(27));
        load.Record.reset();
        EXPECT_TRUE(arena->Holds(last.Samples.data()));
        EXPECT_EQ(last.Samples[5], std::uint16_t(27 * 1000 + 5));
    }
    // 14 frames: 8.6 MB.
    TMemoryStream stream;
    VRecordLoad load = ReadSound(stream, Thermogram(14, 640, 480), PartByPartFrom());
    auto* thermogram = dynamic_cast<VQuirnRecord*>(load.Record.get());
    ASSERT_NE(thermogram, nullptr);
    EXPECT_EQ(thermogram->Frames.GetFrame(0)->Samples.get_allocator().Arena(), nullptr);
}

// Only a thermogram's frames are looked for by what they are: an item of
// another kind whose bytes happen to hold a frames list's and a frame's
// headers (here in its file name's field after the name, where files of
// older writers keep what the memory held) is sound, read whole or part by
// part, and nothing is told.
TEST_F(RecordLoaderTest, ListAndFrameHeadersInsideAnotherKindOfItemAreNoFrames)
{
    VFileLinkRecord link;
    link.Info.Name.Set("Inspection checklist");
    link.FileName.Set("checklist.txt");
    Bytes element = ProjectBytes::ElementBytes(link);
    const std::size_t field = Find(element, Tag::LNK_FILENAME, 0x63686563u /* "chec" */) + TagHeaderSize;
    const std::uint32_t headers[] = {Tag::FRAMESLIST, 0x124, Tag::FRAME, 0x11C};
    for (std::size_t i = 0; i < 4; ++i) TagStoreU32(&element[field + 700 + 4 * i], headers[i]);
    std::string textElement = ProjectBytes::Text("After", 1);
    for (bool last : {false, true}) {
        SCOPED_TRACE(last ? "the last item" : "an item after it");
        Bytes file = element;
        if (!last) file.insert(file.end(), textElement.begin(), textElement.end());
        for (std::uint32_t streamFrom : {UINT32_MAX, 0u}) {
            TMemoryStream stream;
            TLoadReport report;
            VRecordLoad load = ReadSound(stream, file, streamFrom);
            const auto* read = dynamic_cast<const VFileLinkRecord*>(load.Record.get());
            ASSERT_TRUE(read) << "read part by part: " << (streamFrom == 0);
            EXPECT_EQ(read->FileName.Text(), "checklist.txt");
            EXPECT_EQ(report.Dropped() + report.Mended(), 0);
            EXPECT_FALSE(load.Cut);
            EXPECT_EQ(stream.Position(), std::int64_t(element.size()));
        }
    }
}

// Damage of every shape to a file of a text, a sequence and a text: read
// whole and part by part (every item then counts as long), the records and
// the message are the same; every frame whose own bytes are whole is kept,
// in order, none is made up, and the frames kept and counted lost are the
// frames the file still holds a head or bytes of.
TEST_F(RecordLoaderTest, EveryFrameWholeIsKeptAndEveryOtherCountedWhicheverWayTheItemIsRead)
{
    constexpr int kFrames = 8;
    const Bytes sequence = Thermogram(kFrames, 40, 30);
    const std::string before = ProjectBytes::Text("Before", 1), after = ProjectBytes::Text("After", 1);
    Bytes sound(before.begin(), before.end());
    const std::size_t item = sound.size();
    sound.insert(sound.end(), sequence.begin(), sequence.end());
    const std::size_t itemEnd = sound.size();
    sound.insert(sound.end(), after.begin(), after.end());
    std::vector<std::pair<std::size_t, std::size_t>> frameBytes;
    std::vector<VSamplePlane> samples;
    for (int f = 0; f < kFrames; ++f) {
        const std::size_t at = Find(sound, Tag::FRAME, Tag::FRAMEINFO, f);
        frameBytes.push_back({at, at + TagLoadU32(&sound[at + 4])});
    }
    {
        TLoadReport report;
        auto record = CreateRecordFromTag(sequence.data(), nullptr);
        auto* t = dynamic_cast<VQuirnRecord*>(record.get());
        ASSERT_TRUE(t);
        for (int f = 0; f < t->Frames.GetCount(); ++f) samples.push_back(t->Frames.GetFrame(f)->Samples);
    }
    // Every element of the sequence, walked by its own lengths.
    std::vector<std::size_t> elements;
    const auto collect = [&](auto&& self, std::size_t from, std::size_t to) -> void {
        for (std::size_t at : ProjectBytes::ChildOffsets(std::string(sound.begin(), sound.end()), from, to)) {
            elements.push_back(at);
            const std::uint32_t tag = TagLoadU32(&sound[at]);
            if (TagIsContainer(tag) && tag != Tag::FRAME) self(self, at + 8, at + TagLoadU32(&sound[at + 4]));
        }
    };
    collect(collect, item, itemEnd);

    struct Case {
        std::string name;
        Bytes file;
        std::size_t from, to;  // the damaged bytes; past the end for a cut
        bool cut = false;
        // Cut between two elements, where an item's length that runs past
        // the file's end reads as a cut too.
        bool between = false;
    };
    std::vector<Case> cases;
    const auto length = [&](std::size_t at, std::uint32_t value) {
        Bytes b = sound;
        TagStoreU32(&b[at + 4], value);
        return b;
    };
    // Cut at every element's start and end and 1 to 7 bytes into its header.
    for (std::size_t at : elements) {
        const std::size_t end = at + TagLoadU32(&sound[at + 4]);
        for (std::size_t into = 0; into < 8; ++into)
            cases.push_back({"cut " + std::to_string(into) + " into " + TagName(TagLoadU32(&sound[at])) + " at " +
                                 std::to_string(at),
                             Bytes(sound.begin(), sound.begin() + std::ptrdiff_t(at + into)), at + into, SIZE_MAX, true,
                             into == 0});
        cases.push_back({"cut at the end of the element at " + std::to_string(at),
                         Bytes(sound.begin(), sound.begin() + std::ptrdiff_t(end)), end, SIZE_MAX, true, true});
    }
    // Runs of frames whose lengths are damaged.
    for (int first : {0, 3})
        for (int run : {2, 3, kFrames - first})
            for (std::uint32_t value : {0u, 9u, 100000u}) {
                Bytes b = sound;
                for (int f = first; f < first + run; ++f) TagStoreU32(&b[frameBytes[std::size_t(f)].first + 4], value);
                cases.push_back({"run of " + std::to_string(run) + " frame lengths from " + std::to_string(first) +
                                     " set to " + std::to_string(value),
                                 b, frameBytes[std::size_t(first)].first,
                                 frameBytes[std::size_t(first + run - 1)].first + 8});
            }
    // A zeroed block of 4 KiB at every 4 KiB of the file.
    for (std::size_t at = 0; at < sound.size(); at += 4096) {
        Bytes b = sound;
        const std::size_t to = std::min(sound.size(), at + 4096);
        std::fill(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(to), 0);
        cases.push_back({"4 KiB zeroed at " + std::to_string(at), b, at, to});
    }
    // Two lengths damaged at once: in the sequence, and in it and the item
    // before it.
    const std::size_t info = Find(sound, Tag::RECORDINFO, Tag::RI_TYPE, 1), calib = Find(sound, Tag::CALIB, Tag::CALIBINFO);
    const std::size_t measure = calib + TagLoadU32(&sound[calib + 4]);
    for (std::uint32_t value : {0u, 8u, 16u, 0xFFFFFFFFu}) {
        Bytes b = length(info, value);
        TagStoreU32(&b[calib + 4], TagLoadU32(&b[calib + 4]) + 8);
        cases.push_back({"info and calibration lengths, " + std::to_string(value), b, info, measure + 8});
        b = length(info, value);
        TagStoreU32(&b[4], 0);
        cases.push_back({"sequence's info and the text's length, " + std::to_string(value), b, 0, measure});
    }
    // The single lengths and single bits.
    for (std::uint32_t value : {0u, 8u, 16u, TagLoadU32(&sound[info + 4]) + 8, 0xFFFFFFFFu})
        cases.push_back({"info length " + std::to_string(value), length(info, value), info, info + 8});
    for (std::uint32_t add : {8u, 24u})
        cases.push_back({"calibration length +" + std::to_string(add), length(calib, TagLoadU32(&sound[calib + 4]) + add),
                         calib, calib + 8});
    cases.push_back({"calibration length 10000", length(calib, 10000), calib, calib + 8});
    cases.push_back({"measuring parameters +8", length(measure, TagLoadU32(&sound[measure + 4]) + 8), measure,
                     measure + 8});
    const std::size_t list = Find(sound, Tag::FRAMESLIST, Tag::FRAME);
    for (std::size_t tag : {item, info, Find(sound, Tag::RI_TYPE, rtQuirn), list})
        for (int bit : {0, 9, 30}) {
            Bytes b = sound;
            b[tag + std::size_t(3 - bit / 8)] ^= byte(1u << (bit % 8));
            cases.push_back({"bit " + std::to_string(bit) + " of the tag at " + std::to_string(tag), b, tag, tag + 4});
        }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FileOutcome read = LoadFile(c.file, UINT32_MAX);
        EXPECT_EQ(Differences(read, LoadFile(c.file, 0)), "");
        std::vector<VSamplePlane> frames;
        for (const auto& thermogram : read.frames) frames.insert(frames.end(), thermogram.begin(), thermogram.end());
        // Frames matched in order by their samples; a frame whose samples
        // the damage changed (its parts whole) is kept as it is.
        int kept = 0, present = 0, touched = 0;
        for (int i = 0; i < kFrames; ++i) {
            const auto [from, to] = frameBytes[std::size_t(i)];
            const bool intact = to <= c.from || from >= c.to;
            if (from < c.file.size()) ++present;
            if (!intact) ++touched;
            if (intact && to <= c.file.size()) {
                EXPECT_NE(std::find(frames.begin(), frames.end(), samples[std::size_t(i)]), frames.end())
                    << "whole frame " << i << " lost";
            }
        }
        std::size_t f = 0;
        int changed = 0;
        for (const auto& frame : frames) {
            ++kept;
            std::size_t g = f;
            while (g < samples.size() && samples[g] != frame) ++g;
            if (g == samples.size())
                ++changed;
            else
                f = g + 1;
        }
        EXPECT_LE(changed, touched) << "a frame made up";
        // Where the damage wiped the sequence's parts out with the heads of
        // frames after them, nothing tells how many frames its bytes held.
        const bool headWiped = c.from <= Find(sound, Tag::FRAMESLIST, Tag::FRAME) && c.to > frameBytes[0].first && !c.cut;
        if (headWiped) {
            EXPECT_LE(kept + read.told.framesLost, present);
        } else {
            EXPECT_EQ(kept + read.told.framesLost, present) << "kept " << kept << ", said lost " << read.told.framesLost
                                                                << "\n" << read.message;
        }
        // A cut inside an element is told as one; a cut between two tells
        // what it took.
        if (c.cut && c.from > item && c.from < itemEnd) {
            EXPECT_NE(read.message.find(LanguageText(c.between ? 9920429 : 9920749)), std::string::npos) << read.message;
            EXPECT_EQ(read.message.find(LanguageText(9920739)), std::string::npos) << read.message;
        }
    }
    std::cout << cases.size() << " cases\n";
}

// A zeroed block from inside one sequence over the head of the next: each
// item keeps only the frames that lie in its own bytes. The first keeps
// its whole frames; the second's whole frames are never the first's, and
// come back as a thermogram of their own.
TEST_F(RecordLoaderTest, ZeroedBlockOverTwoSequencesLeavesEachItsOwnFrames)
{
    // Frames of other sizes, so that each frame tells its sequence.
    const Bytes first = Thermogram(4, 40, 30), second = Thermogram(4, 32, 24);
    Bytes sound(first);
    sound.insert(sound.end(), second.begin(), second.end());
    const std::size_t secondAt = first.size();
    const std::size_t lastFrame = Find(sound, Tag::FRAME, Tag::FRAMEINFO, 3);
    const std::size_t secondList = Find(sound, Tag::FRAMESLIST, Tag::FRAME, 1);
    const std::size_t secondFrame1 = Find(sound, Tag::FRAME, Tag::FRAMEINFO, 5);
    const std::size_t firstSamples = 40 * 30, secondSamples = 32 * 24;
    struct Block {
        std::size_t from, to;
        int firstKeeps;
    };
    // From the head of the first's last frame or inside the one before it
    // (those frames are lost), or over the first's last bytes of samples
    // (its frames all whole), up to the second's first frame or into it.
    const std::size_t frame2 = Find(sound, Tag::FRAME, Tag::FRAMEINFO, 2);
    for (const Block& b : {Block{lastFrame, secondList + 8, 3}, Block{lastFrame, secondFrame1, 3},
                           Block{frame2 + 16, secondList + 8, 2}, Block{lastFrame + 16, secondFrame1, 3},
                           Block{secondAt - 8, secondFrame1, 4}}) {
        SCOPED_TRACE("zeroed from " + std::to_string(b.from) + " to " + std::to_string(b.to));
        Bytes file = sound;
        std::fill(file.begin() + std::ptrdiff_t(b.from), file.begin() + std::ptrdiff_t(b.to), 0);
        const FileOutcome read = LoadFile(file, UINT32_MAX);
        EXPECT_EQ(Differences(read, LoadFile(file, 0)), "");
        {
            std::vector<std::vector<std::size_t>> items;
            for (const auto& thermogram : read.frames) {
                items.emplace_back();
                for (const VSamplePlane& frame : thermogram) items.back().push_back(frame.size());
            }
            EXPECT_EQ(items.size(), 2u) << (items.empty() ? 0 : items[0].size()) << " frames in the first";
            if (items.size() != 2) continue;
            EXPECT_EQ(items[0], std::vector<std::size_t>(std::size_t(b.firstKeeps), firstSamples));
            const std::size_t secondWhole = b.to <= secondList + 8 ? 4 : 3;
            EXPECT_EQ(items[1], std::vector<std::size_t>(secondWhole, secondSamples));
        }
    }
}
