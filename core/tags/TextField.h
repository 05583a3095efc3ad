#pragma once
// Zero-terminated text fields of fixed capacity, as stored in elements.
// The bytes are UTF-8; a text longer than capacity - 1 bytes is cut without
// splitting a character.
#include <cstddef>
#include <cstring>
#include <string>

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
