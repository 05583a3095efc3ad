#pragma once
// The frames of one thermogram in order (one for a still image, many for a
// sequence) and the current frame that views and playback follow.
#include <functional>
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
    // Reads the list's frames as ReadFramesIn finds them between its
    // header and its end. The current index is then 0, or -1 for no frame.
    bool ReadTag(const byte* element) override;
    // Reads the frames from `from` to `to` and appends them, each found by
    // what it is: a FRAME whose parts, walked by their own lengths, fill its
    // length and start with its FRAMEINFO. A frame whose own length
    // disagrees with its parts ends where they end when a frame or `to`
    // follows there (its length mended); one whose parts are damaged ends
    // where its length says when a frame or `to` follows there; any other
    // is lost, and the next whole frame is looked for byte by byte past it.
    // Damaged bytes up to it count a lost frame for each frame head in
    // them, or as many frames as they would hold beside a whole one when
    // that is more (damage that wiped heads out). Fewer than 8 zero bytes
    // before `to` are padding. Lost frames, other damaged bytes, mended
    // lengths and the frames that end past `listEnd` (a damaged length had
    // left them out of their list) are reported to the open load report.
    // `progress` (may be empty) is called after every frame; `passed` (may
    // be empty) with the place up to which the bytes are read and never
    // looked at again. False when memory ran out (the frame then is lost
    // too), for the caller to stop.
    bool ReadFramesIn(const byte* from, const byte* to, const byte* listEnd,
                      const std::function<void()>& progress = {},
                      const std::function<void(const byte*)>& passed = {});
    // The frames of one FRAME element, as ReadFramesIn finds them in its
    // bytes: the frame, and those a damaged length made it swallow.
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

    bool ReadOneFrame(const byte* element, const VPlaneAllocator& planes);

    std::vector<std::unique_ptr<VFrame>> frames_;
    int current_ = -1;
};

// A FRAME at `at` whose own length holds its parts exactly (fewer than 8
// zero bytes of padding may follow them), the first of them its FRAMEINFO,
// and ends by `to`: a frame as the writer leaves it, the way ReadFramesIn
// knows one.
bool IsWholeFrame(const byte* at, const byte* to);

// Whether the bytes from `from` to `to` end in what damage left of a frame
// whose head it wiped out: from some place on, elements of a frame's parts,
// a plane among them, that follow one another up to `to` exactly.
bool EndsInFrameRemains(const byte* from, const byte* to);
