#include "core/records/FramesList.h"

#include <algorithm>
#include <climits>
#include <new>

#include "core/tags/LoadReport.h"
#include "core/tags/TagElement.h"
#include "core/tags/TagWriter.h"
#include "core/tags/Tags.h"
#include "platform/base/Exception.h"

namespace {

std::vector<std::unique_ptr<VFrame>> CopyFrames(const std::vector<std::unique_ptr<VFrame>>& frames)
{
    std::vector<std::unique_ptr<VFrame>> copy;
    copy.reserve(frames.size());
    for (const auto& frame : frames) copy.push_back(std::make_unique<VFrame>(*frame));
    return copy;
}

}  // namespace

VFramesList::VFramesList(const VFramesList& other)
    : VTagObject(other), frames_(CopyFrames(other.frames_)), current_(other.current_)
{
}

VFramesList& VFramesList::operator=(const VFramesList& other)
{
    if (this != &other) {
        frames_ = CopyFrames(other.frames_);
        current_ = other.current_;
    }
    return *this;
}

void VFramesList::Clear()
{
    frames_.clear();
    frames_.shrink_to_fit();
    current_ = -1;
}

bool VFramesList::ReadTag(const byte* element)
{
    Clear();
    if (!element || TagGetId(element) != Tag::FRAMESLIST) return false;
    const byte* end = element + TagGetLength(element);
    if (end - element > TagHeaderSize) ReadFramesIn(element + TagHeaderSize, end, end);
    current_ = frames_.empty() ? -1 : 0;
    return true;
}

namespace {

bool Zeros(const byte* from, const byte* to)
{
    return std::all_of(from, to, [](byte b) { return b == 0; });
}

// A frame holds its FRAMEINFO and a plane or two. Walks over a frame's
// parts stop after this many, so that looking for frames in damaged bytes
// costs a bounded walk at each place, however the bytes were made.
constexpr int kMostFrameParts = 16;

}  // namespace

bool IsWholeFrame(const byte* at, const byte* to)
{
    if (to - at < 2 * TagHeaderSize || TagGetId(at) != Tag::FRAME) return false;
    const std::uint32_t length = TagGetLength(at);
    if (length <= 2 * TagHeaderSize || length > std::uint64_t(to - at) ||
        TagGetId(at + TagHeaderSize) != Tag::FRAMEINFO)
        return false;
    const byte* end = at + length;
    const byte* part = at + TagHeaderSize;
    for (int parts = 0; end - part >= TagHeaderSize; ++parts) {
        const std::uint32_t size = TagGetLength(part);
        if (parts == kMostFrameParts || TagGetId(part) == Tag::FRAME || size < std::uint32_t(TagHeaderSize) ||
            size > std::uint64_t(end - part))
            return false;
        part += size;
    }
    return Zeros(part, end);
}

bool EndsInFrameRemains(const byte* from, const byte* to)
{
    const auto framePart = [](std::uint32_t tag) { return (tag & ~TagContainerBit & 0xFFFF0000u) == 0x01180000u; };
    const auto plane = [](std::uint32_t tag) {
        return tag == Tag::FRAMEDATA || tag == Tag::FRAMEDATA_N1P || tag == Tag::FRAMEDATA_RAW;
    };
    for (const byte* start = from; to - start >= TagHeaderSize; ++start) {
        if (!framePart(TagGetId(start))) continue;
        const byte* part = start;
        bool planes = false;
        for (int parts = 0; parts < kMostFrameParts && to - part >= TagHeaderSize; ++parts) {
            const std::uint32_t size = TagGetLength(part);
            if (!framePart(TagGetId(part)) || size < std::uint32_t(TagHeaderSize) || size > std::uint64_t(to - part))
                break;
            planes = planes || plane(TagGetId(part));
            part += size;
        }
        if (part == to && planes) return true;
    }
    return false;
}

namespace {

// A frame's first bytes: its tag, or the tag of the FRAMEINFO that starts
// every frame's parts.
bool FrameHeadAt(const byte* at, const byte* to)
{
    return TagGetId(at) == Tag::FRAME || (to - at >= TagHeaderSize + 4 && TagLoadU32(at + TagHeaderSize) == Tag::FRAMEINFO);
}

// Whether another frame, or the end with at most padding, is at `at`.
bool FrameOrEndAt(const byte* at, const byte* to)
{
    return (to - at < TagHeaderSize && Zeros(at, to)) || IsWholeFrame(at, to);
}

// Where the parts of the FRAME at `at`, walked by their own lengths
// whatever its length says, end: at the next FRAME, FRAMESLIST or RECORD
// header, or fewer than a header's bytes before `to`. Null when a part
// breaks off or no FRAMEINFO comes first.
const byte* PartsEnd(const byte* at, const byte* to)
{
    if (to - at < 2 * TagHeaderSize || TagGetId(at + TagHeaderSize) != Tag::FRAMEINFO) return nullptr;
    const byte* part = at + TagHeaderSize;
    for (int parts = 0; to - part >= TagHeaderSize; ++parts) {
        const std::uint32_t id = TagGetId(part), length = TagGetLength(part);
        if (id == Tag::FRAME || id == Tag::FRAMESLIST || id == Tag::RECORD) break;
        if (parts == kMostFrameParts || length < std::uint32_t(TagHeaderSize) || length > std::uint64_t(to - part))
            return nullptr;
        part += length;
    }
    return part;
}

}  // namespace

bool VFramesList::ReadFramesIn(const byte* from, const byte* to, const byte* listEnd,
                               const std::function<void()>& progress, const std::function<void(const byte*)>& passed)
{
    // The planes of all the frames the bytes hold in one place.
    const VPlaneAllocator planes = FramePlanes(std::uint64_t(std::max<std::ptrdiff_t>(to - from, 0)));
    int putBack = 0;
    // The length of the last frame read, to count frames whose heads
    // damage wiped out at the end.
    std::uint64_t lastSize = 0;
    bool ok = true;
    const byte* at = from;
    // Frames that start before here lay inside a frame whose length was
    // damaged long: they are put back.
    const byte* swallowedTo = from;
    while (to - at >= TagHeaderSize) {
        // Where the frame at `at` ends, and whether its length was mended.
        const byte* end = nullptr;
        const byte* swallowing = nullptr;
        bool mended = false;
        if (IsWholeFrame(at, to)) {
            end = at + TagGetLength(at);
        } else if (TagGetId(at) == Tag::FRAME) {
            const std::uint32_t length = TagGetLength(at);
            const byte* stated =
                length > std::uint32_t(2 * TagHeaderSize) && length <= std::uint64_t(to - at) ? at + length : nullptr;
            const bool statedFits = stated && FrameOrEndAt(stated, to);
            const byte* parts = PartsEnd(at, to);
            // Parts that end before the stated end at a frame are those of a
            // length that swallowed frames; a stated end that no frame
            // follows is a damaged length too.
            if (parts && FrameOrEndAt(parts, to) && (!statedFits || parts < stated)) {
                end = parts;
                mended = true;
                if (statedFits) swallowing = stated;
            } else if (statedFits) {
                end = stated;
            }
        }
        if (!end && TagGetId(at) == Tag::FRAMESLIST && !FrameHeadAt(at, to)) {
            // A second list in a record is no part of it: passed over whole.
            ReportDroppedPart();
            const std::uint32_t length = TagGetLength(at);
            at = length >= std::uint32_t(TagHeaderSize) && length <= std::uint64_t(to - at) ? at + length : to;
            continue;
        }
        if (!end) {
            // Damaged bytes up to the next whole frame: each frame whose
            // head lies there is lost, and where the damage wiped heads
            // out (a zeroed block), as many as its bytes would hold frames
            // of the size of a whole one beside it. Other bytes are a
            // damaged part.
            const byte* lastHead = FrameHeadAt(at, to) ? at : nullptr;
            const byte* damaged = at;
            int heads = lastHead ? 1 : 0;
            // A head is a frame's information after a header, whatever that
            // header's tag now says, or a frame's tag with the length of the
            // frame before or of the first damaged one (its information's
            // tag damaged).
            const std::uint64_t size = lastSize ? lastSize : lastHead ? TagGetLength(lastHead) : 0;
            const auto headAt = [to, size](const byte* p) {
                return to - p >= TagHeaderSize + 4 &&
                       (TagLoadU32(p + TagHeaderSize) == Tag::FRAMEINFO ||
                        (TagGetId(p) == Tag::FRAME && size > 2 * TagHeaderSize && TagGetLength(p) == size));
            };
            // Frames do not nest: a frame's information inside the stated
            // extent of the head before it, under a header that is not a
            // frame's, is a copy among that frame's parts.
            const auto inside = [&lastHead, to](const byte* p) {
                const std::uint32_t length = lastHead ? TagGetLength(lastHead) : 0;
                return TagGetId(p) != Tag::FRAME && length > std::uint32_t(2 * TagHeaderSize) &&
                       length <= std::uint64_t(to - lastHead) && p < lastHead + length;
            };
            for (++at; to - at >= TagHeaderSize && !IsWholeFrame(at, to); ++at)
                if (headAt(at) && !inside(at)) {
                    ++heads;
                    lastHead = at;
                }
            if (to - at < TagHeaderSize) at = to;
            // Heads wiped out lie where no head is left, or past where the
            // last head's own length ends, when no element starts there;
            // they are counted by the size of the whole frame that follows,
            // or at the end by the one before: a frame where at least 7/8
            // of one lies, as the file's census counts frames written.
            const auto element = [to](const byte* p) {
                return to - p >= TagHeaderSize && TagGetLength(p) >= std::uint32_t(TagHeaderSize) &&
                       TagGetLength(p) <= std::uint64_t(to - p);
            };
            const std::uint64_t beside = at < to ? TagGetLength(at) : element(damaged) ? 0 : lastSize;
            const auto frames = [beside](std::int64_t bytes) {
                return beside && bytes > 0 ? std::min<std::uint64_t>((std::uint64_t(bytes) + beside / 8) / beside, INT_MAX)
                                           : 0;
            };
            std::uint64_t wiped = 0;
            if (!lastHead) {
                if (!element(damaged)) wiped = frames(at - damaged);
            } else if (TagGetLength(lastHead) > std::uint32_t(2 * TagHeaderSize) &&
                       TagGetLength(lastHead) <= std::uint64_t(at - lastHead)) {
                const byte* next = lastHead + TagGetLength(lastHead);
                if (!element(next) || TagGetLength(next) > std::uint64_t(at - next)) wiped = frames(at - next);
            }
            const int lost = int(std::min<std::uint64_t>(std::uint64_t(heads) + wiped, INT_MAX));
            // Bytes that held no frame are told by what they begin with,
            // on their item's line.
            if (lost > 0)
                ReportLostFrames(lost);
            else
                ReportDamagedPart(TagGetId(damaged));
            if (passed) passed(at);
            continue;
        }
        const int before = GetCount();
        if (!mended) {
            ok = ReadOneFrame(at, planes);
        } else {
            try {
                std::vector<byte> copy(at, end);
                TagStoreU32(copy.data() + 4, std::uint32_t(copy.size()));
                ok = ReadOneFrame(copy.data(), planes);
                ReportMendedPart();
            } catch (const std::bad_alloc&) {
                ReportLostFrames(1);
                ok = false;
            }
        }
        if (!ok) break;
        if (GetCount() > before && (end > listEnd || at < swallowedTo)) ++putBack;
        if (swallowing) swallowedTo = swallowing;
        lastSize = std::uint64_t(end - at);
        at = end;
        if (passed) passed(at);
        if (progress) progress();
    }
    if (ok && at < to && !Zeros(at, to)) {
        // Fewer bytes than a header: a frame whose head the end cut, when
        // they begin as a frame's tag does, as far as they go.
        byte frameTag[4];
        TagStoreU32(frameTag, Tag::FRAME);
        if (std::equal(at, at + std::min<std::ptrdiff_t>(to - at, 4), frameTag))
            ReportLostFrames(1);
        else
            ReportDamagedPart(to - at >= 4 ? TagGetId(at) : 0);
    }
    if (putBack > 0) ReportFramesPutBack(putBack);
    return ok;
}

bool VFramesList::ReadFrame(const byte* element)
{
    const byte* end = element + TagGetLength(element);
    return ReadFramesIn(element, end, end);
}

bool VFramesList::ReadOneFrame(const byte* element, const VPlaneAllocator& planes)
{
    // Read in place and moved in, so a long sequence is not copied frame by
    // frame on loading.
    try {
        auto frame = std::make_unique<VFrame>();
        // A frame refused is one frame lost: the damage its read met inside
        // it is what lost it, not told apart.
        const TLoadReportMark before = MarkLoadReport();
        if (frame->ReadTag(element, planes)) {
            frames_.push_back(std::move(frame));
        } else {
            ForgetSince(before);
            ReportLostFrames(1);
        }
        return true;
    } catch (const std::bad_alloc&) {
        // Memory ran out: keep the frames that fitted.
        ReportLostFrames(1);
        return false;
    }
}

int VFramesList::GetSize() const
{
    std::int64_t size = 16 + 4 * std::int64_t(frames_.size());
    for (const auto& frame : frames_) size += frame->GetSize();
    return size > INT_MAX ? INT_MAX : int(size);
}

std::int64_t VFramesList::ElementSize() const
{
    std::int64_t size = 8;
    for (const auto& frame : frames_) size += frame->GetTagSize();
    return size;
}

int VFramesList::GetTagSize() const
{
    const std::int64_t size = ElementSize();
    return size > INT_MAX ? 0 : int(size);
}

int VFramesList::MakeTag(byte* dest, int room) const
{
    const int size = GetTagSize();
    if (!TagRoomFor(dest, room, size)) return 0;
    int written = TagPutHeader(dest, room, Tag::FRAMESLIST, std::uint32_t(size));
    for (const auto& frame : frames_) written += frame->MakeTag(dest + written, room - written);
    if (written != size) throw Exception("ERROR: VFramesList::MakeTag()");
    return size;
}

bool VFramesList::WriteToStream(TStream* stream) const
{
    const int size = GetTagSize();
    if (!stream || size == 0) return false;
    try {
        byte header[TagHeaderSize];
        TagPutHeader(header, TagHeaderSize, Tag::FRAMESLIST, std::uint32_t(size));
        if (stream->Write(header, TagHeaderSize) != TagHeaderSize) return false;
        std::vector<byte> buffer;
        for (const auto& frame : frames_) {
            const int n = frame->GetTagSize();
            buffer.resize(std::size_t(n));
            if (frame->MakeTag(buffer.data(), n) != n || stream->Write(buffer.data(), n) != n) return false;
        }
        return true;
    } catch (...) {
        return false;
    }
}

int VFramesList::Add(const VFrame& frame)
{
    try {
        // Room in the list first, so that appending the copy cannot fail.
        if (frames_.size() == frames_.capacity()) frames_.reserve(frames_.empty() ? 16 : 2 * frames_.size());
        frames_.push_back(std::make_unique<VFrame>(frame));
    } catch (const std::bad_alloc&) {
        return -1;
    }
    current_ = GetCount() - 1;
    return current_;
}

void VFramesList::Assign(std::vector<std::unique_ptr<VFrame>> frames)
{
    frames_ = std::move(frames);
    current_ = frames_.empty() ? -1 : 0;
}

bool VFramesList::Delete(int index)
{
    if (index < 0 || index >= GetCount()) return false;
    frames_.erase(frames_.begin() + index);
    if (current_ >= GetCount()) current_ = GetCount() - 1;
    return true;
}

VFrame* VFramesList::GetFrame(int index)
{
    return index >= 0 && index < GetCount() ? frames_[std::size_t(index)].get() : nullptr;
}

const VFrame* VFramesList::GetFrame(int index) const
{
    return index >= 0 && index < GetCount() ? frames_[std::size_t(index)].get() : nullptr;
}

void VFramesList::SetCurrentIndex(int index)
{
    if (frames_.empty())
        current_ = -1;
    else
        current_ = index < 0 ? 0 : index >= GetCount() ? GetCount() - 1 : index;
}

bool VFramesList::Prev()
{
    if (current_ <= 0) return false;
    --current_;
    return true;
}

bool VFramesList::Next()
{
    if (current_ >= GetCount() - 1) return false;
    ++current_;
    return true;
}
