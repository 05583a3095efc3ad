// File > Export to graphic file and Service > Save palettes to bitmaps: the
// chosen records' pictures named after the chosen file and each record, all
// in the chosen folder; every step can be cancelled before anything is
// written; the palettes' pictures in a chosen folder.
#include <QApplication>
#include <QTimer>

#include <cerrno>
#include <filesystem>
#include <set>

#include <unistd.h>

#include "core/records/QuirnRecord.h"
#include "output/PicturePropertiesForm.h"
#include "platform/base/Bmp.h"
#include "shell/PictureFileNames.h"
#include "tests/shell/ShellFixture.h"
#include "tools/SampleProject.h"

namespace {

// The names directly in a folder, subfolders included. A folder that does not exist gives an empty
// set, and the set's sorting makes comparisons independent of the order in which the disk lists
// entries.
std::set<std::string> Listing(const std::string& folder)
{
    std::set<std::string> names;
    // directory_iterator throws on a missing path, so the folder is tested first.
    if (std::filesystem::is_directory(folder))
        for (const auto& e : std::filesystem::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

// Opens the sample project and adds four copies of one thermogram whose names put file naming to
// the test. Choose, the queued file answers and Export then stand for the user at each dialog,
// while choiceFlags and progress collect what the command asked and reported.
class PictureExportMenu : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        Start(12);
        const std::string sample = files.File("sample.vpr");
        ASSERT_TRUE(SampleProject::Write(sample));
        MainForm->OpenFile(sample, false);
        QApplication::processEvents();
        window = MainForm->ActiveProjectWindow();
        ASSERT_TRUE(window);
        VQuirnRecord* still = nullptr;
        for (TTreeNode* n = window->TreeView->First(); n; n = TProjectTree::Next(n))
            if (NodeText(n).toStdString() == "IR000001") {
                window->TreeView->setCurrentItem(n);
                still = window->GetSelectedRecord();
            }
        ASSERT_TRUE(still);
        // One name holds a path separator, one is the parent folder and two are equal. The tests
        // expect them to become a_b, __, Hall and Hall_2 in the file names.
        for (const char* name : {"a/b", "..", "Hall", "Hall"}) {
            auto copy = std::make_unique<VQuirnRecord>(*still);
            copy->Info.Name.Set(name);
            // The plain pointer must be taken before the move below, which leaves copy null.
            // records owns nothing.
            records.push_back(copy.get());
            std::unique_ptr<VRecord> record = std::move(copy);
            ASSERT_TRUE(window->AddItem(record, false));
        }
        PicturePropertiesForm->Settings = PictureSettings{};
        // The first export test reads this size back from a written bitmap.
        PicturePropertiesForm->Settings.Width = 320;
        PicturePropertiesForm->Settings.Height = 240;
        Services().SetProgressHandler([this](int percent) { progress.push_back(percent); });
        // The folder's name holds a dot, so a split that looked for the extension in the whole
        // path would cut in the wrong place.
        ForceDirectories(out.File("shots.v2"));
    }

    // The record choice answers with the records (nothing: cancelled).
    void Choose(std::optional<std::vector<VRecord*>> chosen)
    {
        // The answer is captured by value and stays in force for each later export until Choose is
        // called again.
        WindowRegistry.Main.SelectRecords = [this, chosen](TMDIChild&, RecordChoiceFlags flags) {
            choiceFlags.push_back(flags);
            return chosen;
        };
    }

    // Runs the command with the properties dialog answered OK or Cancel;
    // the number of times it was shown.
    int Export(bool fullImage, bool propertiesOk)
    {
        int shown = 0;
        QTimer timer;
        // The dialog is modal and holds up ExportPictures, so the answer has to come from a timer
        // that fires inside the dialog's own event loop. Ticks that find no modal dialog do
        // nothing, and the click ends the dialog, so one showing counts once.
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (!PicturePropertiesForm->Modal()) return;
            ++shown;
            EXPECT_EQ(PicturePropertiesForm->ShowAttachments, 1);
            EXPECT_EQ(PicturePropertiesForm->KeepAspect, 0);
            (propertiesOk ? PicturePropertiesForm->OkBtn : PicturePropertiesForm->CancelBtn)->click();
        });
        timer.start(5);
        MainForm->ExportPictures(fullImage);
        return shown;
    }

    TMDIChild* window = nullptr;
    std::vector<VQuirnRecord*> records;
    std::vector<RecordChoiceFlags> choiceFlags;
    std::vector<int> progress;
    // Kept apart from the folder with the sample project, so that a listing shows just shots.v2
    // and what an export wrote.
    TempDir out;
};

}  // namespace

TEST(PictureFileNames, TheChosenNameIsSplitAndRecordNamesStayInTheFolder)
{
    // The record's name goes between the stem and the extension, which here starts at the first
    // dot of the file name: shot.v1.bmp with IR1 gives shot_IR1.v1.bmp. Separators, control
    // characters and runs of dots turn into underscores, a single dot stays, an empty name becomes
    // record, and repeats are numbered from 2.
    const struct {
        const char* chosen;
        std::vector<std::string> records;
        std::vector<std::string> files;
    } cases[] = {
        {"/p/shots.v2/shot.v1.bmp", {"IR1"}, {"/p/shots.v2/shot_IR1.v1.bmp"}},
        {"/p/shots.v2/shot", {"IR1"}, {"/p/shots.v2/shot_IR1"}},
        {"/p/.hidden.bmp", {"x"}, {"/p/_x.hidden.bmp"}},
        {"/p/s.bmp",
         {"a/b", "..", "../../etc/x", "c\\d", "tab\tcr\r", "", "Hall", "Hall", "Hall"},
         {"/p/s_a_b.bmp", "/p/s___.bmp", "/p/s_______etc_x.bmp", "/p/s_c_d.bmp", "/p/s_tab_cr_.bmp", "/p/s_record.bmp",
          "/p/s_Hall.bmp", "/p/s_Hall_2.bmp", "/p/s_Hall_3.bmp"}},
        {"/p/s.bmp", {"v1.2", "a...b"}, {"/p/s_v1.2.bmp", "/p/s_a___b.bmp"}},
    };
    // At a limit of 255 none of these names needs cutting.
    for (const auto& c : cases) EXPECT_EQ(PictureFileNames(c.chosen, c.records, 255), c.files) << c.chosen;

    // Names fit the folder's limit: the chosen name gives way first, down
    // to half the room, then the record's name, never inside a character;
    // an extension of many parts keeps its last part.
    const std::string e2 = "\xC3\xA9\xC3\xA9", e3 = e2 + "\xC3\xA9", e4 = e2 + e2;
    // Limits count bytes, extension included. In the first case three two-byte characters plus
    // _IR1.bmp make 14 of 15 bytes, and a fourth would make 16. In the third, .bmp leaves 20 of 24
    // bytes: the chosen name keeps half, 10, and the underscore and nine letters of the record's
    // name fill the rest.
    const struct {
        std::string chosen;
        std::vector<std::string> records;
        std::size_t nameMax;
        std::vector<std::string> files;
    } cut[] = {
        {"/p/" + e4 + e4 + ".bmp", {"IR1", "IR1"}, 15, {"/p/" + e3 + "_IR1.bmp", "/p/" + e2 + "_IR1_2.bmp"}},
        {"/p/ab.bmp", {std::string(30, 'r')}, 20, {"/p/ab_" + std::string(13, 'r') + ".bmp"}},
        {"/p/" + std::string(30, 'b') + ".bmp", {std::string(30, 'r')}, 24, {"/p/bbbbbbbbbb_rrrrrrrrr.bmp"}},
        {"/p/s.v1.v2.v3.bmp", {"IR1"}, 20, {"/p/s.v1.v2.v3_IR1.bmp"}},
    };
    for (const auto& c : cut) EXPECT_EQ(PictureFileNames(c.chosen, c.records, c.nameMax), c.files) << c.chosen;

    // Pictures are bitmaps whatever the chosen name says.
    const std::pair<const char*, const char*> bmp[] = {
        {"/p/bulk.png", "/p/bulk.bmp"},       {"/p/bulk", "/p/bulk.bmp"},         {"/p/bulk.BMP", "/p/bulk.BMP"},
        {"/p/s.v1.jpg", "/p/s.v1.bmp"},       {"/p/.hidden", "/p/.hidden.bmp"},   {"/p.d/bulk", "/p.d/bulk.bmp"},
        {"/p/bulk.", "/p/bulk.bmp"}};
    // A leading dot or a dot in the folder's name does not start an extension, a bare trailing dot
    // is replaced, and an extension that already says bmp keeps its case.
    for (const auto& [chosen, named] : bmp) EXPECT_EQ(BmpFileName(chosen), named) << chosen;

    // A long name is cut before a character that would be split.
    const std::string longName = std::string(199, 'x') + "\xC3\xA9" + "tail";
    // The two-byte character fills bytes 200 and 201, so a cut after 200 bytes would leave half of
    // it.
    EXPECT_EQ(SafeFileNamePart(longName), std::string(199, 'x'));
}

TEST_F(PictureExportMenu, PicturesGoIntoTheChosenFolderUnderSafeDistinctNames)
{
    Choose(std::vector<VRecord*>(records.begin(), records.end()));
    services.FileAnswers.push_back({{out.File("shots.v2/shot.v1.bmp")}, 1});
    MainForm->RefreshMenu();
    QAction* item = MainForm->MenuItem("FileExportBitmapSFItem");
    ASSERT_TRUE(item && item->isEnabled());
    int shown = 0;
    {
        // This run goes through the menu action instead of Export, so it needs its own timer to
        // answer the dialog.
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (!PicturePropertiesForm->Modal()) return;
            ++shown;
            PicturePropertiesForm->OkBtn->click();
        });
        timer.start(5);
        item->trigger();
    }
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(choiceFlags.size(), 1u);
    EXPECT_TRUE(choiceFlags[0].First && choiceFlags[0].Second && choiceFlags[0].Third);
    const FileDialogOptions& asked = services.FileDialogsAsked.back();
    EXPECT_EQ(asked.FileName, "export");
    EXPECT_EQ(asked.Filter, "Bitmaps (*.bmp)|*.bmp");
    // Nothing landed beside the chosen folder, which is where a record name taken as a path could
    // have led.
    EXPECT_EQ(Listing(out.Path()), std::set<std::string>{"shots.v2"});
    EXPECT_EQ(Listing(out.File("shots.v2")), (std::set<std::string>{"shot_a_b.v1.bmp", "shot___.v1.bmp",
                                                                      "shot_Hall.v1.bmp", "shot_Hall_2.v1.bmp"}));
    TBmpImage picture;
    ASSERT_TRUE(LoadBmpFile(out.File("shots.v2/shot_Hall_2.v1.bmp"), picture));
    EXPECT_EQ(picture.Width, 320);
    EXPECT_EQ(picture.Height, 240);
    EXPECT_TRUE(services.Boxes.empty());

    // Three records: progress 0 before the first, i * 100 / n after each.
    progress.clear();
    Choose(std::vector<VRecord*>(records.begin(), records.begin() + 3));
    services.FileAnswers.push_back({{out.File("shots.v2/again.bmp")}, 1});
    EXPECT_EQ(Export(false, true), 1);
    // The first 0 comes before any record. The three records then give 0 * 100 / 3 = 0, 33 and 66,
    // and -1 closes the run; 100 is not reported.
    EXPECT_EQ(progress, (std::vector<int>{0, 0, 33, 66, -1}));
    EXPECT_EQ(Listing(out.File("shots.v2")).count("again_Hall.bmp"), 1u) << "the selected area's picture";

    // Pictures that cannot be written are named in one box afterwards.
    services.FileAnswers.push_back({{out.File("gone/x.bmp")}, 1});
    // The choice of three records still holds, so three pictures fail. The folder gone was never
    // created, and the export must not create it.
    EXPECT_EQ(Export(true, true), 1);
    ASSERT_EQ(services.Boxes.size(), 1u);
    const std::string gone = ": " + SystemErrorText(ENOENT);
    EXPECT_EQ(services.Boxes[0].text, LanguageText(123229) + "\n" + out.File("gone/x_a_b.bmp") + gone + "\n" +
                                          out.File("gone/x___.bmp") + gone + "\n" + out.File("gone/x_Hall.bmp") +
                                          gone);
    EXPECT_FALSE(std::filesystem::exists(out.File("gone")));

    // A name that claims another format gets the bitmap's extension.
    Choose(std::vector<VRecord*>{records[0]});
    services.FileAnswers.push_back({{out.File("shots.v2/bulk.png")}, 1});
    EXPECT_EQ(Export(false, true), 1);
    EXPECT_EQ(Listing(out.File("shots.v2")).count("bulk_a_b.bmp"), 1u);
    EXPECT_EQ(Listing(out.File("shots.v2")).count("bulk_a_b.png"), 0u);
}

// A chosen name near the limit with long record names: every picture is
// written under a distinct name the folder takes, and nothing is told.
TEST_F(PictureExportMenu, NamesNearTheFoldersLimitAreCutToFitAndEveryPictureIsWritten)
{
    const std::string longName(60, 'r');
    for (int i = 0; i < 2; ++i) {
        auto copy = std::make_unique<VQuirnRecord>(*records[0]);
        copy->Info.Name.Set(longName);
        records.push_back(copy.get());
        std::unique_ptr<VRecord> record = std::move(copy);
        ASSERT_TRUE(window->AddItem(record, false));
    }
    Choose(std::vector<VRecord*>(records.begin(), records.end()));
    // The chosen name takes 245 bytes, which leaves little room for a record's name under a limit
    // of 255.
    const std::string chosen = std::string(241, 'p') + ".bmp";
    services.FileAnswers.push_back({{out.File(chosen)}, 1});
    EXPECT_EQ(Export(true, true), 1);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(services.Boxes.empty()) << BoxTexts().front();
    std::set<std::string> written = Listing(out.Path());
    written.erase("shots.v2");
    EXPECT_EQ(written.size(), records.size());
    // The limit is asked of the very folder written to, as it depends on the file system.
    const std::size_t limit = std::size_t(::pathconf(out.Path().c_str(), _PC_NAME_MAX));
    for (const std::string& name : written) {
        EXPECT_LE(name.size(), limit) << name;
        EXPECT_TRUE(name.starts_with("ppppp") && name.ends_with(".bmp")) << name;
    }
    EXPECT_EQ(written.count(std::string(241, 'p') + "_Hall_2.bmp"), 1u);
    // With a limit of 255, the underscore, 60 letters, _2 and .bmp take 67 bytes, which leaves 188
    // for the chosen name.
    EXPECT_EQ(written.count(std::string(188, 'p') + "_" + longName + "_2.bmp"), 1u);
}

TEST_F(PictureExportMenu, CancellingAnyStepWritesNothing)
{
    AnsiString password = "pw";
    Preferences.SecurityPrefs.SetPassword(password);
    Preferences.SecurityPrefs.AskOnExport = 1;
    const std::vector<VRecord*> chosen(records.begin(), records.end());
    const FileDialogResult file{{out.File("shots.v2/shot.bmp")}, 1};
    // Each row stops the export at one step and lets the others pass. As password answer, 1 is
    // right, 2 cancelled and 3 wrong; only the wrong one brings a message. The properties dialog
    // stays unseen just when the record choice is cancelled, since that comes first.
    const struct {
        const char* step;
        std::optional<std::vector<VRecord*>> choice;
        bool propertiesOk;
        bool fileChosen;
        int password;
        int propertiesShown;
        std::vector<std::string> boxes;
    } cases[] = {
        {"record choice", std::nullopt, true, true, 1, 0, {}},
        {"properties", chosen, false, true, 1, 1, {}},
        {"file dialog", chosen, true, false, 1, 1, {}},
        {"password cancelled", chosen, true, true, 2, 1, {}},
        {"wrong password", chosen, true, true, 3, 1, {LanguageText(123129)}},
    };
    for (const auto& c : cases) {
        services.Boxes.clear();
        // A row that stops before the file dialog leaves its queued answer behind, which would
        // otherwise serve the next row.
        services.FileAnswers.clear();
        progress.clear();
        Choose(c.choice);
        // With no answer queued, the file dialog counts as cancelled.
        if (c.fileChosen) services.FileAnswers.push_back(file);
        MainForm->PasswordQuestion = [&c] { return c.password; };
        EXPECT_EQ(Export(true, c.propertiesOk), c.propertiesShown) << c.step;
        EXPECT_TRUE(Listing(out.File("shots.v2")).empty()) << c.step;
        // Not even the opening 0 may be reported, so the export must not have begun.
        EXPECT_TRUE(progress.empty()) << c.step;
        EXPECT_EQ(BoxTexts(), c.boxes) << c.step;
    }
    // The right password lets the export through.
    Choose(chosen);
    services.FileAnswers.push_back(file);
    MainForm->PasswordQuestion = [] { return 1; };
    Export(true, true);
    EXPECT_EQ(Listing(out.File("shots.v2")).size(), 4u);
}

TEST_F(PictureExportMenu, PalettePicturesGoToTheChosenFolder)
{
    const int n = MainForm->PaletteImageList.Count();
    ASSERT_GT(n, 1);
    services.FolderAnswers.push_back(out.File("shots.v2"));
    MainForm->savepalettestobitmaps1Click();
    EXPECT_EQ(int(Listing(out.File("shots.v2")).size()), n);
    TBitmap expected;
    // The list counts from 0 and the files from 1, so the last palette is entry n - 1 and file n.
    ASSERT_TRUE(MainForm->PaletteImageList.GetBitmap(n - 1, &expected));
    TBmpImage last;
    ASSERT_TRUE(LoadBmpFile(out.File("shots.v2/palette" + std::to_string(n) + ".bmp"), last));
    ASSERT_EQ(last.Width, 256);
    ASSERT_EQ(last.Height, 8);
    // Steps of 51 sample six columns, 0 to 255, both ends included. The mask drops the top byte,
    // which is no part of the colour.
    for (int x = 0; x < 256; x += 51) EXPECT_EQ(last.Pixel(x, 4), expected.ScanLine(4)[x] & 0xFFFFFF) << x;

    // A folder that is gone: one box names the pictures; cancelled: nothing.
    services.FolderAnswers.push_back(out.File("gone"));
    MainForm->savepalettestobitmaps1Click();
    ASSERT_EQ(services.Boxes.size(), 1u);
    // rfind from position 0 tests for a prefix: the heading and the first picture's path are
    // checked, not the lines after them.
    EXPECT_EQ(services.Boxes[0].text.rfind(LanguageText(123229) + "\n" + out.File("gone/palette1.bmp"), 0), 0u);
    // No folder answer is queued now, so this call is the cancelled one and the count of boxes
    // must stay at 1.
    MainForm->savepalettestobitmaps1Click();
    EXPECT_EQ(services.Boxes.size(), 1u);
}
