#pragma once
// Zero-terminated text fields of fixed capacity, as stored in elements.
// The bytes are UTF-8; a text longer than capacity - 1 bytes is cut without
// splitting a character. TextField holds the whole field in place (small
// fields written whole); TextStore holds the same text sized by its
// content, for the large fields of items a project may hold many of.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "core/tags/TagElement.h"
#include "platform/base/TextCodec.h"

template <std::size_t N>
struct TextField {
    static constexpr std::size_t Capacity = N;
    char Data[N] = {};

    std::string Text() const { return ReadTextField(Data, N); }
    void Set(const std::string& text) { WriteTextField(Data, N, text); }
    void Clear() { std::memset(Data, 0, N); }
    // Bytes before the terminating zero (capacity when there is none).
    std::size_t Length() const
    {
        const void* zero = std::memchr(Data, 0, N);
        return zero ? std::size_t(static_cast<const char*>(zero) - Data) : N;
    }
    bool Empty() const { return Data[0] == 0; }

    // The text of an element's payload: up to its first zero byte, read as
    // UTF-8 when valid, else as Windows-1250. The element must have been
    // reached through the bounded walkers (its length is trusted).
    void SetFromPayload(const byte* element)
    {
        Set(ReadTextField(reinterpret_cast<const char*>(TagGetPayload(element)),
                          std::size_t(TagGetPayloadLength(element))));
    }
};

template <std::size_t N>
class TextStore {
public:
    static constexpr std::size_t Capacity = N;

    TextStore() = default;
    ~TextStore() { Clear(); }
    TextStore(const TextStore& other) { Keep(other.Data(), other.Length()); }
    TextStore& operator=(const TextStore& other)
    {
        if (this != &other) Keep(other.Data(), other.Length());
        return *this;
    }
    TextStore(TextStore&& other) noexcept : word_(other.word_) { other.word_ = 0; }
    TextStore& operator=(TextStore&& other) noexcept
    {
        if (this != &other) {
            Clear();
            word_ = other.word_;
            other.word_ = 0;
        }
        return *this;
    }

    // As TextField::Text: the stored bytes, decoded.
    std::string Text() const { return DecodeText(Data(), Length()); }
    // Keeps what a field of N bytes would: at most N - 1 bytes, never half
    // a character, up to the first zero byte.
    void Set(const std::string& text)
    {
        if (text.size() < N) {
            Keep(text.c_str(), std::strlen(text.c_str()));
            return;
        }
        const std::string cut = CutUtf8(text, N - 1);
        Keep(cut.c_str(), std::strlen(cut.c_str()));
    }
    void Clear()
    {
        if (OnHeap()) delete[] reinterpret_cast<std::uint64_t*>(word_);
        word_ = 0;
    }
    std::size_t Length() const { return Inline() ? std::size_t(word_ & 0xFF) >> 1 : std::strlen(Data()); }
    bool Empty() const { return word_ == 0; }
    // The stored bytes, zero-terminated.
    const char* Data() const
    {
        if (Inline()) return reinterpret_cast<const char*>(&word_) + 1;
        return word_ ? reinterpret_cast<const char*>(word_) : "";
    }
    // Bytes held for the text.
    std::size_t HeapSize() const { return OnHeap() ? Words(Length()) * sizeof(std::uint64_t) : 0; }

    // As TextField::SetFromPayload. A text as it will be kept (UTF-8 that
    // fits) is kept straight from the element.
    void SetFromPayload(const byte* element)
    {
        const char* text = reinterpret_cast<const char*>(TagGetPayload(element));
        const std::size_t length = std::size_t(TagGetPayloadLength(element));
        const void* zero = std::memchr(text, 0, length);
        const std::size_t n = zero ? std::size_t(static_cast<const char*>(zero) - text) : length;
        if (n < N && IsValidUtf8(text, n))
            Keep(text, n);
        else
            Set(ReadTextField(text, length));
    }

private:
    // A text of up to kInline bytes lies in the word itself, after a first
    // byte that holds its length and a set low bit, which the address of a
    // block of 64-bit words never has; a longer one in such a block.
    static_assert(std::endian::native == std::endian::little && sizeof(std::uintptr_t) == 8);
    static constexpr std::size_t kInline = sizeof(std::uintptr_t) - 2;
    bool Inline() const { return word_ & 1; }
    bool OnHeap() const { return word_ != 0 && !Inline(); }
    static std::size_t Words(std::size_t n) { return n / sizeof(std::uint64_t) + 1; }
    void Keep(const char* bytes, std::size_t n)
    {
        std::uintptr_t word = 0;
        if (n > kInline) {
            auto* block = new std::uint64_t[Words(n)];
            char* text = reinterpret_cast<char*>(block);
            std::memcpy(text, bytes, n);
            text[n] = 0;
            word = reinterpret_cast<std::uintptr_t>(block);
        } else if (n > 0) {
            word = n << 1 | 1;
            for (std::size_t i = 0; i < n; ++i)
                word |= std::uintptr_t(static_cast<unsigned char>(bytes[i])) << (8 * (i + 1));
        }
        // `bytes` may be this store's own.
        Clear();
        word_ = word;
    }

    // Only the text's own bytes, none for a short or empty one: a project
    // may hold a million items whose names and parameters are mostly short
    // or empty.
    std::uintptr_t word_ = 0;
};
