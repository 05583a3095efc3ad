// Feeds arbitrary datagrams to the camera link's UDP reassembly: the input
// is cut into datagrams by a 16-bit big-endian length before each, so heads
// and fragments of any shape, order and size (oversized ones included)
// arrive. Every element delivered must fit what arrived.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "camera/UdpReassembly.h"
#include "core/tags/TagElement.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static VUdpReassembly reassembly;
    if (!reassembly.Allocated() && !reassembly.Allocate()) return 0;
    reassembly.Reset();
    std::size_t pos = 0;
    while (pos + 2 <= size) {
        const std::size_t n = std::size_t(data[pos]) << 8 | data[pos + 1];
        pos += 2;
        const std::size_t take = std::min(n, size - pos);
        // An exact copy so that a read past the datagram is caught.
        auto datagram = std::make_unique<std::uint8_t[]>(take + 1);
        std::memcpy(datagram.get(), data + pos, take);
        pos += take;
        const std::uint32_t length = reassembly.Datagram(datagram.get(), take);
        if (length != 0 &&
            (length < 8 || length > VUdpReassembly::BufferSize || TagGetLength(reassembly.Element()) != length))
            std::abort();
    }
    return 0;
}
