#pragma once
// The TCP side of the camera link: tagged elements follow each other on the
// stream with no framing of their own, each announcing its total length in
// its header. Bytes are read into a fixed receive buffer and complete
// elements are taken from its front in order.
#include <cstdint>
#include <memory>

#include "platform/base/Types.h"

class VTcpStream {
public:
    // The receive buffer, and so the longest element the link accepts.
    static constexpr std::uint32_t BufferSize = 10485760;
    // The most the link takes from the socket at one go, unless a few of
    // its frames need more: a flood waiting there is read in pieces, each
    // with a slice of work between, not all at once (a read of several
    // megabytes into memory not yet touched took 60 ms).
    static constexpr std::uint32_t ReadPiece = 256u << 10;

    enum class Next {
        None,
        Element,
        BadLength
    };

    // Reserves the buffer; false when memory is short.
    bool Allocate();
    void Free();
    bool Allocated() const { return buffer_ != nullptr; }
    // Forgets every byte held.
    void Reset() { start_ = count_ = 0; }

    // Makes room for up to `want` more bytes at Space() and returns how many
    // fit there now. What is left of the stream moves to the front only when
    // the room behind it is short and the move is cheap (no more bytes than
    // were taken from the front since) or needed (the front element is not
    // complete yet), so each byte moves about once however small the reads;
    // meanwhile the complete elements at the front are to be taken first.
    std::uint32_t Reserve(std::uint32_t want);
    byte* Space() { return buffer_.get() + start_ + count_; }
    // Bytes the buffer could still take, after a move.
    std::uint32_t SpaceLeft() const { return BufferSize - count_; }
    // n bytes were written at Space().
    void Added(std::uint32_t n)
    {
        count_ += n;
        taken_ += n;
    }
    std::uint32_t Count() const { return count_; }
    // Every byte the stream has taken in since it was made.
    std::uint64_t Taken() const { return taken_; }

    // The element at the front: Element with its bytes when it is complete,
    // None while it is incomplete, BadLength when its header announces fewer
    // than 8 or more than BufferSize bytes (the stream cannot be resumed).
    Next Peek(const byte** element, std::uint32_t* length) const;
    // Drops the first length bytes (an element that was taken).
    void Consume(std::uint32_t length);

private:
    std::unique_ptr<byte[]> buffer_;
    std::uint32_t start_ = 0;  // bytes before start_ are consumed
    std::uint32_t count_ = 0;  // bytes held from start_ on
    std::uint64_t taken_ = 0;
};
