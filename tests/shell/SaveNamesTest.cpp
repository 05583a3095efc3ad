// Saves through File > Save and Save as, with names the file system takes
// at its limit, names it refuses, and a project opened through a symbolic
// link.
#include "tests/shell/ShellFixture.h"

#include <filesystem>

#include <sys/stat.h>

#include "tests/support/EventLoop.h"
#include "tests/support/FileSizeLimit.h"
#include "tools/SampleProject.h"

namespace {

TMDIChild* OpenProject(const std::string& name)
{
    MainForm->OpenFile(name, false);
    TMDIChild* window = MainForm->ActiveProjectWindow();
    if (!window || !WaitUntil([&] { return window->WindowState == wsIdle; })) return nullptr;
    return window;
}

int SaveTemporaries(const std::string& folder)
{
    int count = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        count += e.path().filename().string().find(SiblingTempMarker) != std::string::npos;
    return count;
}

}  // namespace

// Names of 240 and 255 bytes are legal and save as any other.
TEST_F(ShellTest, SaveAsTakesNamesUpToTheFileSystemsLimit)
{
    Start(12);
    TMDIChild* window = OpenProject(ProjectFile("a.vpr"));
    ASSERT_TRUE(window);
    for (std::size_t length : {240u, 255u}) {
        SCOPED_TRACE(length);
        const std::string name = files.File(std::string(length - 4, 'l') + ".vpr");
        services.FileAnswers.push_back({{name}, 1});
        MainForm->FileSaveAsItemClick();
        EXPECT_TRUE(services.Boxes.empty()) << BoxTexts().front();
        EXPECT_EQ(window->FileName, name);
        EXPECT_EQ(files.Read(ExtractFileName(name)), files.Read("a.vpr"));
    }
    EXPECT_EQ(SaveTemporaries(files.Path()), 0);
}

// A save that fails says why, and says that the previous file is unchanged
// only when there is one.
TEST_F(ShellTest, AFailedSaveSaysWhyAndWhetherAPreviousFileStays)
{
    Start(12);
    const std::string sample = files.File("sample.vpr");
    ASSERT_TRUE(SampleProject::Write(sample));
    const std::string original = files.Read("sample.vpr");
    TMDIChild* window = OpenProject(sample);
    ASSERT_TRUE(window);

    const std::string missing = files.File("none/p.vpr");
    const std::string tooLong = files.File(std::string(252, 'n') + ".vpr");  // 256 bytes
    struct Case {
        std::string name;
        std::string box;
    } cases[] = {
        {missing, LanguageText(9920089) + missing + "\nNo such file or directory"},
        {tooLong, LanguageText(9920089) + tooLong + "\nFile name too long"},
    };
    for (const Case& c : cases) {
        services.Boxes.clear();
        services.FileAnswers.push_back({{c.name}, 1});
        MainForm->FileSaveAsItemClick();
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.box});
        EXPECT_EQ(window->FileName, sample);
    }

    // The disk takes no more than 4 kB of the file: the project's own file stays.
    services.Boxes.clear();
    window->Modified = true;
    {
        FileSizeLimit limit(4096);
        MainForm->FileSaveItemClick();
    }
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{LanguageText(9920059) + sample + "\nFile too large"});
    EXPECT_TRUE(window->Modified);
    EXPECT_EQ(files.Read("sample.vpr"), original);
    EXPECT_EQ(SaveTemporaries(files.Path()), 0);
}

// A project opened through a symbolic link saves into the file the link
// names, in that file's folder; the link stays.
TEST_F(ShellTest, SavingAProjectOpenedThroughALinkKeepsTheLink)
{
    Start(12);
    ForceDirectories(files.File("real"));
    ForceDirectories(files.File("links"));
    const std::string real = files.File("real/sample.vpr"), link = files.File("links/sample.vpr");
    ASSERT_TRUE(SampleProject::Write(real));
    ASSERT_EQ(::symlink("../real/sample.vpr", link.c_str()), 0);
    struct stat before {};
    ASSERT_EQ(::stat(real.c_str(), &before), 0);
    TMDIChild* window = OpenProject(link);
    ASSERT_TRUE(window);
    window->Modified = true;
    MainForm->FileSaveItemClick();
    EXPECT_TRUE(services.Boxes.empty()) << BoxTexts().front();
    EXPECT_FALSE(window->Modified);

    struct stat st {};
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced by a file";
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    EXPECT_NE(st.st_ino, before.st_ino) << "the file the link names was not replaced";
    EXPECT_EQ(SaveTemporaries(files.File("real")), 0);
    EXPECT_EQ(SaveTemporaries(files.File("links")), 0);
    // The saved project opens again through the link.
    window->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(OpenProject(link));
    EXPECT_TRUE(services.Boxes.empty());
}
