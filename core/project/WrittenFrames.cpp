#include "core/project/WrittenFrames.h"

#include <algorithm>
#include <map>
#include <string>
#include <string_view>

#include "core/project/RecordLoader.h"
#include "core/tags/TagStream.h"
#include "core/tags/Tags.h"

namespace {

// A frame's pixel leaf of any mode; the reference plane beside them is the
// same frame's.
bool IsPixelTag(std::uint32_t id)
{
    return id == Tag::FRAMEDATA || id == Tag::FRAMEDATA_N1P || id == Tag::FRAMEDATA_RAW;
}

// The bytes of a piece, read a window at a time; a place inside the window
// read last is not read again.
class PieceReader {
public:
    PieceReader(TStream* stream, std::int64_t end) : stream_(stream), end_(end) {}

    // The bytes from `at` on (at least a frame's head, where the piece
    // holds one), or null.
    const byte* At(std::int64_t at, std::int64_t& available)
    {
        const std::int64_t windowEnd = from_ + std::int64_t(bytes_.size());
        if (at < from_ || at >= windowEnd || (at + 2 * TagHeaderSize > windowEnd && windowEnd < end_)) {
            constexpr std::int64_t kWindow = 4 << 10;
            const std::int64_t n = std::min(kWindow, end_ - at);
            bytes_.resize(std::size_t(n));
            from_ = at;
            if (n <= 0 || !ReadStreamAt(stream_, at, bytes_.data(), std::uint32_t(n))) {
                bytes_.clear();
                return nullptr;
            }
        }
        available = from_ + std::int64_t(bytes_.size()) - at;
        return bytes_.data() + (at - from_);
    }

private:
    TStream* stream_;
    std::int64_t end_, from_ = 0;
    std::vector<byte> bytes_;
};

// Whether the bytes from `from` to `to` are elements of known tags that
// fill them: a container's parts under a pixel tag (a frame's info whose
// tag was hit), not pixels.
bool HoldsElements(TStream* stream, std::int64_t from, std::int64_t to)
{
    constexpr std::int64_t kLongest = 64 << 10;
    byte first[TagHeaderSize];
    // Pixels are told at their first bytes, read alone.
    if (to - from > kLongest || to - from < TagHeaderSize || !ReadStreamAt(stream, from, first, TagHeaderSize) ||
        !TagIsKnown(TagGetId(first)))
        return false;
    std::vector<byte> bytes(std::size_t(to - from));
    if (!ReadStreamAt(stream, from, bytes.data(), std::uint32_t(bytes.size()))) return false;
    std::size_t at = 0;
    while (bytes.size() - at >= std::size_t(TagHeaderSize)) {
        const std::uint32_t length = TagGetLength(&bytes[at]);
        if (!TagIsKnown(TagGetId(&bytes[at])) || length < std::uint32_t(TagHeaderSize) || length > bytes.size() - at)
            return false;
        at += length;
    }
    return at == bytes.size();
}

// The bytes from `room.first` to `room.second` that no element of a known
// tag covers: those the damage left of nothing.
std::int64_t BytesOfNoElement(TStream* stream, const VByteRange& room, const std::function<void()>& progress)
{
    PieceReader reader(stream, room.second);
    std::int64_t none = 0;
    for (std::int64_t at = room.first; at < room.second;) {
        std::int64_t available = 0;
        const byte* p = room.second - at >= TagHeaderSize ? reader.At(at, available) : nullptr;
        if (!p) return none + (room.second - at);
        if (progress) progress();
        std::int64_t i = 0;
        while (available - i >= TagHeaderSize && room.second - (at + i) >= TagHeaderSize) {
            const std::uint32_t id = TagGetId(p + i), length = TagGetLength(p + i);
            if (TagIsKnown(id) && TagIsContainer(id) && length >= std::uint32_t(TagHeaderSize)) {
                // Its parts are looked at.
                i += TagHeaderSize;
            } else if (TagIsKnown(id) && length >= std::uint32_t(TagHeaderSize) &&
                       std::int64_t(length) <= room.second - (at + i)) {
                i += length;
            } else {
                ++none;
                ++i;
            }
        }
        if (i == 0) return none + (room.second - at);
        at += i;
    }
    return none;
}

// Where the info of the frame that the FRAME header at `at`, whose stated
// end is `end`, heads ends by its length; 0 where the header heads none.
// A frame's parts, walked by their lengths, reach its info (a part put in
// before the info leaves it a frame; another container whose tag damage
// made a FRAME's, or a frame's info made one, holds none).
std::int64_t InfoEnd(TStream* stream, std::int64_t at, std::int64_t end)
{
    constexpr int kParts = 16;
    byte header[TagHeaderSize];
    std::int64_t part = at + TagHeaderSize;
    for (int n = 0; n < kParts && end - part >= TagHeaderSize; ++n) {
        if (!ReadStreamAt(stream, part, header, TagHeaderSize)) return 0;
        const std::uint32_t id = TagGetId(header), length = TagGetLength(header);
        if (id == Tag::FRAMEINFO) return part + std::max<std::int64_t>(length, TagHeaderSize);
        if (!TagIsKnown(id) || id == Tag::FRAME || length < std::uint32_t(TagHeaderSize)) return 0;
        part += length;
    }
    return 0;
}

// Whether the last `n` bytes of the file at `tail` begin a frame's head
// that the file's end cut: its tag, and its info's where they reach.
bool CutHead(const byte* tail, std::size_t n)
{
    byte head[12] = {};
    TagStoreU32(head, Tag::FRAME);
    TagStoreU32(head + TagHeaderSize, Tag::FRAMEINFO);
    return n > 0 && n < std::size_t(2 * TagHeaderSize) && std::equal(tail, tail + std::min<std::size_t>(n, 4), head) &&
           (n <= std::size_t(TagHeaderSize) ||
            std::equal(tail + TagHeaderSize, tail + std::min<std::size_t>(n, 12), head + TagHeaderSize));
}

}  // namespace

VFramesWritten FramesWritten(TStream* stream, const std::vector<VByteRange>& pieces,
                             const std::function<void()>& progress)
{
    std::vector<VWrittenFrame> found;
    // The bytes from the end of a frame's pixels to what is found next,
    // inside a frames list, and the lengths the frames' heads state, by how
    // many state them.
    std::vector<VByteRange> rooms;
    std::map<std::uint32_t, int> spans;
    bool listed = false;
    for (const VByteRange& piece : pieces) {
        PieceReader reader(stream, piece.second);
        // Where the last head or pixel leaf found ends, where the last pixel
        // leaf does when nothing was found after it (else -1), and where the
        // last head's length says its frame ends: bytes inside that frame
        // are no room for another.
        // Pixels inside the info of the last head found are another
        // frame's put in there: frames do not nest. `listEnd`: where the
        // last list header found ends.
        std::int64_t passed = piece.first, leafEnd = -1, headEnd = 0, infoEnd = 0, listEnd = -1;
        for (std::int64_t at = piece.first; piece.second - at >= TagHeaderSize;) {
            std::int64_t available = 0;
            const byte* p = reader.At(at, available);
            if (!p) break;
            if (progress) progress();
            // Every tag looked for begins with its group, 0x01 or 0x81, and
            // 0x18, or is the list's: the search passes the other bytes at
            // once.
            std::int64_t i = 0;
            std::uint32_t length = 0;
            bool head = false, reference = false;
            for (; available - i >= TagHeaderSize; ++i) {
                if ((p[i] & 0x7F) != 0x01) continue;
                if (p[i + 1] == 0x10) {
                    const bool list =
                        TagGetId(p + i) == Tag::FRAMESLIST && TagGetLength(p + i) >= std::uint32_t(TagHeaderSize);
                    listed = listed || list;
                    if (list) listEnd = at + i + TagHeaderSize;
                    continue;
                }
                if (p[i + 1] != 0x18) continue;
                const std::uint32_t id = TagGetId(p + i);
                length = TagGetLength(p + i);
                // A pixel leaf that runs past the end of its frame, where
                // the next frame's head lies whole, has a damaged length: the
                // frames it would cover are frames of their own.
                if (IsPixelTag(id) && length > std::uint32_t(TagHeaderSize) &&
                    std::int64_t(length) <= piece.second - (at + i) &&
                    !HoldsElements(stream, at + i + TagHeaderSize, at + i + length) &&
                    !(at + i < headEnd && at + i + std::int64_t(length) > headEnd && FrameHeadAt(stream, headEnd)))
                    break;
                if (id == Tag::FRAME) {
                    const std::int64_t info = InfoEnd(stream, at + i, std::min(at + i + length, piece.second));
                    if (info > 0) {
                        head = true;
                        infoEnd = info;
                        break;
                    }
                }
                // The reference plane right after a frame's pixels is that
                // frame's.
                if (id == Tag::FRAMEDATA_REF && at + i == leafEnd && length >= std::uint32_t(TagHeaderSize) &&
                    std::int64_t(length) <= piece.second - leafEnd) {
                    reference = true;
                    break;
                }
            }
            if (available - i < TagHeaderSize) {
                // The last bytes may begin a header the next window holds.
                at += std::max<std::int64_t>(1, i);
                continue;
            }
            if (reference) {
                at = passed = leafEnd = leafEnd + std::int64_t(length);
                continue;
            }
            if (leafEnd >= 0 && listed && at + i > std::max(leafEnd, headEnd))
                rooms.push_back({std::max(leafEnd, headEnd), at + i});
            // A pixel leaf right where another's ends, or right after a
            // list's header, has no room for a head that damage took
            // before it: it was put in there, no frame of the list.
            found.push_back({at + i, head ? 0 : length,
                             listed && (head || (at + i >= infoEnd && at + i != leafEnd && at + i != listEnd))});
            if (head) {
                ++spans[length];
                headEnd = at + i + std::int64_t(length);
            }
            at += i + (head ? TagHeaderSize : std::int64_t(length));
            passed = at;
            leafEnd = head ? -1 : at;
        }
        // A frame's head that the file's end cut where the frames go on:
        // after a frame's pixels, or after the list's header.
        byte tail[3 * TagHeaderSize] = {};
        const std::int64_t from = std::max(passed, piece.second - std::int64_t(sizeof tail));
        bool cut = false;
        if (piece.second == stream->Size() && from < piece.second &&
            ReadStreamAt(stream, from, tail, std::uint32_t(piece.second - from)))
            for (std::int64_t q = from; q < piece.second && !cut; ++q) {
                const std::size_t k = std::size_t(q - from), n = std::size_t(piece.second - q);
                const bool listGoesOn = q == leafEnd || (k >= std::size_t(TagHeaderSize) &&
                                                         TagGetId(tail + k - TagHeaderSize) == Tag::FRAMESLIST);
                if (listGoesOn && CutHead(tail + k, n)) {
                    found.push_back({q, 0, listed});
                    cut = true;
                }
            }
        if (!cut && leafEnd >= 0 && listed && piece.second > std::max(leafEnd, headEnd))
            rooms.push_back({std::max(leafEnd, headEnd), piece.second});
    }
    // A pixel leaf is the frame of the last head before it that has none
    // yet: a frame put in among another's parts takes its own.
    VFramesWritten written;
    std::vector<VWrittenFrame>& frames = written.Frames;
    std::vector<std::size_t> open;
    for (std::size_t k = 0; k < found.size(); ++k) {
        if (found[k].Length == 0) {
            open.push_back(k);
            continue;
        }
        if (!open.empty()) open.pop_back();
        frames.push_back(found[k]);
    }
    for (std::size_t k : open) frames.push_back(found[k]);
    // Frames that damage wiped out, head and pixels: the bytes between two
    // frames that are no element, as many frames as they hold room for
    // (give or take the few bytes by which frames differ).
    std::uint32_t span = 0;
    int most = 0;
    for (const auto& [length, count] : spans)
        if (count > most) {
            most = count;
            span = length;
        }
    if (span > 0)
        for (const VByteRange& room : rooms)
            written.Wiped += (BytesOfNoElement(stream, room, progress) + span / 8) / span;
    return written;
}

namespace {

// The pixels' bytes are taken a piece at a time, the same pieces from the
// file and from a frame, so that no frame's worth of them is held twice.
constexpr std::size_t kHashPiece = 1 << 20;

std::uint64_t Combined(std::uint64_t key, const std::string& piece)
{
    return (key ^ std::hash<std::string_view>()(piece)) * 0x9E3779B97F4A7C15ull;
}

}  // namespace

std::uint64_t PixelsKey(TStream* stream, const VWrittenFrame& frame)
{
    if (frame.Length <= std::uint32_t(TagHeaderSize)) return 0;
    std::uint64_t key = 0;
    std::string piece;
    for (std::int64_t at = frame.At + TagHeaderSize, end = frame.At + frame.Length; at < end;
         at += std::int64_t(piece.size())) {
        piece.resize(std::size_t(std::min<std::int64_t>(end - at, std::int64_t(kHashPiece))));
        if (!ReadStreamAt(stream, at, reinterpret_cast<byte*>(piece.data()), std::uint32_t(piece.size()))) return 0;
        key = Combined(key, piece);
    }
    return key;
}

std::uint64_t PixelsKey(const VFrame& frame)
{
    std::uint64_t key = 0;
    std::string piece;
    piece.reserve(std::min(kHashPiece, 2 * frame.Samples.size()));
    for (const std::uint16_t v : frame.Samples) {
        piece += char(v >> 8);
        piece += char(v & 0xFF);
        if (piece.size() == kHashPiece) {
            key = Combined(key, piece);
            piece.clear();
        }
    }
    return piece.empty() ? key : Combined(key, piece);
}
