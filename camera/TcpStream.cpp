/*
 * Keeps the unread bytes as one run of count_ bytes from start_. The caller reserves room, writes
 * at Space(), reports it with Added(), then alternates Peek and Consume until no complete element
 * is left.
 */
#include "camera/TcpStream.h"

#include <cstring>
#include <new>

#include "core/tags/TagElement.h"

namespace {
constexpr std::uint32_t kHeader = TagHeaderSize;
}

bool VTcpStream::Allocate()
{
    // Left untouched: only what the stream carries is ever written.
    buffer_.reset(new (std::nothrow) byte[BufferSize]);
    Reset();
    return buffer_ != nullptr;
}

void VTcpStream::Free()
{
    buffer_.reset();
    Reset();
}

std::uint32_t VTcpStream::Reserve(std::uint32_t want)
{
    std::uint32_t room = BufferSize - start_ - count_;
    if (room < want && start_ != 0) {
        const byte* element;
        std::uint32_t length;
        // With start_ 100 and count_ 300, a complete front element puts the move off, and the
        // caller gets only the room behind the run, possibly 0.
        if (count_ <= start_ || Peek(&element, &length) != Next::Element) {
            if (count_ != 0) std::memmove(buffer_.get(), buffer_.get() + start_, count_);
            start_ = 0;
            room = BufferSize - count_;
        }
    }
    return room < want ? room : want;
}

VTcpStream::Next VTcpStream::Peek(const byte** element, std::uint32_t* length) const
{
    if (count_ < kHeader) return Next::None;
    const byte* front = buffer_.get() + start_;
    const std::uint32_t n = TagGetLength(front);
    if (n < kHeader || n > BufferSize) return Next::BadLength;
    if (count_ < n) return Next::None;
    *element = front;
    *length = n;
    return Next::Element;
}

void VTcpStream::Consume(std::uint32_t length)
{
    if (length > count_) length = count_;
    start_ += length;
    count_ -= length;
    // An emptied buffer starts again at the front without moving a byte.
    if (count_ == 0) start_ = 0;
}
