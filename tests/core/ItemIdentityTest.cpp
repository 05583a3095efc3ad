// Every item whose header and info are whole comes back as itself, whatever
// lengths around it say: two neighbouring items' lengths damaged together,
// an item put between the parts or the frames of another, many items whose
// lengths all run past the file's end, parts exchanged, and random
// overwrites. "As itself" is by value: the loaded record writes exactly the
// element the sound file held.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <random>

#include "core/project/ProjectDocument.h"
#include "core/tags/Tags.h"
#include "core/text/LanguageList.h"
#include "tests/support/EnglishLanguage.h"
#include "tests/support/LoadAccount.h"
#include "tests/support/ProjectBytes.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempDir.h"
#include "tools/SampleProject.h"

namespace {

constexpr auto At = &ProjectBytes::BytesAt;

void SetLength(std::string& bytes, std::size_t at, std::uint32_t length)
{
    TagStoreU32(reinterpret_cast<byte*>(bytes.data()) + at + 4, length);
}

// The lines of a load's message that say something was lost.
std::string LossLines(const std::string& box)
{
    std::string lost;
    for (int id : {9920709, 9920719, 9920729}) {
        const std::string line = LanguageText(id);
        if (box.find("\n" + line) != std::string::npos) lost += line + "... ";
    }
    return lost;
}

}  // namespace

class ItemIdentityTest : public testing::Test, public ProjectBytes {
protected:
    void SetUp() override
    {
        LanguageList.Clear();
        LoadEnglishLanguage();
        VProjectDocument made;
        SampleProject::MakeDocument("list.txt", made);
        ASSERT_TRUE(made.Save(dir.File("made.vpr")));
        sound = FileBytes(dir.File("made.vpr"));
        VProjectDocument document;
        ASSERT_TRUE(document.Load(dir.File("made.vpr")).Ok);
        items = ItemPlaces(document, sound);
        ASSERT_EQ(items.back().end, sound.size());
        for (const ItemPlace& item : items) elements.push_back({item.name, sound.substr(item.at, item.end - item.at)});
    }
    void TearDown() override { LanguageList.Clear(); }

    std::size_t ItemNamed(const std::string& name) const
    {
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i].name == name) return i;
        ADD_FAILURE() << "no item " << name;
        return 0;
    }

    // What is wrong with the load of `bytes`: each of `expected` (name and
    // element bytes) must come back exactly once, nothing else may come,
    // and the message may say nothing was lost; `putBack` items are told
    // as put back. Both reads of the items agree.
    using Expected = std::vector<std::pair<std::string, std::string>>;
    std::string Faults(const std::string& bytes, Expected expected, int putBack = 0)
    {
        dir.Write("damaged.vpr", bytes);
        ui.boxes.clear();
        VProjectDocument document;
        if (!document.Load(dir.File("damaged.vpr")).Ok) return "not loaded";
        std::string faults;
        for (VProjectItem* i = document.First(); i; i = VProjectDocument::Next(i)) {
            const std::vector<byte> element = ElementBytes(*i->Record());
            const std::string got(element.begin(), element.end());
            const auto match = std::find_if(expected.begin(), expected.end(), [&](const auto& e) { return e.second == got; });
            if (match == expected.end()) {
                faults += "came back otherwise: " + i->Record()->Info.Name.Text() + "; ";
                continue;
            }
            expected.erase(match);
        }
        for (const auto& e : expected) faults += "lost or changed: " + e.first + "; ";
        const std::string box = ui.boxes.empty() ? std::string() : ui.boxes.back().text;
        if (!LossLines(box).empty()) faults += "told as lost: " + LossLines(box) + "; ";
        if (putBack > 0 && box.find(LanguageText(9920699) + std::to_string(putBack)) == std::string::npos)
            faults += "items put back not told as " + std::to_string(putBack) + "; ";
        if (const std::string d = LoadAccount::ReadsDiffer(bytes); !d.empty()) faults += "reads differ: " + d;
        return faults.empty() ? faults : faults + " the message: " + box;
    }

    ScriptedUi ui;
    TempDir dir;
    std::string sound;
    std::vector<ItemPlace> items;
    Expected elements;
};

TEST_F(ItemIdentityTest, TwoNeighbouringLengthsDamagedTogetherLoseNoItem)
{
    // The lengths a damaged field takes: none, a header long, one byte past
    // the file's end, and all ones.
    const auto values = [&](std::size_t at) {
        const std::uint32_t length = TagGetLength(At(sound, at));
        return std::vector<std::pair<std::string, std::uint32_t>>{
            {"0", 0},
            {"+8", length + 8},
            {"past the end", std::uint32_t(sound.size() - at + 1)},
            {"all ones", 0xFFFFFFFFu}};
    };
    int cases = 0;
    for (std::size_t i = 0; i + 1 < items.size(); ++i) {
        const std::size_t record = items[i].at, info = record + 8, next = items[i + 1].at;
        std::vector<std::pair<std::string, std::pair<std::size_t, std::uint32_t>>> first;
        for (const auto& [what, v] : values(record))
            if (what != "+8") first.push_back({"RECORD " + what, {record, v}});
        first.push_back({"RECORDINFO 0", {info, 0}});
        for (const auto& [what, damage] : first) {
            for (const auto& [nextWhat, v] : values(next)) {
                SCOPED_TRACE(items[i].name + " " + what + ", " + items[i + 1].name + " RECORD " + nextWhat);
                std::string bytes = sound;
                SetLength(bytes, damage.first, damage.second);
                SetLength(bytes, next, v);
                EXPECT_EQ(Faults(bytes, elements), "");
                ++cases;
            }
        }
    }
    EXPECT_GT(cases, 80);
}

TEST_F(ItemIdentityTest, AnItemPutBetweenThePartsOrFramesOfAnotherComesBackBesideIt)
{
    // Where an item is put: between the still's parts (the sequence's are
    // the same kinds), and between frames of the sequence.
    std::vector<std::pair<std::string, std::size_t>> places;
    const ItemPlace& still = items[ItemNamed("IR000001")];
    const std::vector<std::size_t> parts = ChildOffsets(sound, still.at + 8, still.end);
    for (std::size_t k = 1; k < parts.size(); ++k)
        places.push_back({"IR000001 before part " + std::string(TagName(TagGetId(At(sound, parts[k])))), parts[k]});
    const ItemPlace& sequence = items[ItemNamed("IR000002")];
    ASSERT_GE(sequence.frameBytes.size(), 19u);
    for (std::size_t f : {std::size_t(18), sequence.frameBytes.size() - 1})
        places.push_back({"before frame " + std::to_string(f), sequence.frameBytes[f].first});
    for (const std::string& name : {std::string("IR000001"), std::string("Boiler room"), std::string("Inspection notes"),
                                    std::string("Findings")}) {
        const std::string& copy = elements[ItemNamed(name)].second;
        for (const auto& [where, at] : places) {
            SCOPED_TRACE(name + " put " + where);
            std::string bytes = sound;
            bytes.insert(at, copy);
            Expected expected = elements;
            expected.push_back({name + " put inside", copy});
            EXPECT_EQ(Faults(bytes, expected, 1), "");
        }
    }
}

// An item put between the sequence's frames and, independently, a length
// around it damaged: the sequence's own, or that of the frame before the
// item. Every frame stays with the sequence it was written in, the item
// comes back beside it, and the message tells no loss.
TEST_F(ItemIdentityTest, AnItemAmongFramesWithALengthAroundItDamagedLeavesEveryFrameInItsThermogram)
{
    const ItemPlace& sequence = items[ItemNamed("IR000002")];
    ASSERT_GE(sequence.frameBytes.size(), 19u);
    int cases = 0;
    for (const std::string& name : {std::string("IR000001"), std::string("Inspection notes"), std::string("Findings")})
        for (std::size_t f : {std::size_t(1), std::size_t(18), sequence.frameBytes.size() - 1}) {
            const std::string& copy = elements[ItemNamed(name)].second;
            const std::size_t at = sequence.frameBytes[f].first, before = sequence.frameBytes[f - 1].first;
            const std::uint32_t record = TagGetLength(At(sound, sequence.at)) + std::uint32_t(copy.size());
            const std::uint32_t frame = TagGetLength(At(sound, before));
            const std::vector<std::pair<std::string, std::pair<std::size_t, std::uint32_t>>> damages = {
                {"sequence 0", {sequence.at, 0}},
                {"sequence +8", {sequence.at, record + 8}},
                {"sequence 1 past the end", {sequence.at, std::uint32_t(sound.size() + copy.size() - sequence.at + 1)}},
                {"sequence all ones", {sequence.at, 0xFFFFFFFFu}},
                {"frame before 0", {before, 0}},
                {"frame before -8", {before, frame - 8}},
                {"frame before +8", {before, frame + 8}},
            };
            for (const auto& [what, damage] : damages) {
                SCOPED_TRACE(name + " put before frame " + std::to_string(f) + ", " + what);
                std::string bytes = sound;
                bytes.insert(at, copy);
                SetLength(bytes, damage.first, damage.second);
                Expected expected = elements;
                expected.push_back({name + " put inside", copy});
                // A frame's own length damaged is mended in its thermogram.
                EXPECT_EQ(Faults(bytes, expected, 1), "");
                ++cases;
            }
        }
    EXPECT_EQ(cases, 63);
}

TEST_F(ItemIdentityTest, ManyItemsWhoseLengthsAllRunPastTheEndAreAllKept)
{
    const std::string root = Root();
    std::string file = Signature() + root;
    std::vector<std::string> expected = {root};
    for (int i = 0; i < 2000; ++i) {
        expected.push_back(Text("note " + std::to_string(i), 1));
        file += expected.back();
    }
    for (const std::uint32_t past : {1u, 0u}) {
        SCOPED_TRACE(past ? "one byte past the end" : "all ones");
        std::string bytes = file;
        for (const std::vector<std::size_t> at = ChildOffsets(file, 8, file.size()); std::size_t a : at)
            SetLength(bytes, a, past ? std::uint32_t(file.size() - a + past) : 0xFFFFFFFFu);
        dir.Write("damaged.vpr", bytes);
        VProjectDocument document;
        ASSERT_TRUE(document.Load(dir.File("damaged.vpr")).Ok);
        std::size_t k = 0;
        for (VProjectItem* i = document.First(); i; i = VProjectDocument::Next(i), ++k) {
            const std::vector<byte> element = ElementBytes(*i->Record());
            ASSERT_LT(k, expected.size());
            ASSERT_EQ(std::string(element.begin(), element.end()), expected[k]) << "item " << k;
        }
        EXPECT_EQ(k, expected.size());
        EXPECT_EQ(LossLines(ui.boxes.back().text), "");
    }
}

namespace {

// The bytes this process has read from files so far.
std::int64_t BytesRead()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    std::int64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    ADD_FAILURE() << "no count of bytes read";
    return 0;
}

}  // namespace

TEST_F(ItemIdentityTest, LengthsClaimingOtherItemsBytesAreNotReadBeforeTheyAreChecked)
{
    // 6,000 small items, those that can each claiming 1 MiB, where that end
    // lies inside the file on another item's bytes: every claim is checked
    // by its children before it is read, so the load reads a few times the
    // file.
    const std::string root = Root(), note = Text("note", 1);
    std::string file = Signature() + root;
    for (int i = 0; i < 6000; ++i) file += note;
    ASSERT_GT(file.size(), std::size_t(2 << 20));
    for (std::size_t at = 8 + root.size(); at < file.size(); at += note.size())
        if (file.size() - at > (1u << 20)) SetLength(file, at, 1u << 20);
    dir.Write("claims.vpr", file);
    for (const std::uint32_t partByPartFrom : {VProjectDocument().ReadPartByPartFrom, std::uint32_t(UINT32_MAX)}) {
        SCOPED_TRACE(partByPartFrom == UINT32_MAX ? "whole" : "part by part");
        VProjectDocument document;
        document.ReadPartByPartFrom = partByPartFrom;
        const std::int64_t before = BytesRead();
        ASSERT_TRUE(document.Load(dir.File("claims.vpr")).Ok);
        const std::int64_t read = BytesRead() - before;
        EXPECT_EQ(document.Totals().ItemCount, 6001);
        EXPECT_EQ(LossLines(ui.boxes.back().text), "");
        EXPECT_LE(read, 4 * std::int64_t(file.size()));
    }
}

// Random overwrites of 1 to 8 bytes: a quarter of them in an item's head or
// info, half at or just after the head of an element of the sample (where
// lengths and tags lie), the rest anywhere past the signature. Every item the bytes missed comes back
// exactly; every item they hit whose head and info they missed comes back
// under its own name, once; what else comes back stands for an item whose
// head they hit; both reads agree.
TEST_F(ItemIdentityTest, RandomOverwritesLeaveEveryItemTheyMissedAsItWasAndEveryHitItemWithAWholeHeadNamed)
{
    const LoadAccount::File parsed = LoadAccount::Parse(sound);
    std::mt19937 random(20261216);
    const auto below = [&](std::size_t n) { return std::size_t(random() % n); };
    constexpr int kCases = 120;
    int headsHit = 0;
    for (int c = 0; c < kCases; ++c) {
        const std::size_t count = 1 + below(8);
        std::size_t at = 0;
        if (c % 4 == 0) {
            const ItemPlace& item = items[below(items.size())];
            at = item.at + below(8 + TagGetLength(At(sound, item.at + 8)));
        } else {
            at = c % 4 == 2 ? 8 + below(sound.size() - 8) : parsed.elements[below(parsed.elements.size())].at + below(16);
        }
        at = std::min(at, sound.size() - count);
        std::string bytes = sound;
        for (std::size_t k = 0; k < count; ++k) bytes[at + k] = char(random());
        const auto hits = [&](std::size_t from, std::size_t to) { return at < to && from < at + count; };

        dir.Write("damaged.vpr", bytes);
        VProjectDocument document;
        ASSERT_TRUE(document.Load(dir.File("damaged.vpr")).Ok);
        std::vector<std::pair<std::string, std::string>> loaded;
        for (VProjectItem* i = document.First(); i; i = VProjectDocument::Next(i)) {
            const std::vector<byte> element = ElementBytes(*i->Record());
            loaded.push_back({i->Record()->Info.Name.Text(), std::string(element.begin(), element.end())});
        }
        std::string faults;
        int headless = 0;
        std::vector<std::string> named;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const std::size_t headEnd = items[i].at + 8 + TagGetLength(At(sound, items[i].at + 8));
            if (!hits(items[i].at, items[i].end)) {
                const auto match = std::find_if(loaded.begin(), loaded.end(),
                                                 [&](const auto& l) { return l.second == elements[i].second; });
                if (match == loaded.end())
                    faults += "missed but changed: " + items[i].name + "; ";
                else
                    loaded.erase(match);
            } else if (hits(items[i].at, headEnd)) {
                ++headless;
            } else {
                named.push_back(items[i].name);
            }
        }
        for (const std::string& name : named) {
            const auto match = std::find_if(loaded.begin(), loaded.end(), [&](const auto& l) { return l.first == name; });
            if (match == loaded.end())
                faults += "hit with a whole head but not back: " + name + "; ";
            else
                loaded.erase(match);
        }
        if (int(loaded.size()) > headless)
            faults += std::to_string(loaded.size()) + " items back beside " + std::to_string(headless) +
                      " whose head was hit, first " + loaded.front().first + "; ";
        headsHit += headless > 0;
        faults += LoadAccount::ReadsDiffer(bytes);
        EXPECT_EQ(faults, "") << count << " bytes at " << at;
    }
    // Enough overwrites land on items' heads to show that road too.
    EXPECT_GT(headsHit, kCases / 8);
}

TEST_F(ItemIdentityTest, AThermogramWhosePartsExchangedPlacesComesBackAsItself)
{
    // Every pair of a thermogram's own parts, its info and its list of
    // frames among them, in each other's places: the item's length stays
    // whole, its head may no longer begin with its info. An item whose
    // head no longer begins with its info is found by what it is, too,
    // after an item whose length runs past the file's end.
    int cases = 0;
    for (const std::string& name : {std::string("IR000001"), std::string("IR000002")}) {
        const std::size_t index = ItemNamed(name);
        ASSERT_GT(index, 0u);
        const ItemPlace& item = items[index];
        const std::size_t before = items[index - 1].at;
        const std::vector<std::size_t> parts = ChildOffsets(sound, item.at + 8, item.end);
        ASSERT_GE(parts.size(), 6u);
        const auto end = [&](std::size_t k) { return k + 1 < parts.size() ? parts[k + 1] : item.end; };
        for (std::size_t a = 0; a < parts.size(); ++a)
            for (std::size_t b = a + 1; b < parts.size(); ++b) {
                SCOPED_TRACE(name + ": " + TagName(TagGetId(At(sound, parts[a]))) + " and " +
                             TagName(TagGetId(At(sound, parts[b]))) + " exchanged");
                std::string bytes = sound.substr(0, parts[a]) + sound.substr(parts[b], end(b) - parts[b]) +
                                    sound.substr(end(a), parts[b] - end(a)) +
                                    sound.substr(parts[a], end(a) - parts[a]) + sound.substr(end(b));
                ASSERT_EQ(bytes.size(), sound.size());
                EXPECT_EQ(Faults(bytes, elements), "");
                ++cases;
                if (a > 0) continue;
                SCOPED_TRACE(items[index - 1].name + " RECORD all ones");
                SetLength(bytes, before, 0xFFFFFFFFu);
                EXPECT_EQ(Faults(bytes, elements), "");
                ++cases;
            }
    }
    EXPECT_GT(cases, 40);
}
