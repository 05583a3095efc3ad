#include "platform/base/PagedBuffer.h"

#include <cstdlib>

#include <sys/mman.h>
#include <unistd.h>

namespace {

std::size_t PageSize()
{
    static const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
    return page;
}

}  // namespace

TPagedBuffer::~TPagedBuffer() { Free(); }

void TPagedBuffer::Free()
{
    if (data_ && mapped_ == 0) std::free(data_);
    if (data_ && mapped_ > 0) ::munmap(data_, mapped_);
    data_ = nullptr;
    size_ = mapped_ = released_ = 0;
}

bool TPagedBuffer::Allocate(std::size_t size)
{
    Free();
    if (size == 0) return true;
    if (size < kPagedFrom) {
        data_ = static_cast<std::uint8_t*>(std::malloc(size));
        size_ = data_ ? size : 0;
        return data_ != nullptr;
    }
    const std::size_t page = PageSize();
    const std::size_t mapped = (size + page - 1) / page * page;
    void* p = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) return false;
    data_ = static_cast<std::uint8_t*>(p);
    size_ = size;
    mapped_ = mapped;
    return true;
}

void TPagedBuffer::Release(const std::uint8_t* upTo)
{
    if (!data_ || mapped_ == 0 || upTo <= data_) return;
    const std::size_t page = PageSize();
    const std::size_t offset = std::size_t(upTo - data_) > size_ ? size_ : std::size_t(upTo - data_);
    const std::size_t end = offset / page * page;
    // A few megabytes at a time: one call per frame would cost more than
    // the pages are worth.
    constexpr std::size_t kStep = 4 << 20;
    if (end < released_ + kStep && end < mapped_) return;
    if (end > released_) ::madvise(data_ + released_, end - released_, MADV_DONTNEED);
    released_ = end > released_ ? end : released_;
}
