#pragma once
// Zero-terminated text fields of fixed capacity, as stored in elements.
// The bytes are UTF-8; a text longer than capacity - 1 bytes is cut without
// splitting a character. TextField holds the whole field in place (small
// fields written whole); TextStore holds the same text sized by its
// content, for the large fields of items a project may hold many of.
#include <cstddef>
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

    // As TextField::Text: the stored bytes, decoded.
    std::string Text() const { return DecodeText(text_); }
    // Keeps what a field of N bytes would: at most N - 1 bytes, never half
    // a character, up to the first zero byte.
    void Set(const std::string& text)
    {
        std::string cut = CutUtf8(text, N - 1);
        cut.resize(std::strlen(cut.c_str()));
        cut.shrink_to_fit();
        text_ = std::move(cut);
    }
    void Clear() { std::string().swap(text_); }
    std::size_t Length() const { return text_.size(); }
    bool Empty() const { return text_.empty(); }
    // The stored bytes, zero-terminated.
    const char* Data() const { return text_.c_str(); }
    // Bytes held for the text.
    std::size_t HeapSize() const { return text_.capacity(); }

    // As TextField::SetFromPayload.
    void SetFromPayload(const byte* element)
    {
        Set(ReadTextField(reinterpret_cast<const char*>(TagGetPayload(element)),
                          std::size_t(TagGetPayloadLength(element))));
    }

private:
    std::string text_;
};
