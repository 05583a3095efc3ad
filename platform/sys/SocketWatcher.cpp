#include "platform/sys/SocketWatcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>

TSocketWatcher::TSocketWatcher()
{
    wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wake_ < 0) return;
    try {
        thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        ::close(wake_);
        wake_ = -1;
    }
}

TSocketWatcher::~TSocketWatcher()
{
    if (wake_ < 0) return;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    Wake();
    thread_.join();
    ::close(wake_);
}

bool TSocketWatcher::Watch(TSocket socket, HWND window, std::uint32_t message, WPARAM key, unsigned events)
{
    if (!Started() || socket < 0) return false;
    int type = 0;
    socklen_t size = sizeof type;
    ::getsockopt(socket, SOL_SOCKET, SO_TYPE, &type, &size);
    {
        std::lock_guard lock(mutex_);
        entries_.erase(
            std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.socket == socket; }),
            entries_.end());
        ++generation_;
        entries_.push_back(Entry{socket, window, message, key, type == SOCK_STREAM, (events & FD_CONNECT) != 0,
                                 (events & FD_READ) != 0, (events & FD_WRITE) != 0, (events & FD_CLOSE) != 0});
    }
    Wake();
    return true;
}

void TSocketWatcher::Forget(TSocket socket)
{
    {
        std::lock_guard lock(mutex_);
        entries_.erase(
            std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.socket == socket; }),
            entries_.end());
        ++generation_;
    }
    // The thread may still sit in poll on the descriptor; it looks the entry
    // up again before posting, so nothing goes out for it from here on.
    Wake();
}

void TSocketWatcher::RearmRead(TSocket socket)
{
    {
        std::lock_guard lock(mutex_);
        if (Entry* e = Find(socket)) e->readArmed = true;
    }
    Wake();
}

void TSocketWatcher::RearmWrite(TSocket socket)
{
    {
        std::lock_guard lock(mutex_);
        if (Entry* e = Find(socket)) e->writeArmed = true;
    }
    Wake();
}

TSocketWatcher::Entry* TSocketWatcher::Find(TSocket socket)
{
    for (Entry& e : entries_)
        if (e.socket == socket) return &e;
    return nullptr;
}

void TSocketWatcher::Wake()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wake_, &one, sizeof one);
}

void TSocketWatcher::Post(const Entry& e, unsigned event, int error)
{
    PostMessage(e.window, e.message, e.key, LPARAM(event | (unsigned(error) & 0xFFFF) << 16));
}

void TSocketWatcher::Handle(Entry& e, short revents)
{
    if (e.connecting) {
        int error = 0;
        socklen_t size = sizeof error;
        if (::getsockopt(e.socket, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
        e.connecting = false;
        Post(e, FD_CONNECT, error);
        if (error != 0) e.readArmed = e.writeArmed = false;
        return;
    }
    if (e.readArmed && (revents & (POLLIN | POLLHUP | POLLERR))) {
        if (!e.stream) {
            e.readArmed = false;
            Post(e, FD_READ, 0);
        } else {
            char c;
            const ssize_t n = ::recv(e.socket, &c, 1, MSG_PEEK | MSG_DONTWAIT);
            if (n > 0) {
                e.readArmed = false;
                Post(e, FD_READ, 0);
            } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                const int error = n == 0 ? 0 : errno;
                e.readArmed = e.writeArmed = false;
                if (e.closeWanted) Post(e, FD_CLOSE, error);
                return;
            }
        }
    }
    if (e.writeArmed && (revents & POLLOUT)) {
        e.writeArmed = false;
        Post(e, FD_WRITE, 0);
    }
}

void TSocketWatcher::Run()
{
    std::vector<pollfd> fds;
    std::unique_lock lock(mutex_);
    while (!stop_) {
        fds.assign(1, pollfd{wake_, POLLIN, 0});
        for (const Entry& e : entries_) {
            short events = 0;
            if (e.connecting)
                events = POLLOUT;
            else
                events = short((e.readArmed ? POLLIN : 0) | (e.writeArmed ? POLLOUT : 0));
            if (events) fds.push_back(pollfd{e.socket, events, 0});
        }
        const std::uint64_t generation = generation_;
        lock.unlock();
        const int ready = ::poll(fds.data(), fds.size(), -1);
        lock.lock();
        if (ready <= 0) continue;
        if (fds[0].revents) {
            std::uint64_t count;
            [[maybe_unused]] ssize_t n = ::read(wake_, &count, sizeof count);
        }
        // Levels are reported again by the next poll.
        if (generation != generation_) continue;
        for (std::size_t k = 1; k < fds.size(); ++k)
            if (fds[k].revents)
                if (Entry* e = Find(fds[k].fd)) Handle(*e, fds[k].revents);
    }
}
