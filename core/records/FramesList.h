#pragma once
// The frames of one thermogram in order (one for a still image, many for a
// sequence) and the current frame that views and playback follow.
#include <memory>
#include <vector>

#include "core/records/Frame.h"
#include "core/tags/TagObject.h"
#include "platform/base/Stream.h"

// The FRAMESLIST element holds one FRAME element per frame; an empty list
// still writes its 8-byte header.
class VFramesList : public VTagObject {
public:
    VFramesList() = default;
    // Deep copies. Throw std::bad_alloc when memory is short, leaving the
    // target as it was.
    VFramesList(const VFramesList& other);
    VFramesList& operator=(const VFramesList& other);
    VFramesList(VFramesList&&) noexcept = default;
    VFramesList& operator=(VFramesList&&) noexcept = default;

    void Clear() override;
    // Reads every FRAME child that reads, also those after a damaged one;
    // other children are skipped. Frames that fail or whose length is
    // damaged are reported lost to the open load report, other children and
    // damaged bytes dropped. The current index is then 0, or -1 for no
    // frame.
    bool ReadTag(const byte* element) override;
    // Appends the frame read from a FRAME element; a frame that does not
    // read is reported lost. A frame whose damaged length swallowed the
    // frames after it (FrameOwnLength) ends before them, and they are
    // appended after it and reported put back. False when memory ran out
    // (that frame is lost too), for the caller to stop.
    bool ReadFrame(const byte* element);
    int GetSize() const override;
    // 0 when the element would not fit a 32-bit signed length.
    int GetTagSize() const override;
    int MakeTag(byte* dest, int room) const override;

    // The same bytes as MakeTag with at most one frame's element in memory.
    // False for a null stream, a list too long for one element, short
    // memory or a stream that does not take every byte.
    bool WriteToStream(TStream* stream) const;

    // Appends a copy, which becomes the current frame; its index, or -1
    // with the list unchanged when memory is short.
    int Add(const VFrame& frame);
    bool Delete(int index);
    // Takes frames read elsewhere in place of the list's; the current index
    // is then 0, or -1 for no frame.
    void Assign(std::vector<std::unique_ptr<VFrame>> frames);

    VFrame* GetFrame(int index);
    const VFrame* GetFrame(int index) const;
    // Null for an empty list.
    VFrame* GetCurrentFrame() { return GetFrame(current_); }
    const VFrame* GetCurrentFrame() const { return GetFrame(current_); }

    int GetCount() const { return int(frames_.size()); }
    int GetCurrentIndex() const { return current_; }
    // Clamped to the frames; -1 for an empty list.
    void SetCurrentIndex(int index);
    // One frame back or on; false, keeping the index, at either end.
    bool Prev();
    bool Next();

private:
    // Bytes of the whole element, which may exceed the 32-bit range.
    std::int64_t ElementSize() const;

    bool ReadOneFrame(const byte* element);

    std::vector<std::unique_ptr<VFrame>> frames_;
    int current_ = -1;
};

// The bytes of a FRAME element that are its own: the offset of its first
// child (walked as TagNextChild walks) that is itself a FRAME, else its
// length. Frames never nest, so such a child and those after it are the
// next frames, which a damaged length made the element swallow.
std::uint32_t FrameOwnLength(const byte* element);
