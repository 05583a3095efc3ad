// A save over a file keeps its owner, group and mode as far as the system
// lets the saving user; a new file gets the mode the umask leaves. Both
// roads a save takes: the whole-text write and the temporary that a writer
// fills itself.
#include <gtest/gtest.h>

#include <cstdio>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/base/Files.h"
#include "tests/support/ScopedUmask.h"
#include "tests/support/TempDir.h"

namespace {

enum class Road {
    WholeText,
    Temporary
};

bool Save(Road road, const std::string& name, const std::string& data)
{
    if (road == Road::WholeText) return WriteFileReplacing(name, data);
    TSaveTempFile temp(name);
    if (temp.Name().empty()) return false;
    std::FILE* file = std::fopen(temp.Name().c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(data.data(), 1, data.size(), file) == data.size();
    return std::fclose(file) == 0 && written && temp.Commit(name);
}

struct stat StatOf(const std::string& name)
{
    struct stat st {};
    EXPECT_EQ(::stat(name.c_str(), &st), 0) << name;
    return st;
}

// Saves as user 65534 in group 65534 and the extra group given; true when
// that save went through.
bool SaveAsAnotherUser(Road road, const std::string& name, gid_t extraGroup)
{
    const pid_t child = ::fork();
    if (child == 0) {
        const bool as = ::setgroups(1, &extraGroup) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0;
        ::_exit(as && Save(road, name, "theirs") ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

TEST(FileOwner, SavesKeepTheOwnerGroupAndModeTheSystemAllowsAndNewFilesFollowTheUmask)
{
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    TempDir dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);
    for (const Road road : {Road::WholeText, Road::Temporary}) {
        SCOPED_TRACE(road == Road::WholeText ? "whole text" : "temporary");
        const std::string tag = road == Road::WholeText ? "w" : "t";

        // Root saving over another user's file leaves it theirs.
        const std::string kept = dir.File(tag + "kept.vpr");
        dir.Write(tag + "kept.vpr", "old");
        ASSERT_EQ(::chown(kept.c_str(), 1234, 5678), 0);
        ASSERT_EQ(::chmod(kept.c_str(), 02640), 0);
        EXPECT_TRUE(Save(road, kept, "new")) << SystemErrorText(errno);
        EXPECT_EQ(dir.Read(tag + "kept.vpr"), "new");
        struct stat st = StatOf(kept);
        EXPECT_EQ(st.st_uid, 1234u);
        EXPECT_EQ(st.st_gid, 5678u);
        EXPECT_EQ(st.st_mode & 07777, 02640u);

        // A new file gets what the umask leaves of 0666.
        for (const mode_t mask : {mode_t(027), mode_t(002), mode_t(077)}) {
            SCOPED_TRACE(mask);
            ScopedUmask scoped(mask);
            const std::string made = dir.File(tag + "new" + std::to_string(mask) + ".vpr");
            EXPECT_TRUE(Save(road, made, "made"));
            EXPECT_EQ(StatOf(made).st_mode & 07777, 0666u & ~mask);
        }

        // A user who is not root cannot give the file away: the owner
        // becomes that user, the group stays where the user belongs to it,
        // and the save goes through either way.
        const struct {
            gid_t fileGroup, userGroup, expected;
        } users[] = {{5678, 5678, 5678}, {0, 5678, 65534}};
        for (const auto& u : users) {
            SCOPED_TRACE(u.fileGroup);
            const std::string shared = dir.File(tag + "shared" + std::to_string(u.fileGroup) + ".vpr");
            dir.Write(ExtractFileName(shared), "old");
            ASSERT_EQ(::chown(shared.c_str(), 1234, u.fileGroup), 0);
            // Writable for all: a file this user may not write is never replaced.
            ASSERT_EQ(::chmod(shared.c_str(), 0666), 0);
            EXPECT_TRUE(SaveAsAnotherUser(road, shared, u.userGroup));
            EXPECT_EQ(dir.Read(ExtractFileName(shared)), "theirs");
            st = StatOf(shared);
            EXPECT_EQ(st.st_uid, 65534u);
            EXPECT_EQ(st.st_gid, u.expected);
            EXPECT_EQ(st.st_mode & 07777, 0666u);
        }
    }
}
