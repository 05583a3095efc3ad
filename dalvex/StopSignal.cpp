#include "dalvex/StopSignal.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <cerrno>
#include <cstdint>

namespace dalvex {

StopSignal::~StopSignal()
{
    if (fd_ >= 0) ::close(fd_);
}

bool StopSignal::Open()
{
    if (fd_ < 0) fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return fd_ >= 0;
}

void StopSignal::Request()
{
    requested_.store(true, std::memory_order_release);
    if (fd_ >= 0) {
        const std::uint64_t one = 1;
        // The counter cannot overflow from one request; a failed write
        // leaves the flag, which every read tests first.
        [[maybe_unused]] const ssize_t n = ::write(fd_, &one, sizeof one);
    }
}

bool StopSignal::Wait(int ms) const
{
    if (Requested()) return true;
    if (fd_ < 0) return false;
    pollfd p{fd_, POLLIN, 0};
    int n;
    while ((n = ::poll(&p, 1, ms)) < 0 && errno == EINTR) {}
    if (n == 0) TimedOut();
    return Requested();
}

}  // namespace dalvex
