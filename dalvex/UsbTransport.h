#pragma once
// USB link: bulk transfers on a camera module's interface, through the
// current USB backend.
#include <memory>

#include "dalvex/StopSignal.h"
#include "dalvex/Transport.h"
#include "dalvex/UsbBackend.h"

namespace dalvex {

// A bulk read waits this long at a time, so that a stop is seen soon even
// while a read of kReadPollMs is under way.
constexpr unsigned kUsbReadSliceMs = 100;
// A bulk write that has not completed in this time is abandoned.
constexpr unsigned kUsbWriteTimeoutMs = 500;

// Opens the index-th camera interface: its errors as UsbGetDeviceName's,
// DVX_ERR_DEVICE_OPEN when the interface cannot be opened or claimed.
int UsbOpen(const StopSignal& stop, int index, std::unique_ptr<Transport>* transport);

}  // namespace dalvex
