// Starting desktop programs from an argument vector.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/sys/Process.h"
#include "tests/support/SearchPath.h"
#include "tests/support/TempDir.h"

namespace {

// Makes the file executable after writing it; a file from Write alone serves below as the one that
// must be skipped.
void WriteScript(const TempDir& dir, const std::string& name, const std::string& body)
{
    dir.Write(name, "#!/bin/sh\n" + body);
    ::chmod(dir.File(name).c_str(), 0755);
}

}  // namespace

TEST(Process, FindsTheFirstExecutableOfTheListOnThePath)
{
    TempDir one, two;
    WriteScript(two, "editor-b", "exit 0\n");
    WriteScript(one, "editor-c", "exit 0\n");
    one.Write("editor-a", "not executable");
    ::mkdir(one.File("editor-d").c_str(), 0755);  // a folder is no program
    // The empty entry between the two colons must not upset the search. The folder holding
    // editor-c comes first, yet editor-b is expected: the order of the list counts before the
    // order of PATH.
    ScopedSearchPath path(one.Path() + "::" + two.Path());
    EXPECT_EQ(FindProgram({"editor-a", "editor-d", "editor-b", "editor-c"}), two.File("editor-b"));
    EXPECT_EQ(FindProgram({"editor-c"}), one.File("editor-c"));
    EXPECT_EQ(FindProgram({"editor-x", ""}), "");
    // A name that is already a full path comes back as it is, though its folder is on PATH here as
    // well.
    EXPECT_EQ(FindProgram({two.File("editor-b")}), two.File("editor-b"));
}

TEST(Process, FinderSearchesOnceUntilPathOrOneOfItsFoldersChanges)
{
    TempDir one, two;
    WriteScript(two, "viewer", "exit 0\n");
    ScopedSearchPath path(one.Path());
    TProgramFinder finder;
    EXPECT_EQ(finder.Find({"viewer", "editor"}), "");
    // The empty result is remembered too: six calls with the same list make one search.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(finder.Find({"viewer", "editor"}), "");
    EXPECT_EQ(finder.Searches(), 1);
    // Another list is a search of its own, once.
    finder.Find({"editor"});
    finder.Find({"editor"});
    EXPECT_EQ(finder.Searches(), 2);

    ::setenv("PATH", (one.Path() + ":" + two.Path()).c_str(), 1);
    // The new PATH outdates the remembered empty answer, so this call searches again and the one
    // after it does not.
    EXPECT_EQ(finder.Find({"viewer", "editor"}), two.File("viewer"));
    EXPECT_EQ(finder.Find({"viewer", "editor"}), two.File("viewer"));
    EXPECT_EQ(finder.Searches(), 3);
    // A program installed in a folder already on PATH is found at the next call.
    WriteScript(one, "editor", "exit 0\n");
    EXPECT_EQ(finder.Find({"editor", "viewer"}), one.File("editor"));
    EXPECT_EQ(finder.Find({"viewer", "editor"}), two.File("viewer"));
    // Three searches before the install and two after it. The list starting with viewer had its
    // answer already, but the changed folder makes it searched anew even though the result stays
    // the same.
    EXPECT_EQ(finder.Searches(), 5);
}

TEST(Process, ArgumentsReachTheProgramAsTheyStandAndNothingIsStartedWithoutOne)
{
    TempDir dir;
    // The script writes to a temporary name and then renames it, so the loop below cannot read
    // half of the output. The full path of mv keeps the script independent of PATH.
    WriteScript(dir, "echo-args",
                "for a in \"$@\"; do echo \"$a\"; done > \"$OUT.tmp\"; /bin/mv \"$OUT.tmp\" \"$OUT\"\n");
    ScopedSearchPath path(dir.Path());
    ::setenv("OUT", dir.File("out").c_str(), 1);
    // A shell given this text would run touch and create the file injected; passed as a plain
    // argument it is only printed.
    const std::string hostile = "x; touch " + dir.File("injected");
    ASSERT_TRUE(StartProcess({"echo-args", hostile, "$(id)"}));
    std::string out;
    // The script runs on its own after StartProcess returns, so its output is polled for, with 500
    // pauses of 10 ms, about 5 s in all.
    for (int i = 0; i < 500 && out.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(dir.File("out"));
        out.assign(std::istreambuf_iterator<char>(in), {});
    }
    ::unsetenv("OUT");
    EXPECT_EQ(out, hostile + "\n$(id)\n");
    EXPECT_FALSE(std::ifstream(dir.File("injected")).good());
    EXPECT_FALSE(StartProcess({}));
    EXPECT_FALSE(StartProcess({"no-such-program-here"}));
}
