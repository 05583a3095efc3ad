#pragma once
// Hand-made tagged elements for byte-vector tests of the data model.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "core/tags/TagObject.h"

using Bytes = std::vector<std::uint8_t>;

inline void AppendBe32(Bytes& b, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(std::uint8_t(v >> shift));
}

inline Bytes Be32(std::initializer_list<std::uint32_t> words)
{
    Bytes b;
    for (std::uint32_t w : words) AppendBe32(b, w);
    return b;
}

// A 12-byte element holding one word.
inline Bytes Leaf(std::uint32_t tag, std::uint32_t value) { return Be32({tag, 12, value}); }

// An element whose payload is the given parts back to back.
inline Bytes Element(std::uint32_t tag, std::initializer_list<Bytes> parts)
{
    Bytes payload;
    for (const Bytes& p : parts) payload.insert(payload.end(), p.begin(), p.end());
    Bytes b = Be32({tag, std::uint32_t(8 + payload.size())});
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

// The object's element, checking that MakeTag writes exactly GetTagSize
// bytes: a tagged object, or one written as such (a record's info).
template <typename Object>
Bytes Written(const Object& object)
{
    Bytes b(std::size_t(object.GetTagSize()), 0xCD);
    EXPECT_EQ(object.MakeTag(b.data(), int(b.size())), int(b.size()));
    return b;
}
