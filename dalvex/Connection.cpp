/*
 * Opens and closes one connection. Opening readies the stop signal, opens the chosen transport,
 * starts the worker thread and waits for its handshake, dropping the transport again when a later
 * step fails. Closing requests the stop, joins the worker and then drops the transport, in that
 * order because the worker may still be using it.
 */
#include "dalvex/Connection.h"

#include <exception>
#include <functional>

#include "dalvex/SerialTransport.h"
#include "dalvex/TcpTransport.h"
#include "dalvex/UsbTransport.h"
#include "dalvex/Worker.h"

namespace dalvex {

namespace {

int OpenTransport(DeviceContext& context, const ConnectParams& params)
{
    switch (params.type) {
    case DVX_TRANSPORT_USB: return UsbOpen(context.stop, params.usbIndex, &context.transport);
    case DVX_TRANSPORT_SERIAL: return ComOpen(context.stop, params.comPort, params.baudRate, &context.transport);
    case DVX_TRANSPORT_TCP: return TcpOpen(context.stop, params.ipAddress, params.tcpPort, &context.transport);
    default: return DVX_ERR_INVALID_ARGUMENT;
    }
}

void StopWorker(DeviceContext& context)
{
    // The request must come first, since the worker's waits end on it and a join before it could
    // block for good. A thread that never started is not joinable and is skipped.
    context.stop.Request();
    if (context.worker.joinable()) context.worker.join();
}

}  // namespace

int OpenConnection(DeviceContext& context, const ConnectParams& params)
{
    if (!context.stop.Open()) return DVX_ERR_NO_RESOURCES;
    if (int rc = OpenTransport(context, params)) {
        context.transport.reset();
        return rc;
    }
    try {
        context.worker = std::thread(WorkerThread, std::ref(context));
    } catch (const std::exception&) {
        context.transport.reset();
        return DVX_ERR_NO_RESOURCES;
    }
    // Returns once the worker runs; a worker that ends before that gives
    // its exit code.
    int rc = DVX_OK;
    {
        // The predicate is tested under the lock before sleeping, so a worker that reports early
        // is not missed. The scope gives the lock up before StopWorker joins.
        std::unique_lock lock(context.start.lock);
        context.start.changed.wait(lock, [&] { return context.start.started || context.start.ended; });
        if (!context.start.started) rc = context.start.exitCode;
    }
    if (rc != DVX_OK) {
        StopWorker(context);
        context.transport.reset();
    }
    return rc;
}

void CloseConnection(DeviceContext& context)
{
    StopWorker(context);
    context.transport.reset();
}

}  // namespace dalvex
