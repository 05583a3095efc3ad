#pragma once
// Chains the element writers over one buffer: each writes at the position
// after the previous one with the room left, and the total is checked once at
// the end, as every MakeTag does.
#include <cstdint>

#include "core/tags/TagDateTime.h"
#include "core/tags/TagElement.h"
#include "core/tags/TagObject.h"

class TagWriter {
public:
    TagWriter(byte* dest, int room) : pos_(dest), room_(room) {}

    TagWriter& Header(std::uint32_t tag, std::uint32_t length)
    {
        return Advance(TagPutHeader(pos_, room_, tag, length));
    }
    TagWriter& U32(std::uint32_t tag, std::uint32_t value) { return Advance(TagPutU32(pos_, room_, tag, value)); }
    TagWriter& I32(std::uint32_t tag, std::int32_t value) { return U32(tag, std::uint32_t(value)); }
    TagWriter& Blob(std::uint32_t tag, const void* data, int n)
    {
        return Advance(TagPutBlob(pos_, room_, tag, data, n));
    }
    // An element of 8 + stored bytes: the n bytes of data, then zero bytes.
    // Writes nothing for n < 0, n > stored or too little room.
    TagWriter& Padded(std::uint32_t tag, const void* data, int n, int stored);
    TagWriter& DateTime(std::uint32_t tag, const TDateTime& value)
    {
        return Advance(TagPutDateTime(pos_, room_, tag, value));
    }
    // A tagged object, or one written as such without its base (a record's
    // info).
    template <typename Written>
    TagWriter& Object(const Written& object)
    {
        return Advance(object.MakeTag(pos_, room_));
    }

    int Written() const { return written_; }
    // size when exactly size bytes were written; otherwise throws Exception
    // with errorText.
    int Finish(int size, const char* errorText) const;

private:
    TagWriter& Advance(int n)
    {
        pos_ += n;
        room_ -= n;
        written_ += n;
        return *this;
    }

    byte* pos_;
    int room_;
    int written_ = 0;
};

// MakeTag's precondition: a destination with room for size > 0 bytes.
inline bool TagRoomFor(const byte* dest, int room, int size) { return dest && size > 0 && room >= size; }
