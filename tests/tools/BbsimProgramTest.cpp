// The bbsim program: it names its ports as QUIRN_COMn lines and answers on
// them until it is told to stop.
#include <gtest/gtest.h>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <csignal>
#include <string>

#include "platform/sys/SerialPort.h"

extern char** environ;

namespace {

// Reads stdout lines of the program until count lines or 5 s.
std::vector<std::string> ReadLines(int fd, std::size_t count)
{
    std::string text;
    // The 5 s limit starts anew at each poll, so a program that keeps printing can hold the loop
    // longer than 5 s in all. The end of the output or a read error also ends it, and the caller
    // then finds fewer lines than it asked for.
    while (std::size_t(std::count(text.begin(), text.end(), '\n')) < count) {
        pollfd p{fd, POLLIN, 0};
        char buffer[256];
        if (::poll(&p, 1, 5000) != 1) break;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, std::size_t(n));
    }
    std::vector<std::string> lines;
    // Text after the last newline is dropped: "a\nb" gives the single line "a".
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

std::string Ask(const TSerialPort& port, const std::string& command, std::size_t replyLength)
{
    EXPECT_EQ(port.Write(command.data(), int(command.size())), int(command.size()));
    std::string reply(replyLength, '\0');
    // The reply shrinks to the bytes that came, so a short answer fails the caller's comparison
    // instead of being padded with zero bytes.
    reply.resize(std::size_t(port.Read(reply.data(), int(replyLength), 3000)));
    return reply;
}

}  // namespace

TEST(BbsimProgram, CalibratorAndProtectorOnTheirPorts)
{
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stdout becomes the pipe's write end. The parent closes its own copy after the
    // spawn, otherwise a read would never see the end of the output when the child dies early.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const char* argv[] = {BBSIM_PROGRAM, "--type", "1",       "--protector", "--com", "7",
                          "--start",     "31.5",   "--noise", "0",           nullptr};
    pid_t pid;
    ASSERT_EQ(::posix_spawn(&pid, BBSIM_PROGRAM, &actions, nullptr, const_cast<char**>(argv), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);

    const std::vector<std::string> lines = ReadLines(out[0], 2);
    ASSERT_EQ(lines.size(), 2u);
    // rfind with position 0 tests for a prefix. "QUIRN_COM7=" has 11 characters, so substr(11)
    // below leaves the device path.
    ASSERT_EQ(lines[0].rfind("QUIRN_COM7=/dev/", 0), 0u) << lines[0];
    ASSERT_EQ(lines[1].rfind("QUIRN_COM8=/dev/", 0), 0u) << lines[1];

    TSerialPort calibrator;
    ASSERT_EQ(calibrator.Open(lines[0].substr(11), {2400, 8, 'N', 1}), TSerialOpenResult::Opened);
    EXPECT_EQ(Ask(calibrator, "t\r\n", 12), "t: 31.50 C\r\n");
    EXPECT_EQ(Ask(calibrator, "s:45.0\r\ns\r\n", 13), "set: 45.0 C\r\n");
    TSerialPort protector;
    ASSERT_EQ(protector.Open(lines[1].substr(11), {19200, 8, 'N', 1}), TSerialOpenResult::Opened);
    EXPECT_EQ(protector.Write("o\r\n", 3), 3);

    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    int status = -1;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // Death by the signal itself would make WIFEXITED false, so the program has to catch SIGTERM
    // and return 0.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ::close(out[0]);
}
