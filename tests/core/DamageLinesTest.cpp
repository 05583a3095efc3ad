// The load's message on damage that costs values, frames or a thermogram's
// parts, compared line by line with what the user should read: each line
// names its item and what the user sees, and the counts are the loss.
#include <gtest/gtest.h>

#include <cstdio>

#include "core/project/ProjectDocument.h"
#include "core/records/QuirnRecord.h"
#include "core/tags/Tags.h"
#include "core/text/LanguageList.h"
#include "platform/base/Stream.h"
#include "tests/core/ElementBytes.h"
#include "tests/support/CroppedSample.h"
#include "tests/support/LoadAccount.h"
#include "tests/support/ProjectBytes.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempDir.h"

class DamageLinesTest : public testing::Test, public ProjectBytes {
protected:
    void SetUp() override
    {
        VProjectDocument made;
        MakeCroppedSample(made, CropFrame, CropFoto);
        TMemoryStream out;
        ASSERT_TRUE(made.Write(&out));
        sound = LoadAccount::Parse(std::string(out.Bytes().begin(), out.Bytes().end()));
        ASSERT_EQ(sound.items.size(), 7u);
    }
    void TearDown() override { LanguageList.Clear(); }

    struct Outcome {
        std::vector<std::string> lines;  // of the message, after the file's name
        bool modified = false;
        std::unique_ptr<VProjectDocument> document;
    };
    Outcome Load(const std::string& bytes)
    {
        dir.Write("damaged.vpr", bytes);
        ui.boxes.clear();
        Outcome o;
        o.document = std::make_unique<VProjectDocument>();
        const VProjectLoadResult result = o.document->Load(dir.File("damaged.vpr"));
        EXPECT_TRUE(result.Ok);
        EXPECT_LE(ui.boxes.size(), 1u);
        o.modified = result.Modified;
        if (!ui.boxes.empty()) o.lines = LoadAccount::ParseMessage(ui.boxes.back().text).lines;
        return o;
    }
    // The element of the item with the path below its RECORD (tags and
    // counts as LoadAccount writes them).
    const LoadAccount::Element& At(std::size_t item, const std::string& path) const
    {
        const auto found = sound.byPath.find({item, path});
        EXPECT_NE(found, sound.byPath.end()) << path;
        return sound.elements[found->second];
    }
    std::string Path(std::initializer_list<std::uint32_t> tags) const
    {
        std::string p;
        for (std::uint32_t t : tags) p += "/" + LoadAccount::Hex(t) + "[0]";
        return p;
    }

    // The bytes of the sound file with words put at places.
    std::string With(std::initializer_list<std::pair<std::size_t, std::uint32_t>> words) const
    {
        std::string b = sound.bytes;
        for (const auto& [at, word] : words) TagStoreU32(reinterpret_cast<byte*>(b.data()) + at, word);
        return b;
    }
    // The sound file with the bytes from `from` to `to` zeroed.
    std::string Zeroed(std::size_t from, std::size_t to) const
    {
        std::string b = sound.bytes;
        std::fill(b.begin() + std::ptrdiff_t(from), b.begin() + std::ptrdiff_t(to), '\0');
        return b;
    }
    // Where frame `frame` of the item begins.
    std::size_t FrameAt(std::size_t item, int frame) const
    {
        for (const LoadAccount::Element& e : sound.elements)
            if (e.item == item && e.tag == Tag::FRAME && e.frame == frame) return e.at;
        ADD_FAILURE() << "no frame " << frame;
        return 0;
    }
    // A line of the message: a count, or a part of an item with what is
    // said of it and what the user sees.
    static std::string Count(int text, int count) { return LanguageText(text) + std::to_string(count); }
    // Frames lost are told by the thermogram they were written in.
    static std::string FramesLost(int count, const std::string& item)
    {
        return Count(9920709, count) + " (\"" + item + "\")";
    }
    static std::string Part(const std::string& item, int part, int state, int effect)
    {
        return "\"" + item + "\": " + LanguageText(part) + " " + LanguageText(state) +
               (effect ? " " + LanguageText(effect) : std::string());
    }
    static std::string Lines(const std::vector<std::string>& lines)
    {
        std::string text;
        for (const std::string& l : lines) text += l + "\n";
        return text;
    }
    const VQuirnRecord* Thermogram(const VProjectDocument& d, std::size_t item) const
    {
        VProjectItem* i = d.First();
        for (std::size_t n = 0; i && n < item; ++n) i = VProjectDocument::Next(i);
        return i ? dynamic_cast<const VQuirnRecord*>(i->Record()) : nullptr;
    }

    static constexpr std::size_t Still = 2, Sequence = 3;
    ScriptedUi ui;
    TempDir dir;
    LoadAccount::File sound;
};


// Every pair of the measuring parameters' tags exchanged: both values are
// told, each with what it changes; a value the exchange puts outside the
// range its editor keeps is kept at the nearest limit and told so. The
// values are the ones read, never a guess, and both reads agree.
TEST_F(DamageLinesTest, ExchangedMeasuringParametersAreBothTold)
{
    struct Value {
        std::uint32_t tag;
        int name;
        double unscale;
        float lowest, highest;  // equal for a value without a range
        float VMeasureParams::*field;
    };
    using P = VMeasureParams;
    const std::vector<Value> values = {
        {Tag::MP_EMIS, 9924319, 0.001, P::EmisLowest, P::EmisHighest, &P::Emis},
        {Tag::MP_DIST, 9924359, 0.001, P::DistLowest, P::DistHighest, &P::Dist},
        {Tag::MP_TAMB, 9924329, 0.1, P::TempLowest, P::TempHighest, &P::TAmb},
        {Tag::MP_TATM, 9924339, 0.1, P::TempLowest, P::TempHighest, &P::TAtm},
        {Tag::MP_RHUM, 9924349, 0.001, P::HumLowest, P::HumHighest, &P::RHum},
        {Tag::MP_SCALE, 9924369, 0.001, 0, 0, &P::Scale},
    };
    const std::string still = sound.items[Still].name;
    int cases = 0;
    for (std::size_t a = 0; a < values.size(); ++a)
        for (std::size_t b = a + 1; b < values.size(); ++b) {
            const Value& first = values[a];
            const Value& second = values[b];
            SCOPED_TRACE(std::string(TagName(first.tag)) + " and " + TagName(second.tag));
            const LoadAccount::Element& x = At(Still, Path({Tag::MEASUREPARAMS, first.tag}));
            const LoadAccount::Element& y = At(Still, Path({Tag::MEASUREPARAMS, second.tag}));
            const std::string bytes = With({{x.at, second.tag}, {y.at, first.tag}});
            ++cases;
            // The value each tag reads, and its line: the tag at the first
            // place is told first.
            std::vector<std::string> expected = {Count(9920729, 2)};
            std::vector<float> read;
            for (const auto& [value, raw] : {std::pair{&second, TagGetU32(sound.At(x.at))},
                                             std::pair{&first, TagGetU32(sound.At(y.at))}}) {
                float v = float(std::int32_t(raw) * value->unscale);
                const bool ranged = value->lowest < value->highest;
                int effect = value->tag == Tag::MP_SCALE ? 9924479 : 9924469;
                if (ranged && (v < value->lowest || v > value->highest)) {
                    v = v < value->lowest ? value->lowest : value->highest;
                    effect = 9924489;
                }
                read.push_back(v);
                expected.push_back(Part(still, value->name, 9924409, effect));
            }
            const Outcome o = Load(bytes);
            EXPECT_TRUE(o.modified);
            EXPECT_EQ(Lines(o.lines), Lines(expected));
            const VQuirnRecord* r = Thermogram(*o.document, Still);
            ASSERT_TRUE(r);
            EXPECT_FLOAT_EQ(r->MeasureParams.*(second.field), read[0]);
            EXPECT_FLOAT_EQ(r->MeasureParams.*(first.field), read[1]);
            EXPECT_EQ(LoadAccount::ReadsDiffer(bytes), "");
        }
    EXPECT_EQ(cases, 15);
}

// The tags of two leaves of one size exchanged in any container of a
// thermogram: both parts are told on the item's lines (or, in a frame whose
// reader refuses it so, the frame is counted lost), and the project is
// modified; both reads agree.
TEST_F(DamageLinesTest, ExchangedTagsInEveryContainerOfAThermogramAreBothTold)
{
    int cases = 0;
    for (const LoadAccount::Element& x : sound.elements) {
        if (x.item != Still || x.container) continue;
        for (const LoadAccount::Element& y : sound.elements) {
            if (y.item != Still || y.container || y.parent != x.parent || y.at <= x.at || y.length != x.length ||
                y.tag == x.tag || !TagIsKnown(x.tag) || !TagIsKnown(y.tag))
                continue;
            // Values that differ, so that the exchange changes what is read.
            if (sound.bytes.compare(x.at + 8, x.length - 8, sound.bytes, y.at + 8, y.length - 8) == 0) continue;
            SCOPED_TRACE(std::string(TagName(x.tag)) + " and " + TagName(y.tag) + " at " + std::to_string(x.at));
            ++cases;
            const std::string bytes = With({{x.at, y.tag}, {y.at, x.tag}});
            const Outcome o = Load(bytes);
            EXPECT_TRUE(o.modified);
            LoadAccount::Message m;
            m.lines = o.lines;
            const bool frameLost =
                x.frame >= 0 && o.lines == std::vector<std::string>{FramesLost(1, sound.items[Still].name)};
            for (std::uint32_t tag : {x.tag, y.tag})
                EXPECT_TRUE(frameLost || LoadAccount::Named(m, sound.items[Still].name, tag))
                    << TagName(tag) << " untold in:\n" << Lines(o.lines);
            EXPECT_EQ(LoadAccount::ReadsDiffer(bytes), "");
        }
    }
    std::printf("%d exchanges\n", cases);
    EXPECT_GT(cases, 50);
}

// A measuring parameter read outside the range its editor keeps is kept at
// the nearest limit and told; one at a limit is sound.
TEST_F(DamageLinesTest, ValuesOutsideTheirEditorsRangesAreToldAndKeptAtTheLimit)
{
    struct Case {
        std::uint32_t tag;
        std::int32_t stored;
        int name;  // 0: sound, no message
        float kept;
        float VMeasureParams::*field;
    };
    const std::vector<Case> cases = {
        {Tag::MP_RHUM, 10000, 9924349, 0.95f, &VMeasureParams::RHum},  // 1000 %
        {Tag::MP_RHUM, 49, 9924349, 0.05f, &VMeasureParams::RHum},
        {Tag::MP_RHUM, 950, 0, 0.95f, &VMeasureParams::RHum},
        {Tag::MP_EMIS, 0, 9924319, 0.05f, &VMeasureParams::Emis},
        {Tag::MP_EMIS, 1001, 9924319, 1.0f, &VMeasureParams::Emis},
        {Tag::MP_EMIS, 50, 0, 0.05f, &VMeasureParams::Emis},
        {Tag::MP_DIST, -1, 9924359, 0.1f, &VMeasureParams::Dist},
        {Tag::MP_DIST, 10000001, 9924359, 10000.0f, &VMeasureParams::Dist},
        {Tag::MP_TAMB, -201, 9924329, -20.0f, &VMeasureParams::TAmb},
        {Tag::MP_TAMB, 650, 0, 65.0f, &VMeasureParams::TAmb},
        {Tag::MP_TATM, 651, 9924339, 65.0f, &VMeasureParams::TAtm},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(TagName(c.tag)) + " " + std::to_string(c.stored));
        const std::size_t at = At(Still, Path({Tag::MEASUREPARAMS, c.tag})).at;
        const Outcome o = Load(With({{at + 8, std::uint32_t(c.stored)}}));
        const std::vector<std::string> expected =
            c.name ? std::vector<std::string>{Count(9920729, 1), Part(sound.items[Still].name, c.name, 9924409, 9924489)}
                   : std::vector<std::string>{};
        EXPECT_EQ(Lines(o.lines), Lines(expected));
        EXPECT_EQ(o.modified, c.name != 0);
        EXPECT_FLOAT_EQ(Thermogram(*o.document, Still)->MeasureParams.*(c.field), c.kept);
    }
}

// Runs of 2 to 8 damaged frame heads, whichever part of the head the
// damage took: every frame of the run is counted lost, and only them.
TEST_F(DamageLinesTest, EveryFrameOfARunOfDamagedHeadsIsCounted)
{
    struct Head {
        const char* name;
        std::size_t from, to;  // the bytes zeroed, from the frame's start
    };
    const Head heads[] = {{"frame tag", 0, 4}, {"frame header", 0, 8}, {"information tag", 8, 12},
                          {"both headers", 0, 16}};
    const int frames = int(sound.items[Sequence].frames.size());
    for (const Head& h : heads)
        for (int first : {0, 3})
            for (int run = 2; run <= 8; ++run) {
                SCOPED_TRACE(std::string(h.name) + " of frames " + std::to_string(first) + " to " +
                             std::to_string(first + run - 1));
                std::string bytes = sound.bytes;
                for (int f = first; f < first + run; ++f) {
                    const std::size_t at = FrameAt(Sequence, f);
                    std::fill(bytes.begin() + std::ptrdiff_t(at + h.from), bytes.begin() + std::ptrdiff_t(at + h.to), '\0');
                }
                const Outcome o = Load(bytes);
                EXPECT_EQ(Lines(o.lines), Lines({FramesLost(run, sound.items[Sequence].name)}));
                EXPECT_EQ(Thermogram(*o.document, Sequence)->Frames.GetCount(), frames - run);
                EXPECT_EQ(LoadAccount::ReadsDiffer(bytes), "");
            }
}

// A zeroed frame information head is one frame lost, told once; the file
// cut 1 to 7 bytes into a frame's head loses that frame with what followed.
TEST_F(DamageLinesTest, AFrameWithADamagedOrCutHeadIsOneFrameLost)
{
    const std::size_t info = FrameAt(Sequence, 5) + 8;
    const Outcome zeroed = Load(Zeroed(info, info + 8));
    EXPECT_EQ(Lines(zeroed.lines), Lines({FramesLost(1, sound.items[Sequence].name)}));
    for (std::size_t into = 1; into < 8; ++into) {
        SCOPED_TRACE("cut " + std::to_string(into) + " bytes into the head");
        const std::string bytes = sound.bytes.substr(0, FrameAt(Sequence, 5) + into);
        const Outcome o = Load(bytes);
        EXPECT_EQ(Lines(o.lines), Lines({FramesLost(1, sound.items[Sequence].name), LanguageText(9920749)}));
        EXPECT_EQ(Thermogram(*o.document, Sequence)->Frames.GetCount(), 5);
        EXPECT_EQ(LoadAccount::ReadsDiffer(bytes), "");
    }
}

// Zeros from the end of the item before a sequence over the sequence's
// parts and its first frame's head: the sequence comes back from its
// frames, every part it lacks told, the first frame counted lost, and the
// thermogram has no date, not the moment of loading, after a save too.
TEST_F(DamageLinesTest, ASequenceRecoveredFromItsFramesTellsAllItLacks)
{
    const std::string recovered = LanguageText(9920769);
    const int frames = int(sound.items[Sequence].frames.size());
    const std::vector<std::string> parts = {
        Part(recovered, 9924149, 9924229, 9920779),
        Part(recovered, 9924029, 9924229, 9924219),
        Part(recovered, 9924069, 9924229, 9924379),
        Part(recovered, 9924079, 9924229, 0),
    };
    struct Case {
        std::string name;
        std::size_t from, to;
        std::vector<std::string> counts;
    };
    const std::size_t item = sound.items[Sequence].at, info = At(Sequence, Path({Tag::RECORDINFO})).at;
    const std::size_t list = At(Sequence, Path({Tag::FRAMESLIST})).at, first = FrameAt(Sequence, 0);
    std::vector<Case> cases = {
        {"the parts before the list", info, list, {Count(9920759, frames), Count(9920729, 5)}},
    };
    for (std::size_t head : {4u, 8u, 16u, 24u})
        cases.push_back({"from the item before into the first frame's head by " + std::to_string(head), item - 64,
                         first + head, {Count(9920759, frames - 1), FramesLost(1, recovered), Count(9920729, 4)}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = Zeroed(c.from, c.to);
        const Outcome o = Load(bytes);
        std::vector<std::string> expected = c.counts;
        expected.insert(expected.end(), parts.begin(), parts.end());
        EXPECT_EQ(Lines(o.lines), Lines(expected));
        const VQuirnRecord* r = Thermogram(*o.document, Sequence);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->Info.Name.Text(), recovered);
        EXPECT_EQ(r->Frames.GetCount(), frames - (c.counts.size() == 3 ? 1 : 0));
        EXPECT_EQ(r->Info.DateTime, 0.0);
        EXPECT_EQ(LoadAccount::ReadsDiffer(bytes), "");
        ASSERT_TRUE(o.document->Save(dir.File("saved.vpr")));
        VProjectDocument again;
        ASSERT_TRUE(again.Load(dir.File("saved.vpr")).Ok);
        ASSERT_TRUE(Thermogram(again, Sequence));
        EXPECT_EQ(Thermogram(again, Sequence)->Info.DateTime, 0.0);
    }
}

// Its information's header alone zeroed: the kind and level that begin
// the information still tell the item, which comes back as itself, name,
// date and frames, with nothing lost.
TEST_F(DamageLinesTest, ASequenceWhoseInformationHeaderIsZeroedComesBackAsItself)
{
    const std::size_t info = At(Sequence, Path({Tag::RECORDINFO})).at;
    const Outcome o = Load(Zeroed(info, info + 8));
    EXPECT_EQ(Lines(o.lines), Lines({LanguageText(9920739)}));
    const VQuirnRecord* r = Thermogram(*o.document, Sequence);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Info.Name.Text(), sound.items[Sequence].name);
    EXPECT_EQ(r->Frames.GetCount(), int(sound.items[Sequence].frames.size()));
    EXPECT_NE(r->Info.DateTime, 0.0);
}

// More damaged parts than the message shows: the first dozen lines, then
// the count of the rest.
TEST_F(DamageLinesTest, TheLinesPastTheFirstDozenAreCounted)
{
    std::string bytes = sound.bytes;
    const auto put = [&bytes](std::size_t at, std::uint32_t word) {
        TagStoreU32(reinterpret_cast<byte*>(bytes.data()) + at, word);
    };
    std::vector<std::string> lines;
    // Every item's date tag damaged, and every measuring value of both
    // thermograms out of its range.
    for (std::size_t i = 0; i < sound.items.size(); ++i) {
        const LoadAccount::Element& date = At(i, Path({Tag::RECORDINFO, Tag::RI_DATETIME}));
        put(date.at, date.tag ^ 1);
        lines.push_back(Part(sound.items[i].name, 9924129, 9924229, 9924419));
        if (i != Still && i != Sequence) continue;
        for (const auto& [tag, name] : {std::pair{Tag::MP_EMIS, 9924319}, std::pair{Tag::MP_DIST, 9924359},
                                       std::pair{Tag::MP_TAMB, 9924329}, std::pair{Tag::MP_TATM, 9924339},
                                       std::pair{Tag::MP_RHUM, 9924349}}) {
            put(At(i, Path({Tag::MEASUREPARAMS, tag})).at + 8, 100000000);
            lines.push_back(Part(sound.items[i].name, name, 9924409, 9924489));
        }
    }
    ASSERT_EQ(lines.size(), 17u);
    std::vector<std::string> expected = {Count(9920729, 17)};
    expected.insert(expected.end(), lines.begin(), lines.begin() + 12);
    expected.push_back(Count(9924299, 5));
    const Outcome o = Load(bytes);
    EXPECT_EQ(Lines(o.lines), Lines(expected));
}

// An element of no known kind after a sequence's frames, inside its item:
// told on the item's own line, by both reads.
TEST_F(DamageLinesTest, AnUnknownElementAfterTheFramesIsToldOnTheItemsLine)
{
    const std::size_t end = sound.items[Sequence].end;
    std::string bytes = sound.bytes;
    const Bytes unknown = Leaf(0x0ABC0100u, 7);
    bytes.insert(end, reinterpret_cast<const char*>(unknown.data()), unknown.size());
    const std::size_t item = sound.items[Sequence].at;
    TagStoreU32(reinterpret_cast<byte*>(bytes.data()) + item + 4, std::uint32_t(end - item + unknown.size()));
    const Outcome o = Load(bytes);
    EXPECT_EQ(Lines(o.lines), Lines({Count(9920729, 1), Part(sound.items[Sequence].name, 9924019, 9924229, 0)}));
    EXPECT_EQ(Thermogram(*o.document, Sequence)->Frames.GetCount(), int(sound.items[Sequence].frames.size()));
    EXPECT_EQ(LoadAccount::ReadsDiffer(bytes), "");
    const LoadAccount::Reads streamed = LoadAccount::ReadItems(bytes, 0);
    EXPECT_EQ(streamed.dropped, 1);
}
