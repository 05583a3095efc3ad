// The report document in a real, private LibreOffice. Every run here starts
// LibreOffice, so the checks are grouped on few runs.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QRandomGenerator>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "output/report/LibreOfficeDocument.h"
#include "platform/forms/Services.h"
#include "tests/output/OfficeProcesses.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ScopedUmask.h"
#include "tests/support/SearchPath.h"
#include "tests/support/SourceDir.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestApplication.h"

using report::LibreOfficeDocument;
using report::Segment;
using report::Segments;
using report::StepState;

namespace {

const std::string Fixtures = std::string(QuirnSourceDir()) + "/tests/fixtures/report/";
// A fresh profile and a busy machine make LibreOffice slow to start.
constexpr int StepMs = 180000;

report::LibreOfficeOptions Options(const TempDir& dir)
{
    report::LibreOfficeOptions o = report::DefaultLibreOfficeOptions();
    o.Python = "/usr/bin/python3";
    o.Script = std::string(QuirnSourceDir()) + "/output/report/quirn_report.py";
    o.ProfileParent = dir.Path();
    // The office gets as long to start as the step it starts in.
    o.StartSeconds = StepMs / 1000;
    return o;
}

bool Step(report::ReportDocument& doc, std::string* error = nullptr, int ms = StepMs)
{
    TestApplication();  // replies arrive through its event loop
    doc.RunStep();
    WaitUntil([&] { return doc.State() != StepState::Running; }, ms);
    return doc.State(error) == StepState::Done;
}

Segments T(const std::string& text) { return {Segment{Segment::Kind::Text, text}}; }
Segment Pic(const std::string& path) { return Segment{Segment::Kind::Picture, path}; }
Segment Line() { return Segment{Segment::Kind::LineBreak, ""}; }

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::size_t Count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + what.size())) ++n;
    return n;
}

// The value of the attribute that follows `from` in an XML text.
std::string Attribute(const std::string& xml, std::size_t from, const std::string& name)
{
    const std::size_t at = xml.find(name + "=\"", from);
    if (at == std::string::npos) return {};
    const std::size_t begin = at + name.size() + 2;
    return xml.substr(begin, xml.find('"', begin) - begin);
}

// A length of ODF ("1.5in", "3.2cm", "12mm") in millimetres.
double Millimetres(const std::string& length)
{
    std::size_t used = 0;
    const double v = std::stod(length, &used);
    const std::string unit = length.substr(used);
    return unit == "in" ? v * 25.4 : unit == "cm" ? v * 10 : unit == "mm" ? v : -1;
}

// Frames of a flat ODT that measure w x h millimetres, to a tenth.
std::size_t FramesOfSize(const std::string& fodt, double w, double h)
{
    std::size_t n = 0;
    for (std::size_t p = fodt.find("<draw:frame "); p != std::string::npos; p = fodt.find("<draw:frame ", p + 1)) {
        const std::string tag = fodt.substr(p, fodt.find('>', p) - p);
        const std::string fw = Attribute(tag, 0, "svg:width"), fh = Attribute(tag, 0, "svg:height");
        if (!fw.empty() && !fh.empty() && std::abs(Millimetres(fw) - w) < 0.1 && std::abs(Millimetres(fh) - h) < 0.1)
            ++n;
    }
    return n;
}

// Paragraphs of a flat ODT whose style starts a new page.
std::size_t PageBreaks(const std::string& fodt)
{
    std::set<std::string> breaking;
    for (std::size_t p = fodt.find("<style:style "); p != std::string::npos; p = fodt.find("<style:style ", p + 1)) {
        const std::size_t end = fodt.find("</style:style>", p);
        if (fodt.substr(p, end - p).find("fo:break-before=\"page\"") != std::string::npos)
            breaking.insert(Attribute(fodt, p, "style:name"));
    }
    std::size_t n = 0;
    for (std::size_t p = fodt.find("<text:p "); p != std::string::npos; p = fodt.find("<text:p ", p + 1))
        n += breaking.count(Attribute(fodt, p, "text:style-name"));
    return n;
}

// Whether any process still runs in the group or names the profile folder.
bool RunLeftBehind(long long group, const std::string& profile)
{
    if (group > 0 && ::kill(-static_cast<pid_t>(group), 0) == 0) return true;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string cmdline = ReadFile(entry.path().string() + "/cmdline");
        if (!profile.empty() && cmdline.find(profile) != std::string::npos) return true;
    }
    return false;
}

std::string WritePng(const TempDir& dir, const std::string& name, int w, int h, QRgb colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    const std::string path = dir.File(name);
    image.save(QString::fromStdString(path), "PNG");
    return path;
}

// A PNG of random pixels, which no packer makes smaller.
std::string WriteNoisePng(const TempDir& dir, const std::string& name, int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    QRandomGenerator random(static_cast<quint32>(std::hash<std::string>()(name)));
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        random.fillRange(line, w);
    }
    const std::string path = dir.File(name);
    image.save(QString::fromStdString(path), "PNG", 100);
    return path;
}

// The files below folder, at any depth, whose names start with prefix and end with suffix.
std::set<std::string> FilesNamed(const std::string& folder, const std::string& prefix, const std::string& suffix)
{
    std::set<std::string> found;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec); !ec && it != std::filesystem::end(it);
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() >= prefix.size() + suffix.size() && name.rfind(prefix, 0) == 0 &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            found.insert(it->path().string());
    }
    return found;
}

// The names in a folder with the bytes of each.
std::map<std::string, std::string> FolderContents(const std::string& folder)
{
    std::map<std::string, std::string> contents;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        contents[entry.path().filename().string()] = ReadFile(entry.path().string());
    return contents;
}

mode_t Mode(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

}  // namespace

TEST(LibreOfficeDocument, MissingInterpreterOrOfficeFailsTheStartWithoutHanging)
{
    TempDir dir;
    // A folder passes the look before the start and fails when it is run.
    for (const std::string& python : {dir.File("no-python3"), dir.Path()}) {
        report::LibreOfficeOptions o = Options(dir);
        o.Python = python;
        LibreOfficeDocument doc(o);
        doc.Start();
        std::string error;
        EXPECT_FALSE(Step(doc, &error, 5000)) << python;
        EXPECT_EQ(doc.State(), StepState::Failed) << python;
        EXPECT_NE(error.find("python3"), std::string::npos) << python << ": " << error;
    }
    {
        // Without a file descriptor left for the pipes, the start fails inside
        // start() itself: the step fails at once instead of waiting forever.
        TestApplication();
        LibreOfficeDocument doc(Options(dir));
        doc.Start();
        rlimit old{};
        ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
        int highest = 2;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
            highest = std::max(highest, std::stoi(entry.path().filename().string()));
        rlimit low = old;
        low.rlim_cur = rlim_t(highest) + 1;
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
        std::vector<int> held;
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) held.push_back(fd);
        doc.RunStep();
        for (int fd : held) ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &old);
        std::string error;
        EXPECT_EQ(doc.State(&error), StepState::Failed);
        EXPECT_NE(error.find("python3 did not start"), std::string::npos) << error;
    }
    report::LibreOfficeOptions o = Options(dir);
    o.Office = dir.File("no-soffice");
    LibreOfficeDocument doc(o);
    doc.Start();
    std::string error;
    EXPECT_FALSE(Step(doc, &error, 30000));
    EXPECT_EQ(doc.State(), StepState::Failed);
    EXPECT_NE(error.find("LibreOffice not found"), std::string::npos) << error;
    // The next step is refused at once, without a word processor behind it.
    doc.OpenTemplate(Fixtures + "template.fodt");
    EXPECT_FALSE(Step(doc, &error, 30000));
    const long long pid = doc.ProcessId();
    const std::string profile = doc.ProfileFolder();
    doc.Close();
    EXPECT_FALSE(RunLeftBehind(pid, profile));
    EXPECT_FALSE(std::filesystem::exists(profile));

    // A LibreOffice that never answers is given up after the start wait and
    // ended with the run.
    dir.Write("silent-soffice", "#!/bin/sh\nexec sleep 600\n");
    std::filesystem::permissions(dir.File("silent-soffice"), std::filesystem::perms::owner_all);
    o.Office = dir.File("silent-soffice");
    o.StartSeconds = 2;
    LibreOfficeDocument silent(o);
    silent.Start();
    EXPECT_FALSE(Step(silent, &error, 30000));
    EXPECT_NE(error.find("did not answer"), std::string::npos) << error;
    const long long silentPid = silent.ProcessId();
    const std::string silentProfile = silent.ProfileFolder();
    silent.Close();
    EXPECT_FALSE(RunLeftBehind(silentPid, silentProfile));

    // A LibreOffice killed at its start, passed on by its launcher as a shell
    // does (128 + the signal), is told by the signal, not as an exit code.
    dir.Write("killed-soffice", "#!/bin/sh\nsh -c 'kill -KILL $$'\nexit $?\n");
    std::filesystem::permissions(dir.File("killed-soffice"), std::filesystem::perms::owner_all);
    o.Office = dir.File("killed-soffice");
    LibreOfficeDocument killed(o);
    killed.Start();
    EXPECT_FALSE(Step(killed, &error, 30000));
    EXPECT_NE(error.find("LibreOffice ended at start, killed by signal 9 (SIGKILL)"), std::string::npos) << error;
    killed.Close();
}

TEST(LibreOfficeDocument, MissingTemplateFailsNoMacroRunsAndCancelLeavesNothing)
{
    TempDir dir;
    const std::string marker = dir.File("macro-ran.txt");
    std::string macro = ReadFile(Fixtures + "macro.fodt");
    macro.replace(macro.find("@MARKER@"), 8, marker);
    dir.Write("macro.fodt", macro);

    LibreOfficeDocument doc(Options(dir));
    doc.Start();
    std::string error;
    ASSERT_TRUE(Step(doc, &error)) << error;
    const long long pid = doc.ProcessId();
    const std::string profile = doc.ProfileFolder();
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(std::filesystem::is_directory(profile));

    doc.OpenTemplate(dir.File("missing.doc"));
    EXPECT_FALSE(Step(doc, &error));
    EXPECT_NE(error.find("template not found"), std::string::npos) << error;

    doc.OpenTemplate(dir.File("macro.fodt"));
    ASSERT_TRUE(Step(doc, &error)) << error;
    // A long fill step, cancelled while LibreOffice works on it.
    doc.SaveAs(dir.File("report.odt"));
    for (int i = 0; i < 2000; ++i) doc.Replace("#Name_x", T("value"), true);
    doc.RunStep();
    ASSERT_EQ(doc.State(), StepState::Running);
    Pump(200);
    doc.Close();
    EXPECT_FALSE(RunLeftBehind(pid, profile));
    EXPECT_FALSE(std::filesystem::exists(profile));
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(LibreOfficeDocument, AReportProgramThatDiesTakesItsOfficeAndProfileWithIt)
{
    TempDir dir;
    std::string error;
    {
        LibreOfficeDocument doc(Options(dir));
        doc.Start();
        ASSERT_TRUE(Step(doc, &error)) << error;
        const long long group = doc.ProcessId();
        const std::string profile = doc.ProfileFolder();
        ASSERT_GT(group, 0);
        doc.OpenTemplate(Fixtures + "template.fodt");
        ASSERT_TRUE(Step(doc, &error)) << error;
        // A long fill step; the report program alone dies in the middle of it.
        for (int i = 0; i < 2000; ++i) doc.Replace("#Name_x", T("value"), true);
        doc.RunStep();
        ASSERT_EQ(doc.State(), StepState::Running);
        Pump(200);
        ASSERT_EQ(::kill(static_cast<pid_t>(group), SIGKILL), 0);
        ASSERT_TRUE(WaitUntil([&] { return doc.State() != StepState::Running; }, 30000));
        EXPECT_EQ(doc.State(&error), StepState::Failed);
        EXPECT_NE(error.find("report program ended"), std::string::npos) << error;
        // Without a Close: the program's end took its group and profile along.
        EXPECT_FALSE(RunLeftBehind(group, profile));
        EXPECT_FALSE(std::filesystem::exists(profile));
        doc.OpenTemplate(Fixtures + "template.fodt");
        EXPECT_FALSE(Step(doc, &error, 5000));
    }
    // An idle run with its document open is gone after Close: it gets a
    // second to end on its own and its group two once killed; a Close that
    // waited for LibreOffice instead would never end.
    LibreOfficeDocument doc(Options(dir));
    doc.Start();
    doc.OpenTemplate(Fixtures + "template.fodt");
    ASSERT_TRUE(Step(doc, &error)) << error;
    const long long group = doc.ProcessId();
    const std::string profile = doc.ProfileFolder();
    const auto start = std::chrono::steady_clock::now();
    doc.Close();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kEventWaitMs));
    EXPECT_FALSE(RunLeftBehind(group, profile));
    EXPECT_FALSE(std::filesystem::exists(profile));
}

// LibreOffice killed while it saves a report: the step fails and the
// report's folder holds the earlier report alone, without the lock and
// temporary files of the office; so after a Cancel in the middle of a save.
TEST(LibreOfficeDocument, AnOfficeEndedWhileItSavesLeavesOnlyTheEarlierReport)
{
    TempDir dir;
    const std::string folder = dir.File("reports");
    std::filesystem::create_directories(folder);
    dir.Write("reports/report.docx", "the earlier report");
    const auto before = FolderContents(folder);
    // Pictures of noise take LibreOffice a while to pack.
    Segments pictures;
    for (const char* name : {"noise1.png", "noise2.png"}) pictures.push_back(Pic(WriteNoisePng(dir, name, 2560, 1920)));
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "Close while it saves" : "LibreOffice killed while it saves");
        LibreOfficeDocument doc(Options(dir));
        std::string error;
        doc.Start();
        doc.OpenTemplate(Fixtures + "template.fodt");
        doc.Replace("#Name_x", pictures, true);
        ASSERT_TRUE(Step(doc, &error)) << error;
        const long long group = doc.ProcessId();
        // LibreOffice's own temporary shows that it is writing.
        const auto earlier = FilesNamed(dir.Path(), "lu", ".tmp");
        doc.SaveAs(folder + "/report.docx");
        doc.RunStep();
        ASSERT_TRUE(WaitUntil([&] { return FilesNamed(dir.Path(), "lu", ".tmp") != earlier; }, StepMs));
        if (cancel) {
            doc.Close();
        } else {
            ASSERT_GT(KillOffice(group), 0);
            ASSERT_TRUE(WaitUntil([&] { return doc.State() != StepState::Running; }, StepMs));
            EXPECT_EQ(doc.State(&error), StepState::Failed);
            doc.Close();
        }
        EXPECT_EQ(FolderContents(folder), before);
    }
}

namespace {

// A desktop with no program for documents.
class NoDocumentOpener : public DesktopService {
public:
    bool OpenDocument(const std::string& fileName) override
    {
        asked.push_back(fileName);
        return false;
    }
    bool OpenFolder(const std::string&) override { return false; }
    bool OpenUrl(const std::string&) override { return false; }
    std::vector<std::string> asked;
};

// Starts the report program, saves report.odt and opens it while the
// desktop has no program for documents; whether it opened, with `saved`
// telling whether the save went through.
bool SaveAndOpen(LibreOfficeDocument& doc, const TempDir& dir, NoDocumentOpener& desktop, bool& saved,
                 std::string& error)
{
    const ServiceRegistry::Snapshot previous = Services().Save();
    Services().SetDesktop(&desktop);
    doc.Start();
    doc.SaveAs(dir.File("report.odt"));
    saved = Step(doc, &error, 30000);
    const bool opened = saved && doc.OpenResult({});
    Services().Restore(previous);
    return opened;
}

}  // namespace

// Where the desktop has no program for the report, Open hands it to the
// LibreOffice writer on PATH. The report program here answers every request
// as done, as after a whole run.
TEST(LibreOfficeDocument, OpenWithoutADesktopOpenerStartsTheWriterOnPath)
{
    TempDir dir;
    dir.Write("answers.py", "import sys\nfor line in sys.stdin:\n    print('{\"ok\": true}', flush=True)\n");
    std::filesystem::create_directories(dir.File("bin"));
    dir.Write("bin/lowriter", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\n");
    std::filesystem::permissions(dir.File("bin/lowriter"), std::filesystem::perms::owner_all);
    dir.Write("report.odt", "a report");
    // The report program's Python is looked up on the PATH behind it.
    const char* searched = std::getenv("PATH");
    std::optional<ScopedSearchPath> path(std::in_place, dir.File("bin") + ":" + (searched ? searched : ""));
    NoDocumentOpener desktop;
    report::LibreOfficeOptions o = Options(dir);
    o.Script = dir.File("answers.py");
    LibreOfficeDocument doc(o);
    bool saved = false;
    std::string error;
    const bool opened = SaveAndOpen(doc, dir, desktop, saved, error);
    path.reset();

    ASSERT_TRUE(saved) << error;
    EXPECT_TRUE(opened);
    EXPECT_EQ(desktop.asked, std::vector<std::string>{dir.File("report.odt")}) << "the desktop is asked first";
    EXPECT_TRUE(WaitUntil([&] { return ReadFile(dir.File("bin/lowriter.args")) == dir.File("report.odt") + "\n"; }));
}

// A LibreOffice on PATH as Debian installs it: its programs in a folder of
// their own with soffice.bin, the launcher soffice there, lowriter a script
// that names it; a plug-in for a window system only in the build with windows.
void FakeOffice(const TempDir& dir, bool windows)
{
    std::filesystem::create_directories(dir.File("office/program"));
    std::filesystem::create_directories(dir.File("bin"));
    dir.Write("office/program/soffice.bin", "");
    dir.Write("office/program/soffice", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\n");
    if (windows) dir.Write("office/program/libvclplug_gtk3lo.so", "");
    dir.Write("bin/lowriter", "#!/bin/sh\n" + dir.File("office/program/soffice") + " --writer \"$@\"\n");
    for (const char* program : {"office/program/soffice", "bin/lowriter"})
        std::filesystem::permissions(dir.File(program), std::filesystem::perms::owner_all);
}

// Where the desktop has no program for the report, Open hands it to the
// LibreOffice on PATH only when that shows windows: an office built without
// them is never started (it would stay hidden and running, with a lock file
// beside the report), and the run stays, so the report may still be printed.
TEST(LibreOfficeDocument, OpenStartsOnlyAWordProcessorWithWindows)
{
    for (const bool windows : {true, false}) {
        SCOPED_TRACE(windows ? "with windows" : "without windows");
        TempDir dir;
        dir.Write("answers.py", "import sys\nfor line in sys.stdin:\n    print('{\"ok\": true}', flush=True)\n");
        FakeOffice(dir, windows);
        dir.Write("report.odt", "a report");
        std::optional<ScopedSearchPath> path(std::in_place, dir.File("bin"));
        NoDocumentOpener desktop;
        report::LibreOfficeOptions o = Options(dir);
        o.Python = "/usr/bin/python3";
        o.Script = dir.File("answers.py");
        LibreOfficeDocument doc(o);
        bool saved = false;
        std::string error;
        const bool opened = SaveAndOpen(doc, dir, desktop, saved, error);
        path.reset();

        ASSERT_TRUE(saved) << error;
        EXPECT_EQ(opened, windows);
        const std::string args = dir.File("office/program/soffice.args");
        if (windows) {
            EXPECT_TRUE(WaitUntil([&] { return ReadFile(args) == "--writer\n" + dir.File("report.odt") + "\n"; }));
            EXPECT_EQ(doc.ProcessId(), 0) << "the run ended once the report was shown";
        } else {
            EXPECT_GT(doc.ProcessId(), 0) << "the run stays for a print";
            Pump(200);
            EXPECT_FALSE(std::filesystem::exists(args));
            doc.Close();
        }
        EXPECT_EQ(FolderContents(dir.Path()).count(".~lock.report.odt#"), 0u);
    }
}

TEST(LibreOfficeDocument, ProfilesOfKilledRunsGoAtTheNextRun)
{
    TempDir dir;
    report::LibreOfficeOptions o = Options(dir);
    o.Office = dir.File("no-soffice");  // the report program starts, LibreOffice does not
    std::string error;
    // A run that lives: its profile stays.
    LibreOfficeDocument live(o);
    live.Start();
    EXPECT_FALSE(Step(live, &error, 30000));
    const std::string liveProfile = live.ProfileFolder();
    ASSERT_TRUE(std::filesystem::is_directory(liveProfile));

    // Left by a run whose program was killed, with a program still at work in it.
    const std::string abandoned = dir.File("quirn-office-Ab12Cd");
    std::filesystem::create_directories(abandoned + "/user");
    dir.Write("quirn-office-Ab12Cd/user/registrymodifications.xcu", "<x/>");
    const auto hourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    std::filesystem::last_write_time(abandoned, hourAgo);
    const pid_t worker = ::fork();
    if (worker == 0) {
        ::execl("/usr/bin/python3", "python3", "-c", "import time; time.sleep(600)", abandoned.c_str(), nullptr);
        ::_exit(127);
    }
    ASSERT_GT(worker, 0);
    ASSERT_TRUE(WaitUntil(
        [&] { return ReadFile("/proc/" + std::to_string(worker) + "/cmdline").find(abandoned) != std::string::npos; },
        10000));
    std::filesystem::create_directories(dir.File("quirn-office-other-name"));
    std::filesystem::last_write_time(dir.File("quirn-office-other-name"), hourAgo);
    // Made a moment ago: a run that is just starting and has not locked it yet.
    std::filesystem::create_directories(dir.File("quirn-office-Ne3Ww4"));

    LibreOfficeDocument next(o);
    next.Start();
    EXPECT_FALSE(Step(next, &error, 30000));
    EXPECT_FALSE(std::filesystem::exists(abandoned));
    int status = 0;
    EXPECT_EQ(::waitpid(worker, &status, WNOHANG), worker);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_TRUE(std::filesystem::is_directory(liveProfile));
    EXPECT_TRUE(std::filesystem::is_directory(next.ProfileFolder()));
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("quirn-office-other-name")));
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("quirn-office-Ne3Ww4")));
    if (::kill(worker, 0) == 0) {
        ::kill(worker, SIGKILL);
        ::waitpid(worker, nullptr, 0);
    }
}

TEST(LibreOfficeDocument, ATemplateMacroThatRunsWhenAllowedDoesNotRunWithTheProgramsSettings)
{
    // The report program's load settings against the same load with macros
    // allowed, in a LibreOffice of its own; the probe leads its group, so
    // the office it starts joins it and goes with it.
    TempDir dir;
    QProcess probe;
    probe.setProgram("/usr/bin/python3");
    probe.setArguments({QString(QuirnSourceDir()) + "/tests/output/macro_probe.py",
                        QString(QuirnSourceDir()) + "/output/report", QString::fromStdString(Fixtures + "macro.fodt"),
                        QString::fromStdString(dir.Path())});
    probe.setChildProcessModifier([] { ::setpgid(0, 0); });
    probe.start();
    ASSERT_TRUE(probe.waitForStarted(10000));
    const auto group = static_cast<pid_t>(probe.processId());
    const bool finished = probe.waitForFinished(StepMs);
    ::kill(-group, SIGKILL);
    probe.waitForFinished(5000);
    ASSERT_TRUE(finished);
    EXPECT_EQ(probe.readAllStandardOutput().toStdString(), "program did not run\nallowed ran\n")
        << probe.readAllStandardError().toStdString();
    EXPECT_FALSE(RunLeftBehind(group, dir.File("profile")));
}

// Two records through the whole plan: cut the block, paste it per record,
// fill texts and pictures, then the globals; once per report format, each
// run in its own LibreOffice at the same time.
TEST(LibreOfficeDocument, TwoRecordReportInEveryFormat)
{
    TempDir dir;
    const std::vector<std::string> formats = {".doc", ".docx", ".odt"};
    std::string error;
    {
        // The templates in the formats under test, made by LibreOffice.
        LibreOfficeDocument convert(Options(dir));
        convert.Start();
        convert.OpenTemplate(Fixtures + "template.fodt");
        for (const std::string& f : formats) convert.SaveAs(dir.File("template" + f));
        ASSERT_TRUE(Step(convert, &error)) << error;
        convert.Close();
    }
    std::map<std::string, std::string> templates;
    for (const std::string& f : formats) templates[f] = ReadFile(dir.File("template" + f));
    const std::string thermogram = WritePng(dir, "thermogram.png", 64, 48, qRgb(200, 40, 40));
    const std::string histogram = WritePng(dir, "histogram.png", 500, 280, qRgb(40, 200, 40));
    const std::string legend = WritePng(dir, "legend.png", 48, 288, qRgb(40, 40, 200));
    const std::string photo = WritePng(dir, "photo.png", 64, 48, qRgb(90, 90, 90));
    const std::string longValue(300, 'L');

    struct Run {
        std::unique_ptr<LibreOfficeDocument> doc;
        std::string report;
        std::vector<std::string> phases;
        std::vector<int> progress;
    };
    std::vector<Run> runs;
    TestApplication();
    for (const std::string& f : formats) {
        Run r;
        r.doc = std::make_unique<LibreOfficeDocument>(Options(dir));
        r.report = dir.File("report" + f);
        runs.push_back(std::move(r));
    }
    for (Run& r : runs) {
        r.doc->OnPhase = [&r](const std::string& label, long long ms) {
            EXPECT_GE(ms, 0);
            r.phases.push_back(label);
        };
        r.doc->OnProgress = [&r](int percent) { r.progress.push_back(percent); };
    }
    // Each generation step in turn for all three documents.
    auto stepAll = [&](const std::function<void(LibreOfficeDocument&, std::size_t)>& queue) {
        for (std::size_t k = 0; k < runs.size(); ++k) {
            queue(*runs[k].doc, k);
            runs[k].doc->RunStep();
        }
        for (Run& r : runs) {
            ASSERT_TRUE(WaitUntil([&] { return r.doc->State() != StepState::Running; }, StepMs));
            ASSERT_EQ(r.doc->State(&error), StepState::Done) << r.report << ": " << error;
        }
    };
    stepAll([](LibreOfficeDocument& d, std::size_t) { d.Start(); });
    stepAll([&](LibreOfficeDocument& d, std::size_t k) {
        d.OpenTemplate(dir.File("template" + formats[k]));
        d.Phase("  Open template: ");
    });
    const int n = 2;
    stepAll([&](LibreOfficeDocument& d, std::size_t k) {
        d.SaveAs(runs[k].report);
        d.Phase("  Save new file: ");
        d.CutBlock("#Begin", "#End");
        d.Phase("  Cut template: ");
        for (int i = 0; i < n; ++i) {
            d.PasteBlock("_x", i == 0 ? "_0001" : "_0002");
            d.Replace("#Begin", {}, true);
            d.Replace("#End", i < n - 1 ? Segments{Segment{Segment::Kind::PageBreak, ""}} : Segments{}, true);
            d.Progress(10 + 40 * (i + 1) / n);
        }
        d.Phase("  Paste template: ");
    });
    stepAll([&](LibreOfficeDocument& d, std::size_t) {
        for (int i = 0; i < n; ++i) {
            const std::string num = i == 0 ? "0001" : "0002";
            d.Replace("#Path_" + num, T("Site / Hall / Record " + num), true);
            d.Replace("#Name_" + num, T("Record " + num), true);
            d.Replace("#Date_" + num, T("2026-12-0" + std::to_string(i + 1)), true);
            d.Replace("#Time_" + num, T("10:1" + std::to_string(i) + ":00.00"), true);
            d.Replace("#CamType_" + num, T("Model " + num), true);
            // Values go in as they stand, never read as codes or placeholders.
            d.Replace("#Miejsce_" + num, T(i == 0 ? "^c#Tmin_0002" : "Hall " + num), false);
            d.Replace("#Nazwa_urządzenia_" + num, T(i == 0 ? longValue : "Pump"), false);
            d.Replace("#Informacje_" + num, T("#Tmin_0002"), false);
            d.Replace("#Obciążenie_" + num, T("80 %"), false);
            d.Replace("#Quirn_" + num, {Pic(thermogram)}, true);
            Segments hist;
            if (i == 0)
                for (const char* area : {"Whole image", "Area 1"}) {
                    hist.push_back(Segment{Segment::Kind::Text, area});
                    hist.push_back(Line());
                    hist.push_back(Pic(histogram));
                    hist.push_back(Line());
                }
            d.Replace("#Hist_" + num, hist, true);
            d.Replace("#Line_" + num, {}, true);
            d.Replace("#Palette_" + num, {Pic(legend)}, true);
            d.Replace("#Photo_" + num, i == 0 ? Segments{Pic(photo)} : T("No photo"), true);
            d.Replace("#Emis_" + num, T("0.950"), true);
            d.Replace("#Dist_" + num, T("1.5 m"), true);
            d.Replace("#Tamb_" + num, T("20.0 °C"), true);
            d.Replace("#Tatm_" + num, T("21.0 °C"), true);
            d.Replace("#Rhum_" + num, T("65 %RH"), true);
            d.Replace("#Tmin_" + num, T("1" + std::to_string(i) + ".25 °C"), true);
            d.Replace("#Tmax_" + num, T("40.00 °C"), true);
            d.Replace("#Tavg_" + num, T("25.00 °C"), true);
            d.Replace("#Areas_" + num,
                      {Segment{Segment::Kind::Text, "No"}, Segment{Segment::Kind::Tab, ""},
                       Segment{Segment::Kind::Text, "Kind"}, Line(), Segment{Segment::Kind::Text, "1"},
                       Segment{Segment::Kind::Tab, ""}, Segment{Segment::Kind::Text, "Rectangle"}},
                      true);
            d.Replace("#Info_" + num, {}, true);
            d.Progress(50 + 45 * i / n);
        }
        d.Phase("  Fill records: ");
        d.Replace("#DocId", T("DOC-17"), true);
        d.Replace("#ObjType", T("Transformer"), true);
        d.Replace("#Location", T("Plant"), true);
        d.Replace("#Operator", T("A. Tester"), true);
        d.Replace("#MDate", T("2026-12-01"), true);
        d.Replace("#RDate", T("2026-12-13"), true);
        d.Replace("#CamType", T("Model 0001, Model 0002"), true);
        d.Replace("#CamSerial", T("1.2.3"), true);
        d.Phase("  Fill globals: ");
        d.MakePicturesInline();
        d.Phase("  Convert to inline: ");
    });
    stepAll([&](LibreOfficeDocument& d, std::size_t k) { d.SaveAs(runs[k].report); });

    for (Run& r : runs) {
        EXPECT_EQ(r.phases, (std::vector<std::string>{
                                "  Open template: ", "  Save new file: ", "  Cut template: ", "  Paste template: ",
                                "  Fill records: ", "  Fill globals: ", "  Convert to inline: "}));
        EXPECT_EQ(r.progress, (std::vector<int>{30, 50, 50, 72}));
        const long long pid = r.doc->ProcessId();
        const std::string profile = r.doc->ProfileFolder();
        r.doc->Close();
        EXPECT_FALSE(RunLeftBehind(pid, profile));
    }
    for (const std::string& f : formats)
        EXPECT_EQ(ReadFile(dir.File("template" + f)), templates[f]) << "the template is never written";

    {
        // The reports back as text and flat ODT, read by LibreOffice.
        LibreOfficeDocument check(Options(dir));
        check.Start();
        for (const std::string& f : formats) {
            check.OpenTemplate(dir.File("report" + f));
            check.SaveAs(dir.File("report" + f + ".txt"));
            check.SaveAs(dir.File("report" + f + ".fodt"));
        }
        ASSERT_TRUE(Step(check, &error)) << error;
        check.Close();
    }
    for (const std::string& f : formats) {
        SCOPED_TRACE(f);
        const std::string text = ReadFile(dir.File("report" + f + ".txt"));
        const std::string flat = ReadFile(dir.File("report" + f + ".fodt"));
        EXPECT_EQ(Count(text, "#Begin"), 0u) << text;
        EXPECT_EQ(Count(text, "#End"), 0u);
        // Only the label outside the block keeps its "_x".
        EXPECT_EQ(Count(text, "_x"), 1u);
        EXPECT_NE(text.find("the sample_x label"), std::string::npos);
        EXPECT_NE(text.find("Name: Record 0002"), std::string::npos);
        EXPECT_NE(text.find("Path: Site / Hall / Record 0001"), std::string::npos);
        EXPECT_NE(text.find("Report DOC-17 on Transformer at Plant by A. Tester"), std::string::npos);
        EXPECT_EQ(Count(text, "65 %RH"), 2u);
        EXPECT_EQ(Count(text, "0.950"), 2u);
        EXPECT_NE(text.find("Device: " + longValue + " /"), std::string::npos);
        EXPECT_NE(text.find("Place: ^c#Tmin_0002 /"), std::string::npos);
        EXPECT_NE(text.find("Info: #Tmin_0002 /"), std::string::npos);
        EXPECT_NE(text.find("Min 11.25 °C"), std::string::npos);
        EXPECT_NE(text.find("Photo: No photo"), std::string::npos);
        EXPECT_NE(text.find("Whole image"), std::string::npos);
        EXPECT_EQ(Count(text, "#"), 3u) << "only the values that hold '#'";
        // Thermograms 2, histograms 2, legends 2, photo 1, and the template's
        // logo, which floated and is now inline like the others.
        EXPECT_EQ(Count(flat, "<draw:image"), 8u);
        EXPECT_EQ(Count(flat, "<draw:frame"), 8u);
        EXPECT_EQ(Count(flat, "text:anchor-type=\"as-char\""), 8u);
        // 500 x 280 pixels at 96 dpi.
        EXPECT_EQ(FramesOfSize(flat, 132.29, 74.08), 2u);
        EXPECT_EQ(PageBreaks(flat), 1u);
    }
}

// Pictures wider or taller than the text area of their page shrink to fit
// it in proportion; smaller ones keep 96 pixels to the inch.
TEST(LibreOfficeDocument, PicturesLargerThanTheTextAreaShrinkToFit)
{
    TempDir dir;
    const std::string wide = WritePng(dir, "wide.png", 2560, 1920, qRgb(200, 40, 40));
    const std::string tall = WritePng(dir, "tall.png", 100, 4000, qRgb(40, 200, 40));
    const std::string small = WritePng(dir, "small.png", 64, 48, qRgb(40, 40, 200));
    LibreOfficeDocument doc(Options(dir));
    doc.Start();
    doc.OpenTemplate(Fixtures + "template.fodt");
    doc.Replace("#Name_x", {Pic(wide), Line(), Pic(tall), Line(), Pic(small)}, true);
    doc.SaveAs(dir.File("report.fodt"));
    std::string error;
    ASSERT_TRUE(Step(doc, &error)) << error;
    doc.Close();
    const std::string flat = ReadFile(dir.File("report.fodt"));
    const std::size_t layout = flat.find("<style:page-layout-properties ");
    ASSERT_NE(layout, std::string::npos);
    const std::string tag = flat.substr(layout, flat.find('>', layout) - layout);
    auto length = [&](const char* name) { return Millimetres(Attribute(tag, 0, name)); };
    const double width = length("fo:page-width") - length("fo:margin-left") - length("fo:margin-right");
    const double height = length("fo:page-height") - length("fo:margin-top") - length("fo:margin-bottom");
    ASSERT_GT(width, 50);
    ASSERT_GT(height, 50);
    EXPECT_EQ(FramesOfSize(flat, width, width * 1920 / 2560), 1u) << width << " x " << height << " mm";
    EXPECT_EQ(FramesOfSize(flat, height * 100 / 4000, height), 1u) << width << " x " << height << " mm";
    EXPECT_EQ(FramesOfSize(flat, 64 * 25.4 / 96, 48 * 25.4 / 96), 1u);
}

// A picture in a table cell fits the cell's width, not the page's, in
// templates of both kinds made by LibreOffice; outside the table it still
// takes the text area's width.
TEST(LibreOfficeDocument, APictureInATableCellFitsTheCell)
{
    TempDir dir;
    dir.Write("table.fodt",
              R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:automatic-styles>
  <style:style style:name="T" style:family="table"><style:table-properties style:width="16cm" table:align="left"/></style:style>
  <style:style style:name="T.A" style:family="table-column"><style:table-column-properties style:column-width="4cm"/></style:style>
  <style:style style:name="T.B" style:family="table-column"><style:table-column-properties style:column-width="12cm"/></style:style>
 </office:automatic-styles>
 <office:body>
  <office:text>
   <table:table table:name="Record" table:style-name="T">
    <table:table-column table:style-name="T.A"/>
    <table:table-column table:style-name="T.B"/>
    <table:table-row>
     <table:table-cell office:value-type="string"><text:p>#Quirn_x</text:p></table:table-cell>
     <table:table-cell office:value-type="string"><text:p>Name: #Name_x</text:p></table:table-cell>
    </table:table-row>
   </table:table>
   <text:p>#Palette_x</text:p>
  </office:text>
 </office:body>
</office:document>
)");
    const std::string wide = WritePng(dir, "wide.png", 2560, 1920, qRgb(200, 40, 40));
    const std::vector<std::string> formats = {".docx", ".odt"};
    std::string error;
    LibreOfficeDocument doc(Options(dir));
    doc.Start();
    // The templates, made by LibreOffice.
    doc.OpenTemplate(dir.File("table.fodt"));
    for (const std::string& f : formats) doc.SaveAs(dir.File("template" + f));
    for (const std::string& f : formats) {
        doc.OpenTemplate(dir.File("template" + f));
        doc.Replace("#Quirn_x", {Pic(wide)}, true);
        doc.Replace("#Palette_x", {Pic(wide)}, true);
        doc.SaveAs(dir.File("report" + f + ".fodt"));
    }
    ASSERT_TRUE(Step(doc, &error)) << error;
    doc.Close();
    for (const std::string& f : formats) {
        SCOPED_TRACE(f);
        const std::string flat = ReadFile(dir.File("report" + f + ".fodt"));
        const std::size_t column = flat.find("style:column-width=\"");
        ASSERT_NE(column, std::string::npos);
        const double cell = Millimetres(Attribute(flat, column, "style:column-width"));
        const std::size_t inCell = flat.find("<draw:frame ", flat.find("<table:table-cell"));
        const std::size_t afterTable = flat.find("<draw:frame ", flat.find("</table:table>"));
        ASSERT_NE(inCell, std::string::npos);
        ASSERT_NE(afterTable, std::string::npos);
        const double width = Millimetres(Attribute(flat, inCell, "svg:width"));
        const double height = Millimetres(Attribute(flat, inCell, "svg:height"));
        EXPECT_NEAR(cell, 40, 0.5);
        EXPECT_LE(width, cell);
        EXPECT_GT(width, cell * 0.9) << "made to fit, not smaller";
        EXPECT_NEAR(height, width * 1920 / 2560, 0.1);
        EXPECT_GT(Millimetres(Attribute(flat, afterTable, "svg:width")), 150) << "the text area's width";
    }
}

namespace {

// What a poppler tool writes about a PDF file, with a bounded wait.
std::string PdfTool(const QString& program, const std::string& file)
{
    QStringList args{QString::fromStdString(file)};
    if (program == "pdftotext") args << "-";
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) return {};
    return process.readAllStandardOutput().toStdString();
}

int PdfPages(const std::string& file)
{
    const std::string info = PdfTool("pdfinfo", file);
    const std::size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

}  // namespace

// A two-page report printed into PDF files: every page, then the second
// alone; a PDF file in a missing folder and an unknown printer fail the
// print, and the document stays open for another try.
TEST(LibreOfficeDocument, TheReportPrintsIntoAPdfFile)
{
    TempDir dir;
    // The report program and its office take the mask at their start.
    ScopedUmask mask(027);
    LibreOfficeDocument doc(Options(dir));
    std::string error;
    doc.Start();
    doc.OpenTemplate(Fixtures + "template.fodt");
    ASSERT_TRUE(Step(doc, &error)) << error;
    doc.SaveAs(dir.File("report.odt"));
    doc.CutBlock("#Begin", "#End");
    const std::string names[] = {"Boiler-North", "Boiler-South"};
    for (int i = 0; i < 2; ++i) {
        const std::string num = i == 0 ? "_0001" : "_0002";
        doc.PasteBlock("_x", num);
        doc.Replace("#Begin", {}, true);
        doc.Replace("#End", i == 0 ? Segments{Segment{Segment::Kind::PageBreak, ""}} : Segments{}, true);
        doc.Replace("#Name" + num, T(names[i]), true);
    }
    doc.Replace("#DocId", T("PRINT-4711"), true);
    doc.SaveAs(dir.File("report.odt"));
    ASSERT_TRUE(Step(doc, &error)) << error;

    PrintSettings all;
    all.PdfFile = dir.File("all.pdf");
    doc.Print(all);
    ASSERT_TRUE(Step(doc, &error)) << error;
    EXPECT_EQ(PdfPages(all.PdfFile), 2);
    // Made as the user's mask wants them, like every file of the program.
    EXPECT_EQ(Mode(dir.File("report.odt")), 0640u);
    EXPECT_EQ(Mode(all.PdfFile), 0640u);
    const std::string allText = PdfTool("pdftotext", all.PdfFile);
    for (const std::string& value : {std::string("PRINT-4711"), names[0], names[1]})
        EXPECT_NE(allText.find(value), std::string::npos) << value << " in:\n" << allText;

    PrintSettings second;
    second.PdfFile = dir.File("second.pdf");
    second.FromPage = second.ToPage = 2;
    doc.Print(second);
    ASSERT_TRUE(Step(doc, &error)) << error;
    EXPECT_EQ(PdfPages(second.PdfFile), 1);
    const std::string secondText = PdfTool("pdftotext", second.PdfFile);
    EXPECT_NE(secondText.find(names[1]), std::string::npos) << secondText;
    EXPECT_EQ(secondText.find(names[0]), std::string::npos) << secondText;

    PrintSettings nowhere;
    nowhere.PdfFile = dir.File("missing/report.pdf");
    doc.Print(nowhere);
    EXPECT_FALSE(Step(doc, &error));
    EXPECT_NE(error.find("folder not found"), std::string::npos) << error;

    PrintSettings queue;
    queue.Printer = "quirn-no-such-printer";
    doc.Print(queue);
    EXPECT_FALSE(Step(doc, &error));
    EXPECT_NE(error.find("printer not found"), std::string::npos) << error;

    // Still open after the failures: the same report prints again.
    std::filesystem::remove(all.PdfFile);
    doc.Print(all);
    ASSERT_TRUE(Step(doc, &error)) << error;
    EXPECT_EQ(PdfPages(all.PdfFile), 2);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        if (entry.path().filename().string().rfind(".quirn-", 0) == 0) left.push_back(entry.path().string());
    EXPECT_TRUE(left.empty()) << "no temporary file is left beside the PDF";
    doc.Close();
}

// The replacements of one step act in turn, as if each searched the text as
// the ones before left it: first matches in any case, search texts with
// regular-expression characters, values that hold later search texts, and
// copies that rename their own "_x" alone.
TEST(LibreOfficeDocument, ReplacementsOfAStepActInTurn)
{
    TempDir dir;
    std::string body;
    for (const char* p :
         {"Top: #Top", "#Begin", "One #Val_x, two #VAL_x, sums a.b(c)*d_x, tail ab_x|", "#End", "Label_x stays"})
        body += std::string("<text:p>") + p + "</text:p>";
    dir.Write("template.fodt",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
              "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\" "
              "office:mimetype=\"application/vnd.oasis.opendocument.text\"><office:body><office:text>" +
                  body + "</office:text></office:body></office:document>\n");
    LibreOfficeDocument doc(Options(dir));
    doc.Start();
    doc.OpenTemplate(dir.File("template.fodt"));
    doc.CutBlock("#Begin", "#End");
    doc.Replace("#Top", T("kept_x"), true);
    doc.PasteBlock("_x", "_0001");
    doc.PasteBlock("_x", "_0002");
    doc.Replace("#Begin", {}, true);
    doc.Replace("#End", {}, true);
    std::string error;
    ASSERT_TRUE(Step(doc, &error)) << error;

    doc.Replace("#val_0001", T("first"), false);
    doc.Replace("#Val_0002", T("a.b(c)*d_0001 #VAL_0001"), true);
    doc.Replace("a.b(c)*d_0001", T("expr"), true);
    doc.Replace("#val_0001", T("second"), false);
    doc.Replace("ab_0002", T("AB"), true);
    doc.SaveAs(dir.File("report.txt"));
    ASSERT_TRUE(Step(doc, &error)) << error;
    doc.Close();
    // The paragraphs of "#Begin" and "#End" stay, empty, between the copies.
    EXPECT_EQ(ReadFile(dir.File("report.txt")),
              "\xEF\xBB\xBFTop: kept_x\n\n"
              "One first, two second, sums expr, tail ab_0001|\n\n"
              "One a.b(c)*d_0001 #VAL_0001, two a.b(c)*d_0001 #VAL_0001, sums a.b(c)*d_0002, tail AB|\n\n"
              "Label_x stays\n");
}
