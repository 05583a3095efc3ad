#pragma once
// One open link to a camera module. Reads happen only on the connection's
// worker thread, writes only on the sending caller's thread, so one read and
// one write may be under way at the same time.
#include <cstddef>
#include <cstdint>

namespace dalvex {

class Transport {
public:
    virtual ~Transport() = default;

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
};

} // namespace dalvex
