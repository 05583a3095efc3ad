#pragma once
// The two wire formats of a connection.
//
// Framed mode wraps any payload: FF FF 00 00, the payload length L (BE32),
// the payload, checksum bytes A and B, six zero bytes; L + 16 bytes in all.
// Raw mode carries tagged elements as they are; their BE32 length at offset
// 4 (header included) tells where a message ends.
#include <cstddef>
#include <cstdint>

#include "dalvex/Transport.h"
#include "dalvex/dalvex.h"

namespace dalvex {

constexpr std::size_t kFrameHeadSize = 8;
constexpr std::size_t kFrameTrailerSize = 8;
constexpr std::size_t kFrameOverhead = kFrameHeadSize + kFrameTrailerSize;
constexpr std::size_t kReceiveBufferSize = DVX_RECEIVE_BUFFER_SIZE;
// Largest piece of a message body handed to one transport write.
constexpr std::size_t kSendChunkSize = 512;
// How long a send may go without a byte leaving before it gives up.
constexpr std::uint32_t kSendStallMs = 500;

struct Checksum {
    std::uint8_t a = 0;
    std::uint8_t b = 0;
};

// Writes FF FF 00 00 and the BE32 length into 8 bytes at buffer.
void PutFrameHeader(std::uint8_t* buffer, std::uint32_t length);
// Writes A, B and six zero bytes into 8 bytes at buffer.
void PutFrameTrailer(std::uint8_t* buffer, Checksum checksum);
// True when the size bytes at buffer start with FF FF 00 00.
bool IsFrameHeader(const std::uint8_t* buffer, std::size_t size);
// The BE32 at offset 4; 0 for a null buffer or fewer than 8 bytes.
std::uint32_t GetFrameLength(const std::uint8_t* buffer, std::size_t size);
// Running sums over the bytes: A += byte, B += A, both modulo 256.
Checksum CalcChecksum(const std::uint8_t* data, std::size_t length);
bool CompareChecksum(const std::uint8_t* data, std::size_t length, std::uint8_t a, std::uint8_t b);
// Checks the two bytes behind the payload of the framed message at the start
// of the size bytes at frame; false when the message does not fit in them.
bool CheckFrameChecksum(const std::uint8_t* frame, std::size_t size);

// Puts one message on the wire in the given mode: framed, the head, the
// payload in pieces of at most kSendChunkSize bytes and the trailer; raw, the
// first 8 bytes in one write (without the pause after it) and the rest in
// pieces. Each piece advances by what the transport reports as written.
// Returns 0 or the first error; nothing more is written after an error.
// A transport that takes no byte for longer than kSendStallMs gives
// DVX_ERR_TIMEOUT.
int SendMessage(Transport& transport, const std::uint8_t* data, std::size_t length, bool raw);

// Cuts messages out of a byte stream into a caller-owned buffer (the
// connection's receive buffer), one message at a time, always from the
// buffer's start. Bytes are never lost between reads: a head split over
// several reads is completed by the next ones, and bytes read past the end
// of one message start the next. In framed mode bytes before FF FF 00 00 are
// dropped, wherever in the stream the head begins.
//
// A worker reads with it like this:
//   for (;;) {
//       size_t room = receiver.ReadRoom(maxRead, exact);
//       int rc = transport.Read(receiver.ReadPosition(), room, &count);
//       ...
//       rc = receiver.Received(count);
//       while (rc == 0) { deliver Message()/MessageLength(); rc = receiver.Next(); }
//       if (rc != kNothingYet) the link has failed with rc
//   }
class MessageReceiver {
public:
    MessageReceiver(std::uint8_t* buffer, std::size_t capacity, bool raw);

    // The mode applies from the next head that completes.
    void SetRawMode(bool raw) { raw_ = raw; }
    bool RawMode() const { return raw_; }

    // Where the next read puts its bytes.
    std::uint8_t* ReadPosition() { return buffer_ + fill_; }
    // How many bytes the next read may take: at most maxRead and never past
    // the buffer's end. With exact, also never past the end of the head being
    // read or of the message whose length is known, so that a stream
    // transport keeps the next message's bytes for later; without it (USB
    // pipes, which must be read in whole transfers) extra bytes are kept here.
    // 0 while a message is waiting to be taken or after a failure.
    std::size_t ReadRoom(std::size_t maxRead, bool exact) const;

    // Takes count bytes that a read put at ReadPosition(). Returns 0 when a
    // whole message is in; kNothingYet when more bytes are needed;
    // DVX_ERR_INVALID_BUFFER when a head announces a message shorter than a
    // head or longer than the buffer; DVX_ERR_CHECKSUM when a framed message's
    // trailer does not match its payload. After an error the receiver stays
    // failed.
    int Received(std::size_t count);

    // After Received or Next gave 0: the message to hand over. Framed mode,
    // the payload (length L); raw mode, the whole element with its head.
    const std::uint8_t* Message() const;
    std::uint32_t MessageLength() const;

    // Drops the message that was handed over and looks at the bytes that
    // followed it; the result is as of Received.
    int Next();

    // A head has been recognised and the message's whole length is known.
    bool InBody() const { return total_ != 0; }
    // Bytes of the current message (or head) held so far, and its whole
    // length on the wire (0 before the head is complete).
    std::size_t Fill() const { return fill_; }
    std::size_t Total() const { return total_; }

private:
    int Parse();
    void DropToFrameHeader();

    std::uint8_t* buffer_;
    std::size_t capacity_;
    bool raw_;
    std::size_t fill_ = 0;
    std::size_t total_ = 0;
    bool complete_ = false;
    bool framed_ = false;  // mode the current message was cut in
    int failure_ = 0;
};

// Copies a received message into a new buffer and posts it to the window as
// dataMessage (wParam the buffer, lParam as given). The receiver frees the
// buffer with DVX_Free; when the post fails it is freed here. Returns 0, or
// DVX_ERR_NO_RESOURCES when no memory is left for the copy.
int DeliverMessage(const DvxWindow& window, std::uint32_t dataMessage, const std::uint8_t* message,
                   std::uint32_t length, std::intptr_t lParam);

}  // namespace dalvex
