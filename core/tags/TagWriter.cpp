/*
 * Writes zero-padded elements and closes a chain of element writers; an element that Padded
 * refuses leaves the total short, which only Finish reports, by throwing.
 */
#include "core/tags/TagWriter.h"

#include <cstring>

#include "platform/base/Exception.h"

TagWriter& TagWriter::Padded(std::uint32_t tag, const void* data, int n, int stored)
{
    // Subtracting from room_ avoids the overflow that adding the header size to a huge stored
    // could cause.
    if (n < 0 || n > stored || (n > 0 && !data) || stored > room_ - TagHeaderSize) return *this;
    TagPutHeader(pos_, room_, tag, std::uint32_t(TagHeaderSize + stored));
    if (n > 0) std::memcpy(pos_ + TagHeaderSize, data, std::size_t(n));
    std::memset(pos_ + TagHeaderSize + n, 0, std::size_t(stored - n));
    return Advance(TagHeaderSize + stored);
}

int TagWriter::Finish(int size, const char* errorText) const
{
    if (written_ != size) throw Exception(errorText);
    return size;
}
