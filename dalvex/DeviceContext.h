#pragma once
// A connection: what DVX_Connect hands out as the opaque handle.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "dalvex/StopSignal.h"
#include "dalvex/Transport.h"
#include "dalvex/dalvex.h"

namespace dalvex {

// The start handshake between DVX_Connect and the worker.
struct WorkerStart {
    std::mutex lock;
    std::condition_variable changed;
    bool started = false;  // the worker runs
    bool ended = false;    // the worker has returned exitCode
    int exitCode = 0;
};

}  // namespace dalvex

struct DeviceContext {
    std::int32_t type = 0;
    DvxWindow window{};
    std::uint32_t dataMessage = 0;
    std::uint32_t statusMessage = 0;
    // kReceiveBufferSize bytes; the worker alone uses it.
    std::unique_ptr<std::uint8_t[]> receiveBuffer;
    // Set by DVX_Disconnect (or a failing DVX_Connect); the transport's reads
    // and the worker's waits end on it.
    dalvex::StopSignal stop;
    // Open while the handle lives; null until the link is opened.
    std::unique_ptr<dalvex::Transport> transport;
    std::thread worker;
    dalvex::WorkerStart start;
};

namespace dalvex {

// Live handles. A pointer that DVX_Connect did not hand out, or that was
// already disconnected, is refused instead of being followed.
// RegisterHandle gives false when no memory is left to record it.
bool RegisterHandle(DeviceContext* context);
// Removes the handle; false when it was not registered.
bool UnregisterHandle(DeviceContext* context);
bool IsRegisteredHandle(const DeviceContext* context);

}  // namespace dalvex
