#include "platform/base/SlabPool.h"

#include <sanitizer/asan_interface.h>

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <new>

// The slab's head lies at its start.
struct TSlabPool::Slab {
    Slab* prev = nullptr;
    Slab* next = nullptr;
    // Freed places, linked through their first word.
    void* freed = nullptr;
    // Places never given yet begin here.
    std::size_t carved = 0;
    std::size_t live = 0;
    bool open = false;
};

namespace {

constexpr std::size_t kHead = (sizeof(TSlabPool::Slab) + 15) / 16 * 16;

}  // namespace

TSlabPool::TSlabPool(std::size_t size) : size_((size + 7) / 8 * 8) {}

std::size_t TSlabPool::Slabs() const
{
    std::lock_guard lock(mutex_);
    return slabs_;
}

TSlabPool::Slab* TSlabPool::NewSlab()
{
    // A plain block of the heap: one aligned to its size would leave the
    // heap a hole of up to its size beside each.
    void* block = std::malloc(kSlabBytes);
    if (!block) throw std::bad_alloc();
    try {
        byStart_.emplace(reinterpret_cast<std::uintptr_t>(block), static_cast<Slab*>(block));
    } catch (...) {
        std::free(block);
        throw;
    }
    ++slabs_;
    // Under the address sanitizer a place is open to access only while its
    // object lives, as a block of the heap is.
    ASAN_POISON_MEMORY_REGION(static_cast<char*>(block) + kHead, kSlabBytes - kHead);
    return new (block) Slab;
}

void* TSlabPool::Allocate()
{
    std::lock_guard lock(mutex_);
    if (!open_) {
        open_ = NewSlab();
        open_->open = true;
    }
    Slab* slab = open_;
    void* object = nullptr;
    if (slab->freed) {
        object = slab->freed;
        ASAN_UNPOISON_MEMORY_REGION(object, size_);
        slab->freed = *static_cast<void**>(object);
    } else {
        object = reinterpret_cast<char*>(slab) + kHead + slab->carved * size_;
        ASAN_UNPOISON_MEMORY_REGION(object, size_);
        ++slab->carved;
    }
    ++slab->live;
    // A full slab leaves the open ones until a place of it is freed.
    if (!slab->freed && kHead + (slab->carved + 1) * size_ > kSlabBytes) {
        open_ = slab->next;
        if (open_) open_->prev = nullptr;
        slab->next = slab->prev = nullptr;
        slab->open = false;
    }
    return object;
}

void TSlabPool::Free(void* object)
{
    if (!object) return;
    std::lock_guard lock(mutex_);
    Slab* slab = std::prev(byStart_.upper_bound(reinterpret_cast<std::uintptr_t>(object)))->second;
    *static_cast<void**>(object) = slab->freed;
    slab->freed = object;
    ASAN_POISON_MEMORY_REGION(object, size_);
    if (--slab->live == 0) {
        if (slab->open) {
            if (slab->prev) slab->prev->next = slab->next;
            if (slab->next) slab->next->prev = slab->prev;
            if (open_ == slab) open_ = slab->next;
        }
        byStart_.erase(reinterpret_cast<std::uintptr_t>(slab));
        slab->~Slab();
        ASAN_UNPOISON_MEMORY_REGION(slab, kSlabBytes);
        std::free(slab);
        --slabs_;
        return;
    }
    if (!slab->open) {
        slab->open = true;
        slab->prev = nullptr;
        slab->next = open_;
        if (open_) open_->prev = slab;
        open_ = slab;
    }
}
