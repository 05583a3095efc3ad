#pragma once
// The UDP side of the camera link: the camera sends each element as a head
// datagram and a number of equal-sized fragments (big-endian fields):
//   head:     type 1 (2 bytes), sequence (2), unused (2), fragment count (2),
//             fragment size (2), unused (2), first part of the element;
//   fragment: type 2 (2), sequence = head's + 1 + index mod 65536 (2),
//             unused (4), fragment-size bytes of the element.
// The element is the head's part and the fragments in index order, cut to
// the length its own header gives.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/Types.h"

class VUdpReassembly {
public:
    // Room for the element being reassembled, and the longest datagram.
    static constexpr std::uint32_t BufferSize = 10485760;
    static constexpr std::uint32_t DatagramSize = 10240;

    bool Allocate();
    void Free();
    bool Allocated() const { return buffer_ != nullptr; }
    // Abandons an unfinished element.
    void Reset() { reassembling_ = false; }
    bool Reassembling() const { return reassembling_; }

    // One datagram of n bytes. Gives the element's length when this datagram
    // completed one (its bytes are at Element() until the next datagram),
    // else 0. A datagram that does not fit the protocol is dropped: one
    // longer than DatagramSize, a head shorter than 12 bytes or announcing
    // more than the buffer holds, a fragment shorter than its size, out of
    // order beyond the count or before any head. A repeated fragment counts
    // once; an element whose length disagrees with what arrived is dropped.
    std::uint32_t Datagram(const byte* d, std::size_t n);
    const byte* Element() const { return buffer_.get(); }

private:
    std::unique_ptr<byte[]> buffer_;
    bool reassembling_ = false;
    std::uint16_t baseSequence_ = 0;
    std::uint32_t fragmentCount_ = 0;
    std::uint32_t fragmentSize_ = 0;
    std::uint32_t fragmentsReceived_ = 0;
    std::uint32_t headLength_ = 0;
    std::vector<bool> received_;
};
