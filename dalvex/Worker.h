#pragma once
// The worker thread of a connection: waits for the link to come up, then
// cuts messages out of what the transport reads and posts each to the
// caller's window, with progress of long messages and the error that ends
// the link.
#include "dalvex/DeviceContext.h"

namespace dalvex {

// Limits of a message body: progress is posted at most this often, and a
// body that brings nothing for longer than the stall time ends the link.
constexpr std::uint32_t kProgressIntervalMs = 200;
constexpr std::uint32_t kStallMs = 500;
// Pause after a read that brought nothing.
constexpr int kIdlePauseMs = 10;

// The thread's routine. Reports the start through context.start, and its end
// there too with the exit code: 0 never, kStopRequested after a stop (nothing
// posted), else the error it posted.
void WorkerThread(DeviceContext& context);

}  // namespace dalvex
