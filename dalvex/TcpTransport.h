#pragma once
// TCP link: an IPv4 stream socket, non-blocking from the start. Opening only
// starts the connect; the worker learns its outcome in AwaitConnected.
#include <cstdint>
#include <memory>

#include "dalvex/StopSignal.h"
#include "dalvex/Transport.h"

namespace dalvex {

// Starts a connect to address (first octet first) and port (host order).
// Returns 0 and the transport, DVX_ERR_INVALID_ARGUMENT for a port outside
// 0..65535 (which would otherwise wrap to another port), or DVX_ERR_NETWORK
// when no socket can be had or the connect cannot even start. A connect that the system refuses
// at once (refused, unreachable) still opens: its outcome reaches the caller
// from the worker like that of any other connect.
int TcpOpen(const StopSignal& stop, const std::uint8_t address[4], int port, std::unique_ptr<Transport>* transport);

// Result code for the error of a completed connect (an errno value).
int TcpConnectResult(int error);

}  // namespace dalvex
