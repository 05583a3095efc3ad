/*
 * Runs the receiving side of a connection on its own thread: it announces the start, waits for the
 * link, then reads the transport in a loop and posts messages and progress to the window. One read
 * can complete several messages, which are delivered before the next read. An end other than a
 * stop is posted as an error code, and each end is recorded in context.start for whoever waits
 * there.
 */
#include "dalvex/Worker.h"

#include <algorithm>

#include "dalvex/Errors.h"
#include "dalvex/Framing.h"
#include "dalvex/Mode.h"
#include "platform/base/Clock.h"

namespace dalvex {

namespace {

void PostStatus(const DeviceContext& context, int code, int percent)
{
    context.window.post(context.window.target, context.statusMessage, std::uintptr_t(code), percent);
}

// Receives and delivers until the link ends; returns why it ended.
int ReceiveAndDeliver(DeviceContext& context)
{
    Transport& transport = *context.transport;
    MessageReceiver receiver(context.receiveBuffer.get(), kReceiveBufferSize, RawMode());
    // The body being received: since when it is watched (its start or the
    // last progress post), and whether progress has been posted for it.
    bool inBody = false;
    bool reported = false;
    std::uint32_t mark = 0;

    for (;;) {
        // Asked for on each pass, so a change of mode reaches a running link.
        receiver.SetRawMode(RawMode());
        const std::size_t room = receiver.ReadRoom(transport.ReadSize(), transport.ExactReads());
        std::size_t count = 0;
        int rc = transport.Read(receiver.ReadPosition(), room, &count);
        if (rc == kStopRequested) return rc;
        if (rc != DVX_OK) {
            if (reported) {
                PostStatus(context, 0, 100);
                PostStatus(context, 0, 0);
            }
            return rc;
        }
        count = std::min(count, room);
        rc = receiver.Received(count);
        const std::uint32_t now = GetTickCount();

        // inBody still tells the state before this read, so a body that has just begun is not
        // reported yet. The unsigned difference stays right when the tick wraps. With 3000000 of
        // 8000000 bytes in, 37 is posted.
        if (inBody && count > 0 && now - mark > kProgressIntervalMs) {
            const std::size_t total = receiver.Total();
            const std::size_t fill = std::min(receiver.Fill(), total);
            PostStatus(context, 0, int(fill * 100 / total));
            mark = now;
            reported = true;
        }

        // rc comes from Received() first and from Next() afterwards, until kNothingYet ends the
        // loop.
        for (;;) {
            if (!inBody && receiver.InBody()) {
                inBody = true;
                reported = false;
                mark = now;
            }
            if (rc == kNothingYet) break;
            // The message is in, or has failed.
            const bool ending = reported;
            inBody = false;
            reported = false;
            // Progress once posted is closed with 100 and then 0, also when the message failed; a
            // message without progress posts neither.
            if (ending) PostStatus(context, 0, 100);
            if (ending) PostStatus(context, 0, 0);
            if (rc != DVX_OK) return rc;
            const std::uint32_t length = receiver.MessageLength();
            const std::intptr_t lParam = receiver.RawMode() ? std::intptr_t(GetTickCount()) : std::intptr_t(length);
            if (int delivered = DeliverMessage(context.window, context.dataMessage, receiver.Message(), length, lParam))
                return delivered;
            rc = receiver.Next();
        }

        if (count == 0) {
            // Tested only after an empty read, so a slow body that keeps bringing bytes is not
            // ended here.
            if (inBody && now - mark > kStallMs) {
                if (reported) {
                    PostStatus(context, 0, 100);
                    PostStatus(context, 0, 0);
                }
                return DVX_ERR_TIMEOUT;
            }
            // The pause keeps reads that return at once from spinning.
            if (context.stop.Wait(kIdlePauseMs)) return kStopRequested;
        }
    }
}

void Announce(WorkerStart& start, bool ended, int exitCode)
{
    std::lock_guard guard(start.lock);
    if (ended) {
        start.ended = true;
        start.exitCode = exitCode;
    } else {
        start.started = true;
    }
    start.changed.notify_all();
}

}  // namespace

void WorkerThread(DeviceContext& context)
{
    // Without a buffer, a transport or a post function the thread ends with DVX_ERR_INTERNAL and
    // never announces a start.
    int state = context.receiveBuffer && context.transport && context.window.post ? DVX_OK : DVX_ERR_INTERNAL;
    if (state == DVX_OK) {
        Announce(context.start, false, 0);
        state = context.transport->AwaitConnected();
    }
    if (state != kStopRequested && context.window.post) {
        PostStatus(context, 0, 0);
        if (state == DVX_OK) state = ReceiveAndDeliver(context);
        if (state != kStopRequested) PostStatus(context, state, 0);
    }
    // Must stay last: whoever sees the end announced knows that this thread posts nothing more.
    Announce(context.start, true, state);
}

}  // namespace dalvex
