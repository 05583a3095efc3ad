/*
 * Does reads and writes on a descriptor with poll in front, so that neither a quiet nor a full
 * link blocks without limit. ReadWhenReady waits through WaitReadable, which watches the
 * descriptor together with the stop signal's own, and then makes a single read. WriteAllWaiting
 * writes first and polls only when the descriptor is full; it does not look at any stop signal.
 */
#include "dalvex/FdWait.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>

#include "dalvex/Errors.h"

namespace dalvex {

FdReady WaitReadable(int fd, const StopSignal& stop, int ms)
{
    if (stop.Requested()) return FdReady::Stopped;
    pollfd p[2] = {{fd, POLLIN, 0}, {stop.Descriptor(), POLLIN, 0}};
    // A stop signal without a descriptor is left out of the poll; a stop then shows only once the
    // wait has ended.
    const int n = ::poll(p, stop.Descriptor() >= 0 ? 2 : 1, ms);
    if (n == 0) stop.TimedOut();
    // Asked again because the stop may have come during the wait; it wins over bytes that arrived
    // with it.
    if (stop.Requested()) return FdReady::Stopped;
    if (n < 0) return errno == EINTR ? FdReady::Timeout : FdReady::Failed;
    if (n == 0) return FdReady::Timeout;
    if (p[0].revents & POLLNVAL) return FdReady::Failed;
    // POLLHUP and POLLERR end up here too, so that the read which follows reports the end or the
    // error.
    return FdReady::Ready;
}

int ReadWhenReady(int fd, bool socket, const StopSignal& stop, int pollMs, int failCode, std::uint8_t* buffer,
                  std::size_t size, std::size_t* count)
{
    *count = 0;
    switch (WaitReadable(fd, stop, pollMs)) {
    case FdReady::Stopped: return kStopRequested;
    case FdReady::Timeout: return DVX_OK;
    case FdReady::Failed: return failCode;
    case FdReady::Ready: break;
    }
    const ssize_t n = socket ? ::recv(fd, buffer, size, MSG_DONTWAIT) : ::read(fd, buffer, size);
    if (n > 0) {
        *count = std::size_t(n);
        return DVX_OK;
    }
    // Readable yet nothing to read: the peer closed its side, the adapter was
    // pulled out or the other end of a pseudo-terminal closed. The link has
    // ended rather than gone quiet.
    if (n == 0) return size == 0 ? DVX_OK : DVX_ERR_CONNECTION_LOST;
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return DVX_OK;
    return failCode;
}

int WriteAllWaiting(int fd, bool socket, const std::uint8_t* data, std::size_t size, int stallMs, std::size_t* count)
{
    std::size_t sent = 0;
    while (sent < size) {
        const ssize_t n = socket ? ::send(fd, data + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT)
                                 : ::write(fd, data + sent, size - sent);
        if (n > 0) {
            sent += std::size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            *count = sent;
            return DVX_ERR_CONNECTION_LOST;
        }
        // Full: wait for room, but not for ever.
        pollfd p{fd, POLLOUT, 0};
        int ready;
        do {
            ready = ::poll(&p, 1, stallMs);
        } while (ready < 0 && errno == EINTR);
        // The time limit starts afresh with each wait, so a slow link that keeps taking bytes may
        // need far longer than stallMs in all.
        if (ready == 0) {
            *count = sent;
            return DVX_ERR_TIMEOUT;
        }
        if (ready < 0 || (p.revents & (POLLERR | POLLNVAL)) || !(p.revents & POLLOUT)) {
            *count = sent;
            return DVX_ERR_CONNECTION_LOST;
        }
    }
    *count = sent;
    return DVX_OK;
}

}  // namespace dalvex
