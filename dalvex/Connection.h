#pragma once
// What the exported functions need of the transports and the worker.
#include "dalvex/DeviceContext.h"

namespace dalvex {

// Opens the transport that params choose into the context and starts the
// connection's worker; returns 0 once it runs. On failure everything it
// opened is released again and the context is as it was given.
int OpenConnection(DeviceContext& context, const ConnectParams& params);
// Stops the worker (without a status post) and closes the transport.
void CloseConnection(DeviceContext& context);

// Number of camera modules present on USB; 0 and a count of 0 when there
// are none.
int UsbGetNumDevices(int* count);
// Path of the index-th camera module into DVX_DEVICE_NAME_SIZE bytes.
int UsbGetDeviceName(char* buffer, int index);

}  // namespace dalvex
