/*
 * Maps a result code to a fixed English text through one switch. The texts are string literals, so
 * the pointer stays valid for the whole run and must not be freed. kNothingYet and kStopRequested
 * have no case and come out as "Unknown error".
 */
#include "dalvex/Errors.h"

namespace dalvex {

const char* ErrorText(int code)
{
    switch (code) {
    case DVX_OK: return "OK";
    case DVX_ERR_INVALID_ARGUMENT: return "Invalid argument";
    case DVX_ERR_INVALID_HANDLE: return "Invalid device handle";
    case DVX_ERR_DEVICE_OPEN: return "Device open error";
    case DVX_ERR_NO_RESOURCES: return "Out of system resources";
    case DVX_ERR_INVALID_BUFFER: return "Invalid buffer";
    case DVX_ERR_TIMEOUT: return "Communication timeout";
    case DVX_ERR_CHECKSUM: return "Checksum error";
    case DVX_ERR_NETWORK: return "Network error";
    case DVX_ERR_NETWORK_UNREACHABLE: return "Network unreachable";
    case DVX_ERR_DEVICE_NOT_FOUND: return "Device not found";
    case DVX_ERR_CONNECTION_LOST: return "Connection lost";
    case DVX_ERR_INTERNAL: return "Internal error";
    default: return "Unknown error";
    }
}

}  // namespace dalvex
