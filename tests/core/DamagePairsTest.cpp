// Pairs of independent damages in one file, each of which alone the load
// recovers: an item copied among another's parts or a sequence's frames,
// an element's length damaged, an item's RECORD tag hit, and a leaf's tag
// renamed into a sibling's. Every case is loaded as the program opens a
// file, and the account must hold: every element whose own bytes are whole
// is back or named, every frame is in the thermogram it was written in or
// counted lost under that one's name, the message's counts are those
// missing, "Nothing was lost" only where nothing was, and the whole read and
// the part-by-part read of the items agree. Also random pairs of overwrites,
// set damages to the areas and frames of a thermogram rebuilt from its
// frames, and pairs in a 2,000-frame sequence that the load reads part by
// part.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <algorithm>
#include <map>
#include <optional>
#include <random>

#include "core/project/ProjectDocument.h"
#include "core/project/RecordLoader.h"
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

using LoadAccount::Element;
using LoadAccount::File;
using Ranges = std::vector<std::pair<std::size_t, std::size_t>>;

enum class Kind { Copied, Length, RecordTag, Renamed };
constexpr Kind kKinds[] = {Kind::Copied, Kind::Length, Kind::RecordTag, Kind::Renamed};

// One damage, placed in the sound file's bytes: a header's tag or length
// field set to `word`, or a copy of an item put before the byte at `at`.
struct Damage {
    std::string what;
    std::size_t at = 0;
    std::uint32_t word = 0;
    // The length then runs one byte past the damaged file's end.
    bool pastEnd = false;
    // The item copied; the header a field belongs to.
    std::size_t copied = 0, header = 0;
    bool copy = false;
};

// A damaged file, and the sound file it stands for: the same bytes with
// the copies put in but no field damaged, each copy an item of its own.
struct Damaged {
    std::string bytes;
    File reference;
    Ranges ranges;
    int copies = 0;
};

// The sound file with `copy`, an item's element, put before the byte at
// `at` inside another item: that item's elements and those after shift.
void PutInside(File& f, std::size_t at, const std::string& copy)
{
    const std::size_t n = copy.size();
    std::size_t host = 0;
    while (host + 1 < f.items.size() && f.items[host + 1].at < at) ++host;
    for (LoadAccount::Item& item : f.items) {
        if (item.at >= at) item.at += n;
        if (item.end > at) item.end += n;
    }
    for (Element& e : f.elements) {
        if (e.at >= at) e.at += n;
        if (e.parent >= at) e.parent += n;
        if (e.item > host) ++e.item;
    }
    const File alone = LoadAccount::Parse(ProjectBytes::Signature() + copy);
    LoadAccount::Item item = alone.items.at(0);
    item.at = at;
    item.end = at + n;
    f.items.insert(f.items.begin() + std::ptrdiff_t(host + 1), item);
    for (Element e : alone.elements) {
        e.at += at - 8;
        e.parent += at - 8;
        e.item = host + 1;
        f.elements.push_back(e);
    }
    f.bytes.insert(at, copy);
    f.byPath.clear();
    for (std::size_t i = 0; i < f.elements.size(); ++i) {
        const Element& e = f.elements[i];
        f.byPath[{e.item, (e.frame >= 0 ? "#" + std::to_string(e.frame) : std::string()) + e.path}] = i;
    }
}

// A case: damages of the kinds, or overwrites (place and bytes).
struct Case {
    std::string name;
    std::vector<Damage> damages;
    std::vector<std::pair<std::size_t, std::string>> overwrites;
};

// A frame is known by its samples element: where overwrites changed its
// samples, the frame is the one they left, under the header the writer
// gives it again.
void FollowChangedSamples(Damaged& d)
{
    const auto hit = [&](std::size_t from, std::size_t to) {
        for (const auto& [a, b] : d.ranges)
            if (a < to && from < b) return true;
        return false;
    };
    for (const Element& e : d.reference.elements) {
        if (e.tag != Tag::FRAME) continue;
        const byte* frame = d.reference.At(e.at);
        for (const byte* c = TagFirstChild(frame); c; c = TagNextChild(frame, c)) {
            const std::size_t at = std::size_t(c - d.reference.At(0)), length = TagGetLength(c);
            std::string& samples = d.reference.items[e.item].frames[std::size_t(e.frame)];
            if (samples == d.reference.bytes.substr(at, length) && hit(at + 8, at + length))
                samples = d.reference.bytes.substr(at, 8) + d.bytes.substr(at + 8, length - 8);
        }
    }
}

Damaged Apply(const File& sound, const Case& c)
{
    Damaged d;
    d.reference = sound;
    // Copies from the last place on, so that each place is still the
    // sound file's where it goes in.
    std::vector<const Damage*> copies;
    for (const Damage& x : c.damages)
        if (x.copy) copies.push_back(&x);
    std::sort(copies.begin(), copies.end(), [](const Damage* a, const Damage* b) { return a->at > b->at; });
    for (const Damage* x : copies) {
        const LoadAccount::Item& item = sound.items[x->copied];
        PutInside(d.reference, x->at, sound.bytes.substr(item.at, item.end - item.at));
        ++d.copies;
    }
    d.bytes = d.reference.bytes;
    for (const Damage& x : c.damages) {
        if (x.copy) continue;
        std::size_t at = x.at;
        for (const Damage* y : copies)
            if (y->at <= x.at) at += sound.items[y->copied].end - sound.items[y->copied].at;
        const std::uint32_t word = x.pastEnd ? std::uint32_t(d.bytes.size() - (at - 4) + 1) : x.word;
        TagStoreU32(reinterpret_cast<byte*>(d.bytes.data()) + at, word);
        d.ranges.push_back({at, at + 4});
    }
    for (const auto& [at, bytes] : c.overwrites) {
        d.bytes.replace(at, bytes.size(), bytes);
        d.ranges.push_back({at, at + bytes.size()});
    }
    FollowChangedSamples(d);
    return d;
}

// Frames back in an item other than the one they were written in: each
// thermogram's frames must all be frames of one item of the sound file of
// its name (of any, when none has its name), as many times at most.
std::string FramesOutOfPlace(const File& reference, const File& saved)
{
    using Count = std::map<std::string, int>;
    const auto count = [](const std::vector<std::string>& frames) {
        Count c;
        for (const std::string& f : frames) ++c[f];
        return c;
    };
    std::string faults;
    for (const LoadAccount::Item& s : saved.items) {
        if (s.frames.empty()) continue;
        const Count got = count(s.frames);
        bool any = false, holds = false;
        for (const LoadAccount::Item& r : reference.items) any = any || r.name == s.name;
        for (const LoadAccount::Item& r : reference.items) {
            if (any && r.name != s.name) continue;
            const Count written = count(r.frames);
            bool all = true;
            for (const auto& [frame, n] : got) {
                const auto w = written.find(frame);
                all = all && w != written.end() && w->second >= n;
            }
            holds = holds || all;
        }
        if (!holds) faults += "frames of another item in " + s.name + "; ";
    }
    return faults;
}

// A count the message gives on a line of its own, 0 for none.
int Told(const std::string& box, int id)
{
    const std::string line = "\n" + LanguageText(id);
    const std::size_t at = box.find(line);
    return at == std::string::npos ? 0 : std::stoi(box.substr(at + line.size()));
}

}  // namespace

// Loads damaged copies of a project and checks the account of each.
class DamagePairs : public testing::Test, public ProjectBytes {
protected:
    void SetUp() override
    {
        // A date lost to damage is the moment of reading: the same for
        // every read.
        clock.now = EncodeDate(2025, 1, 2);
        SetClockSource(&clock);
    }
    void TearDown() override
    {
        LanguageList.Clear();
        SetClockSource(nullptr);
    }

    void UseCroppedSample()
    {
        VProjectDocument made;
        MakeCroppedSample(made, CropFrame, CropFoto, [](VQuirnRecord& q) {
            q.Audio.Samples.resize(std::min<std::size_t>(q.Audio.Samples.size(), 16));
        });
        TMemoryStream out;
        ASSERT_TRUE(made.Write(&out));
        sound = LoadAccount::Parse(std::string(out.Bytes().begin(), out.Bytes().end()));
        ASSERT_EQ(sound.items.size(), 7u);
    }

    // Loads the bytes as the program opens a file; the message ("not
    // loaded" when it was not) and the project saved in `saved`.
    std::string Load(const std::string& bytes, std::string& saved, bool& newRoot)
    {
        dir.Write("damaged.vpr", bytes);
        ui.boxes.clear();
        VProjectDocument document;
        const VProjectLoadResult result = document.Load(dir.File("damaged.vpr"));
        if (!result.Ok) return "not loaded";
        TMemoryStream out;
        document.Write(&out);
        saved.assign(out.Bytes().begin(), out.Bytes().end());
        newRoot = result.Renamed;
        return ui.boxes.empty() ? std::string() : ui.boxes.back().text;
    }

    // Every fault of the load of the damaged file; empty when the account
    // holds.
    std::string Faults(const Damaged& d)
    {
        std::string saved;
        bool newRoot = false;
        const std::string box = Load(d.bytes, saved, newRoot);
        if (box == "not loaded") return box;
        std::string faults;
        const LoadAccount::Message m = LoadAccount::ParseMessage(box);
        faults += LoadAccount::Check(d.reference, d.ranges, saved, m, newRoot);
        faults += FramesOutOfPlace(d.reference, LoadAccount::Parse(saved));
        // Nothing lost: the account holds with a message that names nothing.
        if (box.find("\n" + LanguageText(9920739)) != std::string::npos &&
            !LoadAccount::Check(d.reference, d.ranges, saved, {}, newRoot).empty())
            faults += "said nothing was lost; ";
        if (Told(box, 9920699) > d.copies)
            faults += "items put back " + std::to_string(Told(box, 9920699)) + " of " + std::to_string(d.copies) +
                      " copies; ";
        faults += LoadAccount::ReadsDiffer(d.bytes);
        return faults.empty() ? faults : faults + "the message: " + box;
    }

    // The elements whose headers the table damages: all but those of the
    // frames after the first of each thermogram, and of those every
    // FRAME's own header.
    std::vector<const LoadAccount::Element*> ElementsOf(std::size_t item) const
    {
        std::vector<const LoadAccount::Element*> out;
        for (const LoadAccount::Element& e : sound.elements)
            if (e.item == item && (e.frame <= 0 || e.tag == Tag::FRAME)) out.push_back(&e);
        return out;
    }

    std::size_t Below(std::size_t n) { return std::size_t(random() % n); }

    // A damage of the kind at the item, the header `avoid` left whole; none
    // where the item has no place for it.
    std::optional<Damage> Make(Kind kind, std::size_t item, std::size_t avoid)
    {
        const LoadAccount::Item& it = sound.items[item];
        const std::string of = "item " + std::to_string(item);
        switch (kind) {
        case Kind::RecordTag: {
            if (it.at == avoid) return std::nullopt;
            const int bit = int(Below(33));
            Damage d{of + " RECORD tag " + (bit == 32 ? "zeroed" : "bit " + std::to_string(bit)), it.at,
                     bit == 32 ? 0u : Tag::RECORD ^ (1u << bit)};
            d.header = it.at;
            return d;
        }
        case Kind::Length: {
            std::vector<std::size_t> headers = {it.at};
            for (const LoadAccount::Element* e : ElementsOf(item)) headers.push_back(e->at);
            std::erase(headers, avoid);
            const std::size_t at = headers[Below(headers.size())];
            const std::uint32_t length = TagGetLength(BytesAt(sound.bytes, at));
            const std::pair<const char*, std::uint32_t> values[] = {
                {"0", 0}, {"+8", length + 8}, {"-8", length - 8}, {"past the end", 0}, {"all ones", 0xFFFFFFFFu}};
            const auto& [what, word] = values[Below(std::size(values))];
            Damage d{of + " " + TagName(TagGetId(BytesAt(sound.bytes, at))) + " at " + std::to_string(at) +
                         " length " + what,
                     at + 4, word};
            d.pastEnd = std::string(what) == "past the end";
            d.header = at;
            return d;
        }
        case Kind::Renamed: {
            std::vector<std::pair<const LoadAccount::Element*, std::uint32_t>> renames;
            for (const LoadAccount::Element* e : ElementsOf(item)) {
                if (e->container || e->at == avoid) continue;
                for (const LoadAccount::Element& s : sound.elements)
                    if (s.parent == e->parent && s.item == item && s.tag != e->tag) renames.push_back({e, s.tag});
            }
            if (renames.empty()) return std::nullopt;
            const auto& [e, tag] = renames[Below(renames.size())];
            Damage d{of + " " + TagName(e->tag) + " at " + std::to_string(e->at) + " renamed " + TagName(tag), e->at,
                     tag};
            d.header = e->at;
            return d;
        }
        case Kind::Copied: {
            // Places among the parts of the item or its frames, or the
            // item itself put among another's: whichever the item has.
            const auto places = [&](std::size_t host) {
                std::vector<std::size_t> out;
                for (const LoadAccount::Element* e : ElementsOf(host))
                    if ((e->parent == sound.items[host].at && e->at > sound.items[host].at + 8) ||
                        (e->tag == Tag::FRAME && e->frame > 0))
                        out.push_back(e->at);
                return out;
            };
            std::vector<std::pair<std::size_t, std::size_t>> options;  // copied, place
            // Items read part by part are not copied: one copy would make
            // the table twice as slow.
            const auto small = [&](std::size_t i) {
                return i > 0 && sound.items[i].end - sound.items[i].at < VProjectDocument().ReadPartByPartFrom;
            };
            for (std::size_t other = 0; other < sound.items.size(); ++other) {
                if (other == item) continue;
                if (small(other))
                    for (std::size_t place : places(item)) options.push_back({other, place});
                if (small(item))
                    for (std::size_t place : places(other)) options.push_back({item, place});
            }
            if (options.empty()) return std::nullopt;
            const auto [copied, place] = options[Below(options.size())];
            Damage d{"item " + std::to_string(copied) + " copied before " +
                         TagName(TagGetId(BytesAt(sound.bytes, place))) + " at " + std::to_string(place),
                     place};
            d.copy = true;
            d.copied = copied;
            return d;
        }
        }
        return std::nullopt;
    }

    // Runs the cases, one failure each, and prints their count and time.
    void RunTable(const char* table, const std::vector<Case>& cases)
    {
        const auto started = std::chrono::steady_clock::now();
        int failing = 0;
        for (const Case& c : cases) {
            const std::string faults = Faults(Apply(sound, c));
            if (faults.empty()) continue;
            ADD_FAILURE() << c.name << ": " << faults;
            failing += 1;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::printf("%s: %zu cases in %.1f s (%d failing)\n", table, cases.size(), seconds, failing);
    }

    // Every pair of kinds at each of `items`: both at the item, and each of
    // the two there with the other at one of `others` the generator picks;
    // or, not `each`, one of those.
    std::vector<Case> PairsOfKinds(const std::vector<std::size_t>& items, const std::vector<std::size_t>& others,
                                   bool each)
    {
        std::vector<Case> cases;
        for (std::size_t item : items)
            for (std::size_t a = 0; a < std::size(kKinds); ++a)
                for (std::size_t b = a; b < std::size(kKinds); ++b)
                    for (int variant = each ? 0 : int(Below(a == b ? 2 : 3)); variant < (a == b ? 2 : 3);
                         variant = each ? variant + 1 : 3) {
                        const Kind first = variant == 2 ? kKinds[b] : kKinds[a];
                        const Kind second = variant == 2 ? kKinds[a] : kKinds[b];
                        const std::optional<Damage> one = Make(first, item, SIZE_MAX);
                        if (!one) continue;
                        std::optional<Damage> two;
                        // The other item of a copy may be the one the second
                        // damage picks; the two stay in different headers.
                        for (int tries = 0; !two && tries < 8; ++tries)
                            two = Make(second, variant == 0 ? item : others[Below(others.size())], one->header);
                        if (!two) continue;
                        cases.push_back({one->what + ", " + two->what, {*one, *two}, {}});
                    }
        return cases;
    }

    ManualClock clock;
    ScriptedUi ui;
    TempDir dir;
    File sound;
    std::mt19937 random{20261217};
};

TEST_F(DamagePairs, EveryPairOfKindsAtEveryItemKeepsTheAccount)
{
    UseCroppedSample();
    std::vector<std::size_t> items(sound.items.size());
    for (std::size_t i = 0; i < items.size(); ++i) items[i] = i;
    const auto cases = PairsOfKinds(items, items, true);
    EXPECT_GT(cases.size(), 150u);
    RunTable("pairs of kinds", cases);
}

// Two overwrites of 1 to 16 random bytes: each at an item's head or info, at
// or just after an element's header, or anywhere past the signature.
TEST_F(DamagePairs, RandomPairsOfOverwritesKeepTheAccount)
{
    UseCroppedSample();
    std::vector<Case> cases;
    for (int c = 0; c < 120; ++c) {
        Case d;
        for (int k = 0; k < 2; ++k) {
            const std::size_t count = 1 + Below(16);
            std::size_t at = 0;
            switch (Below(4)) {
            case 0: {
                const LoadAccount::Item& item = sound.items[Below(sound.items.size())];
                at = item.at + Below(8 + TagGetLength(BytesAt(sound.bytes, item.at + 8)));
                break;
            }
            case 1: at = 8 + Below(sound.bytes.size() - 8); break;
            default: at = sound.elements[Below(sound.elements.size())].at + Below(16);
            }
            at = std::min(at, sound.bytes.size() - count);
            std::string bytes(count, '\0');
            for (char& b : bytes) b = char(random());
            d.overwrites.push_back({at, bytes});
            d.name += (k ? " and " : "") + std::to_string(count) + " bytes at " + std::to_string(at);
        }
        cases.push_back(d);
    }
    // And in each thermogram, its kind and the bytes across the start of
    // its frames: the thermogram is rebuilt from its frames, and the damage
    // begins inside the part before them.
    for (const LoadAccount::Element& list : sound.elements) {
        if (list.tag != Tag::FRAMESLIST) continue;
        const auto type = sound.byPath.find({list.item, "/" + LoadAccount::Hex(Tag::RECORDINFO) + "[0]/" +
                                                            LoadAccount::Hex(Tag::RI_TYPE) + "[0]"});
        ASSERT_NE(type, sound.byPath.end());
        Case d{"item " + std::to_string(list.item) + " kind and frames' start overwritten", {}, {}};
        d.overwrites.push_back({sound.elements[type->second].at + 8, std::string(4, '\x7F')});
        d.overwrites.push_back({list.at - 4, std::string(16, '\x55')});
        cases.push_back(d);
    }
    RunTable("random pairs of overwrites", cases);
}

// A thermogram whose kind is overwritten is rebuilt from its frames, and
// damage to its areas list is told by that part: its first area's head
// hit, and bytes from inside its last area's head over the head of the
// first frame, which is lost too; the two together. The thermogram comes
// back each time, and the account holds.
TEST_F(DamagePairs, DamagedAreasOfARebuiltThermogramAreToldAndItsFrameLostCounted)
{
    UseCroppedSample();
    std::vector<Case> cases;
    for (const LoadAccount::Element& areas : sound.elements) {
        // A thermogram with a frame left whole to be rebuilt from.
        if (areas.tag != Tag::AREASLIST || sound.items[areas.item].frames.size() < 2) continue;
        const auto at = [&](const std::string& path) {
            const auto found = sound.byPath.find({areas.item, path});
            return found == sound.byPath.end() ? nullptr : &sound.elements[found->second];
        };
        const std::string areaPath = areas.path + "/" + LoadAccount::Hex(Tag::AREA);
        const LoadAccount::Element* type =
            at("/" + LoadAccount::Hex(Tag::RECORDINFO) + "[0]/" + LoadAccount::Hex(Tag::RI_TYPE) + "[0]");
        const LoadAccount::Element* list = at("/" + LoadAccount::Hex(Tag::FRAMESLIST) + "[0]");
        const LoadAccount::Element* first = at(areaPath + "[0]");
        ASSERT_TRUE(type && list && first);
        const LoadAccount::Element* last = first;
        for (int n = 1; at(areaPath + "[" + std::to_string(n) + "]"); ++n)
            last = at(areaPath + "[" + std::to_string(n) + "]");
        ASSERT_EQ(last->at + last->length, list->at);
        const std::size_t firstFrameHeadEnd = list->at + 2 * TagHeaderSize;
        const std::pair<std::size_t, std::string> kind{type->at + TagHeaderSize, std::string(4, '\x7F')};
        const std::pair<std::size_t, std::string> firstHit{first->at, std::string(TagHeaderSize, '\x33')};
        const std::pair<std::size_t, std::string> overFrames{last->at + 4,
                                                              std::string(firstFrameHeadEnd - last->at - 4, '\x55')};
        const std::string of = "item " + std::to_string(areas.item) + " kind and ";
        cases.push_back({of + "first area's head", {}, {kind, firstHit}});
        cases.push_back({of + "bytes from the last area's length over the first frame's head", {}, {kind, overFrames}});
        cases.push_back({of + "both", {}, {kind, firstHit, overFrames}});
    }
    ASSERT_FALSE(cases.empty());
    for (const Case& c : cases) {
        const Damaged d = Apply(sound, c);
        std::string saved;
        bool newRoot = false;
        EXPECT_EQ(Told(Load(d.bytes, saved, newRoot), 9920719), 0) << c.name << ": the thermogram is not back";
        EXPECT_EQ(Faults(d), "") << c.name;
    }
}

// A sequence of 2,000 small frames, over the size the load reads part by
// part, and a note after it that the copies take.
TEST_F(DamagePairs, PairsInALongSequenceReadPartByPartKeepTheAccount)
{
    LanguageList.Clear();
    LoadEnglishLanguage();
    ASSERT_TRUE(SampleProject::WriteLongSequence(dir.File("long.vpr"), 2000, 16, 12));
    sound = LoadAccount::Parse(FileBytes(dir.File("long.vpr")) + Text("Site note", 1));
    ASSERT_EQ(sound.items.size(), 3u);
    ASSERT_GT(sound.items[1].end - sound.items[1].at, std::size_t(VProjectDocument().ReadPartByPartFrom));
    const auto cases = PairsOfKinds({1}, {0, 1, 2}, false);
    RunTable("pairs in a long sequence", cases);
}
