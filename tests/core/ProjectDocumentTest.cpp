// The project document without a window: the file read into the tree and
// written back, the level rules, damaged files, atomic saves, camera data
// files, and the tree operations a window goes through.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

#include "core/project/CameraFile.h"
#include "core/project/ItemDisposal.h"
#include "core/project/ProjectDocument.h"
#include "core/records/FileLinkRecord.h"
#include "core/records/QuirnRecord.h"
#include "core/tags/Tags.h"
#include "core/text/LanguageList.h"
#include "platform/base/Files.h"
#include "tests/support/EnglishLanguage.h"
#include "tests/support/ProjectBytes.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempDir.h"
#include "tools/DamagedProjects.h"
#include "tools/SampleProject.h"

using Shape = std::vector<std::string>;

namespace {

// Gives the digest in lower-case hex, high half of each byte first, which is the form of
// kSampleSha256.
std::string Sha256(const std::string& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // ASSERT_EQ returns without a value and so cannot be used in a function that returns a string;
    // EXPECT_EQ can.
    EXPECT_EQ(EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr), 1);
    static const char hex[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < size; ++i) text += {hex[digest[i] >> 4], hex[digest[i] & 15]};
    return text;
}

// Takes a fixed number of bytes, then refuses more: a disk that fills up.
class FullDiskStream : public TStream {
public:
    // Takes over the inner stream. room is the number of bytes that may still be written through
    // this object.
    FullDiskStream(std::unique_ptr<TStream> inner, std::int64_t room) : inner_(std::move(inner)), room_(room) {}
    int Read(void* buffer, int count) override { return inner_->Read(buffer, count); }
    int Write(const void* buffer, int count) override
    {
        // A write that does not fit is shortened: with room for 8 bytes, a write of 100 passes on
        // 8 and reports 8, and the next one reports 0. The caller can learn of the full disk only
        // from these counts, since nothing is thrown here.
        int n = int(std::min<std::int64_t>(count, room_));
        if (n <= 0) return 0;
        room_ -= n;
        return inner_->Write(buffer, n);
    }
    // Seeking back gives no room back, so bytes written twice count twice.
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override { return inner_->Seek(offset, origin); }

private:
    std::unique_ptr<TStream> inner_;
    std::int64_t room_;
};

// The names are sorted because directory_iterator promises no order. Two lists taken before and
// after a save can then be compared directly, which shows a temporary file left behind.
std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// googletest makes a new fixture object for each test, so the recorded boxes and the folder start
// empty each time. The language list is shared by the whole program instead, and has to be set up
// and emptied by hand.
class ProjectDocumentTest : public testing::Test, public ProjectBytes {
protected:
    void SetUp() override
    {
        // The English texts, so that boxes can be told apart.
        LanguageList.Clear();
        LoadEnglishLanguage();
    }
    // Later tests in the same program must not find the English texts just because this fixture
    // ran before them.
    void TearDown() override { LanguageList.Clear(); }

    // The tree as "level:type:name" lines in pre-order.
    static Shape TreeShape(const VProjectDocument& document)
    {
        Shape shape;
        // First and Next walk the whole tree with each parent ahead of its children, so the level
        // in each line is enough to tell the structure. The type is printed as a number, 128 for a
        // folder and 32 for a plain text.
        for (VProjectItem* i = document.First(); i; i = VProjectDocument::Next(i))
            shape.push_back(std::to_string(i->Level()) + ":" + std::to_string(i->Type()) + ":" +
                            i->Record()->Info.Name.Text());
        return shape;
    }

    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& b : ui.boxes) texts.push_back(b.text);
        return texts;
    }

    // What is recorded here adds up over a test, so the tests clear boxes and progress before a
    // step whose messages they check.
    ScriptedUi ui;
    TempDir dir;
};

// The sample maker wrote these bytes before it wrote through the document
// ("quirn_sample_project sample.vpr", so the link names a file beside the
// project without a folder).
constexpr std::int64_t kSampleSize = 8526800;
// Size and hash pin the file format. A change in how any record of the sample is written fails
// here even when loading and saving still agree with each other.
constexpr const char* kSampleSha256 = "538639b8c8cfa3aa33dae03c44b4df92180d91f061f1a5834547dc90d2e1976d";

TEST_F(ProjectDocumentTest, SampleProjectLoadsAndSavesByteForByte)
{
    VProjectDocument made;
    // The link's name is given without a folder. A full path would change with the temporary
    // folder, and with it the size and the hash.
    SampleProject::MakeDocument("Inspection checklist.txt", made);
    ASSERT_TRUE(made.Save(dir.File("made.vpr")));
    const std::string bytes = FileBytes(dir.File("made.vpr"));
    EXPECT_EQ(std::int64_t(bytes.size()), kSampleSize);
    EXPECT_EQ(Sha256(bytes), kSampleSha256);

    // The save above has reported progress too. Without this, front() below would belong to that
    // save and not to the load.
    ui.progress.clear();
    VProjectDocument document;
    VProjectLoadResult result = document.Load(dir.File("made.vpr"));
    EXPECT_TRUE(result.Ok);
    EXPECT_EQ(result.FailText, 0);
    EXPECT_FALSE(result.Modified);
    EXPECT_FALSE(result.Renamed);
    EXPECT_EQ(result.FileName, dir.File("made.vpr"));
    // The counter is the highest image number found in the names, here that of IR000002.
    EXPECT_EQ(result.ImageCounter, 2);
    EXPECT_EQ(result.Unplaced, 0);
    EXPECT_TRUE(ui.boxes.empty());
    // The load gives way to events from its first item on, and then by the
    // time it has worked.
    EXPECT_GE(ui.pumps, 1);
    // At least three reports: the start (0, 100), something in between, and (0, 0), which ends the
    // display.
    ASSERT_GE(ui.progress.size(), 3u);
    EXPECT_EQ(ui.progress.front(), std::make_pair(0, 100));
    EXPECT_EQ(ui.progress.back(), std::make_pair(0, 0));
    EXPECT_EQ(TreeShape(document), (Shape{"0:0:Sample project", "1:128:Boiler room", "2:2:IR000001", "2:2:IR000002",
                                          "1:32:Inspection notes", "1:33:Findings", "1:64:Inspection checklist"}));
    const VProjectTotals totals = document.Totals();
    EXPECT_EQ(totals.ItemCount, 7);
    EXPECT_EQ(totals.ThermogramCount, 2);
    // The total covers the items' elements but not the 8 bytes of the signature before them:
    // 8526800 - 8 = 8526792.
    EXPECT_EQ(totals.StoredSize, kSampleSize - 8);
    EXPECT_GT(totals.MemorySize, 0);

    ui.progress.clear();
    // What was loaded goes to a second file, so the comparison shows that reading and writing
    // together lose and reorder nothing.
    ASSERT_TRUE(document.Save(dir.File("again.vpr")));
    EXPECT_EQ(FileBytes(dir.File("again.vpr")), bytes);
    EXPECT_EQ(ui.progress.front(), std::make_pair(0, 100));
    EXPECT_EQ(ui.progress.back(), std::make_pair(0, 0));
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(ProjectDocumentTest, LevelRulesAndDamagedFiles)
{
    std::string root = Root(), text = Text("Note", 1);
    // An element begins with its tag and its length, four bytes each. The length counts these 8
    // bytes as well, so an element with 4 bytes of content has length 12, and a length below 8 can
    // never be right.
    auto header = [](std::uint32_t tag, std::uint32_t length) {
        std::string h(8, '\0');
        TagStoreU32(reinterpret_cast<byte*>(h.data()), tag);
        TagStoreU32(reinterpret_cast<byte*>(h.data()) + 4, length);
        return h;
    };
    std::string unknown = header(0x12345678u, 12) + std::string(4, '\x7f');
    // An item with a header and nothing inside: its length is valid, but no record can be built
    // from it.
    std::string noInfo = header(0x81000000u, 8);
    std::string nested;
    // One folder inside the other from level 1 to 254. With the project at level 0 and one note at
    // the bottom, that makes the 256 items the case expects.
    for (std::uint32_t level = 1; level <= 254; ++level) nested += Folder("F" + std::to_string(level), level);

    // For a refused file, box is also the FailText expected in the result, and items is 0. For a
    // file that opens with a warning, FailText stays 0 and the project counts as modified.
    struct Case {
        const char* name;
        std::string bytes;
        bool ok;
        int box;  // text id, 0 for none
        unsigned icon;
        int items;
        bool modified;
        int unplaced;
        const char* lines = "";  // what the damage message says was lost and put back
        int reason = 0;          // why a refused file is no project (text id)
    } cases[] = {
        {"signature only", Signature(), true, 0, 0, 0, false, 0},
        {"version 1 warns", "BRAQ QM2" + root + text, true, 9920399, MB_ICONEXCLAMATION, 2, true, 0},
        {"version 2 warns", "BRAQ QM5" + root + text, true, 9920399, MB_ICONEXCLAMATION, 2, true, 0},
        {"other signature", "BRAQ QM4" + root, false, 9920039, MB_ICONSTOP, 0, false, 0, "", 9925039},
        {"shorter than a signature", "BRAQ", false, 9920039, MB_ICONSTOP, 0, false, 0, "", 9925029},
        {"empty", "", false, 9920039, MB_ICONSTOP, 0, false, 0, "", 9925019},
        {"a camera's sequence file without a frame", "BRAQ TMP", false, 9920039, MB_ICONSTOP, 0, false, 0, "", 9925049},
        {"second root takes what follows", Signature() + root + text + Root("Second") + Text("B", 1), true, 0, 0, 4,
         false, 0},
        // Damage is left out, the rest kept, and the user told once (the
        // text ends with the file's name); the project differs from its file.
        {"unknown top-level tag left out", Signature() + root + unknown + text, true, 9920429, MB_ICONEXCLAMATION, 2,
         true, 1, "Other damaged parts left out: 1"},
        {"items at level 0 or without a parent go under the project",
         Signature() + root + Text("Zero", 0) + Text("Deep", 3) + text, true, 9920429, MB_ICONEXCLAMATION, 4, true, 0,
         "Other damaged parts left out: 2\n\"Zero\": place in the tree left out.\n\"Deep\": place in the tree left "
         "out."},
        {"level 300 goes under the folder of level 254", Signature() + root + nested + Text("Deep", 300), true, 9920429,
         MB_ICONEXCLAMATION, 256, true, 0, "Other damaged parts left out: 1\n\"Deep\": place in the tree left out."},
        {"record that cannot be built", Signature() + root + noInfo + text, true, 9920429, MB_ICONEXCLAMATION, 2, true,
         1, "Items lost: 1 (Item 2)"},
        {"element cut short", Signature() + root + text.substr(0, 20), true, 9920429, MB_ICONEXCLAMATION, 1, true, 1,
         "Items lost: 1 (Item 2)\nThe file ends in the middle of an item: all that followed the cut is lost as well."},
        {"length below 8", Signature() + root + header(0x81000000u, 4) + text, true, 9920429, MB_ICONEXCLAMATION, 2,
         true, 1, "Items lost: 1 (Item 2)"},
        // A header alone, whose length claims the note: the note is read as
        // itself.
        {"huge length", Signature() + root + header(0x81000000u, 0xFFFFFFF0u) + text, true, 9920429, MB_ICONEXCLAMATION,
         2, true, 1, "Items lost: 1 (Item 2)"},
        // An item's header that claims nothing, and nothing after it.
        {"nothing readable", Signature() + header(0x81000000u, 0), false, 9920039, MB_ICONSTOP, 0, false, 1, "",
         9925059},
        {"nothing but an unknown element", Signature() + unknown, false, 9920039, MB_ICONSTOP, 0, false, 1, "",
         9925059},
        // Bytes that no item begins with: nothing is cut.
        {"zeros after the header", Signature() + std::string(4096, '\0'), false, 9920039, MB_ICONSTOP, 0, false, 1, "",
         9925059},
        {"text after the header", Signature() + "Inspection of the boiler room, second floor.\n", false, 9920039,
         MB_ICONSTOP, 0, false, 1, "", 9925059},
    };
    // All cases go through the same file name and the same recorder, so both are reset before each
    // load; a box left from the case before would break the count of exactly one.
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.boxes.clear();
        ui.progress.clear();
        dir.Write("case.vpr", c.bytes);
        VProjectDocument document;
        VProjectLoadResult result = document.Load(dir.File("case.vpr"));
        EXPECT_EQ(result.Ok, c.ok);
        // FailText is set only when the load is refused. A warning shown for a project that did
        // open is not a failure.
        EXPECT_EQ(result.FailText, c.ok ? 0 : c.box);
        EXPECT_EQ(document.Totals().ItemCount, c.items);
        EXPECT_EQ(result.Modified, c.modified);
        EXPECT_EQ(result.Unplaced, c.unplaced);
        if (c.box) {
            ASSERT_EQ(ui.boxes.size(), 1u);
            // A refusal names the file and, for a file that is no project, why.
            const std::string reason = c.reason == 9925029 ? LanguageText(c.reason) + " 4." : LanguageText(c.reason);
            // The message has one of three forms. For damage the file's name follows the text
            // directly, then come the lines with the counts. The version warning stands alone. A
            // refusal puts the name on a line of its own, with the reason on the next.
            EXPECT_EQ(ui.boxes[0].text, LanguageText(c.box) + (c.box == 9920429 ? dir.File("case.vpr") + "\n" + c.lines
                                                               : c.ok           ? ""
                                                               : c.reason ? "\n" + dir.File("case.vpr") + "\n" + reason
                                                                          : "\n" + dir.File("case.vpr")));
            EXPECT_EQ(result.FailReason, c.reason ? reason : "");
            EXPECT_EQ(ui.boxes[0].flags, unsigned(MB_OK | c.icon));
            EXPECT_EQ(ui.boxes[0].caption, "QUIRN");
        } else {
            EXPECT_TRUE(ui.boxes.empty());
        }
        // The progress display has to be ended in refused loads too, or it would stay on the
        // screen.
        EXPECT_EQ(ui.progress.back(), std::make_pair(0, 0));
        // rfind with position 0 tests whether the name begins with this text. The note asks for
        // level 300, but the deepest folder is at 254, so it becomes that folder's child at 255
        // and, being the deepest, the last item in pre-order.
        if (std::string(c.name).rfind("level 300", 0) == 0) {
            VProjectItem* last = nullptr;
            for (VProjectItem* i = document.First(); i; i = VProjectDocument::Next(i)) last = i;
            ASSERT_TRUE(last);
            EXPECT_EQ(last->Record()->Info.Name.Text(), "Deep");
            EXPECT_EQ(last->Level(), 255);
            EXPECT_EQ(last->Parent()->Record()->Info.Name.Text(), "F254");
        }
        // A second project record is kept as a second top item beside the first, and the item
        // after it belongs to it, not to the first project.
        if (std::string(c.name).rfind("second root", 0) == 0) {
            ASSERT_EQ(document.TopCount(), 2);
            EXPECT_EQ(document.Top(1)->Child(0)->Record()->Info.Name.Text(), "B");
        }
    }

    // A missing file, with the system's reason.
    ui.boxes.clear();
    VProjectDocument document;
    VProjectLoadResult missing = document.Load(dir.File("missing.vpr"));
    EXPECT_FALSE(missing.Ok);
    EXPECT_EQ(missing.FailReason, SystemErrorText(ENOENT));
    // A file that cannot be opened has its own text, different from the one for a file that is no
    // project, and the last line is the system's own message.
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{LanguageText(9920029) + "\n" + dir.File("missing.vpr") + "\n" +
                                                   SystemErrorText(ENOENT)});

    // Items before the project: a new root, a new name beside the old file.
    ui.boxes.clear();
    auto records = SampleProject::MakeRecords("/nowhere/list.txt");
    // records[2] is the still image IR000001. It is written right after the signature at level 1,
    // with no project before it to hang it on.
    dir.Write("camera.qm3", Signature() + Element(*records[2], 1) + text);
    VProjectLoadResult renamed = document.Load(dir.File("camera.qm3"));
    EXPECT_TRUE(renamed.Ok);
    EXPECT_TRUE(renamed.Renamed);
    EXPECT_TRUE(renamed.Modified);
    // The extension is added to the whole old name, not put in place of .qm3, so saving the new
    // project does not write over the camera's file.
    EXPECT_EQ(renamed.FileName, dir.File("camera.qm3.vpr"));
    EXPECT_EQ(renamed.ImageCounter, 1);
    EXPECT_EQ(TreeShape(document), (Shape{"0:0:" + LanguageText(9909079), "1:2:IR000001", "1:32:Note"}));
    // The added root marks the project as modified, but it is not damage, so the user is not asked
    // to read anything.
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(ProjectDocumentTest, ItemsWhoseOwnOrInfoTagIsHitComeBackWhereverTheyLie)
{
    // A folder's notes, each damaged alike, one after the other or all
    // inside the folder's length: the kind and level that begin each
    // note's information tell it, and it comes back as itself.
    const auto notes = [](int count, const std::function<void(std::string&)>& damage) {
        // The damage is applied to each note before it is appended, so the offsets it uses count
        // from the start of that note and not from the start of the file.
        std::string bytes;
        for (int i = 0; i < count; ++i) {
            std::string note = Text("N" + std::to_string(i), 2);
            damage(note);
            bytes += note;
        }
        return bytes;
    };
    // Overwrites one 32-bit word of an element. In a note, offset 0 is the item's tag, 4 is its
    // length and 8 is the tag of its first part, the information.
    const auto word = [](std::string& b, std::size_t at, std::uint32_t value) {
        TagStoreU32(reinterpret_cast<byte*>(b.data()) + at, value);
    };
    const auto tags = [&](std::string& n) { word(n, 0, 0x12345678u); };
    // Only the folder's length is changed: it grows by the size of what follows, so the notes look
    // like parts of the folder although their bytes are the same as if they stood after it.
    const auto holding = [&](const std::string& inside) {
        std::string folder = Folder("Roof", 1);
        word(folder, 4, std::uint32_t(folder.size() + inside.size()));
        return folder + inside;
    };
    const std::string head = Signature() + Root();
    const std::string roof = head + Folder("Roof", 1);
    // The item counts follow from the files: project, folder and 999 notes make 1001, the note
    // named After makes 1002, and five notes make 7. The last two cases also report how many items
    // were put back, since they had to be taken out of the folder's element.
    const struct {
        const char* name;
        std::string bytes;
        int lost, items;
        std::string lines;
    } cases[] = {
        {"item tags", roof + notes(999, tags), 0, 1001, "Nothing was lost."},
        // Items whose heads are whole are found by them, whatever their
        // lengths say.
        {"item lengths below a header", roof + notes(999, [&](std::string& n) { word(n, 4, 3); }), 0, 1001,
         "Nothing was lost."},
        {"info tags", roof + notes(999, [&](std::string& n) { word(n, 8, 0x01234567u); }), 0, 1001,
         "Nothing was lost."},
        {"info tags, then a sound item",
         roof + notes(999, [&](std::string& n) { word(n, 8, 0x01234567u); }) + Text("After", 1), 0, 1002,
         "Nothing was lost."},
        // Inside the folder they are items put back, not parts of the
        // folder, however many the folder's element holds.
        {"the folder's length holds them", head + holding(notes(999, tags)), 0, 1001,
         "Items put back: 999\nNothing was lost."},
        {"the folder's length holds a few", head + holding(notes(5, tags)), 0, 7,
         "Items put back: 5\nNothing was lost."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.boxes.clear();
        dir.Write("case.vpr", c.bytes);
        VProjectDocument document;
        const VProjectLoadResult result = document.Load(dir.File("case.vpr"));
        ASSERT_TRUE(result.Ok);
        // Even when nothing was lost the tree no longer matches the bytes on disk, so the project
        // has to count as changed and be saved to mend the file.
        EXPECT_TRUE(result.Modified);
        EXPECT_EQ(result.Unplaced, c.lost);
        EXPECT_EQ(document.Totals().ItemCount, c.items);
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].text, LanguageText(9920429) + dir.File("case.vpr") + "\n" + c.lines);
    }
}

TEST_F(ProjectDocumentTest, AFrameWindowSmallerThanItsSamplesIsReportedAndMarksTheProject)
{
    VProjectDocument made;
    SampleProject::MakeDocument("list.txt", made);
    ASSERT_TRUE(made.Save(dir.File("made.vpr")));
    std::string bytes = FileBytes(dir.File("made.vpr"));
    // The first frame's right edge one column in from its left edge, two
    // elements (24 bytes) before it.
    std::string right(8, '\0');
    // Tag and length together form the text to search for. The length is 12: the 8 bytes of the
    // header and one 32-bit value. The search stops at the first match, which is the first frame.
    TagStoreU32(reinterpret_cast<byte*>(right.data()), Tag::FRI_RIGHT);
    TagStoreU32(reinterpret_cast<byte*>(right.data()) + 4, 12);
    const std::size_t at = bytes.find(right);
    ASSERT_NE(at, std::string::npos);
    // Each of these elements has 12 bytes, so the left edge's element starts 24 bytes earlier, and
    // its value lies 8 bytes into it, behind the header.
    const std::uint32_t left = TagLoadU32(reinterpret_cast<const byte*>(bytes.data()) + at - 24 + 8);
    // The right edge is now left + 1, while the samples stored for the frame are as many as before
    // and no longer fit the window.
    TagStoreU32(reinterpret_cast<byte*>(bytes.data()) + at + 8, left + 1);
    dir.Write("narrow.vpr", bytes);

    VProjectDocument document;
    const VProjectLoadResult result = document.Load(dir.File("narrow.vpr"));
    EXPECT_TRUE(result.Ok);
    EXPECT_GT(result.Dropped, 0);
    EXPECT_TRUE(result.Modified);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{LanguageText(9920429) + dir.File("narrow.vpr") +
                                                   "\nOther damaged parts left out: 1"});
    // The frame's mismatch is reported, but neither thermogram is thrown away for it.
    EXPECT_EQ(document.Totals().ThermogramCount, 2);
}

TEST_F(ProjectDocumentTest, DamagedListAndItemLengthsLoseNoFrameAndNoItem)
{
    VProjectDocument made;
    SampleProject::MakeDocument("list.txt", made);
    ASSERT_TRUE(made.Save(dir.File("made.vpr")));
    const std::string sound = FileBytes(dir.File("made.vpr"));
    auto at = [](const std::string& b, std::size_t i) { return reinterpret_cast<const byte*>(b.data()) + i; };
    // The items' offsets in file order: root, folder, still, sequence, note,
    // rich text, link.
    std::vector<std::size_t> items;
    // Goes from item to item by the lengths they carry, beginning behind the 8 bytes of the
    // signature. This works only on undamaged bytes, as a length of 0 would never move on; the
    // damaged copies are made from these offsets later.
    for (std::size_t i = 8; i + 8 <= sound.size(); i += TagLoadU32(at(sound, i) + 4)) items.push_back(i);
    ASSERT_EQ(items.size(), 7u);
    std::size_t list = 0;
    // Searches the sequence's element byte by byte for a list whose first part is a frame. Both
    // tags have to match, so that other data which happens to look like the list's tag is not
    // taken for it. Offset 0 holds the signature, so 0 can stand for not found.
    for (std::size_t i = items[3]; i + 12 <= items[4] && !list; ++i)
        if (TagLoadU32(at(sound, i)) == Tag::FRAMESLIST && TagLoadU32(at(sound, i) + 8) == Tag::FRAME) list = i;
    ASSERT_NE(list, 0u);
    // The length of the whole first frame, header included. The third case uses it to end the list
    // inside the third frame: 8 bytes of list header, two whole frames and 100 bytes more. Two of
    // the 36 frames stay in the list, and 34 have to be put back.
    const std::uint32_t frameLength = TagLoadU32(at(sound, list + 8) + 4);

    const Shape shape{
        "0:0:Sample project", "1:128:Boiler room",        "2:2:IR000001", "2:2:IR000002", "1:32:Inspection notes",
        "1:33:Findings",      "1:64:Inspection checklist"};
    // An empty lines means that the message carries no count, only the line that nothing was lost:
    // in that case a length is mended, but no frame or item had to be moved.
    struct Case {
        const char* name;
        std::size_t at;  // the length patched
        std::uint32_t length;
        const char* lines;  // what the message says was put back
    } cases[] = {
        // The frames sit in the record after the list (the first one's
        // header inside it for 16).
        {"frame list of 8 bytes", list, 8, "Frames put back: 36"},
        {"frame list of 16 bytes", list, 16, "Frames put back: 36"},
        {"frame list ending inside its third frame", list, 8 + 2 * frameLength + 100, "Frames put back: 34"},
        // The items after it lie inside it (the sequence is read part by
        // part, the note whole).
        {"sequence to the end of the file", items[3], std::uint32_t(sound.size() - items[3]), "Items put back: 3"},
        {"note to the end of the file", items[4], std::uint32_t(sound.size() - items[4]), "Items put back: 2"},
        {"sequence into the middle of the note", items[3], std::uint32_t(items[4] - items[3] + 20), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = sound;
        // The length is the second word of the element, 4 bytes behind its tag. No other byte
        // changes, so all frames and items are still in the file and can be found.
        TagStoreU32(reinterpret_cast<byte*>(bytes.data()) + c.at + 4, c.length);
        dir.Write("damaged.vpr", bytes);
        ui.boxes.clear();
        VProjectDocument document;
        const VProjectLoadResult result = document.Load(dir.File("damaged.vpr"));
        EXPECT_TRUE(result.Ok);
        EXPECT_TRUE(result.Modified);
        // Dropped counts what was left out and Mended what was repaired. With only a length wrong,
        // the whole repair must show up in the second and nothing in the first.
        EXPECT_EQ(result.Dropped, 0);
        EXPECT_GT(result.Mended, 0);
        EXPECT_EQ(result.Unplaced, 0);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{LanguageText(9920429) + dir.File("damaged.vpr") + "\n" +
                                                       c.lines + (*c.lines ? "\n" : "") + "Nothing was lost."});
        EXPECT_EQ(TreeShape(document), shape);
        // The path leads from the project to its first folder, Boiler room, and there to the
        // second image, IR000002, which is the sequence.
        const VProjectItem* sequence = document.Top(0)->Child(0)->Child(1);
        ASSERT_TRUE(sequence);
        EXPECT_EQ(static_cast<const VQuirnRecord*>(sequence->Record())->Frames.GetCount(),
                  SampleProject::SequenceFrames);
        // Saving writes what the file held before the damage.
        ASSERT_TRUE(document.Save(dir.File("saved.vpr")));
        // Compared inside EXPECT_TRUE because EXPECT_EQ would print both files, more than 8 MB
        // each, when they differ.
        EXPECT_TRUE(FileBytes(dir.File("saved.vpr")) == sound);
    }
}

TEST_F(ProjectDocumentTest, EveryShapeOfLengthDamageAndACutFileKeepEveryWholeFrameAndItem)
{
    using DamagedProjects::Damage;
    VProjectDocument made;
    SampleProject::MakeDocument("list.txt", made);
    ASSERT_TRUE(made.Save(dir.File("made.vpr")));
    const std::string sound = FileBytes(dir.File("made.vpr"));
    DamagedProjects::SampleOffsets at;
    ASSERT_TRUE(DamagedProjects::FindOffsets(sound, at));
    // Each case starts from the undamaged bytes, so the damages never add up.
    auto damaged = [&](Damage damage, std::uint32_t amount) {
        return DamagedProjects::Damaged(sound, at, damage, amount);
    };
    // A sequence large enough to be cut at a fixed size. The check on its size matters: were the
    // file shorter than CutAt, substr would return all of it and the case would test no cut.
    ASSERT_TRUE(SampleProject::WriteLongSequence(dir.File("long.vpr"), DamagedProjects::CutFrames,
                                                 DamagedProjects::CutWidth, DamagedProjects::CutHeight));
    const std::string longSequence = FileBytes(dir.File("long.vpr"));
    ASSERT_GT(longSequence.size(), DamagedProjects::CutAt);
    VProjectDocument longMade;
    ASSERT_TRUE(longMade.Load(dir.File("long.vpr")).Ok);
    // Goes through the whole tree and keeps the last match; for the sample that is the sequence,
    // for the long file its only thermogram. The cast gives null for records of other kinds, which
    // are passed over. The record still belongs to the document, so the pointer must not outlive
    // it.
    auto lastThermogram = [](VProjectDocument& document) {
        const VQuirnRecord* thermogram = nullptr;
        for (VProjectItem* i = document.First(); i; i = VProjectDocument::Next(i))
            if (auto* q = dynamic_cast<const VQuirnRecord*>(i->Record())) thermogram = q;
        return thermogram;
    };
    const std::string cut = "The file ends in the middle of an item: all that followed the cut is lost as well.";

    // items and frames say what must survive. With whole files these are 7 and 36. Where the file
    // was cut in the sample's sequence, project, folder, still and sequence remain, which makes 4
    // items, with 35 frames. savedAsMade is false where something could not be restored exactly,
    // or where the bytes are no longer there.
    struct Case {
        const char* name;
        std::string bytes;
        int items;          // in the tree
        int frames;         // of the last thermogram
        std::string lines;  // the message after the file's name
        bool savedAsMade;   // saving writes the file as it was before the damage, else the frames kept are
                            // those of the thermogram undamaged but for lostFrame
        int lostFrame = -1;
    } cases[] = {
        {"frame list of 0 bytes", damaged(Damage::ListLength, 0), 7, 36, "Frames put back: 36\nNothing was lost.",
         true},
        {"frame list of 7 bytes", damaged(Damage::ListLength, 7), 7, 36, "Frames put back: 36\nNothing was lost.",
         true},
        {"frame list past its record", damaged(Damage::ListPastRecord, 100), 7, 36, "Nothing was lost.", true},
        {"record one frame short", damaged(Damage::RecordShort, 1), 7, 36, "Nothing was lost.", true},
        {"record 36 frames short", damaged(Damage::RecordShort, 36), 7, 36, "Nothing was lost.", true},
        {"record and list 3 frames short", damaged(Damage::RecordAndListShort, 3), 7, 36,
         "Frames put back: 3\nNothing was lost.", true},
        {"record and list over the note", damaged(Damage::RecordAndListOverNote, 0), 7, 36,
         "Items put back: 1\nNothing was lost.", true},
        {"record and list into the rich text", damaged(Damage::RecordAndListOverNote, 20), 7, 36, "Nothing was lost.",
         true},
        {"record cut inside its last frame", damaged(Damage::RecordShortInFrame, 0), 7, 36, "Nothing was lost.", true},
        {"record cut inside a frame, two after it", damaged(Damage::RecordShortInFrame, 2), 7, 36, "Nothing was lost.",
         true},
        {"record and list cut inside a frame", damaged(Damage::RecordAndListShortInFrame, 1), 7, 36,
         "Frames put back: 2\nNothing was lost.", true},
        // The level's word is read whole, its length mended.
        {"level length's lowest bit flipped", damaged(Damage::LevelLengthBit, 0), 7, 36, "Nothing was lost.", true},
        // The level is lost.
        {"level length below a header", damaged(Damage::LevelLengthBit, 3), 7, 36, "Other damaged parts left out: 1",
         false},
        // The note takes its kind from its text part, and keeps the rest.
        {"note's type length below a header", damaged(Damage::TypeLengthBit, 3), 7, 36, "Nothing was lost.", false},
        // The third frame is cut, the fourth is not in the file.
        {"long sequence cut at 1.5 MB", longSequence.substr(0, DamagedProjects::CutAt), 2, 2,
         "Frames lost: 1 (\"IR000001\")\n" + cut, false},
        // The items after the sequence are not in the file.
        {"file cut in a frame left outside a short record", damaged(Damage::RecordShortAndCut, 2), 4, 35,
         "Frames lost: 1 (\"IR000002\")\n" + cut, false},
        {"frame over the next", damaged(Damage::FrameOverNext, 5), 7, 36, "Frames put back: 1\nNothing was lost.",
         true},
        // The broken frame ends where its parts end, and it and the frames
        // after it go back.
        {"record cut inside a broken frame, 17 after it", damaged(Damage::RecordShortInBrokenFrame, 17), 7, 36,
         "Nothing was lost.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty file would be refused for being empty and say nothing about the damage this
        // case is meant to test.
        ASSERT_FALSE(c.bytes.empty());
        dir.Write("damaged.vpr", c.bytes);
        ui.boxes.clear();
        VProjectDocument document;
        const VProjectLoadResult result = document.Load(dir.File("damaged.vpr"));
        EXPECT_TRUE(result.Ok);
        EXPECT_TRUE(result.Modified);
        // Unplaced counts items, not frames: a message with "Frames lost: 1" still expects 0 here,
        // because the sequence itself is in the tree.
        EXPECT_EQ(result.Unplaced, c.lines.find("Items lost: 1") == std::string::npos ? 0 : 1);
        // The counts, then the lines that name the damaged parts.
        ASSERT_EQ(BoxTexts().size(), 1u);
        // Lines that name a single damaged part begin with a quote, so the text is cut at the
        // first line break followed by one. A name in brackets, as in Frames lost: 1 ("IR000001"),
        // stands inside its line and stays. Without such a line find gives npos, and substr
        // returns the whole text.
        EXPECT_EQ(BoxTexts()[0].substr(0, BoxTexts()[0].find("\n\"")),
                  LanguageText(9920429) + dir.File("damaged.vpr") + "\n" + c.lines);
        EXPECT_EQ(document.Totals().ItemCount, c.items);
        const VQuirnRecord* thermogram = lastThermogram(document);
        ASSERT_TRUE(thermogram);
        ASSERT_EQ(thermogram->Frames.GetCount(), c.frames);
        // Frames put back must not move the sequence away from its first frame.
        EXPECT_EQ(thermogram->Frames.GetCurrentIndex(), 0);
        ASSERT_TRUE(document.Save(dir.File("saved.vpr")));
        if (c.savedAsMade) {
            EXPECT_TRUE(FileBytes(dir.File("saved.vpr")) == sound);
        } else {
            // Each frame kept whole.
            const VQuirnRecord* whole = lastThermogram(c.items == 2 ? longMade : made);
            // The samples are compared frame by frame, which also shows that frames put back are
            // in their old order.
            for (int f = 0; f < c.frames; ++f)
                EXPECT_TRUE(thermogram->Frames.GetFrame(f)->Samples ==
                            whole->Frames.GetFrame(c.lostFrame >= 0 && f >= c.lostFrame ? f + 1 : f)->Samples);
            // Saving must leave the damage behind: the file written from the repaired tree loads
            // again with nothing dropped and nothing left to mend.
            VProjectDocument again;
            const VProjectLoadResult reloaded = again.Load(dir.File("saved.vpr"));
            EXPECT_TRUE(reloaded.Ok && reloaded.Dropped == 0 && reloaded.Mended == 0);
        }
    }
}

TEST_F(ProjectDocumentTest, AKeptSequenceFileOpensAsANewProject)
{
    // The marker, then each frame's element and its two external values.
    std::string kept = "BRAQ TMP";
    // The first sample is 100, 101 and 102 in turn, so each frame can be recognised after the
    // load.
    for (int i = 0; i < 3; ++i) {
        VFrame frame;
        ASSERT_TRUE(frame.SetGeometry(8, 6, TRect(0, 0, 8, 6)));
        frame.Samples[0] = std::uint16_t(100 + i);
        // The size is asked for first and the buffer made to fit. MakeTag must then fill exactly
        // that many bytes; with fewer, the zeros left over would stand in the file between this
        // frame and its values.
        std::string element(std::size_t(frame.GetTagSize()), '\0');
        ASSERT_EQ(frame.MakeTag(reinterpret_cast<byte*>(element.data()), int(element.size())), int(element.size()));
        // The length 8 is given because the bytes contain zeros, at which a string made from the
        // literal alone would end.
        kept += element + std::string("\x00\x00\xac\x41\xff\xff\x7f\x7f", 8);
    }
    // The camera's thermogram without frames, kept first since files keep
    // it, with the external values of none.
    VQuirnRecord live;
    // Entry i holds i, so reading 100.0 at index 100 below proves that the table came from the
    // file and not from the defaults.
    for (int i = 0; i < VCalib::TableSize; ++i) live.Calib.Table[i] = float(i);
    live.Calib.DeviceSerial = 4711;
    std::string settings(std::size_t(live.GetTagSize()), '\0');
    ASSERT_EQ(live.MakeTag(reinterpret_cast<byte*>(settings.data()), int(settings.size())), int(settings.size()));
    // The settings go between the marker and the first frame, followed by two values like those
    // behind each frame. kept.substr(8) is the older file without its marker.
    const std::string calibrated =
        "BRAQ TMP" + settings + std::string("\xff\xff\x7f\x7f\xff\xff\x7f\x7f", 8) + kept.substr(8);
    // The second case takes 30 bytes off the end: the 8 bytes of the last two values and 22 bytes
    // of the third frame. That frame is no longer whole, so two are left.
    struct Case {
        const char* name;
        std::string bytes;
        int frames;  // -1: not opened
        bool damaged;
        bool calibrated;
    } cases[] = {
        {"whole", calibrated, 3, false, true},
        {"cut inside the last frame", calibrated.substr(0, calibrated.size() - 30), 2, true, true},
        {"an older file without the camera's settings", kept, 3, false, false},
        {"marker only", "BRAQ TMP", -1, false, false},
        {"another marker", "BRAQ TMX" + calibrated.substr(8), -1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.boxes.clear();
        dir.Write("brq1234", c.bytes);
        const std::string name = dir.File("brq1234");
        VProjectDocument document;
        const VProjectLoadResult result = document.Load(name);
        if (c.frames < 0) {
            EXPECT_FALSE(result.Ok);
            // Both files are refused with the same text, but the reason differs: the right marker
            // with nothing behind it is a sequence without a frame, while another marker is no
            // file of this program.
            EXPECT_EQ(BoxTexts(),
                      std::vector<std::string>{LanguageText(9920039) + "\n" + name + "\n" +
                                               LanguageText(c.bytes.rfind("BRAQ TMP", 0) == 0 ? 9925049 : 9925039)});
            continue;
        }
        EXPECT_TRUE(result.Ok);
        EXPECT_TRUE(result.Renamed);
        EXPECT_TRUE(result.Modified);
        EXPECT_EQ(result.FileName, name + ".vpr");
        // The file holds no project, so a root is made and the sequence goes under it, named after
        // the file, which has no extension.
        EXPECT_EQ(TreeShape(document), (Shape{"0:0:" + LanguageText(9909079), "1:2:brq1234"}));
        const auto* sequence = static_cast<const VQuirnRecord*>(document.Top(0)->Child(0)->Record());
        ASSERT_EQ(sequence->Frames.GetCount(), c.frames);
        // The last frame kept shows its own number: 102 when all three are read, 101 when the
        // third was cut.
        EXPECT_EQ(sequence->Frames.GetFrame(c.frames - 1)->Samples[0], 100 + c.frames - 1);
        // An older file's frames show no temperatures, and the user is told.
        std::vector<std::string> boxes;
        // The damage message and the one about missing settings are separate boxes. No case
        // expects both, and the whole file with settings expects none.
        if (!c.calibrated) boxes.push_back(LanguageText(5511489));
        if (c.damaged) boxes.push_back(LanguageText(9920429) + name + "\nOther damaged parts left out: 1");
        EXPECT_EQ(BoxTexts(), boxes);
        // Without stored settings the sequence keeps the values of a new VCalib, and its table
        // stays at 0.
        EXPECT_EQ(sequence->Calib.DeviceSerial, c.calibrated ? 4711 : VCalib().DeviceSerial);
        EXPECT_EQ(sequence->Calib.Table[100], c.calibrated ? 100.0f : 0.0f);
    }
}

TEST_F(ProjectDocumentTest, ALoadStartedWhileAnotherGivesWayToEventsKeepsItsOwnReport)
{
    // The first load must work long enough to give way to events at least once, so it gets a large
    // file.
    ASSERT_TRUE(SampleProject::WriteLongSequence(dir.File("long.vpr"), 12, 640, 480));
    dir.Write("damaged.vpr", Signature() + Root() + Text("Note", 1).substr(0, 20));
    // One byte behind the signature is too little even for an element's header, so there is
    // nothing to load and the file is refused.
    dir.Write("nothing.vpr", Signature() + "\x81");
    struct Case {
        const char* second;
        bool ok;
        int box;
    } cases[] = {{"damaged.vpr", true, 9920429}, {"nothing.vpr", false, 9920049}};
    const std::string cut =
        "\nItems lost: 1 (Item 2)\nThe file ends in the middle of an item: all that followed the cut is lost as well.";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        ui.boxes.clear();
        VProjectDocument first, second;
        VProjectLoadResult secondResult;
        int during = 0;
        // Runs in the middle of the first load. The second load may give way to events as well and
        // call this again, so the counter is raised before that load starts; only the first call
        // loads, and the nesting ends there.
        ui.onPump = [&] {
            if (during++ == 0) secondResult = second.Load(dir.File(c.second));
        };
        const VProjectLoadResult firstResult = first.Load(dir.File("long.vpr"));
        // The callback refers to variables of this round of the loop and must not be called once
        // they are gone.
        ui.onPump = nullptr;
        // If events were never handled during the load, the second load did not happen and the
        // checks below would prove nothing.
        ASSERT_GT(during, 0);
        EXPECT_TRUE(firstResult.Ok);
        // Losses found by the load inside must not be counted for the one around it: the long file
        // is sound, so its result stays clean although the other dropped something.
        EXPECT_EQ(firstResult.Dropped, 0);
        EXPECT_FALSE(firstResult.Modified);
        EXPECT_EQ(secondResult.Ok, c.ok);
        EXPECT_GT(secondResult.Dropped, 0);
        // Exactly one box, and it belongs to the second file. Both messages contain that file's
        // name, so one mixed up with the first load would be noticed.
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{LanguageText(c.box) + (c.ok ? "" : "\n") + dir.File(c.second) +
                                                       (c.ok ? cut : "")});
    }
}

TEST_F(ProjectDocumentTest, FailedSavesKeepTheOldFileAndSaySo)
{
    const std::string name = dir.File("sample.vpr");
    ASSERT_TRUE(SampleProject::Write(name));
    const std::string original = FileBytes(name);
    // Taken before any failed save. If the list is the same afterwards, no temporary file was left
    // in the folder.
    const auto entries = FolderEntries(dir.Path());
    VProjectDocument document;
    ASSERT_TRUE(document.Load(name).Ok);

    // The disk fills in the middle of the second thermogram, and right after
    // the signature.
    for (std::int64_t room : {std::int64_t(original.size()) - 5000, std::int64_t(8)}) {
        // In both rounds the disk has room for the beginning of the file, so the save fails while
        // writing and not while opening.
        SCOPED_TRACE(room);
        ui.boxes.clear();
        std::string tempName;
        // Save calls this with the name of the temporary file it wants to write. The name is
        // remembered so that the test can check that the file is gone, and the real file stream is
        // wrapped so that it runs out of room.
        auto open = [&](const std::string& temp) -> std::unique_ptr<TStream> {
            tempName = temp;
            return std::make_unique<FullDiskStream>(std::make_unique<TFileStream>(temp, fmOpenWrite), room);
        };
        EXPECT_FALSE(document.Save(name, open));
        // The project is written under the temporary name and takes the place of the old file only
        // when it is complete, so a failure half way leaves the old bytes untouched.
        EXPECT_EQ(FileBytes(name), original);
        EXPECT_FALSE(tempName.empty());
        EXPECT_FALSE(FileExists(tempName));
        EXPECT_EQ(FolderEntries(dir.Path()), entries);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{LanguageText(9920059) + name});
        EXPECT_EQ(ui.boxes[0].flags, unsigned(MB_OK | MB_ICONSTOP));
        EXPECT_EQ(ui.progress.back(), std::make_pair(0, 0));
    }

    // A stream that cannot be made, and a folder that cannot be written in.
    ui.boxes.clear();
    // The path leads through a folder that does not exist, so the stream fails to open before a
    // byte is written.
    auto refuse = [](const std::string& temp) -> std::unique_ptr<TStream> {
        return std::make_unique<TFileStream>(temp + "/none/x", fmOpenWrite);
    };
    EXPECT_FALSE(document.Save(name, refuse));
    // name is a file, so a path that uses it as a folder can never be written to. This failure
    // comes from the normal way of opening, without a function passed in.
    EXPECT_FALSE(document.Save(name + "/inside.vpr"));
    EXPECT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(FileBytes(name), original);
    EXPECT_EQ(FolderEntries(dir.Path()), entries);
}

TEST_F(ProjectDocumentTest, CameraFilesBecomeThermograms)
{
    auto records = SampleProject::MakeRecords("/nowhere/list.txt");
    const std::string thermogram = Element(*records[2], 2);
    const std::string text = Text("Note", 1);
    std::string other(12, '\0');
    // A complete element of 12 bytes with a tag that no record has. The loader has to step over it
    // by its length to reach the thermogram behind it.
    TagPutU32(reinterpret_cast<byte*>(other.data()), 12, 0x01020304u, 7);
    // Only the first four bytes of the header count, and unknown elements may come before the
    // thermogram, but a record of another kind may not. The case below 16 bytes has 8 + 7 = 15,
    // too few for the file's header and an element's header.
    struct Case {
        const char* name;
        std::string bytes;
        bool ok;
    } cases[] = {
        {"BRAQ header", "BRAQ QM3" + thermogram, true},
        {"any last four header bytes, other elements first", std::string("BRAQ\xff\0\x01\x02", 8) + other + thermogram,
         true},
        {"the first record is not a thermogram", "BRAQ QM3" + text + thermogram, false},
        {"other header", "BRAX QM3" + thermogram, false},
        {"no thermogram", "BRAQ QM3" + text, false},
        {"shorter than 16 bytes", "BRAQ QM3" + thermogram.substr(0, 7), false},
        {"header only", "BRAQ QM3", false},
        {"element cut short", "BRAQ QM3" + thermogram.substr(0, thermogram.size() - 100), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dir.Write("image.qm3", c.bytes);
        VQuirnRecord record;
        EXPECT_EQ(LoadCameraFile(dir.File("image.qm3"), &record), c.ok);
        if (c.ok) {
            // The record is named after the file, not by the name IR000001 stored inside it.
            EXPECT_EQ(record.Info.Name.Text(), "image.qm3");
            EXPECT_EQ(record.Frames.GetCount(), 1);
        }
    }
    VQuirnRecord record;
    EXPECT_FALSE(LoadCameraFile(dir.File("missing.qm3"), &record));
    EXPECT_FALSE(LoadCameraFile(dir.File("image.qm3"), nullptr));
}

TEST_F(ProjectDocumentTest, ImageNumbersAndMovedLinksAfterALoad)
{
    dir.Write("linked.txt", "list");
    VFileLinkRecord link;
    link.Info.Name.Set("List");
    // A path as another system writes it, with backslashes. The last part must still be recognised
    // as the file's name, so that linked.txt is found beside the project.
    link.FileName.Set("C:\\old\\place\\linked.txt");
    VFileLinkRecord gone;
    gone.Info.Name.Set("Gone");
    gone.FileName.Set("/old/place/gone.txt");
    std::string bytes = Signature() + Root();
    // The number is read from the digits at the end of the name: IR000041 gives 41 and Scan 000042
    // gives 42, the highest. IRabc has no digits and must not disturb the count.
    for (const char* name : {"IR000041", "Scan 000042", "IRabc", "7"}) bytes += ItemElement<VQuirnRecord>(name, 1);
    bytes += Element(link, 1) + Element(gone, 1);
    dir.Write("p.vpr", bytes);
    VProjectDocument document;
    VProjectLoadResult result = document.Load(dir.File("p.vpr"));
    ASSERT_TRUE(result.Ok);
    EXPECT_EQ(result.ImageCounter, 42);
    // Pointing a link to the file's new place does not count as a change, so the user is not asked
    // to save a project that was only opened.
    EXPECT_FALSE(result.Modified);
    // Children 0 to 3 are the four thermograms, so the links are children 4 and 5. The first was
    // redirected; the second has no file beside the project either and keeps its old path.
    auto* moved = dynamic_cast<VFileLinkRecord*>(document.First()->Child(4)->Record());
    auto* missing = dynamic_cast<VFileLinkRecord*>(document.First()->Child(5)->Record());
    ASSERT_TRUE(moved && missing);
    EXPECT_EQ(moved->FileName.Text(), dir.File("linked.txt"));
    EXPECT_EQ(missing->FileName.Text(), "/old/place/gone.txt");
}

TEST_F(ProjectDocumentTest, TreeOperationsKeepOneOrderAndRefuseLoops)
{
    VProjectDocument document;
    // Makes a folder, a project or, for any other type, a plain text. The caller gets ownership
    // and hands it on to the document in Insert. The default date matters for the sort further
    // down.
    auto item = [](const std::string& name, std::uint16_t type, TDateTime date = 45000.0) {
        std::unique_ptr<VRecord> record;
        if (type == rtFolder)
            record = std::make_unique<VFolderRecord>();
        else if (type == rtProject)
            record = std::make_unique<VProjectRecord>();
        else
            record = std::make_unique<VPlainTextRecord>();
        record->Info.Name.Set(name);
        record->Info.DateTime = date;
        return record;
    };
    VProjectItem* root = document.Insert(nullptr, item("P", rtProject));
    VProjectItem* f = document.Insert(root, item("F", rtFolder));
    VProjectItem* b = document.Insert(f, item("b", rtPlainText, 45002.0));
    // The last argument is the sibling to insert before, so a ends ahead of b although it was
    // added later. Without it the item goes to the end.
    VProjectItem* a = document.Insert(f, item("a", rtPlainText, 45001.0), b);
    VProjectItem* n = document.Insert(root, item("N", rtPlainText));
    EXPECT_EQ(TreeShape(document), (Shape{"0:0:P", "1:128:F", "2:32:a", "2:32:b", "1:32:N"}));
    EXPECT_EQ(a->Index(), 0);
    EXPECT_EQ(a->Parent(), f);
    EXPECT_EQ(root->Parent(), nullptr);
    EXPECT_EQ(document.ItemPath(b->Record()), "/ P / F / b");
    EXPECT_EQ(document.Find(n->Record()), n);

    // Refused, nothing changed: a null record, a place that is not a child
    // of the parent, a folder into its own subtree.
    EXPECT_EQ(document.Insert(root, nullptr), nullptr);
    // a is a child of f, so it cannot mark a place among the children of root.
    EXPECT_EQ(document.Insert(root, item("x", rtPlainText), a), nullptr);
    EXPECT_FALSE(document.Move(f, f));
    // The parent of a is f, which lies inside root. Moving root there would cut the whole tree off
    // from the top and make it a loop.
    EXPECT_FALSE(document.Move(root, a->Parent()));
    EXPECT_FALSE(document.Move(n, root, a));
    EXPECT_EQ(TreeShape(document), (Shape{"0:0:P", "1:128:F", "2:32:a", "2:32:b", "1:32:N"}));

    // Moves carry their subtree; before a sibling or last.
    EXPECT_TRUE(document.Move(n, f, b));
    // A null parent moves the folder to the top. Its children go with it and every level in the
    // subtree drops by one: the folder from 1 to 0, its notes from 2 to 1.
    EXPECT_TRUE(document.Move(f, nullptr));
    EXPECT_EQ(TreeShape(document), (Shape{"0:0:P", "0:128:F", "1:32:a", "1:32:N", "1:32:b"}));
    EXPECT_TRUE(document.Move(f, root));
    EXPECT_EQ(TreeShape(document), (Shape{"0:0:P", "1:128:F", "2:32:a", "2:32:N", "2:32:b"}));

    // A stable sort on every level.
    document.Sort([](const VRecord& x, const VRecord& y) { return x.Info.DateTime > y.Info.DateTime; });
    // Newest first: b has 45002, a has 45001 and N the default 45000. The folder's children are
    // sorted among themselves, and no item changes its parent.
    EXPECT_EQ(TreeShape(document), (Shape{"0:0:P", "1:128:F", "2:32:b", "2:32:a", "2:32:N"}));

    // Kept only to look for it afterwards. The record is freed together with the folder, so the
    // pointer may be compared but not followed.
    const VRecord* removed = a->Record();
    document.Remove(f);
    EXPECT_EQ(TreeShape(document), (Shape{"0:0:P"}));
    EXPECT_EQ(document.Find(removed), nullptr);
    document.Clear();
    EXPECT_TRUE(document.Empty());

    // Taken out whole, items are freed a given number at a time.
    VProjectItem* p = document.Insert(nullptr, item("P", rtProject));
    VProjectItem* g = document.Insert(p, item("G", rtFolder));
    for (const char* name : {"1", "2", "3"}) document.Insert(g, item(name, rtPlainText));
    document.Insert(p, item("T", rtPlainText));
    VItemDisposal disposal;
    // TakeItems empties the document at once and hands over the items, so the slow part, freeing
    // them, can be done in small steps later.
    disposal.Take(document.TakeItems());
    EXPECT_TRUE(document.Empty());
    // There are six items: the project, the folder, its three notes and T. The first call frees
    // the four it was allowed.
    EXPECT_EQ(disposal.Free(4), 4);
    EXPECT_FALSE(disposal.Empty());
    // Only two are left, so the result is the number really freed and not the number asked for.
    EXPECT_EQ(disposal.Free(4), 2);
    EXPECT_TRUE(disposal.Empty());
}
