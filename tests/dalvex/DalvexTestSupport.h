#pragma once
// What the connection tests share: a window that records what the library
// posts to it, and a TCP peer on the loopback interface.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "dalvex/dalvex.h"
#include "tests/support/WaitBound.h"

namespace dalvex_test {

using Bytes = std::vector<std::uint8_t>;
constexpr std::uint32_t kDataMessage = 0x404;
constexpr std::uint32_t kStatusMessage = 0x405;

struct Posted {
    std::uint32_t message;
    std::uintptr_t wParam;
    std::intptr_t lParam;
    Bytes data;  // copy of a data buffer, taken when it was posted
    std::uint32_t tick;
};

// Records every post, with a copy of each data buffer (its length is lParam
// in framed mode, the element's own length field in raw mode). Data buffers
// it accepts are freed exactly once, with the library's own free, when the
// window goes; with refuseData set it rejects
// data posts, and the library must free those buffers itself. After Close
// (called once DVX_Disconnect has returned) any post is counted as late.
class RecordingWindow {
public:
    explicit RecordingWindow(bool raw = false, bool refuseData = false) : raw_(raw), refuseData_(refuseData) {}
    ~RecordingWindow()
    {
        for (const Posted& p : posted_)
            if (p.message == kDataMessage && !refuseData_) DVX_Free(reinterpret_cast<void*>(p.wParam));
    }

    DvxWindow Handle() { return DvxWindow{&RecordingWindow::Post, this}; }

    // Waits at most ms for pred(posted) to hold; gives whether it did.
    bool WaitFor(const std::function<bool(const std::vector<Posted>&)>& pred, int ms = 5000)
    {
        std::unique_lock lock(lock_);
        return changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return pred(posted_); });
    }
    bool WaitForStatus(int code, int ms = kEventWaitMs)
    {
        return WaitFor(
            [&](const std::vector<Posted>& all) {
                for (const Posted& p : all)
                    if (p.message == kStatusMessage && int(p.wParam) == code && (code != 0 || p.lParam == 0))
                        return true;
                return false;
            },
            ms);
    }
    bool WaitForData(std::size_t count, int ms = kEventWaitMs)
    {
        return WaitFor([&](const std::vector<Posted>&) { return DataCountLocked() >= count; }, ms);
    }

    std::vector<Posted> All()
    {
        std::lock_guard guard(lock_);
        return posted_;
    }
    std::vector<Posted> Data()
    {
        std::vector<Posted> out;
        for (const Posted& p : All())
            if (p.message == kDataMessage) out.push_back(p);
        return out;
    }
    // Status posts as (code, lParam) pairs in order.
    std::vector<std::pair<int, int>> Statuses()
    {
        std::vector<std::pair<int, int>> out;
        for (const Posted& p : All())
            if (p.message == kStatusMessage) out.emplace_back(int(p.wParam), int(p.lParam));
        return out;
    }

    void Close()
    {
        std::lock_guard guard(lock_);
        closed_ = true;
    }
    int LatePosts()
    {
        std::lock_guard guard(lock_);
        return late_;
    }

private:
    static int Post(void* target, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);
    std::size_t DataCountLocked() const
    {
        std::size_t n = 0;
        for (const Posted& p : posted_) n += p.message == kDataMessage;
        return n;
    }

    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<Posted> posted_;
    bool raw_;
    bool refuseData_;
    bool closed_ = false;
    int late_ = 0;
};

inline std::uint32_t NowMs()
{
    using namespace std::chrono;
    return std::uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

inline int RecordingWindow::Post(void* target, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam)
{
    auto* self = static_cast<RecordingWindow*>(target);
    std::lock_guard guard(self->lock_);
    if (self->closed_) ++self->late_;
    Posted p{message, wParam, lParam, {}, NowMs()};
    if (message == kDataMessage) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(wParam);
        std::size_t length = std::size_t(lParam);
        if (self->raw_)
            length = std::size_t(bytes[4]) << 24 | std::size_t(bytes[5]) << 16 | std::size_t(bytes[6]) << 8 | bytes[7];
        if (lParam < 0 || length > DVX_RECEIVE_BUFFER_SIZE) length = 0;
        p.data.assign(bytes, bytes + length);
    }
    const bool refuse = message == kDataMessage && self->refuseData_;
    self->posted_.push_back(std::move(p));
    self->changed_.notify_all();
    return refuse ? 0 : 1;
}

// A TCP listener on 127.0.0.1 at a port the system picks, and the one
// connection it accepts. Every wait is bounded.
class LoopbackPeer {
public:
    explicit LoopbackPeer(int backlog = 4)
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, backlog);
        socklen_t size = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
    }
    ~LoopbackPeer()
    {
        CloseConnection();
        CloseListener();
    }

    int Port() const { return port_; }

    ConnectParams Params() const
    {
        ConnectParams params{};
        params.type = DVX_TRANSPORT_TCP;
        params.ipAddress[0] = 127;
        params.ipAddress[3] = 1;
        params.tcpPort = port_;
        return params;
    }

    bool Accept(int ms = 5000)
    {
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, ms) != 1) return false;
        connection_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        return connection_ >= 0;
    }

    bool Send(const Bytes& bytes)
    {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(connection_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += std::size_t(n);
        }
        return true;
    }

    // Exactly n bytes, or what arrived before ms ran out.
    Bytes Receive(std::size_t n, int ms = 5000)
    {
        Bytes out;
        const std::uint32_t start = NowMs();
        while (out.size() < n) {
            const int left = ms - int(NowMs() - start);
            pollfd p{connection_, POLLIN, 0};
            if (left <= 0 || ::poll(&p, 1, left) != 1) break;
            std::uint8_t buffer[4096];
            const ssize_t got = ::recv(connection_, buffer, std::min(sizeof buffer, n - out.size()), 0);
            if (got <= 0) break;
            out.insert(out.end(), buffer, buffer + got);
        }
        return out;
    }

    void CloseConnection()
    {
        if (connection_ >= 0) ::close(connection_);
        connection_ = -1;
    }
    void CloseListener()
    {
        if (listener_ >= 0) ::close(listener_);
        listener_ = -1;
    }

private:
    int listener_ = -1;
    int connection_ = -1;
    int port_ = 0;
};

inline Bytes Framed(const Bytes& payload)
{
    Bytes out = {0xFF, 0xFF, 0x00, 0x00};
    const std::uint32_t n = std::uint32_t(payload.size());
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(n >> shift));
    out.insert(out.end(), payload.begin(), payload.end());
    std::uint8_t a = 0, b = 0;
    for (std::uint8_t byte : payload) {
        a = std::uint8_t(a + byte);
        b = std::uint8_t(b + a);
    }
    out.push_back(a);
    out.push_back(b);
    out.insert(out.end(), 6, 0);
    return out;
}

// A tagged element of the given tag and total length, filled with a pattern.
inline Bytes Element(std::uint32_t tag, std::uint32_t length)
{
    Bytes out(length);
    for (std::uint32_t k = 8; k < length; ++k) out[k] = std::uint8_t(k * 7 + 3);
    for (int k = 0; k < 4; ++k) {
        out[std::size_t(k)] = std::uint8_t(tag >> (24 - 8 * k));
        if (length >= 8) out[std::size_t(4 + k)] = std::uint8_t(length >> (24 - 8 * k));
    }
    return out;
}

inline Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

inline Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace dalvex_test
