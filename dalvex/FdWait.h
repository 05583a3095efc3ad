#pragma once
// Bounded waits on the descriptor of a socket or serial port.
#include <cstddef>
#include <cstdint>

#include "dalvex/StopSignal.h"

namespace dalvex {

enum class FdReady {
    Ready,
    Timeout,
    Stopped,
    Failed
};

// Waits up to ms milliseconds for bytes (or an end or error, which the read
// then reports) on fd, or for the stop.
FdReady WaitReadable(int fd, const StopSignal& stop, int ms);

// Reads what is waiting on fd (recv when socket, else read) after waiting up
// to pollMs for it. Gives 0 with *count bytes (0 when nothing came),
// kStopRequested on the stop, DVX_ERR_CONNECTION_LOST when the other end has
// gone (readable yet nothing to read), failCode when the wait or read fails.
int ReadWhenReady(int fd, bool socket, const StopSignal& stop, int pollMs, int failCode, std::uint8_t* buffer,
                  std::size_t size, std::size_t* count);

// Writes all size bytes to a non-blocking descriptor with send or write
// (socket chooses), waiting with poll whenever it is full. Gives 0 when all
// went out, DVX_ERR_TIMEOUT when it took nothing for stallMs,
// DVX_ERR_CONNECTION_LOST when the descriptor fails; *count is what went out.
int WriteAllWaiting(int fd, bool socket, const std::uint8_t* data, std::size_t size, int stallMs, std::size_t* count);

}  // namespace dalvex
