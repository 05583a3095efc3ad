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

    VMeasureParams() { Clear(); }

    void Clear() override;
    bool ReadTag(const byte* elem) override;
    int GetSize() const override { return int(sizeof(VMeasureParams)); }
    int GetTagSize() const override { return TagSize; }
    int MakeTag(byte* dest, int room) const override;

    // Equal when every field stores the same integer in the element, so an
    // edit below the stored precision is no change.
    friend bool operator==(const VMeasureParams& a, const VMeasureParams& b);
};
