/*
 * Starts a non-blocking IPv4 connect and leaves its outcome to AwaitConnected, which has to run
 * before the first Read or Write. A refusal that connect reports at once is kept in the transport
 * and takes the same path as a later one: both are translated by TcpConnectResult. The transport
 * owns the socket and borrows the stop signal, which must outlive it and be open before the wait.
 */
#include "dalvex/TcpTransport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <new>

#include "dalvex/Errors.h"
#include "dalvex/FdWait.h"

namespace dalvex {

namespace {

// A write that takes no byte for this long gives up with a time-out.
constexpr int kWriteStallMs = 500;

class TcpTransport : public Transport {
public:
    TcpTransport(const StopSignal& stop, int fd, int connectError) : stop_(stop), fd_(fd), connectError_(connectError)
    {
    }
    ~TcpTransport() override { ::close(fd_); }

    int AwaitConnected() override
    {
        if (connectError_ != 0) return TcpConnectResult(connectError_);
        // The stop ends the wait too, so that a disconnect never waits out
        // the system's connect time-out.
        for (;;) {
            // POLLOUT signals the end of the connect; poll ignores a descriptor of -1, so an
            // unopened stop signal could not wake it.
            pollfd p[2] = {{fd_, POLLOUT, 0}, {stop_.Descriptor(), POLLIN, 0}};
            const int n = ::poll(p, 2, -1);
            // Tested first, so a stop wins even when the connect has finished in the same moment.
            if (stop_.Requested()) return kStopRequested;
            if (n < 0) {
                if (errno == EINTR) continue;
                return DVX_ERR_NETWORK;
            }
            // Any event counts, as a failed connect also shows up as POLLERR or POLLHUP; SO_ERROR
            // then tells success from failure.
            if (p[0].revents != 0) break;
        }
        int error = 0;
        socklen_t size = sizeof error;
        if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return DVX_ERR_NETWORK;
        return TcpConnectResult(error);
    }

    int Read(std::uint8_t* buffer, std::size_t size, std::size_t* count) override
    {
        if (buffer == nullptr) return DVX_ERR_INVALID_BUFFER;
        if (count == nullptr) return DVX_ERR_INVALID_ARGUMENT;
        return ReadWhenReady(fd_, true, stop_, kReadPollMs, DVX_ERR_NETWORK, buffer, size, count);
    }

    int Write(const std::uint8_t* data, std::size_t size, std::size_t* count) override
    {
        if (data == nullptr) return DVX_ERR_INVALID_BUFFER;
        if (count == nullptr) return DVX_ERR_INVALID_ARGUMENT;
        *count = 0;
        return WriteAllWaiting(fd_, true, data, size, kWriteStallMs, count);
    }

private:
    const StopSignal& stop_;
    int fd_;
    int connectError_;
};

}  // namespace

int TcpConnectResult(int error)
{
    switch (error) {
    case 0: return DVX_OK;
    case ENETUNREACH: return DVX_ERR_NETWORK_UNREACHABLE;
    case ETIMEDOUT:
    case EADDRNOTAVAIL:
    case ECONNREFUSED: return DVX_ERR_DEVICE_NOT_FOUND;
    default: return DVX_ERR_NETWORK;
    }
}

int TcpOpen(const StopSignal& stop, const std::uint8_t address[4], int port, std::unique_ptr<Transport>* transport)
{
    // Without this check 70000 would become port 4464.
    if (port < 0 || port > 65535) return DVX_ERR_INVALID_ARGUMENT;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) return DVX_ERR_NETWORK;
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(std::uint16_t(port));
    std::memcpy(&peer.sin_addr, address, 4);
    int connectError = 0;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
        // EINPROGRESS is the normal case and leaves connectError at 0, which sends AwaitConnected
        // into its poll; a connect that succeeded at once does the same and finds POLLOUT ready.
        switch (errno) {
        case EINPROGRESS:
        case EINTR:  // the connect goes on in the background
            break;
        case ECONNREFUSED:
        case ENETUNREACH:
        case EHOSTUNREACH:
        case ETIMEDOUT:
        case EADDRNOTAVAIL: connectError = errno; break;
        default: ::close(fd); return DVX_ERR_NETWORK;
        }
    }
    try {
        transport->reset(new TcpTransport(stop, fd, connectError));
    } catch (const std::bad_alloc&) {
        ::close(fd);
        return DVX_ERR_NO_RESOURCES;
    }
    return DVX_OK;
}

}  // namespace dalvex
