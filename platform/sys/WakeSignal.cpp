#include "platform/sys/WakeSignal.h"

#include <sys/eventfd.h>
#include <unistd.h>
#include <cstdint>

TWakeSignal::TWakeSignal() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

TWakeSignal::~TWakeSignal()
{
    if (fd_ >= 0) ::close(fd_);
}

void TWakeSignal::Raise()
{
    raised_.store(true, std::memory_order_release);
    if (fd_ >= 0) {
        const std::uint64_t one = 1;
        // A full counter is readable already.
        [[maybe_unused]] const ssize_t n = ::write(fd_, &one, sizeof one);
    }
}

void TWakeSignal::Clear()
{
    raised_.store(false, std::memory_order_release);
    if (fd_ >= 0) {
        std::uint64_t count;
        [[maybe_unused]] const ssize_t n = ::read(fd_, &count, sizeof count);
    }
}
