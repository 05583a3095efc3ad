#include "platform/gfx/MetafileReaderProcess.h"

#include <cerrno>
#include <chrono>
#include <mutex>

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/gfx/Metafile.h"
#include "platform/gfx/MetafileReaders.h"

// One request is the input's length (8 bytes, host order) and the input;
// its answer the SVG's length (0: refused) and the SVG. Forking once instead
// of once per metafile matters: the program's address space is large, and
// copying its page tables costs more than converting a typical metafile.

namespace {

using Clock = std::chrono::steady_clock;

// An idle reader leaves, giving back the copy of the program's memory it
// was started with.
constexpr int kIdleMilliseconds = 10000;
// A reader leaves after this many metafiles too, so that what the
// libraries leak or leave damaged does not pile up.
constexpr int kRequestsPerReader = 256;
// The exit status of a reader that left idle or after its last request.
constexpr int kIdleExit = 0;

bool SendAll(int socket, const void* data, std::size_t size)
{
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::send(socket, p, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= std::size_t(n);
    }
    return true;
}

// Reads exactly size bytes, waiting until the deadline at most (none for
// the reader, whose parent stops it).
bool ReceiveAll(int socket, void* data, std::size_t size, const Clock::time_point* deadline)
{
    auto* p = static_cast<char*>(data);
    while (size > 0) {
        if (deadline) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
            if (left <= 0) return false;
            pollfd wait{socket, POLLIN, 0};
            const int ready = ::poll(&wait, 1, int(left));
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) return false;
        }
        const ssize_t n = ::recv(socket, p, size, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= std::size_t(n);
    }
    return true;
}

[[noreturn]] void Serve(int socket)
{
    for (int served = 0; served < kRequestsPerReader; ++served) {
        pollfd wait{socket, POLLIN, 0};
        const int ready = ::poll(&wait, 1, kIdleMilliseconds);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) ::_exit(kIdleExit);
        std::uint64_t size = 0;
        // The program closed its end: it has ended or stopped this reader.
        if (!ReceiveAll(socket, &size, sizeof size, nullptr)) ::_exit(kIdleExit);
        if (size > std::uint64_t(MetafileMaxFileBytes)) ::_exit(1);
        std::string input(std::size_t(size), '\0');
        if (!ReceiveAll(socket, input.data(), input.size(), nullptr)) ::_exit(1);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(input.data());
        const std::string svg = IsMetafile(bytes, input.size()) ? MetafileToSvg(bytes, input.size()) : std::string();
        const std::uint64_t length = svg.size();
        if (!SendAll(socket, &length, sizeof length) || !SendAll(socket, svg.data(), svg.size())) ::_exit(1);
    }
    ::_exit(kIdleExit);
}

class TReaderProcess {
public:
    std::string Convert(const std::uint8_t* data, std::size_t size)
    {
        std::lock_guard<std::mutex> lock(Mutex);
        // A reader that ended while idle (or was ended) is replaced before
        // the request; a second try only when it left, idle or done, just as
        // the request came. One that ended on the request is not given it again.
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (Pid >= 0 && HasEnded()) Stop();
            if (Pid < 0 && !Start()) return {};
            const std::uint64_t length = size;
            const auto deadline = Clock::now() + std::chrono::seconds(MetafileReaderSeconds);
            std::uint64_t svgLength = 0;
            if (!SendAll(Socket, &length, sizeof length) || !SendAll(Socket, data, size) ||
                !ReceiveAll(Socket, &svgLength, sizeof svgLength, &deadline)) {
                if (Stop() == kIdleExit) continue;
                return {};
            }
            if (svgLength > MetafileMaxSvgBytes) {
                Stop();
                return {};
            }
            std::string svg(std::size_t(svgLength), '\0');
            if (!ReceiveAll(Socket, svg.data(), svg.size(), &deadline)) {
                Stop();
                return {};
            }
            return svg;
        }
        return {};
    }

private:
    bool Start()
    {
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return false;
        const pid_t child = ::fork();
        if (child < 0) {
            ::close(pair[0]);
            ::close(pair[1]);
            return false;
        }
        if (child == 0) {
            // Only its end of the socket and the standard streams: the
            // program's files, sockets and devices must not stay open in a
            // reader that outlives their closing.
            const unsigned keep = unsigned(pair[1]);
            if (keep > 3) ::close_range(3, keep - 1, 0);
            ::close_range(keep + 1, ~0U, 0);
            // A fault in a reader ends the reader and nothing else: no
            // crash handler it inherited reports it as the program's own.
            for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) ::signal(fault, SIG_DFL);
            Serve(pair[1]);
        }
        ::close(pair[1]);
        // A reader that stops taking a large request must not hold the
        // program up either.
        const timeval limit{MetafileReaderSeconds, 0};
        ::setsockopt(pair[0], SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        Pid = child;
        Socket = pair[0];
        return true;
    }

    bool HasEnded()
    {
        siginfo_t info{};
        return ::waitid(P_PID, id_t(Pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == Pid;
    }

    // Ends the reader, at once if it is still working, and returns its exit
    // status: -1 when a signal ended it. One already leaving keeps the
    // status it left with.
    int Stop()
    {
        ::close(Socket);
        Socket = -1;
        ::kill(Pid, SIGKILL);
        int status = 0;
        while (::waitpid(Pid, &status, 0) < 0 && errno == EINTR) {}
        Pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::mutex Mutex;
    pid_t Pid = -1;
    int Socket = -1;
};

}  // namespace

std::string ConvertInReaderProcess(const std::uint8_t* data, std::size_t size)
{
    static TReaderProcess reader;
    return reader.Convert(data, size);
}
