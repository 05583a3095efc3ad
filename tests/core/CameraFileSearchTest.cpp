// The search of folder trees for camera files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "core/project/CameraFileSearch.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// The temporary stream closes at the end of the statement, so the one-byte file is on disk when
// this returns. The folder must exist already, since a stream creates none.
void Touch(const fs::path& name) { std::ofstream(name).put('x'); }

}  // namespace

TEST(CameraFileSearch, NamesMatchByExtensionInAnyCase)
{
    // The dot counts as part of the extension: "qm2" and "f_qm2" fail for want of it, while ".qm2"
    // passes with nothing before it.
    const struct {
        const char* name;
        bool match;
    } cases[] = {{"A.QM3", true}, {"b.qm2", true}, {"x.Qm2", true}, {"c.qm22", false}, {"d.qm4", false},
                 {"qm2", false},  {".qm2", true},  {"e.qm", false}, {"f_qm2", false}};
    for (const auto& c : cases) EXPECT_EQ(IsCameraFileName(c.name), c.match) << c.name;
}

TEST(CameraFileSearch, AHugeTreeWithALinkLoopEndsAtTheLimit)
{
    TempDir dir;
    const fs::path root = dir.Path() + "tree";
    // 26 folders of 200 camera files, two levels deep, and a link from the
    // deepest level back to the top.
    for (int f = 0; f < 26; ++f) {
        // The parity of f picks the level, so each of the two holds 13 folders, and "level0/d0"
        // exists for the link made below.
        const fs::path folder = root / ("level" + std::to_string(f % 2)) / ("d" + std::to_string(f));
        fs::create_directories(folder);
        for (int i = 0; i < 200; ++i) Touch(folder / ("img" + std::to_string(i) + ".qm3"));
    }
    fs::create_directory_symlink(root, root / "level0" / "d0" / "loop");
    std::vector<std::string> names;
    // The tree holds 26 * 200 = 5200 files, so 5001 shows that the default limit ended the walk
    // and not the lack of files.
    EXPECT_EQ(FindCameraFiles(root.string(), names), 5001);
    EXPECT_EQ(names.size(), 5001u);

    // Below the limit every file is found once, and nothing through the link.
    names.clear();
    EXPECT_EQ(FindCameraFiles(root.string(), names, {100000, 100000}), 5200);
    std::sort(names.begin(), names.end());
    // Sorting has put equal names side by side, so one pass over neighbours finds a file listed
    // twice.
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
    for (const std::string& n : names) EXPECT_EQ(n.find("/loop/"), std::string::npos) << n;

    // The folder count bounds the walk too: only the top folder is opened.
    names.clear();
    // The top folder holds only the two level folders and no file of its own, hence 0.
    EXPECT_EQ(FindCameraFiles(root.string(), names, {100000, 1}), 0);
}

TEST(CameraFileSearch, MatchesSkipsAndKeepsWhatTheListHeld)
{
    TempDir dir;
    const fs::path root = dir.Path();
    for (const char* n : {"A.QM3", "b.qm2", "c.qm22", "notes.txt"}) Touch(root / n);
    // A folder with a matching name is not listed itself but is still entered, so only its inner
    // file is expected.
    fs::create_directory(root / "sub.qm2");
    Touch(root / "sub.qm2" / "inner.qm2");
    fs::create_directory(root / "closed");
    Touch(root / "closed" / "hidden.qm2");
    fs::create_symlink(root / "b.qm2", root / "link.qm3");
    // A link to a file is listed under the link's name; this link to a folder is neither listed
    // nor followed, or inner.qm2 would appear twice.
    fs::create_directory_symlink(root / "sub.qm2", root / "dirlink.qm2");
    // Root reads a folder whatever its mode, so for root the hidden file is expected too.
    const bool canClose = geteuid() != 0;
    chmod((root / "closed").c_str(), 0);

    std::vector<std::string> names = {"kept"};
    const int count = FindCameraFiles(dir.Path(), names);
    // Without its permissions back, the folder's file could not be deleted by an ordinary user.
    chmod((root / "closed").c_str(), 0700);
    std::sort(names.begin() + 1, names.end());
    std::vector<std::string> expected = {"kept", (root / "A.QM3").string(), (root / "b.qm2").string(),
                                         (root / "link.qm3").string(), (root / "sub.qm2" / "inner.qm2").string()};
    if (!canClose) expected.push_back((root / "closed" / "hidden.qm2").string());
    std::sort(expected.begin() + 1, expected.end());
    EXPECT_EQ(names, expected);
    // The count is the length of the whole list, the held entry included: 5 for "kept" and four
    // files.
    EXPECT_EQ(count, int(expected.size()));

    names.clear();
    EXPECT_EQ(FindCameraFiles(dir.File("missing"), names), 0);
}
