// The exported functions: argument checks first, without side effects, then
// the work. Nothing else of the library is visible outside it.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "dalvex/Connection.h"
#include "dalvex/DeviceContext.h"
#include "dalvex/Errors.h"
#include "dalvex/Framing.h"
#include "dalvex/Mode.h"
#include "dalvex/dalvex.h"

using namespace dalvex;

extern "C" {

DVX_API int DVX_GetVersion(int* major, int* minor, int* release, int* build)
{
    // Each pointer may be null, so a caller can ask for just the parts it needs; together they
    // give 1.6.1.0.
    if (major) *major = 1;
    if (minor) *minor = 6;
    if (release) *release = 1;
    if (build) *build = 0;
    return DVX_OK;
}

DVX_API int DVX_GetNumDevices(int* count)
{
    if (count == nullptr) return DVX_ERR_INVALID_ARGUMENT;
    return UsbGetNumDevices(count);
}

DVX_API int DVX_GetDeviceName(char* buffer, int index)
{
    if (buffer == nullptr) return DVX_ERR_INVALID_ARGUMENT;
    return UsbGetDeviceName(buffer, index);
}

DVX_API int DVX_Connect(DeviceContext** handle, const ConnectParams* params, const DvxWindow* window,
                        uint32_t dataMessage, uint32_t statusMessage)
{
    if (handle == nullptr || params == nullptr || window == nullptr || window->post == nullptr || dataMessage == 0 ||
        statusMessage == 0)
        return DVX_ERR_INVALID_ARGUMENT;
    *handle = nullptr;
    if (params->type != DVX_TRANSPORT_USB && params->type != DVX_TRANSPORT_SERIAL && params->type != DVX_TRANSPORT_TCP)
        return DVX_ERR_INVALID_ARGUMENT;

    std::unique_ptr<DeviceContext> context(new (std::nothrow) DeviceContext);
    if (!context) return DVX_ERR_NO_RESOURCES;
    context->receiveBuffer.reset(new (std::nothrow) std::uint8_t[kReceiveBufferSize]);
    if (!context->receiveBuffer) return DVX_ERR_NO_RESOURCES;
    // Filled in before OpenConnection, because the worker gets the context as soon as its thread
    // starts. The window struct is copied, so the caller's own need not outlive the call.
    context->type = params->type;
    context->window = *window;
    context->dataMessage = dataMessage;
    context->statusMessage = statusMessage;

    if (int rc = OpenConnection(*context, *params)) return rc;
    if (!RegisterHandle(context.get())) {
        // The worker already runs here and must be joined before the unique_ptr deletes the
        // context, since destroying a joinable std::thread ends the process.
        CloseConnection(*context);
        return DVX_ERR_NO_RESOURCES;
    }
    *handle = context.release();
    return DVX_OK;
}

DVX_API int DVX_Disconnect(DeviceContext** handle)
{
    if (handle == nullptr) return DVX_ERR_INVALID_ARGUMENT;
    // Unregistering comes first: of two calls with the same handle just one gets true, and the
    // other returns DVX_ERR_INVALID_HANDLE instead of deleting twice.
    if (*handle == nullptr || !UnregisterHandle(*handle)) return DVX_ERR_INVALID_HANDLE;
    CloseConnection(**handle);
    delete *handle;
    *handle = nullptr;
    return DVX_OK;
}

DVX_API int DVX_SendRawData(DeviceContext* handle, const void* data, int length)
{
    if (!IsRegisteredHandle(handle) || !handle->transport) return DVX_ERR_INVALID_HANDLE;
    if (data == nullptr) return DVX_ERR_INVALID_BUFFER;
    // Tested before the cast to size_t, where -1 would become a huge count. A length of 0 goes on
    // to Write.
    if (length < 0) return DVX_ERR_INVALID_ARGUMENT;
    std::size_t count = 0;
    const int rc = handle->transport->Write(static_cast<const std::uint8_t*>(data), std::size_t(length), &count);
    if (rc == DVX_OK) handle->transport->AfterWrite();
    return rc;
}

DVX_API int DVX_SendData(DeviceContext* handle, const void* data, unsigned length)
{
    if (!IsRegisteredHandle(handle) || !handle->transport) return DVX_ERR_INVALID_HANDLE;
    if (data == nullptr) return DVX_ERR_INVALID_BUFFER;
    // Unlike DVX_SendRawData this goes through SendMessage, with the mode as it stands at this
    // call.
    return SendMessage(*handle->transport, static_cast<const std::uint8_t*>(data), length, RawMode());
}

DVX_API int DVX_Free(void* buffer)
{
    // The buffer must come from the malloc family; null does nothing.
    std::free(buffer);
    return DVX_OK;
}

DVX_API void DVX_GetErrorDesc(int code, char* buffer, unsigned size)
{
    // Size 0 must leave here, as size - 1 would wrap. With size 5 and a text of 20 characters, 4
    // characters and the terminator are written.
    if (buffer == nullptr || size == 0) return;
    const char* text = ErrorText(code);
    const std::size_t n = std::min<std::size_t>(std::strlen(text), size - 1);
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
}

DVX_API int DVX_SetMode(int mode)
{
    // Any value other than DVX_MODE_RAW turns raw mode off and returns 0. No handle is taken, so
    // the setting belongs to no single connection.
    SetRawMode(mode == DVX_MODE_RAW);
    return mode == DVX_MODE_RAW ? 1 : 0;
}

}  // extern "C"
