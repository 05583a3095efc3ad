/*
 * Rebuilds a frame list from a recorded sequence in one pass over the stream. Each round takes an
 * 8-byte tag header, the rest of the element its length announces, then 8 bytes of sensor values,
 * and adds the frame. Frames added before a failure stay in the list.
 */
#include "core/records/SequenceFrames.h"

#include <cstring>
#include <new>
#include <vector>

#include "core/records/FramesList.h"
#include "core/tags/TagElement.h"
#include "platform/base/Exception.h"
#include "platform/base/Stream.h"

namespace {

constexpr float kExternalLow = -32.0f, kExternalHigh = 1800.0f;

// Assembles the bits byte by byte, so the host's byte order plays no part: 00 00 80 3F gives
// 0x3F800000, which is 1.0.
float GetFloatLE(const byte* in)
{
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= std::uint32_t(in[i]) << (8 * i);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

}  // namespace

bool ReadSequenceFrames(TStream& stream, bool keepExternal, VFramesList& frames, const SequenceReadStep& step)
{
    try {
        const std::int64_t size = stream.Size();
        stream.SetPosition(0);
        byte marker[sizeof SequenceFileMarker];
        // The marker is not compared: a file of this program's own making.
        if (stream.Read(marker, sizeof marker) != int(sizeof marker)) return false;
        std::vector<byte> element;
        while (stream.Position() < size) {
            byte header[8];
            if (stream.Read(header, 8) != 8) return false;
            const std::uint32_t length = TagGetLength(header);
            const std::int64_t rest = size - stream.Position();
            // The length includes the header, so a value below 8 would wrap in the subtractions
            // below.
            if (length < 8 || length > SequenceMaxElement || std::int64_t(length) - 8 > rest) return false;
            element.resize(length);
            std::memcpy(element.data(), header, 8);
            if (stream.Read(element.data() + 8, int(length - 8)) != int(length - 8)) return false;
            byte values[8];
            if (stream.Read(values, 8) != 8) return false;
            if (step) step(stream.Position(), size);
            VFrame frame;
            // The sensor values are already consumed, so skipping leaves the stream at the next
            // header.
            if (!frame.ReadTag(element.data())) continue;
            if (keepExternal) {
                const float a = GetFloatLE(values), b = GetFloatLE(values + 4);
                // FLT_MAX and NaN fail this test, which leaves the frame's own value.
                if (a >= kExternalLow && a <= kExternalHigh) frame.TExtA = a;
                if (b >= kExternalLow && b <= kExternalHigh) frame.TExtB = b;
            }
            if (frames.Add(frame) < 0) return false;
        }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const Exception&) {
        return false;
    }
}
