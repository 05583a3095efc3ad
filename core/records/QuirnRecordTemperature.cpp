// The temperature and geometry operations of the thermogram record.
#include <new>

#include "core/records/QuirnRecord.h"
#include "core/records/TempConversion.h"

namespace {

// The source only points into the record, so it must not outlive it; without a current frame its
// frame is null and the conversions return false.
VTempSource SourceOf(const VQuirnRecord& r)
{
    return VTempSource{&r.Calib, &r.MeasureParams, &r.Areas, r.GetCurrentFrame()};
}

}  // namespace

float VQuirnRecord::GetAtmTransmission() const { return AtmTransmission(Calib, MeasureParams); }

bool VQuirnRecord::BuildTempTable(float emissivity, float* table, int size) const
{
    return ::BuildTempTable(SourceOf(*this), emissivity, table, size);
}

bool VQuirnRecord::GetTempBuffer(VTempBuffer* buf, byte mode, const VRowsDone* rowsDone) const
{
    return ConvertFrame(SourceOf(*this), buf, mode, rowsDone);
}

// A raw frame yields its sample codes as floats, not temperatures; any other goes through the
// temperature table.
bool VQuirnRecord::GetTempArray(float* out, int capacity) const
{
    return ConvertFrameToArray(SourceOf(*this), out, capacity);
}

bool VQuirnRecord::Transform(byte kind)
{
    // Doing nothing succeeds even for a record without a frame.
    if (kind == ftNone) return true;
    if (kind > ftRotateRight) return false;
    const VFrame* current = GetCurrentFrame();
    if (!current) return false;
    const int width = current->Width, height = current->Height;
    try {
        // The areas turn within the image size copied above, before the frames themselves are
        // transformed.
        for (int i = 0; i < Areas.Count && i < VAreasList::MaxAreas; ++i) Areas.Areas[i].Transform(kind, width, height);
        for (int i = 0; i < Frames.GetCount(); ++i) Frames.GetFrame(i)->Transform(kind);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}
