#include "core/tags/TagStream.h"

#include <cstring>

namespace {

// Stream counts are ints; elements may be longer, so they move in pieces.
constexpr std::uint32_t kChunk = 1u << 30;

bool ReadAll(TStream* stream, byte* dest, std::uint32_t count)
{
    while (count > 0) {
        const int piece = int(count < kChunk ? count : kChunk);
        if (stream->Read(dest, piece) != piece)
            return false;
        dest += piece;
        count -= std::uint32_t(piece);
    }
    return true;
}

bool WriteAll(TStream* stream, const byte* src, std::uint32_t count)
{
    while (count > 0) {
        const int piece = int(count < kChunk ? count : kChunk);
        if (stream->Write(src, piece) != piece)
            return false;
        src += piece;
        count -= std::uint32_t(piece);
    }
    return true;
}

} // namespace

bool BytesEqual(const void* a, const void* b, int n)
{
    return n <= 0 || std::memcmp(a, b, std::size_t(n)) == 0;
}

int ReadProjectSignature(TStream* stream)
{
    if (!stream)
        return 0;
    char signature[8];
    try {
        if (stream->Read(signature, 8) != 8)
            return 0;
    } catch (...) {
        return 0;
    }
    if (BytesEqual(signature, "BRAQ QM3", 8))
        return 3;
    if (BytesEqual(signature, "BRAQ QM2", 8))
        return 1;
    if (BytesEqual(signature, "BRAQ QM5", 8))
        return 2;
    return 0;
}

byte* ReadTagFromStream(TStream* stream)
{
    if (!stream)
        return nullptr;
    byte* buffer = nullptr;
    try {
        byte header[TagHeaderSize];
        if (stream->Read(header, TagHeaderSize) != TagHeaderSize)
            return nullptr;
        const std::uint32_t total = TagGetLength(header);
        if (total < std::uint32_t(TagHeaderSize))
            return nullptr;
        const std::uint32_t payload = total - TagHeaderSize;
        // The length comes from outside: no allocation beyond what the
        // stream can still deliver.
        const std::int64_t remaining = stream->Remaining();
        if (remaining < 0 || std::int64_t(payload) > remaining || stream->Position() < 0)
            return nullptr;
        buffer = TagAllocBuffer(total);
        if (!buffer)
            return nullptr;
        std::memcpy(buffer, header, TagHeaderSize);
        if (!ReadAll(stream, buffer + TagHeaderSize, payload)) {
            TagFree(buffer);
            return nullptr;
        }
        return buffer;
    } catch (...) {
        TagFree(buffer);
        return nullptr;
    }
}

std::uint32_t WriteTagToStream(TStream* stream, const byte* element)
{
    if (!stream || !element)
        return 0;
    const std::uint32_t total = TagGetLength(element);
    if (total < std::uint32_t(TagHeaderSize))
        return 0;
    try {
        return WriteAll(stream, element, total) ? total : 0;
    } catch (...) {
        return 0;
    }
}
