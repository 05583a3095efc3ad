/*
 * Puts messages on a transport and cuts them out of the incoming stream again, in framed or raw
 * mode. SendMessage sends its pieces through WriteAll, which copes with short writes and stalls.
 * On the way in, MessageReceiver works in one buffer: ReadRoom limits a read, Received counts its
 * bytes, and Parse finds the head, the length and the end of the message. Message() points into
 * that buffer, so the bytes must be used or copied, as DeliverMessage does, before Next moves the
 * rest over them.
 */
#include "dalvex/Framing.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "core/tags/TagElement.h"
#include "dalvex/Errors.h"
#include "platform/base/Clock.h"

namespace dalvex {

namespace {

constexpr std::uint8_t kFrameMagic[4] = {0xFF, 0xFF, 0x00, 0x00};

// Writes all size bytes in writes of at most chunk bytes.
int WriteAll(Transport& transport, const std::uint8_t* data, std::size_t size, std::size_t chunk)
{
    std::size_t sent = 0;
    bool stalled = false;
    std::uint32_t stallStart = 0;
    while (sent < size) {
        const std::size_t ask = std::min(chunk, size - sent);
        std::size_t count = 0;
        const int rc = transport.Write(data + sent, ask, &count);
        if (rc != DVX_OK) return rc;
        transport.AfterWrite();
        // A transport that reports more than it was asked for must not push sent past size, where
        // size - sent would wrap.
        count = std::min(count, ask);
        if (count > 0) {
            sent += count;
            stalled = false;
            continue;
        }
        // A transport that is full takes nothing for a while; give it time,
        // but not for ever.
        if (!stalled) {
            stalled = true;
            stallStart = GetTickCount();
        } else if (GetTickCount() - stallStart > kSendStallMs) {
            // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to
            // 0x10 it gives 32 ms.
            return DVX_ERR_TIMEOUT;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return DVX_OK;
}

}  // namespace

void PutFrameHeader(std::uint8_t* buffer, std::uint32_t length)
{
    std::memcpy(buffer, kFrameMagic, 4);
    TagStoreU32(buffer + 4, length);
}

void PutFrameTrailer(std::uint8_t* buffer, Checksum checksum)
{
    buffer[0] = checksum.a;
    buffer[1] = checksum.b;
    std::memset(buffer + 2, 0, kFrameTrailerSize - 2);
}

bool IsFrameHeader(const std::uint8_t* buffer, std::size_t size)
{
    return buffer != nullptr && size >= 4 && std::memcmp(buffer, kFrameMagic, 4) == 0;
}

std::uint32_t GetFrameLength(const std::uint8_t* buffer, std::size_t size)
{
    if (buffer == nullptr || size < kFrameHeadSize) return 0;
    return TagLoadU32(buffer + 4);
}

// B adds up the running values of A, which makes the result depend on byte order: 01 02 03 gives A
// = 6 and B = 1 + 3 + 6 = 10, while 03 02 01 gives A = 6 but B = 3 + 5 + 6 = 14.
Checksum CalcChecksum(const std::uint8_t* data, std::size_t length)
{
    Checksum sum;
    for (std::size_t i = 0; i < length; ++i) {
        sum.a = std::uint8_t(sum.a + data[i]);
        sum.b = std::uint8_t(sum.b + sum.a);
    }
    return sum;
}

bool CompareChecksum(const std::uint8_t* data, std::size_t length, std::uint8_t a, std::uint8_t b)
{
    const Checksum sum = CalcChecksum(data, length);
    return sum.a == a && sum.b == b;
}

bool CheckFrameChecksum(const std::uint8_t* frame, std::size_t size)
{
    if (!IsFrameHeader(frame, size) || size < kFrameHeadSize + 2) return false;
    const std::uint64_t length = GetFrameLength(frame, size);
    // size is at least 10 here, so the subtraction cannot wrap. Only the two checksum bytes have
    // to be present, not the six zeros: 24 bytes can hold a payload of up to 14.
    if (length > size - kFrameHeadSize - 2) return false;
    const std::uint8_t* trailer = frame + kFrameHeadSize + length;
    return CompareChecksum(frame + kFrameHeadSize, length, trailer[0], trailer[1]);
}

int SendMessage(Transport& transport, const std::uint8_t* data, std::size_t length, bool raw)
{
    if (!raw) {
        std::uint8_t head[kFrameHeadSize];
        PutFrameHeader(head, std::uint32_t(length));
        if (int rc = WriteAll(transport, head, sizeof head, sizeof head)) return rc;
        if (int rc = WriteAll(transport, data, length, kSendChunkSize)) return rc;
        std::uint8_t trailer[kFrameTrailerSize];
        PutFrameTrailer(trailer, CalcChecksum(data, length));
        return WriteAll(transport, trailer, sizeof trailer, sizeof trailer);
    }
    std::size_t sent = 0;
    if (length >= kFrameHeadSize) {
        // The element's head goes out on its own, without the pause.
        std::size_t count = 0;
        if (int rc = transport.Write(data, kFrameHeadSize, &count)) return rc;
        sent = std::min(count, kFrameHeadSize);
    }
    // If the first write took fewer than 8 bytes, the rest of the head goes out here with the
    // first piece. An element shorter than 8 bytes goes out here whole.
    return WriteAll(transport, data + sent, length - sent, kSendChunkSize);
}

MessageReceiver::MessageReceiver(std::uint8_t* buffer, std::size_t capacity, bool raw)
    : buffer_(buffer), capacity_(buffer ? capacity : 0), raw_(raw)
{
    // A buffer too small for an empty frame of 16 bytes fails at once, in raw mode too; a null
    // buffer counts as having no capacity.
    if (capacity_ < kFrameOverhead) failure_ = DVX_ERR_INVALID_BUFFER;
}

std::size_t MessageReceiver::ReadRoom(std::size_t maxRead, bool exact) const
{
    if (failure_ != 0 || complete_) return 0;
    std::size_t room = capacity_ - fill_;
    // With 3 bytes of a head held this allows 5 more; with 8 of 40 bytes held it allows 32. It
    // cannot wrap, because Parse leaves total_ at 0 only while fewer than 8 bytes are held, and an
    // incomplete message has fill_ below total_.
    if (exact) room = std::min(room, (total_ != 0 ? total_ : kFrameHeadSize) - fill_);
    return std::min(room, maxRead);
}

int MessageReceiver::Received(std::size_t count)
{
    if (failure_ != 0) return failure_;
    if (complete_) return 0;
    fill_ += std::min(count, capacity_ - fill_);
    return Parse();
}

const std::uint8_t* MessageReceiver::Message() const
{
    if (!complete_) return nullptr;
    return framed_ ? buffer_ + kFrameHeadSize : buffer_;
}

std::uint32_t MessageReceiver::MessageLength() const
{
    if (!complete_) return 0;
    // The field at offset 4 fits what Message() points to in both modes: the payload length when
    // framed, the whole element's length when raw.
    return TagLoadU32(buffer_ + 4);
}

int MessageReceiver::Next()
{
    if (failure_ != 0) return failure_;
    if (complete_) {
        // With 30 bytes held and a message of 24, the last 6 move to the front and start the next
        // head. memmove is needed because the two ranges may overlap.
        std::memmove(buffer_, buffer_ + total_, fill_ - total_);
        fill_ -= total_;
        total_ = 0;
        complete_ = false;
    }
    return Parse();
}

void MessageReceiver::DropToFrameHeader()
{
    // Find the first place where the bytes held could begin FF FF 00 00 and
    // move it to the start; a partial match at the end is kept.
    std::size_t start = 0;
    // For 41 FF FF 00 the search stops at offset 1 and keeps three bytes as a possible head. For
    // FF FF FF 00 00 it drops just the first byte, since the head starts at the second.
    while (start < fill_) {
        const std::size_t n = std::min<std::size_t>(4, fill_ - start);
        if (std::memcmp(buffer_ + start, kFrameMagic, n) == 0) break;
        const void* next = std::memchr(buffer_ + start + 1, 0xFF, fill_ - start - 1);
        start = next ? std::size_t(static_cast<const std::uint8_t*>(next) - buffer_) : fill_;
    }
    if (start != 0) {
        std::memmove(buffer_, buffer_ + start, fill_ - start);
        fill_ -= start;
    }
}

int MessageReceiver::Parse()
{
    // The head is read once per message. While total_ is set, later calls only wait for the body,
    // and framed_ keeps the mode the message began in even if SetRawMode is called meanwhile.
    if (total_ == 0) {
        if (!raw_) DropToFrameHeader();
        if (fill_ < kFrameHeadSize) return kNothingYet;
        // Computed in 64 bits so that no length can wrap into a small one.
        std::uint64_t total = TagLoadU32(buffer_ + 4);
        // A payload length of 0xFFFFFFF8 plus 16 would come to 8 in 32 bits and pass as a short
        // message.
        if (!raw_) total += kFrameOverhead;
        // The lower bound matters in raw mode only, as a framed total is at least 16. The failure
        // is stored, because the start of the next message can no longer be found.
        if (total < kFrameHeadSize || total > capacity_) return failure_ = DVX_ERR_INVALID_BUFFER;
        total_ = std::size_t(total);
        framed_ = !raw_;
    }
    if (fill_ < total_) return kNothingYet;
    if (framed_ && !CheckFrameChecksum(buffer_, total_)) return failure_ = DVX_ERR_CHECKSUM;
    complete_ = true;
    return DVX_OK;
}

int DeliverMessage(const DvxWindow& window, std::uint32_t dataMessage, const std::uint8_t* message,
                   std::uint32_t length, std::intptr_t lParam)
{
    // At least one byte, so that an empty framed message still gets a
    // buffer of its own to post.
    auto* copy = static_cast<std::uint8_t*>(std::malloc(std::max<std::size_t>(length, 1)));
    if (copy == nullptr) return DVX_ERR_NO_RESOURCES;
    if (length != 0) std::memcpy(copy, message, length);
    // The window owns the copy only once post has returned true. A failed post still gives DVX_OK,
    // so one undelivered message does not end the connection.
    if (window.post == nullptr ||
        !window.post(window.target, dataMessage, reinterpret_cast<std::uintptr_t>(copy), lParam))
        std::free(copy);
    return DVX_OK;
}

}  // namespace dalvex
