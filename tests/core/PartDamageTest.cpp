// Damage inside the parts of the sample project's items: one flipped bit in
// a part's tag, or a damaged length, is told by item and part whenever it
// costs the project anything, and the project is then marked modified.
#include <gtest/gtest.h>

#include <cfloat>
#include <functional>

#include "core/project/ProjectDocument.h"
#include "core/project/RecoveredThermogram.h"
#include "core/records/QuirnRecord.h"
#include "core/records/TextRecords.h"
#include "core/tags/Tags.h"
#include "core/text/LanguageList.h"
#include "tests/support/EnglishLanguage.h"
#include "tests/support/ProjectBytes.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempDir.h"
#include "tools/SampleProject.h"

namespace {

constexpr auto At = &ProjectBytes::BytesAt;

struct Spot {
    std::size_t item = 0;  // index in file order
    std::size_t at = 0;
    std::string path;
};

// Every element below an item's RECORD but the frames (their own damage is
// the frame salvage's).
void Collect(const std::string& file, std::size_t item, std::size_t parent, const std::string& path,
             std::vector<Spot>& out)
{
    const byte* p = At(file, parent);
    for (const byte* c = TagFirstChild(p); c; c = TagNextChild(p, c)) {
        const std::size_t at = std::size_t(c - At(file, 0));
        const std::string here = path + "/" + TagName(TagGetId(c));
        out.push_back({item, at, here});
        if (TagIsContainer(TagGetId(c)) && TagGetId(c) != Tag::FRAMESLIST) Collect(file, item, at, here, out);
    }
}

}  // namespace

class PartDamageTest : public testing::Test, public ProjectBytes {
protected:
    void SetUp() override
    {
        LanguageList.Clear();
        LoadEnglishLanguage();
        VProjectDocument made;
        SampleProject::MakeDocument("list.txt", made);
        ASSERT_TRUE(made.Save(dir.File("made.vpr")));
        // Without the sequence, whose parts are those of the still image
        // but for its many frames: each case then loads in a moment.
        const std::string whole = FileBytes(dir.File("made.vpr"));
        sound = whole.substr(0, 8);
        for (std::size_t at = 8, i = 0; at < whole.size(); ++i) {
            const std::size_t length = TagGetLength(At(whole, at));
            if (i != std::size_t(SequenceItem)) sound += whole.substr(at, length);
            at += length;
        }
        dir.Write("sound.vpr", sound);
        VProjectDocument document;
        ASSERT_TRUE(document.Load(dir.File("sound.vpr")).Ok);
        ASSERT_TRUE(ui.boxes.empty());
        for (VProjectItem* i = document.First(); i; i = VProjectDocument::Next(i))
            names.push_back(i->Record()->Info.Name.Text());
        std::size_t at = 8;
        for (std::size_t i = 0; at < sound.size(); ++i) {
            Collect(sound, i, at, std::to_string(i), elements);
            at += TagGetLength(At(sound, at));
        }
        ASSERT_EQ(at, sound.size());
    }
    void TearDown() override { LanguageList.Clear(); }

    const Spot& Find(const std::string& path) const
    {
        for (const Spot& e : elements)
            if (e.path == path) return e;
        ADD_FAILURE() << "no " << path;
        return elements.front();
    }

    // How the message names the item in file position `item`: by its name,
    // by its position when the damage took the name, or as a thermogram
    // rebuilt from its frames.
    std::vector<std::string> Labels(std::size_t item) const
    {
        return {"\"" + names[item] + "\": ", LanguageText(9924009) + std::to_string(item + 1) + ": ",
                "\"" + LanguageText(RecoveredThermogramNameText()) + "\": "};
    }

    struct Outcome {
        VProjectLoadResult result;
        std::string box;  // empty for none
        bool savesSame = false;
        std::unique_ptr<VProjectDocument> document;
    };
    Outcome Load(const std::function<void(std::string&)>& damage)
    {
        std::string bytes = sound;
        damage(bytes);
        dir.Write("damaged.vpr", bytes);
        ui.boxes.clear();
        Outcome o;
        o.document = std::make_unique<VProjectDocument>();
        o.result = o.document->Load(dir.File("damaged.vpr"));
        EXPECT_LE(ui.boxes.size(), 1u);
        if (!ui.boxes.empty()) o.box = ui.boxes.back().text;
        o.savesSame = o.document->Save(dir.File("saved.vpr")) && FileBytes(dir.File("saved.vpr")) == sound;
        return o;
    }
    static void FlipTagBit(std::string& bytes, std::size_t at, int bit)
    {
        byte* e = reinterpret_cast<byte*>(bytes.data()) + at;
        TagStoreU32(e, TagGetId(e) ^ (1u << bit));
    }
    static void SetLength(std::string& bytes, std::size_t at, std::uint32_t length)
    {
        TagStoreU32(reinterpret_cast<byte*>(bytes.data()) + at + 4, length);
    }

    static constexpr int SequenceItem = 3;
    ScriptedUi ui;
    TempDir dir;
    std::string sound;
    std::vector<std::string> names;
    std::vector<Spot> elements;
};

// Every part of every item: its tag with one bit flipped, its length one
// bit off either way. Whatever the load cannot give back whole is told in
// the one message, on a line of the item's own, and the project is
// modified; a load that gives everything back saves the file as it was.
TEST_F(PartDamageTest, EveryPartOfEveryItemDamagedIsToldByItemAndPart)
{
    struct Case {
        std::string name;
        std::size_t item;
        std::function<void(std::string&)> damage;
    };
    std::vector<Case> cases;
    for (const Spot& e : elements) {
        const std::uint32_t length = TagGetLength(At(sound, e.at));
        const std::size_t at = e.at;
        cases.push_back({e.path + " tag bit 0", e.item, [at](std::string& b) { FlipTagBit(b, at, 0); }});
        cases.push_back({e.path + " tag bit 13", e.item, [at](std::string& b) { FlipTagBit(b, at, 13); }});
        for (std::uint32_t bit : {2u, 6u})
            cases.push_back({e.path + " length bit " + std::to_string(bit), e.item,
                             [at, length, bit](std::string& b) { SetLength(b, at, length ^ (1u << bit)); }});
    }
    ASSERT_GT(cases.size(), 400u);
    int silent = 0, unnamed = 0, itemsLost = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = Load(c.damage);
        if (o.savesSame && o.box.empty()) continue;
        bool named = false;
        for (const std::string& label : Labels(c.item)) named = named || o.box.find("\n" + label) != std::string::npos;
        // An item that cannot be read at all (its kind or its information
        // lost) is told among the items lost.
        // (The root's loss leaves its items under a new one.)
        const bool lost = o.box.find("\n" + LanguageText(9920719) + "1") != std::string::npos;
        if (o.box.empty() || !o.result.Modified)
            ++silent;
        else if (lost)
            ++itemsLost;
        else if (!named && !o.savesSame)
            ++unnamed;
        EXPECT_FALSE(o.box.empty()) << "no message, yet the save loses what the file held";
        EXPECT_TRUE(o.result.Modified);
        if (!o.savesSame) {
            EXPECT_TRUE(named || lost) << o.box;
        }
    }
    std::printf("%zu cases: %d silent, %d told without the item, %d items lost whole\n", cases.size(), silent, unnamed,
                itemsLost);
}

// What the damaged part costs, case by case: the message's line on it, and
// the item as it stands afterwards.
TEST_F(PartDamageTest, EachPartKindLosesOnlyItselfAndSaysWhatTheUserSees)
{
    const auto line = [](const std::string& label, int part, int what, int effect) {
        return "\n" + label + ": " + LanguageText(part) + " " + LanguageText(what) +
               (effect ? " " + LanguageText(effect) : "");
    };
    const std::string still = "\"" + names[2] + "\"";
    struct Case {
        std::string path;
        bool tag;  // the tag's bits in `flip` flipped, else the length changed by `by`
        std::string line;
        std::function<void(const VProjectDocument&)> check;
        std::int64_t by = -4;
        std::uint32_t flip = 1;
    };
    const auto stillRecord = [](const VProjectDocument& d) {
        return dynamic_cast<const VQuirnRecord*>(VProjectDocument::Next(VProjectDocument::Next(d.First()))->Record());
    };
    const auto noTemperatures = [&](const VProjectDocument& d) {
        const VQuirnRecord* r = stillRecord(d);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->Frames.GetCount(), 1) << "the frame stays";
        EXPECT_EQ(r->Calib.TMax, FLT_MAX) << "no calibration is made up";
    };
    const std::vector<Case> cases = {
        {"2/CALIB", true, line(still, 9924029, 9924229, 9924219), noTemperatures},
        {"2/CALIB/CALIBINFO", true, line(still, 9924029, 9924229, 9924219), noTemperatures},
        {"2/CALIB/CALIBDATA", true, line(still, 9924029, 9924229, 9924219), noTemperatures},
        {"2/CALIB/CALIBDATA", false, line(still, 9924029, 9924229, 9924219), noTemperatures},
        {"2/FOTO", true, line(still, 9924039, 9924229, 9924289), nullptr},
        {"2/FOTO/FOTOINFO", true, line(still, 9924039, 9924229, 9924289), nullptr},
        {"2/AREASLIST", true, line(still, 9924059, 9924229, 0),
         [&](const VProjectDocument& d) { EXPECT_EQ(stillRecord(d)->Areas.Count, 0); }},
        {"4/RICHTEXT/RICHTEXTINFO/RTI_DATASIZE", true, line("\"" + names[4] + "\"", 9924179, 9924239, 9924279),
         nullptr},
        // A needed part whose length runs past its parent costs itself only.
        {"4/RICHTEXT/RICHTEXTDATA", false, line("\"" + names[4] + "\"", 9924169, 9924229, 0), nullptr, 64},
        {"5/LINK/LNK_FILENAME", true, line("\"" + names[5] + "\"", 9924189, 9924229, 9924269), nullptr},
        {"3/RECORDINFO/RI_NAME", true, line(LanguageText(9924009) + "4", 9924099, 9924229, 9924249), nullptr},
        {"1/RECORDINFO/RI_PARAMS", true, line("\"" + names[1] + "\"", 9924109, 9924229, 0), nullptr},
        // A name cut short is shown as far as it was read, and said so.
        {"1/RECORDINFO/RI_NAME", false, line("\"Boiler r\"", 9924099, 9924409, 9924399), nullptr,
         16 - std::int64_t(8 + 256)},
        // The ambient temperature's tag flipped into the atmosphere's: both
        // values are told, each with what it changes.
        {"2/MEASUREPARAMS/MP_TAMB", true, line(still, 9924329, 9924229, 9924379), nullptr, -4,
         Tag::MP_TAMB ^ Tag::MP_TATM},
        {"2/MEASUREPARAMS/MP_TAMB", true, line(still, 9924339, 9924229, 9924379), nullptr, -4,
         Tag::MP_TAMB ^ Tag::MP_TATM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + (c.tag ? " tag" : " length"));
        const std::size_t at = Find(c.path).at;
        const std::uint32_t length = TagGetLength(At(sound, at));
        const Outcome o = Load([&](std::string& b) {
            if (c.tag)
                TagStoreU32(reinterpret_cast<byte*>(b.data()) + at, TagGetId(At(sound, at)) ^ c.flip);
            else
                SetLength(b, at, std::uint32_t(length + c.by));
        });
        EXPECT_TRUE(o.result.Modified);
        EXPECT_NE(o.box.find(c.line), std::string::npos) << o.box;
        // Every item stays.
        std::size_t items = 0;
        for (VProjectItem* i = o.document->First(); i; i = VProjectDocument::Next(i)) ++items;
        EXPECT_EQ(items, names.size());
        if (c.check) c.check(*o.document);
    }
    // The rich text's size, mended from its data, loses nothing: the file
    // saved is the file as it was.
    const Outcome mended = Load([&](std::string& b) { FlipTagBit(b, Find("4/RICHTEXT/RICHTEXTINFO/RTI_DATASIZE").at, 0); });
    EXPECT_TRUE(mended.savesSame);
    EXPECT_NE(mended.box.find(LanguageText(9920739)), std::string::npos) << "nothing lost: " << mended.box;
}
