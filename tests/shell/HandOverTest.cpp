#include "tests/shell/ShellFixture.h"
#include "tests/shell/SecondInstance.h"

#include <QElapsedTimer>
#include <QLocalSocket>
#include <QProcess>

#include <atomic>
#include <cerrno>
#include <optional>
#include <random>
#include <thread>

#include <unistd.h>

#include "platform/base/Files.h"
#include "shell/HandOver.h"
#include "shell/OpenFailureBox.h"
#include "tests/support/EventLoop.h"
#include "tests/support/WaitBound.h"

TEST(HandOverText, SplitsAsTheReceiverReadsIt)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(SplitHandOverText("QUIRNQM1OpenFileList"), V{"QUIRNQM1OpenFileList"});
    EXPECT_EQ(SplitHandOverText("QUIRNQM1OpenFileList\r/a\r/b"), (V{"QUIRNQM1OpenFileList", "/a", "/b"}));
    // An LF after a CR stays part of the next name.
    EXPECT_EQ(SplitHandOverText("H\r\n/a\r"), (V{"H", "\n/a", ""}));
    EXPECT_EQ(MakeHandOverText({"/a", "/b c"}), "QUIRNQM1OpenFileList\r/a\r/b c");

    // The line ends around a name are no part of it; one that a name holds
    // goes escaped and comes back.
    using Files = std::optional<V>;
    EXPECT_EQ(HandOverTextFiles("QUIRNQM1OpenFileList\r\n/a\r\n\n/b\n\n\r/c d"), (Files{{"/a", "/b", "/c d"}}));
    EXPECT_EQ(HandOverTextFiles("QUIRNQM1OpenFileNames\r\n/a%0A\n"), (Files{{"/a\n"}}));
    V tooLong;
    const V lineEnds = {"\n/a", "/b\n", "/c\nd"};
    const V texts = MakeHandOverTexts(lineEnds, tooLong);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(HandOverTextFiles(texts[0]), Files{lineEnds});

    // 300 short names: 256 line starts, the last one holding the rest.
    std::string text = "QUIRNQM1OpenFileList";
    for (int i = 0; i < 300; ++i) text += "\r" + std::to_string(100 + i);
    auto lines = SplitHandOverText(text);
    ASSERT_EQ(lines.size(), 256u);
    EXPECT_EQ(lines[254], "353");
    EXPECT_EQ(lines[255].substr(0, 8), "354\r355\r");
    EXPECT_EQ(lines[255].substr(lines[255].size() - 4), "\r399");

    // Only what fits the 2048-byte buffer of the original road is read.
    std::string longText = "QUIRNQM1OpenFileList\r/" + std::string(3000, 'x');
    auto cut = SplitHandOverText(longText);
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_EQ(cut[1].size(), 2047u - 21u);
}

// A long list goes as several texts, each read whole by the receiver; a
// name the list text cannot carry (a CR in it, or longer than its limit)
// goes escaped in a names text, in its place in the order.
TEST(HandOverText, ALongListGoesAsSeveralTextsEachWithinTheLimits)
{
    using V = std::vector<std::string>;
    struct Case {
        const char* what;
        V names;
        std::size_t texts;
    };
    V sixtyTwo, manyShort, manyCr;
    for (int i = 0; i < 40; ++i) sixtyTwo.push_back("/" + std::string(58, 'n') + std::to_string(100 + i));
    for (int i = 0; i < 300; ++i) manyShort.push_back(std::to_string(1000 + i));
    for (int i = 0; i < 300; ++i) manyCr.push_back("\r" + std::to_string(1000 + i));
    const std::string longest = "/" + std::string(2047 - 21 - 1, 'l');
    const std::string longestNamed = "/" + std::string(16383 - 22 - 1, 'l');
    const Case cases[] = {
        {"none", {}, 1},
        {"40 names of 62 bytes", sixtyTwo, 2},
        {"300 short names: 255 lines a text", manyShort, 2},
        {"the longest name that fits", {longest, "/a"}, 2},
        {"a name with a CR between others", {"/a", "/b\rc", "/d"}, 3},
        {"a name past the list limit first", {longest + "x", "/a"}, 2},
        {"'%', CR, LF and escapes in a name", {"/x%0D\r%25\n%", "/b\r"}, 1},
        {"300 names with a CR: 255 lines a text", manyCr, 2},
        {"the longest name a names text holds", {longestNamed}, 1},
        {"a name of 2,000 CRs", {std::string(2000, '\r')}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        V tooLong;
        const V texts = MakeHandOverTexts(c.names, tooLong);
        EXPECT_EQ(texts.size(), c.texts);
        EXPECT_TRUE(tooLong.empty());
        V arrived;
        for (const std::string& text : texts) {
            const bool names = text.starts_with(kOpenFileNamesHeader);
            EXPECT_LE(text.size(), names ? kHandOverNamesTextLimit : kHandOverTextLimit);
            if (!names) {
                EXPECT_EQ(SplitHandOverText(text)[0], kOpenFileListHeader);
            }
            const std::optional<V> files = HandOverTextFiles(text);
            ASSERT_TRUE(files);
            arrived.insert(arrived.end(), files->begin(), files->end());
        }
        EXPECT_EQ(arrived, c.names);
    }
    V none;
    EXPECT_EQ(MakeHandOverTexts({"/a\r%b"}, none), V{"QUIRNQM1OpenFileNames\r/a%0D%25b"});
    // A name no text can hold (longer than any the system opens) is left
    // out and named, the others still go.
    V tooLong;
    const V texts = MakeHandOverTexts({"/a", longestNamed + "x", "/b"}, tooLong);
    EXPECT_EQ(texts, V{"QUIRNQM1OpenFileList\r/a\r/b"});
    EXPECT_EQ(tooLong, V{longestNamed + "x"});

    // What the receiver makes of names texts that no sender of ours wrote.
    const struct {
        std::string text;
        std::optional<V> files;
    } read[] = {
        {"QUIRNQM1OpenFileNames", V{}},
        {"QUIRNQM1OpenFileNames\r%2f%2Fa%0d%0A%", V{"//a\r\n%"}},
        {"QUIRNQM1OpenFileNames\r/a%00b%zz%4", V{"/a%00b%zz%4"}},
        {"QUIRNQM1OpenFileNames\r/a\0\r/b", V{"/a"}},
        {"QUIRNQM1OpenFileNamesX\r/a", std::nullopt},
        {"QUIRNQM1OpenFileList\r/a%25", V{"/a%25"}},
        {"QUIRNQM1OpenFileNames\r" + std::string(20000, 'n'), V{std::string(16383 - 22, 'n')}},
    };
    for (const auto& r : read) EXPECT_EQ(HandOverTextFiles(r.text), r.files) << r.text.substr(0, 40);
}

TEST_F(ShellTest, HandOverOpensTheNamesInOrderAndReportsOneAlreadyOpen)
{
    Start(12);
    int refreshes = 0;
    MainForm->UpdateOutputList = [&] { ++refreshes; };
    std::string a = ProjectFile("a.vpr"), b = ProjectFile("b.vpr"), c = ProjectFile("c.vpr");
    std::string x = ProjectFile("x.vpr"), y = ProjectFile("y.vpr");
    MainForm->HandOverText("QUIRNQM1OpenFileList\r" + a + "\r" + b + "\r" + c);
    EXPECT_EQ(OpenedFiles(), (std::vector<std::string>{a, b, c}));
    // The same file by another spelling of its path is open already.
    std::string bAgain = files.Path() + "./b.vpr";
    MainForm->HandOverText("QUIRNQM1OpenFileList\r" + x + "\r" + bAgain + "\r" + y);
    EXPECT_EQ(OpenedFiles().size(), 5u);
    // The box comes from the event loop, once the hand-over has returned.
    EXPECT_TRUE(services.Boxes.empty());
    EXPECT_TRUE(WaitUntil([&] { return !services.Boxes.empty(); }));
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{LanguageText(123089) + bAgain}));
    EXPECT_EQ(refreshes, 2);

    // Header only: nothing opens, the menus and the output list refresh.
    MainForm->HandOverText("QUIRNQM1OpenFileList");
    EXPECT_EQ(refreshes, 3);
    // Another header, even in other letter case, only raises the window.
    MainForm->showMinimized();
    MainForm->HandOverText("quirnqm1openfilelist\r" + files.File("z.vpr"));
    MainForm->HandOverText("");
    EXPECT_EQ(refreshes, 3);
    EXPECT_EQ(OpenedFiles().size(), 5u);
    EXPECT_FALSE(MainForm->isMinimized());

    // With the open lock and a stored password the hand-over asks first.
    AnsiString password = "pw";
    Preferences.SecurityPrefs.SetPassword(password);
    Preferences.SecurityPrefs.AskOnOpen = 1;
    MainForm->PasswordQuestion = [] { return 3; };
    MainForm->HandOverText("QUIRNQM1OpenFileList\r" + ProjectFile("locked.vpr"));
    EXPECT_EQ(OpenedFiles().size(), 5u);
    EXPECT_EQ(services.Boxes.back().text, LanguageText(123079));
    EXPECT_EQ(refreshes, 4);
}

TEST_F(ShellTest, OneHandOverToldInOneMessageWithoutItsEmptyNames)
{
    Start(12);
    int refreshes = 0;
    MainForm->UpdateOutputList = [&] { ++refreshes; };
    // 2,000 empty names: nothing to open, nothing to tell.
    MainForm->HandOverText("QUIRNQM1OpenFileList" + std::string(2000, '\r'));
    QCoreApplication::processEvents();
    EXPECT_TRUE(OpenedFiles().empty());
    EXPECT_TRUE(services.Boxes.empty());
    EXPECT_EQ(refreshes, 1);

    // Missing and damaged files and one open already: one message names
    // them all, and the good file opens.
    const std::string a = ProjectFile("a.vpr"), good = ProjectFile("good.vpr");
    MainForm->HandOverText("QUIRNQM1OpenFileList\r" + a);
    files.Write("bad.vpr", "not a project");
    const std::string missing1 = files.File("missing1.vpr"), missing2 = files.File("missing2.vpr"),
                      bad = files.File("bad.vpr");
    MainForm->HandOverText("QUIRNQM1OpenFileList\r\r" + missing1 + "\r" + a + "\r\r" + bad + "\r" + good + "\r" +
                           missing2 + "\r");
    EXPECT_EQ(OpenedFiles(), (std::vector<std::string>{a, good}));
    EXPECT_TRUE(WaitUntil([&] { return !services.Boxes.empty(); }));
    // Each file that could not be opened is listed with the reason.
    const std::string absent = "\n" + SystemErrorText(ENOENT);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{LanguageText(123089) + a + "\n\n" + LanguageText(123099) + missing1 +
                                                   absent + "\n" + bad + "\n" + LanguageText(9925039) + "\n" +
                                                   missing2 + absent});
    EXPECT_EQ(refreshes, 3);

    // A sender that puts an LF before a name, or ends lines with CR LF,
    // names the file between: it opens, and nothing is told.
    services.Boxes.clear();
    const std::string other = ProjectFile("other.vpr");
    MainForm->HandOverText("QUIRNQM1OpenFileList\r\n" + other + "\r\n");
    QCoreApplication::processEvents();
    EXPECT_EQ(OpenedFiles(), (std::vector<std::string>{a, good, other}));
    EXPECT_TRUE(services.Boxes.empty());
}

TEST_F(ShellTest, DroppedFilesAskForThePasswordOnceAndRefreshInEveryCase)
{
    Start(12);
    int refreshes = 0, questions = 0;
    MainForm->UpdateOutputList = [&] { ++refreshes; };
    std::string a = ProjectFile("a.vpr"), b = ProjectFile("b.vpr");
    AnsiString password = "pw";
    Preferences.SecurityPrefs.SetPassword(password);
    Preferences.SecurityPrefs.AskOnOpen = 1;
    MainForm->PasswordQuestion = [&] {
        ++questions;
        return 2;
    };
    MainForm->DropFiles({a, b});
    EXPECT_EQ(questions, 1);
    EXPECT_TRUE(OpenedFiles().empty());
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(services.Boxes.empty());

    MainForm->PasswordQuestion = [&] {
        ++questions;
        return 1;
    };
    MainForm->DropFiles({a, b});
    EXPECT_EQ(questions, 2);
    EXPECT_EQ(OpenedFiles(), (std::vector<std::string>{a, b}));
    EXPECT_EQ(refreshes, 2);
}

TEST_F(ShellTest, SecondProcessHandsItsFilesToTheFirstAndEnds)
{
    Start(12);
    std::string first = ProjectFile("first.vpr"), secondFile = ProjectFile("second file.vpr");
    RunSecondInstance(home.Path(), "", {QString::fromStdString(first), QString::fromStdString(secondFile)}, 2);
    EXPECT_EQ(OpenedFiles(), (std::vector<std::string>{first, secondFile}));
}

// Names the list text cannot carry, each a real project, in one second
// start: each arrives whole, in order, and opens without a message.
TEST_F(ShellTest, ASecondProcessHandsOverNamesNoListTextCarries)
{
    Start(12);
    std::string deep;
    while (files.Path().size() + deep.size() < 2100) deep += std::string(200, 'd') + "/";
    ASSERT_TRUE(ForceDirectories(files.File(deep)));
    const struct {
        const char* what;
        std::string name;
    } cases[] = {
        {"plain", "plain.vpr"},
        {"longer than a list text", deep + "long.vpr"},
        {"a CR inside", "cr\rinside.vpr"},
        {"a CR at the end, an escape and an LF", "end%0D\nlf.vpr\r"},
        {"a CR in a long name", deep + "cr\r.vpr"},
        {"plain again", "again.vpr"},
    };
    std::vector<std::string> expected;
    QStringList names;
    for (const auto& c : cases) {
        expected.push_back(ProjectFile(c.name));
        names << QString::fromStdString(expected.back());
    }
    ASSERT_GT(expected[1].size(), kHandOverTextLimit);
    RunSecondInstance(home.Path(), "", names, expected.size());
    EXPECT_EQ(OpenedFiles(), expected);
    EXPECT_TRUE(services.Boxes.empty()) << BoxTexts().front();
}

// A name longer than any the system opens fits no text: the second start
// hands over the rest (here nothing: the running window is raised) and
// opens that name itself, whose open tells the user why it failed.
TEST_F(ShellTest, ASecondProcessOpensANameNoTextHoldsItself)
{
    Start(12);
    int refreshes = 0;
    MainForm->UpdateOutputList = [&] { ++refreshes; };
    const std::string name = files.File(std::string(kHandOverNamesTextLimit, 'n') + ".vpr");
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUIRN_HOME", QString::fromStdString(home.Path()));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    second.setProcessEnvironment(env);
    second.start(QUIRN_BIN, {QString::fromStdString(name)});
    ASSERT_TRUE(second.waitForStarted(10000));
    std::string log;
    const bool opened = WaitUntil([&] {
        ReadFileToString(home.File("QUIRN.log"), log);
        return log.find("MainForm->OpenFile(): " + name) != std::string::npos ||
               second.state() == QProcess::NotRunning;
    });
    const bool running = second.state() == QProcess::Running;
    second.kill();
    second.waitForFinished(10000);
    EXPECT_TRUE(opened && running) << "the second start did not open the name itself";
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(OpenedFiles().empty());
}

// 40 projects with 62-byte names are more than one text holds: every one
// arrives whole and opens, in order, without a message.
TEST_F(ShellTest, ASecondProcessHandsOverManyFilesAndEveryOneOpens)
{
    Start(12);
    std::vector<std::string> expected;
    QStringList names;
    for (int i = 0; i < 40; ++i) {
        const std::string leaf = "project-" + std::to_string(100 + i) + "-";
        const std::string name = leaf + std::string(62 - files.Path().size() - leaf.size() - 4, 'x') + ".vpr";
        expected.push_back(ProjectFile(name));
        ASSERT_EQ(expected.back().size(), 62u);
        names << QString::fromStdString(expected.back());
    }
    ASSERT_GT(MakeHandOverText(expected).size(), kHandOverTextLimit);
    RunSecondInstance(home.Path(), "", names, expected.size());
    EXPECT_EQ(OpenedFiles(), expected);
    EXPECT_TRUE(services.Boxes.empty()) << BoxTexts().front();
}

TEST_F(ShellTest, RelativeNamesAreMeantInTheSecondProcesssWorkingFolder)
{
    Start(12);
    ForceDirectories(files.File("projects"));
    std::string a = ProjectFile("projects/a.vpr"), b = ProjectFile("b.vpr");
    // The same names in this process's own working folder must not be taken.
    TempDir decoy;
    char cwd[4096];
    ASSERT_TRUE(::getcwd(cwd, sizeof cwd));
    ASSERT_EQ(::chdir(decoy.Path().c_str()), 0);
    decoy.Write("a.vpr", files.Read("projects/a.vpr"));
    RunSecondInstance(home.Path(), files.File("projects"), {"a.vpr", "./../b.vpr"}, 2);
    ASSERT_EQ(::chdir(cwd), 0);
    EXPECT_EQ(OpenedFiles(), (std::vector<std::string>{a, files.File("projects/../b.vpr")}));
    EXPECT_TRUE(services.Boxes.empty());
    EXPECT_TRUE(MainForm->IsFileOpen(b));
}

namespace {

// How many hand-overs the program's log says it refused.
std::size_t Refusals(const TempDir& home)
{
    std::string log;
    ReadFileToString(home.File("QUIRN.log"), log);
    std::size_t count = 0;
    for (auto at = log.find("a hand-over was refused"); at != std::string::npos;
         at = log.find("a hand-over was refused", at + 1))
        ++count;
    return count;
}

}  // namespace

// Only a whole hand-over text is answered and opened. One cut short by its
// sender's end (no zero came), one past its kind's limits and one that is
// no hand-over text are refused: the peer hears no answer and is cut off,
// nothing opens, nothing is told, and the next whole text opens as ever.
TEST_F(ShellTest, AHandOverThatIsNotWholeIsRefusedUnanswered)
{
    Start(12);
    const std::string a = ProjectFile("a.vpr"), b = ProjectFile("b.vpr");
    std::string noise;
    std::mt19937 random(8);
    while (noise.size() < 1000)
        if (const char c = char(random())) noise += c;
    const std::string list = kOpenFileListHeader, names = kOpenFileNamesHeader;
    const struct {
        const char* what;
        std::string bytes;
        bool zero;  // sent whole, with its zero; else the peer hangs up
    } cases[] = {
        {"cut after a whole name", MakeHandOverText({a, b}), false},
        {"cut inside a name", MakeHandOverText({a, b.substr(0, b.size() - 2)}), false},
        {"another header", "quirnqm1openfilelist\r" + a, true},
        {"random bytes", noise, true},
        {"a list text past its limit", list + "\r" + a + "\r" + std::string(kHandOverTextLimit, 'y'), true},
        {"a names text past its limit", names + "\r" + a + "\r" + std::string(kHandOverNamesTextLimit, 'y'), true},
        {"more lines than a text holds", list + std::string(kHandOverLineLimit, '\r') + a, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t refused = Refusals(home);
        QLocalSocket peer;
        peer.connectToServer(QString::fromStdString(HandOverSocketName()));
        ASSERT_TRUE(peer.waitForConnected(kEventWaitMs));
        const std::string bytes = c.zero ? c.bytes + '\0' : c.bytes;
        peer.write(bytes.data(), qint64(bytes.size()));
        peer.flush();
        if (!c.zero) {
            while (peer.bytesToWrite() > 0) ASSERT_TRUE(peer.waitForBytesWritten(kEventWaitMs));
            peer.abort();
        }
        EXPECT_TRUE(WaitUntil([&] { return Refusals(home) == refused + 1; }));
        if (c.zero) {
            EXPECT_TRUE(WaitUntil([&] { return peer.state() == QLocalSocket::UnconnectedState; }));
            EXPECT_FALSE(peer.readAll().contains(kHandOverTaken));
        }
        Pump(50);
        EXPECT_TRUE(OpenedFiles().empty());
        EXPECT_TRUE(services.Boxes.empty()) << BoxTexts().front();
    }
    std::atomic<bool> taken = false;
    std::thread sender([&] { taken = SendToRunningInstance(MakeHandOverText({a})); });
    EXPECT_TRUE(WaitUntil([&] { return OpenedFiles().size() == 1; }));
    sender.join();
    EXPECT_TRUE(taken);
    EXPECT_EQ(OpenedFiles(), std::vector<std::string>{a});
    EXPECT_EQ(Refusals(home), std::size(cases));
}

// Hand-overs whose names were cut (none names a file) come, one connection
// each, while the first one's box is open: their names join it, and the one
// box lists the first of them and counts the rest. (Each failed open builds
// and drops a project window, so three screenfuls stand for a thousand.)
TEST_F(ShellTest, HandOversThatFailWhileTheBoxIsOpenJoinIt)
{
    Start(12);
    constexpr int kHandOvers = 3 * int(OpenFailureBox::kNamesShown);
    std::vector<std::string> cut;
    for (int i = 0; i < kHandOvers; ++i) cut.push_back(files.File("half" + std::to_string(i)));
    std::atomic<int> taken = 0;
    std::atomic<bool> done = false;
    services.WhileBoxOpen = [&] {
        // The person reads the first box while the others come.
        if (services.Boxes.size() == 1) EXPECT_TRUE(WaitUntil([&] { return done.load(); }));
    };
    std::thread sender([&] {
        for (const std::string& name : cut) taken += SendToRunningInstance(MakeHandOverText({name})) ? 1 : 0;
        done = true;
    });
    EXPECT_TRUE(WaitUntil([&] { return done && !services.Boxes.empty(); }));
    sender.join();
    Pump(50);
    EXPECT_EQ(taken, kHandOvers);
    std::string expected = LanguageText(123099);
    for (std::size_t i = 0; i < OpenFailureBox::kNamesShown; ++i)
        expected += (i ? "\n" : "") + cut[i] + "\n" + SystemErrorText(ENOENT);
    expected += "\n" + LanguageText(123259) + std::to_string(kHandOvers - OpenFailureBox::kNamesShown);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{expected});
}

// A text that comes while the program starts waits unanswered; the sender
// hears "taken" only when the program opens it, and a program that closes
// first refuses it (and every later one), so the sender opens its files
// itself and nothing reaches a program that will not show it.
TEST(HandOverServer, TextsWaitForTheStartAndAreRefusedByAClose)
{
    TestApplication();
    TempDir home;
    ::setenv("QUIRN_HOME", home.Path().c_str(), 1);
    enum class Then { Open, Stop, OpenAndStopInOnePass };
    for (const Then then : {Then::Open, Then::Stop, Then::OpenAndStopInOnePass}) {
        SCOPED_TRACE(int(then));
        const bool opens = then == Then::Open;
        std::vector<std::string> delivered;
        HandOverServer server([&](const std::string& text) { delivered.push_back(text); });
        ASSERT_TRUE(server.Listen());
        const std::string text = MakeHandOverText({"/data/a.vpr", "/data/b.vpr"});
        std::atomic<int> taken{-1};
        std::thread sender([&] { taken = SendToRunningInstance(text); });
        EXPECT_TRUE(WaitUntil([&] { return server.Waiting() == 1; }));
        EXPECT_EQ(taken, -1);
        EXPECT_TRUE(delivered.empty());
        if (then != Then::Stop) server.Open();
        // A close decided before the taken text reaches the program refuses
        // it, so the sender opens the files itself and none is lost.
        if (then != Then::Open) server.Stop();
        EXPECT_TRUE(WaitUntil([&] { return taken != -1 && delivered.size() == (opens ? 1u : 0u); }));
        sender.join();
        EXPECT_EQ(taken, opens ? 1 : 0);
        EXPECT_EQ(delivered, opens ? std::vector<std::string>{text} : std::vector<std::string>{});
        // Once closing, no one is there to take a text.
        if (!opens) {
            EXPECT_FALSE(SendToRunningInstance(text));
        }
    }
}

// A home folder named relative to the working folder: the program, started
// there, listens on the socket in that folder, so a later start finds it.
TEST(HandOverStart, ARelativeHomeFolderStillOpensTheSocket)
{
    TempDir work;
    ForceDirectories(work.File("home"));
    QProcess first;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUIRN_HOME", "home");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    first.setProcessEnvironment(env);
    first.setWorkingDirectory(QString::fromStdString(work.Path()));
    first.start(QUIRN_BIN, {});
    ASSERT_TRUE(first.waitForStarted(10000));
    const QString socket = QString::fromStdString(work.File("home/quirn.sock"));
    const bool listening = WaitUntil([&] {
        QLocalSocket peer;
        peer.connectToServer(socket);
        return peer.waitForConnected(500) || first.state() == QProcess::NotRunning;
    });
    const bool ended = first.state() == QProcess::NotRunning;
    first.kill();
    first.waitForFinished(10000);
    EXPECT_TRUE(listening);
    EXPECT_FALSE(ended) << "the program ended at start";
    std::string log;
    ReadFileToString(work.File("home/QUIRN.log"), log);
    EXPECT_EQ(log.find("hand-over socket could not be opened"), std::string::npos) << log;
}
