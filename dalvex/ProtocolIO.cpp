/*
 * Copies child payloads out of tagged elements and builds new elements of a size fixed beforehand.
 * ElementWriter allocates the whole buffer and writes the outer header; each later call appends at
 * position_. The first failure clears ok_ and later calls then write nothing, so checking the
 * result of Finish is enough.
 */
#include "dalvex/ProtocolIO.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace dalvex {

long CopyChildPayload(const byte* element, std::uint32_t tag, void* dest, std::size_t capacity)
{
    const byte* child = DvxTagFindChild(element, tag, 0);
    // Tells a missing child from an empty one, which gives 0. A payload longer than capacity is
    // cut without notice.
    if (!child) return -1;
    // The walk only returns children that lie whole inside the element.
    const std::size_t count = std::min<std::size_t>(DvxTagGetPayloadLength(child), capacity);
    if (count > 0) std::memcpy(dest, TagGetPayload(child), count);
    return long(count);
}

ElementWriter::ElementWriter(std::uint32_t tag, std::size_t size)
{
    if (size < std::size_t(TagHeaderSize) || size > std::size_t(INT_MAX)) return;
    buffer_ = TagAllocBuffer(size);
    if (!buffer_) return;
    size_ = size;
    ok_ = true;
    // size includes this header: an element with one U32 child needs 8 + 12 = 20.
    Header(tag, std::uint32_t(size));
}

ElementWriter::~ElementWriter() { TagFree(buffer_); }

void ElementWriter::Advance(int written, std::size_t expected)
{
    if (written <= 0 || std::size_t(written) != expected) {
        ok_ = false;
        return;
    }
    position_ += std::size_t(written);
}

void ElementWriter::U32(std::uint32_t tag, std::uint32_t value)
{
    if (ok_) Advance(TagPutU32(buffer_ + position_, int(size_ - position_), tag, value), 12);
}

void ElementWriter::Blob(std::uint32_t tag, const void* data, std::size_t count)
{
    // Leaves room for the header and the padding within an int.
    if (!ok_ || count > std::size_t(INT_MAX) - 16) {
        ok_ = false;
        return;
    }
    // The payload is padded to a multiple of 4: 5 bytes take 8 + 8 = 16.
    Advance(TagPutBlob(buffer_ + position_, int(size_ - position_), tag, data, int(count)),
            TagHeaderSize + (count + 3) / 4 * 4);
}

void ElementWriter::Header(std::uint32_t tag, std::uint32_t length)
{
    if (ok_) Advance(TagPutHeader(buffer_ + position_, int(size_ - position_), tag, length), TagHeaderSize);
}

byte* ElementWriter::Reserve(std::size_t count)
{
    if (!ok_ || count > size_ - position_) {
        ok_ = false;
        return nullptr;
    }
    byte* at = buffer_ + position_;
    position_ += count;
    return at;
}

byte* ElementWriter::Finish()
{
    // An element that is not filled exactly would contradict the length in its header.
    if (!ok_ || position_ != size_) return nullptr;
    byte* result = buffer_;
    // The caller owns the buffer now; the destructor must not free it.
    buffer_ = nullptr;
    return result;
}

}  // namespace dalvex
