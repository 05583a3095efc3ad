// Metafiles drawn into bitmaps: the two kinds LibreOffice wrote (see
// tests/fixtures/photo/make-photos.sh) and bitmaps in both kinds
// (make-metafiles.py), damaged or foreign bytes refused, and the reader
// process that draws them kept apart from the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/base/Files.h"
#include "platform/base/Folders.h"
#include "platform/gfx/Metafile.h"
#include "platform/gfx/MetafileReaderProcess.h"
#include "tests/platform/gfx/GuiTestEnvironment.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SourceDir.h"
#include "tests/support/TempDir.h"

extern char** environ;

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

// raster.wmf and raster.emf (make-metafiles.py) hold one 8 x 6 bitmap of
// four coloured quarters, stretched over the whole 64 x 48 picture.
TEST(Metafile, BitmapsInBothKindsComeThrough)
{
    for (const char* name : {"raster.wmf", "raster.emf"}) {
        SCOPED_TRACE(name);
        TBmpImage image;
        ASSERT_TRUE(Decode(Fixture(name), image));
        EXPECT_NEAR(image.Width, 64, 1);
        EXPECT_NEAR(image.Height, 48, 1);
        auto at = [&image](int x, int y) { return image.Pixel(image.Width * x / 64, image.Height * y / 48); };
        EXPECT_EQ(at(12, 10), 0xFF0000u);
        EXPECT_EQ(at(52, 10), 0x00FF00u);
        EXPECT_EQ(at(12, 38), 0x0000FFu);
        EXPECT_EQ(at(52, 38), 0xFFFF00u);
    }
}

// Each picture whole and the right way up: an EMF's bounds include their
// right and bottom edges (raster-401x301-libreoffice.emf, written by
// LibreOffice's graphic filter, has black lines along its edges and across
// its middle, which LibreOffice's own mapping scales by a hair, so its
// pixels come within a tolerance), a WMF keeps the margins of its frame around what
// it draws (margins.wmf draws the quarters over its middle half only), and
// a WMF bitmap stored top row first comes out as one stored bottom first.
TEST(Metafile, PicturesKeepTheirWholeFrameTheRightWayUp)
{
    constexpr std::uint32_t red = 0xFF0000, green = 0x00FF00, blue = 0x0000FF, yellow = 0xFFFF00, white = 0xFFFFFF,
                            black = 0;
    struct Case {
        const char* name;
        int width, height;
        std::vector<std::tuple<int, int, std::uint32_t>> pixels;
        // The most any channel may differ.
        int tolerance = 0;
    };
    std::vector<Case> cases = {
        {"raster.emf", 64, 48, {{0, 0, red}, {63, 0, green}, {0, 47, blue}, {63, 47, yellow}}},
        {"raster-401x301.emf", 401, 301, {{0, 0, red}, {400, 0, green}, {0, 300, blue}, {400, 300, yellow}}},
        {"raster-401x301-libreoffice.emf",
         401,
         301,
         {{0, 0, black},
          {400, 0, black},
          {0, 300, black},
          {400, 300, black},
          {400, 77, black},
          {77, 300, black},
          {200, 77, black},
          {77, 150, black},
          {1, 1, white},
          {399, 299, white},
          {199, 149, white},
          {201, 151, white}},
         0x30},
        {"raster-top-down.wmf", 64, 48, {{12, 10, red}, {52, 10, green}, {12, 38, blue}, {52, 38, yellow}}},
    };
    // Both in the placeable header's mapping and in one of their own.
    for (const char* name : {"margins.wmf", "margins-anisotropic.wmf"})
        cases.push_back({name,
                         64,
                         48,
                         {{20, 15, red},
                          {44, 15, green},
                          {20, 33, blue},
                          {44, 33, yellow},
                          {8, 24, white},
                          {56, 24, white},
                          {32, 6, white},
                          {32, 42, white}}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TBmpImage image;
        ASSERT_TRUE(Decode(Fixture(c.name), image));
        EXPECT_EQ(image.Width, c.width);
        EXPECT_EQ(image.Height, c.height);
        if (image.Width != c.width || image.Height != c.height) continue;
        for (const auto& [x, y, colour] : c.pixels) {
            const std::uint32_t drawn = image.Pixel(x, y);
            int most = 0;
            for (int shift : {0, 8, 16})
                most = std::max(most, std::abs(int(drawn >> shift & 0xFF) - int(colour >> shift & 0xFF)));
            EXPECT_LE(most, c.tolerance) << x << ", " << y << ": " << std::hex << drawn;
        }
    }
}

// Only saved drawing states, a thousand of them: nothing drawn, so no
// picture, never a white one.
TEST(Metafile, MetafilesThatDrawNothingAreRefused)
{
    for (const char* name : {"draws-nothing.emf", "draws-nothing.wmf"}) {
        TBmpImage image;
        EXPECT_FALSE(Decode(Fixture(name), image)) << name;
        EXPECT_TRUE(image.Pixels.empty()) << name;
    }
}

namespace {

// raster.wmf with one little-endian field of its bitmap's header (at 0x58)
// set to value.
std::string RasterWmfWith(std::size_t field, std::uint32_t value, std::size_t width = 4)
{
    std::string bytes = Fixture("raster.wmf");
    std::memcpy(bytes.data() + 0x58 + field, &value, width);
    return bytes;
}

}  // namespace

// The WMF reader sizes its buffers by a bitmap's header as it stands (a
// colour count of 1.7 thousand million once made it ask for 5 GB); the
// reader side refuses such a file before the library sees it.
TEST(Metafile, WindowsBitmapHeadersThatLieAreRefused)
{
    for (const char* name : {"raster.wmf", "photo.wmf"}) {
        const std::string bytes = Fixture(name);
        EXPECT_TRUE(WindowsMetafileBitmapsFit(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()))
            << name;
    }
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"colour count beyond the record", RasterWmfWith(32, 0x66700000)},
        {"unknown compression", RasterWmfWith(16, 0x6F637400)},
        {"run-length coding of 24-bit pixels", RasterWmfWith(16, 1)},
        {"rows beyond the record", RasterWmfWith(4, 9)},
        {"100,000 x 6 pixels", RasterWmfWith(4, 100000)},
        {"no width", RasterWmfWith(4, 0)},
        {"bit depth 7", RasterWmfWith(14, 7, 2)},
        {"unknown header size", RasterWmfWith(0, 41000)},
        {"record cut before its bitmap", Fixture("raster.wmf").substr(0, 0x50)},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(WindowsMetafileBitmapsFit(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size()))
            << c.what;
        TBmpImage image;
        EXPECT_FALSE(Decode(c.bytes, image)) << c.what;
        EXPECT_TRUE(image.Pixels.empty()) << c.what;
    }
}

namespace {

// photo.emf with other header bounds and frame (left, top, right, bottom).
std::string WithBounds(std::vector<std::int32_t> bounds, std::vector<std::int32_t> frame)
{
    std::string bytes = Fixture("photo.emf");
    for (std::size_t i = 0; i < 4; ++i) {
        std::memcpy(bytes.data() + 8 + 4 * i, &bounds[i], 4);
        std::memcpy(bytes.data() + 24 + 4 * i, &frame[i], 4);
    }
    return bytes;
}

}  // namespace

// Writers may leave the bounds empty; the frame (0.01 mm) still gives the
// picture's size, here the same 64 x 48 pixels.
TEST(Metafile, EmptyBoundsTakeTheFramesSize)
{
    for (const auto& bounds : {std::vector<std::int32_t>{0, 0, -1, -1}, {0, 0, 0, 0}, {5, 5, 5, 80}}) {
        SCOPED_TRACE(bounds[3]);
        TBmpImage image;
        ASSERT_TRUE(Decode(WithBounds(bounds, {0, 0, 1597, 1173}), image));
        EXPECT_NEAR(image.Width, 64, 2);
        EXPECT_NEAR(image.Height, 48, 2);
        EXPECT_EQ(image.Pixel(image.Width / 4, image.Height / 2), 0xFF0000u);
        EXPECT_EQ(image.Pixel(image.Width * 3 / 4, image.Height / 2), 0x0000FFu);
    }
    // Nothing to size the picture by: refused.
    for (const auto& frame : {std::vector<std::int32_t>{0, 0, 0, 0}, {100, 100, -100, 900}}) {
        TBmpImage image;
        EXPECT_FALSE(Decode(WithBounds({0, 0, -1, -1}, frame), image));
        EXPECT_TRUE(image.Pixels.empty());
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

bool Exists(pid_t pid) { return std::filesystem::exists("/proc/" + std::to_string(pid)); }

// The reader's limit on its address space ("unlimited" or a number).
std::string AddressSpaceLimit(pid_t pid)
{
    std::ifstream limits("/proc/" + std::to_string(pid) + "/limits");
    for (std::string line; std::getline(limits, line);)
        if (line.rfind("Max address space", 0) == 0) {
            std::istringstream fields(line.substr(std::strlen("Max address space")));
            std::string soft;
            fields >> soft;
            return soft;
        }
    return {};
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

    // It runs within an address space limit of its own, which leaves it
    // no more than its allowance beyond what it holds (under a sanitizer,
    // terabytes of reserved shadow).
    const std::string limit = AddressSpaceLimit(first);
    ASSERT_FALSE(limit.empty() || limit == "unlimited") << limit;
    std::ifstream statm("/proc/" + std::to_string(first) + "/statm");
    std::uint64_t pages = 0;
    ASSERT_TRUE(statm >> pages);
    const std::uint64_t held = pages * std::uint64_t(::sysconf(_SC_PAGESIZE));
    EXPECT_GT(std::stoull(limit), held);
    EXPECT_LE(std::stoull(limit) - held, MetafileReaderAddressSpace);

    // Ended from outside while idle: reaped at once, not left a zombie
    // until the next metafile, which gets a new reader that keeps none of
    // the program's files open (this one is not even closed on exec).
    ::kill(first, SIGKILL);
    EXPECT_TRUE(WaitUntil([first] { return !Exists(first); }));
    const std::string readme = std::string(QuirnSourceDir()) + "/README.md";
    const int file = ::open(readme.c_str(), O_RDONLY);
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
        EXPECT_NE(target, std::filesystem::canonical(readme).string());
        if (target.rfind("socket:", 0) == 0) ++sockets;
    }
    EXPECT_EQ(sockets, 1);

    // A reader that stops answering is given up within its time and ended;
    // the one after it works.
    ::kill(second, SIGSTOP);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Decode(emf, image));
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              std::chrono::seconds(MetafileReaderSeconds) + std::chrono::milliseconds(kEventWaitMs));
    EXPECT_TRUE(image.Pixels.empty());
    EXPECT_FALSE(Exists(second));
    EXPECT_TRUE(Decode(Fixture("photo.wmf"), image));
}

namespace {

// photo.emf with one little-endian field of its header set to value.
std::string PhotoEmfWith(std::size_t field, std::uint32_t value)
{
    std::string bytes = Fixture("photo.emf");
    std::memcpy(bytes.data() + field, &value, 4);
    return bytes;
}

}  // namespace

// libemf2svg reads the parts of the header record where the header says
// (a description without a length runs to its first null character, past
// the file in the fuzzer's case); the reader refuses a header whose parts
// lie outside it before the library sees it, and stays up.
// A WMF of a million saved drawing states and nothing else draws nothing;
// the reader refuses it at once and answers the next file, where the
// library would have worked on it until the reader's time ran out and the
// reader was ended.
TEST(Metafile, AWindowsMetafileOfOnlySavedStatesIsRefusedBeforeTheLibrary)
{
    // draws-nothing.wmf: placeable and standard headers, saved states of 6
    // bytes each, an end record.
    const std::string few = Fixture("draws-nothing.wmf");
    const std::string header = few.substr(0, 40), saveDC = few.substr(40, 6), end = few.substr(few.size() - 6);
    std::string many = header;
    many.reserve(header.size() + 6 * 1000000 + end.size());
    for (int i = 0; i < 1000000; ++i) many += saveDC;
    many += end;
    const std::uint32_t words = std::uint32_t((many.size() - 22) / 2);
    std::memcpy(many.data() + 22 + 6, &words, sizeof words);
    auto reader = [] {
        const std::vector<pid_t> pids = Children();
        return pids.size() == 1 ? pids[0] : 0;
    };
    TBmpImage image;
    ASSERT_TRUE(Decode(Fixture("raster.wmf"), image));
    const pid_t before = reader();
    ASSERT_GT(before, 0);
    EXPECT_FALSE(Decode(many, image));
    EXPECT_TRUE(image.Pixels.empty());
    EXPECT_TRUE(Decode(Fixture("raster.wmf"), image));
    EXPECT_EQ(reader(), before) << "the reader was ended on the file";
}

TEST(Metafile, EnhancedHeadersThatLieAreRefusedBeforeTheLibrary)
{
    std::string beyond;
    ASSERT_TRUE(ReadFileToString(
        std::string(QuirnSourceDir()) + "/fuzz/corpus/metafile_convert/description-beyond-header.emf", beyond));
    const std::string photo = Fixture("photo.emf");
    auto fits = [](const std::string& bytes) {
        return EnhancedMetafileHeaderFits(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    };
    // An empty description at the record's end is no lie.
    const std::string emptyAtTheEnd = PhotoEmfWith(64, 108);
    for (const std::string* bytes : {&photo, &emptyAtTheEnd}) {
        EXPECT_TRUE(fits(*bytes));
        TBmpImage image;
        EXPECT_TRUE(Decode(*bytes, image));
    }
    TBmpImage image;
    ASSERT_TRUE(Decode(photo, image));
    const std::vector<pid_t> reader = Children();
    ASSERT_EQ(reader.size(), 1u);

    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"description past the record, without a length (the fuzzer's)", beyond},
        {"description longer than the record", PhotoEmfWith(60, 100)},
        {"description within the fixed header", PhotoEmfWith(64, 40)},
        {"description's length without its place", PhotoEmfWith(60, 5)},
        {"header record longer than the file", PhotoEmfWith(4, std::uint32_t(photo.size() + 4))},
        {"header record shorter than its fixed part", PhotoEmfWith(4, 80)},
        {"pixel format past the record", PhotoEmfWith(92, 200)},
        {"pixel format's length without its place", PhotoEmfWith(88, 40)},
        {"OpenGL flag 2", PhotoEmfWith(96, 2)},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(fits(c.bytes)) << c.what;
        EXPECT_FALSE(Decode(c.bytes, image)) << c.what;
        EXPECT_TRUE(image.Pixels.empty()) << c.what;
    }
    EXPECT_EQ(Children(), reader);
}

namespace {

// The program's exit status, its output discarded; -1 when it did not run
// or did not exit.
int RunProgram(const std::string& program, const std::string& argument)
{
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::string path = program, arg = argument;
    char* argv[] = {path.data(), arg.data(), nullptr};
    pid_t child = -1;
    const int spawned = ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// The program starts the reader beside itself, as installed, and no other:
// a copy of it elsewhere draws nothing until a reader is put beside it,
// never taking the one in the build folder.
TEST(Metafile, TheReaderIsTheOneBesideTheProgram)
{
    TempDir dir;
    const std::string program = dir.File("quirn_draw_metafile"),
                      photo = std::string(QuirnSourceDir()) + "/tests/fixtures/photo/photo.emf";
    std::filesystem::copy_file(QUIRN_DRAW_METAFILE, program);
    EXPECT_EQ(RunProgram(program, photo), 1);
    std::filesystem::copy_file(ProgramDirectory() + "quirn_metafile_reader", dir.File("quirn_metafile_reader"));
    EXPECT_EQ(RunProgram(program, photo), 0);
}
