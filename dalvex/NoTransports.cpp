// The library as it stands without its transports: no camera module is
// present and no link can be opened. Replaced by the USB, serial and TCP
// transports with the connection worker.
#include "dalvex/Connection.h"

namespace dalvex {

int OpenConnection(DeviceContext&, const ConnectParams& params)
{
    return params.type == DVX_TRANSPORT_TCP ? DVX_ERR_NETWORK : DVX_ERR_DEVICE_NOT_FOUND;
}

void CloseConnection(DeviceContext& context)
{
    context.transport.reset();
}

int UsbGetNumDevices(int* count)
{
    *count = 0;
    return DVX_OK;
}

int UsbGetDeviceName(char*, int)
{
    return DVX_ERR_DEVICE_NOT_FOUND;
}

} // namespace dalvex
