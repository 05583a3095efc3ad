/*
 * Replaces the global operator new and delete with malloc and free, so that a test can make large
 * allocations fail. The limit and counters belong to the thread: a FailingAllocations object arms
 * them where it is constructed, and its destructor lifts the limit.
 */
#include "tests/support/FailingAllocations.h"

#include <cstdlib>
#include <new>

namespace {

thread_local std::size_t limit = 0;  // 0: nothing fails
// With limit 1000 and 2 here, requests of 1000 and 4000 bytes pass, one of 999 passes uncounted,
// and every later one of 1000 or more throws.
thread_local int succeeding = 0;
thread_local int refused = 0;
thread_local int made = 0;

void* Allocate(std::size_t size)
{
    // Counted before the check, so Made() includes refused requests.
    ++made;
    if (limit != 0 && size >= limit) {
        if (succeeding == 0) {
            ++refused;
            throw std::bad_alloc();
        }
        --succeeding;
    }
    // malloc(0) may return null, which would look like exhausted memory.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

void* AllocateOrNull(std::size_t size) noexcept
{
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

FailingAllocations::FailingAllocations(std::size_t bytes, int first)
{
    limit = bytes;
    succeeding = first;
    refused = 0;
    // made is never reset, so Made() subtracts this starting count.
    made_ = made;
}

FailingAllocations::~FailingAllocations() { limit = 0; }

int FailingAllocations::Refused() const { return refused; }

int FailingAllocations::Made() const { return made - made_; }

// Every plain form of operator new and delete, so that blocks never pass
// between this allocator and another one.
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
