// Bytes read back as a recorded sequence: the reader stays inside the file,
// allocates no more than an element's checked length, reads the same frames
// with and without the external values, and every external value it keeps
// lies in the sensors' range.
#include <cstdint>
#include <cstdlib>

#include "camera/SequenceFile.h"
#include "core/records/FramesList.h"
#include "platform/base/Stream.h"

namespace {

bool KeptOrUntouched(double kept, double plain) { return kept == plain || (kept >= -32.0 && kept <= 1800.0); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TMemoryStream stream;
    if (size > 0 && stream.Write(data, int(size)) != int(size)) return 0;
    VFramesList plain, kept;
    const bool plainOk = ReadSequenceFrames(stream, false, plain);
    const bool keptOk = ReadSequenceFrames(stream, true, kept);
    if (plainOk != keptOk || plain.GetCount() != kept.GetCount()) std::abort();
    for (int i = 0; i < kept.GetCount(); ++i) {
        const VFrame* k = kept.GetFrame(i);
        const VFrame* p = plain.GetFrame(i);
        if (!k || !p || k->Samples != p->Samples) std::abort();
        if (!KeptOrUntouched(k->TExtA, p->TExtA) || !KeptOrUntouched(k->TExtB, p->TExtB)) std::abort();
    }
    return 0;
}
