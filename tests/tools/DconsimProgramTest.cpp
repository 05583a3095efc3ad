// The dconsim program: it names its port as a QUIRN_COMn line and answers the
// module's commands on it until it is told to stop.
#include <gtest/gtest.h>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <string>

#include "platform/sys/SerialPort.h"

extern char** environ;

namespace {

// Gives the text before the first newline and drops what was read after it. If the output ends or
// nothing comes for 5 s, find returns npos and the partial text comes back whole, which the
// caller's prefix check then judges.
std::string FirstLine(int fd)
{
    std::string text;
    while (text.find('\n') == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        char buffer[256];
        if (::poll(&p, 1, 5000) != 1) break;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, std::size_t(n));
    }
    return text.substr(0, text.find('\n'));
}

std::string Ask(const TSerialPort& port, const std::string& command, std::size_t replyLength)
{
    EXPECT_EQ(port.Write(command.data(), int(command.size())), int(command.size()));
    // The length asked for is the exact size of the answer expected, so the read need not wait out
    // its 3 s when the module answers in full.
    std::string reply(replyLength, '\0');
    reply.resize(std::size_t(port.Read(reply.data(), int(replyLength), 3000)));
    return reply;
}

}  // namespace

TEST(DconsimProgram, ModuleAnswersOnItsPort)
{
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const char* argv[] = {DCONSIM_PROGRAM, "--kind", "0",     "--com",   "3", "--a",
                          "25.3",          "--b",    "-12.5", "--noise", "0", nullptr};
    pid_t pid;
    ASSERT_EQ(::posix_spawn(&pid, DCONSIM_PROGRAM, &actions, nullptr, const_cast<char**>(argv), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);

    const std::string line = FirstLine(out[0]);
    // The device path starts after the 11 characters of "QUIRN_COM3=".
    ASSERT_EQ(line.rfind("QUIRN_COM3=/dev/", 0), 0u) << line;
    TSerialPort module;
    ASSERT_EQ(module.Open(line.substr(11), {9600, 8, 'N', 1}), TSerialOpenResult::Opened);
    EXPECT_EQ(Ask(module, "$007C0R20\r", 4), "!00\r");
    // The values given as --a 25.3 and --b -12.5 come back as a sign, three digits and two
    // decimals: 1 + 7 + 7 + 1 = 16 characters with the ">" and the carriage return. Noise 0 is
    // what makes an exact comparison possible.
    EXPECT_EQ(Ask(module, "#00\r", 16), ">+025.30-012.50\r");
    EXPECT_EQ(Ask(module, "$00999\r", 4), "?00\r");

    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    int status = -1;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // A status of 0 here needs the program to end by itself on SIGTERM; being killed by it does
    // not count as an exit.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ::close(out[0]);
}
