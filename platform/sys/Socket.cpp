/*
 * Wraps non-blocking IPv4 TCP and UDP sockets in plain calls. Addresses are converted at the edge,
 * so callers deal only in TSocketAddress. Sends go through Result, which turns a full buffer into
 * 0, while receives hand back the system call's own result.
 */
#include "platform/sys/Socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace {

// Ip is copied byte for byte as network order; Port is in host order, so 8080 (0x1F90) becomes the
// bytes 1F 90.
sockaddr_in ToSockaddr(const TSocketAddress& a)
{
    sockaddr_in s{};
    s.sin_family = AF_INET;
    std::memcpy(&s.sin_addr.s_addr, a.Ip, 4);
    s.sin_port = htons(std::uint16_t(a.Port));
    return s;
}

TSocketAddress FromSockaddr(const sockaddr_in& s)
{
    TSocketAddress a;
    std::memcpy(a.Ip, &s.sin_addr.s_addr, 4);
    a.Port = ntohs(s.sin_port);
    return a;
}

long Result(ssize_t n)
{
    if (n >= 0) return long(n);
    return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
}

}  // namespace

TSocket OpenTcpSocket() { return ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP); }

TSocket OpenUdpSocket() { return ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_UDP); }

void CloseSocket(TSocket socket)
{
    if (socket >= 0) ::close(socket);
}

bool SetReceiveBuffer(TSocket socket, int bytes)
{
    return ::setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes) == 0;
}

// Returns 0 when connected or still under way, the usual case for non-blocking TCP, so 0 alone
// does not prove a connection; otherwise errno.
int ConnectSocket(TSocket socket, const TSocketAddress& to)
{
    const sockaddr_in s = ToSockaddr(to);
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&s), sizeof s) == 0) return 0;
    return errno == EINPROGRESS ? 0 : errno;
}

int BindSocket(TSocket socket, const TSocketAddress& at)
{
    const sockaddr_in s = ToSockaddr(at);
    return ::bind(socket, reinterpret_cast<const sockaddr*>(&s), sizeof s) == 0 ? 0 : errno;
}

TSocketAddress LocalAddress(TSocket socket)
{
    sockaddr_in s{};
    socklen_t size = sizeof s;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&s), &size) != 0) return {};
    return FromSockaddr(s);
}

// MSG_NOSIGNAL makes a closed connection return -1 instead of raising SIGPIPE, which by default
// ends the process.
long SendBytes(TSocket socket, const void* data, std::size_t size)
{
    return Result(::send(socket, data, size, MSG_NOSIGNAL));
}

long SendDatagram(TSocket socket, const void* data, std::size_t size, const TSocketAddress& to)
{
    const sockaddr_in s = ToSockaddr(to);
    return Result(::sendto(socket, data, size, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&s), sizeof s));
}

long BytesWaiting(TSocket socket)
{
    int n = 0;
    return ::ioctl(socket, FIONREAD, &n) == 0 ? long(n) : -1;
}

// Not passed through Result: on TCP 0 means the peer has finished sending, so nothing waiting must
// stay -1 with EAGAIN to be told from it.
long ReceiveBytes(TSocket socket, void* buffer, std::size_t size) { return long(::recv(socket, buffer, size, 0)); }

long ReceiveDatagram(TSocket socket, void* buffer, std::size_t size, TSocketAddress* from)
{
    sockaddr_in s{};
    socklen_t length = sizeof s;
    // MSG_TRUNC: the datagram's real length, so an oversized one is noticed.
    const ssize_t n = ::recvfrom(socket, buffer, size, MSG_TRUNC, reinterpret_cast<sockaddr*>(&s), &length);
    // n can exceed size: a 150-byte datagram read into 100 bytes returns 150, with only the first
    // 100 in buffer.
    if (n >= 0 && from) *from = FromSockaddr(s);
    return long(n);
}
