#include "core/records/QuirnRecord.h"

#include <climits>
#include <vector>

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

bool VQuirnRecord::ReadTag(const byte* element)
{
    Clear();
    if (!element || TagGetId(element) != RECORD) return false;
    const byte* info = FindSalvagedPart(element, RECORDINFO);
    if (!info || !Info.ReadTag(info) || (Info.Type != rtQuirnOld && Info.Type != rtQuirn)) {
        Info.Type = rtQuirn;
        return false;
    }
    Info.Type = rtQuirn;
    auto child = [element](std::uint32_t tag) { return FindSalvagedPart(element, tag); };
    const byte* calib = child(CALIB);
    const byte* measure = child(MEASUREPARAMS);
    const byte* view = child(VIEWPARAMS);
    const byte* frames = child(FRAMESLIST);
    if (!calib || !measure || !view || !frames) return false;
    // A damaged part does not cost the record: each stays as its own
    // reader left it.
    Calib.ReadTag(calib);
    MeasureParams.ReadTag(measure);
    ViewParams.ReadTag(view);
    Foto.ReadTag(child(FOTO));
    Audio.ReadTag(child(AUDIO));
    Areas.ReadTag(child(AREASLIST));
    Frames.ReadTag(frames);
    // A FRAME belongs in the list only. Those a list's damaged length left
    // in the record become the list's frames; any other is left out.
    const byte* overflow = Frames.ReadOverflow(element, frames);
    for (const byte* c = TagNextChild(element, nullptr); c; c = TagNextChild(element, c))
        if (TagGetId(c) == FRAME && !(overflow && c > frames && c < overflow)) ReportDroppedPart();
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
        const VTagObject* parts[] = {&Info, &Calib, &MeasureParams, &ViewParams, &Foto, &Audio, &Areas};
        std::vector<byte> buffer;
        for (const VTagObject* part : parts) {
            const int n = part->GetTagSize();
            if (n == 0) continue;
            buffer.resize(std::size_t(n));
            if (part->MakeTag(buffer.data(), n) != n || stream->Write(buffer.data(), n) != n) return false;
        }
        return Frames.WriteToStream(stream);
    } catch (...) {
        return false;
    }
}
