/*
 * Moves whole elements between streams and memory, and finds the next plausible element after a
 * damaged one. ReadTagFromStream fetches the header and passes it to ReadTagAfterHeader, which
 * checks the claimed length before allocating and reading the rest. SeekElementInStream supplies
 * an acceptance rule to SeekProbedElementInStream; on success the stream stands at the element's
 * first byte, ready for ReadTagFromStream. The functions that read, write or seek elements turn
 * exceptions into null, 0 or false, whereas ReadStreamExactly and ReadStreamAt let them through to
 * the caller.
 */
#include "core/tags/TagStream.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Stream counts are ints; elements may be longer, so they move in pieces.
constexpr std::uint32_t kChunk = 1u << 30;

// A length of 0xC0000000 goes out as three pieces. After a failure the pieces already taken stay
// in the stream.
bool WriteAll(TStream* stream, const byte* src, std::uint32_t count)
{
    while (count > 0) {
        const int piece = int(count < kChunk ? count : kChunk);
        if (stream->Write(src, piece) != piece) return false;
        src += piece;
        count -= std::uint32_t(piece);
    }
    return true;
}

}  // namespace

// On failure dest may be partly filled and the stream has moved on, so the caller must discard
// both. A count of 0 succeeds without touching the stream.
bool ReadStreamExactly(TStream* stream, byte* dest, std::uint32_t count)
{
    while (count > 0) {
        const int piece = int(count < kChunk ? count : kChunk);
        if (stream->Read(dest, piece) != piece) return false;
        dest += piece;
        count -= std::uint32_t(piece);
    }
    return true;
}

bool ReadStreamAt(TStream* stream, std::int64_t at, byte* dest, std::uint32_t count)
{
    return (stream->Position() == at || stream->Seek(at, soFromBeginning) == at) &&
           ReadStreamExactly(stream, dest, count);
}

bool BytesEqual(const void* a, const void* b, int n) { return n <= 0 || std::memcmp(a, b, std::size_t(n)) == 0; }

int ReadProjectSignature(TStream* stream)
{
    if (!stream) return 0;
    char signature[8];
    try {
        if (stream->Read(signature, 8) != 8) return 0;
    } catch (...) {
        return 0;
    }
    if (BytesEqual(signature, "BRAQ QM3", 8)) return 3;
    if (BytesEqual(signature, "BRAQ QM2", 8)) return 1;
    if (BytesEqual(signature, "BRAQ QM5", 8)) return 2;
    return 0;
}

byte* ReadTagFromStream(TStream* stream)
{
    if (!stream) return nullptr;
    byte header[TagHeaderSize];
    try {
        if (stream->Read(header, TagHeaderSize) != TagHeaderSize) return nullptr;
    } catch (...) {
        return nullptr;
    }
    return ReadTagAfterHeader(stream, header);
}

byte* ReadTagAfterHeader(TStream* stream, const byte* header)
{
    if (!stream || !header) return nullptr;
    // Declared outside the try so that the handler can release it; it is still null if the failure
    // came before the allocation.
    byte* buffer = nullptr;
    try {
        const std::uint32_t total = TagGetLength(header);
        // Must precede the subtraction: a length of 4 would wrap to a payload of nearly 4 GiB.
        if (total < std::uint32_t(TagHeaderSize)) return nullptr;
        const std::uint32_t payload = total - TagHeaderSize;
        // The length comes from outside: no allocation beyond what the
        // stream can still deliver.
        const std::int64_t remaining = stream->Remaining();
        if (remaining < 0 || std::int64_t(payload) > remaining || stream->Position() < 0) return nullptr;
        buffer = TagAllocBuffer(total);
        if (!buffer) return nullptr;
        std::memcpy(buffer, header, TagHeaderSize);
        if (!ReadStreamExactly(stream, buffer + TagHeaderSize, payload)) {
            TagFree(buffer);
            return nullptr;
        }
        return buffer;
    } catch (...) {
        TagFree(buffer);
        return nullptr;
    }
}

bool SeekProbedElementInStream(TStream* stream, std::int64_t from, std::uint32_t tag, int probe,
                               const TElementProbe& accept, const std::function<void()>& between)
{
    if (!stream) return false;
    constexpr int kLeast = TagHeaderSize + 4;  // the header and the first child's tag
    probe = std::max(probe, kLeast);
    // The next element usually starts soon after the damaged one: the first
    // piece is small and each further one twice as large, so a search costs
    // about what it passes over however often the load has to search.
    constexpr int kFirstPiece = 4 << 10;
    constexpr int kLargestPiece = 1 << 20;
    // The try also covers accept and between, so an exception from either ends the search with
    // false.
    try {
        const std::int64_t size = stream->Size();
        const std::int64_t start = from < 0 ? 0 : from;
        if (start + kLeast > size) {
            stream->Seek(0, soFromEnd);
            return false;
        }
        // Not cleared: every byte searched is read into it first.
        std::unique_ptr<byte[]> piece;
        std::size_t room = 0;
        int pieceSize = kFirstPiece;
        for (std::int64_t at = start; at + kLeast <= size;) {
            // Each piece overlaps the next by a probe, so no match is split;
            // the last one reaches the end of the stream.
            const int n = int(std::min<std::int64_t>(size - at, pieceSize + probe));
            if (room < std::size_t(n)) {
                piece.reset(new byte[std::size_t(n)]);
                room = std::size_t(n);
            }
            // A failed seek or short read leaves the loop and is reported like an exhausted
            // search, with the stream sent to its end.
            if (stream->Seek(at, soFromBeginning) != at || stream->Read(piece.get(), n) != n) break;
            const bool last = at + n == size;
            // Before the last piece, each start tried has a full probe behind it; in the last, 12
            // bytes are enough. With probe 12 and 5000 bytes from 0, the first piece reads 4108
            // and tries starts 0 to 4096; the second begins at 4097 and tries up to 4988.
            const int scan = last ? n - kLeast + 1 : n - probe + 1;
            for (int i = 0; i < scan; ++i) {
                const byte* p = piece.get() + i;
                // The tag is compared first, so accept runs only on matches. Its count shrinks
                // below probe near the end of the stream.
                if (TagLoadU32(p) != tag || !accept(p, std::min(probe, n - i), size - (at + i))) continue;
                // The read left the stream behind the whole piece, so it has to go back to the
                // match.
                stream->Seek(at + i, soFromBeginning);
                return true;
            }
            if (last) break;
            at += scan;
            pieceSize = std::min(2 * pieceSize, kLargestPiece);
            // Not reached after a match or the last piece, so a search that ends in its first
            // piece never calls it.
            if (between) between();
        }
        stream->Seek(0, soFromEnd);
    } catch (...) {
    }
    return false;
}

bool SeekElementInStream(TStream* stream, std::int64_t from, std::uint32_t tag, std::uint32_t firstChild,
                         const std::function<void()>& between)
{
    // A probe of 12 covers all the rule reads: tag, length and the first child's tag at byte 8.
    // The search guarantees that many bytes, so the count is ignored. An element starting exactly
    // at from can match too.
    return SeekProbedElementInStream(
        stream, from, tag, TagHeaderSize + 4,
        [firstChild](const byte* p, int, std::int64_t left) {
            const std::uint32_t length = TagGetLength(p);
            return TagLoadU32(p + TagHeaderSize) == firstChild && length >= std::uint32_t(TagHeaderSize + 4) &&
                   std::int64_t(length) <= left;
        },
        between);
}

std::uint32_t WriteTagToStream(TStream* stream, const byte* element)
{
    if (!stream || !element) return 0;
    // The count comes from the element's own header, so the buffer must really hold that many
    // bytes; nothing here can check it.
    const std::uint32_t total = TagGetLength(element);
    if (total < std::uint32_t(TagHeaderSize)) return 0;
    try {
        return WriteAll(stream, element, total) ? total : 0;
    } catch (...) {
        return 0;
    }
}
