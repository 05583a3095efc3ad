#include "core/records/FramesList.h"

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
    // A damaged frame costs that frame alone: the walk finds the frames
    // after it even when its own length is broken.
    const std::uint64_t length = TagGetLength(element);
    for (const byte* child = nullptr;;) {
        const byte* expected = child ? child + TagGetLength(child) : element + TagHeaderSize;
        unsigned met = 0;
        const byte* next = TagNextChildSalvaging(element, child, Tag::FRAME, &met);
        if (met) {
            // A FRAME header where the walk broke off is a frame lost.
            const bool frame = std::uint64_t(expected - element) + TagHeaderSize <= length &&
                               TagGetId(expected) == Tag::FRAME && !TagChildAt(element, expected);
            if (frame)
                ReportLostFrames(1);
            else
                ReportDroppedPart();
        }
        if (!next || !ReadFrame(next)) break;
        child = next;
    }
    current_ = frames_.empty() ? -1 : 0;
    return true;
}

std::uint32_t FrameOwnLength(const byte* element)
{
    for (const byte* c = TagNextChild(element, nullptr); c; c = TagNextChild(element, c))
        if (TagGetId(c) == Tag::FRAME) return std::uint32_t(c - element);
    return TagGetLength(element);
}

bool VFramesList::ReadFrame(const byte* element)
{
    // The frames a frame swallowed are walked with a stack of their
    // parents, not by recursion: hostile nesting cannot exhaust the call
    // stack.
    struct Swallowed {
        const byte* parent;
        const byte* next;
    };
    std::vector<Swallowed> open;
    for (const byte* frame = element;;) {
        const std::uint32_t own = FrameOwnLength(frame);
        const int before = GetCount();
        if (own == TagGetLength(frame)) {
            if (!ReadOneFrame(frame)) return false;
        } else {
            // The frame itself from a copy that ends where it does.
            try {
                std::vector<byte> copy(frame, frame + own);
                TagStoreU32(copy.data() + 4, own);
                if (!ReadOneFrame(copy.data())) return false;
                open.push_back({frame, frame + own});
            } catch (const std::bad_alloc&) {
                ReportLostFrames(1);
                return false;
            }
        }
        if (frame != element && GetCount() > before) ReportFramesPutBack(1);
        frame = nullptr;
        while (!frame && !open.empty()) {
            Swallowed& top = open.back();
            if (top.next && TagGetId(top.next) == Tag::FRAME) {
                frame = top.next;
                top.next = TagNextChild(top.parent, top.next);
            } else {
                open.pop_back();
            }
        }
        if (!frame) return true;
    }
}

bool VFramesList::ReadOneFrame(const byte* element)
{
    // Read in place and moved in, so a long sequence is not copied frame by
    // frame on loading.
    try {
        auto frame = std::make_unique<VFrame>();
        if (frame->ReadTag(element))
            frames_.push_back(std::move(frame));
        else
            ReportLostFrames(1);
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
