#include "core/records/QuirnRecord.h"

#include <climits>
#include <new>
#include <vector>

#include "core/records/RecordElement.h"
#include "core/tags/LoadReport.h"
#include "core/tags/TagWriter.h"
#include "core/tags/Tags.h"
#include "platform/base/Exception.h"

using namespace Tag;

VQuirnRecord::VQuirnRecord() { Clear(); }

void VQuirnRecord::Clear()
{
    Calib.Clear();
    MeasureParams.Clear();
    ViewParams.Clear();
    Foto.Clear();
    Audio.Clear();
    Areas.Clear();
    Frames.Clear();
    Info.Type = rtQuirn;
}

namespace {

// The FRAME elements that follow one another from `at` on as whole children
// of the record: the next one after `frame`, the first for null.
const byte* NextInRun(const byte* record, const byte* at, const byte* frame)
{
    const byte* next = TagChildAt(record, frame ? frame + TagGetLength(frame) : at);
    return next && TagGetId(next) == FRAME ? next : nullptr;
}

// Where the run from `at` ends.
const byte* RunEnd(const byte* record, const byte* at)
{
    const byte* end = at;
    for (const byte* frame = NextInRun(record, at, nullptr); frame; frame = NextInRun(record, at, frame))
        end = frame + TagGetLength(frame);
    return end;
}

// The last FRAME of the run from `at`; null for none.
const byte* LastInRun(const byte* record, const byte* at)
{
    const byte* last = nullptr;
    for (const byte* frame = NextInRun(record, at, nullptr); frame; frame = NextInRun(record, at, frame)) last = frame;
    return last;
}

// A FRAME element whose own length is damaged, though it lies whole in its
// record: too short for the parts of any frame, so no reader takes it.
bool Broken(const byte* frame) { return TagGetLength(frame) <= 16; }

// The record's FRAMESLIST: among its sound children, or the header where
// their walk ends. Null for none.
const byte* FramesListIn(const byte* record)
{
    const byte* at = record + TagHeaderSize;
    for (const byte* c = TagNextChild(record, nullptr); c; c = TagNextChild(record, c)) {
        if (TagGetId(c) == FRAMESLIST) return c;
        at = c + TagGetLength(c);
    }
    if (std::uint64_t(at - record) + TagHeaderSize > TagGetLength(record) || TagGetId(at) != FRAMESLIST)
        return nullptr;
    return at;
}

// A FRAMESLIST whose length does not hold its frames: below a header, past
// the record, or ending before the run of FRAME elements that starts at its
// payload (the frames a damaged length left in the record after it). Null
// for a sound list and for none.
const byte* ListWithDamagedLength(const byte* record)
{
    const byte* list = FramesListIn(record);
    if (!list || !TagChildAt(record, list)) return list;
    return RunEnd(record, list + TagHeaderSize) > list + TagGetLength(list) ? list : nullptr;
}

}  // namespace

bool VQuirnRecord::ReadTag(const byte* element)
{
    Clear();
    if (!element || TagGetId(element) != RECORD) return false;
    if (const byte* list = ListWithDamagedLength(element)) return ReadAroundList(element, list);
    return ReadParts(element);
}

bool VQuirnRecord::ReadAroundList(const byte* element, const byte* list)
{
    // The parts before the list, an empty list in its place and a sound child
    // after the frames, if any, read as a sound record would be; the frames
    // then from where they lie.
    const byte* first = list + TagHeaderSize;
    const byte* runEnd = RunEnd(element, first);
    const byte* recordEnd = element + TagGetLength(element);
    // After a broken frame come its remains, not a part of the record.
    const byte* last = LastInRun(element, first);
    const bool brokenLast = last && Broken(last);
    const byte* tail = !brokenLast && TagChildAt(element, runEnd) ? runEnd : recordEnd;
    std::vector<byte> image;
    try {
        image.assign(element, list + TagHeaderSize);
        image.insert(image.end(), tail, recordEnd);
    } catch (const std::bad_alloc&) {
        return false;
    }
    TagPutHeader(image.data() + (list - element), TagHeaderSize, FRAMESLIST, TagHeaderSize);
    TagStoreU32(image.data() + 4, std::uint32_t(image.size()));
    // The parts before the list were searched in the element already: what
    // was counted there is not counted again in the image.
    ReadingCopy(element, image.data(), std::size_t(list - element));
    if (!ReadParts(image.data())) return false;
    ReportMendedPart();
    // Frames that end past where the list's length ends (or past its header,
    // for a length below one) were outside it and are put back; a list that
    // runs past the record held those inside it.
    const std::uint32_t listLength = TagGetLength(list);
    const byte* listEnd = listLength < std::uint32_t(TagHeaderSize) ? list + TagHeaderSize
                          : listLength > std::uint64_t(recordEnd - list) ? recordEnd
                                                                          : list + listLength;
    int putBack = 0;
    bool lastLost = false;
    for (const byte* frame = NextInRun(element, first, nullptr); frame; frame = NextInRun(element, first, frame)) {
        const int before = Frames.GetCount();
        if (!Frames.ReadFrame(frame)) break;
        lastLost = Frames.GetCount() == before;
        if (!lastLost && frame + TagGetLength(frame) > listEnd) ++putBack;
    }
    if (putBack > 0) ReportFramesPutBack(putBack);
    Frames.SetCurrentIndex(0);
    // Where the frames stop short of the record's end: a frame that the end
    // cuts, or damaged bytes (fewer than a header are padding), which after
    // a frame lost for its damaged length are what is left of it.
    if (tail == recordEnd && recordEnd - runEnd >= TagHeaderSize) {
        if (TagGetId(runEnd) == FRAME)
            ReportLostFrames(1);
        else if (!lastLost && !brokenLast)
            ReportDroppedPart();
    }
    return true;
}

bool VQuirnRecord::ReadParts(const byte* element)
{
    VNeededParts need;
    const byte* info = FindSalvagedPart(element, RECORDINFO);
    if (!info || !Info.ReadTag(info) || (Info.Type != rtQuirnOld && Info.Type != rtQuirn)) {
        Info.Type = rtQuirn;
        return false;
    }
    Info.Type = rtQuirn;
    // Asked for in the order they are written, which the account of the
    // record's children follows.
    auto child = [element](std::uint32_t tag) { return FindSalvagedPart(element, tag); };
    const byte* calib = need(element, CALIB);
    const byte* measure = need(element, MEASUREPARAMS);
    const byte* view = need(element, VIEWPARAMS);
    const byte* foto = child(FOTO);
    const byte* audio = child(AUDIO);
    const byte* areas = child(AREASLIST);
    const byte* frames = child(FRAMESLIST);
    // Frames among the record's own children join the list: a damaged
    // length or tag put them there.
    std::vector<const byte*> loose;
    for (const byte* c = TagNextChild(element, nullptr); c; c = TagNextChild(element, c))
        if (TagGetId(c) == FRAME && IsWholeFrame(c, c + TagGetLength(c))) {
            loose.push_back(c);
            TakeChild(element, c);
        }
    if (!frames && loose.empty()) need.Missed(FRAMESLIST);
    // A damaged part does not cost the record: each stays as its own
    // reader left it, and the user hears what it costs.
    ReadRecordPart(Calib, element, calib, CALIB);
    ReadRecordPart(MeasureParams, element, measure, MEASUREPARAMS);
    ReadRecordPart(ViewParams, element, view, VIEWPARAMS);
    ReadRecordPart(Foto, element, foto, FOTO);
    ReadRecordPart(Audio, element, audio, AUDIO);
    ReadRecordPart(Areas, element, areas, AREASLIST);
    // Before the frames, whose reads start afresh. A FRAME outside the list
    // is a frame lost.
    AccountForChildren(element);
    if (need.Refused()) return false;
    Frames.ReadTag(frames);
    int putBack = 0;
    for (const byte* frame : loose) {
        const int before = Frames.GetCount();
        if (!Frames.ReadFrame(frame)) break;
        putBack += Frames.GetCount() - before;
    }
    if (putBack > 0) ReportFramesPutBack(putBack);
    Frames.SetCurrentIndex(0);
    return true;
}

int VQuirnRecord::GetSize() const
{
    const std::int64_t size = std::int64_t(Info.GetSize()) + Calib.GetSize() + MeasureParams.GetSize() +
                              ViewParams.GetSize() + Foto.GetSize() + Audio.GetSize() + Areas.GetSize() +
                              Frames.GetSize();
    return size > INT_MAX ? INT_MAX : int(size);
}

std::int64_t VQuirnRecord::ElementSize() const
{
    const int frames = Frames.GetTagSize();
    if (frames == 0) return std::int64_t(INT_MAX) + 1;
    return 8 + std::int64_t(Info.GetTagSize()) + Calib.GetTagSize() + MeasureParams.GetTagSize() +
           ViewParams.GetTagSize() + Foto.GetTagSize() + Audio.GetTagSize() + Areas.GetTagSize() + frames;
}

int VQuirnRecord::GetTagSize() const
{
    const std::int64_t size = ElementSize();
    return size > INT_MAX ? 0 : int(size);
}

int VQuirnRecord::MakeTag(byte* dest, int room) const
{
    const int size = GetTagSize();
    if (!TagRoomFor(dest, room, size)) return 0;
    TagWriter w(dest, room);
    w.Header(RECORD, std::uint32_t(size))
        .Object(Info)
        .Object(Calib)
        .Object(MeasureParams)
        .Object(ViewParams)
        .Object(Foto)
        .Object(Audio)
        .Object(Areas)
        .Object(Frames);
    return w.Finish(size, "ERROR: VQuirnRecord::MakeTag()");
}

bool VQuirnRecord::WriteToStream(TStream* stream) const
{
    const int size = GetTagSize();
    if (!stream || size == 0) return false;
    try {
        byte header[TagHeaderSize];
        TagPutHeader(header, TagHeaderSize, RECORD, std::uint32_t(size));
        if (stream->Write(header, TagHeaderSize) != TagHeaderSize) return false;
        std::vector<byte> buffer;
        bool written = true;
        ForEachPartBeforeFrames([&](const auto& part) {
            const int n = written ? part.GetTagSize() : 0;
            if (n == 0) return;
            buffer.resize(std::size_t(n));
            written = part.MakeTag(buffer.data(), n) == n && stream->Write(buffer.data(), n) == n;
        });
        return written && Frames.WriteToStream(stream);
    } catch (...) {
        return false;
    }
}
