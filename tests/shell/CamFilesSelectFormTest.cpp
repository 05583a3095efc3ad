// The camera-file choice: the found files with their synchronisation
// numbers, those with one chosen in advance, the window sized to the list,
// and the project's folder search adding what is left after OK.
#include <QApplication>
#include <QTimer>

#include <functional>

#include "core/records/QuirnRecord.h"
#include "platform/base/Files.h"
#include "shell/CamFilesSelectForm.h"
#include "tests/shell/ShellFixture.h"
#include "tools/SampleProject.h"

namespace {

// Drives the modal choice of camera files over four small files written to a folder of the test's
// own. SetUp writes the files and keeps their paths in found, whose order the expected rows and
// results follow. Choose runs the dialog and lets a callback act in it while the call is still
// blocked; Items turns the list into strings that carry the selection. The last test comes in
// through the project window's folder search instead, so it sets up its own timer.
class CamFilesSelectTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // A failed assertion here ends SetUp, and the test body is then not run.
        ASSERT_TRUE(LanguageList.LoadFromFile(program.File("lang/QUIRN.lang.src"), false));
        CamFilesSelectForm->ApplyLanguage();
        ForceDirectories(files.File("cam/sub"));
        files.Write("cam/sub/x.qm3", CameraFileBytes(1234));
        files.Write("cam/zero.qm3", CameraFileBytes(0));
        // Same body with the 1234 in it, but another four-byte start: the list must show no number
        // for it.
        files.Write("cam/other.qm3", "QMXX" + CameraFileBytes(1234).substr(4));
        // Five bytes, less than the eight that CameraFileBytes puts before the element.
        files.Write("cam/tiny.qm3", "BRAQ\x01");
        found = {files.File("cam/sub/x.qm3"), files.File("cam/zero.qm3"), files.File("cam/other.qm3"),
                 files.File("cam/tiny.qm3")};
    }

    // The sample's still thermogram as a camera stores it, with that number.
    static std::string CameraFileBytes(std::int32_t sync)
    {
        for (auto& record : SampleProject::MakeRecords("link.txt"))
            if (auto* still = dynamic_cast<VQuirnRecord*>(record.get()); still && still->Frames.GetCount() == 1) {
                // Set before MakeTag, which writes the record into the buffer; a later change
                // would not reach the file's bytes.
                still->GetCurrentFrame()->Sync = sync;
                std::string element(std::size_t(still->GetTagSize()), '\0');
                still->MakeTag(reinterpret_cast<byte*>(element.data()), int(element.size()));
                return std::string("BRAQ\0\0\0\0", 8) + element;
            }
        // Without a one-frame record the result is empty, and the substr(4) in SetUp would then
        // throw.
        return {};
    }

    // Runs the choice over names; act runs once the dialog is up.
    bool Choose(std::vector<std::string>& names, std::function<void(TCamFilesSelectForm*)> act)
    {
        QTimer timer;
        // SelectCameraFiles does not return while the dialog is up, so the timer, fired by the
        // dialog's own event loop, is the way in. It stops before act, so act runs once. act has
        // to close the dialog, or the call never returns.
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (!CamFilesSelectForm->Modal()) return;
            timer.stop();
            act(CamFilesSelectForm);
        });
        timer.start(5);
        return WindowRegistry.Main.SelectCameraFiles(files.File("cam"), names);
    }

    static std::vector<std::string> Items(TCamFilesSelectForm* f)
    {
        // One string per row, "+" for selected and "-" for not, so a single comparison checks
        // order, text and selection.
        std::vector<std::string> items;
        for (int i = 0; i < f->FilesListBox->count(); ++i)
            items.push_back((f->FilesListBox->item(i)->isSelected() ? "+" : "-") +
                            f->FilesListBox->item(i)->text().toStdString());
        return items;
    }

    std::vector<std::string> found;
};

}  // namespace

TEST_F(CamFilesSelectTest, FilesCarryTheirSyncNumberAndThoseWithOneArePreselected)
{
    std::vector<std::string> names = found;
    std::vector<std::string> shown, inverted;
    EXPECT_FALSE(Choose(names, [&](TCamFilesSelectForm* f) {
        shown = Items(f);
        f->InvertBtnClick();
        inverted = Items(f);
        f->InvertBtnClick();
        EXPECT_EQ(Items(f), shown);
        EXPECT_EQ(f->RootPathPanel->text().toStdString(), files.File("cam"));
        f->CancelBtn->click();
    }));
    EXPECT_EQ(shown, (std::vector<std::string>{"+./sub/x.qm3 (SYNC=1234)", "-./zero.qm3", "-./other.qm3",
                                               "-./tiny.qm3"}));
    EXPECT_EQ(inverted,
              (std::vector<std::string>{"-./sub/x.qm3 (SYNC=1234)", "+./zero.qm3", "+./other.qm3", "+./tiny.qm3"}));
    EXPECT_EQ(names, found) << "cancel leaves the list";

    // OK keeps the selected files in their order.
    EXPECT_TRUE(Choose(names, [](TCamFilesSelectForm* f) {
        // Adds to the row selected in advance, so rows 0 and 2 are taken.
        f->FilesListBox->item(2)->setSelected(true);
        f->OkBtn->click();
    }));
    EXPECT_EQ(names, (std::vector<std::string>{found[0], found[2]}));

    // All, or nothing selected at all.
    names = found;
    EXPECT_TRUE(Choose(names, [](TCamFilesSelectForm* f) {
        f->AllBtn->click();
        f->OkBtn->click();
    }));
    EXPECT_EQ(names, found);
    EXPECT_TRUE(Choose(names, [](TCamFilesSelectForm* f) {
        f->FilesListBox->clearSelection();
        f->OkBtn->click();
    }));
    EXPECT_TRUE(names.empty());
}

TEST_F(CamFilesSelectTest, TheWindowIsSizedToTheListWithinSevenEighthsOfTheScreen)
{
    services.Screen = {1024, 768};
    // The same path a hundred times: repeats are not merged, and the rows need more than the
    // height allowed.
    std::vector<std::string> many(100, files.File("cam/zero.qm3"));
    int height = 0, top = -1;
    Choose(many, [&](TCamFilesSelectForm* f) {
        height = f->height();
        top = f->y();
        EXPECT_EQ(f->FilesListBox->count(), 100);
        f->CancelBtn->click();
    });
    // 768 * 7 / 8 = 672, and the 96 left over are split evenly, which puts the top at 48.
    EXPECT_EQ(height, 672);
    EXPECT_EQ(top, 48);

    // A short list: its rows plus the rest of the window, centred.
    std::vector<std::string> two(2, files.File("cam/zero.qm3"));
    int rest = 0;
    Choose(two, [&](TCamFilesSelectForm* f) {
        height = f->height();
        top = f->y();
        rest = f->height() - f->FilesListBox->height();
        f->CancelBtn->click();
    });
    EXPECT_LT(height, 672);
    // Both halves are whole-number divisions, so an odd height such as 201 gives 384 - 100 = 284.
    EXPECT_EQ(top, 768 / 2 - height / 2);
    EXPECT_GE(height, rest + 3 * 13 - 1);
}

TEST_F(CamFilesSelectTest, TheFolderSearchAddsTheChosenFilesToTheProject)
{
    Start(12);
    MainForm->OpenFile(ProjectFile("p.vpr"), false);
    QApplication::processEvents();
    TMDIChild* window = MainForm->ActiveProjectWindow();
    ASSERT_TRUE(window);
    services.FolderAnswers.push_back(files.File("cam"));
    std::vector<std::string> listed;
    QTimer timer;
    // Connected and started before the menu click below, which returns only after the dialog has
    // closed. OK is clicked with the selection untouched, so what reaches the project is the
    // choice made in advance.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (!CamFilesSelectForm->Modal()) return;
        timer.stop();
        listed = Items(CamFilesSelectForm);
        CamFilesSelectForm->OkBtn->click();
    });
    timer.start(5);
    window->PFindQM2FilesItemClick();
    // The search's order, whatever it is, with only x.qm3 chosen.
    ASSERT_EQ(listed.size(), 4u);
    EXPECT_NE(std::find(listed.begin(), listed.end(), "+./sub/x.qm3 (SYNC=1234)"), listed.end());
    std::vector<std::string> names;
    // Walks the whole tree, so a file added without being chosen would show up as an extra name.
    for (TTreeNode* n = window->TreeView->First(); n; n = TProjectTree::Next(n)) names.push_back(NodeText(n).toStdString());
    EXPECT_EQ(names, (std::vector<std::string>{"p.vpr", "x.qm3"}));
}
