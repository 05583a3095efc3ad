#include "core/project/RecordLoader.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "core/records/QuirnRecord.h"
#include "core/records/RecordFactory.h"
#include "core/tags/LoadReport.h"
#include "core/tags/TagStream.h"
#include "core/tags/Tags.h"

namespace {

struct TagBufferFree {
    void operator()(byte* p) const { TagFree(p); }
};
using TagBuffer = std::unique_ptr<byte, TagBufferFree>;

// Reads a child header inside a parent with `left` bytes still unread, and
// checks it as the element walkers check a child: at least a header long
// and ending inside the parent.
bool ReadChildHeader(TStream* stream, std::int64_t left, byte* header)
{
    return ReadStreamExactly(stream, header, TagHeaderSize) && TagGetLength(header) >= std::uint32_t(TagHeaderSize) &&
           std::int64_t(TagGetLength(header)) <= left;
}

// The frames of a FRAMESLIST of `length` bytes whose header has been read,
// one FRAME at a time through a buffer that is reused. False, at the first
// child that is no sound frame, for the caller to fall back on the salvaging
// reader: a sound list gives exactly the frames that reader keeps.
class FrameStreamer {
public:
    FrameStreamer(TStream* stream, const std::function<void()>& progress) : stream_(stream), progress_(progress) {}

    bool Read(std::uint32_t length, std::vector<std::unique_ptr<VFrame>>& frames)
    {
        std::int64_t at = TagHeaderSize;
        byte header[TagHeaderSize];
        while (at + TagHeaderSize <= length) {
            if (!ReadChildHeader(stream_, length - at, header) || TagGetId(header) != Tag::FRAME) return false;
            const std::uint32_t size = TagGetLength(header);
            // Bounded by the list, which is bounded by the file.
            if (buffer_.size() < size) buffer_.resize(size);
            std::copy(header, header + TagHeaderSize, buffer_.begin());
            if (!ReadStreamExactly(stream_, buffer_.data() + TagHeaderSize, size - TagHeaderSize)) return false;
            // A frame that swallowed the next is damage, which the whole
            // read salvages.
            if (FrameOwnLength(buffer_.data()) != size) return false;
            auto frame = std::make_unique<VFrame>();
            if (!frame->ReadTag(buffer_.data())) return false;
            frames.push_back(std::move(frame));
            at += size;
            // After every frame: the callback decides by the time worked
            // whether to let events through.
            if (progress_) progress_();
        }
        // Fewer than 8 bytes at the end of a list are padding when they are
        // zeros; others are damage, which the whole read reports.
        byte padding[TagHeaderSize] = {};
        return ReadStreamExactly(stream_, padding, std::uint32_t(length - at)) &&
               std::all_of(padding, padding + (length - at), [](byte b) { return b == 0; });
    }

private:
    TStream* stream_;
    const std::function<void()>& progress_;
    std::vector<byte> buffer_;
};

// The record read part by part: every child but a FRAMESLIST is copied into
// an image of the element, which gets an empty FRAMESLIST in the list's
// place, and the frames go straight into a list of their own. Null, for the
// caller to fall back, at damage, for a list of frames in a record that is
// no thermogram and for an element that gives no record.
std::unique_ptr<VRecord> StreamThermogram(TStream* stream, const byte* header, const std::function<void()>& progress)
{
    const std::uint32_t length = TagGetLength(header);
    if (length < std::uint32_t(TagHeaderSize) || std::int64_t(length) - TagHeaderSize > stream->Remaining())
        return nullptr;
    std::vector<byte> image(header, header + TagHeaderSize);
    std::vector<std::unique_ptr<VFrame>> frames;
    bool streamed = false;
    std::int64_t at = TagHeaderSize;
    while (at + TagHeaderSize <= length) {
        byte child[TagHeaderSize];
        if (!ReadChildHeader(stream, length - at, child)) return nullptr;
        // An item or a frame among the record's parts is damage, which the
        // whole read salvages.
        if (TagGetId(child) == Tag::RECORD || TagGetId(child) == Tag::FRAME) return nullptr;
        const std::uint32_t size = TagGetLength(child);
        // A list the walkers would not enter (16 bytes or less) is copied.
        if (TagGetId(child) == Tag::FRAMESLIST && size > 16) {
            if (streamed) return nullptr;
            streamed = true;
            byte empty[TagHeaderSize];
            TagPutHeader(empty, TagHeaderSize, Tag::FRAMESLIST, TagHeaderSize);
            image.insert(image.end(), empty, empty + TagHeaderSize);
            if (!FrameStreamer(stream, progress).Read(size, frames)) return nullptr;
        } else {
            const std::size_t start = image.size();
            image.resize(start + size);
            std::copy(child, child + TagHeaderSize, image.begin() + std::ptrdiff_t(start));
            if (!ReadStreamExactly(stream, image.data() + start + TagHeaderSize, size - TagHeaderSize)) return nullptr;
        }
        at += size;
    }
    // The few bytes of padding after the last child go into the image too.
    const std::size_t tail = image.size();
    image.resize(tail + std::size_t(length - at));
    if (!ReadStreamExactly(stream, image.data() + tail, std::uint32_t(length - at))) return nullptr;
    // Without frames to stream the image is the element itself.
    if (!streamed) return CreateRecordFromTag(image.data(), nullptr);
    TagPutHeader(image.data(), TagHeaderSize, Tag::RECORD, std::uint32_t(image.size()));

    std::unique_ptr<VRecord> record = CreateRecordFromTag(image.data(), nullptr);
    auto* thermogram = dynamic_cast<VQuirnRecord*>(record.get());
    if (!thermogram) return nullptr;
    thermogram->Frames.Assign(std::move(frames));
    return record;
}

// A record whose length was damaged long holds the items after it: it ends
// where the first of them begins, and the stream goes back there for them.
// False for a record that swallowed none.
bool EndBeforeSwallowedItems(TStream* stream, byte* element)
{
    const std::uint32_t length = TagGetLength(element), own = RecordOwnLength(element);
    if (own == length) return false;
    // The items it swallowed, the last perhaps in part: each is read again.
    int items = 0;
    for (std::uint64_t at = own; at + TagHeaderSize <= length && TagGetId(element + at) == Tag::RECORD; ++items) {
        const std::uint32_t size = TagGetLength(element + at);
        if (size < std::uint32_t(TagHeaderSize)) break;
        at += size;
    }
    ReportItemsPutBack(items);
    TagStoreU32(element + 4, own);
    try {
        stream->Seek(std::int64_t(own) - length, soFromCurrent);
    } catch (...) {
        // The caller searches on from the record's start.
    }
    return true;
}

// Whether the element at `at` in the stream is a RECORD or a FRAME; the
// stream's position is kept.
bool ItemOrFrameAt(TStream* stream, std::int64_t at)
{
    const std::int64_t position = stream->Position();
    byte header[TagHeaderSize];
    const bool read = stream->Seek(at, soFromBeginning) == at && stream->Read(header, TagHeaderSize) == TagHeaderSize;
    stream->Seek(position, soFromBeginning);
    return read && (TagGetId(header) == Tag::RECORD || TagGetId(header) == Tag::FRAME);
}

// A thermogram whose length was damaged short, to the middle of one of its
// frames, ends before that frame when the stream holds the frame whole: the
// stream goes back there, so the frame goes back with those that follow it.
// The record's end must fall inside the frame's bytes, and the frame's end
// at an item, a frame or the end of the file; otherwise it is the frame's
// length that is damaged, and the frame is lost.
void EndBeforeCutFrame(TStream* stream, byte* element)
{
    const std::uint32_t length = TagGetLength(element), at = FrameCutByRecordEnd(element);
    if (at == 0) return;
    try {
        const std::int64_t end = stream->Position(), rest = std::int64_t(at) + TagGetLength(element + at) - length;
        if (stream->Remaining() < rest || ItemOrFrameAt(stream, end) ||
            (rest < stream->Remaining() && !ItemOrFrameAt(stream, end + rest)) ||
            stream->Seek(std::int64_t(at) - length, soFromCurrent) < 0)
            return;
    } catch (...) {
        return;
    }
    TagStoreU32(element + 4, at);
}

// The record of a whole RECORD element. The damage met in one that gives no
// record is forgotten: the caller counts the item lost, one count for it.
std::unique_ptr<VRecord> ReadItem(const byte* element)
{
    TLoadReport attempt;
    std::unique_ptr<VRecord> record = CreateRecordFromTag(element, nullptr);
    if (!record) attempt.Forget();
    return record;
}

// A RECORD that the end of the file cuts, read after ReadTagAfterHeader
// refused it: the bytes that are there, as an element of that length; null
// for another element, one that fits (refused for another reason) or a
// stream that fails.
byte* ReadCutRecord(TStream* stream, const byte* header)
{
    try {
        const std::int64_t remaining = stream->Remaining();
        if (TagGetId(header) != Tag::RECORD || remaining < 0 ||
            remaining >= std::int64_t(TagGetLength(header)) - TagHeaderSize)
            return nullptr;
        byte cut[TagHeaderSize];
        TagPutHeader(cut, TagHeaderSize, Tag::RECORD, std::uint32_t(TagHeaderSize + remaining));
        return ReadTagAfterHeader(stream, cut);
    } catch (...) {
        return nullptr;
    }
}

// The FRAME elements right after a thermogram are its own: a RECORD length
// damaged short left them outside it. The stream stops before the first
// element that is no whole FRAME.
void PutBackFollowingFrames(TStream* stream, VQuirnRecord& record, const std::function<void()>& progress)
{
    try {
        for (;;) {
            const std::int64_t start = stream->Position();
            byte header[TagHeaderSize];
            TagBuffer frame;
            if (stream->Read(header, TagHeaderSize) == TagHeaderSize && TagGetId(header) == Tag::FRAME)
                frame.reset(ReadTagAfterHeader(stream, header));
            if (!frame) {
                stream->Seek(start, soFromBeginning);
                break;
            }
            const int before = record.Frames.GetCount();
            if (!record.Frames.ReadFrame(frame.get())) break;
            if (record.Frames.GetCount() > before) ReportFramesPutBack(1);
            if (progress) progress();
        }
    } catch (...) {
        // The caller reads on from where the stream is.
    }
    record.Frames.SetCurrentIndex(record.Frames.GetCurrentIndex());
}

// The bytes after a thermogram whose frames stop at damage
// (RunEndsInDamage), when they are neither an item nor a frame, are what
// is left of a broken frame, which the thermogram reported lost: the
// stream goes past them to the frames after them, which are the
// thermogram's too, or to the next item. False when no frame comes first.
bool SkipBrokenFrameRemains(TStream* stream)
{
    try {
        const std::int64_t start = stream->Position(), size = stream->Size();
        if (start >= size || ItemOrFrameAt(stream, start)) return false;
        const std::int64_t item =
            SeekElementInStream(stream, start, Tag::RECORD, Tag::RECORDINFO) ? stream->Position() : size;
        if (SeekElementInStream(stream, start, Tag::FRAME, Tag::FRAMEINFO) && stream->Position() < item) return true;
        stream->Seek(item, soFromBeginning);
    } catch (...) {
        // The caller reads on from where the stream is.
    }
    return false;
}

// `endsInDamage`: the thermogram's frames stop at damage.
VRecordLoad LoadRecord(TStream* stream, const std::function<void()>& progress, std::uint32_t streamFrom,
                       bool& endsInDamage)
{
    VRecordLoad load;
    if (!stream) return load;
    byte header[TagHeaderSize];
    try {
        if (stream->Read(header, TagHeaderSize) != TagHeaderSize) {
            load.Cut = true;
            return load;
        }
    } catch (...) {
        load.Cut = true;
        return load;
    }
    // A FRAME that did not go back to a thermogram before it (it runs past
    // the file's end, or no thermogram comes before it) is a frame lost.
    if (TagGetId(header) == Tag::FRAME) {
        ReportLostFrames(1);
        load.FrameLost = true;
        try {
            load.Cut = std::int64_t(TagGetLength(header)) - TagHeaderSize > stream->Remaining();
        } catch (...) {
            load.Cut = true;
        }
        return load;
    }
    if (TagGetId(header) == Tag::RECORD && TagGetLength(header) >= streamFrom) {
        std::int64_t start = 0;
        try {
            start = stream->Position();
        } catch (...) {
            return load;
        }
        {
            // What the part-by-part read meets counts only when its record
            // is kept; otherwise the whole read below reports it again.
            TLoadReport attempt;
            try {
                load.Record = StreamThermogram(stream, header, progress);
            } catch (...) {
                // Memory ran short on the way: the whole read decides.
                load.Record.reset();
            }
            if (!load.Record) attempt.Forget();
        }
        if (load.Record) return load;
        try {
            if (stream->Seek(start, soFromBeginning) != start) return load;
        } catch (...) {
            return load;
        }
    }
    // Whole first: what is left of the stream is asked again only when the
    // element does not fit it.
    TagBuffer element(ReadTagAfterHeader(stream, header));
    const bool cut = !element;
    if (cut) element.reset(ReadCutRecord(stream, header));
    if (!element) {
        // A length below a header is damage, not the end of the file.
        load.BelowHeader = TagGetLength(header) < std::uint32_t(TagHeaderSize);
        try {
            load.Cut = std::int64_t(TagGetLength(header)) - TagHeaderSize > stream->Remaining();
        } catch (...) {
            load.Cut = true;
        }
        return load;
    }
    if (TagGetId(element.get()) != Tag::RECORD) return load;
    if (!cut) {
        if (!EndBeforeSwallowedItems(stream, element.get())) EndBeforeCutFrame(stream, element.get());
        load.Record = ReadItem(element.get());
        endsInDamage = load.Record && load.Record->Info.Type == rtQuirn && RunEndsInDamage(element.get());
        return load;
    }
    if (EndBeforeSwallowedItems(stream, element.get())) {
        load.Record = ReadItem(element.get());
        return load;
    }
    // The end of the file cuts it: a thermogram keeps what it holds whole,
    // the frames before the cut; another kind is lost.
    load.Cut = true;
    TLoadReport attempt;
    load.Record = CreateRecordFromTag(element.get(), nullptr);
    if (!dynamic_cast<VQuirnRecord*>(load.Record.get())) {
        load.Record.reset();
        attempt.Forget();
    }
    return load;
}

}  // namespace

VRecordLoad LoadRecordFromStream(TStream* stream, const std::function<void()>& progress, std::uint32_t streamFrom)
{
    bool endsInDamage = false;
    VRecordLoad load = LoadRecord(stream, progress, streamFrom, endsInDamage);
    // Thermograms are read as rtQuirn: the type is asked first, as cheaper.
    auto* thermogram =
        load.Record && load.Record->Info.Type == rtQuirn ? dynamic_cast<VQuirnRecord*>(load.Record.get()) : nullptr;
    if (thermogram && !load.Cut) {
        PutBackFollowingFrames(stream, *thermogram, progress);
        if (endsInDamage && SkipBrokenFrameRemains(stream)) PutBackFollowingFrames(stream, *thermogram, progress);
    }
    return load;
}
