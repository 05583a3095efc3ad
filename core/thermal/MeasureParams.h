#pragma once
// Radiometric conditions of a measurement, kept with every thermogram and
// with the camera's user settings.
#include <cstdint>

#include "core/tags/TagObject.h"

class VMeasureParams : public VTagObject {
public:
    float Emis;  // emissivity
    float TAmb;  // ambient temperature, degrees Celsius
    float TAtm;  // atmosphere temperature, degrees Celsius
    float RHum;  // relative humidity as a fraction
    float Dist;  // distance, metres
    float Scale;

    static constexpr int TagSize = 80;
    // The ranges its editors keep each value in.
    static constexpr float EmisLowest = 0.05f, EmisHighest = 1.0f;
    static constexpr float TempLowest = -20.0f, TempHighest = 65.0f;  // degrees Celsius
    static constexpr float HumLowest = 0.05f, HumHighest = 0.95f;
    static constexpr float DistLowest = 0.1f, DistHighest = 10000.0f;  // metres

    VMeasureParams() { Clear(); }

    void Clear() override;
    bool ReadTag(const byte* elem) override;
    int GetSize() const override { return int(sizeof(VMeasureParams)); }
    int GetTagSize() const override { return TagSize; }
    int MakeTag(byte* dest, int room) const override;

    // A thermogram's parameters read from a file: each value outside the
    // range its editors keep is brought to the nearest limit, and the open
    // load report told that the temperatures may be wrong. The scale has no
    // editor and is kept.
    void KeepInEditedRanges();

    // Equal when every field stores the same integer in the element, so an
    // edit below the stored precision is no change.
    friend bool operator==(const VMeasureParams& a, const VMeasureParams& b);
};
