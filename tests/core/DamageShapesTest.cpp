// Damage to the sample project's lengths, shape by shape over every kind of
// element it holds, and the file cut at many places: every whole frame and
// item before the damage is kept, nothing is made up, and the message that
// the load shows says what was lost and what was put back.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "core/project/ProjectDocument.h"
#include "core/project/RecoveredThermogram.h"
#include "core/records/QuirnRecord.h"
#include "core/tags/Tags.h"
#include "core/text/LanguageList.h"
#include "tests/support/ProjectBytes.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/EnglishLanguage.h"
#include "tests/support/TempDir.h"
#include "tools/SampleProject.h"

namespace {

constexpr auto At = &ProjectBytes::BytesAt;

// One element of the sample file: where it lies and what it is in.
struct Part {
    std::size_t at = 0;
    std::uint32_t length = 0;
    std::size_t next = 0;  // the length of the element after it in its parent, 0 for none
    std::string path;      // item index and tags from the item down
};

// The elements whose lengths the table damages: every item, every
// container and the first and last leaf of each; of repeated containers (a
// sequence's frames, a list's areas) the first, one in the middle and the
// last, the inner ones entered only in the first.
void Collect(const std::string& file, std::size_t from, std::size_t end, const std::string& path,
             std::vector<Part>& out)
{
    const std::vector<std::size_t> children = ProjectBytes::ChildOffsets(file, from, end);
    std::map<std::uint32_t, int> seen, count;
    for (std::size_t c : children) ++count[TagGetId(At(file, c))];
    for (std::size_t i = 0; i < children.size(); ++i) {
        const std::size_t at = children[i];
        const std::uint32_t tag = TagGetId(At(file, at)), length = TagGetLength(At(file, at));
        const int index = seen[tag]++, of = count[tag];
        const bool container = TagIsContainer(tag);
        const bool leafKept = i == 0 || i + 1 == children.size();
        const bool repeatKept = of == 1 || index == 0 || index == of / 2 || index + 1 == of;
        if (container ? !repeatKept : !leafKept) continue;
        Part e;
        e.at = at;
        e.length = length;
        e.next = i + 1 < children.size() ? TagGetLength(At(file, children[i + 1])) : 0;
        e.path = path + "/" + TagName(tag) + (of > 1 ? "[" + std::to_string(index) + "]" : "");
        out.push_back(e);
        if (container && index == 0) Collect(file, at + 8, at + length, e.path, out);
    }
}

struct Message {
    int framesPutBack = 0, itemsPutBack = 0, framesLost = 0, itemsLost = 0, other = 0;
    bool nothingLost = false, cut = false, shown = false;
    std::string text;
};

}  // namespace

class DamageShapesTest : public testing::Test, public ProjectBytes {
protected:
    void SetUp() override
    {
        LanguageList.Clear();
        LoadEnglishLanguage();
    }
    void TearDown() override { LanguageList.Clear(); }

    Message Parse(const std::string& box) const
    {
        Message m;
        m.shown = true;
        m.text = box;
        std::size_t line = box.find('\n');
        while (line != std::string::npos) {
            const std::size_t next = box.find('\n', line + 1);
            const std::string l = box.substr(line + 1, next == std::string::npos ? std::string::npos : next - line - 1);
            auto value = [&](int id, int& to) {
                const std::string t = LanguageText(id);
                if (l.rfind(t, 0) == 0) to = std::stoi(l.substr(t.size()));
            };
            value(9920689, m.framesPutBack);
            value(9920699, m.itemsPutBack);
            value(9920709, m.framesLost);
            value(9920719, m.itemsLost);
            value(9920729, m.other);
            if (l == LanguageText(9920739)) m.nothingLost = true;
            if (l == LanguageText(9920749)) m.cut = true;
            line = next;
        }
        return m;
    }

    ScriptedUi ui;
    TempDir dir;
};

TEST_F(DamageShapesTest, EveryLengthOfEveryKindDamagedAndTheFileCutAnywhere)
{
    VProjectDocument made;
    SampleProject::MakeDocument("list.txt", made);
    ASSERT_TRUE(made.Save(dir.File("made.vpr")));
    const std::string sound = FileBytes(dir.File("made.vpr"));

    // The items and frames of the sound file.
    std::vector<ItemPlace> items;
    {
        VProjectDocument document;
        ASSERT_TRUE(document.Load(dir.File("made.vpr")).Ok);
        items = ItemPlaces(document, sound);
        ASSERT_FALSE(items.empty());
        ASSERT_EQ(items.back().end, sound.size());
    }
    std::vector<Part> elements;
    for (std::size_t i = 0; i < items.size(); ++i) {
        std::vector<Part> one;
        Collect(sound, items[i].at, items[i].end, "", one);
        ASSERT_FALSE(one.empty());
        for (Part& e : one) {
            e.path = std::to_string(i) + e.path.substr(std::string("/RECORD").size());
            if (e.at == items[i].at) {
                e.path = std::to_string(i) + ":RECORD";
                e.next = i + 1 < items.size() ? items[i + 1].end - items[i + 1].at : 0;
            }
            elements.push_back(e);
        }
    }

    auto part = [&](const std::string& path) {
        for (const Part& e : elements)
            if (e.path == path) return e;
        ADD_FAILURE() << "no " << path;
        return Part{};
    };
    struct Patch {
        std::size_t at;  // the element whose length is patched
        std::uint32_t length;
    };
    struct Case {
        std::string name;
        std::vector<Patch> patches;
        std::size_t cut = 0;      // the file's length when it is cut
        bool pastTheEnd = false;  // an item's length runs past the end of the file
    };
    std::vector<Case> cases;
    for (const Part& e : elements) {
        std::vector<std::pair<std::string, std::uint32_t>> lengths = {{"0", 0}, {"9", 9}};
        if (TagIsContainer(TagGetId(At(sound, e.at)))) {
            // Short by its last child.
            std::size_t last = 0;
            for (const byte* c = TagFirstChild(At(sound, e.at)); c; c = TagNextChild(At(sound, e.at), c))
                last = TagGetLength(c);
            if (last) lengths.push_back({"short by one child", std::uint32_t(e.length - last)});
        } else if (e.length >= 12) {
            lengths.push_back({"short by one word", e.length - 4});
        }
        if (e.next) lengths.push_back({"over the next", std::uint32_t(e.length + e.next)});
        lengths.push_back({"past the end", std::uint32_t(sound.size() - e.at + 64)});
        for (const auto& [what, length] : lengths)
            cases.push_back({e.path + " " + what,
                             {{e.at, length}},
                             0,
                             e.path.find(":RECORD") != std::string::npos && what == "past the end"});
    }
    // Two lengths damaged: a record ending inside a frame whose own length is
    // damaged too, a frame list's length and another part's.
    {
        const Part record = part("3:RECORD"), list = part("3/FRAMESLIST"), frame = part("3/FRAMESLIST/FRAME[18]");
        const std::uint32_t intoFrame = std::uint32_t(frame.at + frame.length / 2 - record.at);
        for (std::uint32_t length :
             {0u, 9u, frame.length - 100, frame.length + frame.length, std::uint32_t(sound.size())})
            cases.push_back({"record short into frame 18 of length " + std::to_string(length),
                             {{record.at, intoFrame}, {frame.at, length}}});
        for (const char* other : {"3/RECORDINFO", "3/RECORDINFO/RI_PARAMS", "3/CALIB", "3/CALIB/CALIBINFO/CI_RANGE",
                                  "3/CALIB/CALIBDATA", "3/VIEWPARAMS", "3/AREASLIST/AREA[0]"}) {
            const Part o = part(other);
            for (std::uint32_t length : {0u, 9u}) {
                cases.push_back({std::string("list of 0 and ") + other + " " + std::to_string(length),
                                 {{list.at, 0}, {o.at, length}}});
                cases.push_back({std::string("record short into frame 18 and ") + other + " " + std::to_string(length),
                                 {{record.at, intoFrame}, {o.at, length}}});
            }
        }
    }
    std::vector<std::size_t> cuts;
    for (const ItemPlace& item : items) {
        for (std::size_t d : {std::size_t(3), std::size_t(8), std::size_t(40)}) cuts.push_back(item.at + d);
        cuts.push_back((item.at + item.end) / 2);
        cuts.push_back(item.end - 1);
        for (std::size_t f = 0; f < item.frameBytes.size(); f += 7) {
            cuts.push_back(item.frameBytes[f].first + 4);
            cuts.push_back(item.frameBytes[f].first + 300);
            cuts.push_back((item.frameBytes[f].first + item.frameBytes[f].second) / 2);
        }
    }
    for (std::size_t c : cuts)
        if (c < sound.size()) cases.push_back({"cut at " + std::to_string(c), {}, c});
    // 97 elements, 532 cases.
    ASSERT_GT(cases.size(), 500u);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool cut = c.cut != 0;
        std::string bytes = cut ? sound.substr(0, c.cut) : sound;
        std::size_t damageAt = c.cut;
        for (const Patch& p : c.patches) {
            TagStoreU32(reinterpret_cast<byte*>(bytes.data()) + p.at + 4, p.length);
            damageAt = damageAt ? std::min(damageAt, p.at) : p.at;
        }
        dir.Write("damaged.vpr", bytes);
        ui.boxes.clear();
        VProjectDocument document;
        const VProjectLoadResult result = document.Load(dir.File("damaged.vpr"));
        std::vector<std::string> faults;
        Message m;
        if (result.Ok && !ui.boxes.empty()) m = Parse(ui.boxes.back().text);
        if (ui.boxes.size() > 1) faults.push_back("boxes " + std::to_string(ui.boxes.size()));
        // Items kept, matched in order to the sound file's.
        int framesMissing = 0;
        std::vector<bool> itemKept(items.size(), false);
        bool firstRoot = true;
        for (VProjectItem* i = document.First(); i; i = VProjectDocument::Next(i)) {
            const std::string name = i->Record()->Info.Name.Text();
            if (result.Renamed && firstRoot && i->Type() == rtProject) {
                firstRoot = false;
                continue;
            }
            firstRoot = false;
            // A damaged level may move an item in the tree; a thermogram
            // rebuilt from its frames has a name that says so.
            const bool recovered = name == LanguageText(RecoveredThermogramNameText());
            std::size_t k = 0;
            while (k < items.size() &&
                   (itemKept[k] || items[k].type != i->Type() || (!recovered && items[k].name != name)))
                ++k;
            if (k == items.size()) {
                faults.push_back("invented item " + name);
                continue;
            }
            itemKept[k] = true;
            if (auto* q = dynamic_cast<const VQuirnRecord*>(i->Record())) {
                std::size_t f = 0;
                std::vector<bool> frameKept(items[k].frames.size(), false);
                for (int j = 0; j < q->Frames.GetCount(); ++j) {
                    while (f < items[k].frames.size() && items[k].frames[f] != q->Frames.GetFrame(j)->Samples) ++f;
                    if (f == items[k].frames.size()) {
                        faults.push_back("invented frame " + std::to_string(j) + " of " + name);
                        break;
                    }
                    frameKept[f++] = true;
                }
                for (std::size_t j = 0; j < frameKept.size(); ++j) {
                    if (frameKept[j]) continue;
                    // Those the cut took away whole go without a word of
                    // their own; one it cut inside its header is lost.
                    if (!cut || items[k].frameBytes[j].first < c.cut) ++framesMissing;
                    if (items[k].frameBytes[j].second <= damageAt)
                        faults.push_back("lost frame " + std::to_string(j) + " of " + name + " before the damage");
                }
            }
        }
        int itemsMissing = 0, itemsMissingBeforeCut = 0;
        for (std::size_t k = 0; k < items.size(); ++k) {
            if (itemKept[k]) continue;
            ++itemsMissing;
            if (!cut || items[k].at < c.cut) ++itemsMissingBeforeCut;
            if (items[k].end <= damageAt) faults.push_back("lost item " + items[k].name + " before the damage");
        }
        // The message, of a load that kept something (one that kept nothing
        // says so in a box of its own).
        if (result.Ok && m.framesLost != framesMissing)
            faults.push_back("frames lost " + std::to_string(framesMissing) + ", said " + std::to_string(m.framesLost));
        if (result.Ok && m.itemsLost != itemsMissingBeforeCut)
            faults.push_back("items lost " + std::to_string(itemsMissing) + ", said " + std::to_string(m.itemsLost));
        // An item's length past the end of the file may be taken for a cut.
        if (m.cut != (m.shown && (cut || c.pastTheEnd)) && !(c.pastTheEnd && !m.cut))
            faults.push_back(m.cut ? "said cut" : "cut not said");
        if (!cut && m.other > 1) faults.push_back("other parts " + std::to_string(m.other));
        if (!cut && (!m.shown || m.nothingLost)) {
            // Nothing lost: the file as it was.
            if (!document.Save(dir.File("saved.vpr")) || FileBytes(dir.File("saved.vpr")) != sound)
                faults.push_back(m.shown ? "said nothing lost but saves otherwise" : "no message but saves otherwise");
        }
        std::string all;
        for (const std::string& f : faults) all += f + "; ";
        EXPECT_TRUE(faults.empty()) << all << "the message: " << m.text;
    }
}
