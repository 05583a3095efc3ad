#pragma once
// Non-blocking IPv4 sockets for the camera link: TCP to the camera and the
// UDP socket its frames arrive on. Every socket is created non-blocking and
// close-on-exec; sends never raise SIGPIPE. Results follow the system calls:
// -1 and errno on failure.
#include <cstddef>
#include <cstdint>

using TSocket = int;
constexpr TSocket InvalidSocket = -1;

// An IPv4 address, first byte first, and a port in host order.
struct TSocketAddress {
    std::uint8_t Ip[4] = {0, 0, 0, 0};
    int Port = 0;
    friend bool operator==(const TSocketAddress&, const TSocketAddress&) = default;
};

TSocket OpenTcpSocket();
TSocket OpenUdpSocket();
void CloseSocket(TSocket socket);

// Starts a connect: 0 when it completed or is under way (the socket watcher
// reports its end as FD_CONNECT), else the errno of the failure.
int ConnectSocket(TSocket socket, const TSocketAddress& to);
// Binds to the port on every interface (ip 0.0.0.0) or on the given address,
// not sharing it with another socket; 0 or the errno.
int BindSocket(TSocket socket, const TSocketAddress& at);
// Asks for a receive queue of about bytes (the system caps it); false when refused.
bool SetReceiveBuffer(TSocket socket, int bytes);
// The local address a socket is bound to (port 0 when it is not).
TSocketAddress LocalAddress(TSocket socket);

// Sends what the socket takes now: the count sent, 0 when it would block,
// -1 on failure (errno set).
long SendBytes(TSocket socket, const void* data, std::size_t size);
// UDP: one datagram to the address; as SendBytes.
long SendDatagram(TSocket socket, const void* data, std::size_t size, const TSocketAddress& to);
// Bytes waiting to be read (FIONREAD); -1 on failure.
long BytesWaiting(TSocket socket);
// Reads at most size bytes: the count, 0 at the peer's close, -1 when
// nothing is there (errno EAGAIN) or on failure.
long ReceiveBytes(TSocket socket, void* buffer, std::size_t size);
// UDP: one datagram. Returns its full length even when it was longer than
// size (only size bytes are stored then), -1 when none is waiting or on
// failure; *from receives the sender.
long ReceiveDatagram(TSocket socket, void* buffer, std::size_t size, TSocketAddress* from);
