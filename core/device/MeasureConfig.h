#pragma once
// Which measuring range, lens and image resolution a camera measures with
// (indices into the tables of its device parameters).
#include <cstdint>

#include "core/tags/TagObject.h"

class VMeasureConfig : public VTagObject {
public:
    std::int32_t RangeIdx;  // 0x7fffffff: none
    std::int32_t LensIdx;
    std::int32_t Resolution;

    static constexpr int TagSize = 44;

    VMeasureConfig() { Clear(); }

    void Clear() override;
    bool ReadTag(const byte* elem) override;
    int GetSize() const override { return int(sizeof(VMeasureConfig)); }
    int GetTagSize() const override { return TagSize; }
    int MakeTag(byte* dest, int room) const override;

    friend bool operator==(const VMeasureConfig& a, const VMeasureConfig& b)
    {
        return a.RangeIdx == b.RangeIdx && a.LensIdx == b.LensIdx && a.Resolution == b.Resolution;
    }
};
