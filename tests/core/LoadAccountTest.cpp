// One table of damage over the sample project's elements, each case loaded
// the way the program loads a file, and the account of the load checked:
// every element whose own bytes are whole is in the loaded project or named
// in the message, the project saved and loaded again is the same, the
// counts of lost frames and items are those missing, and the whole read and
// the part-by-part read of every item give the same records and report.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <set>

#include "core/project/ProjectDocument.h"
#include "core/records/QuirnRecord.h"
#include "core/tags/Tags.h"
#include "platform/base/Clock.h"
#include "tests/support/CroppedSample.h"
#include "tests/support/LoadAccount.h"
#include "tests/support/ProjectBytes.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempDir.h"
#include "tools/SampleProject.h"

namespace {

struct Patch {
    std::size_t at;  // a header's tag or length field
    std::uint32_t word;
};

// Rows the readers cannot account for alone. A tag flipped into a value of
// its own family that its container lacks (an optional value the writer
// leaves out) is checked like any other damage where the bytes tell it (a value out of its range,
// a value that counts only beside one that is gone); the flips below stand
// where a sound file holds that value, of the same size and in its range,
// and no account of the bytes tells them from a sound one.
struct Flip {
    std::uint32_t from, to;
};
constexpr Flip kAbsentOptionalValues[] = {
    // A frame's case temperature as a remote sensor's reading: a camera
    // with a remote sensor and without a case sensor writes the same.
    {Tag::FRI_TCAS2, Tag::FRI_TRMT2},
    // A frame's plane under another of the three data modes, each of
    // the same size.
    {Tag::FRAMEDATA, Tag::FRAMEDATA_N1P},
    // The atmosphere's second coefficient as the curve's linear one: a
    // calibration keeps the coefficients the camera sent, whichever of
    // table and curve converts, and a missing one has its default.
    {Tag::CI_BATM, Tag::CI_CCAL1},
};

enum class Row {
    Checked,
    AbsentOptionalValue
};

struct Case {
    std::string name;
    std::vector<Patch> patches;
    Row row = Row::Checked;
};

}  // namespace

class LoadAccountTest : public testing::Test, public ProjectBytes {
protected:
    void SetUp() override
    {
        // A date lost to damage is the moment of reading: the same for
        // every read.
        clock.now = EncodeDate(2025, 1, 2);
        SetClockSource(&clock);
        VProjectDocument made;
        // The audio shortened too: its samples are one element.
        MakeCroppedSample(made, CropFrame, CropFoto, [](VQuirnRecord& q) {
            q.Audio.Samples.resize(std::min<std::size_t>(q.Audio.Samples.size(), 16));
        });
        TMemoryStream out;
        ASSERT_TRUE(made.Write(&out));
        sound = LoadAccount::Parse(std::string(out.Bytes().begin(), out.Bytes().end()));
        ASSERT_EQ(sound.items.size(), 7u);
        ASSERT_EQ(sound.items.back().end, sound.bytes.size());
        // The sound file loads without a word and saves as it was.
        std::string saved;
        ASSERT_EQ(Load(sound.bytes, saved), "");
        ASSERT_EQ(saved, sound.bytes);
    }
    void TearDown() override
    {
        LanguageList.Clear();
        SetClockSource(nullptr);
    }

    // Loads the bytes as the program opens a file; the message (empty for
    // none) and the project saved in `saved`.
    std::string Load(const std::string& bytes, std::string& saved, bool* newRoot = nullptr)
    {
        dir.Write("damaged.vpr", bytes);
        ui.boxes.clear();
        ui.progress.clear();
        VProjectDocument document;
        const VProjectLoadResult result = document.Load(dir.File("damaged.vpr"));
        TMemoryStream out;
        if (result.Ok) document.Write(&out);
        saved.assign(out.Bytes().begin(), out.Bytes().end());
        if (newRoot) *newRoot = result.Renamed;
        if (!result.Ok) return "not loaded";
        std::string box = ui.boxes.empty() ? std::string() : ui.boxes.back().text;
        if (!box.empty() && !result.Modified) box += "\n(not marked modified)";
        return box;
    }

    // Every fault of the case; empty when the account holds.
    std::string Run(const Case& c)
    {
        std::string bytes = sound.bytes;
        std::vector<std::pair<std::size_t, std::size_t>> damaged;
        for (const Patch& p : c.patches) {
            TagStoreU32(reinterpret_cast<byte*>(bytes.data()) + p.at, p.word);
            damaged.push_back({p.at, p.at + 4});
        }
        std::string saved;
        bool newRoot = false;
        const std::string box = Load(bytes, saved, &newRoot);
        if (box == "not loaded") return "not loaded";
        std::string faults;
        if (box.find("(not marked modified)") != std::string::npos) faults += "not marked modified; ";
        const LoadAccount::Message m = LoadAccount::ParseMessage(box);
        if (box.empty() && saved != sound.bytes) faults += "no message, yet saved otherwise; ";
        faults += LoadAccount::Check(sound, damaged, saved, m, newRoot);
        // Saved and loaded again: the same project, without a word.
        std::string again;
        if (Load(saved, again) != "" || again != saved) faults += "saved project loads otherwise; ";
        faults += LoadAccount::ReadsDiffer(bytes);
        if (!faults.empty()) faults += "the message: " + box;
        return faults;
    }

    // The elements the table damages: all but those of the frames after
    // the first of each thermogram, whose elements are laid out alike; of
    // those, the middle and last FRAME's own header.
    std::vector<const LoadAccount::Element*> Damaged() const
    {
        std::vector<const LoadAccount::Element*> out;
        for (const LoadAccount::Element& e : sound.elements) {
            const int frames = int(sound.items[e.item].frames.size());
            const bool frameHeader = e.tag == Tag::FRAME && (e.frame == frames / 2 || e.frame == frames - 1);
            if (e.frame <= 0 || frameHeader) out.push_back(&e);
        }
        return out;
    }

    std::vector<Case> Cases() const
    {
        std::vector<Case> cases;
        const auto name = [](const LoadAccount::Element& e) {
            return std::to_string(e.item) + (e.frame >= 0 ? " frame " + std::to_string(e.frame) : std::string()) +
                   " " + TagName(e.tag) + " at " + std::to_string(e.at);
        };
        const std::vector<const LoadAccount::Element*> elements = Damaged();
        // Items too, by their headers.
        std::vector<LoadAccount::Element> items;
        for (std::size_t i = 0; i < sound.items.size(); ++i) {
            LoadAccount::Element e;
            e.item = i;
            e.tag = Tag::RECORD;
            e.at = sound.items[i].at;
            e.length = sound.items[i].end - sound.items[i].at;
            e.container = true;
            items.push_back(e);
        }
        std::vector<const LoadAccount::Element*> all(elements);
        for (const LoadAccount::Element& e : items) all.push_back(&e);
        // The row of a tag flipped or renamed into `tag`.
        const auto tagRow = [&](const LoadAccount::Element& e, std::uint32_t tag) {
            bool held = false;
            for (const LoadAccount::Element& s : sound.elements)
                held = held || (s.parent == e.parent && s.item == e.item && s.tag == tag);
            const bool family = ((tag ^ e.tag) & 0xFFFF0000u) == 0;
            if (!TagIsKnown(tag) || !family || held) return Row::Checked;
            for (const Flip& f : kAbsentOptionalValues)
                if (f.from == e.tag && f.to == tag) return Row::AbsentOptionalValue;
            return Row::Checked;
        };
        for (const LoadAccount::Element* e : all) {
            // Runs of 1, 2, 3, 4 and 8 bits of the tag flipped, starting in
            // each of its bytes (a single bit every fourth, and the
            // container bit).
            for (int bits : {1, 2, 3, 4, 8})
                for (int first : bits == 1 ? std::vector<int>{0, 4, 8, 12, 16, 20, 24, 28, 31}
                                           : std::vector<int>{0, 12, 24}) {
                    std::uint32_t mask = 0;
                    for (int b = 0; b < bits; ++b) mask |= 1u << ((first + b) % 32);
                    cases.push_back({name(*e) + " tag ^ " + LoadAccount::Hex(mask),
                                     {{e->at, e->tag ^ mask}},
                                     tagRow(*e, e->tag ^ mask)});
                }
            // Renamed into each other tag its container holds.
            std::set<std::uint32_t> siblings;
            for (const LoadAccount::Element& s : sound.elements)
                if (s.parent == e->parent && s.item == e->item && s.tag != e->tag) siblings.insert(s.tag);
            if (e->tag != Tag::RECORD)
                for (std::uint32_t tag : siblings)
                    cases.push_back({name(*e) + " renamed " + TagName(tag), {{e->at, tag}}, tagRow(*e, tag)});
            if (!e->container) continue;
            std::set<std::uint32_t> lengths;
            for (std::uint32_t n = 0; n <= 64; ++n) lengths.insert(n);
            for (int d : {1, 8, 9}) {
                lengths.insert(std::uint32_t(e->length - std::size_t(d)));
                lengths.insert(std::uint32_t(e->length + std::size_t(d)));
            }
            lengths.erase(std::uint32_t(e->length));
            for (std::uint32_t length : lengths)
                cases.push_back({name(*e) + " length " + std::to_string(length), {{e->at + 4, length}}});
        }
        // Two lengths at once: in one item (each container and the next
        // in the same item, one longer and one shorter by a word, or both
        // 0), and in two (an item and the first container of the next).
        for (std::size_t i = 0; i + 1 < all.size(); ++i) {
            const LoadAccount::Element& a = *all[i];
            const LoadAccount::Element& b = *all[i + 1];
            if (!a.container || !b.container || a.item != b.item || a.tag == Tag::RECORD) continue;
            cases.push_back({name(a) + " and " + name(b) + " lengths +4 -4",
                             {{a.at + 4, std::uint32_t(a.length + 4)}, {b.at + 4, std::uint32_t(b.length - 4)}}});
            cases.push_back({name(a) + " and " + name(b) + " lengths 0", {{a.at + 4, 0}, {b.at + 4, 0}}});
        }
        for (std::size_t i = 0; i + 1 < items.size(); ++i) {
            const LoadAccount::Element* next = nullptr;
            for (const LoadAccount::Element* e : elements)
                if (!next && e->item == i + 1 && e->container) next = e;
            if (!next) continue;
            for (std::uint32_t by : {8u, 9u})
                cases.push_back({name(items[i]) + " length +" + std::to_string(by) + " and " + name(*next) + " 0",
                                 {{items[i].at + 4, std::uint32_t(items[i].length + by)}, {next->at + 4, 0}}});
        }
        return cases;
    }

    ManualClock clock;
    ScriptedUi ui;
    TempDir dir;
    LoadAccount::File sound;
};

TEST_F(LoadAccountTest, EveryElementWholeIsKeptOrToldWhateverTheDamageAndTheRead)
{
    const std::vector<Case> cases = Cases();
    const auto started = std::chrono::steady_clock::now();
    int absent = 0, absentFailed = 0;
    for (const Case& c : cases) {
        const std::string faults = Run(c);
        absent += c.row == Row::AbsentOptionalValue;
        if (faults.empty()) continue;
        if (c.row == Row::Checked)
            ADD_FAILURE() << c.name << ": " << faults;
        else
            std::printf("%s (absent): %s\n", c.name.c_str(), faults.c_str());
        absentFailed += c.row == Row::AbsentOptionalValue;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%zu cases in %.1f s; %d flip into an absent optional value (%d fail)\n", cases.size(), seconds,
                absent, absentFailed);
}

// Every part of every item (but the frames after each thermogram's first)
// with its length run long by 1 to 16 bytes, over what follows it, through
// both reads. A container ends where its own parts end, a leaf where the
// whole parts after it begin, and the last leaf of a container at the
// container's end, so every other part comes back with its value and the
// message names no part but the damaged one's group.
TEST_F(LoadAccountTest, EveryPartLengthenedLosesAtMostItself)
{
    std::size_t cases = 0;
    for (const LoadAccount::Element& e : sound.elements) {
        if (e.frame > 0 || e.tag == Tag::FRAME) continue;
        const std::string group = ": " + DamagedPartName(DamagedPartGroup(e.tag)) + " ";
        for (std::uint32_t by = 1; by <= 16; ++by) {
            std::string bytes = sound.bytes;
            TagStoreU32(reinterpret_cast<byte*>(bytes.data()) + e.at + 4, std::uint32_t(e.length + by));
            ++cases;
            std::string saved;
            const std::string box = Load(bytes, saved);
            const LoadAccount::File s = LoadAccount::Parse(saved);
            std::string faults;
            if (s.items.size() != sound.items.size()) faults += "items " + std::to_string(s.items.size()) + "; ";
            for (const LoadAccount::Element& o : sound.elements) {
                // The damaged leaf's own value may be what its length says.
                if (o.at == e.at && !e.container) continue;
                if (o.item >= s.items.size()) break;
                const std::string key = (o.frame >= 0 ? "#" + std::to_string(o.frame) : std::string()) + o.path;
                const auto found = s.byPath.find({o.item, key});
                const bool kept = found != s.byPath.end() &&
                                  (o.container || s.bytes.compare(s.elements[found->second].at,
                                                                  s.elements[found->second].length, sound.bytes,
                                                                  o.at, o.length) == 0);
                if (!kept) faults += "lost " + std::to_string(o.item) + o.path + "; ";
            }
            const LoadAccount::Message m = LoadAccount::ParseMessage(box);
            bool told = false;
            for (const std::string& line : m.lines) {
                if (line.find("\": ") != std::string::npos && line.find(group) == std::string::npos)
                    faults += "told: " + line + "; ";
                told = told || line.find(group) != std::string::npos;
            }
            // A container's length mended is counted; a leaf's value may
            // be wrong and is named.
            if (!e.container && !told) faults += "the damaged leaf untold; ";
            faults += LoadAccount::ReadsDiffer(bytes);
            const std::string name = std::to_string(e.item) + e.path + " length +" + std::to_string(by);
            EXPECT_EQ(faults, "") << name << "\n" << box;
        }
    }
    std::printf("%zu cases\n", cases);
}
