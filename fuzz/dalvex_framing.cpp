// Feeds arbitrary bytes to the dalvex message receiver in both modes, cut
// into reads of varying sizes, with a receive buffer of exactly the chosen
// size so that any access past it is caught.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "dalvex/Errors.h"
#include "dalvex/Framing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3) return 0;
    const bool raw = data[0] & 1;
    const bool exact = data[0] & 2;
    const std::size_t maxRead = 1 + data[1] % 64;
    const std::size_t capacity = 16 + std::size_t(data[2]) * 8;
    data += 3;
    size -= 3;

    auto buffer = std::make_unique<std::uint8_t[]>(capacity);
    dalvex::MessageReceiver rx(buffer.get(), capacity, raw);
    std::size_t pos = 0;
    std::size_t step = 0;
    while (pos < size) {
        // Vary the read size so heads and bodies split in many ways.
        std::size_t room = rx.ReadRoom(1 + (maxRead * (step++ % 7 + 1)) % 97, exact);
        if (room == 0) break;
        room = std::min(room, size - pos);
        std::memcpy(rx.ReadPosition(), data + pos, room);
        pos += room;
        int rc = rx.Received(room);
        while (rc == 0) {
            const std::uint8_t* message = rx.Message();
            const std::uint32_t length = rx.MessageLength();
            // The message must lie inside the buffer.
            if (message < buffer.get() || message + length > buffer.get() + capacity) __builtin_trap();
            volatile std::uint8_t sink = 0;
            for (std::uint32_t i = 0; i < length; ++i) sink = sink + message[i];
            rc = rx.Next();
        }
        if (rc != dalvex::kNothingYet) break;
    }
    return 0;
}
