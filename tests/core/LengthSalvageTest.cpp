// One length field of the sample project damaged at a time, over every
// element it holds: each set to the small values, a little shorter and
// longer, to every child boundary around it and past the end of the file.
// Damage to one length loses at most the element whose length it is: every
// item and every frame whose own bytes are whole comes back, and the
// message's counts are what was lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/project/ProjectDocument.h"
#include "core/records/QuirnRecord.h"
#include "core/tags/Tags.h"
#include "core/text/LanguageList.h"
#include "tests/support/CroppedSample.h"
#include "tests/support/ProjectBytes.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempDir.h"
#include "tools/SampleProject.h"

namespace {

constexpr auto At = &ProjectBytes::BytesAt;

// An element whose length is damaged, with the boundaries of the children
// of its parent and of its own.
struct LengthField {
    std::size_t at = 0;
    std::uint32_t length = 0;
    std::vector<std::size_t> boundaries;
    bool inFrame = false;
};

bool IsContainer(const std::string& file, std::size_t at)
{
    return TagIsContainer(TagGetId(At(file, at))) && TagGetLength(At(file, at)) > 16;
}

constexpr auto Children = &ProjectBytes::ChildOffsets;

// Every element from `from` to `end`; of the sequence's frames, those
// between the first, the middle and the last have only their own length
// damaged: their parts are laid out as those of the three.
void Collect(const std::string& file, std::size_t from, std::size_t end, bool inFrame, std::vector<LengthField>& out)
{
    const std::vector<std::size_t> children = Children(file, from, end);
    std::vector<std::size_t> around(children);
    around.push_back(end);
    int frame = 0;
    const int frames = int(std::count_if(children.begin(), children.end(),
                                         [&](std::size_t c) { return TagGetId(At(file, c)) == Tag::FRAME; }));
    for (std::size_t c : children) {
        LengthField e;
        e.at = c;
        e.length = TagGetLength(At(file, c));
        e.boundaries = around;
        e.inFrame = inFrame || TagGetId(At(file, c)) == Tag::FRAME;
        bool enter = IsContainer(file, c);
        if (TagGetId(At(file, c)) == Tag::FRAME) {
            enter = frame == 0 || frame == frames / 2 || frame + 1 == frames;
            ++frame;
        }
        if (IsContainer(file, c))
            for (std::size_t own : Children(file, c + 8, c + e.length)) e.boundaries.push_back(own);
        out.push_back(e);
        if (enter) Collect(file, c + 8, c + e.length, e.inFrame, out);
    }
}

void Crop(VFrame& frame)
{
    const TRect window(SampleProject::ObjectCentreX - 8, SampleProject::ObjectCentreY - 6,
                       SampleProject::ObjectCentreX + 8, SampleProject::ObjectCentreY + 6);
    ASSERT_EQ(frame.GetWindow(), TRect(0, 0, frame.Width, frame.Height));
    VSamplePlane samples;
    for (int y = window.top; y < window.bottom; ++y)
        for (int x = window.left; x < window.right; ++x) samples.push_back(frame.Samples[std::size_t(y * frame.Width + x)]);
    frame.Left = window.left;
    frame.Top = window.top;
    frame.Right = window.right;
    frame.Bottom = window.bottom;
    frame.Samples = samples;
    frame.RefSamples.clear();
}

void Crop(VFoto& foto)
{
    if (foto.Data.empty()) return;
    const std::size_t pixel = foto.Data.size() / std::size_t(foto.Width * foto.Height), width = 8, height = 6;
    std::vector<std::uint8_t> data;
    for (std::size_t y = 0; y < height; ++y) {
        const auto row = foto.Data.begin() + std::ptrdiff_t(y * std::size_t(foto.Width) * pixel);
        data.insert(data.end(), row, row + std::ptrdiff_t(width * pixel));
    }
    foto.Data = data;
    foto.Width = int(width);
    foto.Height = int(height);
}

struct Message {
    int framesLost = 0, itemsLost = 0;
    std::string text;
};

Message Parse(const std::string& box)
{
    Message m;
    m.text = box;
    for (std::size_t line = box.find('\n'); line != std::string::npos;) {
        const std::size_t next = box.find('\n', line + 1);
        const std::string l = box.substr(line + 1, next == std::string::npos ? std::string::npos : next - line - 1);
        for (auto [id, to] : {std::pair{9920709, &m.framesLost}, std::pair{9920719, &m.itemsLost}}) {
            const std::string t = LanguageText(id);
            if (l.rfind(t, 0) == 0) *to = std::stoi(l.substr(t.size()));
        }
        line = next;
    }
    return m;
}

}  // namespace

class LengthSalvageTest : public testing::Test, public ProjectBytes {
protected:
    void SetUp() override
    {
        VProjectDocument made;
        MakeCroppedSample(made, Crop, Crop);
        ASSERT_TRUE(made.Save(dir.File("made.vpr")));
        sound = FileBytes(dir.File("made.vpr"));
        VProjectDocument document;
        ASSERT_TRUE(document.Load(dir.File("made.vpr")).Ok);
        items = ItemPlaces(document, sound);
        ASSERT_FALSE(items.empty());
        ASSERT_EQ(items.back().end, sound.size());
        // Frames are told apart by their samples.
        for (const ItemPlace& item : items)
            for (std::size_t f = 1; f < item.frames.size(); ++f) ASSERT_NE(item.frames[f], item.frames[f - 1]);
    }
    void TearDown() override { LanguageList.Clear(); }

    // Loads `bytes`, a copy of the first `itemCount` items of the sample with
    // the length at `field` damaged; every fault found, in a line.
    std::string Check(const std::string& bytes, std::size_t field, std::size_t itemCount, bool recordOfItsOwn)
    {
        dir.Write("damaged.vpr", bytes);
        ui.boxes.clear();
        VProjectDocument document;
        const VProjectLoadResult result = document.Load(dir.File("damaged.vpr"));
        std::string faults;
        if (!result.Ok) return "not loaded";
        // Damage inside a part is told by the part's reader; here, only
        // what was lost.
        if (ui.boxes.size() > 1) faults += "boxes " + std::to_string(ui.boxes.size()) + "; ";
        const Message m = ui.boxes.empty() ? Message{} : Parse(ui.boxes.back().text);
        // Items are matched by kind and name, then those whose name the
        // damage took by kind, in order.
        std::vector<const VProjectItem*> loaded;
        for (VProjectItem* i = document.First(); i; i = VProjectDocument::Next(i))
            if (i != document.First() || !result.Renamed || i->Type() != rtProject) loaded.push_back(i);
        std::vector<bool> kept(itemCount, false);
        std::vector<int> match(loaded.size(), -1);
        for (bool byName : {true, false})
            for (std::size_t l = 0; l < loaded.size(); ++l) {
                if (match[l] >= 0) continue;
                std::size_t k = 0;
                while (k < itemCount && (kept[k] || items[k].type != loaded[l]->Type() ||
                                         (byName && items[k].name != loaded[l]->Record()->Info.Name.Text())))
                    ++k;
                if (k == itemCount) continue;
                kept[k] = true;
                match[l] = int(k);
            }
        int framesMissing = 0;
        for (std::size_t l = 0; l < loaded.size(); ++l) {
            const std::string name = loaded[l]->Record()->Info.Name.Text();
            if (match[l] < 0) {
                faults += "invented item " + name + "; ";
                continue;
            }
            const std::size_t k = std::size_t(match[l]);
            auto* q = dynamic_cast<const VQuirnRecord*>(loaded[l]->Record());
            if (!q) continue;
            std::vector<bool> frameKept(items[k].frames.size(), false);
            std::size_t f = 0;
            for (int j = 0; j < q->Frames.GetCount(); ++j) {
                while (f < items[k].frames.size() && items[k].frames[f] != q->Frames.GetFrame(j)->Samples) ++f;
                if (f == items[k].frames.size()) {
                    faults += "invented frame " + std::to_string(j) + " of " + name + "; ";
                    break;
                }
                frameKept[f++] = true;
            }
            for (std::size_t j = 0; j < frameKept.size(); ++j) {
                if (frameKept[j]) continue;
                ++framesMissing;
                const auto [from, to] = items[k].frameBytes[j];
                if (field < from || field >= to) faults += "lost whole frame " + std::to_string(j) + " of " + name + "; ";
            }
        }
        int itemsMissing = 0;
        for (std::size_t k = 0; k < itemCount; ++k) {
            if (kept[k]) continue;
            ++itemsMissing;
            // An item may go with the damage to its parts' lengths, never
            // for that of its own length or its frames'.
            if (field < items[k].at || field >= items[k].end || recordOfItsOwn)
                faults += "lost item " + items[k].name + "; ";
        }
        if (m.framesLost != framesMissing)
            faults += "frames lost " + std::to_string(framesMissing) + ", said " + std::to_string(m.framesLost) + "; ";
        if (m.itemsLost != itemsMissing)
            faults += "items lost " + std::to_string(itemsMissing) + ", said " + std::to_string(m.itemsLost) + "; ";
        if (!faults.empty()) faults += "the message: " + m.text;
        return faults;
    }

    ScriptedUi ui;
    TempDir dir;
    std::string sound;
    std::vector<ItemPlace> items;
};

TEST_F(LengthSalvageTest, OneDamagedLengthLosesAtMostItsElement)
{
    std::vector<LengthField> elements;
    Collect(sound, 8, sound.size(), false, elements);
    std::size_t cases = 0;
    for (const LengthField& e : elements) {
        std::set<std::uint32_t> lengths;
        for (std::uint32_t n = 0; n <= 16; ++n) lengths.insert(n);
        for (int d : {1, 8, 9}) {
            lengths.insert(e.length - std::uint32_t(d));
            lengths.insert(e.length + std::uint32_t(d));
        }
        for (std::size_t b : e.boundaries)
            if (b > e.at) lengths.insert(std::uint32_t(b - e.at));
        lengths.insert(std::uint32_t(sound.size() - e.at + 8));
        lengths.erase(e.length);
        const bool record = TagGetId(At(sound, e.at)) == Tag::RECORD;
        const bool list = TagGetId(At(sound, e.at)) == Tag::FRAMESLIST;
        for (std::uint32_t length : lengths) {
            std::string bytes = sound;
            TagStoreU32(reinterpret_cast<byte*>(bytes.data()) + e.at + 4, length);
            const std::string faults = Check(bytes, e.at + 4, items.size(), record || list || e.inFrame);
            ++cases;
            EXPECT_EQ(faults, "") << TagName(TagGetId(At(sound, e.at))) << " at " << e.at << " of length "
                                  << e.length << " set to " << length;
        }
    }
    std::cout << elements.size() << " elements, " << cases << " cases\n";
}

TEST_F(LengthSalvageTest, ThermogramLastInTheFileEndingInsideAFrame)
{
    // The sample up to its sequence: the sequence's last frame ends the file.
    std::size_t sequence = 0;
    while (sequence < items.size() && items[sequence].frames.size() < 2) ++sequence;
    ASSERT_LT(sequence, items.size());
    const ItemPlace& item = items[sequence];
    const std::string file = sound.substr(0, item.end);
    for (std::size_t f : {std::size_t(0), item.frameBytes.size() / 2, item.frameBytes.size() - 1}) {
        const auto [from, to] = item.frameBytes[f];
        for (std::size_t end : {from + 1, from + 8, (from + to) / 2, to - 1}) {
            std::string bytes = file;
            TagStoreU32(reinterpret_cast<byte*>(bytes.data()) + item.at + 4, std::uint32_t(end - item.at));
            EXPECT_EQ(Check(bytes, item.at + 4, sequence + 1, true), "")
                << "record ending " << end - from << " bytes into frame " << f;
        }
    }
}
