/*
 * Takes small buffers from malloc and large ones from an arena of their own, whose pages go back
 * as the reader moves on. Whether mapping_ is set tells the two apart, both for Free and for
 * Release.
 */
#include "platform/base/PagedBuffer.h"

#include <cstdlib>

#include <unistd.h>

#include "platform/base/PageArena.h"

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
    if (mapping_)
        mapping_->Let();
    else
        std::free(data_);
    data_ = nullptr;
    mapping_ = nullptr;
    size_ = released_ = 0;
}

bool TPagedBuffer::Allocate(std::size_t size)
{
    // Comes first, so that old and new contents are not held together and a failure leaves the
    // buffer empty.
    Free();
    if (size == 0) return true;
    if (size < kPagedFrom) {
        data_ = static_cast<std::uint8_t*>(std::malloc(size));
        size_ = data_ ? size : 0;
        return data_ != nullptr;
    }
    mapping_ = TPageArena::Create(size);
    if (!mapping_) return false;
    // The fresh arena has room for size bytes and no other taker.
    data_ = static_cast<std::uint8_t*>(mapping_->Take(size, 1));
    size_ = size;
    return true;
}

void TPagedBuffer::Release(const std::uint8_t* upTo)
{
    if (!mapping_ || upTo <= data_) return;
    const std::size_t page = PageSize();
    const std::size_t offset = std::size_t(upTo - data_) > size_ ? size_ : std::size_t(upTo - data_);
    const std::size_t end = offset / page * page;
    // A few megabytes at a time: one call per frame would cost more than
    // the pages are worth.
    constexpr std::size_t kStep = 4 << 20;
    // Reaching the end gives back the rest even below the step, except a last partial page.
    if (end < released_ + kStep && offset < size_) return;
    if (end > released_) mapping_->Give(data_ + released_, end - released_);
    released_ = end > released_ ? end : released_;
}
