#pragma once
// The camera's alarm limits with what each alarm drives, and the state of
// its alarm outputs.
#include <cstdint>

#include "core/tags/TagObject.h"

class VAlarmsConfig : public VTagObject {
public:
    float LowLimit;  // degrees Celsius
    float HighLimit;
    std::int8_t LowType;  // the outputs an alarm drives, as the camera defines them
    std::int8_t HighType;

    static constexpr int TagSize = 56;

    VAlarmsConfig() { Clear(); }

    void Clear() override;
    bool ReadTag(const byte* elem) override;
    int GetSize() const override { return int(sizeof(VAlarmsConfig)); }
    int GetTagSize() const override { return TagSize; }
    int MakeTag(byte* dest, int room) const override;

    friend bool operator==(const VAlarmsConfig& a, const VAlarmsConfig& b)
    {
        return a.LowLimit == b.LowLimit && a.HighLimit == b.HighLimit && a.LowType == b.LowType &&
               a.HighType == b.HighType;
    }
};

class VAlarmsOutput : public VTagObject {
public:
    std::int32_t State;

    static constexpr int TagSize = 20;

    VAlarmsOutput() { Clear(); }

    void Clear() override { State = 0; }
    bool ReadTag(const byte* elem) override;
    int GetSize() const override { return int(sizeof(VAlarmsOutput)); }
    int GetTagSize() const override { return TagSize; }
    int MakeTag(byte* dest, int room) const override;

    friend bool operator==(const VAlarmsOutput& a, const VAlarmsOutput& b) { return a.State == b.State; }
};
