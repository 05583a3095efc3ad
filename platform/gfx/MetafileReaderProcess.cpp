#include "platform/gfx/MetafileReaderProcess.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/base/Bmp.h"
#include "platform/base/Folders.h"
#include "platform/gfx/Metafile.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The exit status of a reader that left idle or after its last request.
constexpr int kIdleExit = 0;

// Waits until the socket is ready for the direction asked, or the
// deadline passes.
bool WaitFor(int socket, short events, Clock::time_point deadline)
{
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd wait{socket, events, 0};
        const int ready = ::poll(&wait, 1, int(left));
        if (ready < 0 && errno == EINTR) continue;
        return ready > 0;
    }
}

// The socket does not block, so the request keeps to its one deadline
// however the reader takes it and gives its answer.
bool SendFile(int socket, int file, Clock::time_point deadline)
{
    char byte = 0;
    iovec part{&byte, 1};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* rights = CMSG_FIRSTHDR(&message);
    rights->cmsg_level = SOL_SOCKET;
    rights->cmsg_type = SCM_RIGHTS;
    rights->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(rights), &file, sizeof file);
    for (;;) {
        const ssize_t n = ::sendmsg(socket, &message, MSG_NOSIGNAL);
        if (n == 1) return true;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN && WaitFor(socket, POLLOUT, deadline)) continue;
        return false;
    }
}

bool ReceiveAll(int socket, void* data, std::size_t size, Clock::time_point deadline)
{
    auto* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::recv(socket, p, size, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            if (!WaitFor(socket, POLLIN, deadline)) return false;
            continue;
        }
        if (n <= 0) return false;
        p += n;
        size -= std::size_t(n);
    }
    return true;
}

class TReaderProcess {
public:
    bool Draw(int file, TBmpImage& image)
    {
        std::lock_guard<std::mutex> lock(Mutex);
        // A reader that ended while idle (or was ended) is replaced before
        // the request; a second try only when it had ended before the
        // request reached it, or left, idle or done, just as it came. One
        // that ended on the request is not given it again.
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (Pid >= 0 && Ended) Stop();
            if (Pid < 0 && !Start()) return false;
            const auto deadline = Clock::now() + std::chrono::seconds(MetafileReaderSeconds);
            if (!SendFile(Socket, file, deadline)) {
                Stop();
                continue;
            }
            std::uint32_t sides[2] = {};
            if (!ReceiveAll(Socket, sides, sizeof sides, deadline)) {
                if (Stop() == kIdleExit) continue;
                return false;
            }
            if (sides[0] == 0 && sides[1] == 0) return false;
            if (sides[0] < 1 || sides[1] < 1 || sides[0] > unsigned(MetafileMaxSide) ||
                sides[1] > unsigned(MetafileMaxSide) || !Receive(sides, image, deadline)) {
                image = TBmpImage();
                Stop();
                return false;
            }
            return true;
        }
        return false;
    }

private:
    bool Receive(const std::uint32_t sides[2], TBmpImage& image, Clock::time_point deadline)
    {
        try {
            image.SetSize(int(sides[0]), int(sides[1]));
        } catch (const std::bad_alloc&) {
            return false;
        }
        if (!ReceiveAll(Socket, image.Pixels.data(), image.Pixels.size() * 4, deadline)) return false;
        for (std::uint32_t& pixel : image.Pixels) pixel &= 0xFFFFFF;
        return true;
    }

    bool Start()
    {
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return false;
        // Only its end of the socket and the standard streams: the
        // program's files, sockets and devices must not stay open in a
        // reader that outlives their closing. Signals as a new program has
        // them, whatever this thread blocks or ignores.
        posix_spawn_file_actions_t actions;
        posix_spawnattr_t attributes;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_adddup2(&actions, pair[1], MetafileReaderSocket);
        ::posix_spawn_file_actions_addclosefrom_np(&actions, MetafileReaderSocket + 1);
        ::posix_spawnattr_init(&attributes);
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        ::posix_spawnattr_setsigmask(&attributes, &none);
        ::posix_spawnattr_setsigdefault(&attributes, &all);
        ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        // Beside the program, as it is installed: never a path of the
        // build, which a copy of the program elsewhere would still run.
        std::string program = ProgramDirectory() + "quirn_metafile_reader";
        char* argv[] = {program.data(), nullptr};
        pid_t child = -1;
        const int spawned = ::posix_spawn(&child, program.c_str(), &actions, &attributes, argv, environ);
        ::posix_spawn_file_actions_destroy(&actions);
        ::posix_spawnattr_destroy(&attributes);
        ::close(pair[1]);
        if (spawned != 0) {
            ::close(pair[0]);
            return false;
        }
        // Nothing else waits for this child, so the descriptor names it
        // until it is reaped below.
        PidFd = int(::syscall(SYS_pidfd_open, child, 0));
        if (PidFd < 0) {
            ::kill(child, SIGKILL);
            while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {}
            ::close(pair[0]);
            return false;
        }
        ::fcntl(pair[0], F_SETFL, O_NONBLOCK);
        Pid = child;
        Socket = pair[0];
        Ended = false;
        // Reaps the reader the moment it ends, idle or not: no zombie waits
        // for the next metafile.
        Reaper = std::thread([this, child] {
            siginfo_t info{};
            while (::waitid(P_PID, id_t(child), &info, WEXITED) < 0 && errno == EINTR) {}
            Status = info.si_code == CLD_EXITED ? info.si_status : -1;
            Ended = true;
        });
        return true;
    }

    // Ends the reader, at once if it is still working, and returns its exit
    // status: -1 when a signal ended it. One already leaving keeps the
    // status it left with.
    int Stop()
    {
        ::close(Socket);
        Socket = -1;
        // The descriptor stays valid after the reaping, where the process
        // number may already name another process.
        ::syscall(SYS_pidfd_send_signal, PidFd, SIGKILL, nullptr, 0);
        Reaper.join();
        ::close(PidFd);
        PidFd = -1;
        Pid = -1;
        return Status;
    }

    std::mutex Mutex;
    pid_t Pid = -1;
    int PidFd = -1;
    int Socket = -1;
    std::thread Reaper;
    std::atomic<bool> Ended = false;
    std::atomic<int> Status = -1;
};

}  // namespace

bool DrawInReaderProcess(int file, TBmpImage& image)
{
    image = TBmpImage();
    // Never destroyed: the reader sees the program's end as its socket's,
    // and leaves.
    static TReaderProcess& reader = *new TReaderProcess;
    return reader.Draw(file, image);
}
