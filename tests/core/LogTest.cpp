/*
 * Checks the log's text byte for byte under a hand-driven clock. A fixture points QUIRN_HOME at a
 * temporary folder, where the first WriteLog creates QUIRN.log. Log and clock source are shared
 * between tests, so the fixture closes the one and swaps the other on entry and exit. Failures to
 * open or write must not reach the caller.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/text/Log.h"
#include "platform/base/Clock.h"
#include "platform/base/Folders.h"
#include "tests/support/TempDir.h"

namespace {

// Points the user folder at a fresh folder for one test and starts a new log.
class LogFolder {
public:
    LogFolder()
    {
        const char* home = std::getenv("QUIRN_HOME");
        saved_ = home ? home : "";
        ::setenv("QUIRN_HOME", dir.Path().c_str(), 1);
        // Ends any run still open, so that the next WriteLog counts as a first entry.
        CloseLog();
        SetClockSource(&clock);
    }
    ~LogFolder()
    {
        CloseLog();
        // The source is the address of a member, so it is detached before clock is destroyed.
        SetClockSource(nullptr);
        ::setenv("QUIRN_HOME", saved_.c_str(), 1);
    }
    std::string Log() const { return dir.Read("QUIRN.log"); }

    TempDir dir;
    ManualClock clock;

private:
    std::string saved_;
};

}  // namespace

TEST(Log, LineHasTimeToTruncatedHundredths)
{
    LogFolder f;
    // 456 ms must print as .45 and 9 ms as .00; rounding would give .46 and .01.
    f.clock.now = EncodeDateTime(2024, 5, 17, 14, 3, 7, 456);
    WriteLog("MDIChild->RefreshView()");
    f.clock.now = EncodeDateTime(2024, 5, 17, 9, 0, 0, 9);
    WriteLog(std::string("second"));
    WriteLog("");
    EXPECT_EQ(f.Log(),
              "14:03:07.45: MDIChild->RefreshView()\r\n"
              "09:00:00.00: second\r\n"
              "09:00:00.00: \r\n");
}

TEST(Log, FirstEntryOfARunEmptiesAnOldLog)
{
    LogFolder f;
    f.dir.Write("QUIRN.log", "old run\r\nwith several lines\r\n");
    f.clock.now = EncodeTime(1, 2, 3, 990);
    WriteLog("new");
    WriteLog("again");
    EXPECT_EQ(f.Log(), "01:02:03.99: new\r\n01:02:03.99: again\r\n");
}

TEST(Log, UncreatableLogNeverThrowsAndIsRetried)
{
    LogFolder f;
    // A folder in the log's place cannot be opened as a file, even by root.
    std::filesystem::create_directory(f.dir.File("QUIRN.log"));
    EXPECT_NO_THROW(WriteLog("lost"));
    EXPECT_NO_THROW(WriteLog("lost too"));
    std::filesystem::remove(f.dir.File("QUIRN.log"));
    WriteLog("kept");
    // The lost lines are not kept for later: the log holds just the third.
    EXPECT_EQ(f.Log(), "00:00:00.00: kept\r\n");
}

TEST(Log, FailingWritesAreIgnored)
{
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    LogFolder f;
    std::filesystem::create_symlink("/dev/full", f.dir.File("QUIRN.log"));
    EXPECT_NO_THROW(WriteLog("disk full"));
    EXPECT_NO_THROW(WriteLog("still full"));
}
