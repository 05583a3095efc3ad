/* dalvex: carries byte streams between a host program and camera modules
 * over USB, a serial line or TCP. Plain C interface; every function returns
 * 0 on success or one of the DVX_ERR_ codes below (except DVX_GetErrorDesc).
 * All multi-byte numbers on the wire are big-endian. */
#ifndef DALVEX_DALVEX_H
#define DALVEX_DALVEX_H

#include <stdint.h>

#ifdef __cplusplus
#include <cstddef>
extern "C" {
#else
#include <stddef.h>
#endif

#define DVX_API __attribute__((visibility("default")))

/* Results. */
#define DVX_OK 0
#define DVX_ERR_INVALID_ARGUMENT 110
#define DVX_ERR_INVALID_HANDLE 120
#define DVX_ERR_DEVICE_OPEN 150
#define DVX_ERR_NO_RESOURCES 210
#define DVX_ERR_INVALID_BUFFER 310
#define DVX_ERR_TIMEOUT 850
#define DVX_ERR_CHECKSUM 860
#define DVX_ERR_NETWORK 910
#define DVX_ERR_NETWORK_UNREACHABLE 920
#define DVX_ERR_DEVICE_NOT_FOUND 950
#define DVX_ERR_CONNECTION_LOST 990
#define DVX_ERR_INTERNAL 2000

/* Transport types of ConnectParams.type. */
#define DVX_TRANSPORT_USB 0
#define DVX_TRANSPORT_SERIAL 1
#define DVX_TRANSPORT_TCP 2

/* Modes of DVX_SetMode. */
#define DVX_MODE_FRAMED 0
#define DVX_MODE_RAW 1

/* Room DVX_GetDeviceName needs (path of at most 259 characters and a zero). */
#define DVX_DEVICE_NAME_SIZE 260
/* Longest message a connection can receive, head and trailer included. */
#define DVX_RECEIVE_BUFFER_SIZE 8388608

/* What DVX_Connect needs to open a link; fields the type does not use are
 * ignored. 24 bytes, native byte order. */
typedef struct ConnectParams {
    int32_t type;         /* DVX_TRANSPORT_USB, _SERIAL or _TCP */
    int32_t usbIndex;     /* USB: index in enumeration order, from 0 */
    int32_t comPort;      /* serial: port number n of "COMn" */
    int32_t baudRate;     /* serial: baud rate */
    uint8_t ipAddress[4]; /* TCP: IPv4 address, first octet first */
    int32_t tcpPort;      /* TCP: port number in host order */
} ConnectParams;

#ifdef __cplusplus
static_assert(sizeof(ConnectParams) == 24, "ConnectParams is a fixed 24-byte record");
static_assert(offsetof(ConnectParams, ipAddress) == 16 && offsetof(ConnectParams, tcpPort) == 20,
              "ConnectParams field offsets");
#else
_Static_assert(sizeof(ConnectParams) == 24, "ConnectParams is a fixed 24-byte record");
_Static_assert(offsetof(ConnectParams, ipAddress) == 16 && offsetof(ConnectParams, tcpPort) == 20,
               "ConnectParams field offsets");
#endif

/* Where a connection reports to. The library calls post from its worker
 * thread, so post must be thread-safe, must never block and must not call
 * into the library (queue the message for the owner's thread and return); it
 * returns non-zero when the message was queued. DVX_Connect copies this
 * record. Nothing is posted once DVX_Disconnect has returned.
 *
 * Messages:
 *   statusMessage, wParam 0, lParam 0: the link runs (TCP: the connect has
 *     completed), or a reception that reported progress has ended;
 *   statusMessage, wParam 0, lParam 1..100: percent of a long message received;
 *   statusMessage, wParam = error code, lParam 0: the link has ended and must
 *     be closed with DVX_Disconnect;
 *   dataMessage, wParam = pointer to a new buffer holding one message,
 *     lParam = framed mode: its length; raw mode: the millisecond tick at
 *     delivery. The receiver owns the buffer and frees it with DVX_Free. */
typedef struct DvxWindow {
    int (*post)(void* target, uint32_t message, uintptr_t wParam, intptr_t lParam);
    void* target;
} DvxWindow;

/* Connection handle, opaque to callers. */
typedef struct DeviceContext DeviceContext;

/* Where the library finds its devices:
 *   USB: camera modules are devices with product id 0x3630 or 0x3731 that
 *     have a vendor-specific interface with a bulk IN and a bulk OUT
 *     endpoint; the environment variable QUIRN_USB_VENDOR_ID (hex) limits
 *     them to one vendor. Device names hold "&pid_" and the product id in
 *     four hex digits. A machine without USB has no devices.
 *   Serial: "COMn" is the device the environment variable QUIRN_COMn names,
 *     else the path the program set for it, else the n-th serial port of the
 *     machine in name order.
 *   TCP: IPv4 only. */

/* Exports in their fixed order. */
DVX_API int DVX_GetVersion(int* major, int* minor, int* release, int* build);
DVX_API int DVX_GetNumDevices(int* count);
DVX_API int DVX_GetDeviceName(char* buffer, int index);
DVX_API int DVX_Connect(DeviceContext** handle, const ConnectParams* params, const DvxWindow* window,
                        uint32_t dataMessage, uint32_t statusMessage);
DVX_API int DVX_Disconnect(DeviceContext** handle);
DVX_API int DVX_SendRawData(DeviceContext* handle, const void* data, int length);
DVX_API int DVX_SendData(DeviceContext* handle, const void* data, unsigned length);
DVX_API int DVX_Free(void* buffer);
DVX_API void DVX_GetErrorDesc(int code, char* buffer, unsigned size);
DVX_API int DVX_SetMode(int mode);

#ifdef __cplusplus
}
#endif

#endif
