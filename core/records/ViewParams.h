#pragma once
// How a thermogram is shown: palette, display sub-range, photo mixing,
// limits and the isotherm.
#include <cstdint>

#include "core/tags/TagObject.h"
#include "platform/base/Types.h"

class VViewParams : public VTagObject {
public:
    std::int32_t PaletteId;
    bool SubRangeAuto;
    float SubRangeMin, SubRangeMax;  // FLT_MAX: no value
    std::int8_t DisplayMode;         // DisplayWithPhoto shows the photo, anything else the image only
    std::int8_t MixType;             // 0 mixing, 1 limit, 2 range
    float Transparency;              // weight of the thermal colour when mixing
    float LimitLow, LimitHigh;
    bool IsoEnabled;
    float IsoRange;
    TColor IsoColor;
    float IsoValue;
    TPoint IsoPoint;  // not stored; picked with IsoValue on the image

    static constexpr std::int8_t DisplayWithPhoto = 2;
    static constexpr int TagSize = 164;

    VViewParams() { Clear(); }

    void Clear() override;
    // A palette id that names no palette of the settings becomes the id of
    // their first palette; with no palettes at all it stays as stored.
    bool ReadTag(const byte* elem) override;
    int GetSize() const override { return int(sizeof(VViewParams)); }
    int GetTagSize() const override { return TagSize; }
    int MakeTag(byte* dest, int room) const override;

    // The display sub-range, kept inside tmin..tmax and at least
    // MinDisplaySpan(tmin, tmax) wide.
    void SetSubRange(float low, float high, float tmin, float tmax);
    void SetSubRangeMin(float value, float tmin, float tmax);
    void SetSubRangeMax(float value, float tmin, float tmax);
};
