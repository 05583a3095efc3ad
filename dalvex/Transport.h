#pragma once
// One open link to a camera module. Reads happen only on the connection's
// worker thread, writes only on the sending caller's thread, so one read and
// one write may be under way at the same time.
#include <cstddef>
#include <cstdint>

namespace dalvex {

// Reads ask for at most this much: a USB read is one bulk transfer of this
// size, a serial or TCP read takes what is waiting up to this.
constexpr std::size_t kUsbReadSize = 65536;
constexpr std::size_t kStreamReadSize = 16384;
// How long a read waits for the first byte before it reports nothing.
constexpr int kReadPollMs = 500;

class Transport {
public:
    virtual ~Transport() = default;

    // Runs on the worker before the link counts as running; a TCP link waits
    // here for its connect to complete. Returns 0, kStopRequested or the
    // error that ends the link.
    virtual int AwaitConnected() { return 0; }

    // Reads at most size bytes into buffer. Returns 0 with *count 0 when
    // nothing arrived within the poll time (about half a second at most),
    // kStopRequested when the connection is being closed, else an error code.
    virtual int Read(std::uint8_t* buffer, std::size_t size, std::size_t* count) = 0;

    // Writes at most size bytes; *count tells how many went out. Returns 0 or
    // an error code.
    virtual int Write(const std::uint8_t* data, std::size_t size, std::size_t* count) = 0;

    // Called after every successful write of a message part; a serial line
    // pauses here so that the module keeps up.
    virtual void AfterWrite() {}

    // Largest read the worker asks for, and whether it must ask for no more
    // than the message being cut needs (a byte stream keeps the rest for the
    // next read; a USB transfer cannot be split, so its extra bytes are kept
    // by the receiver).
    virtual std::size_t ReadSize() const { return kStreamReadSize; }
    virtual bool ExactReads() const { return true; }
};

}  // namespace dalvex
