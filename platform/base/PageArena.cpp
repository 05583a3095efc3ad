/*
 * Carves blocks out of one anonymous mapping with an offset that only grows. Create trims the
 * mapping to large page bounds, Take moves the offset on atomically so that threads get separate
 * blocks, and Give returns memory to the system without making its room available again. The
 * holder count starts at one, and the Let that ends it unmaps everything.
 */
#include "platform/base/PageArena.h"

#include <sys/mman.h>
#include <unistd.h>

namespace {

std::size_t PageSize()
{
    static const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
    return page;
}

}  // namespace

TPageArena* TPageArena::Create(std::size_t bytes)
{
    // The bound keeps the rounding and the extra large page from overflowing.
    if (bytes == 0 || bytes > std::size_t(-1) / 2 - 2 * kLargePage) return nullptr;
    const std::size_t size = (bytes + kLargePage - 1) / kLargePage * kLargePage;
    // A large page more than asked for, so that an aligned start lies
    // inside; the ends outside it are unmapped again.
    const std::size_t mapped = size + kLargePage;
    void* p = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    auto* at = static_cast<std::uint8_t*>(p);
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(at);
    // A mapping at 5 MiB gets its base at 6 MiB; the outer remainder makes the step 0 when it is
    // aligned already.
    std::uint8_t* base = at + ((kLargePage - address % kLargePage) % kLargePage);
    if (base > at) ::munmap(at, std::size_t(base - at));
    if (at + mapped > base + size) ::munmap(base + size, std::size_t(at + mapped - (base + size)));
    // Refused where the system has no large pages: the arena then works
    // with small ones.
    ::madvise(base, size, MADV_HUGEPAGE);
    try {
        return new TPageArena(base, size);
    } catch (const std::bad_alloc&) {
        ::munmap(base, size);
        return nullptr;
    }
}

TPageArena::~TPageArena() { ::munmap(base_, size_); }

void TPageArena::Let()
{
    if (holders_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

void* TPageArena::Take(std::size_t bytes, std::size_t align)
{
    std::size_t used = used_.load(std::memory_order_relaxed);
    for (;;) {
        // With 10 bytes used and an alignment of 8 the block starts at 16. A failed exchange
        // reloads used, so the start is worked out again.
        const std::size_t start = (used + align - 1) & ~(align - 1);
        if (start < used || start > size_ || bytes > size_ - start) return nullptr;
        if (used_.compare_exchange_weak(used, start + bytes, std::memory_order_relaxed)) return base_ + start;
    }
}

void TPageArena::Give(void* block, std::size_t bytes)
{
    const std::size_t page = PageSize();
    const std::size_t from = std::size_t(static_cast<std::uint8_t*>(block) - base_);
    // Rounds inwards: with 4096-byte pages, 10000 bytes from offset 100 give back only 4096 to
    // 8192.
    const std::size_t start = (from + page - 1) / page * page, end = (from + bytes) / page * page;
    if (end > start) ::madvise(base_ + start, end - start, MADV_DONTNEED);
}
