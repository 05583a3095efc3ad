#pragma once
// A thermogram: one infrared image or a sequence of them with everything
// needed to turn the raw samples into temperatures and to show them.
#include <array>

#include "core/records/AreasList.h"
#include "core/records/Audio.h"
#include "core/records/Foto.h"
#include "core/records/FramesList.h"
#include "core/records/Record.h"
#include "core/records/ViewParams.h"
#include "core/tags/TagObject.h"
#include "core/thermal/Calib.h"
#include "core/thermal/MeasureParams.h"
#include "platform/base/Stream.h"

class VTempBuffer;
struct VRowsDone;

// RECORD { RECORDINFO, CALIB, MEASUREPARAMS, VIEWPARAMS, FOTO (with a
// photo), AUDIO (with a voice memo), AREASLIST (with areas), FRAMESLIST }.
// Type 1 (the first file version) and 2 both read; memory and new files
// carry 2.
class VQuirnRecord : public VRecord {
public:
    VCalib Calib;
    VMeasureParams MeasureParams;
    VViewParams ViewParams;
    VFoto Foto;
    VAudio Audio;
    VAreasList Areas;
    VFramesList Frames;

    // An empty thermogram dated now.
    VQuirnRecord();
    // Deep copies: afterwards the records share no buffer. Throw
    // std::bad_alloc when memory is short.
    VQuirnRecord(const VQuirnRecord&) = default;
    VQuirnRecord& operator=(const VQuirnRecord&) = default;

    // Every part back to its defaults, no frames; name, level, date and
    // parameters are kept.
    void Clear() override;
    // Needs RECORDINFO of type 1 or 2, CALIB, MEASUREPARAMS, VIEWPARAMS and
    // FRAMESLIST; a damaged part is left as its own reader left it, and a
    // list without frames is accepted. A list whose length is damaged (short
    // of its frames, below a header, past the record) keeps the frames that
    // follow its header in the record, and the frames it did not hold are
    // reported put back; any other FRAME child of the record is reported
    // lost (the open load report).
    bool ReadTag(const byte* element) override;
    int GetSize() const override;
    // 0 when the element would not fit a 32-bit signed length.
    int GetTagSize() const override;
    int MakeTag(byte* dest, int room) const override;

    // The bytes of MakeTag with at most one part (one frame) in memory at a
    // time. False, throwing nothing, for a null stream, a record too long
    // for one element, short memory or a stream that does not take every
    // byte.
    bool WriteToStream(TStream* stream) const;
    // Calls visit with each of its parts before the frames, in the order
    // they are written: the info first, then tagged objects.
    template <typename Visit>
    void ForEachPartBeforeFrames(Visit&& visit) const
    {
        visit(Info);
        for (const VTagObject* part : std::array<const VTagObject*, 6>{&Calib, &MeasureParams, &ViewParams, &Foto,
                                                                        &Audio, &Areas})
            visit(*part);
    }

    // The frame at the list's current index; null for a record without
    // frames, which every caller must expect.
    VFrame* GetCurrentFrame() { return Frames.GetCurrentFrame(); }
    const VFrame* GetCurrentFrame() const { return Frames.GetCurrentFrame(); }

    // Temperatures of the current frame (core/records/TempConversion.h has the
    // rules; the bodies are in QuirnRecordTemperature.cpp).
    int TempToRaw(float t) const { return Calib.TempToRaw(t); }
    float GetAtmTransmission() const;
    bool BuildTempTable(float emissivity, float* table, int size) const;
    // mode: a VDisplayMode.
    // rowsDone: see ConvertFrame.
    bool GetTempBuffer(VTempBuffer* buf, byte mode, const VRowsDone* rowsDone = nullptr) const;
    bool GetTempArray(float* out, int capacity) const;
    // Flips (1 horizontal, 2 vertical) or rotates (3 left, 4 right) the areas
    // and every frame; kind 0 changes nothing. False for another kind, a
    // record without a current frame or short memory.
    bool Transform(byte kind);

private:
    // ReadTag of a record whose list `list` has a damaged length.
    bool ReadAroundList(const byte* element, const byte* list);
    // ReadTag's steps after the checks of the element itself.
    bool ReadParts(const byte* element);
    std::int64_t ElementSize() const;
};
