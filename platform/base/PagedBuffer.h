#pragma once
// A large read-only working buffer whose bytes are handed back to the
// system page by page once the reader has passed them, so that reading a
// long element into objects costs about the element's size at most, not
// the element and the objects together. Large buffers are one mapping of
// large pages, so that filling them costs few first touches.
#include <cstddef>
#include <cstdint>

class TPageArena;

class TPagedBuffer {
public:
    TPagedBuffer() = default;
    ~TPagedBuffer();
    TPagedBuffer(const TPagedBuffer&) = delete;
    TPagedBuffer& operator=(const TPagedBuffer&) = delete;

    // Room for size bytes, the old contents gone; false when memory is
    // short (the buffer is then empty). Buffers below kPagedFrom come from
    // the heap and keep their pages.
    static constexpr std::size_t kPagedFrom = 1 << 20;
    bool Allocate(std::size_t size);
    std::uint8_t* Data() { return data_; }
    std::size_t Size() const { return size_; }
    // Hands the whole pages before `upTo` back: they read as zeros if
    // touched again. Pages handed back already are passed over.
    void Release(const std::uint8_t* upTo);

private:
    void Free();

    std::uint8_t* data_ = nullptr;
    // The mapping of a buffer of kPagedFrom or more.
    TPageArena* mapping_ = nullptr;
    std::size_t size_ = 0, released_ = 0;
};
