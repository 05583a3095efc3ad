#pragma once
// The camera's real-time clock.
#include <cstdint>

#include "core/tags/TagObject.h"
#include "platform/base/DateTime.h"

class VRTCSettings : public VTagObject {
public:
    TDateTime DateTime;

    static constexpr int TagSize = 24;

    VRTCSettings() { Clear(); }

    // The computer's current date and time.
    void Clear() override;
    // An element without its date-time leaf is refused.
    bool ReadTag(const byte* elem) override;
    int GetSize() const override { return int(sizeof(VRTCSettings)); }
    int GetTagSize() const override { return TagSize; }
    int MakeTag(byte* dest, int room) const override;
};
