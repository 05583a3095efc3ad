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

// A store may keep a second text of its own capacity (TailN > 0) in the same
// block, behind the first: an item whose name and parameters are short or
// empty then takes one word for both, where a project may hold a million.
template <std::size_t N, std::size_t TailN = 0>
class TextStore {
public:
    static constexpr std::size_t Capacity = N;

    TextStore() = default;
    ~TextStore() { Free(); }
    TextStore(const TextStore& other) { Keep(other.Data(), other.Length(), other.TailData(), other.TailLength()); }
    TextStore& operator=(const TextStore& other)
    {
        if (this != &other) Keep(other.Data(), other.Length(), other.TailData(), other.TailLength());
        return *this;
    }
    TextStore(TextStore&& other) noexcept : word_(other.word_) { other.word_ = 0; }
    TextStore& operator=(TextStore&& other) noexcept
    {
        if (this != &other) {
            Free();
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
        Fit<N>(text, [this](const char* bytes, std::size_t n) { Keep(bytes, n, TailData(), TailLength()); });
    }
    // Empties the text (the second one stays).
    void Clear()
    {
        if constexpr (TailN == 0)
            Free();
        else
            Keep("", 0, TailData(), TailLength());
    }
    std::size_t Length() const { return Inline() ? std::size_t(word_ & 0xFF) >> 1 : std::strlen(Data()); }
    bool Empty() const { return *Data() == 0; }
    // The stored bytes, zero-terminated.
    const char* Data() const
    {
        if (Inline()) return reinterpret_cast<const char*>(&word_) + 1;
        return word_ ? Block() : "";
    }
    // Bytes held for the texts.
    std::size_t HeapSize() const
    {
        if (!OnHeap()) return 0;
        const std::size_t tail = TailLength();
        return Words(Length() + 1 + (tail > 0 ? tail + 1 : 0)) * sizeof(std::uint64_t);
    }

    // As TextField::SetFromPayload. A text as it will be kept (UTF-8 that
    // fits) is kept straight from the element.
    void SetFromPayload(const byte* element)
    {
        FitPayload<N>(element, [this](const char* bytes, std::size_t n) { Keep(bytes, n, TailData(), TailLength()); });
    }

    // The second text, with the members of a store of its own; empty and
    // unchangeable where TailN is 0.
    const char* TailData() const
    {
        if constexpr (TailN > 0)
            if (OnHeap() && (word_ & kTailBit)) {
                const char* head = Block();
                return head + std::strlen(head) + 1;
            }
        return "";
    }
    std::size_t TailLength() const { return std::strlen(TailData()); }
    bool TailEmpty() const { return *TailData() == 0; }
    std::string TailText() const { return DecodeText(TailData(), TailLength()); }
    void SetTail(const std::string& text)
        requires(TailN > 0)
    {
        Fit<TailN>(text, [this](const char* bytes, std::size_t n) { Keep(Data(), Length(), bytes, n); });
    }
    void SetTailFromPayload(const byte* element)
        requires(TailN > 0)
    {
        FitPayload<TailN>(element, [this](const char* bytes, std::size_t n) { Keep(Data(), Length(), bytes, n); });
    }
    void ClearTail()
        requires(TailN > 0)
    {
        Keep(Data(), Length(), "", 0);
    }

private:
    // A text of up to kInline bytes with no second text lies in the word
    // itself, after a first byte that holds its length and a set low bit,
    // which the address of a block of 64-bit words never has; otherwise a
    // block holds the text, its zero, and where kTailBit is set the second
    // text and its zero.
    static_assert(std::endian::native == std::endian::little && sizeof(std::uintptr_t) == 8);
    static constexpr std::size_t kInline = sizeof(std::uintptr_t) - 2;
    static constexpr std::uintptr_t kTailBit = 2;
    bool Inline() const { return word_ & 1; }
    bool OnHeap() const { return word_ != 0 && !Inline(); }
    const char* Block() const { return reinterpret_cast<const char*>(word_ & ~kTailBit); }
    // Words for `bytes` bytes, zeros included.
    static std::size_t Words(std::size_t bytes) { return (bytes + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t); }
    void Free()
    {
        if (OnHeap()) delete[] reinterpret_cast<const std::uint64_t*>(Block());
        word_ = 0;
    }

    // Hands `keep` the bytes a field of Cap bytes keeps of text.
    template <std::size_t Cap, typename KeepBytes>
    static void Fit(const std::string& text, KeepBytes keep)
    {
        if (text.size() < Cap) {
            keep(text.c_str(), std::strlen(text.c_str()));
            return;
        }
        const std::string cut = CutUtf8(text, Cap - 1);
        keep(cut.c_str(), std::strlen(cut.c_str()));
    }
    template <std::size_t Cap, typename KeepBytes>
    static void FitPayload(const byte* element, KeepBytes keep)
    {
        const char* text = reinterpret_cast<const char*>(TagGetPayload(element));
        const std::size_t length = std::size_t(TagGetPayloadLength(element));
        const void* zero = std::memchr(text, 0, length);
        const std::size_t n = zero ? std::size_t(static_cast<const char*>(zero) - text) : length;
        if (n < Cap && IsValidUtf8(text, n))
            keep(text, n);
        else
            Fit<Cap>(ReadTextField(text, length), keep);
    }

    void Keep(const char* head, std::size_t n, const char* tail, std::size_t tailN)
    {
        std::uintptr_t word = 0;
        if (n > kInline || tailN > 0) {
            const std::size_t bytes = n + 1 + (tailN > 0 ? tailN + 1 : 0);
            auto* block = new std::uint64_t[Words(bytes)];
            char* text = reinterpret_cast<char*>(block);
            std::memcpy(text, head, n);
            text[n] = 0;
            if (tailN > 0) {
                std::memcpy(text + n + 1, tail, tailN);
                text[n + 1 + tailN] = 0;
            }
            word = reinterpret_cast<std::uintptr_t>(block) | (tailN > 0 ? kTailBit : 0);
        } else if (n > 0) {
            word = n << 1 | 1;
            for (std::size_t i = 0; i < n; ++i)
                word |= std::uintptr_t(static_cast<unsigned char>(head[i])) << (8 * (i + 1));
        }
        // The bytes may be this store's own.
        Free();
        word_ = word;
    }

    // Only the texts' own bytes, none for short or empty ones: a project
    // may hold a million items whose names and parameters are mostly short
    // or empty.
    std::uintptr_t word_ = 0;
};

// The second text of a store, seen as a store of its own.
template <typename Store>
class TextTail {
public:
    explicit TextTail(Store& store) : store_(store) {}

    std::string Text() const { return store_.TailText(); }
    const char* Data() const { return store_.TailData(); }
    std::size_t Length() const { return store_.TailLength(); }
    bool Empty() const { return store_.TailEmpty(); }
    void Set(const std::string& text) { store_.SetTail(text); }
    void SetFromPayload(const byte* element) { store_.SetTailFromPayload(element); }
    void Clear() { store_.ClearTail(); }

private:
    Store& store_;
};
