// Reading and writing project files through a project window: what the
// window shows and does around its document's load and save.
#include <sys/stat.h>

#include <QCoreApplication>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

#include "core/tags/Tags.h"
#include "platform/base/Files.h"
#include "tests/support/ThreadReads.h"
#include "tests/view/ProjectWindowSupport.h"

using Shape = std::vector<std::string>;

TEST_F(ProjectWindowTest, SampleProjectLoadsIntoItsTree)
{
    std::string name = dir.File("sample.vpr");
    ASSERT_TRUE(SampleProject::Write(name));
    int openedRefreshes = 0;
    WindowRegistry.Main.RefreshOpenedFile = [&] { ++openedRefreshes; };
    TMDIChild* w = Open(name);

    EXPECT_EQ(w->WindowState, wsIdle);
    EXPECT_TRUE(services.Boxes.empty());
    EXPECT_EQ(TreeShape(w), (Shape{"0:0:Sample project", "1:128:Boiler room", "2:2:IR000001", "2:2:IR000002",
                                   "1:32:Inspection notes", "1:33:Findings", "1:64:Inspection checklist"}));
    EXPECT_EQ(w->RootNode, w->TreeView->First());
    EXPECT_EQ(w->TreeView->Selected(), w->RootNode);
    EXPECT_TRUE(w->TreeView->isExpanded(w->RootNode));
    EXPECT_EQ(w->Notebook->currentWidget(), w->ProjectPage);
    EXPECT_EQ(w->FileName, name);
    EXPECT_FALSE(w->Modified);
    EXPECT_TRUE(w->HasFile);
    EXPECT_EQ(w->Caption(), name);
    EXPECT_EQ(w->ImageCounter, 2);
    EXPECT_EQ(std::string(Preferences.RecentFiles[0]), name);
    EXPECT_EQ(openedRefreshes, 1);
    // Progress from 0 to its end.
    ASSERT_GE(services.ProgressSeen.size(), 3u);
    EXPECT_EQ(services.ProgressSeen.front(), 0);
    EXPECT_EQ(services.ProgressSeen.back(), -1);

    std::int32_t memory = 0, stored = 0, nodes = 0, thermograms = 0;
    w->GetProjectTotals(&memory, &stored, &nodes, &thermograms);
    EXPECT_EQ(nodes, 7);
    EXPECT_EQ(thermograms, 2);
    EXPECT_EQ(stored, std::int32_t(FileSize(name) - 8));
    EXPECT_GT(memory, 0);
    w->GetProjectTotals(nullptr, nullptr, nullptr, nullptr);
}

TEST_F(ProjectWindowTest, SaveAndLoadGiveTheSameTreeOrderAndBytes)
{
    std::string name = dir.File("sample.vpr");
    ASSERT_TRUE(SampleProject::Write(name));
    TMDIChild* w = Open(name);
    w->Modified = true;
    std::string copy = dir.File("copy.vpr");
    EXPECT_TRUE(w->SaveProject(copy));
    // The sample maker writes what the tree writes, byte for byte.
    EXPECT_EQ(FileBytes(copy), FileBytes(name));
    EXPECT_EQ(w->FileName, copy);
    EXPECT_FALSE(w->Modified);
    EXPECT_EQ(std::string(Preferences.RecentFiles[0]), copy);

    // A moved item is written at its new place and level.
    TTreeNode* notes = nullptr;
    for (TTreeNode* n = w->TreeView->First(); n; n = TProjectTree::Next(n))
        if (NodeText(n) == "Inspection notes") notes = n;
    ASSERT_TRUE(notes);
    w->TreeView->setCurrentItem(notes);
    TTreeNode* folder = w->RootNode->Child(0);
    w->TreeViewEndDrag(w->TreeView, folder);
    ASSERT_TRUE(w->SaveProject(dir.File("moved.vpr")));
    TMDIChild* again = Open(dir.File("moved.vpr"));
    ASSERT_TRUE(again->SaveProject(dir.File("again.vpr")));
    EXPECT_EQ(FileBytes(dir.File("again.vpr")), FileBytes(dir.File("moved.vpr")));
    EXPECT_EQ(TreeShape(again), (Shape{"0:0:Sample project", "1:128:Boiler room", "2:2:IR000001", "2:2:IR000002",
                                       "2:32:Inspection notes", "1:33:Findings", "1:64:Inspection checklist"}));
    EXPECT_EQ(TreeShape(again), TreeShape(w));
    EXPECT_TRUE(services.Boxes.empty());
}

TEST_F(ProjectWindowTest, MalformedProjectFilesGiveTheirResultsWithoutHarm)
{
    std::string thermogram;
    {
        auto records = SampleProject::MakeRecords("/nowhere/list.txt");
        thermogram = Element(*records[2], 1);
    }
    std::string root = Root(), text = Text("Note", 1);
    struct Case {
        const char* name;
        std::string bytes;
        bool ok;
        int box;  // text id, 0 for none
        unsigned icon;
        int nodes;
        bool modified;
    } cases[] = {
        {"signature only", Signature(), true, 0, 0, 0, false},
        {"version 1 warns", "BRAQ QM2" + root + text, true, 9920399, MB_ICONEXCLAMATION, 2, true},
        {"second root takes what follows", Signature() + root + text + Root("Second") + Text("B", 1), true, 0, 0, 4,
         false},
        {"other signature", "BRAQ QM4" + root, false, 9920039, MB_ICONSTOP, 0, false},
        // What can be read stays, and the window tells of the rest once.
        {"element cut short", Signature() + root + text.substr(0, 20), true, 9920429, MB_ICONEXCLAMATION, 1, true},
        {"nothing readable", Signature() + text.substr(0, 20), false, 9920049, MB_ICONSTOP, 0, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        services.Boxes.clear();
        std::string name = dir.File("case.vpr");
        dir.Write("case.vpr", c.bytes);
        TMDIChild* w = Open(name);
        QPointer<TMDIChild> alive(w);
        EXPECT_EQ(w->WindowState, c.ok ? wsIdle : wsFailed);
        EXPECT_EQ(w->TreeView->NodeCount(), c.nodes);
        TreeShape(w);
        if (c.box) {
            ASSERT_EQ(services.Boxes.size(), 1u);
            // The one damaged file ends inside its note.
            // A refusal names the file and, for a file that is no project, why.
            EXPECT_EQ(
                services.Boxes[0].text,
                LanguageText(c.box) + (c.box == 9920429   ? name + "\nItems lost: 1 (Item 2)\nThe file ends in the middle "
                                                                   "of an item: all that followed the cut is lost as "
                                                                   "well."
                                       : c.ok             ? ""
                                       : c.box == 9920039 ? "\n" + name + "\n" + LanguageText(9925039)
                                                          : "\n" + name));
            EXPECT_EQ(services.Boxes[0].flags, unsigned(MB_OK | c.icon));
            EXPECT_EQ(services.Boxes[0].caption, "QUIRN");
        } else {
            EXPECT_TRUE(services.Boxes.empty());
        }
        EXPECT_EQ(w->Modified, c.modified);
        // A failed load closes the window without a question.
        EXPECT_EQ(w->Released(), !c.ok);
        if (c.ok) {
            EXPECT_EQ(w->RootNode, w->TreeView->First());
            EXPECT_EQ(w->TreeView->Selected(), w->RootNode);
        }
        if (std::string(c.name).rfind("second root", 0) == 0) {
            ASSERT_EQ(w->Document.TopCount(), 2);
            EXPECT_EQ(NodeText(w->Document.Top(1)->Child(0)), "B");
        }
        Flush();
        EXPECT_EQ(alive.isNull(), !c.ok);
    }

    // A missing file.
    services.Boxes.clear();
    std::memset(Preferences.RecentFiles, 0, sizeof Preferences.RecentFiles);
    TMDIChild* missing = Open(dir.File("missing.vpr"));
    EXPECT_EQ(missing->WindowState, wsFailed);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{LanguageText(9920029) + "\n" + dir.File("missing.vpr") + "\n" +
                                                   SystemErrorText(ENOENT)});
    EXPECT_EQ(Preferences.RecentFiles[0][0], 0) << "only files that loaded join the recent list";

    // Items before the project: a new root, a new name beside the old file.
    services.Boxes.clear();
    dir.Write("camera.qm3", Signature() + thermogram + text);
    TMDIChild* w = Open(dir.File("camera.qm3"));
    EXPECT_EQ(w->WindowState, wsIdle);
    EXPECT_EQ(TreeShape(w), (Shape{"0:0:" + LanguageText(9909079), "1:2:IR000001", "1:32:Note"}));
    EXPECT_EQ(w->FileName, dir.File("camera.qm3.vpr"));
    EXPECT_TRUE(w->Modified);
    // Save writes the new name only through Save as, which is cancelled here.
    EXPECT_FALSE(w->HasFile);
    dir.Write("camera.qm3.vpr", "keep");
    w->Save();
    EXPECT_EQ(services.FileDialogsAsked.size(), 1u);
    EXPECT_EQ(services.FileDialogsAsked[0].FileName, dir.File("camera.qm3.vpr"));
    EXPECT_EQ(dir.Read("camera.qm3.vpr"), "keep");
    EXPECT_TRUE(services.Boxes.empty());
}

TEST_F(ProjectWindowTest, DamagedFramesAndLevelsCostOnlyWhatIsDamaged)
{
    const std::string name = dir.File("sample.vpr");
    ASSERT_TRUE(SampleProject::Write(name));
    const std::string original = FileBytes(name);
    // Offsets of the items after the signature: root, folder, still, sequence, ...
    std::vector<std::size_t> items;
    for (std::size_t at = 8; at + 8 <= original.size();
         at += TagGetLength(reinterpret_cast<const byte*>(original.data() + at)))
        items.push_back(at);
    ASSERT_EQ(items.size(), 7u);
    auto* bytes = reinterpret_cast<const byte*>(original.data());
    const byte* frames = TagFindChild(bytes + items[3], Tag::FRAMESLIST, false);
    ASSERT_NE(frames, nullptr);
    const byte* fourth = TagFirstChild(frames);
    for (int i = 0; i < 3; ++i) fourth = TagNextChild(frames, fourth);
    const std::size_t fourthFrame = std::size_t(fourth - bytes);
    // RI_LEVEL is the second child of the folder's record info.
    const std::size_t folderLevel = items[1] + 8 + 8 + 12;
    ASSERT_EQ(TagGetId(bytes + folderLevel), Tag::RI_LEVEL);

    const Shape shape = {
        "0:0:Sample project", "1:128:Boiler room",        "2:2:IR000001", "2:2:IR000002", "1:32:Inspection notes",
        "1:33:Findings",      "1:64:Inspection checklist"};
    struct Case {
        const char* what;
        std::size_t at;
        byte flip;
        int sequenceFrames;
        const char* lines;  // what the message says was lost
    };
    const Case cases[] = {
        // The frame ends where its parts end.
        {"one bit of a frame's length", fourthFrame + 4, 0x10, 36, "Nothing was lost."},
        // The level's word is read whole where the name after it begins.
        {"one bit of the folder's level length", folderLevel + 4, 0x01, 36,
         "Nothing was lost.\n\"Boiler room\": place in the tree mended with nothing lost."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string damaged = original;
        damaged[c.at] = char(damaged[c.at] ^ c.flip);
        dir.Write("damaged.vpr", damaged);
        services.Boxes.clear();
        TMDIChild* w = Open(dir.File("damaged.vpr"));
        ASSERT_EQ(w->WindowState, wsIdle);
        EXPECT_EQ(TreeShape(w), shape);
        auto* sequence = w->TreeView->First()->Child(0)->Child(1);
        EXPECT_EQ(static_cast<VQuirnRecord*>(sequence->Record())->Frames.GetCount(), c.sequenceFrames);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{LanguageText(9920429) + dir.File("damaged.vpr") + "\n" + c.lines});
        EXPECT_TRUE(w->Modified);
        EXPECT_EQ(w->Caption(), dir.File("damaged.vpr") + " *");
    }
}

TEST_F(ProjectWindowTest, SaveRefusesAReadOnlyFileAndSaysSo)
{
    const std::string name = dir.File("sample.vpr");
    ASSERT_TRUE(SampleProject::Write(name));
    const std::string original = FileBytes(name);
    TMDIChild* w = Open(name);
    ASSERT_EQ(w->WindowState, wsIdle);
    ASSERT_EQ(::chmod(name.c_str(), 0444), 0);
    services.Boxes.clear();
    w->Modified = true;
    w->Save();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{LanguageText(9920439) + name});
    EXPECT_EQ(FileBytes(name), original);
    EXPECT_TRUE(w->Modified);
    struct stat st {};
    ASSERT_EQ(::stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    ::chmod(name.c_str(), 0644);
}

TEST_F(ProjectWindowTest, FailedSavesKeepTheOldFileAndSaySo)
{
    std::string name = dir.File("sample.vpr");
    ASSERT_TRUE(SampleProject::Write(name));
    const std::string original = FileBytes(name);

    // A folder that cannot be written in: the parent is a file.
    services.Boxes.clear();
    TMDIChild* w = Open(name);
    w->Modified = true;
    Preferences.RecentFiles[0][0] = 0;
    std::string blocked = name + "/inside.vpr";
    EXPECT_FALSE(w->SaveProject(blocked));
    // No file was there before: nothing to keep, and the system's reason.
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{LanguageText(9920089) + blocked + "\nNot a directory"});
    EXPECT_EQ(services.Boxes[0].flags, unsigned(MB_OK | MB_ICONSTOP));
    EXPECT_EQ(services.ProgressSeen.back(), -1);
    EXPECT_EQ(w->FileName, name);
    EXPECT_TRUE(w->Modified);
    EXPECT_EQ(w->Caption(), name + " *");
    EXPECT_EQ(Preferences.RecentFiles[0][0], 0) << "a name that was not saved stays out of the recent list";
    EXPECT_EQ(FileBytes(name), original);

    // The save lock with a wrong password writes nothing.
    services.Boxes.clear();
    AnsiString password = "pw";
    Preferences.SecurityPrefs.SetPassword(password);
    Preferences.SecurityPrefs.AskOnSave = 1;
    WindowRegistry.Main.AskPassword = [] { return 3; };
    EXPECT_FALSE(w->SaveProject(dir.File("locked.vpr")));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{LanguageText(9920069)});
    EXPECT_FALSE(FileExists(dir.File("locked.vpr")));
    WindowRegistry.Main.AskPassword = [] { return 1; };
    EXPECT_TRUE(w->SaveProject(dir.File("locked.vpr")));
    EXPECT_EQ(FileBytes(dir.File("locked.vpr")), original);
    EXPECT_FALSE(w->Modified);
    EXPECT_EQ(w->Caption(), dir.File("locked.vpr"));
}

TEST_F(ProjectWindowTest, WindowTakesNoChangeWhileItsFileLoadsAndACloseStopsTheLoad)
{
    std::string name = dir.File("sample.vpr");
    ASSERT_TRUE(SampleProject::Write(name));
    const std::string original = FileBytes(name);
    auto* w = new TMDIChild(false, name);
    QPointer<TMDIChild> alive(w);
    w->Create();
    // Delivered between two items of the load.
    bool seenLoading = false, added = true, enabled = true;
    QMetaObject::invokeMethod(
        w,
        [&] {
            seenLoading = w->Loading;
            enabled = w->TreeView->isEnabled();
            auto record = std::unique_ptr<VRecord>(new VPlainTextRecord);
            added = w->AddItem(record, true);
            w->Close();
        },
        Qt::QueuedConnection);
    w->Show();
    EXPECT_TRUE(seenLoading);
    EXPECT_FALSE(enabled);
    EXPECT_FALSE(added);
    // The close stopped the load, and the window went once it had ended,
    // without a word and with its file as it was.
    EXPECT_TRUE(w->Released());
    EXPECT_EQ(w->WindowState, wsFailed);
    EXPECT_TRUE(w->Document.Empty());
    EXPECT_TRUE(services.Boxes.empty());
    Flush();
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(FileBytes(name), original);
}

namespace {

// What the window's thread read between two passes of its event loop while
// a file loaded: the load runs from the first progress to its end (-1). A
// message to the thread that posts itself again each time it arrives comes
// once every pass of the event loop; what the thread reads between two such
// passes is the load's work there, counted in bytes, whatever else the
// machine is doing.
struct PassReads {
    long long most = 0;
    int answers = 0;
    bool told = false;  // the kernel tells the thread's reads
};

PassReads ReadsBetweenEventPasses(ScriptedServices& services, const std::function<void()>& load)
{
    PassReads reads;
    bool loading = false, probing = true;
    long long last = -1;
    const auto answer = [&] {
        const long long now = ThreadBytesRead();
        if (last >= 0) reads.most = std::max(reads.most, now - last);
        last = now;
        ++reads.answers;
    };
    Services().SetProgressHandler([&](int percent) {
        services.ProgressSeen.push_back(percent);
        if (!loading && percent >= 0) answer();
        loading = percent >= 0;
        if (!loading) answer();
    });
    std::function<void()> probe = [&] {
        if (loading) answer();
        if (probing) QMetaObject::invokeMethod(qApp, probe, Qt::QueuedConnection);
    };
    QMetaObject::invokeMethod(qApp, probe, Qt::QueuedConnection);
    load();
    probing = false;
    QCoreApplication::sendPostedEvents(qApp, QEvent::MetaCall);
    Services().SetProgressHandler([&services](int percent) { services.ProgressSeen.push_back(percent); });
    reads.told = last >= 0;
    return reads;
}

}  // namespace

TEST_F(ProjectWindowTest, WindowAnswersThroughoutTheLoadOfALongSequence)
{
    // One thermogram of 60 frames of 640 x 480, about 37 MB.
    const std::string name = dir.File("long.vpr");
    ASSERT_TRUE(SampleProject::WriteLongSequence(name, 60, 640, 480));
    TMDIChild* w = nullptr;
    const PassReads reads = ReadsBetweenEventPasses(services, [&] { w = Open(name); });

    EXPECT_TRUE(services.Boxes.empty());
    ASSERT_EQ(w->TreeView->NodeCount(), 2);
    const auto* thermogram = dynamic_cast<const VQuirnRecord*>(w->Document.First()->Child(0)->Record());
    ASSERT_TRUE(thermogram);
    EXPECT_EQ(thermogram->Frames.GetCount(), 60);
    // Events ran all through the load, never more than the load's bound of
    // bytes apart besides the frame that crossed it and one read-ahead (a
    // whole-item load waited for the item: the whole file here).
    ASSERT_TRUE(reads.told) << "the thread's reads are not told";
    const long long frame = (long long)FileSize(name) / 60;
    EXPECT_GE(reads.answers, 4);
    EXPECT_LE(reads.most, VProjectDocument::ReadBetweenEventPasses + frame + TFileStream::ReadAhead)
        << "bytes read between two passes of the event loop, in " << reads.answers << " answers";
    // Progress rises inside the one item (the first frame already gives way)
    // and never falls.
    EXPECT_GE(std::count_if(services.ProgressSeen.begin(), services.ProgressSeen.end(),
                            [](int p) { return p > 0 && p < 100; }),
              1);
    EXPECT_TRUE(std::is_sorted(services.ProgressSeen.begin(), services.ProgressSeen.end() - 1));
}

TEST_F(ProjectWindowTest, WindowAnswersThroughoutTheRepairOfALongSequence)
{
    // 800 frames of 160 x 120, about 31 MB: small frames, so that a walk
    // over the frames' headers reads through whole read-aheads of them. The
    // damage lies three quarters in, where the part-by-part read has read
    // most of the frames when it meets it.
    constexpr int kFrames = 800, kDamaged = kFrames * 3 / 4;
    using Damage = SampleProject::SequenceDamage;
    const struct {
        Damage damage;
        const char* what;
        int keptAtLeast;
    } cases[] = {
        {Damage::InfoLengthZero, "info length 0", kFrames},
        {Damage::CalibLengthLong, "calibration 8 bytes long", kFrames},
        {Damage::ZeroedAcrossFrames, "4 KiB zeroed across two frames", kFrames - 2},
        {Damage::FrameLengthLong, "a frame's length 64 KiB long", kFrames - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = dir.File("repaired.vpr");
        ASSERT_TRUE(SampleProject::WriteLongSequence(name, kFrames, 160, 120));
        ASSERT_TRUE(SampleProject::DamageLongSequence(name, c.damage, kDamaged));
        services.Boxes.clear();
        services.ProgressSeen.clear();
        TMDIChild* w = nullptr;
        const PassReads reads = ReadsBetweenEventPasses(services, [&] { w = Open(name); });

        // The damage is told once and the sequence keeps its frames.
        EXPECT_EQ(services.Boxes.size(), 1u);
        ASSERT_EQ(w->TreeView->NodeCount(), 2);
        const auto* thermogram = dynamic_cast<const VQuirnRecord*>(w->Document.First()->Child(0)->Record());
        ASSERT_TRUE(thermogram);
        EXPECT_GE(thermogram->Frames.GetCount(), c.keptAtLeast);
        EXPECT_LE(thermogram->Frames.GetCount(), kFrames);
        // However the repair finds the item's end and its frames, events
        // run between its reads as between those of a sound sequence.
        ASSERT_TRUE(reads.told) << "the thread's reads are not told";
        const long long frame = (long long)FileSize(name) / kFrames;
        EXPECT_GE(reads.answers, 4);
        EXPECT_LE(reads.most, VProjectDocument::ReadBetweenEventPasses + frame + TFileStream::ReadAhead)
            << "bytes read between two passes of the event loop, in " << reads.answers << " answers";
    }
}
