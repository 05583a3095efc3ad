/*
 * Builds a sequence file by appending. StartSequenceFile writes the marker first, then each append
 * opens the file again, seeks to its end and adds one element followed by eight bytes holding two
 * floats. AppendSequenceSettings turns a trimmed record into such an element and passes it on with
 * FLT_MAX for both values. No stream stays open between calls.
 */
#include "camera/SequenceFile.h"

#include <cfloat>
#include <cstring>
#include <new>
#include <vector>

#include "core/records/QuirnRecord.h"

#include "core/tags/TagElement.h"
#include "platform/base/Exception.h"
#include "platform/base/Files.h"
#include "platform/base/Stream.h"

namespace {

// Shifts the bits out low byte first, so the file is the same on any host: 1.0f, 0x3F800000,
// becomes 00 00 80 3F.
void PutFloatLE(byte* out, float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    for (int i = 0; i < 4; ++i) out[i] = byte(bits >> (8 * i));
}

bool WriteAll(TStream& stream, const void* data, std::uint32_t count)
{
    return stream.Write(data, int(count)) == int(count);
}

}  // namespace

bool StartSequenceFile(const std::string& name)
{
    if (name.empty()) return false;
    try {
        TFileStream file(name, fmOpenWrite);
        return WriteAll(file, SequenceFileMarker, sizeof SequenceFileMarker);
    } catch (const Exception&) {
        return false;
    }
}

bool AppendSequenceElement(const std::string& name, const byte* element, float externalA, float externalB)
{
    if (!element || name.empty()) return false;
    const std::uint32_t length = TagGetLength(element);
    if (length < 8 || length > SequenceMaxElement) return false;
    try {
        TFileStream file(name, fmOpenWrite);
        file.Seek(0, soFromEnd);
        byte values[8];
        PutFloatLE(values, externalA);
        PutFloatLE(values + 4, externalB);
        return WriteAll(file, element, length) && WriteAll(file, values, sizeof values);
    } catch (const Exception&) {
        return false;
    }
}

bool AppendSequenceSettings(const std::string& name, const VQuirnRecord& live)
{
    try {
        // Frames and the first area are removed from this copy, as live must keep its own.
        VQuirnRecord settings(live);
        settings.Frames.Clear();
        if (settings.Areas.Count > 0) settings.Areas.Delete(0);
        std::vector<byte> element(std::size_t(settings.GetTagSize()));
        // The size test comes first, so MakeTag is not called for an empty buffer.
        if (element.empty() || settings.MakeTag(element.data(), int(element.size())) != int(element.size()))
            return false;
        return AppendSequenceElement(name, element.data(), FLT_MAX, FLT_MAX);
    } catch (const std::bad_alloc&) {
        return false;
    }
}
