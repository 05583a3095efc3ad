// The camsim program on its own: it prints its port, answers orders and
// logs each one.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <string>

#include "core/tags/TagElement.h"
#include "core/tags/Tags.h"

namespace {

// One line from the pipe, waiting at most ms.
std::string ReadLine(int fd, int ms = 5000)
{
    std::string line;
    char c;
    // Reading one byte at a time leaves whatever follows the newline in the pipe, so the next call
    // starts at the next line. The wait limit starts afresh for every byte. On a time-out or the
    // end of the pipe the text gathered so far comes back without its newline, just like a whole
    // line.
    while (true) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, ms) != 1 || ::read(fd, &c, 1) != 1 || c == '\n') return line;
        line += c;
    }
}

TEST(CamsimProgramTest, PrintsItsPortAnswersAndLogsEachOrder)
{
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The program's standard output becomes the pipe's write end, which is how its log lines reach
    // ReadLine.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char program[] = CAMSIM_PROGRAM;
    char* argv[] = {program,
                    const_cast<char*>("--model"),
                    const_cast<char*>("71"),
                    const_cast<char*>("--port"),
                    const_cast<char*>("0"),
                    const_cast<char*>("--size"),
                    const_cast<char*>("64x48"),
                    nullptr};
    pid_t pid;
    ASSERT_EQ(posix_spawn(&pid, program, &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);

    const std::string first = ReadLine(out[0]);
    int port = 0;
    // The program was started with port 0, so the port to connect to is known only from this first
    // line.
    ASSERT_EQ(std::sscanf(first.c_str(), "camsim: model 71 listening on 127.0.0.1:%d", &port), 1) << first;

    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(std::uint16_t(port));
    ASSERT_EQ(::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    byte order[8];
    TagPutHeader(order, 8, Tag::ORD_GETDEVICEPARAMS, 8);
    ASSERT_EQ(::send(s, order, 8, MSG_NOSIGNAL), 8);
    byte head[8];
    pollfd p{s, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 5000), 1);
    // The poll only shows that some bytes have arrived; MSG_WAITALL holds out for the full eight
    // of the header.
    ASSERT_EQ(::recv(s, head, 8, MSG_WAITALL), 8);
    EXPECT_EQ(TagGetId(head), Tag::DEVICEPARAMS);
    EXPECT_EQ(ReadLine(out[0]), "order ORD_GETDEVICEPARAMS (8 bytes)");

    ::close(s);
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // SIGTERM has to lead to an ordinary exit with code 0; a program killed by the signal itself
    // would make WIFEXITED false.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ::close(out[0]);
}

}  // namespace
