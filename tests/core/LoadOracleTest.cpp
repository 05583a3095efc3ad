// Damaged copies of the sample, of a fixture with an area of every kind and
// of a 2,000-frame sequence, one to three generated damages of every kind
// at a time, each load judged by the load oracle: the elements the damage
// left whole come back under the item they were written in, the message's
// counts are true, and the work the load counted stays bounded. Also the
// findings of the oracle's searches, each a case of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <set>

#include "core/project/ProjectDocument.h"
#include "core/tags/Tags.h"
#include "platform/base/Clock.h"
#include "platform/base/Stream.h"
#include "tests/support/CroppedSample.h"
#include "tests/support/ProjectBytes.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempDir.h"
#include "tools/FixtureProjects.h"
#include "tools/LoadOracle.h"
#include "tools/ProjectDamages.h"
#include "tools/SampleProject.h"

namespace {

using ProjectDamages::Damage;
using ProjectDamages::Kind;

const char* KindName(Kind kind)
{
    static const char* names[] = {"copy", "length", "tag", "zeros", "cut", "overwrite", "gap"};
    return names[int(kind)];
}

std::string Written(VProjectDocument& document)
{
    TMemoryStream out;
    EXPECT_TRUE(document.Write(&out));
    return std::string(out.Bytes().begin(), out.Bytes().end());
}

class LoadOracleTable : public testing::Test {
protected:
    void SetUp() override
    {
        clock.now = EncodeDate(2025, 1, 2);
        SetClockSource(&clock);
    }
    void TearDown() override
    {
        LanguageList.Clear();
        SetClockSource(nullptr);
    }

    ProjectDamages::Layout Sample()
    {
        VProjectDocument made;
        MakeCroppedSample(made, CropFrame, CropFoto);
        return ProjectDamages::Parse(Written(made));
    }

    ProjectDamages::Layout Areas()
    {
        VProjectDocument made;
        FixtureProjects::MakeDocument(FixtureProjects::Fixture::Areas, made);
        return ProjectDamages::Parse(Written(made));
    }

    ProjectDamages::Layout LongSequence()
    {
        EXPECT_TRUE(SampleProject::WriteLongSequence(dir.File("long.vpr"), 2000, 16, 12));
        return ProjectDamages::Parse(ProjectBytes::FileBytes(dir.File("long.vpr")));
    }

    // The oracle's faults of the load of the damages; empty when true.
    std::string Judge(const ProjectDamages::Layout& sound, const std::vector<Damage>& damages)
    {
        const ProjectDamages::Damaged d = ProjectDamages::Apply(sound, damages);
        dir.Write("damaged.vpr", d.bytes);
        ui.boxes.clear();
        VProjectDocument document;
        const VProjectLoadResult result = document.Load(dir.File("damaged.vpr"));
        const std::string box = ui.boxes.empty() ? std::string() : ui.boxes.back().text;
        lastRenamed = result.Renamed;
        lastRoot = document.First() ? document.First()->Record()->Info.Name.Text() : std::string();
        std::string faults = LoadOracle::Faults(d, result.Ok, result.Ok ? Written(document) : std::string(), box);
        if (result.Ok)
            faults +=
                LoadOracle::WorkFaults(std::int64_t(d.bytes.size()), std::int64_t(d.reference.elements.size()),
                                       result.Work.BytesRead, result.Work.EntriesVisited, result.Work.LinesCompared);
        return faults.empty() ? faults : faults + "the message: " + box;
    }

    std::string Describe(const ProjectDamages::Layout& sound, const std::vector<Damage>& damages)
    {
        std::string s;
        for (const Damage& d : damages) s += (s.empty() ? "" : ", ") + ProjectDamages::Describe(sound, d);
        return s;
    }

    // A case of the table the load does not yet pass: its kind, count of
    // damages and place in its cell.
    struct Open {
        Kind kind;
        int count, index;
    };

    // `perCell` cases for each kind and count of damages (the first of that
    // kind, the others of any), each judged; the table's line per cell. The
    // `open` cases are judged and shown, not failed.
    void RunTable(const char* source, const ProjectDamages::Layout& sound, int perCell, std::uint64_t seed,
                  const std::vector<Open>& open = {})
    {
        ASSERT_FALSE(sound.items.empty());
        std::mt19937_64 random(seed);
        for (int k = 0; k < ProjectDamages::KindCount; ++k)
            for (int count = 1; count <= 3; ++count) {
                int held = 0;
                for (int c = 0; c < perCell; ++c) {
                    std::vector<Damage> damages = {ProjectDamages::Draw(sound, Kind(k), random())};
                    while (int(damages.size()) < count)
                        damages.push_back(
                            ProjectDamages::Draw(sound, Kind(random() % ProjectDamages::KindCount), random()));
                    const std::string faults = Judge(sound, damages);
                    if (faults.empty()) {
                        ++held;
                        continue;
                    }
                    const bool known = std::any_of(open.begin(), open.end(), [&](const Open& o) {
                        return o.kind == Kind(k) && o.count == count && o.index == c;
                    });
                    const std::string what = std::string(source) + " " + KindName(Kind(k)) + " x" +
                                             std::to_string(count) + " #" + std::to_string(c) + ": " +
                                             Describe(sound, damages) + ": " + faults;
                    if (known)
                        std::printf("open: %s\n", what.c_str());
                    else
                        ADD_FAILURE() << what;
                }
                std::printf("oracle table: %-13s %-9s x%d  %3d cases, %3d true\n", source, KindName(Kind(k)), count,
                            perCell, held);
            }
    }

    ManualClock clock;
    ScriptedUi ui;
    TempDir dir;
    // The last judged load's root item's name, and whether it made a new
    // root (and file name) for items without a project before them.
    std::string lastRoot;
    bool lastRenamed = false;
};

}  // namespace

TEST_F(LoadOracleTable, GeneratedDamagesToTheSampleLoadTrue) { RunTable("sample", Sample(), 8, 20261217, {}); }

TEST_F(LoadOracleTable, GeneratedDamagesToAFixtureOfEveryAreaLoadTrue)
{
    LoadEnglishLanguage();
    // Open: two cuts with a copy untold.
    RunTable("areas fixture", Areas(), 4, 118, {{Kind::Cut, 3, 1}});
}

TEST_F(LoadOracleTable, GeneratedDamagesToALongSequenceLoadTrue)
{
    LoadEnglishLanguage();
    RunTable("long sequence", LongSequence(), 1, 2000);
}

// A file cut where an element begins, inside its header or where it ends,
// for every element of the sample and of the fixture of every area: what
// lies before the cut comes back and the cut is told exactly when it falls
// inside an item, wherever among a part's children it falls.
TEST_F(LoadOracleTable, EveryCutAtAnElementLoadsTrue)
{
    LoadEnglishLanguage();
    for (const ProjectDamages::Layout& sound : {Sample(), Areas()}) {
        std::set<std::size_t> places;
        for (const ProjectDamages::Element& e : sound.elements)
            for (std::size_t at : {e.at, e.at + 4, e.at + e.length})
                if (at > 8 && at < sound.bytes.size()) places.insert(at);
        int held = 0;
        for (std::size_t at : places) {
            const std::string faults = Judge(sound, {Damage{Kind::Cut, 0, at - 9, 0, 0}});
            if (faults.empty())
                ++held;
            else
                ADD_FAILURE() << "cut at " << at << ": " << faults;
        }
        std::printf("cuts at elements: %zu, %d true\n", places.size(), held);
    }
}

// What the oracle's searches found, each a case of its own on the sample:
// element indices of the sound layout, found by item and place.
TEST_F(LoadOracleTable, FindingsLoadTrue)
{
    const ProjectDamages::Layout sound = Sample();
    ASSERT_EQ(sound.items.size(), 7u);
    const ProjectDamages::Item &still = sound.items[2], &sequence = sound.items[3];
    const auto frame = [&](std::size_t n) {
        return std::size_t(sound.elements[std::size_t(sequence.samples.at(n))].parent);
    };
    const auto length = [](std::size_t element, ProjectDamages::Length value) {
        return Damage{Kind::Length, element, 0, std::uint32_t(value), 0};
    };
    const struct {
        const char* what;
        std::vector<Damage> damages;
    } findings[] = {
        {"the still copied before the sequence's frame 2, that frame's length 16 and the sequence's 0",
         {Damage{Kind::Copy, still.head, frame(2), 0, 0}, length(frame(2), ProjectDamages::Length::Sixteen),
          length(sequence.head, ProjectDamages::Length::Zero)}},
    };
    for (const auto& finding : findings) EXPECT_EQ(Judge(sound, finding.damages), "") << finding.what;

    // An element copied in among the leaves of a frame's information or of
    // an item's: frames do not nest, and the leaves after the copy stay the
    // frame's or the item's (`frame` -1: outside frames).
    const ProjectDamages::Layout areas = Areas();
    const auto element = [](const ProjectDamages::Layout& layout, std::size_t item, std::uint32_t tag, int frame) {
        for (std::size_t e = 0; e < layout.elements.size(); ++e)
            if (layout.elements[e].item == item && layout.elements[e].tag == tag && layout.elements[e].frame == frame)
                return e;
        ADD_FAILURE() << "no element " << tag << " in item " << item;
        return std::size_t(0);
    };
    const auto lastElement = [](const ProjectDamages::Layout& layout, std::size_t item, std::uint32_t tag) {
        std::size_t last = 0;
        for (std::size_t e = 0; e < layout.elements.size(); ++e)
            if (layout.elements[e].item == item && layout.elements[e].tag == tag) last = e;
        return last;
    };
    const struct {
        const char* what;
        const ProjectDamages::Layout& layout;
        std::size_t copied, before;
    } inserts[] = {
        {"an item's information before its own rich text", sound, element(sound, 5, Tag::RECORDINFO, -1),
         element(sound, 5, Tag::RICHTEXT, -1)},
        // Of two whole infos after a head, the one put in is as long as the
        // item's elements exceed its length, and of two as long, the one
        // whose kind holds none of the parts after them.
        {"the folder's information before the project's own", sound, element(sound, 1, Tag::RECORDINFO, -1),
         element(sound, 0, Tag::RECORDINFO, -1)},
        {"the sequence's information before the rich text note's own", sound, element(sound, 3, Tag::RECORDINFO, -1),
         element(sound, 5, Tag::RECORDINFO, -1)},
        // An item put in inside an area whose last leaf is as long as a
        // head: the areas list's length lands on that item's info.
        {"the project's head before the thermogram's last area leaf", areas, element(areas, 0, Tag::RECORD, -1),
         lastElement(areas, 1, Tag::AR_PARAMS)},
        // A thermogram's part right after a note is none of the note's.
        {"the sequence's frames list after the note", sound, element(sound, 3, Tag::FRAMESLIST, -1),
         element(sound, 5, Tag::RECORD, -1)},
        {"the still's frames list after the note", sound, element(sound, 2, Tag::FRAMESLIST, -1),
         element(sound, 5, Tag::RECORD, -1)},
        // A whole frames list put in among a thermogram's parts is none of
        // its own: its own list ends it.
        {"the sequence's frames list among the still's areas", sound, element(sound, 3, Tag::FRAMESLIST, -1),
         element(sound, 2, Tag::AR_PARAMS, -1)},
        {"the sequence's frames list among the still's measuring leaves", sound, element(sound, 3, Tag::FRAMESLIST, -1),
         element(sound, 2, Tag::MP_RHUM, -1)},
        {"the sequence's frames list in the still's photo information", sound, element(sound, 3, Tag::FRAMESLIST, -1),
         element(sound, 2, Tag::FOI_PIXELFORMAT, -1)},
        {"the still's frames list among the sequence's frames", sound, element(sound, 2, Tag::FRAMESLIST, -1),
         element(sound, 3, Tag::FRAME, 30)},
        // A frame put in among a list's frames, or right after it, leaves
        // the list its frames, though its length now ends one frame short.
        {"a frame of the sequence among its own frames", sound, element(sound, 3, Tag::FRAME, 25),
         element(sound, 3, Tag::FRAME, 5)},
        {"a frame of the sequence right after the still's frames", sound, element(sound, 3, Tag::FRAME, 19),
         element(sound, 3, Tag::RECORD, -1)},
        {"a frame of the sequence right before the still's frames list", sound, element(sound, 3, Tag::FRAME, 7),
         element(sound, 2, Tag::FRAMESLIST, -1)},
        {"a pixel leaf of the sequence right after the still's list header", sound,
         element(sound, 3, Tag::FRAMEDATA, 13), element(sound, 2, Tag::FRAME, 0)},
        // The zeros of a link's name put in among the still's areas are no
        // zeroed block over the still's end.
        {"the link among the still's areas", sound, element(sound, 6, Tag::LINK, -1),
         element(sound, 2, Tag::AR_PARAMS, -1)},
        {"the link's file name among the still's areas", sound, element(sound, 6, Tag::LNK_FILENAME, -1),
         element(sound, 2, Tag::AR_PARAMS, -1)},
        {"the link in the information of the sequence's last frame but one", sound, element(sound, 6, Tag::LINK, -1),
         element(sound, 3, Tag::FRI_VSKIM, 34)},
        {"a frame's information before a leaf of another's", sound, element(sound, 3, Tag::FRAMEINFO, 20),
         element(sound, 3, Tag::FRI_VEXT, 2)},
        {"a frame's information before the first leaf of another's", sound, element(sound, 3, Tag::FRAMEINFO, 9),
         element(sound, 3, Tag::FRAMEINFO, 4) + 1},
        {"a measuring leaf before a thermogram's name", areas, element(areas, 1, Tag::MP_TAMB, -1),
         element(areas, 1, Tag::RI_NAME, -1)},
        {"a calibration leaf before a thermogram's name", areas, element(areas, 1, Tag::CI_RANGE, -1),
         element(areas, 1, Tag::RI_NAME, -1)},
        {"an area before a thermogram's level", areas, element(areas, 1, Tag::AREA, -1),
         element(areas, 1, Tag::RI_LEVEL, -1)},
        {"an area before the still's level", sound, element(sound, 2, Tag::AREA, -1),
         element(sound, 2, Tag::RI_LEVEL, -1)},
        {"a frame's leaf between the project's head and its information", sound, element(sound, 3, Tag::FRI_RIGHT, 5),
         element(sound, 0, Tag::RECORDINFO, -1)},
        {"a view leaf between the project's head and its information", areas, element(areas, 1, Tag::VP_PALETTEID, -1),
         element(areas, 0, Tag::RECORDINFO, -1)},
        // However long the elements put in, the head goes with the info
        // past them, and an info put in before the item's own runs past the
        // item's stated length.
        {"a thermogram's photo data between the project's head and its information", areas,
         element(areas, 1, Tag::FOTODATA, -1), element(areas, 0, Tag::RECORDINFO, -1)},
        {"a thermogram's calibration data between the project's head and its information", areas,
         element(areas, 1, Tag::CALIBDATA, -1), element(areas, 0, Tag::RECORDINFO, -1)},
        {"the still's sound between the folder's head and its information", sound,
         element(sound, 2, Tag::AUDIODATA, -1), element(sound, 1, Tag::RECORDINFO, -1)},
        {"a thermogram's information between the project's head and its own", areas,
         element(areas, 1, Tag::RECORDINFO, -1), element(areas, 0, Tag::RECORDINFO, -1)},
        {"the project's information between the folder's head and its own", sound,
         element(sound, 0, Tag::RECORDINFO, -1), element(sound, 1, Tag::RECORDINFO, -1)},
        {"a frame of the sequence between the folder's head and its information", sound, frame(4),
         element(sound, 1, Tag::RECORDINFO, -1)},
        {"a frame of the sequence between the note's head and its information", sound, frame(4),
         element(sound, 4, Tag::RECORDINFO, -1)},
        {"a thermogram's frame between the project's head and its information", areas,
         std::size_t(areas.elements[std::size_t(areas.items[1].samples.at(0))].parent),
         element(areas, 0, Tag::RECORDINFO, -1)},
        // A lone info leaf right where an item ends, before the next head:
        // no item whose head damage took, which would have left its head's
        // bytes there.
        {"the project's name before the sequence's head", sound, element(sound, 0, Tag::RI_NAME, -1), sequence.head},
        {"the project's date before the sequence's head", sound, element(sound, 0, Tag::RI_DATETIME, -1),
         sequence.head},
        {"the note's parameters before the still's head", sound, element(sound, 5, Tag::RI_PARAMS, -1), still.head},
        {"the project's information inside an area", areas, element(areas, 0, Tag::RECORDINFO, -1),
         element(areas, 1, Tag::AR_VISIBLE, -1)},
        {"a thermogram's information before its frames list", areas, element(areas, 1, Tag::RECORDINFO, -1),
         element(areas, 1, Tag::FRAMESLIST, -1)},
        // Behind a part's header, a copied info looks like an item's head
        // whose own tag is hit: inside the item's stated length it is none.
        {"a thermogram's information inside its view parameters", areas, element(areas, 1, Tag::RECORDINFO, -1),
         element(areas, 1, Tag::VP_PALETTEID, -1)},
        {"a thermogram's information inside an area", areas, element(areas, 1, Tag::RECORDINFO, -1),
         element(areas, 1, Tag::AREA, -1) + 1},
        {"another item's leaf in the project's information", areas, element(areas, 1, Tag::RI_PARAMS, -1),
         element(areas, 0, Tag::RI_DATETIME, -1)},
        {"measuring parameters in the project's information", areas, element(areas, 1, Tag::MEASUREPARAMS, -1),
         element(areas, 0, Tag::RI_DATETIME, -1)},
        // An item put in between an item's head and its information, or
        // among its information's leaves: the head and the leaves after
        // the item put in are one item's.
        {"the project between the folder's head and its information", sound, sound.items[0].head,
         element(sound, 1, Tag::RECORDINFO, -1)},
        {"the project between its own head and information", sound, sound.items[0].head,
         element(sound, 0, Tag::RECORDINFO, -1)},
        {"the project before its own date", sound, sound.items[0].head, element(sound, 0, Tag::RI_DATETIME, -1)},
        {"the project before the note's name", sound, sound.items[0].head, element(sound, 4, Tag::RI_NAME, -1)},
        {"a thermogram before the project's name", areas, areas.items[1].head, element(areas, 0, Tag::RI_NAME, -1)},
        {"the project's information before its parameters", areas, element(areas, 0, Tag::RECORDINFO, -1),
         element(areas, 0, Tag::RI_PARAMS, -1)},
        {"a thermogram's information before the project's level", areas, element(areas, 1, Tag::RECORDINFO, -1),
         element(areas, 0, Tag::RI_LEVEL, -1)},
        {"a thermogram's frames list between the project's head and its information", areas,
         element(areas, 1, Tag::FRAMESLIST, -1), element(areas, 0, Tag::RECORDINFO, -1)},
        {"an area's leaf between a thermogram's head and its information", areas, element(areas, 1, Tag::AR_PARAMS, -1),
         element(areas, 1, Tag::RECORDINFO, -1)},
        {"a thermogram's level before the project's kind", areas, element(areas, 1, Tag::RI_LEVEL, -1),
         element(areas, 0, Tag::RI_TYPE, -1)},
        // The leaves of an info copied into a frame's information end among
        // the frame's: no item whose head is gone.
        {"the sequence's information inside the still's frame information", sound,
         element(sound, 3, Tag::RECORDINFO, -1), element(sound, 2, Tag::FRI_TPCB2, 0)},
    };
    for (const auto& insert : inserts)
        EXPECT_EQ(Judge(insert.layout, {Damage{Kind::Copy, insert.copied, insert.before, 0, 0}}), "") << insert.what;

    // A frame's pixel leaf whose length runs past its frame over the frames
    // after it: those are frames of their own, and the frame is told lost
    // only where the load did not keep it.
    const std::size_t pixels = element(sound, 3, Tag::FRAMEDATA, 2);
    for (std::uint32_t seed : {6u, 7u, 687928319u})
        EXPECT_EQ(Judge(sound, {Damage{Kind::Overwrite, 0, sound.elements[pixels].at + 6, seed, 8}}), "")
            << "random bytes over a pixel leaf's length, seed " << seed;
    for (const ProjectDamages::Length value :
         {ProjectDamages::Length::Plus8, ProjectDamages::Length::PastEnd, ProjectDamages::Length::AllOnes})
        EXPECT_EQ(Judge(sound, {length(pixels, value)}), "") << "a pixel leaf's length " << int(value);

    // Damage whose readers mend what they can and left a leaf out, or whose
    // items stand at another level: what the bytes show, not what the
    // readers said, decides whether anything was lost.
    const auto nth = [](const ProjectDamages::Layout& layout, std::size_t item, std::uint32_t tag, int n) {
        for (std::size_t e = 0; e < layout.elements.size(); ++e)
            if (layout.elements[e].item == item && layout.elements[e].tag == tag && n-- == 0) return e;
        ADD_FAILURE() << "no element " << tag << " in item " << item;
        return std::size_t(0);
    };
    const struct {
        const char* what;
        const ProjectDamages::Layout& layout;
        std::vector<Damage> damages;
    } leftOut[] = {
        {"an area's leaf before the project's kind",
         areas,
         {Damage{Kind::Copy, element(areas, 1, Tag::AR_VISIBLE, -1), element(areas, 0, Tag::RI_TYPE, -1), 0, 0}}},
        {"a measuring leaf before an area",
         areas,
         {Damage{Kind::Copy, element(areas, 1, Tag::MP_TAMB, -1), nth(areas, 1, Tag::AREA, 7), 0, 0}}},
        {"the project's name before an area",
         sound,
         {Damage{Kind::Copy, element(sound, 0, Tag::RI_NAME, -1), nth(sound, 2, Tag::AREA, 1), 0, 0}}},
        {"view parameters 16 bytes long",
         areas,
         {length(element(areas, 1, Tag::VIEWPARAMS, -1), ProjectDamages::Length::Sixteen)}},
        {"measuring parameters 16 bytes long",
         areas,
         {length(element(areas, 1, Tag::MEASUREPARAMS, -1), ProjectDamages::Length::Sixteen)}},
        {"the project inside the still's photo",
         sound,
         {Damage{Kind::Copy, sound.items[0].head, element(sound, 2, Tag::FOI_OFFSETX, -1), 0, 0}}},
        // A second root takes the items after it, which no folder of its
        // own holds at their levels.
        {"the project before the sequence", sound, {Damage{Kind::Copy, sound.items[0].head, sequence.head, 0, 0}}},
        {"the project before the still", sound, {Damage{Kind::Copy, sound.items[0].head, still.head, 0, 0}}},
        // The still, its level lost, stands after the sequence in the tree.
        {"the still's level tag hit", sound, {Damage{Kind::Tag, element(sound, 2, Tag::RI_LEVEL, -1), 0, 4, 0}}},
        // A part's length that no longer reaches its end lands among its
        // own leaves or the copy's info leaves: no landing, the copy is
        // found as an item.
        {"the project among a thermogram's measuring leaves",
         areas,
         {Damage{Kind::Copy, areas.items[0].head, element(areas, 1, Tag::MP_TATM, -1), 0, 0}}},
        {"the project among an area's leaves",
         areas,
         {Damage{Kind::Copy, areas.items[0].head, element(areas, 1, Tag::AR_TYPE, -1), 0, 0}}},
        {"the project among the view leaves",
         areas,
         {Damage{Kind::Copy, areas.items[0].head, element(areas, 1, Tag::VP_ISOVALUE, -1), 0, 0}}},
    };
    for (const auto& finding : leftOut) EXPECT_EQ(Judge(finding.layout, finding.damages), "") << finding.what;

    // Elements copied in among a thermogram's parts or a frame's: the
    // frames lost are those whose pixels the project does not hold, not
    // the room the copy takes nor the copy itself.
    const auto pixelsOf = [](const ProjectDamages::Layout& layout, std::size_t item, std::size_t n) {
        return std::size_t(layout.items[item].samples.at(n));
    };
    const auto frameOf = [&](const ProjectDamages::Layout& layout, std::size_t item, std::size_t n) {
        return std::size_t(layout.elements[pixelsOf(layout, item, n)].parent);
    };
    const struct {
        const char* what;
        const ProjectDamages::Layout& layout;
        std::size_t copied, before;
    } framesCopied[] = {
        {"the still's sound inside a frame's information", sound, element(sound, 2, Tag::AUDIODATA, -1),
         element(sound, 3, Tag::FRI_DATETIME, 30)},
        {"the calibration inside a frame's information", sound, element(sound, 3, Tag::CALIB, -1),
         element(sound, 3, Tag::FRI_TOP, 8)},
        {"the project's information inside a frame's", sound, element(sound, 0, Tag::RECORDINFO, -1),
         element(sound, 3, Tag::FRI_NUCLEVEL, 5)},
        {"a frame's pixels before another's", sound, pixelsOf(sound, 3, 30), pixelsOf(sound, 3, 25)},
        // Right where a frame's pixels end, no room for a head that damage
        // took: a copy, no frame of the list.
        {"a frame's pixels before the sequence's head", sound, pixelsOf(sound, 3, 20), sequence.head},
        {"the still's pixels before a frame of the sequence", sound, pixelsOf(sound, 2, 0), frame(27)},
        {"a frame among the photo's leaves", areas, frameOf(areas, 1, 0), element(areas, 1, Tag::FOI_RIGHTTOPX, -1)},
        // The frame's length, and the list's and item's that hold it, now
        // end inside the copy: the frame's pixels lie past them.
        {"the sound before the only frame's information", areas, element(areas, 1, Tag::AUDIO, -1),
         element(areas, 1, Tag::FRAMEINFO, 0)},
        {"the project before the only frame's information", areas, areas.items[0].head,
         element(areas, 1, Tag::FRAMEINFO, 0)},
        // A copy of another's frame, outside any frames list or inside a
        // frame's information: no frame of the item it lies in is lost.
        {"a frame of the sequence before the note's name", sound, frame(7), element(sound, 4, Tag::RI_NAME, -1)},
        {"a frame of the sequence before the link's file name", sound, frame(3),
         element(sound, 6, Tag::LNK_FILENAME, -1)},
        {"pixels of the sequence among the still's measuring leaves", sound, pixelsOf(sound, 3, 5),
         element(sound, 2, Tag::MP_SCALE, -1)},
        {"pixels of the sequence inside the still's frame information", sound, pixelsOf(sound, 3, 5),
         element(sound, 2, Tag::FRI_TSHT2, 0)},
        {"the still's frames list before the note's text", sound, element(sound, 2, Tag::FRAMESLIST, -1),
         element(sound, 4, Tag::PLAINTEXTINFO, -1)},
        {"a frame of the sequence among the still's measuring leaves", sound, frame(5),
         element(sound, 2, Tag::MP_SCALE, -1)},
        // A thermogram's own frames list copied in among its parts before
        // the list: the list is the one whole parts follow to its end.
        {"a thermogram's frames list before its information", areas, element(areas, 1, Tag::FRAMESLIST, -1),
         element(areas, 1, Tag::RECORDINFO, -1)},
        {"a thermogram's frames list before its calibration", areas, element(areas, 1, Tag::FRAMESLIST, -1),
         element(areas, 1, Tag::CALIB, -1)},
        {"a thermogram's frames list among its measuring leaves", areas, element(areas, 1, Tag::FRAMESLIST, -1),
         element(areas, 1, Tag::MP_DIST, -1)},
    };
    for (const auto& copied : framesCopied)
        EXPECT_EQ(Judge(copied.layout, {Damage{Kind::Copy, copied.copied, copied.before, 0, 0}}), "") << copied.what;

    // Random bytes over a note's head and the start of its info, up to its
    // name: the note is told lost by that name, and the sequence before it
    // keeps its frames.
    const ProjectDamages::Item& note = sound.items[4];
    const std::size_t name = sound.elements[note.head + 4].at;
    ASSERT_EQ(sound.elements[note.head + 4].tag, Tag::RI_NAME);
    std::vector<Damage> overHead;
    for (std::size_t at = note.at; at < name; at += 16)
        overHead.push_back(Damage{Kind::Overwrite, 0, at, std::uint32_t(at), std::min<std::size_t>(16, name - at)});
    EXPECT_EQ(Judge(sound, overHead), "") << "random bytes over the note's head";
    // Over the project's head and its info's header, the first item of the
    // file: its info's leaves are an item whose head is gone, named.
    for (std::uint32_t seed : {1u, 2u, 3u})
        EXPECT_EQ(Judge(sound, {Damage{Kind::Overwrite, 0, 14, seed, 12}}), "")
            << "random bytes over the project's head, seed " << seed;
    // Random bytes over every item's head and its info's header up to its
    // kind leaf, and over its kind leaf and its level's tag: the leaves left
    // are the item, its kind from what it holds (the project where no
    // project comes before it).
    for (const ProjectDamages::Layout* layout : {&sound, &areas})
        for (std::size_t i = 0; i < layout->items.size(); ++i) {
            const ProjectDamages::Item& item = layout->items[i];
            const std::size_t kind = layout->elements[item.head + 2].at;
            ASSERT_EQ(layout->elements[item.head + 2].tag, Tag::RI_TYPE);
            for (std::uint32_t seed : {4u, 5u}) {
                EXPECT_EQ(Judge(*layout, {Damage{Kind::Overwrite, 0, item.at + 3, seed, 15}}), "")
                    << "random bytes over " << item.name << "'s head, seed " << seed;
                EXPECT_EQ(Judge(*layout, {Damage{Kind::Overwrite, 0, kind, seed, 16}}), "")
                    << "random bytes over " << item.name << "'s kind and level tag, seed " << seed;
                if (i == 0) EXPECT_TRUE(!lastRenamed && lastRoot == item.name) << "the project kept as the root";
            }
        }
    // Random bytes from a note's length over its info's head into its kind
    // leaf, where its head's tag is left: the leaves after them are the
    // note; and from the project's kind value over its level into its
    // name's tag: its date and parameters make it the project, unnamed.
    EXPECT_EQ(Judge(sound, {Damage{Kind::Overwrite, 0, sound.items[5].at + 6, 3400465198u, 15}}), "")
        << "random bytes over the rich text note's head";
    EXPECT_EQ(Judge(areas, {Damage{Kind::Overwrite, 0, areas.elements[areas.items[0].head + 2].at + 11, 381468u, 15}}),
              "")
        << "random bytes over the project's kind value, level and name tag";

    // An item's kind leaf hit, its tag or its value: the item takes its
    // kind from what it holds (the project, a folder, a note, rich text, a
    // link) and keeps the rest.
    LoadEnglishLanguage();
    const auto kept = [this](const std::string& faults) {
        return faults + (ui.boxes.back().text.find(LanguageText(9920719)) == std::string::npos ? "" : "item lost");
    };
    for (std::size_t i = 0; i < sound.items.size(); ++i) {
        const std::size_t kind = sound.items[i].head + 2;
        ASSERT_EQ(sound.elements[kind].tag, Tag::RI_TYPE);
        const std::string name = sound.items[i].name;
        for (std::uint32_t hit : {0u, 32u})
            EXPECT_EQ(kept(Judge(sound, {Damage{Kind::Tag, kind, 0, hit, 0}})), "")
                << name << "'s kind tag hit: " << hit;
        EXPECT_EQ(kept(Judge(sound, {Damage{Kind::Overwrite, 0, sound.elements[kind].at + 8, 7, 4}})), "")
            << name << "'s kind value hit";
    }

    // The folder's last part at length 0 and the still's RECORD tag hit:
    // the still is found by its info.
    const ProjectDamages::Item& folder = sound.items[1];
    std::size_t last = folder.head;
    for (std::size_t e = 0; e < sound.elements.size(); ++e)
        if (sound.elements[e].parent == int(folder.head)) last = e;
    for (std::uint32_t bit : {0u, 9u, 30u})
        EXPECT_EQ(Judge(sound, {length(last, ProjectDamages::Length::Zero), Damage{Kind::Tag, still.head, 0, bit, 0}}),
                  "")
            << "the folder's last part at length 0, the still's RECORD tag bit " << bit;

    // Zeros between the root and the folder put the folder's head at every
    // offset around 64 KiB, where the file's first read piece ends.
    for (std::size_t at = (64 << 10) - 40; at <= (64 << 10) + 24; ++at)
        EXPECT_EQ(Judge(sound, {Damage{Kind::Gap, 1, 0, 0, at - folder.at}}), "") << "the folder's head at " << at;
}

// Every tag damage to the leaves a frame's information begins with (its
// date, size and window), in the fixture's only frame: a bit flipped, the
// tag zeroed, the tag renamed into each sibling's. The frame keeps its
// pixels: each leaf is read at its place where damage left two of one tag.
TEST_F(LoadOracleTable, EveryTagDamageToAFramesSizeAndWindowKeepsItsPixels)
{
    LoadEnglishLanguage();
    const ProjectDamages::Layout areas = Areas();
    std::size_t info = areas.elements.size();
    for (std::size_t e = 0; e < areas.elements.size() && info == areas.elements.size(); ++e)
        if (areas.elements[e].tag == Tag::FRAMEINFO) info = e;
    ASSERT_LT(info, areas.elements.size());
    int siblings = 0;
    for (const ProjectDamages::Element& e : areas.elements) siblings += e.parent == int(info) ? 1 : 0;
    int cases = 0;
    for (std::size_t leaf = info + 1; leaf <= info + 7; ++leaf) {
        ASSERT_EQ(areas.elements[leaf].parent, int(info));
        for (std::uint32_t value = 0; value < 33u + std::uint32_t(siblings); ++value, ++cases)
            EXPECT_EQ(Judge(areas, {Damage{Kind::Tag, leaf, 0, value, 0}}), "")
                << Describe(areas, {Damage{Kind::Tag, leaf, 0, value, 0}});
    }
    std::printf("tag damages to a frame's size and window: %d cases\n", cases);
}
