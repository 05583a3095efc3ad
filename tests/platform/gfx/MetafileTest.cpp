// Metafiles drawn into bitmaps: the two kinds LibreOffice wrote (see
// tests/fixtures/photo/make-photos.sh), damaged or foreign bytes refused,
// and the reader process that converts them kept apart from the program.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "platform/base/Files.h"
#include "platform/gfx/Metafile.h"
#include "platform/gfx/MetafileReaderProcess.h"
#include "tests/platform/gfx/GuiTestEnvironment.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SourceDir.h"

namespace {

std::string Fixture(const char* name)
{
    std::string bytes;
    EXPECT_TRUE(ReadFileToString(std::string(QuirnSourceDir()) + "/tests/fixtures/photo/" + name, bytes)) << name;
    return bytes;
}

bool Decode(const std::string& bytes, TBmpImage& image)
{
    return DecodeMetafile(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), image);
}

}  // namespace

TEST(Metafile, BothKindsDrawTheirShapesOnWhite)
{
    for (const char* name : {"photo.emf", "photo.wmf"}) {
        SCOPED_TRACE(name);
        const std::string bytes = Fixture(name);
        TBmpImage image;
        ASSERT_TRUE(Decode(bytes, image));
        ASSERT_GT(image.Width, 32);
        ASSERT_GT(image.Height, 24);
        auto at = [&image](int x, int y) { return image.Pixel(image.Width * x / 64, image.Height * y / 48); };
        EXPECT_EQ(at(16, 24), 0xFF0000u);  // the rectangle
        EXPECT_EQ(at(48, 24), 0x0000FFu);  // the ellipse
        EXPECT_EQ(at(40, 3), 0xFFFFFFu);   // between them
        EXPECT_EQ(at(61, 45), 0xFFFFFFu);  // past the ellipse's corner
    }
}

TEST(Metafile, DamagedAndForeignBytesAreRefused)
{
    const std::string emf = Fixture("photo.emf"), wmf = Fixture("photo.wmf");
    std::string junkRecords = emf.substr(0, 200);
    for (int i = 0; i < 1200; ++i) junkRecords += char(i * 37 + 11);
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"a bitmap", "BM" + std::string(100, '\0')},
        {"EMF cut in half", emf.substr(0, emf.size() / 2)},
        {"EMF header only", emf.substr(0, 108)},
        {"EMF with junk records", junkRecords},
        {"WMF cut in half", wmf.substr(0, wmf.size() / 2)},
        {"WMF placeable header only", wmf.substr(0, 40)},
    };
    for (const auto& c : cases) {
        TBmpImage image;
        EXPECT_FALSE(Decode(c.bytes, image)) << c.what;
        EXPECT_EQ(image.Width, 0) << c.what;
        EXPECT_TRUE(image.Pixels.empty()) << c.what;
    }
    TBmpImage image;
    EXPECT_FALSE(LoadMetafileFile("/nonexistent/photo.emf", image));
}

namespace {

// The processes this one has started and not yet reaped.
std::vector<pid_t> Children()
{
    std::vector<pid_t> pids;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream list(task.path() / "children");
        for (pid_t pid = 0; list >> pid;) pids.push_back(pid);
    }
    return pids;
}

char State(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto paren = line.rfind(')');
    return paren == std::string::npos || paren + 2 >= line.size() ? '?' : line[paren + 2];
}

}  // namespace

TEST(Metafile, ReaderProcessHoldsOnlyItsSocketAndIsReplacedAfterAFault)
{
    const std::string emf = Fixture("photo.emf");
    TBmpImage image;
    // The reader is this program's one child process.
    auto reader = [] {
        const std::vector<pid_t> pids = Children();
        return pids.size() == 1 ? pids[0] : 0;
    };
    ASSERT_TRUE(Decode(emf, image));
    const pid_t first = reader();
    ASSERT_GT(first, 0);

    // Ended from outside while idle: the next metafile gets a new reader,
    // which keeps none of the program's files open.
    ::kill(first, SIGKILL);
    ASSERT_TRUE(WaitUntil([first] { return State(first) == 'Z'; }));
    const int file = ::open((std::string(QuirnSourceDir()) + "/README.md").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(file, 0);
    ASSERT_TRUE(Decode(emf, image));
    ::close(file);
    EXPECT_GT(image.Width, 32);
    const pid_t second = reader();
    ASSERT_GT(second, 0);
    ASSERT_NE(second, first);
    int sockets = 0;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(second) + "/fd")) {
        if (std::stoi(fd.path().filename().string()) <= 2) continue;
        const std::string target = std::filesystem::read_symlink(fd.path()).string();
        EXPECT_EQ(target.rfind("socket:", 0), 0u) << target;
        ++sockets;
    }
    EXPECT_EQ(sockets, 1);

    // A reader that stops answering is given up within its time and ended;
    // the one after it works.
    ::kill(second, SIGSTOP);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Decode(emf, image));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(MetafileReaderSeconds + 20));
    EXPECT_TRUE(image.Pixels.empty());
    EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(second)));
    EXPECT_TRUE(Decode(Fixture("photo.wmf"), image));
}
