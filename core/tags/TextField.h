#pragma once
// Zero-terminated text fields of fixed capacity, as stored in elements.
// The bytes are UTF-8; a text longer than capacity - 1 bytes is cut without
// splitting a character. TextField holds the whole field in place (small
// fields written whole); TextStore holds the same text sized by its
// content, for the large fields of items a project may hold many of.
#include <cstddef>
#include <cstring>
#include <memory>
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
    TextStore(const TextStore& other) { Copy(other); }
    TextStore& operator=(const TextStore& other)
    {
        if (this != &other) Copy(other);
        return *this;
    }
    TextStore(TextStore&&) noexcept = default;
    TextStore& operator=(TextStore&&) noexcept = default;

    // As TextField::Text: the stored bytes, decoded.
    std::string Text() const { return DecodeText(Data(), Length()); }
    // Keeps what a field of N bytes would: at most N - 1 bytes, never half
    // a character, up to the first zero byte.
    void Set(const std::string& text)
    {
        const std::string cut = CutUtf8(text, N - 1);
        Keep(cut.c_str(), std::strlen(cut.c_str()));
    }
    void Clear() { text_.reset(); }
    std::size_t Length() const { return text_ ? std::strlen(text_.get()) : 0; }
    bool Empty() const { return !text_; }
    // The stored bytes, zero-terminated.
    const char* Data() const { return text_ ? text_.get() : ""; }
    // Bytes held for the text.
    std::size_t HeapSize() const { return text_ ? Length() + 1 : 0; }

    // As TextField::SetFromPayload.
    void SetFromPayload(const byte* element)
    {
        Set(ReadTextField(reinterpret_cast<const char*>(TagGetPayload(element)),
                          std::size_t(TagGetPayloadLength(element))));
    }

private:
    void Copy(const TextStore& other) { Keep(other.Data(), other.Length()); }
    void Keep(const char* bytes, std::size_t n)
    {
        if (n == 0) {
            text_.reset();
            return;
        }
        std::unique_ptr<char[]> text(new char[n + 1]);
        std::memcpy(text.get(), bytes, n);
        text[n] = 0;
        text_ = std::move(text);
    }

    // Only the text's own bytes, none for an empty one: a project may hold
    // a million items whose names and parameters are mostly short or empty.
    std::unique_ptr<char[]> text_;
};
