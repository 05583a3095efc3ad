#pragma once
// Many small objects of one size, each without the heap's own header and
// rounding: a project may hold a million items of 32 bytes, which the heap
// would keep in 48 each. Objects are carved from 64 KiB slabs of the heap,
// found again by address among the pool's few slabs; a slab whose
// last object is freed goes back to the heap at once, so a closed project
// leaves no slab behind. Safe from several threads.
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>

class TSlabPool {
public:
    static constexpr std::size_t kSlabBytes = std::size_t(64) << 10;

    // Objects of `size` bytes (a multiple of 8 that a slab holds many of).
    explicit TSlabPool(std::size_t size);
    ~TSlabPool() = default;
    TSlabPool(const TSlabPool&) = delete;
    TSlabPool& operator=(const TSlabPool&) = delete;

    // Throws std::bad_alloc when the heap has no slab to give.
    void* Allocate();
    // An object this pool allocated, or null.
    void Free(void* object);
    // Slabs held now.
    std::size_t Slabs() const;

    struct Slab;

private:
    Slab* NewSlab();

    const std::size_t size_;
    mutable std::mutex mutex_;
    // Slabs with a free place, the one allocated from last at the front.
    Slab* open_ = nullptr;
    std::size_t slabs_ = 0;
    // Every slab by its first byte, where an object finds its own.
    std::map<std::uintptr_t, Slab*> byStart_;
};
