/*
 * Rebuilds one element at a time from datagrams. A head fixes the fragment count, size and base
 * sequence and stores its own bytes at the front of the buffer; each fragment is then copied
 * straight to the place its index gives. The fragment with the last index ends the reassembly,
 * whether the element is whole or not.
 */
#include "camera/UdpReassembly.h"

#include <cstring>
#include <new>

#include "core/tags/TagElement.h"

namespace {
constexpr std::size_t kHeadSize = 12;
constexpr std::size_t kFragmentHeadSize = 8;
constexpr std::uint32_t kElementHeader = TagHeaderSize;
}  // namespace

bool VUdpReassembly::Allocate()
{
    buffer_.reset(new (std::nothrow) byte[BufferSize]);
    reassembling_ = false;
    return buffer_ != nullptr;
}

void VUdpReassembly::Free()
{
    buffer_.reset();
    reassembling_ = false;
}

std::uint32_t VUdpReassembly::Datagram(const byte* d, std::size_t n)
{
    if (!buffer_ || !d || n < 4 || n > DatagramSize) return 0;
    const std::uint16_t type = TagLoadU16(d);
    const std::uint16_t sequence = TagLoadU16(d + 2);
    if (type == 1) {
        // A new head always restarts, abandoning an unfinished element.
        reassembling_ = false;
        if (n < kHeadSize) return 0;
        const std::uint32_t count = TagLoadU16(d + 6);
        const std::uint32_t size = TagLoadU16(d + 8);
        const std::uint32_t head = std::uint32_t(n - kHeadSize);
        if (size > DatagramSize - kFragmentHeadSize) return 0;
        // Checked once here so that every later fragment copy stays inside the buffer: 1024
        // fragments of 10232 bytes fit, 1025 do not.
        if (std::uint64_t(head) + std::uint64_t(count) * size > BufferSize) return 0;
        std::memcpy(buffer_.get(), d + kHeadSize, head);
        baseSequence_ = std::uint16_t(sequence + 1);
        fragmentCount_ = count;
        fragmentSize_ = size;
        fragmentsReceived_ = 0;
        headLength_ = head;
        received_.assign(count, false);
        // Only the last fragment completes an element, so a head without
        // fragments starts nothing.
        reassembling_ = count != 0;
        return 0;
    } else if (type == 2 && reassembling_) {
        // The 16-bit cast carries the index over the wrap: after a head numbered 65534 the base is
        // 65535, and sequence 1 gives index 2.
        const std::uint32_t index = std::uint16_t(sequence - baseSequence_);
        if (index >= fragmentCount_ || n < kFragmentHeadSize + fragmentSize_) {
            reassembling_ = false;
            return 0;
        }
        std::memcpy(buffer_.get() + headLength_ + std::size_t(index) * fragmentSize_, d + kFragmentHeadSize,
                    fragmentSize_);
        // A repeat overwrites the same bytes but must not raise the count, or it could hide a
        // missing fragment.
        if (!received_[index]) {
            received_[index] = true;
            ++fragmentsReceived_;
        }
        if (index + 1 != fragmentCount_) return 0;
    } else {
        return 0;
    }
    // The last index arrived: the element is complete or dropped.
    reassembling_ = false;
    // Earlier fragments may come in any order, but one still missing when the last index arrives
    // loses the element.
    if (fragmentsReceived_ != fragmentCount_) return 0;
    const std::uint32_t have = headLength_ + fragmentCount_ * fragmentSize_;
    if (have < kElementHeader) return 0;
    const std::uint32_t length = TagGetLength(buffer_.get());
    if (length < kElementHeader || length > have) return 0;
    return length;
}
