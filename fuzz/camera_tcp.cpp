// Feeds arbitrary bytes to the camera link's TCP stream as the socket
// reads deliver them (in reads of varying size, never more than the room
// made), taking every complete element as the receive path does and
// checking each against its own length.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "camera/TcpStream.h"
#include "core/tags/TagElement.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static VTcpStream stream;
    if (!stream.Allocated() && !stream.Allocate()) return 0;
    stream.Reset();
    if (size < 1) return 0;
    const std::size_t maxRead = 1 + data[0] % 200;
    ++data;
    --size;
    std::size_t pos = 0, step = 0;
    while (pos < size) {
        const std::size_t n =
            stream.Reserve(std::uint32_t(std::min<std::size_t>(size - pos, 1 + (maxRead * (step++ % 5 + 1)) % 257)));
        if (n == 0) std::abort();  // every complete element was taken, so room is made
        std::memcpy(stream.Space(), data + pos, n);
        stream.Added(std::uint32_t(n));
        pos += n;
        const byte* element;
        std::uint32_t length;
        VTcpStream::Next next;
        while ((next = stream.Peek(&element, &length)) == VTcpStream::Next::Element) {
            if (TagGetLength(element) != length || length < 8 || length > stream.Count()) std::abort();
            stream.Consume(length);
        }
        if (next == VTcpStream::Next::BadLength) break;
    }
    return 0;
}
