#pragma once
// One mapping for the many blocks that a load fills at once (the sample
// planes of a long sequence), asked of the system with large pages: the
// first touch of fresh memory then costs one fault per 2 MiB instead of one
// per 4 KiB page, which is most of what reading a large file costs.
// Blocks are carved in order and never carved again; the whole pages of a
// block given back return to the system at once, and the mapping goes with
// the last allocator that refers to it.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

class TPageArena {
public:
    static constexpr std::size_t kLargePage = 2 << 20;

    // An arena of at least `bytes`, 2 MiB aligned, held once by the
    // caller (Let it go when done); null when the system refuses the
    // mapping. Pages are only reserved: what is never touched costs nothing.
    static TPageArena* Create(std::size_t bytes);
    TPageArena(const TPageArena&) = delete;
    TPageArena& operator=(const TPageArena&) = delete;

    // Room for `bytes` at `align` (a power of two), or null when the arena
    // has no more. Safe from several threads.
    void* Take(std::size_t bytes, std::size_t align);
    // Hands the whole pages of a block taken before back to the system; the
    // pages it shares with its neighbours stay.
    void Give(void* block, std::size_t bytes);
    bool Holds(const void* p) const { return p >= base_ && p < base_ + size_; }
    const std::uint8_t* Base() const { return base_; }
    std::size_t Size() const { return size_; }

    void Hold() { holders_.fetch_add(1, std::memory_order_relaxed); }
    // The last one unmaps the arena and deletes it.
    void Let();

private:
    TPageArena(std::uint8_t* base, std::size_t size) : base_(base), size_(size) {}
    ~TPageArena();

    std::uint8_t* const base_;
    const std::size_t size_;
    std::atomic<std::size_t> used_{0};
    std::atomic<long> holders_{1};
};

// A standard allocator that takes from an arena while it has room and from
// the heap otherwise, or always from the heap without an arena. The arena
// moves with the memory (move assignment and swap carry it); a copied
// container starts on the heap, so copies never keep an arena mapped.
template <class T>
class TArenaAllocator {
public:
    using value_type = T;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;
    using propagate_on_container_copy_assignment = std::false_type;
    using is_always_equal = std::false_type;

    TArenaAllocator() noexcept = default;
    // Holds the arena (null: the heap) for as long as this allocator or a
    // copy of it lives.
    explicit TArenaAllocator(TPageArena* arena) noexcept : arena_(arena)
    {
        if (arena_) arena_->Hold();
    }
    template <class U>
    TArenaAllocator(const TArenaAllocator<U>& other) noexcept : TArenaAllocator(other.Arena())
    {
    }
    TArenaAllocator(const TArenaAllocator& other) noexcept : TArenaAllocator(other.arena_) {}
    TArenaAllocator(TArenaAllocator&& other) noexcept : arena_(other.arena_) { other.arena_ = nullptr; }
    TArenaAllocator& operator=(TArenaAllocator other) noexcept
    {
        std::swap(arena_, other.arena_);
        return *this;
    }
    ~TArenaAllocator()
    {
        if (arena_) arena_->Let();
    }

    TArenaAllocator select_on_container_copy_construction() const { return TArenaAllocator(); }

    T* allocate(std::size_t n)
    {
        if (n > std::size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
        if (arena_)
            if (void* p = arena_->Take(n * sizeof(T), alignof(T))) return static_cast<T*>(p);
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept
    {
        if (arena_ && arena_->Holds(p))
            arena_->Give(p, n * sizeof(T));
        else
            ::operator delete(p);
    }

    TPageArena* Arena() const { return arena_; }
    template <class U>
    bool operator==(const TArenaAllocator<U>& other) const
    {
        return arena_ == other.Arena();
    }

private:
    TPageArena* arena_ = nullptr;
};
