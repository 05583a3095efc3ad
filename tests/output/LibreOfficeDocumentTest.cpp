// The report document in a real, private LibreOffice: its start, its end
// and what it leaves behind. Every run here starts LibreOffice, so the
// checks are grouped on few runs.
#include "tests/output/LibreOfficeSupport.h"

using namespace office_test;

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
